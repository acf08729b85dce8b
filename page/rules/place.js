// Placing a sphere: clear a group of three or more with its combo, or drop stones on a miss.

function clearScore(cfg, size) {
  const s = (cfg && cfg.score) || {};
  if (size < 3) return 0;
  if (size <= 5) return s[size];
  return s[5] + s.extra * (size - 5);
}

function rulesStonePoints(cfg) {
  const v = cfg && cfg.score ? cfg.score.stone : undefined;
  return typeof v === 'number' ? v : 0;
}

// Breadth-first walk out from the cleared group through any slot, breaking the stones it meets.
function breakStones(g, cells) {
  const size = cells.length;
  const depth = size >= 6 ? 3 : size >= 4 ? 2 : 1;
  const seen = new Set(cells.map((c) => c[0] * 100 + c[1]));
  const broken = [];
  let front = cells;
  for (let step = 0; step < depth; step++) {
    const next = [];
    for (const [r, i] of front) {
      for (const nb of physNeighbors(g, r, i)) {
        const key = nb[0] * 100 + nb[1];
        if (seen.has(key)) continue;
        seen.add(key);
        next.push(nb);
        const slots = g.rings[nb[0]].slots;
        if (slots[nb[1]] === STONE) {
          slots[nb[1]] = -1;
          broken.push(nb);
        }
      }
    }
    front = next;
  }
  g.stonesBroken += broken.length;
  return broken;
}

function placeSphere(g, r, i) {
  if (!rulesSlotOk(g, r, i) || g.over || !Array.isArray(g.queue) || !g.queue.length) return undefined;
  const slots = g.rings[r].slots;
  if (slots[i] !== -1) return undefined;
  if (!Array.isArray(g.ghosts)) g.ghosts = [];
  if (!Array.isArray(g.log)) g.log = [];
  const cfg = g.cfg;
  const color = g.queue.shift();
  slots[i] = color;
  // Always refilled, fixed queues included (their owner removes the extra entry): one draw, at
  // the move count before this placement.
  g.queue.push(rulesColor(g));
  g.moves += 1;

  const res = { cleared: false, gain: 0, cells: [], broken: [], color, spawned: [], shieldGain: 0, shieldUsed: 0, settled: [] };
  const grp = group(g, r, i);
  if (grp.length >= 3) {
    const size = grp.length;
    g.streak += 1;
    g.maxStreak = Math.max(g.maxStreak, g.streak);
    g.drought = 0;
    g.clears += 1;
    g.biggest = Math.max(g.biggest, size);
    for (const [cr, ci] of grp) g.rings[cr].slots[ci] = -1;
    const broken = breakStones(g, grp);
    const combo = Math.min(g.streak, cfg.comboMax);
    const gain = (clearScore(cfg, size) + broken.length * rulesStonePoints(cfg)) * combo;
    g.score += gain;
    res.cleared = true;
    res.gain = gain;
    res.cells = grp;
    res.broken = broken;
    res.combo = combo;
    if (cfg.shieldOn) {
      const points = (size >= 4 ? 1 : 0) + (size >= 5 ? 1 : 0) + (g.streak >= 3 ? 1 : 0);
      const next = Math.min(cfg.shieldMax, g.shield + points);
      res.shieldGain = next - g.shield;
      g.shield = next;
    }
  } else {
    g.streak = 0;
    g.drought += 1;
    const raw = Math.max(0, Math.min(stoneCap(g), spawnBaseNow(g) + droughtExtra(g, g.drought)));
    let used = 0;
    if (cfg.shieldOn) {
      used = Math.max(0, Math.min(g.shield, raw));
      g.shield -= used;
    }
    res.shieldUsed = used;
    const plan = landingPlan(g, raw - used);
    g.ghosts.splice(0, plan.length);
    for (const p of plan) g.rings[p.r].slots[p.i] = p.c;
    g.spawned += plan.length;
    res.spawned = plan;
    res.settled = settle(g);
  }
  rollGhosts(g);
  rulesEndTest(g);
  const free = empties(g).length;
  const total = RINGS * g.n;
  g.log.push({ cleared: res.cleared ? res.cells.length : 0, chain: res.cleared && g.streak >= 2, fill: (total - free) / total });
  return res;
}
