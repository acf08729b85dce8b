// The daily puzzle: the first of at most 3,000 generated candidates that exists, turns a ring at
// least twice and replays. Seeded by the Istanbul day alone, so friends get the same puzzle.

const PUZ_DAILY_OPTS = { steps: 6, colors: 4, rotP: 0.55, popP: 0.2, stones: 3 };
const PUZ_DAILY_TRIES = 3000;
const PUZ_DAY_RE = /^\d{4}-\d{2}-\d{2}$/;

// Built once per day key for the page's life; a day without a puzzle is kept as null.
const puzDailyCache = new Map();

// Shared records are frozen: the cache hands out the same object every time.
function puzFreeze(p) {
  Object.freeze(p.b);
  Object.freeze(p.o);
  return Object.freeze(p);
}

function puzDailyBuild(key) {
  const base = daySeed(key) * 7;
  for (let t = 0; t < PUZ_DAILY_TRIES; t++) {
    const p = puzBuild(base + t, PUZ_DAILY_OPTS);
    if (p && puzTurns(p.s) >= 2 && puzReplay(p)) return p;
  }
  return null;
}

// The daily puzzle of a day key (YYYY-MM-DD; today when absent), or null.
function puzDaily(key) {
  const k = key === undefined || key === null ? dayKey() : key;
  if (typeof k !== 'string' || !PUZ_DAY_RE.test(k)) return null;
  if (!puzDailyCache.has(k)) {
    const p = puzDailyBuild(k);
    puzDailyCache.set(k, p ? puzFreeze(p) : null);
  }
  return puzDailyCache.get(k);
}
