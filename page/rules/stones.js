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
function rulesFirstGroup(g) {
  const cfg = g.cfg;
  const allowStone = !!cfg.stoneMatch;
  const stoneNeed = rulesStoneThreshold(cfg);
  const seen = new Set();
  for (let r = 0; r < RINGS; r++) {
    const slots = g.rings[r].slots;
    for (let i = 0; i < slots.length; i++) {
      const v = slots[i];
      if (v === -1 || seen.has(r * 100 + i)) continue;
      const grp = group(g, r, i, allowStone);
      for (const [gr, gi] of grp) seen.add(gr * 100 + gi);
      if (grp.length && grp.length >= (v === STONE ? stoneNeed : 3)) return grp;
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
