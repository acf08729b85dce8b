// Daily missions: three small goals a local day, the same three on every edition of the game for
// that day, fed by placements, ring turns and finished rounds; a bonus box for all three and a
// legend box for every seventh day in a row with all three done. No document here.

const DAILY_KEY = 'zuvra.daily';
// The day's digits times this, in floating point, seed the day's list (the product exceeds 2^53 and
// rounds; the random source then reduces it to 32 bits). Changing either changes every list.
const DAILY_SEED_MUL = 2654435761;
const DAILY_HARD_ROUNDS = 20;
const DAILY_STREAK_GOAL = 7;
const DAILY_TOAST_MS = 500;
const DAILY_DONE_MS = 1600;
const DAILY_SPECIAL_MS = 3400;

// Kinds in table order: text, targets [normal, hard], how progress adds up. Gold is ECON.mission's.
const MISSIONS = {
  play1: { text: 'Bir maç tamamla', n: [1, 1], add: 'sum' },
  play: { text: '{0} maç tamamla', n: [3, 5], add: 'sum' },
  score: { text: 'Bir maçta {0} puana ulaş', n: [2000, 3000], add: 'max' },
  spheres: { text: 'Toplam {0} küre patlat', n: [30, 60], add: 'sum' },
  combos: { text: '{0} kombo yap', n: [5, 8], add: 'sum' },
  stones: { text: 'Toplam {0} taş kır', n: [8, 15], add: 'sum' },
  chain: { text: 'Art arda {0} patlama yap', n: [3, 4], add: 'max' },
  big: { text: 'Tek hamlede {0} küre patlat', n: [4, 5], add: 'max' },
  rotpop: { text: 'Döndürerek {0} kez patlat', n: [2, 4], add: 'sum' },
  clears: { text: 'Toplam {0} kez patlat', n: [20, 40], add: 'sum' },
  moves: { text: 'Bir maçta {0} hamle dayan', n: [50, 80], add: 'max' },
  dailyRun: { text: 'Günün turunu oyna', n: [1, 1], add: 'sum' },
  puzzle: { text: 'Bir bulmaca bölümü çöz', n: [1, 1], add: 'sum' },
};

function dailyKnown(k) {
  return typeof k === 'string' && Object.prototype.hasOwnProperty.call(MISSIONS, k);
}

function dailyMission(k, hard) {
  return { k, n: MISSIONS[k].n[hard], p: 0, c: false, r: ECON.mission[k][hard] };
}

function dailyDigits(day) {
  if (typeof daySeed === 'function') return daySeed(day);
  return Number(String(day).replace(/-/g, ''));
}

// The day's three missions: a seeded shuffle of the pool from its last place down, then one more
// draw decides whether the first is the one-round mission.
function dailyMissions(day, hard) {
  const rng = makeRng(dailyDigits(day) * DAILY_SEED_MUL);
  const pool = Object.keys(MISSIONS).filter((k) => k !== 'dailyRun' && k !== 'play1');
  for (let i = pool.length - 1; i > 0; i--) {
    const j = Math.floor(rng() * (i + 1));
    const t = pool[i];
    pool[i] = pool[j];
    pool[j] = t;
  }
  const first = rng() < 0.5 ? 'play1' : pool.shift();
  const second = pool.shift();
  return [first, second, 'dailyRun'].map((k) => dailyMission(k, hard));
}

function dailyFresh() {
  return { v: 1, day: '', list: [], streak: 0, best: 0, last: '', bonus: false, rv: 2 };
}

// A stored mission. Gold stored before the current scale (rv not 2) counts double; missing gold
// takes the kind's at the level its target shows. An unknown kind (a newer edition's) keeps its
// slot as the one-round mission, so the day's bonus stays reachable.
function dailyCleanMission(m, double) {
  const stored = Number(m.r);
  let r = Number.isFinite(stored) ? (double ? stored * 2 : stored) : NaN;
  let k = m.k;
  let n = habitWhole(m.n);
  if (!dailyKnown(k)) {
    k = 'play1';
    n = MISSIONS.play1.n[0];
  } else if (n < 1) {
    n = MISSIONS[k].n[0];
  }
  if (!Number.isFinite(r)) r = ECON.mission[k][n > MISSIONS[k].n[0] ? 1 : 0];
  return { k, n, p: Math.min(habitWhole(m.p), n), c: m.c === true, r: habitWhole(r) };
}

function dailyClean(raw) {
  const r = dailyFresh();
  if (!raw || typeof raw !== 'object' || raw.v !== 1) return r;
  r.day = habitText(raw.day);
  r.streak = habitWhole(raw.streak);
  r.best = Math.max(habitWhole(raw.best), r.streak);
  r.last = habitText(raw.last);
  r.bonus = raw.bonus === true;
  const double = raw.rv !== 2;
  if (Array.isArray(raw.list)) {
    for (const m of raw.list) if (m && typeof m === 'object') r.list.push(dailyCleanMission(m, double));
  }
  // Anything but three missions is a damaged list: the day's list is made again (its grant keys
  // still keep what was claimed from paying twice).
  if (r.list.length !== 3) {
    r.list = [];
    r.day = '';
  }
  return r;
}

function dailyHard() {
  try {
    return typeof life !== 'undefined' && life && habitWhole(life.rounds) >= DAILY_HARD_ROUNDS ? 1 : 0;
  } catch (e) {
    return 0;
  }
}

function dailyTutorial() {
  try {
    return typeof inTutorial === 'function' && !!inTutorial();
  } catch (e) {
    return false;
  }
}

function dailyDone(m) {
  return m.p >= m.n;
}

function missionText(m) {
  const k = m && dailyKnown(m.k) ? m.k : 'play1';
  return __t(MISSIONS[k].text, [progNum(m && m.n)]);
}

// A toast or a sound of a mission done, a moment later; inside an operation (the settlement) only
// once it has landed: a put-back mission was not done.
function dailyLater(ms, fn) {
  if (typeof setTimeout !== 'function') return;
  store.onLanded(() => setTimeout(() => {
    try { fn(); } catch (e) { /* a toast or a sound is decoration */ }
  }, ms));
}

function dailyNote(text) {
  note(text);
}

function dailyCheer() {
  progSfx('unlock');
  progBuzz([15, 40, 15]);
}

let dailyRec = dailyFresh();

const Daily = {
  get rec() { return dailyRec; },

  load() {
    const raw = store.json(DAILY_KEY);
    dailyRec = dailyClean(raw);
    const migrated = !!raw && raw.v === 1 && raw.rv !== 2;
    if (!Daily.ensure() && migrated) Daily.save();
    return dailyRec;
  },

  save() {
    store.setJson(DAILY_KEY, dailyRec);
  },

  // Today's list, made at the first use of a local day. True when a new list was made.
  ensure() {
    const r = dailyRec;
    const today = localDay();
    if (r.day === today) return false;
    r.list = dailyMissions(today, dailyHard());
    r.bonus = false;
    r.day = today;
    if (r.last && r.last !== today && dayDiff(r.last, today) !== 1) r.streak = 0;
    Daily.save();
    return true;
  },

  bump(kind, value) {
    const v = Number(value);
    if (dailyTutorial() || !dailyKnown(kind) || !(v > 0)) return;
    Daily.ensure();
    const r = dailyRec;
    const sum = MISSIONS[kind].add === 'sum';
    const done = [];
    let changed = false;
    for (const m of r.list) {
      if (m.k !== kind || dailyDone(m)) continue;
      const p = sum ? Math.min(m.n, m.p + v) : Math.min(m.n, Math.max(m.p, v));
      if (p === m.p) continue;
      m.p = p;
      changed = true;
      if (dailyDone(m)) done.push(m);
    }
    if (!changed) return;
    for (const m of done) {
      const text = __t('Görev tamam: ') + missionText(m) + __t(' · ödülünü al');
      dailyLater(DAILY_TOAST_MS, () => {
        dailyNote(text);
        dailyCheer();
        renderMenuIfOpen();
      });
    }
    if (done.length && r.list.every(dailyDone) && r.last !== r.day) dailyAllDone(r);
    Daily.save();
  },

  onPlace(res, g) {
    if (!res || typeof res !== 'object' || !g) return;
    if (res.cleared) {
      const cells = Array.isArray(res.cells) ? res.cells.length : 0;
      const streak = habitWhole(g.streak);
      Daily.bump('clears', 1);
      Daily.bump('spheres', cells);
      if (streak >= 2) Daily.bump('combos', 1);
      Daily.bump('chain', streak);
      Daily.bump('big', cells);
      Daily.bump('stones', Array.isArray(res.broken) ? res.broken.length : 0);
    }
    Daily.bump('score', g.score);
    Daily.bump('moves', g.moves);
  },

  onRotate(events, g) {
    for (const e of Array.isArray(events) ? events : []) {
      if (!e || typeof e !== 'object' || e.stone) continue;
      const cells = Array.isArray(e.cells) ? e.cells.length : 0;
      Daily.bump('rotpop', 1);
      Daily.bump('clears', 1);
      Daily.bump('spheres', cells);
      Daily.bump('big', cells);
      Daily.bump('stones', Array.isArray(e.broken) ? e.broken.length : 0);
    }
    if (g) Daily.bump('score', g.score);
  },

  onEnd(g, daily) {
    if (!g) return;
    Daily.bump('play1', 1);
    Daily.bump('play', 1);
    Daily.bump('score', g.score);
    Daily.bump('moves', g.moves);
    if (daily) Daily.bump('dailyRun', 1);
  },

  // Gold paid for a complete mission, or 0.
  claim(slot) {
    Daily.ensure();
    const r = dailyRec;
    const i = Number(slot);
    const m = Number.isInteger(i) ? r.list[i] : null;
    if (!m || m.c || !dailyDone(m)) return 0;
    // The claim and its gold land together, or the mission stays to be claimed.
    let o = null;
    Economy.land(() => {
      m.c = true;
      Daily.save();
      o = Economy.grant('mis:' + r.day + ':' + i + ':' + m.k, { gold: m.r }, 'mission');
    });
    return o && o.gold ? o.gold : 0;
  },

  canBonus() {
    Daily.ensure();
    return dailyRec.list.length > 0 && dailyRec.list.every(dailyDone) && !dailyRec.bonus;
  },

  claimBonus() {
    if (!Daily.canBonus()) return false;
    let o = null;
    Economy.land(() => {
      dailyRec.bonus = true;
      Daily.save();
      o = Economy.grant('bonus:' + dailyRec.day, ECON.missionBonus, 'bonus');
    });
    return !!o;
  },

  pending() {
    Daily.ensure();
    const ready = dailyRec.list.filter((m) => dailyDone(m) && !m.c).length;
    return ready + (Daily.canBonus() ? 1 : 0);
  },

  summary() {
    Daily.ensure();
    return { done: dailyRec.list.filter(dailyDone).length, total: dailyRec.list.length, streak: dailyRec.streak };
  },

  // The special goal's counter: days of the current run of seven.
  specialCount() {
    const r = dailyRec;
    const c = r.streak % DAILY_STREAK_GOAL;
    return c === 0 && r.streak > 0 && r.last === r.day ? DAILY_STREAK_GOAL : c;
  },

  // Today's best daily-round score, under the Istanbul day that round uses.
  todayBest() {
    try {
      if (typeof dayKey !== 'function') return 0;
      return habitWhole(store.get('zuvra.dailyBest.' + dayKey()));
    } catch (e) {
      return 0;
    }
  },

  render(el) {
    dayBoxRender(el);
  },
};

// All three done for the first time today: the mission streak, every seventh day a legend box.
function dailyAllDone(r) {
  r.streak = r.last && dayDiff(r.last, r.day) === 1 ? r.streak + 1 : 1;
  r.last = r.day;
  r.best = Math.max(r.best, r.streak);
  const streak = r.streak;
  if (streak % DAILY_STREAK_GOAL === 0) {
    const o = Economy.grant('mstreak:' + r.day, ECON.missionStreak, 'mstreak');
    if (o) dailyLater(DAILY_SPECIAL_MS, () => dailyNote(__t('Özel görev tamam: {0}', [gotText(o)])));
  }
  dailyLater(DAILY_DONE_MS, () => {
    dailyNote(__t('Bugünün görevleri tamam! Seri: {0} gün', [progNum(streak)]));
    if (typeof celebrate === 'function') celebrate();
    checkAch();
  });
}
