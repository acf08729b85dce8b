// The round identifier and the game-log recorder.

const REC_MAX_ROWS = 2000;

// Time in ms in base 36, then up to five base-36 characters of a fresh random fraction.
function newMatchId() {
  return Date.now().toString(36) + Math.random().toString(36).slice(2, 7);
}

function recOccupiedPct(g) {
  let filled = 0;
  let all = 0;
  for (const ring of g.rings || []) {
    for (const v of ring.slots || []) {
      all++;
      if (v !== -1) filled++;
    }
  }
  return all ? Math.round((100 * filled) / all) : 0;
}

function recDda() {
  const p = dda || null;
  return {
    enabled: !!(p && p.enabled !== false),
    level: p && Number.isFinite(p.level) ? p.level : 0,
    skill: p && Number.isFinite(p.skill) ? Math.round(p.skill) : 0,
  };
}

function recSigned() {
  if (typeof Bridge === 'undefined' || !Bridge) return false;
  try {
    return !!(typeof Bridge.signed === 'function' ? Bridge.signed() : Bridge.signed);
  } catch {
    return false;
  }
}

const Rec = {
  t0: 0,
  startedAt: '',
  lastMoveT: 0,
  rots: 0,
  rotsTotal: 0,
  rotPops: 0,
  pauses: 0,
  revives: 0,
  dda: { enabled: false, level: 0, skill: 0 },
  moves: [],

  start() {
    Rec.t0 = mNow();
    Rec.startedAt = new Date().toISOString();
    Rec.lastMoveT = Rec.t0;
    Rec.rots = 0;
    Rec.rotsTotal = 0;
    Rec.rotPops = 0;
    Rec.pauses = 0;
    Rec.revives = 0;
    Rec.dda = recDda();
    Rec.moves = [];
  },

  rot(cleared) {
    Rec.rots++;
    Rec.rotsTotal++;
    if (cleared) Rec.rotPops++;
  },

  move(r, i, res, g) {
    const now = mNow();
    if (Rec.moves.length < REC_MAX_ROWS && res) {
      const cells = res.cleared && Array.isArray(res.cells) ? res.cells.length : 0;
      Rec.moves.push([
        Math.round(now - Rec.t0), r, i, res.color | 0, cells,
        res.cleared ? res.combo | 0 : 0,
        Array.isArray(res.broken) ? res.broken.length : 0,
        Rec.rots, Math.round(now - Rec.lastMoveT), g ? recOccupiedPct(g) : 0,
      ]);
    }
    Rec.rots = 0;
    Rec.lastMoveT = now;
  },

  build(g, extra, standing) {
    const cfg = (g && g.cfg) || {};
    const after = recDda();
    const reason = endReason || (timedOut ? 'timer' : 'full');
    const stats = {
      maxStreak: g.maxStreak | 0, biggest: g.biggest | 0, clears: g.clears | 0, spawned: g.spawned | 0,
      stonesBroken: g.stonesBroken | 0, rotCleared: g.rotCleared | 0, rotations: Rec.rotsTotal,
      revives: Rec.revives | 0, rotPops: Rec.rotPops, pauses: Rec.pauses,
      colors: colorsNow(g) | 0,
    };
    Object.assign(stats, extra || {});
    return {
      v: 1,
      match_id: matchId,
      app_version: typeof APP_VERSION === 'string' ? APP_VERSION : '%ZUVRA:version%',
      platform: typeof window !== 'undefined' && window.ZuvraNative ? 'android' : 'web',
      mode: MODE,
      started_at: Rec.startedAt,
      duration_s: Math.round((mNow() - Rec.t0) / 1000),
      active_s: Math.round(activeS),
      score: g.score | 0,
      moves: g.moves | 0,
      end_reason: reason,
      stats,
      cfg: { mode: cfg.mode, cols: cfg.cols, colorsStart: cfg.colorsStart, linked: !!cfg.linked },
      dda: { enabled: Rec.dda.enabled, level: Rec.dda.level, skill: Rec.dda.skill, levelAfter: after.level, skillAfter: after.skill },
      player: {
        rounds: standing ? standing.rounds | 0 : 0,
        trophies: standing ? standing.trophies | 0 : 0,
        signed: recSigned(),
      },
      screen: typeof window !== 'undefined' ? { w: window.innerWidth | 0, h: window.innerHeight | 0 } : { w: 0, h: 0 },
      log: Rec.moves.slice(),
    };
  },
};

const LOG_QUEUE_KEY = 'zuvralog.q';
const LOG_QUEUE_MAX = 30;

function recRand36(n) {
  let s = '';
  while (s.length < n) s += Math.random().toString(36).slice(2);
  return s.slice(0, n);
}

// Hands the game-log record to the back-end client, which queues and sends it. Until that
// client exists the record waits in the same device queue, so no round's log is lost.
function recSubmit(rec) {
  if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.logGame === 'function') {
    mSend(Bridge, 'logGame', rec);
    return;
  }
  if (store.local.get('zuvralog.off') === '1') return;
  let dev = store.local.get('zuvralog.dev');
  if (!dev) {
    dev = 'd' + Date.now().toString(36) + recRand36(8);
    store.local.set('zuvralog.dev', dev);
  }
  // A broken queue starts fresh.
  const v = store.local.json(LOG_QUEUE_KEY);
  let q = Array.isArray(v) ? v : [];
  q = q.filter((r) => r && r.match_id !== rec.match_id);
  q.push(Object.assign({}, rec, { device_id: dev }));
  store.local.setJson(LOG_QUEUE_KEY, q.slice(-LOG_QUEUE_MAX));
}
