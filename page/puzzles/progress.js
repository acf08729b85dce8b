// The player's puzzle progress (profile key zuvra.puz), the own-puzzle list (zuvra.puzMine), the
// day streak and the day texts. Pure bookkeeping over storage: no document. Records are read
// fresh on every use, so a profile switch underneath is never shadowed by a stale copy.

const PUZ_PROG_KEY = 'zuvra.puz';
const PUZ_MINE_KEY = 'zuvra.puzMine';
const PUZ_MINE_MAX = 20;
const PUZ_ARCH_DAYS = 14;
const PUZ_STREAK_STEPS = 400;
const PUZ_DAY_MS = 86400000;
const PUZ_MINE_CODE_MAX = 1300;

function puzIsObj(v) {
  return !!v && typeof v === 'object' && !Array.isArray(v);
}

function puzDayOk(k) {
  if (typeof k !== 'string' || !PUZ_DAY_RE.test(k)) return false;
  const d = new Date(k + 'T12:00:00Z');
  return !isNaN(d.getTime()) && d.toISOString().slice(0, 10) === k;
}

function puzLevelKeyOk(k) {
  return /^[1-9]\d?$/.test(k) && Number(k) <= PUZZLES.length;
}

function puzStarsKeyOk(k) {
  return puzLevelKeyOk(k) || (k[0] === 'D' && puzDayOk(k.slice(1)));
}

// Keeps the keys that pass `ok` with a value of 1.
function puzFlags(v, ok) {
  const out = {};
  if (!puzIsObj(v)) return out;
  for (const k of Object.keys(v)) if (ok(k) && v[k] === 1) out[k] = 1;
  return out;
}

function puzPendClean(v) {
  if (!puzIsObj(v) || !puzDayOk(v.day)) return null;
  const stars = v.stars;
  const moves = v.moves;
  if (!Number.isInteger(stars) || stars < 1 || stars > 3) return null;
  if (!Number.isInteger(moves) || moves < 1) return null;
  return { day: v.day, stars, moves };
}

// A progress record cleaned field by field; anything unreadable counts as no progress.
function puzProgClean(raw) {
  const v = puzIsObj(raw) ? raw : {};
  const stars = {};
  if (puzIsObj(v.stars)) {
    for (const k of Object.keys(v.stars)) {
      const s = v.stars[k];
      if (puzStarsKeyOk(k) && Number.isInteger(s) && s >= 1 && s <= 3) stars[k] = s;
    }
  }
  const out = {
    done: puzFlags(v.done, puzLevelKeyOk),
    daily: puzFlags(v.daily, puzDayOk),
    arch: puzFlags(v.arch, puzDayOk),
    stars,
    pend: puzPendClean(v.pend),
  };
  if (v.intro === 1) out.intro = 1;
  return out;
}

function puzProg() {
  return puzProgClean(store.json(PUZ_PROG_KEY));
}

function puzProgSave(p) {
  const out = { done: p.done, daily: p.daily, arch: p.arch, stars: p.stars };
  if (p.pend) out.pend = p.pend;
  if (p.intro === 1) out.intro = 1;
  store.setJson(PUZ_PROG_KEY, out);
}

function puzIsDone(n) {
  return puzProg().done[String(n)] === 1;
}

// Level 1 always; level n once level n - 1 (or n itself) is solved.
function puzIsOpen(n) {
  if (!Number.isInteger(n) || n < 1 || n > PUZZLES.length) return false;
  if (n === 1) return true;
  const done = puzProg().done;
  return done[String(n - 1)] === 1 || done[String(n)] === 1;
}

function puzDoneCount(p) {
  return Object.keys((p || puzProg()).done).length;
}

// Best stars of a level number or of "D" + a day key; 0 when never solved.
function puzStarsOf(key) {
  const stars = puzProg().stars;
  const k = String(key);
  return puzOwn(stars, k) ? stars[k] : 0;
}

function puzStarsFor(hints) {
  if (hints <= 0) return 3;
  return hints <= 2 ? 2 : 1;
}

// Solved on its own day or later from the archive.
function puzDayDone(day) {
  const p = puzProg();
  return p.daily[day] === 1 || p.arch[day] === 1;
}

// Consecutive days whose puzzle was solved on the day: from today once today's is solved, else
// from yesterday, so a running streak shows before today's solve.
function puzDayStreak(now) {
  const t = now === undefined ? Date.now() : now;
  const daily = puzProg().daily;
  let at = daily[dayKey(t)] === 1 ? t : t - PUZ_DAY_MS;
  let n = 0;
  for (let k = 0; k < PUZ_STREAK_STEPS; k++) {
    if (daily[dayKey(at)] !== 1) break;
    n += 1;
    at -= PUZ_DAY_MS;
  }
  return n;
}

// The 14 days before today, newest first.
function puzArchiveDays(now) {
  const t = now === undefined ? Date.now() : now;
  const today = dayKey(t);
  const out = [];
  let at = t;
  for (let k = 0; out.length < PUZ_ARCH_DAYS && k < PUZ_ARCH_DAYS * 2 + 2; k++) {
    at -= PUZ_DAY_MS;
    const d = dayKey(at);
    if (d !== today && !out.includes(d)) out.push(d);
  }
  return out;
}

// Books a solve: the day or level marked, the best stars raised, today's result queued for
// upload. Answers the saved record.
function puzBookWin(kind, key, today, stars, placements) {
  const p = puzProg();
  if (kind === 'D') {
    if (today) {
      p.daily[key] = 1;
      p.pend = { day: key, stars, moves: Math.max(1, placements | 0) };
    } else {
      p.arch[key] = 1;
    }
    const sk = 'D' + key;
    p.stars[sk] = Math.max(puzOwn(p.stars, sk) ? p.stars[sk] : 0, stars);
  } else {
    const sk = String(key);
    p.done[sk] = 1;
    p.stars[sk] = Math.max(puzOwn(p.stars, sk) ? p.stars[sk] : 0, stars);
  }
  puzProgSave(p);
  return p;
}

function puzPendNow() {
  return puzProg().pend;
}

function puzSamePend(a, b) {
  return !!a && !!b && a.day === b.day && a.stars === b.stars && a.moves === b.moves;
}

// Drops the pending result only when it is still the one that was sent: a newer solve that
// queued its own result meanwhile keeps it for the next upload.
function puzDropPend(sent) {
  const p = puzProg();
  if (!puzSamePend(p.pend, sent)) return false;
  p.pend = null;
  puzProgSave(p);
  return true;
}

// Marks the free first hint of level 1 as given; true when it had not been given yet.
function puzTakeIntro() {
  const p = puzProg();
  if (p.intro === 1) return false;
  p.intro = 1;
  puzProgSave(p);
  return true;
}

// The own-puzzle list: codes with the time they were made, newest first, each code once. A code
// that no longer opens stays listed (without its picture): it is the player's own text.
function puzMineClean(raw) {
  const out = [];
  if (!Array.isArray(raw)) return out;
  for (const e of raw) {
    if (!puzIsObj(e) || typeof e.code !== 'string' || !e.code || e.code.length > PUZ_MINE_CODE_MAX) continue;
    if (out.some((x) => x.code === e.code)) continue;
    out.push({ code: e.code, at: Number.isFinite(e.at) ? e.at : 0 });
    if (out.length >= PUZ_MINE_MAX) break;
  }
  return out;
}

function puzMine() {
  return puzMineClean(store.json(PUZ_MINE_KEY));
}

// True when the device kept the list.
function puzMineAdd(code, at) {
  const list = puzMine().filter((e) => e.code !== code);
  list.unshift({ code, at: Number.isFinite(at) ? at : Date.now() });
  return store.setJson(PUZ_MINE_KEY, list.slice(0, PUZ_MINE_MAX));
}

// A day key as the page's language writes it, read in Istanbul time: "10 Mart", "10 Mar",
// "10 Mart 2026". The key's noon UTC lies inside the same Istanbul day.
function puzDateText(day, form) {
  if (!puzDayOk(day)) return '';
  const at = new Date(day + 'T12:00:00Z');
  const opts = { day: 'numeric', month: form === 'short' ? 'short' : 'long' };
  if (form === 'year') opts.year = 'numeric';
  for (const timeZone of ['Europe/Istanbul', 'UTC']) {
    try {
      return new Intl.DateTimeFormat(LOC, { ...opts, timeZone }).format(at);
    } catch (e) { /* the next zone */ }
  }
  return day;
}
