// Puz: the puzzle module's one public object. This file holds the record functions, the codes,
// the daily puzzle, the friend's-code opener and the start of a custom puzzle; the puzzle mode's
// progress, hints, undo, panel and result hang on the same object.

let puzLevel = 1;
let puzDkey = '';
let puzCustom = null;
let puzCmode = 'play';

// The record of the puzzle in play and the seed of its state.
function puzInPlay() {
  if (puzLevel === 'C') return puzCustom ? { p: puzCustom, seed: 7 } : null;
  if (puzLevel === 'D') {
    const p = puzDaily(puzDkey || undefined);
    return p ? { p, seed: daySeed(puzDkey || dayKey()) } : null;
  }
  const p = PUZZLES[puzLevel - 1];
  return p ? { p, seed: puzLevel } : null;
}

// The game state of a record: the puzzle rules, its board, offsets and queue, no pending drops.
function puzMake(p, seed) {
  return puzState(p, seed === undefined ? 7 : seed);
}

// A fresh attempt: the end flag, the cached solution states, the hints and the undo stack reset.
function puzBoard() {
  const cur = puzInPlay();
  if (!cur) return null;
  puzAttemptReset();
  const g = puzState(cur.p, cur.seed);
  g.puzzle = puzLevel;
  return g;
}

// Starts record p as the custom puzzle: "play" for a friend's code, "test" for the editor's draft
// (no hints there; its solve becomes the solution). False for a record of the wrong form. A
// paused normal round is quit first, as the menu's mode buttons do.
function puzStartCustom(p, mode) {
  const m = mode === 'test' ? 'test' : 'play';
  if (!puzFormOk(p, m === 'test')) return false;
  if (typeof hasMatch === 'function' && typeof endMatch === 'function' && hasMatch()) endMatch();
  puzCustom = puzCopy(p);
  puzCmode = m;
  puzLevel = 'C';
  callOut('audioInit');
  if (typeof newGame === 'function') newGame('puzzle');
  const hint = $('puzHint');
  if (hint && m === 'test') hint.hidden = true;
  note(__t(m === 'test' ? 'Bulmacanı çöz: hamlelerin çözüm olarak kaydedilir' : 'Arkadaşının bulmacası'));
  return true;
}

// The complaint about a code that does not open, wherever one is pasted or tapped.
function puzBadCodeText() {
  return __t('Bu bulmaca kodu geçersiz ya da eksik kopyalanmış.');
}

// A code or a link from a friend: decoded, replayed and started. False when it does not hold a
// puzzle that solves.
function puzOpenCode(text) {
  const p = puzDecode(text);
  if (!p) return false;
  return Puz.startCustom(p, 'play') !== false;
}

const Puz = {
  replay: puzReplay,
  encode: puzEncode,
  decode: puzDecode,
  daily: puzDaily,
  make: puzMake,
  sig: puzSig,
  moves: puzMoves,
  turns: puzTurns,
  valid: puzFormOk,
  openCode: puzOpenCode,
  badCodeText: puzBadCodeText,
  startCustom: puzStartCustom,
  board: puzBoard,
  get level() { return puzLevel; },
  get dkey() { return puzDkey; },
  get custom() { return puzCustom; },
  get cmode() { return puzCmode; },
  get count() { return PUZZLES.length; },
  get label() {
    if (puzLevel === 'D') return '★';
    if (puzLevel === 'C') return '✎';
    return puzLevel;
  },
};

// The module's later files hang their members on Puz through this, getters included.
function puzExtend(members) {
  Object.defineProperties(Puz, Object.getOwnPropertyDescriptors(members));
}
