// The lifetime record `life`, the statistics the achievements measure, the award of achievements
// and the writers that game over and the ring turns call. No document here; the toast is queued
// through a guarded call into the achievement screen's file.

const LIFE_KEY = 'zuvra.life';
// Every count of the record; each is a whole number >= 0 once loaded.
const LIFE_COUNTS = ['rounds', 'bestCombo', 'longest', 'stonesTotal', 'activeTotal', 'statsFrom', 'bestBig', 'clearsTotal',
  'rotTotal', 'bestMulti', 'dailyRuns', 'achFrom', 'maxTrophies', 'bestScore'];

function lifePlain(o) {
  return !!o && typeof o === 'object' && !Array.isArray(o);
}

function lifeCount(v) {
  const n = typeof v === 'number' || typeof v === 'string' ? Number(v) : NaN;
  return Number.isFinite(n) ? Math.max(0, Math.floor(n)) : 0;
}

// Field by field: counts cut to whole numbers >= 0, ach an object of earned ids. Fields the record
// lacks stay absent, so that the start-up migration can tell an old record from a cleaned one.
function lifeClean(raw) {
  if (!lifePlain(raw)) return { rounds: 0, bestCombo: 0, longest: 0 };
  const out = Object.assign({}, raw);
  for (const k of LIFE_COUNTS) if (Object.prototype.hasOwnProperty.call(raw, k)) out[k] = lifeCount(raw[k]);
  for (const k of ['rounds', 'bestCombo', 'longest']) if (!Object.prototype.hasOwnProperty.call(out, k)) out[k] = 0;
  if (Object.prototype.hasOwnProperty.call(raw, 'ach')) {
    const ach = {};
    if (lifePlain(raw.ach)) for (const [id, v] of Object.entries(raw.ach)) if (v) ach[id] = true;
    out.ach = ach;
  }
  return out;
}

function lifeLoad() {
  return lifeClean(store.json(LIFE_KEY));
}

let life = lifeLoad();

function saveLife() {
  store.setJson(LIFE_KEY, life);
}

// The highest best score of the device's "zuvra.best…" keys (round bests; daily bests are named
// otherwise).
function lifeBestOfKeys() {
  let top = 0;
  for (const k of store.keys()) {
    if (!k.startsWith('zuvra.best')) continue;
    const v = parseInt(store.get(k) || '0', 10);
    if (Number.isFinite(v) && v > top) top = v;
  }
  return top;
}

// Fills the fields an older record lacks; true when anything changed.
function lifeMigrate(l, trophies, bestOfKeys) {
  const has = (k) => Object.prototype.hasOwnProperty.call(l, k);
  let changed = false;
  if (!has('stonesTotal')) {
    Object.assign(l, { stonesTotal: 0, activeTotal: 0, statsFrom: l.rounds });
    changed = true;
  }
  if (!has('ach')) {
    l.ach = {};
    changed = true;
  }
  if (!has('bestBig')) {
    l.bestBig = l.ach.big6 ? 6 : l.ach.big5 ? 5 : l.ach.big4 ? 4 : 0;
    changed = true;
  }
  if (!has('clearsTotal')) {
    Object.assign(l, { clearsTotal: 0, rotTotal: 0, bestMulti: 0, dailyRuns: 0, achFrom: l.rounds });
    changed = true;
  }
  if (!has('maxTrophies')) {
    l.maxTrophies = lifeCount(trophies);
    changed = true;
  }
  if (!has('bestScore')) {
    l.bestScore = lifeCount(typeof bestOfKeys === 'function' ? bestOfKeys() : bestOfKeys);
    changed = true;
  }
  return changed;
}

// Start-up step 7: the trophy record is loaded by now (the most trophies come from it).
function lifeBoot() {
  const total = tro ? tro.total : 0;
  if (lifeMigrate(life, total, lifeBestOfKeys)) saveLife();
}

// Names of the achievements earned since the round began (emptied by every new round).
const newAch = [];

function lifeNewRound() {
  newAch.length = 0;
}

function achInTutorial() {
  try {
    return typeof inTutorial === 'function' && !!inTutorial();
  } catch (e) {
    return false;
  }
}

// The record of the round's play mode, or null without the round's code.
function achMode() {
  try {
    return typeof roundMode === 'function' ? roundMode() : null;
  } catch (e) {
    return null;
  }
}

// The round in play, when its values count in: a round exists, its mode counts (not the
// tutorial, not puzzles, which never reach the lifetime record) and it has not ended.
function achLiveRound() {
  try {
    const m = achMode();
    if (typeof G === 'undefined' || !G || (m ? !m.counts : achInTutorial())) return null;
    if (typeof matchEnded !== 'undefined' && matchEnded) return null;
    const rot = typeof Rec !== 'undefined' && Rec ? lifeCount(Rec.rotPops) : 0;
    return {
      score: lifeCount(G.score), clears: lifeCount(G.clears), biggest: lifeCount(G.biggest), combo: lifeCount(G.maxStreak),
      stones: lifeCount(G.stonesBroken), moves: lifeCount(G.moves), rot,
      secs: typeof activeS !== 'undefined' ? Math.max(0, Number(activeS) || 0) : 0,
    };
  } catch (e) {
    return null;
  }
}

function achDailyRec() {
  const d = store.json('zuvra.daily');
  return lifePlain(d) ? d : null;
}

function achPuzDone() {
  const p = store.json('zuvra.puz');
  if (!lifePlain(p) || !lifePlain(p.done)) return 0;
  return Object.values(p.done).filter(Boolean).length;
}

// The puzzle mode, a folder above, tells progression of its rounds as its files load
// (setProgPuzzles): its day streak and how many levels it has.
let progPuzzles = null;

function setProgPuzzles(p) {
  progPuzzles = p;
}

function achPuzStreak() {
  return progPuzzles ? lifeCount(progPuzzles.dayStreak()) : 0;
}

// Each statistic from life, the other records and the live round L (or null).
const STATS = {
  matches: () => life.rounds,
  bestScore: (L) => Math.max(lifeCount(life.bestScore), L ? L.score : 0),
  clears: (L) => lifeCount(life.clearsTotal) + (L ? L.clears : 0),
  bestBig: (L) => Math.max(lifeCount(life.bestBig), L ? L.biggest : 0),
  bestCombo: (L) => Math.max(lifeCount(life.bestCombo), L ? L.combo : 0),
  bestMulti: () => life.bestMulti,
  rotClears: (L) => lifeCount(life.rotTotal) + (L ? L.rot : 0),
  stones: (L) => lifeCount(life.stonesTotal) + (L ? L.stones : 0),
  roundStones: (L) => (L ? L.stones : 0),
  minutes: (L) => Math.floor((lifeCount(life.activeTotal) + (L ? L.secs : 0)) / 60),
  longest: (L) => Math.max(lifeCount(life.longest), L ? L.moves : 0),
  dailyRuns: () => life.dailyRuns,
  streak: () => {
    const d = achDailyRec();
    return d ? Math.max(lifeCount(d.best), lifeCount(d.streak)) : 0;
  },
  trophies: () => Math.max(lifeCount(life.maxTrophies), tro ? lifeCount(tro.total) : 0),
  puzDone: achPuzDone,
  puzStreak: achPuzStreak,
  puzMade: () => {
    const m = store.json('zuvra.puzMine');
    return Array.isArray(m) ? m.length : 0;
  },
};

// A reader of statistics that works each one out once; a statistic that fails to read is 0.
function achReader() {
  const memo = new Map();
  const L = achLiveRound();
  return (name) => {
    if (memo.has(name)) return memo.get(name);
    let v = 0;
    try {
      v = Object.prototype.hasOwnProperty.call(STATS, name) ? lifeCount(STATS[name](L)) : 0;
    } catch (e) {
      v = 0;
    }
    memo.set(name, v);
    return v;
  };
}

function achStat(name) {
  return achReader()(name);
}

function achProgress(a, read) {
  if (!a) return 0;
  return Math.min(a.target, (read || achReader())(a.stat));
}

function achEarned(id) {
  return !!(life && lifePlain(life.ach) && Object.hasOwn(life.ach, id) && life.ach[id]);
}

// Awards every newly reached achievement: marked in life, its look opened (a palette is opened by
// the earned achievement itself), its gold paid, and, unless silent, its toast queued.
function checkAch(silent) {
  if (achInTutorial() || !life) return [];
  if (!lifePlain(life.ach)) life.ach = {};
  const m = achMode();
  const only = m && m.achCat ? m.achCat : '';
  const read = achReader();
  const got = [];
  let troChanged = false;
  for (const a of ACH_DEFS) {
    if (life.ach[a.id] || (only && a.cat !== only)) continue;
    if (read(a.stat) < a.target) continue;
    life.ach[a.id] = true;
    newAch.push(__t(a.name));
    got.push(a);
    if (a.reward && !a.reward.startsWith('pal:') && tro && tro.unlocked && !tro.unlocked[a.reward]) {
      tro.unlocked[a.reward] = true;
      troChanged = true;
    }
    try {
      if (typeof Economy !== 'undefined' && Economy) Economy.onAch(a);
    } catch (e) { /* the award stands; start-up pays it again */ }
    if (!silent) callOut('achToastPush', a);
  }
  if (troChanged) saveTro();
  if (got.length) saveLife();
  return got;
}

// A settled round's lifetime statistics: one more round, the longest chain and round, stones
// broken and active seconds.
function lifeEndRound(g, activeSec) {
  if (!g || !lifePlain(life)) return;
  life.rounds = (life.rounds | 0) + 1;
  life.bestCombo = Math.max(life.bestCombo | 0, g.maxStreak | 0);
  life.longest = Math.max(life.longest | 0, g.moves | 0);
  life.stonesTotal = (life.stonesTotal | 0) + (g.stonesBroken | 0);
  life.activeTotal = (Number(life.activeTotal) || 0) + Math.round(Number(activeSec) || 0);
  saveLife();
}

// Game over: the round's clears, ring-turn clears (turns that cleared), biggest clear, score and
// the daily count.
function achEndMatch(g, daily) {
  if (!g || !life) return;
  life.clearsTotal = lifeCount(life.clearsTotal) + lifeCount(g.clears);
  life.rotTotal = lifeCount(life.rotTotal) + (typeof Rec !== 'undefined' && Rec ? lifeCount(Rec.rotPops) : 0);
  life.bestBig = Math.max(lifeCount(life.bestBig), lifeCount(g.biggest));
  life.bestScore = Math.max(lifeCount(life.bestScore), lifeCount(g.score));
  life.dailyRuns = lifeCount(life.dailyRuns) + (daily ? 1 : 0);
  saveLife();
}

function achTrophies() {
  const total = tro ? lifeCount(tro.total) : 0;
  if (total <= lifeCount(life.maxTrophies)) return;
  life.maxTrophies = total;
  saveLife();
}

// One ring turn's clear events: the groups it cleared at once (stone groups do not count).
function achMulti(events) {
  const n = Array.isArray(events) ? events.filter((e) => e && !e.stone).length : 0;
  if (n <= lifeCount(life.bestMulti)) return;
  life.bestMulti = n;
  saveLife();
}

// Seconds as hours and minutes, or minutes and seconds under an hour.
function hm(seconds) {
  const s = Math.max(0, Math.round(Number(seconds) || 0));
  if (s >= 3600) return __t('{0} sa {1} dk', [progNum(Math.floor(s / 3600)), progNum(Math.floor((s % 3600) / 60))]);
  return __t('{0} dk {1} sn', [progNum(Math.floor(s / 60)), progNum(s % 60)]);
}

if (typeof onBoot === 'function') onBoot(7, lifeBoot);
