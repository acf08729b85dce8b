import { test } from 'node:test';
import assert from 'node:assert/strict';
import { puzzlePage, LEVEL1 } from './helpers.mjs';

const p = puzzlePage();
const J = (v) => JSON.stringify(v);
const replay = (rec) => p.json(`Puz.replay(${J(rec)})`);
const with_ = (over) => ({ ...LEVEL1, ...over });

test('level 1 replays with the signature of the state before each move', () => {
  const empty = '-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1';
  assert.deepEqual(replay(LEVEL1), [
    '1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1|-1,-1,-1,-1,-1,1,-1,-1,-1,-1,-1,-1|-1,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,0/0,8,6/10',
    `${empty}|${empty}|-1,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,0/0,8,6/0`,
  ]);
  // The state of a record: the puzzle rules, no stones due, no countdown, the fixed queue.
  const g = p.json(`(() => { const g = Puz.make(${J(LEVEL1)}, 3); delete g.rng; return g; })()`);
  assert.deepEqual([g.cfg.mode, g.cfg.spawnBase, g.cfg.spawnMax, g.cfg.drought, g.cfg.fullTimer, g.cfg.fixedQueue,
    g.cfg.colorsStart, g.cfg.colorsMax, g.cfg.startSpheres, g.cfg.shieldOn], ['cross', 0, 0, [0], 0, true, 2, 2, 0, false]);
  assert.deepEqual([g.offs, g.queue, g.ghosts, g.moves], [[0, 8, 6], [1, 0], [], 0]);
  assert.equal(p.run(`Puz.sig(Puz.make(${J(LEVEL1)}))`), replay(LEVEL1)[0]);
});

// A turn puzzle: ring 0 holds two spheres of colour 0 at positions 0 and 1; ring 1's sphere of
// colour 0 sits at position 5 and clears them when ring 1 is turned to offset 0.
const TURN = { b: ['00..........', '0...........', '............'], o: [0, 5, 0], q: '1', s: 'R1.0', c: 2 };

test('the solution is played with the engine: each move must do what it says', () => {
  const cases = [
    ['level 1', LEVEL1, true],
    ['a clearing turn marked R', TURN, true],
    ['a free turn first, then the clearing one', { ...TURN, s: 'r1.6 R1.0' }, true],
    ['a leading zero in a move number', { ...TURN, s: 'R1.00' }, true],
    ['a clearing turn marked r', { ...TURN, s: 'r1.0' }, false],
    ['a turn marked R that clears nothing', { ...TURN, s: 'R1.6' }, false],
    ['a sphere left on the board', with_({ b: ['1...........', '.....1......', '.0.........0'], s: 'p0.1' }), false],
    ['a stray sphere that nothing clears', with_({ b: ['1.....1.....', '.....1......', '.0.........0'] }), false],
    ['only stones left', with_({ b: ['1.....x.....', '.....1......', '.0...x.....0'] }), true],
    ['spheres left in the queue', with_({ q: '1010' }), true],
    ['a placement with the queue empty', { ...TURN, s: 'R1.0 p0.5' }, false],
    ['a placement on an occupied slot', with_({ s: 'p0.0 p2.0' }), false],
    ['a placement on a stone', with_({ b: ['1x..........', '.....1......', '.0.........0'] }), false],
    ['three touching spheres at the start, even with a good solution',
      { b: ['000.........', '0...........', '............'], o: [0, 5, 0], q: '1', s: 'R1.0', c: 2 }, false],
    ['a colour the puzzle does not have', with_({ q: '12' }), false],
    ['a move number above 11', with_({ s: 'p0.1 p2.12' }), false],
    ['a ring number above 2', with_({ s: 'p0.1 p3.0' }), false],
    ['two spaces between moves', with_({ s: 'p0.1  p2.0' }), false],
    ['an empty solution', with_({ s: '' }), false],
    ['25 queued spheres', with_({ q: '10' + '0'.repeat(23) }), false],
    ['24 queued spheres', with_({ q: '10' + '0'.repeat(22) }), true],
    ['an offset of 12', with_({ o: [0, 8, 12] }), false],
    ['a fourth ring', with_({ b: [...LEVEL1.b, '............'] }), false],
    ['a ring of 11 slots', with_({ b: ['1..........', '.....1......', '.0.........0'] }), false],
    ['one colour', with_({ c: 1 }), false],
    ['colours as text', with_({ c: '2' }), false],
    ['no solution field', { b: LEVEL1.b, o: LEVEL1.o, q: LEVEL1.q, c: 2 }, false],
  ];
  for (const [name, rec, ok] of cases) assert.equal(replay(rec) !== null, ok, name);
  // 200 moves are the most: turning ring 1 out and back 99 times, then the clear.
  const dance = Array.from({ length: 198 }, (_, k) => (k % 2 ? 'r1.5' : 'r1.6'));
  assert.notEqual(replay({ ...TURN, s: [...dance, 'r1.6', 'R1.0'].join(' ') }), null, '200 moves');
  assert.equal(replay({ ...TURN, s: [...dance, 'r1.5', 'r1.6', 'R1.0'].join(' ') }), null, '201 moves');
});

test('replay never throws and leaves the record as it was', () => {
  for (const bad of ['null', '42', '"Z2"', '[]', '{}', "{ get b() { throw new Error('boom'); }, o: [0,0,0], q: '1', s: 'p0.0', c: 2 }"]) {
    assert.equal(p.run(`Puz.replay(${bad})`), null, bad);
  }
  assert.deepEqual(p.json(`(() => { const r = ${J(LEVEL1)}; Puz.replay(r); return r; })()`), LEVEL1);
});

test('a custom puzzle is kept as a copy and its state built from it; a draft may have no solution yet', () => {
  const q = puzzlePage();
  const start = (rec, mode) => q.run(`Puz.startCustom(${J(rec)}, ${J(mode)})`);
  assert.equal(start({ ...LEVEL1, s: '' }, 'play'), false, 'a friend’s puzzle needs its solution');
  assert.equal(start({ ...LEVEL1, c: 9 }, 'test'), false);
  assert.equal(q.run('Puz.level'), 1);
  assert.equal(start({ ...LEVEL1, s: '' }, 'test'), true);
  assert.deepEqual(q.json('[Puz.level, Puz.label, Puz.cmode, Puz.custom.s]'), ['C', '✎', 'test', '']);
  assert.equal(start({ ...LEVEL1, extra: 1 }, 'anything'), true);
  assert.deepEqual(q.json('[Puz.cmode, Object.keys(Puz.custom)]'), ['play', ['b', 'o', 'q', 's', 'c']]);
  const g = q.json('(() => { const g = Puz.board(); delete g.rng; return g; })()');
  assert.equal(g.puzzle, 'C');
  assert.deepEqual([g.rings.map((r) => r.slots), g.offs, g.queue], [
    [[1, ...new Array(11).fill(-1)], [-1, -1, -1, -1, -1, 1, -1, -1, -1, -1, -1, -1], [-1, 0, ...new Array(9).fill(-1), 0]],
    [0, 8, 6], [1, 0],
  ]);
});
