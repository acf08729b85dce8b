import { test } from 'node:test';
import assert from 'node:assert/strict';
import { vsEngine } from './helpers.mjs';

test('vsNew plays the "cross" rules from the seed taken as an unsigned 32-bit number', () => {
  const p = vsEngine();
  // The player's own rules never reach a match.
  p.run('CFG = presetFor("ring"); CFG.startSpheres = 0;');
  const same = [
    [0, 1], [4294967297, 1], [-1, 4294967295], ['7', 7], [7.9, 7], ['x', 1], [NaN, 1], [2 ** 32 + 5, 5],
  ];
  for (const [a, b] of same) {
    const ok = p.run(`tSnap(vsNew(VS_E, ${JSON.stringify(a) ?? 'NaN'})) === tSnap(newGameState(presetFor('cross'), makeRng(${b})))`);
    assert.equal(ok, true, `seed ${a} plays as ${b}`);
  }
  assert.equal(p.run('tSnap(vsNew(VS_E, Symbol("s"))) === tSnap(vsNew(VS_E, 1))'), true);
  assert.equal(p.run('tSnap(vsNew(VS_E, 8)) === tSnap(vsNew(VS_E, 7))'), false);
  const g = p.json('(() => { const g = vsNew(VS_E, 123); return { mode: g.cfg.mode, spheres: 36 - empties(g).length, linked: g.cfg.linked }; })()');
  assert.deepEqual(g, { mode: 'cross', spheres: 6, linked: false });
});

test('vsStep refuses every malformed or impossible op and leaves the board untouched', () => {
  const p = vsEngine();
  // A starting sphere and a stone to aim at.
  p.run(`var g0 = vsNew(VS_E, 99);
    var full = empties(g0).length < 36 ? (() => { for (let r = 0; r < 3; r++) for (let i = 0; i < 12; i++) if (g0.rings[r].slots[i] >= 0) return [r, i]; })() : null;
    g0.rings[2].slots[11] = STONE;`);
  const [fr, fi] = p.json('full');
  const cases = [
    ['null', 'bad_op'], ['5', 'bad_op'], ['"p"', 'bad_op'], ['[]', 'bad_op'], ['{}', 'bad_op'],
    ['{ t: "q", r: 0, i: 0 }', 'bad_op'], ['{ t: "P", r: 0, i: 0 }', 'bad_op'],
    ['{ t: "p", r: -1, i: 0 }', 'bad_slot'], ['{ t: "p", r: 3, i: 0 }', 'bad_slot'],
    ['{ t: "p", r: 1.5, i: 0 }', 'bad_slot'], ['{ t: "p", r: "1", i: 0 }', 'bad_slot'],
    ['{ t: "p", r: 0, i: 12 }', 'bad_slot'], ['{ t: "p", r: 0, i: -1 }', 'bad_slot'],
    ['{ t: "p", r: 0 }', 'bad_slot'], ['{ t: "p", r: 0, i: Infinity }', 'bad_slot'], ['{ t: "p", r: 0, i: NaN }', 'bad_slot'],
    [`{ t: "p", r: ${fr}, i: ${fi} }`, 'occupied'], ['{ t: "p", r: 2, i: 11 }', 'occupied'],
    ['{ t: "r", r: 3, k: 0 }', 'bad_ring'], ['{ t: "r", r: -1, k: 0 }', 'bad_ring'], ['{ t: "r", r: 0, k: "2" }', 'bad_ring'],
    ['{ t: "r", r: 0, k: 1.5 }', 'bad_ring'], ['{ t: "r", r: 0 }', 'bad_ring'], ['{ t: "r", k: 1 }', 'bad_ring'],
  ];
  for (const [op, want] of cases) {
    const got = p.json(`(() => {
      const g = JSON.parse(JSON.stringify(Object.assign({}, g0, { rng: undefined })));
      g.rng = tCounted(makeRng(5));
      const before = tSnap(g);
      const status = vsStep(VS_E, g, ${op});
      return { status, same: tSnap(g) === before, draws: g.rng.calls };
    })()`);
    assert.deepEqual(got, { status: want, same: true, draws: 0 }, op);
  }
});

test('vsStep: an end op marks the board, and nothing applies after the end or the engine\'s over', () => {
  const p = vsEngine();
  const got = p.json(`(() => {
    const g = vsNew(VS_E, 3);
    const slot = empties(g)[0];
    const out = [vsStep(VS_E, g, { t: 'x' }), g.vsEnded, vsStep(VS_E, g, { t: 'p', r: slot[0], i: slot[1] }), vsStep(VS_E, g, { t: 'r', r: 0, k: 1 }), g.offs[0]];
    const h = vsNew(VS_E, 3);
    h.over = true;
    out.push(vsStep(VS_E, h, { t: 'r', r: 1, k: 2 }), vsStep(VS_E, h, { t: 'x' }), h.vsEnded);
    return out;
  })()`);
  assert.deepEqual(got, ['end', true, 'after_over', 'after_over', 0, 'after_over', 'end', true]);
});

test('vsStep turns a ring to its offset modulo the ring, and settles after the turn', () => {
  const p = vsEngine();
  for (const [k, want] of [[13, 1], [-1, 11], [24, 0], [12 * 1000 + 5, 5]]) {
    const got = p.json(`(() => { const g = vsNew(VS_E, 8); return [vsStep(VS_E, g, { t: 'r', r: 1, k: ${k} }), g.offs]; })()`);
    assert.deepEqual(got, ['ok', [0, want, 0]], `k ${k}`);
  }
  // A turn that lines three spheres up across the rings clears them, as a finished drag does.
  const got = p.json(`(() => {
    const g = tState('cross', {}, ['1...........', '.1..........', '1...........']);
    return [vsStep(VS_E, g, { t: 'r', r: 1, k: 11 }), tRings(g), g.score, vsStep(VS_E, g, { t: 'r', r: 2, k: 0 })];
  })()`);
  assert.equal(got[0], 'ok');
  assert.equal(got[2], 30);
  assert.deepEqual(got[1], ['............', '............', '............']);
  assert.equal(got[3], 'ok');
});

test('vsReplay stops after an end op or at the first refused op, counting the stopping op', () => {
  const p = vsEngine();
  const run = (ops) => p.json(`(() => { const x = vsReplay(VS_E, 42, ${ops}); delete x.g; return x; })()`);
  p.run('var free = empties(vsNew(VS_E, 42)); var taken = (() => { const g = vsNew(VS_E, 42); for (let r = 0; r < 3; r++) for (let i = 0; i < 12; i++) if (g.rings[r].slots[i] >= 0) return [r, i]; })();');
  const [a, b, c] = p.json('free.slice(0, 3)');
  const [tr, ti] = p.json('taken');
  const two = `[{ t: 'p', r: ${a[0]}, i: ${a[1]} }, { t: 'p', r: ${b[0]}, i: ${b[1]} }`;
  const ended = run(`${two}, { t: 'x' }, { t: 'p', r: ${c[0]}, i: ${c[1]} }]`);
  assert.deepEqual({ ...ended, score: undefined }, { score: undefined, valid: true, reason: '', ops: 3, moves: 2, over: true });
  assert.deepEqual(run(`[{ t: 'p', r: ${tr}, i: ${ti} }, { t: 'p', r: ${a[0]}, i: ${a[1]} }]`),
    { score: 0, valid: false, reason: 'occupied', ops: 1, moves: 0, over: false });
  assert.deepEqual(run(`${two}, { t: 'r', r: 4, k: 0 }]`).reason, 'bad_ring');
  assert.equal(run(`${two}, { t: 'r', r: 4, k: 0 }]`).ops, 3);
  for (const none of ['null', '{ length: 2, 0: { t: "x" } }', '"px"']) {
    assert.deepEqual(run(none), { score: 0, valid: true, reason: '', ops: 0, moves: 0, over: false }, none);
  }
});

test('a long stream played live replays to the same board, score and end', () => {
  const p = vsEngine();
  for (const seed of [1, 4294967295, 20240611]) {
    const got = p.json(`(() => {
      const g = vsNew(VS_E, ${seed});
      const ops = tvPlay(g, 500);
      const x = vsReplay(VS_E, ${seed}, ops.concat([{ t: 'x' }]));
      return { same: tSnap(x.g) === tSnap(Object.assign(g, { vsEnded: true })), score: x.score, live: g.score, valid: x.valid, n: x.ops, len: ops.length + 1, over: x.over, turns: ops.filter((o) => o.t === 'r' && o.k >= 12).length };
    })()`);
    assert.equal(got.same, true, `seed ${seed}`);
    assert.equal(got.score, got.live);
    assert.ok(got.score > 0);
    assert.equal(got.valid, true);
    assert.equal(got.n, got.len);
    assert.equal(got.over, true);
  }
});
