// The page's shared round state keeps its owners: a change elsewhere is a fault the structure
// figures show before any screen does (the board writing the round again, a look writing the
// trophy record, a new MODE branch).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageStructure } from '../../tools/page-structure.mjs';

test('G is written only by the round, tro and life only by progression, #score only by the display', () => {
  const s = pageStructure();
  assert.deepEqual(s.writers.G.folders, ['match'], JSON.stringify(s.writers.G.files));
  assert.deepEqual(s.writers.tro.folders, ['progress'], JSON.stringify(s.writers.tro.files));
  assert.deepEqual(s.writers.life.folders, ['progress'], JSON.stringify(s.writers.life.files));
  assert.deepEqual(s.score, ['board/hud.js']);
});

test('the board names nothing of match but the round it draws and a refused turn (not MODE), nor of progress, puzzles, versus or the tours; MODE is tested in three files at most', () => {
  const s = pageStructure();
  assert.deepEqual(s.board.uses, {});
  assert.ok(s.board.roundReads.every((n) => ['G', 'state', 'busy', 'best', 'roundRefusedTurn'].includes(n)), s.board.roundReads.join(' '));
  assert.ok(Object.keys(s.mode.files).length <= 3, JSON.stringify(s.mode.files));
});
