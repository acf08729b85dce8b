// Versus op stream replay. Both players' pages, the mirror of the opponent's board and the server's
// verification step every op through here, so one seed and one op list always give one board.
// The engine is passed in as an adapter: the server runs this file without the page around it.

const VS_E = { newGame: newGameState, place: placeSphere, rotate: rotateBoard, afterRotate };
const VS_KINDS = ['p', 'r', 'x'];

// Every match plays the "cross" rules, whatever the player's own settings.
function vsConfig() {
  return presetFor('cross');
}

function vsNew(E, seed) {
  let s = 0;
  try {
    s = Number(seed) >>> 0;
  } catch (e) {
    s = 0; // a symbol or an object that refuses to be a number
  }
  return E.newGame(vsConfig(), makeRng(s));
}

// Applies one op; answers its status. The op comes from another player's page: its kind and every
// number are checked before the engine sees them.
function vsStep(E, g, op) {
  if (!op || typeof op !== 'object' || Array.isArray(op) || !VS_KINDS.includes(op.t)) return 'bad_op';
  if (!g || typeof g !== 'object' || !Array.isArray(g.rings)) return 'bad_op';
  if (op.t === 'x') {
    g.vsEnded = true;
    return 'end';
  }
  if (g.over || g.vsEnded) return 'after_over';
  if (op.t === 'p') {
    const { r, i } = op;
    if (!Number.isInteger(r) || !Number.isInteger(i) || r < 0 || r > 2 || i < 0 || i >= g.n) return 'bad_slot';
    return E.place(g, r, i) ? 'ok' : 'occupied';
  }
  const { r, k } = op;
  if (!Number.isInteger(r) || !Number.isInteger(k) || r < 0 || r > 2) return 'bad_ring';
  E.rotate(g, r, k);
  E.afterRotate(g);
  return 'ok';
}

// A whole stream from a fresh board: stops after an end op (valid) or at the first other status
// than "ok" (invalid, for that reason). `ops` counts the stopping op too.
function vsReplay(E, seed, ops) {
  const g = vsNew(E, seed);
  const list = Array.isArray(ops) ? ops : [];
  let valid = true;
  let reason = '';
  let n = 0;
  for (const op of list) {
    const status = vsStep(E, g, op);
    n++;
    if (status === 'end') break;
    if (status !== 'ok') {
      valid = false;
      reason = status;
      break;
    }
  }
  return { g, score: g.score, valid, reason, ops: n, moves: g.moves, over: !!(g.over || g.vsEnded) };
}
