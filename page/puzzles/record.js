// Puzzle records {b, o, q, s, c}: their form, the game state made from one, the state signature
// and the replay that proves a record solvable. Pure: no document, no storage, no clock.

const PUZ_N = 12;
const PUZ_MAX_QUEUE = 24;
const PUZ_MAX_MOVES = 200;
const PUZ_RING_RE = /^[.x0-5]{12}$/;
const PUZ_QUEUE_RE = /^[0-5]{1,24}$/;
const PUZ_MOVE_RE = /^([pRr])([0-2])\.(\d{1,2})$/;

function puzOwn(o, k) {
  return Object.prototype.hasOwnProperty.call(o, k);
}

// The solution text as moves {t, r, v}; null when any move is malformed or out of range.
function puzMoves(s) {
  if (typeof s !== 'string' || s === '') return null;
  const parts = s.split(' ');
  if (parts.length > PUZ_MAX_MOVES) return null;
  const out = [];
  for (const m of parts) {
    const x = PUZ_MOVE_RE.exec(m);
    if (!x) return null;
    const v = Number(x[3]);
    if (v >= PUZ_N) return null;
    out.push({ t: x[1], r: Number(x[2]), v });
  }
  return out;
}

// The record's form: every field present, of its type and within its limits. Says nothing about
// whether the solution works (that is the replay's job). A draft (the editor's, before its test
// solve) may have an empty solution.
function puzFormOk(p, draft) {
  try {
    if (!p || typeof p !== 'object' || Array.isArray(p)) return false;
    for (const k of ['b', 'o', 'q', 's', 'c']) if (!puzOwn(p, k)) return false;
    const { b, o, q, s, c } = p;
    if (!Number.isInteger(c) || c < 2 || c > 6) return false;
    if (!Array.isArray(b) || b.length !== 3 || !Array.isArray(o) || o.length !== 3) return false;
    for (let r = 0; r < 3; r++) {
      if (typeof b[r] !== 'string' || !PUZ_RING_RE.test(b[r])) return false;
      if (!Number.isInteger(o[r]) || o[r] < 0 || o[r] >= PUZ_N) return false;
    }
    if (typeof q !== 'string' || !PUZ_QUEUE_RE.test(q)) return false;
    const digits = b.join('') + q;
    for (const ch of digits) if (ch >= '0' && ch <= '5' && Number(ch) >= c) return false;
    if (draft && s === '') return true;
    return puzMoves(s) !== null;
  } catch (e) {
    return false;
  }
}

// A fresh record holding only the five fields (lists copied).
function puzCopy(p) {
  return { b: p.b.slice(), o: p.o.slice(), q: p.q, s: p.s, c: p.c };
}

// The rules of every puzzle: the cross preset with no stones, no countdowns and a fixed queue.
function puzCfg(c) {
  const cfg = presetFor('cross');
  cfg.spawnBase = 0;
  cfg.spawnMax = 0;
  cfg.drought = [0];
  cfg.fullTimer = 0;
  cfg.fixedQueue = true;
  cfg.colorsStart = c;
  cfg.colorsMax = c;
  cfg.startSpheres = 0;
  cfg.shieldOn = false;
  return cfg;
}

function puzSlotValue(ch) {
  if (ch === '.') return -1;
  if (ch === 'x') return STONE;
  return Number(ch);
}

// The game state of a record (its form already checked); the seed only feeds the engine's own
// draws, which a fixed queue throws away.
function puzState(p, seed) {
  const g = newGameState(puzCfg(p.c), makeRng(seed));
  for (let r = 0; r < 3; r++) {
    g.rings[r].slots = Array.from(p.b[r], puzSlotValue);
    g.offs[r] = p.o[r];
  }
  g.queue = Array.from(p.q, Number);
  g.ghosts = [];
  return g;
}

// "slots|slots|slots/offsets/queue", slots and offsets joined by commas.
function puzSig(g) {
  const rings = g.rings.map((ring) => ring.slots.join(',')).join('|');
  return rings + '/' + g.offs.join(',') + '/' + g.queue.join('');
}

function puzBoardOf(g) {
  return g.rings.map((ring) => ring.slots);
}

// Plays the solution with the engine's own placement and turns. The signatures of the states
// before each move, or null when the record does not solve.
function puzReplay(p) {
  try {
    if (!puzFormOk(p)) return null;
    const moves = puzMoves(p.s);
    const g = puzState(p, 1);
    if (PuzGen.groupsExist(puzBoardOf(g), g.offs)) return null;
    const sigs = [];
    for (const m of moves) {
      sigs.push(puzSig(g));
      if (m.t === 'p') {
        if (!g.queue.length || g.rings[m.r].slots[m.v] !== -1) return null;
        if (!placeSphere(g, m.r, m.v)) return null;
        g.queue.pop(); // the engine's refill; a puzzle's queue only shrinks
      } else {
        rotateBoard(g, m.r, m.v);
        const cleared = afterRotate(g).length > 0;
        if (cleared !== (m.t === 'R')) return null;
      }
    }
    for (const ring of g.rings) for (const v of ring.slots) if (v >= 0 && v !== STONE) return null;
    return sigs;
  } catch (e) {
    return null;
  }
}

// Moves of a solution that turn a ring ("r" or "R").
function puzTurns(s) {
  const moves = puzMoves(s);
  return moves ? moves.filter((m) => m.t !== 'p').length : 0;
}
