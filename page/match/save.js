// The saved round (survives reloads), its restore or settlement as abandoned, and best scores.

const MATCH_KEY = 'zuvra.match';
// The id of the round whose last save landed. A refused save takes it away (a removal always
// fits), so a later start knows the stored round for an older one, whatever the device took since.
const MATCH_SEAL_KEY = 'zuvra.matchSeal';

let pendingRestore = null;
// The stored round is one still to be counted (its settlement, or its count as abandoned at
// start-up, was refused): no later round of this page is saved over it, and a later start
// counts it.
let matchHeld = false;
// The day key a daily round was started on (its saved day).
let roundDay = '';

function b64ascii(text) {
  if (typeof btoa === 'function') {
    try { return btoa(unescape(encodeURIComponent(text))); } catch { /* below */ }
  }
  const bytes = [];
  const utf8 = unescape(encodeURIComponent(text));
  for (let k = 0; k < utf8.length; k++) bytes.push(utf8.charCodeAt(k));
  const abc = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  let out = '';
  for (let k = 0; k < bytes.length; k += 3) {
    const n = (bytes[k] << 16) | ((bytes[k + 1] || 0) << 8) | (bytes[k + 2] || 0);
    out += abc[(n >> 18) & 63] + abc[(n >> 12) & 63];
    out += k + 1 < bytes.length ? abc[(n >> 6) & 63] : '=';
    out += k + 2 < bytes.length ? abc[n & 63] : '=';
  }
  return out;
}

// Best-score key of a configuration: the last 48 letters and digits of its JSON text in base64.
function cfgKey(cfg) {
  const b = b64ascii(JSON.stringify(cfg === undefined ? CFG : cfg)).replace(/[^A-Za-z0-9]/g, '');
  return 'zuvra.best4.' + b.slice(-48);
}

function ddaOn() {
  return !!dda && dda.enabled !== false;
}

// The best-score key of the round in play; modes without a best of their own read the normal one.
function bestKey() {
  return (roundMode().bestKey || NORMAL_MODE.bestKey)();
}

function readBest(key) {
  const v = parseInt(store.get(key) || '0', 10);
  return Number.isFinite(v) && v > 0 ? v : 0;
}

// The tutorial, a tour above the round, tells the round how its practice board plays
// (setRoundTutorial, as its file loads): whether it runs, which placement and which turn its step
// allows, the note for a refused turn, and how a new round ends it.
let roundTutorial = null;

function setRoundTutorial(t) {
  roundTutorial = t;
}

function inTutorial() {
  return !!roundTutorial && !!roundTutorial.running();
}

function setScoreRecordStyle(on) {
  callOut('hudRecord', on);
}

// Another tab on the same storage may have set a higher best since this round began: a best
// only ever rises, so this round measures itself against that one from now on. True when it did.
function bestTake(stored) {
  if (!(stored > best)) return false;
  best = stored;
  bestAtStart = Math.max(bestAtStart, stored);
  if (recordShown && G && G.score < stored) {
    recordShown = false;
    setScoreRecordStyle(false);
  }
  emit('scored', { score: G ? G.score : 0, best, startBest: bestAtStart, record: false });
  return true;
}

// The stored best of this round's key changed under it (another tab): the display follows.
function bestFollow() {
  if (!G || matchEnded || !roundMode().best) return;
  if (bestTake(readBest(bestKey()))) mHud();
}

// The stored value decides, not the one read when the round began. A new best is stored and
// reported (scored); the first one of a round that began with a best is the record, whose effects
// play once.
function saveBest() {
  if (!G || !roundMode().best) return;
  const key = bestKey();
  const took = bestTake(readBest(key));
  if (!(G.score > best)) {
    if (took) mHud();
    return;
  }
  best = G.score;
  store.set(key, String(best));
  const record = bestAtStart > 0 && !recordShown;
  if (record) {
    recordShown = true;
    setScoreRecordStyle(true);
  }
  emit('scored', { score: G.score, best, startBest: bestAtStart, record });
}

function stateCopy(g) {
  try {
    return JSON.parse(JSON.stringify(g, (k, v) => (k === 'rng' ? undefined : v)));
  } catch {
    return null;
  }
}

function saveMatch() {
  // A round kept from the last visit waits for its restore; a held one for a later start.
  if (!G || matchEnded || !roundMode().saves || matchHeld || pendingRestore) return;
  const g = stateCopy(G);
  const rec = {
    id: matchId,
    score: G.score,
    activeS,
    moves: G.moves,
    st: g ? { v: 1, mode: MODE, day: roundMode().best === 'day' ? roundDay : '', bestAtStart, rec: recordShown, g } : null,
    // Its seal tells whether it is still the round's latest (records from before seals have none).
    seal: 1,
  };
  const landed = store.setJson(MATCH_KEY, rec);
  // Only a round with a placement is ever kept: the board laid out under the menu needs no seal.
  if (!(G.moves >= 1)) return;
  if (!landed) store.remove(MATCH_SEAL_KEY);
  else if (store.get(MATCH_SEAL_KEY) !== matchId) store.set(MATCH_SEAL_KEY, matchId);
}

// Whether a stored round is the one its last save left (not an older save the device kept when it
// refused the later ones).
function matchLatest(m) {
  return !m || m.seal !== 1 || store.get(MATCH_SEAL_KEY) === String(m.id);
}

function clearMatch() {
  if (!matchHeld) store.set(MATCH_KEY, '');
}

// The settlement of the round in play was refused: in place of its saved state the round's final
// figures stay, which a later start counts as abandoned (they free room, so they fit where the
// settlement did not). A round that was never stored, or one already held, leaves it as it is.
function holdMatch() {
  if (matchHeld || !G || !(G.moves >= 1) || !roundMode().saves) return;
  const saved = readMatch();
  if (!saved || String(saved.id) !== matchId) return;
  const m = roundMode();
  const rec = { id: matchId, score: G.score, activeS, moves: G.moves, st: { v: 1, mode: m.id, day: m.best === 'day' ? roundDay : '', over: true } };
  if (store.setJson(MATCH_KEY, rec)) matchHeld = true;
}

function readMatch() {
  const m = store.json(MATCH_KEY);
  return m && typeof m === 'object' ? m : null;
}

function isInt(v, lo, hi) {
  return Number.isInteger(v) && v >= lo && v <= hi;
}

// Every test of a saved round before it may be resumed; false at the first failure.
function matchValid(m) {
  if (!m || typeof m !== 'object') return false;
  const st = m.st;
  if (!st || typeof st !== 'object' || st.v !== 1) return false;
  const g = st.g;
  if (!g || typeof g !== 'object' || g.over) return false;
  if (!(m.moves >= 1)) return false;
  if (st.mode !== 'normal' && st.mode !== 'daily') return false;
  if (st.mode === 'daily' && st.day !== dayKey()) return false;
  const n = g.n;
  if (!isInt(n, 4, 32)) return false;
  if (!g.cfg || typeof g.cfg !== 'object' || Array.isArray(g.cfg)) return false;
  if (!Array.isArray(g.rings) || g.rings.length !== 3) return false;
  for (const ring of g.rings) {
    if (!ring || ring.n !== n || !Array.isArray(ring.slots) || ring.slots.length !== n) return false;
    if (!ring.slots.every((v) => isInt(v, -1, 16))) return false;
  }
  if (!Array.isArray(g.offs) || g.offs.length !== 3 || !g.offs.every((v) => isInt(v, 0, n - 1))) return false;
  if (typeof g.score !== 'number' || !Number.isFinite(g.score) || g.score < 0 || g.score !== m.score) return false;
  if (g.moves !== m.moves) return false;
  if (!Array.isArray(g.queue) || !Array.isArray(g.ghosts)) return false;
  // Entries the engine could not play from: a sphere colour it does not know, a drop off the board.
  if (g.queue.length < 1 || !g.queue.every((c) => isInt(c, 0, 5))) return false;
  const stone = STONE;
  for (const d of g.ghosts) {
    if (!d || typeof d !== 'object' || !isInt(d.r, 0, 2) || !isInt(d.pos, 0, n - 1) || d.c !== stone) return false;
  }
  return true;
}

// A kept round is laid out as every round is, from its own state and figures: nothing fresh is
// stored over it and no round is reported started. It waits paused, its recorder begun anew.
function restoreMatch(m) {
  try {
    if (!matchValid(m)) return false;
    const st = m.st;
    const g = st.g;
    g.rng = Math.random;
    if (!Array.isArray(g.log)) g.log = [];
    // A resumed round is never timed: the saved record has no timed flag.
    blitzNext = false;
    if (inTutorial()) callOut(roundTutorial.reset);
    MODE = st.mode;
    roundSetUp(() => g, { saved: { bestAtStart: st.bestAtStart, rec: st.rec, activeS: m.activeS } });
    // A best stored above the saved score (another tab's, or this round's own moves after an older
    // save) is the one to beat: no record is told below it.
    if (best > g.score) {
      bestAtStart = Math.max(bestAtStart, best);
      recordShown = false;
      setScoreRecordStyle(false);
    }
    roundDay = st.mode === 'daily' ? st.day : '';
    matchId = String(m.id);
    Ads.usedThisMatch = false;
    Rec.start();
    callOut('resetNav', null);
    setPhase('paused');
    saveMatch();
    matchWire();
    return true;
  } catch (e) {
    if (typeof console !== 'undefined') console.warn('match: restore failed', e && e.message);
    return false;
  }
}

function abandonNote(d) {
  setTimeout(() => note(i18nCount(Math.abs(d), 'Yarım kalan tur sayıldı: {0} kupa', [(d > 0 ? '+' : '') + d])), 400);
}

// A round that cannot be resumed still counts: trophies (not for daily rounds) and submission.
// Answers the trophy change, or null when there was none. A held round names its own mode (a
// timed one pays no trophies and sends no result); a saved one is normal or daily.
function settleAbandonedRecord(m, atLoad) {
  const mode = modeRecord(m.st ? m.st.mode : '');
  let d = null;
  if (mode.trophies) {
    // Progression settles its trophies and leaves the settlement in settled.
    const s = { id: String(m.id), score: Number(m.score) || 0, activeS: Number(m.activeS) || 0, settled: null };
    emit('abandoned', s);
    const res = s.settled;
    if (res && res.profile) {
      d = Number(res.applied !== undefined ? res.applied : res.net) || 0;
      if (atLoad) abandonNote(d);
    }
  }
  if (mode.submit && typeof Bridge !== 'undefined' && Bridge) {
    const p = mSend(Bridge, 'submitMatch', { id: String(m.id), score: Number(m.score) || 0, moves: Number(m.moves) || 0, seconds: Number(m.activeS) || 0 });
    if (p && typeof p.catch === 'function') p.catch(() => {});
  }
  return d;
}

// At start-up: the abandoned round's trophies and the saved round's clearing land together. When
// the device refused them, the saved round stays for a later start to count (held: this visit's
// rounds are not saved over it), and this page holds the trophy record as stored.
function settleAbandonedAtLoad(m) {
  let d = null;
  const landed = store.whole(() => {
    d = settleAbandonedRecord(m, false);
    clearMatch();
  });
  if (!landed.ok) {
    emit('putBack', landed.keys);
    matchHeld = true;
    return;
  }
  if (d !== null) abandonNote(d);
}

// Runs as the page starts: a resumable round is kept for the start-up code, any other round
// with a placement is settled as abandoned, and the key is cleared.
function settleAbandoned() {
  pendingRestore = null;
  const raw = store.get(MATCH_KEY);
  const m = readMatch();
  if (m && m.id && m.moves >= 1 && m.st && m.st.v === 1 && m.st.g && !m.st.g.over) {
    pendingRestore = m;
    return;
  }
  if (m && m.id && m.moves >= 1) settleAbandonedAtLoad(m);
  else if (raw) clearMatch();
}

// Start-up's restore step: resume the kept round, or settle it and lay out a fresh one.
function restorePending() {
  const m = pendingRestore;
  pendingRestore = null;
  if (!m) return false;
  const latest = matchLatest(m);
  if (restoreMatch(m)) {
    // "Saved" only of a round whose last save landed. An older one is the storage notice, in words
    // that say how far it goes.
    if (latest) setTimeout(() => note(__t('Yarım kalan turun kaydedildi: kaldığın yerden devam edebilirsin')), 400);
    else store.kept(false, i18nCount(m.moves, 'Yarım kalan turun eski bir kayıttan açıldı: ilk {0} hamlesi duruyor, sonrası bu cihaza kaydedilemedi.', [i18nInt(m.moves)]));
    return true;
  }
  settleAbandonedAtLoad(m);
  newGame('normal');
  setPhase('intro');
  return false;
}
