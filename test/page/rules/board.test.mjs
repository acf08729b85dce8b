import { test } from 'node:test';
import assert from 'node:assert/strict';
import { engine } from './engine-helpers.mjs';

const E = '............';

test('mod is the non-negative remainder', () => {
  const p = engine();
  assert.deepEqual(p.json('[mod(-1, 12), mod(13, 12), mod(-13, 12), mod(0, 12), mod(11, 12), mod(-24, 12)]'), [11, 1, 11, 0, 11, 0]);
});

test('neighbours follow the ring offsets; "ring" mode matches only along the ring', () => {
  const p = engine();
  p.run('var g = tState("cross", {}, null, { offs: [0, 1, 0] })');
  // Slot 4 of ring 1 sits at position 5, beside slot 5 of rings 0 and 2.
  assert.deepEqual(p.json('physNeighbors(g, 1, 4)'), [[1, 3], [1, 5], [0, 5], [2, 5]]);
  assert.deepEqual(p.json('physNeighbors(g, 0, 5)'), [[0, 4], [0, 6], [1, 4]]);
  assert.deepEqual(p.json('physNeighbors(g, 2, 5)'), [[2, 4], [2, 6], [1, 4]]);
  assert.deepEqual(p.json('physNeighbors(g, 0, 0)'), [[0, 11], [0, 1], [1, 11]]);
  assert.deepEqual(p.json('matchNeighbors(g, 1, 4)'), [[1, 3], [1, 5], [0, 5], [2, 5]]);
  p.run('g.offs = [3, 7, 11]');
  assert.deepEqual(p.json('physNeighbors(g, 1, 0)'), [[1, 11], [1, 1], [0, 4], [2, 8]]);
  p.run('var h = tState("ring", {}, null, { offs: [0, 1, 0] })');
  assert.deepEqual(p.json('matchNeighbors(h, 1, 4)'), [[1, 3], [1, 5]]);
  assert.deepEqual(p.json('physNeighbors(h, 1, 4)'), [[1, 3], [1, 5], [0, 5], [2, 5]]);
  for (const bad of ['-1, 0', '3, 0', '0, 12', '0, -1', '0.5, 0', '"0", 0', '0, NaN']) {
    assert.deepEqual(p.json(`physNeighbors(g, ${bad})`), [], bad);
    assert.deepEqual(p.json(`group(g, ${bad})`), [], bad);
  }
});

test('groups: depth-first discovery order, matching modes, stones only when allowed', () => {
  const p = engine();
  // Along the ring: the order is depth first (a breadth-first walk would give 2, 1, 3, 0, 4).
  p.run(`var g = tState("ring", {}, ["11111.......", "${E}", "${E}"])`);
  assert.deepEqual(p.json('group(g, 0, 2)'), [[0, 2], [0, 1], [0, 3], [0, 4], [0, 0]]);
  // Three equal spheres across the rings: a group only in "cross" mode.
  const rows = '["...2........", "...2........", "...2xx......"]';
  p.run(`var r = tState("ring", {}, ${rows}); var c = tState("cross", {}, ${rows});`);
  assert.deepEqual(p.json('group(r, 1, 3)'), [[1, 3]]);
  assert.deepEqual(p.json('group(c, 1, 3)'), [[1, 3], [0, 3], [2, 3]]);
  assert.deepEqual(p.json('group(c, 0, 0)'), []);
  assert.deepEqual(p.json('group(c, 2, 4)'), []);
  assert.deepEqual(p.json('group(c, 2, 4, true)'), [[2, 4], [2, 5]]);
  // Turning ring 1 by one slot breaks the radial line.
  p.run('c.offs[1] = 1');
  assert.deepEqual(p.json('group(c, 1, 3)'), [[1, 3]]);
  assert.deepEqual(p.json('group(c, 1, 2)'), []);
});

test('three in a row clear in "ring" mode; the same three across rings do not', () => {
  const p = engine();
  p.run(`var a = tState("ring", {}, ["11..........", "${E}", "${E}"], { queue: [1, 0] })`);
  const res = p.json('placeSphere(a, 0, 2)');
  assert.equal(res.cleared, true);
  assert.deepEqual(res.cells, [[0, 2], [0, 1], [0, 0]]);
  p.run(`var b = tState("ring", {}, ["...1........", "...1........", "${E}"], { queue: [1, 0] })`);
  assert.equal(p.json('placeSphere(b, 2, 3)').cleared, false);
  p.run(`var c = tState("cross", {}, ["...1........", "...1........", "${E}"], { queue: [1, 0] })`);
  assert.equal(p.json('placeSphere(c, 2, 3)').cleared, true);
});

test('base points of a group and the combo multiplier', () => {
  const p = engine();
  assert.deepEqual(p.json('[2, 3, 4, 5, 6, 7, 8].map((k) => clearScore(DEFAULTS, k))'), [0, 30, 60, 100, 150, 200, 250]);
  assert.equal(p.run('clearScore({ score: { 3: 1, 4: 2, 5: 3, extra: 10 } }, 9)'), 43);
  // [streak before, board of ring 0, stones on ring 1, gain, combo]
  const cases = [
    ['first clear of 4 spheres', 0, '111.........', E, 60, 1],
    ['third in a row, 7 spheres, 2 stones broken', 2, '000000......', '...x....x...', 660, 3],
    ['a stone four steps away stays', 2, '000000......', '...x.....x..', 630, 3],
    ['sixth in a row, 3 spheres: the multiplier stops at 5', 5, '00..........', E, 150, 5],
    ['ninth in a row', 8, '00..........', E, 150, 5],
  ];
  for (const [name, streak, ring0, ring1, gain, combo] of cases) {
    const place = ring0.indexOf('.');
    const color = Number(ring0[0]);
    p.run(`var g = tState("ring", {}, ["${ring0}", "${ring1}", "${E}"], { queue: [${color}, 0], streak: ${streak}, maxStreak: ${streak} })`);
    const res = p.json(`placeSphere(g, 0, ${place})`);
    assert.equal(res.gain, gain, name);
    assert.equal(res.combo, combo, name);
    assert.equal(p.run('g.score'), gain, name);
    assert.equal(p.run('g.streak'), streak + 1, name);
    assert.equal(p.run('g.maxStreak'), streak + 1, name);
  }
});

test('stone breaking reaches 1, 2 or 3 steps by group size, through spheres and empty slots', () => {
  const p = engine();
  // Stones at (0, 8) three steps from slot 5, at (2, 5) two steps (radially), at (2, 7) four steps.
  // (0, 6) holds a sphere and (0, 7) is empty: neither blocks the walk.
  const cases = [
    [3, '...00.1.x...', [], 30],
    [4, '..000.1.x...', [[2, 5]], 70],
    [5, '.0000.1.x...', [[2, 5]], 110],
    [6, '00000.1.x...', [[0, 8], [2, 5]], 170],
  ];
  for (const [size, ring0, broken, gain] of cases) {
    p.run(`var g = tState("ring", {}, ["${ring0}", "${E}", ".....x.x...."], { queue: [0, 1] })`);
    const res = p.json('placeSphere(g, 0, 5)');
    assert.equal(res.cells.length, size);
    assert.deepEqual(res.broken.slice().sort(), broken, `group of ${size}`);
    assert.equal(res.gain, gain, `group of ${size}`);
    assert.equal(p.run('g.stonesBroken'), broken.length);
    assert.equal(p.run('g.rings[2].slots[7]'), 9, 'four steps away stays');
    assert.equal(p.run('g.rings[0].slots[6]'), 1, 'spheres are not touched');
  }
  // Breaking goes across rings in "ring" mode too, and the walk order is breadth first.
  p.run(`var h = tState("ring", {}, ["00.xx.......", "..x.........", "${E}"], { queue: [0, 1] })`);
  assert.deepEqual(p.json('placeSphere(h, 0, 2).broken'), [[0, 3], [1, 2]]);
  assert.deepEqual(p.json('tRings(h)'), ['....x.......', E, E]);
});

test('clearing: counters, the emptied group, and the placement log', () => {
  const p = engine();
  p.run(`var g = tState("ring", {}, ["00..1.......", "${E}", "${E}"], { queue: [0, 4], drought: 3 })`);
  const res = p.json('placeSphere(g, 0, 2)');
  assert.deepEqual(res, {
    cleared: true, gain: 30, cells: [[0, 2], [0, 1], [0, 0]], broken: [], color: 0, combo: 1,
    spawned: [], shieldGain: 0, shieldUsed: 0, settled: [],
  });
  const st = p.json('({ moves: g.moves, drought: g.drought, streak: g.streak, clears: g.clears, biggest: g.biggest, queue: g.queue.length, ghosts: g.ghosts.length, log: g.log })');
  assert.deepEqual(st, { moves: 1, drought: 0, streak: 1, clears: 1, biggest: 3, queue: 2, ghosts: 8, log: [{ cleared: 3, chain: false, fill: 1 / 36 }] });
  assert.deepEqual(p.json('tRings(g)'), ['....1.......', E, E]);
  // A second clear in a row is a chain; a miss resets the streak and logs 0.
  p.run('g.rings[0].slots = [-1, -1, -1, -1, 1, 1, -1, -1, -1, -1, -1, -1]; g.queue = [1, 5]; g.ghosts = Array.from({ length: 8 }, () => ({ r: 2, pos: 0, c: STONE }));');
  p.run('placeSphere(g, 0, 6)');
  assert.deepEqual(p.json('g.log[1]'), { cleared: 3, chain: true, fill: 0 });
  assert.equal(p.json('placeSphere(g, 0, 0)').cleared, false);
  assert.deepEqual(p.json('[g.streak, g.maxStreak, g.drought, g.log[2].cleared, g.log[2].chain]'), [0, 2, 1, 0, false]);
});

test('refused placements answer nothing, change nothing and draw nothing', () => {
  const p = engine();
  const cases = [
    ['a sphere', '2, 1'], ['a stone', '2, 0'], ['ring -1', '-1, 0'], ['ring 3', '3, 0'], ['ring 1.5', '1.5, 0'],
    ['ring as text', '"1", 0'], ['slot 12', '0, 12'], ['slot -1', '0, -1'], ['slot NaN', '0, NaN'], ['no slot', '0'],
    ['slot as text', '0, "3"'], ['slot Infinity', '0, Infinity'],
  ];
  for (const [name, args] of cases) {
    p.run(`var g = tState("cross", {}, ["${E}", "${E}", "x2.........."])`);
    const before = p.run('tSnap(g)');
    assert.equal(p.run(`placeSphere(g, ${args})`), undefined, name);
    assert.equal(p.run('tSnap(g)'), before, name);
    assert.equal(p.run('g.rng.calls'), 0, name);
  }
  for (const [name, setup] of [['an empty queue', 'g.queue = []'], ['a round that is over', 'g.over = true'], ['no queue', 'g.queue = null']]) {
    p.run(`var g = tState("cross", {}, null); ${setup}`);
    const before = p.run('tSnap(g)');
    assert.equal(p.run('placeSphere(g, 0, 0)'), undefined, name);
    assert.equal(p.run('tSnap(g)'), before, name);
    assert.equal(p.run('g.rng.calls'), 0, name);
  }
  for (const bad of ['undefined', 'null', '{}', '{ rings: [] }', '5']) assert.equal(p.run(`placeSphere(${bad}, 0, 0)`), undefined, bad);
});

test('colours in play grow with the move count; the refill draws with the count before the move', () => {
  const p = engine();
  p.run('var g = tState("ring", { colorEvery: 80 }, null)');
  assert.deepEqual(p.json('[0, 79, 80, 159, 160, 1000].map((m) => { g.moves = m; return colorsNow(g); })'), [4, 4, 5, 5, 6, 6]);
  // A source that always answers 0.999: the drawn colour is the highest in play.
  for (const [movesBefore, color] of [[79, 3], [80, 4]]) {
    p.run(`var h = tState("ring", { colorEvery: 80 }, null, { moves: ${movesBefore}, queue: [0, 0] }); h.rng = tScripted([0.999]);`);
    p.run('placeSphere(h, 0, 0)');
    assert.equal(p.run('h.queue[1]'), color, `placement ${movesBefore + 1}`);
    assert.equal(p.run('h.moves'), movesBefore + 1);
  }
});

test('newGameState: fresh record, draw order, and start spheres that never form a group', () => {
  const p = engine();
  const g = p.json('(() => { const s = newGameState(presetFor("cross"), makeRng(5)); const { rng, ...rest } = s; return rest; })()');
  assert.deepEqual(Object.keys(g), ['cfg', 'n', 'offs', 'rings', 'moves', 'drought', 'shield', 'score', 'streak', 'maxStreak', 'biggest', 'clears',
    'spawned', 'stonesBroken', 'rotCleared', 'queue', 'ghosts', 'over', 'log']);
  assert.equal(g.n, 12);
  assert.deepEqual(g.offs, [0, 0, 0]);
  assert.equal(g.rings.flatMap((r) => r.slots).filter((v) => v !== -1).length, 6);
  assert.equal(g.ghosts.length, 8);
  assert.ok(g.ghosts.every((d) => d.c === 9 && d.r >= 0 && d.r < 3 && d.pos >= 0 && d.pos < 12));
  assert.equal(p.run('(() => { const c = presetFor("cross"); return newGameState(c, makeRng(5)).cfg === c; })()'), true, 'cfg by reference');
  for (let seed = 1; seed <= 60; seed++) {
    const big = p.run(`(() => { const s = newGameState(presetFor("cross"), makeRng(${seed}));
      return s.rings.some((ring, r) => ring.slots.some((v, i) => v !== -1 && group(s, r, i).length >= 3)); })()`);
    assert.equal(big, false, `seed ${seed}`);
  }
});

test('newGameState draws the queue, then start spheres (ring, slot, colour), then pending drops', () => {
  const p = engine();
  // Values chosen so each draw's effect is visible: 4 colours in play, 12 slots, 3 rings.
  const draws = [
    0.30, 0.80, // queue: colours 1 and 3
    0.10, 0.50, 0.60, // ring 0, slot 6, colour 2
    0.10, 0.50, // ring 0, slot 6 again: occupied, the attempt ends without a colour draw
    0.90, 0.00, 0.99, // ring 2, slot 0, colour 3
    ...Array.from({ length: 16 }, (_, k) => (k % 2 ? (k * 0.05) % 1 : 0.4)), // 8 drops: ring 1, pos by value
  ];
  p.run(`var g = newGameState(Object.assign(presetFor("ring"), { startSpheres: 2 }), tScripted(${JSON.stringify(draws)}))`);
  assert.deepEqual(p.json('g.queue'), [1, 3]);
  assert.deepEqual(p.json('tRings(g)'), ['......2.....', E, '3...........']);
  assert.deepEqual(p.json('g.ghosts.map((d) => [d.r, d.pos])'), Array.from({ length: 8 }, (_, k) => [1, Math.floor(((2 * k + 1) * 0.05 % 1) * 12)]));
  assert.equal(p.run('g.rng.calls'), draws.length);
});

test('newGameState gives up after 2000 attempts when the board cannot hold the start spheres', () => {
  const p = engine();
  // One colour in "ring" mode: at most two in a row, so at most 8 spheres a ring.
  const out = p.json(`(() => { const c = Object.assign(presetFor("ring"), { startSpheres: 36, colorsStart: 1, colorsMax: 1 });
    const g = newGameState(c, tCounted(makeRng(3)));
    return { calls: g.rng.calls, filled: g.rings.flatMap((r) => r.slots).filter((v) => v === 0).length,
      groups: g.rings.some((ring, r) => ring.slots.some((v, i) => v !== -1 && group(g, r, i).length >= 3)) }; })()`);
  assert.equal(out.groups, false);
  assert.ok(out.filled <= 24 && out.filled >= 16, `filled ${out.filled}`);
  // 2 queue draws, 2000 attempts of 2 or 3 draws, 16 drop draws.
  assert.ok(out.calls >= 2 + 4000 + 16 && out.calls <= 2 + 6000 + 16, `calls ${out.calls}`);
});

test('shield points from a clear: size 4, size 5 and a third clear in a row, capped', () => {
  const p = engine();
  // [board of ring 0 (placing at its first gap), streak before, shield before, gain, shield after]
  const cases = [
    ['00..........', 0, 0, 0, 0],
    ['000.........', 0, 0, 1, 1],
    ['00..........', 2, 0, 1, 1],
    ['0000........', 2, 0, 3, 3],
    ['0000........', 2, 1, 2, 3],
    ['0000........', 0, 3, 0, 3],
  ];
  for (const [ring0, streak, before, gain, after] of cases) {
    p.run(`var g = tState("ring", { shieldOn: true, shieldMax: 3 }, ["${ring0}", "${E}", "${E}"], { queue: [0, 1], streak: ${streak}, shield: ${before} })`);
    const res = p.json(`placeSphere(g, 0, ${ring0.indexOf('.')})`);
    assert.equal(res.shieldGain, gain, `${ring0} streak ${streak}`);
    assert.equal(p.run('g.shield'), after);
  }
  // Without the rule no points are gained.
  p.run(`var h = tState("ring", {}, ["0000........", "${E}", "${E}"], { queue: [0, 1], streak: 2 })`);
  assert.equal(p.json('placeSphere(h, 0, 4)').shieldGain, 0);
  assert.equal(p.run('h.shield'), 0);
});

test('empties lists ring 0 first, slots in order', () => {
  const p = engine();
  p.run('var g = tState("ring", {}, ["0.0000000000", "111111111111", "22222222222."])');
  assert.deepEqual(p.json('empties(g)'), [[0, 1], [2, 11]]);
});
