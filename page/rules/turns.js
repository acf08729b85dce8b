// Ring turns and the end of a round.

function rotateBoard(g, r, off) {
  if (!g || !Array.isArray(g.offs) || !Number.isInteger(r) || r < 0 || r >= RINGS || !Number.isInteger(off)) return;
  const o = mod(off, g.n);
  if (g.cfg.linked) for (let k = 0; k < RINGS; k++) g.offs[k] = o;
  else g.offs[r] = o;
}

// Called once a turn is complete.
function afterRotate(g) {
  const events = settle(g);
  for (const e of events) if (!e.stone) g.rotCleared += e.cells.length;
  rulesEndTest(g);
  return events;
}

// Would turning a single ring to some offset make a group? Reads the state, never changes it.
// A ring turn never changes which slots of one ring touch each other, only which slots of
// neighbouring rings do. So the rings are cut once into runs of one colour, and each of the
// 3 x n turns only joins runs across the rings (a union-find over at most 3n runs, fed by the
// touching pairs of equal colour listed once per shift) instead of flooding the whole board
// again: the round's end and the puzzle generator ask this very often.
function canRotatePop(g) {
  if (g.cfg.linked) return false;
  const n = g.n;
  if (!Number.isInteger(n) || n <= 0) return false;
  const cfg = g.cfg;
  const allowStone = !!cfg.stoneMatch;
  const stoneNeed = rulesStoneThreshold(cfg);
  const size = RINGS * n;
  let t = rulesTurnScratch;
  if (!t || t.size !== size) {
    t = rulesTurnScratch = {
      size, val: new Int32Array(size), run: new Int32Array(size),
      len: new Int32Array(size), parent: new Int32Array(size), sz: new Int32Array(size),
      stamp: new Int32Array(size), cur: 0, at: new Int32Array((RINGS - 1) * n + 1),
      pa: new Int32Array((RINGS - 1) * n * n), pb: new Int32Array((RINGS - 1) * n * n), pv: new Int32Array((RINGS - 1) * n * n),
    };
  }
  const { val, run, len, parent, sz } = t;
  // -1 marks a slot that joins no group (empty, missing, or a stone that does not match).
  for (let r = 0; r < RINGS; r++) {
    const slots = g.rings[r].slots;
    for (let i = 0; i < n; i++) {
      const v = slots[i];
      val[r * n + i] = v === -1 || v === undefined || (v === STONE && !allowStone) ? -1 : v;
    }
  }
  const need = (v) => (v === STONE ? stoneNeed : 3);
  let runs = 0;
  for (let r = 0; r < RINGS; r++) {
    const b = r * n;
    // Start at a change of colour so a run that wraps past slot 0 is counted once.
    let start = 0;
    while (start < n && val[b + start] === val[b + (start === 0 ? n - 1 : start - 1)]) start++;
    if (start === n) start = 0;
    for (let s = 0; s < n; s++) {
      const i = (start + s) % n;
      const v = val[b + i];
      if (v === -1) { run[b + i] = -1; continue; }
      const prev = (i === 0 ? n : i) - 1;
      if (s > 0 && val[b + prev] === v) run[b + i] = run[b + prev];
      else { run[b + i] = runs; len[runs++] = 0; }
      len[run[b + i]]++;
    }
  }
  // A run long enough is a group whatever the turn.
  for (let k = 0; k < size; k++) if (run[k] !== -1 && len[run[k]] >= need(val[k])) return true;
  if (cfg.mode !== 'cross') return false;
  // Touching pairs of equal colour between rings a and a + 1 at each relative shift d, listed once:
  // each turn then only walks the pairs of its two shifts.
  const { pa, pb, pv, at, stamp } = t;
  let m = 0;
  for (let a = 0; a < RINGS - 1; a++) {
    const ba = a * n;
    const bb = ba + n;
    for (let d = 0; d < n; d++) {
      at[a * n + d] = m;
      for (let i = 0; i < n; i++) {
        const v = val[ba + i];
        const j = i + d < n ? i + d : i + d - n;
        if (v !== -1 && val[bb + j] === v) { pa[m] = run[ba + i]; pb[m] = run[bb + j]; pv[m++] = need(v); }
      }
    }
  }
  at[(RINGS - 1) * n] = m;
  if (m === 0) return false;
  const o = g.offs;
  // Stamps tell a run touched in this turn from one left over from the last; they restart long
  // before the counter could overflow.
  if (t.cur > 1e9) { stamp.fill(0); t.cur = 0; }
  let cur = t.cur;
  const find = (x) => {
    if (stamp[x] !== cur) { stamp[x] = cur; parent[x] = x; sz[x] = len[x]; return x; }
    while (parent[x] !== x) { parent[x] = parent[parent[x]]; x = parent[x]; }
    return x;
  };
  try {
    for (let r = 0; r < RINGS; r++) {
      for (let off = 0; off < n; off++) {
        cur++;
        for (let a = 0; a < RINGS - 1; a++) {
          const d = mod((a === r ? off : o[a]) - (a + 1 === r ? off : o[a + 1]), n);
          for (let q = at[a * n + d], end = at[a * n + d + 1]; q < end; q++) {
            let x = find(pa[q]);
            let y = find(pb[q]);
            if (x === y) continue;
            if (sz[x] < sz[y]) { const w = x; x = y; y = w; }
            parent[y] = x;
            sz[x] += sz[y];
            if (sz[x] >= pv[q]) return true;
          }
        }
      }
    }
    return false;
  } finally {
    t.cur = cur;
  }
}

let rulesTurnScratch = null;

function rulesEndTest(g) {
  if (rulesBoardFull(g) && !canRotatePop(g)) g.over = true;
}

function rulesBoardFull(g) {
  for (let r = 0; r < RINGS; r++) if (g.rings[r].slots.includes(-1)) return false;
  return true;
}
