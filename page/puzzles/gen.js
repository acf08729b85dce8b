// The puzzle generator: builds a puzzle backwards from the empty board, each step putting in front
// of the solution a placement or a ring turn that clears three cells of one colour. The daily
// puzzle depends on the exact order of its random draws, so that order is a wire format: every
// player must get the same puzzle for the same day.
//
// Boards here are 3 lists of 12 numbers: -1 empty, 9 stone, 0..5 a colour.

// Touching slots of (r, i) at the offsets: same ring left and right, then the inner and the outer
// ring at the same position. The order is part of the draw order.
function puzGenNeighbors(offs, r, i) {
  const out = [[r, mod(i - 1, PUZ_N)], [r, mod(i + 1, PUZ_N)]];
  const p = i + offs[r];
  if (r > 0) out.push([r - 1, mod(p - offs[r - 1], PUZ_N)]);
  if (r < 2) out.push([r + 1, mod(p - offs[r + 1], PUZ_N)]);
  return out;
}

function puzGenColour(v) {
  return v >= 0 && v <= 5;
}

// True when some sphere belongs to three or more touching spheres of its colour.
function puzGroupsExist(board, offs) {
  const seen = new Set();
  for (let r = 0; r < 3; r++) {
    for (let i = 0; i < PUZ_N; i++) {
      const c = board[r][i];
      if (!puzGenColour(c) || seen.has(r * 100 + i)) continue;
      seen.add(r * 100 + i);
      const stack = [[r, i]];
      let size = 1;
      while (stack.length) {
        const [cr, ci] = stack.pop();
        for (const [nr, ni] of puzGenNeighbors(offs, cr, ci)) {
          if (seen.has(nr * 100 + ni) || board[nr][ni] !== c) continue;
          seen.add(nr * 100 + ni);
          stack.push([nr, ni]);
          size++;
        }
      }
      if (size >= 3) return true;
    }
  }
  return false;
}

// Three empty touching cells grown from (r, i) with draws from rng; with mustRing, at least one
// of them off that ring. Candidates are listed per shape cell in joining order, per neighbour in
// neighbour order, once per adjacency (a cell next to two shape cells is listed twice).
function puzShape3(board, offs, r, i, rng, mustRing) {
  const draw = (k) => Math.floor(rng() * k);
  for (let t = 0; t < 30; t++) {
    const shape = [[r, i]];
    while (shape.length < 3) {
      const cands = [];
      for (const [cr, ci] of shape) {
        for (const nb of puzGenNeighbors(offs, cr, ci)) {
          if (board[nb[0]][nb[1]] !== -1) continue;
          if (shape.some((s) => s[0] === nb[0] && s[1] === nb[1])) continue;
          cands.push(nb);
        }
      }
      if (!cands.length) break;
      shape.push(cands[draw(cands.length)]);
    }
    if (shape.length === 3 && (mustRing === undefined || mustRing === null || shape.some((s) => s[0] !== mustRing))) return shape;
  }
  return null;
}

function puzGenBoardText(board) {
  return board.map((ring) => ring.map((v) => (v === -1 ? '.' : v === STONE ? 'x' : String(v))).join(''));
}

// A puzzle record from a seed and {steps, colors, rotP, popP, stones}, or null when a step found
// no placement within its attempts. Not always solvable as built: callers replay it.
function puzBuild(seed, opts) {
  const o = opts || {};
  const steps = Number.isInteger(o.steps) && o.steps > 0 ? o.steps : 1;
  const colors = Number.isInteger(o.colors) && o.colors >= 2 && o.colors <= 6 ? o.colors : 3;
  const rotP = typeof o.rotP === 'number' ? o.rotP : 0;
  const popP = typeof o.popP === 'number' ? o.popP : 0;
  const stones = Number.isInteger(o.stones) && o.stones > 0 ? o.stones : 0;
  const rng = makeRng(seed);
  const draw = (k) => Math.floor(rng() * k);

  let board = [0, 1, 2].map(() => new Array(PUZ_N).fill(-1));
  let offs = [draw(12), draw(12), draw(12)];
  const shift = draw(colors);
  const queue = [];
  const sol = [];
  const other = (cur) => (cur + 1 + draw(11)) % PUZ_N;

  for (let s = 0; s < steps; s++) {
    let done = false;
    for (let a = 0; a < 60 && !done; a++) {
      const b = board.map((ring) => ring.slice());
      const of = offs.slice();
      const c = (s + shift + (a > 30 ? draw(colors) : 0)) % colors;
      if (s > 0 && rng() < popP) {
        const R = draw(3);
        const i = draw(12);
        if (b[R][i] !== -1) continue;
        const cells = puzShape3(b, of, R, i, rng, R);
        if (!cells) continue;
        for (const [cr, ci] of cells) b[cr][ci] = c;
        const now = of[R];
        of[R] = other(now);
        if (puzGroupsExist(b, of)) continue;
        board = b;
        offs = of;
        sol.unshift('R' + R + '.' + now);
        done = true;
      } else {
        const r = draw(3);
        const i = draw(12);
        if (b[r][i] !== -1) continue;
        const cells = puzShape3(b, of, r, i, rng, null);
        if (!cells) continue;
        for (const [cr, ci] of cells.slice(1)) b[cr][ci] = c;
        if (puzGroupsExist(b, of)) continue;
        const moves = ['p' + r + '.' + i];
        if (s > 0 && rng() < rotP) {
          const R = draw(3);
          const now = of[R];
          of[R] = other(now);
          if (puzGroupsExist(b, of)) continue;
          moves.unshift('r' + R + '.' + now);
        }
        board = b;
        offs = of;
        queue.unshift(c);
        sol.unshift(...moves);
        done = true;
      }
    }
    if (!done) return null;
  }

  // Stones only where no placement of the solution needs the slot.
  const reserved = new Set();
  for (const m of sol) {
    if (m[0] !== 'p') continue;
    const [r, i] = m.slice(1).split('.').map(Number);
    reserved.add(r * 100 + i);
  }
  for (let k = 0; k < stones; k++) {
    for (let t = 0; t < 40; t++) {
      const r = draw(3);
      const i = draw(12);
      if (board[r][i] === -1 && !reserved.has(r * 100 + i)) {
        board[r][i] = STONE;
        break;
      }
    }
  }
  return { b: puzGenBoardText(board), o: offs, q: queue.join(''), s: sol.join(' '), c: colors };
}

// The editor's random fill: a generated board and queue turned to offsets 0, 0, 0 (the editor's
// own), free of groups there; its solution is dropped, the author finds one. Null after 400 tries.
function puzRandomDraft(now) {
  const opts = { steps: 4, colors: 3, rotP: 0.5, popP: 0.15, stones: 2 };
  for (let t = 0; t < 400; t++) {
    const p = puzBuild((now + t * 7919) >>> 0, opts);
    if (!p) continue;
    const b = p.b.map((ring, r) => Array.from(ring, (_, i) => ring[mod(i - p.o[r], PUZ_N)]).join(''));
    if (puzGroupsExist(b.map((ring) => Array.from(ring, puzSlotValue)), [0, 0, 0])) continue;
    return { b, q: p.q };
  }
  return null;
}

const PuzGen = {
  build: puzBuild,
  groupsExist: puzGroupsExist,
  shape3: puzShape3,
  randomDraft: puzRandomDraft,
};
