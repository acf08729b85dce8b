import { test } from 'node:test';
import assert from 'node:assert/strict';
import { engine } from './engine-helpers.mjs';

const E = '............';
const F1 = '111111111111';
const F2 = '222222222222';
const drops = (list) => JSON.stringify(list.map(([r, pos]) => ({ r, pos, c: 9 })));

test('landing search: own ring first, then outer to inner, each clockwise from the slot under the drop', () => {
  const p = engine();
  // A drop at ring 1, position 3 with offsets [0, 2, 5]: ring 1 from slot 1, ring 2 from slot 10, ring 0 from slot 3.
  const cases = [
    ['empty board', [E, E, E], [[1, 1]]],
    ['ring 1 wraps round to slot 0', [E, '.22222222222', E], [[1, 0]]],
    ['then ring 2 from slot 10', [E, F2, '222222222..2'], [[2, 10]]],
    ['ring 2 wraps round to slot 9', [E, F2, '222222222.22'], [[2, 9]]],
    ['then ring 0 from slot 3', ['11..11111111', F2, F2], [[0, 3]]],
    ['ring 0 wraps round to slot 2', ['11.111111111', F2, F2], [[0, 2]]],
    ['no room anywhere', [F1, F2, F2], []],
  ];
  for (const [name, rows, want] of cases) {
    p.run(`var g = tState("cross", {}, ${JSON.stringify(rows)}, { offs: [0, 2, 5], ghosts: ${drops([[1, 3], [1, 3]])} })`);
    const before = p.run('tSnap(g)');
    assert.deepEqual(p.json('landingPlan(g, 1)'), want.map(([r, i]) => ({ r, i, c: 9 })), name);
    assert.equal(p.run('tSnap(g)'), before, `${name}: the plan changes nothing`);
  }
  // Ring order for drops on the inner and the outer ring.
  p.run(`var h = tState("cross", {}, ${JSON.stringify([F1, E, E])}, { ghosts: ${drops([[0, 4], [2, 4]])} })`);
  assert.deepEqual(p.json('landingPlan(h, 1)'), [{ r: 2, i: 4, c: 9 }]);
  p.run(`h.rings[0].slots.fill(-1); h.rings[2].slots.fill(1); h.ghosts = ${drops([[2, 4]])}`);
  assert.deepEqual(p.json('landingPlan(h, 1)'), [{ r: 1, i: 4, c: 9 }]);
});

test('landing search: drops on one spot take successive free slots; a full board stops the plan', () => {
  const p = engine();
  p.run(`var g = tState("ring", {}, ["..1.........", "${E}", "${E}"], { ghosts: ${drops([[0, 1], [0, 1], [0, 1], [2, 0]])} })`);
  assert.deepEqual(p.json('landingPlan(g, 2)'), [{ r: 0, i: 1, c: 9 }, { r: 0, i: 3, c: 9 }]);
  assert.equal(p.json('landingPlan(g, 10)').length, 4, 'no more than the pending drops');
  assert.deepEqual(p.json('[landingPlan(g, 0), landingPlan(g, -1)]'), [[], []]);
  p.run(`g.rings[0].slots = [1, -1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]; g.rings[1].slots.fill(1); g.rings[2].slots.fill(1)`);
  assert.deepEqual(p.json('landingPlan(g, 4)'), [{ r: 0, i: 1, c: 9 }]);
});

test('a miss with one free slot left and two stones due: one lands, one drop is used, the rest move up', () => {
  const p = engine();
  const ghosts = [[1, 0], [2, 5], [0, 7], [1, 1], [1, 2], [1, 3], [1, 4], [1, 5]];
  p.run(`var g = tState("ring", { spawnBase: 2 }, ["0011223300..", "223300112233", "330011223300"], { queue: [2, 1], ghosts: ${drops(ghosts)} })`);
  const res = p.json('placeSphere(g, 0, 10)');
  assert.equal(res.cleared, false);
  assert.deepEqual(res.spawned, [{ r: 0, i: 11, c: 9 }]);
  assert.deepEqual(p.json('g.ghosts.slice(0, 7).map((d) => [d.r, d.pos])'), ghosts.slice(1));
  assert.equal(p.run('g.ghosts.length'), 8);
  assert.equal(p.run('g.rng.calls'), 3, 'one queue draw, one new drop (ring and position)');
  assert.equal(p.run('g.spawned'), 1);
  assert.equal(p.run('g.over'), true, 'a full board in "ring" mode ends the round at once');
  assert.deepEqual(p.json('g.log[0]'), { cleared: 0, chain: false, fill: 1 });
  assert.equal(p.run('placeSphere(g, 0, 0)'), undefined);
});

// Places misses only: each on the first free slot whose ring neighbours differ from the sphere.
const MISSES = `(function tMisses(g, count) {
  const out = [];
  for (let k = 0; k < count; k++) {
    const c = g.queue[0];
    const spot = empties(g).find(([r, i]) => g.rings[r].slots[mod(i - 1, g.n)] !== c && g.rings[r].slots[mod(i + 1, g.n)] !== c);
    const predicted = pendingCount(g);
    const res = placeSphere(g, spot[0], spot[1]);
    if (res.cleared) throw new Error('not a miss');
    out.push([res.spawned.length, predicted]);
  }
  return out;
})`;

test('stones per miss: base count, drought table, cap; the prediction matches every miss', () => {
  const p = engine();
  const cases = [
    ['drought table with base 1 and cap 2', { drought: [0, 0, 0, 1, 1, 2] }, [1, 1, 2, 2, 2, 2]],
    ['no drought', { drought: [0] }, [1, 1, 1, 1, 1, 1]],
    ['a single entry counts at every miss', { drought: [1] }, [2, 2, 2, 2, 2, 2]],
    ['a cap of 0 counts as 2', { spawnBase: 2, stoneCap: 0 }, [2, 2, 2, 2, 2, 2]],
    ['a cap of 3', { drought: [0, 0, 0, 1, 1, 2], stoneCap: 3 }, [1, 1, 2, 2, 3, 3]],
    ['base grows with moves up to spawnMax', { spawnEvery: 2, stoneCap: 5 }, [1, 2, 2, 3, 3, 3]],
    ['puzzle rules drop nothing', { spawnBase: 0, spawnMax: 0 }, [0, 0, 0, 0, 0, 0]],
    ['an empty drought list adds nothing', { drought: [] }, [1, 1, 1, 1, 1, 1]],
  ];
  for (const [name, over, want] of cases) {
    p.run(`var g = tState("ring", Object.assign({ spawnEvery: 1000, drought: [0] }, ${JSON.stringify(over)}), null); g.rng = tCounted(makeRng(4));`);
    const got = p.json(`${MISSES}(g, 6)`);
    assert.deepEqual(got.map((x) => x[0]), want, name);
    assert.deepEqual(got.map((x) => x[1]), want, `${name}: pendingCount`);
  }
});

test('pendingCount counts the coming move and changes nothing', () => {
  const p = engine();
  // At move 89 with spawnEvery 90 the next miss is move 90: base 2.
  p.run('var g = tState("cross", {}, null, { moves: 89, queue: [0, 1] })');
  const before = p.run('tSnap(g)');
  assert.equal(p.run('pendingCount(g)'), 2);
  assert.equal(p.run('tSnap(g)'), before);
  assert.equal(p.run('g.rng.calls'), 0);
  assert.equal(p.json('placeSphere(g, 0, 0)').spawned.length, 2);
  // The prediction never goes below 0 with the shield up.
  p.run('var h = tState("ring", { shieldOn: true }, null, { shield: 3 })');
  assert.equal(p.run('pendingCount(h)'), 0);
  // spawnBaseNow, droughtExtra and stoneCap as used for the current count.
  p.run('var k = tState("ring", { spawnEvery: 10, drought: [0, 0, 3] }, null, { moves: 25 })');
  assert.deepEqual(p.json('[spawnBaseNow(k), droughtExtra(k, 0), droughtExtra(k, 1), droughtExtra(k, 2), droughtExtra(k, 9), stoneCap(k)]'), [3, 0, 0, 3, 3, 2]);
});

test('the shield spends points before stones drop', () => {
  const p = engine();
  const ghosts = drops([[0, 0], [0, 3], [1, 0], [1, 3], [2, 0], [2, 3], [0, 6], [1, 6]]);
  // [shield before, stones due, dropped, shield after]
  for (const [before, due, dropped, after] of [[2, 2, 0, 0], [1, 2, 1, 0], [3, 2, 0, 1], [0, 1, 1, 0]]) {
    p.run(`var g = tState("ring", { shieldOn: true, spawnBase: ${due} }, null, { shield: ${before}, queue: [0, 1], ghosts: ${ghosts} })`);
    assert.equal(p.run('pendingCount(g)'), dropped);
    const res = p.json('placeSphere(g, 2, 6)');
    assert.equal(res.spawned.length, dropped, `shield ${before}, due ${due}`);
    assert.equal(res.shieldUsed, before - after);
    assert.equal(p.run('g.shield'), after);
    assert.equal(p.run('g.rng.calls'), 1 + 2 * dropped, 'the queue draw and one new drop per stone');
    assert.equal(p.run('JSON.stringify(g.ghosts.slice(0, 8 - ' + dropped + '))'), JSON.stringify(JSON.parse(ghosts).slice(dropped)));
  }
});

test('settling after a miss: stone groups clear when stoneMatch is on, counters stay', () => {
  const p = engine();
  const cases = [
    ['stone groups on', { stoneMatch: true }, [{ cells: [[0, 0], [0, 1], [0, 2]], color: 9, broken: [], gain: 60, stone: true }]],
    ['stone groups off', {}, []],
    ['stoneGroup 0 counts as 3', { stoneMatch: true, stoneGroup: 0 }, [{ cells: [[0, 0], [0, 1], [0, 2]], color: 9, broken: [], gain: 60, stone: true }]],
    ['stoneGroup 4 needs a fourth', { stoneMatch: true, stoneGroup: 4 }, []],
    ['a missing stone score counts as 0', { stoneMatch: true, score: { 3: 30, 4: 60, 5: 100, extra: 50 } },
      [{ cells: [[0, 0], [0, 1], [0, 2]], color: 9, broken: [], gain: 0, stone: true }]],
  ];
  for (const [name, over, want] of cases) {
    p.run(`var g = tState("ring", ${JSON.stringify(over)}, ["xx..........", "${E}", "${E}"], { queue: [0, 1], ghosts: ${drops(Array(8).fill([0, 2]))} })`);
    const res = p.json('placeSphere(g, 1, 5)');
    assert.deepEqual(res.spawned, [{ r: 0, i: 2, c: 9 }], name);
    assert.deepEqual(res.settled, want, name);
    const n = want.length ? 3 : 0;
    assert.deepEqual(p.json('[g.score, g.stonesBroken, g.streak, g.drought, g.moves, g.clears, g.biggest]'),
      [want.length ? want[0].gain : 0, n, 0, 1, 1, 0, 0], name);
  }
});

test('settle clears at most 10 groups per call, scanning from ring 0, slot 0 each pass', () => {
  const p = engine();
  p.run('var g = tState("ring", {}, ["000111222333", "444555000111", "222333444555"])');
  const ev = p.json('settle(g)');
  assert.equal(ev.length, 10);
  assert.deepEqual(ev[0], { cells: [[0, 0], [0, 1], [0, 2]], color: 0, broken: [], gain: 30, stone: false });
  assert.deepEqual(ev[1].cells, [[0, 3], [0, 4], [0, 5]]);
  assert.deepEqual(ev[4].cells, [[1, 0], [1, 1], [1, 2]]);
  assert.equal(p.run('g.score'), 300);
  assert.deepEqual(p.json('tRings(g)'), [E, E, '......444555']);
  assert.equal(p.json('settle(g)').length, 2);
  assert.deepEqual(p.json('[settle(g), g.score, g.biggest, g.streak, g.clears]'), [[], 360, 3, 0, 0]);
});

test('a turn that lines up three across rings clears them for base points, streak untouched', () => {
  const p = engine();
  p.run(`var g = tState("cross", {}, ["2x..........", ".2..........", "2..........."], { streak: 4, maxStreak: 4 })`);
  p.run('rotateBoard(g, 1, -1)');
  assert.deepEqual(p.json('g.offs'), [0, 11, 0]);
  const ev = p.json('afterRotate(g)');
  assert.deepEqual(ev, [{ cells: [[0, 0], [1, 1], [2, 0]], color: 2, broken: [[0, 1]], gain: 40, stone: false }]);
  assert.deepEqual(p.json('[g.score, g.streak, g.maxStreak, g.rotCleared, g.biggest, g.stonesBroken, g.moves, g.clears, g.over]'),
    [40, 4, 4, 3, 3, 1, 0, 0, false]);
  assert.equal(p.run('g.rng.calls'), 0, 'turns draw nothing');
  // A turn that makes no group changes nothing but the offset.
  const before = p.run('tSnap(g)');
  assert.deepEqual(p.json('afterRotate(g)'), []);
  assert.equal(p.run('tSnap(g)'), before);
});

test('rotateBoard: one ring or all when linked, offsets wrap, bad arguments are ignored', () => {
  const p = engine();
  p.run('var g = tState("cross", {}, null)');
  assert.deepEqual(p.json('(rotateBoard(g, 0, -1), rotateBoard(g, 2, 25), g.offs)'), [11, 0, 1]);
  for (const bad of ['-1, 2', '3, 2', '1.5, 2', '"1", 2', '1, 1.5', '1, NaN', '1, "2"', '1', '1, Infinity']) {
    p.run(`rotateBoard(g, ${bad})`);
    assert.deepEqual(p.json('g.offs'), [11, 0, 1], bad);
  }
  p.run('var h = tState("cross", { linked: true }, null)');
  assert.deepEqual(p.json('(rotateBoard(h, 1, 5), h.offs)'), [5, 5, 5]);
  assert.deepEqual(p.json('(rotateBoard(h, 2, -13), h.offs)'), [11, 11, 11]);
});

// A full "cross" board that a turn of ring 0 (to offset 10) can still clear, and one it cannot.
const CAN = ['001010101011', '232323232303', '454545454545'];
const CANNOT = ['010101010101', '232323232323', '454545454545'];
const withHole = (rows) => [rows[0], rows[1], '.' + rows[2].slice(1)];

test('end of round: a full board ends at once in "ring" mode or when linked; "cross" waits for a turn', () => {
  const p = engine();
  const cases = [
    ['"cross", a turn can still clear', 'cross', {}, CAN, false],
    ['"cross", no single turn can clear', 'cross', {}, CANNOT, true],
    ['"ring" mode', 'ring', {}, CAN, true],
    ['linked rings', 'cross', { linked: true }, CAN, true],
  ];
  for (const [name, mode, over, rows, ended] of cases) {
    p.run(`var g = tState("${mode}", ${JSON.stringify(over)}, ${JSON.stringify(withHole(rows))}, { queue: [4, 0], offs: [0, 0, 0] })`);
    const res = p.json('placeSphere(g, 2, 0)');
    assert.equal(res.cleared, false, name);
    assert.deepEqual(res.spawned, [], `${name}: no room for stones`);
    assert.equal(p.run('g.ghosts.length'), 8);
    assert.equal(p.run('g.rng.calls'), 1, `${name}: no drop was used`);
    assert.equal(p.run('g.over'), ended, name);
    assert.equal(p.run('canRotatePop(g)'), !ended, name);
  }
  // The turn that was possible clears and the round goes on.
  p.run(`var g = tState("cross", {}, ${JSON.stringify(CAN)})`);
  p.run('rotateBoard(g, 0, 10)');
  assert.deepEqual(p.json('afterRotate(g)').map((e) => e.cells), [[[0, 0], [0, 1], [1, 10]]]);
  assert.deepEqual(p.json('[g.over, g.rotCleared, g.score]'), [false, 3, 30]);
  // afterRotate runs the end test too.
  p.run(`var k = tState("cross", {}, ${JSON.stringify(CANNOT)})`);
  assert.deepEqual(p.json('[afterRotate(k), k.over]'), [[], true]);
});

test('canRotatePop leaves the offsets exactly as it found them', () => {
  const p = engine();
  for (const rows of [CAN, CANNOT]) {
    p.run(`var g = tState("cross", {}, ${JSON.stringify(rows)}, { offs: [3, 7, 11] })`);
    const before = p.run('tSnap(g)');
    p.run('canRotatePop(g)');
    assert.equal(p.run('tSnap(g)'), before);
  }
  // With stone groups on, a turn that lines up three stones counts.
  p.run(`var s = tState("cross", { stoneMatch: true }, ["x...........", "..x.........", "x..........."])`);
  assert.equal(p.run('canRotatePop(s)'), true);
  p.run('s.cfg.stoneMatch = false');
  assert.equal(p.run('canRotatePop(s)'), false);
});

// The end test joins runs across rings instead of flooding the board per turn; on any board it must
// answer exactly what flooding every single-ring turn answers.
test('canRotatePop agrees with a flood fill of every single-ring turn', () => {
  const p = engine();
  p.run(String.raw`
    function tFloodAnswer(g) {
      const saved = g.offs.slice();
      try {
        for (let r = 0; r < RINGS; r++) {
          for (let off = 0; off < g.n; off++) {
            g.offs[r] = off;
            if (rulesFirstGroup(g)) return true;
          }
          g.offs[r] = saved[r];
        }
        return false;
      } finally { g.offs = saved; }
    }
    function tDisagreements(count) {
      const rng = makeRng(4242);
      const bad = [];
      let yes = 0;
      for (let k = 0; k < count; k++) {
        const mode = rng() < 0.75 ? 'cross' : 'ring';
        const over = { stoneMatch: rng() < 0.4, stoneGroup: rng() < 0.5 ? 0 : 2 + Math.floor(rng() * 4) };
        const g = tState(mode, over);
        // Few colours and a full or nearly full board give many near misses and whole-ring runs.
        const colours = 1 + Math.floor(rng() * 5);
        const fill = rng() < 0.5 ? 1 : rng();
        for (const ring of g.rings) {
          ring.slots = ring.slots.map(() => (rng() >= fill ? -1 : rng() < 0.15 ? STONE : Math.floor(rng() * colours)));
        }
        g.offs = [0, 1, 2].map(() => Math.floor(rng() * g.n));
        const want = tFloodAnswer(g);
        const got = canRotatePop(g);
        if (want) yes++;
        if (got !== want) bad.push({ mode, over, rows: tRings(g), offs: g.offs, want });
      }
      return { bad: bad.slice(0, 3), yes };
    }
  `);
  const { bad, yes } = p.json('tDisagreements(2500)');
  assert.deepEqual(bad, []);
  assert.ok(yes > 300 && yes < 2200, `both answers occur (${yes} of 2500 can turn)`);
});
