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

// Would turning a single ring to some offset make a group? Offsets are restored before answering.
function canRotatePop(g) {
  if (g.cfg.linked) return false;
  const saved = g.offs.slice();
  const size = RINGS * g.n;
  const buf = { seen: new Uint8Array(size > 0 ? size : 0), stack: new Int32Array(size > 0 ? size : 0) };
  try {
    for (let r = 0; r < RINGS; r++) {
      for (let off = 0; off < g.n; off++) {
        g.offs[r] = off;
        if (rulesFirstGroup(g, buf)) return true;
      }
      g.offs[r] = saved[r];
    }
    return false;
  } finally {
    for (let r = 0; r < RINGS; r++) g.offs[r] = saved[r];
  }
}

function rulesEndTest(g) {
  if (empties(g).length === 0 && !canRotatePop(g)) g.over = true;
}
