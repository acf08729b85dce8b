import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from '../../lib/paths.mjs';
import { puzzlePage, LEVEL1 } from './helpers.mjs';

// The shape of the built-in levels: [from, to], colours, and [min, max] of stones, queued spheres,
// solution moves and turns among them.
const ROWS = [
  [1, 4, 2, [0, 0], [2, 3], [2, 4], [0, 1]],
  [5, 12, 3, [0, 2], [1, 4], [4, 6], [1, 3]],
  [13, 22, 4, [2, 4], [3, 5], [5, 9], [1, 4]],
  [23, 30, 5, [4, 4], [3, 6], [8, 11], [3, 5]],
  [31, 45, 5, [4, 4], [3, 7], [8, 12], [3, 7]],
  [46, 60, 5, [6, 6], [5, 8], [10, 15], [3, 8]],
];

test('60 levels, each replaying within the ranges of its row, ordered by moves then turns', () => {
  const p = puzzlePage();
  const levels = p.json('PUZZLES');
  const sigs = p.json('PUZZLES.map((l) => Puz.replay(l))');
  assert.equal(levels.length, 60);
  assert.equal(p.run('Puz.count'), 60);
  assert.deepEqual(levels[0], LEVEL1);
  const seen = new Set();
  for (const [from, to, c, stones, queue, moves, turns] of ROWS) {
    let last = null;
    for (let n = from; n <= to; n++) {
      const l = levels[n - 1];
      const ms = l.s.split(' ');
      const shape = {
        stones: l.b.join('').split('x').length - 1,
        queue: l.q.length,
        moves: ms.length,
        turns: ms.filter((m) => m[0] !== 'p').length,
      };
      const inside = (v, [lo, hi]) => v >= lo && v <= hi;
      const name = `level ${n} ${JSON.stringify(shape)}`;
      assert.ok(sigs[n - 1], `${name} replays`);
      assert.equal(l.c, c, name);
      assert.equal(new Set((l.b.join('') + l.q).replace(/[.x]/g, '')).size, c, `${name} uses all its colours`);
      assert.ok(inside(shape.stones, stones) && inside(shape.queue, queue) && inside(shape.moves, moves) && inside(shape.turns, turns), name);
      if (last) assert.ok(shape.moves > last.moves || (shape.moves === last.moves && shape.turns >= last.turns), `${name} after ${JSON.stringify(last)}`);
      last = shape;
      const key = l.b.join('|') + '/' + l.o.join(',') + '/' + l.q;
      assert.ok(!seen.has(key), `${name} is new`);
      seen.add(key);
    }
  }
  assert.equal(p.run('Object.isFrozen(PUZZLES[7]) && Object.isFrozen(PUZZLES[7].b) && Object.isFrozen(PUZZLES[7].o)'), true);
});

test('the committed levels are what the generator script makes', async () => {
  const { levelsText, makeLevels } = await import('../../../tools/make-puzzles.mjs');
  assert.equal(levelsText(makeLevels()), readFileSync(join(ROOT, 'page/puzzles/levels.js'), 'utf8'));
});
