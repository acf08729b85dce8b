// Board model: three rings of n slots. A slot holds -1 (empty), a colour index 0..5 or STONE.
// Slot i of ring r sits at physical position (i + offs[r]) mod n.

const RINGS = 3;
const STONE = 9;

function mod(a, n) {
  return ((a % n) + n) % n;
}

// One draw of an integer below k from the state's random source. Every random choice of the
// engine goes through here, in a fixed order: seeded rounds replay draw for draw.
function rulesDraw(g, k) {
  const x = typeof g.rng === 'function' ? g.rng() : Math.random();
  return Math.floor(x * k);
}

function rulesSlotOk(g, r, i) {
  return !!g && Array.isArray(g.rings) && Number.isInteger(r) && r >= 0 && r < RINGS &&
    !!g.rings[r] && Array.isArray(g.rings[r].slots) && Number.isInteger(i) && i >= 0 && i < g.rings[r].slots.length;
}

function colorsNow(g) {
  const c = g.cfg;
  return Math.min(c.colorsMax, c.colorsStart + Math.floor(g.moves / c.colorEvery));
}

function rulesColor(g) {
  return rulesDraw(g, colorsNow(g));
}

function newGameState(cfg, rng) {
  if (!cfg || typeof cfg !== 'object') cfg = rulesCopy(DEFAULTS);
  const n = cfg.cols;
  const g = {
    cfg,
    rng: typeof rng === 'function' ? rng : Math.random,
    n,
    offs: [0, 0, 0],
    rings: [],
    moves: 0,
    drought: 0,
    shield: 0,
    score: 0,
    streak: 0,
    maxStreak: 0,
    biggest: 0,
    clears: 0,
    spawned: 0,
    stonesBroken: 0,
    rotCleared: 0,
    queue: [],
    ghosts: [],
    over: false,
    log: [],
  };
  const len = Number.isInteger(n) && n > 0 ? n : 0;
  for (let r = 0; r < RINGS; r++) g.rings.push({ n, slots: new Array(len).fill(-1) });
  // Draw order: two queue colours, then the start spheres, then the pending drops.
  g.queue.push(rulesColor(g), rulesColor(g));
  let placed = 0;
  for (let a = 0; a < 2000 && placed < cfg.startSpheres; a++) {
    const r = rulesDraw(g, RINGS);
    const i = rulesDraw(g, n);
    const slots = g.rings[r].slots;
    if (slots[i] !== -1) continue;
    slots[i] = rulesColor(g);
    if (group(g, r, i).length >= 3) slots[i] = -1;
    else placed++;
  }
  rollGhosts(g);
  return g;
}

// Touching slots: same ring left and right, then the inner and the outer ring at the same position.
function physNeighbors(g, r, i) {
  if (!rulesSlotOk(g, r, i)) return [];
  const n = g.n;
  const o = g.offs;
  const out = [[r, mod(i - 1, n)], [r, mod(i + 1, n)]];
  if (r > 0) out.push([r - 1, mod(i + o[r] - o[r - 1], n)]);
  if (r < RINGS - 1) out.push([r + 1, mod(i + o[r] - o[r + 1], n)]);
  return out;
}

function matchNeighbors(g, r, i) {
  const all = physNeighbors(g, r, i);
  return g && g.cfg && g.cfg.mode === 'cross' ? all : all.slice(0, 2);
}

// Depth-first flood fill over matchNeighbors; the slots in discovery order.
function group(g, r, i, allowStone) {
  if (!rulesSlotOk(g, r, i)) return [];
  const c = g.rings[r].slots[i];
  if (c === -1 || (c === STONE && !allowStone)) return [];
  const seen = new Set([r * 100 + i]);
  const out = [[r, i]];
  const stack = [[r, i]];
  while (stack.length) {
    const [cr, ci] = stack.pop();
    for (const nb of matchNeighbors(g, cr, ci)) {
      const key = nb[0] * 100 + nb[1];
      if (seen.has(key) || g.rings[nb[0]].slots[nb[1]] !== c) continue;
      seen.add(key);
      out.push(nb);
      stack.push(nb);
    }
  }
  return out;
}

function empties(g) {
  const out = [];
  for (let r = 0; r < RINGS; r++) {
    const slots = g.rings[r].slots;
    for (let i = 0; i < slots.length; i++) if (slots[i] === -1) out.push([r, i]);
  }
  return out;
}
