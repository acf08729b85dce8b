// Stones: pending drops drawn in advance at physical positions, how many a miss drops, where they
// land, and the groups that settle afterwards.

function rollGhosts(g) {
  if (!Array.isArray(g.ghosts)) g.ghosts = [];
  // Ring first, position second: part of the seeded draw order.
  while (g.ghosts.length < 8) {
    const r = rulesDraw(g, RINGS);
    const pos = rulesDraw(g, g.n);
    g.ghosts.push({ r, pos, c: STONE });
  }
}

function spawnBaseNow(g) {
  const c = g.cfg;
  return Math.min(c.spawnMax, c.spawnBase + Math.floor(g.moves / c.spawnEvery));
}

function droughtExtra(g, d) {
  const t = g.cfg.drought;
  if (!Array.isArray(t) || !t.length) return 0;
  const e = t[Math.min(d, t.length - 1)];
  return typeof e === 'number' && Number.isFinite(e) ? e : 0;
}

function stoneCap(g) {
  const v = g.cfg.stoneCap;
  return v > 0 ? v : 2;
}

// Stones the next placement would drop if it clears nothing; changes nothing.
function pendingCount(g) {
  const c = g.cfg;
  const base = Math.min(c.spawnMax, c.spawnBase + Math.floor((g.moves + 1) / c.spawnEvery));
  let raw = Math.min(stoneCap(g), base + droughtExtra(g, g.drought + 1));
  if (c.shieldOn) raw -= g.shield;
  return Math.max(0, raw);
}

// Where the first `count` pending drops would land: the drop's own ring, then outer to inner,
// each searched clockwise from the slot under the drop. Reads the state, never changes it.
function landingPlan(g, count) {
  const taken = new Set();
  const plan = [];
  const n = g.n;
  const ghosts = Array.isArray(g.ghosts) ? g.ghosts : [];
  for (let k = 0; k < count && k < ghosts.length; k++) {
    const d = ghosts[k];
    const order = [d.r];
    for (let r = RINGS - 1; r >= 0; r--) if (r !== d.r) order.push(r);
    let spot = null;
    for (const r of order) {
      const ring = g.rings[r];
      if (!ring) continue;
      const start = mod(d.pos - g.offs[r], n);
      for (let s = 0; s < n; s++) {
        const i = (start + s) % n;
        if (ring.slots[i] === -1 && !taken.has(r * 100 + i)) {
          spot = { r, i, c: d.c };
          break;
        }
      }
      if (spot) break;
    }
    if (!spot) break;
    taken.add(spot.r * 100 + spot.i);
    plan.push(spot);
  }
  return plan;
}

function rulesStoneThreshold(cfg) {
  return cfg.stoneGroup > 0 ? cfg.stoneGroup : 3;
}

// First group, scanning ring 0..2 and slot 0..n-1, that reaches its threshold; null when none.
// The end test runs this for every single-ring offset, so the search only counts members (no
// lists, no sets) and builds the group in discovery order once one is found.
function rulesFirstGroup(g, buf) {
  const cfg = g.cfg;
  const n = g.n;
  if (!Number.isInteger(n) || n <= 0) return null;
  const allowStone = !!cfg.stoneMatch;
  const stoneNeed = rulesStoneThreshold(cfg);
  const cross = cfg.mode === 'cross';
  const rings = g.rings;
  const o = g.offs;
  const size = RINGS * n;
  const seen = buf && buf.seen.length === size ? buf.seen.fill(0) : new Uint8Array(size);
  const stack = buf && buf.stack.length === size ? buf.stack : new Int32Array(size);
  for (let r = 0; r < RINGS; r++) {
    const slots = rings[r].slots;
    for (let i = 0; i < n; i++) {
      const v = slots[i];
      if (v === -1 || v === undefined || seen[r * n + i] || (v === STONE && !allowStone)) continue;
      let sp = 0;
      let count = 0;
      stack[sp++] = r * n + i;
      seen[r * n + i] = 1;
      while (sp) {
        const k = stack[--sp];
        const cr = (k / n) | 0;
        const ci = k - cr * n;
        count++;
        for (let m = 0; m < 4; m++) {
          let nr = cr;
          let ni;
          if (m === 0) ni = ci === 0 ? n - 1 : ci - 1;
          else if (m === 1) ni = ci === n - 1 ? 0 : ci + 1;
          else if (!cross) break;
          else if (m === 2) {
            if (cr === 0) continue;
            nr = cr - 1;
            ni = mod(ci + o[cr] - o[nr], n);
          } else {
            if (cr === RINGS - 1) continue;
            nr = cr + 1;
            ni = mod(ci + o[cr] - o[nr], n);
          }
          const nk = nr * n + ni;
          if (!seen[nk] && rings[nr].slots[ni] === v) {
            seen[nk] = 1;
            stack[sp++] = nk;
          }
        }
      }
      if (count >= (v === STONE ? stoneNeed : 3)) return group(g, r, i, allowStone);
    }
  }
  return null;
}

// Clears groups left by landed stones or a ring turn: at most 10, no combo, counters untouched.
function settle(g) {
  const cfg = g.cfg;
  const events = [];
  for (let pass = 0; pass < 10; pass++) {
    const cells = rulesFirstGroup(g);
    if (!cells) break;
    const color = g.rings[cells[0][0]].slots[cells[0][1]];
    for (const [r, i] of cells) g.rings[r].slots[i] = -1;
    const size = cells.length;
    let broken = [];
    let gain;
    if (color === STONE) {
      g.stonesBroken += size;
      gain = size * rulesStonePoints(cfg) * 2;
    } else {
      broken = breakStones(g, cells);
      gain = clearScore(cfg, size) + broken.length * rulesStonePoints(cfg);
      g.biggest = Math.max(g.biggest, size);
    }
    g.score += gain;
    events.push({ cells, color, broken, gain, stone: color === STONE });
  }
  return events;
}
