import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { pageStructure, cycles, report } from '../../tools/page-structure.mjs';

// A small page: each folder's files.json lists its scripts, the way the build reads them.
function page(files) {
  const dir = mkdtempSync(join(tmpdir(), 'zuvra-structure-'));
  const lists = {};
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(dir, path)), { recursive: true });
    writeFileSync(join(dir, path), text);
    if (path.endsWith('.js')) (lists[dirname(path)] ||= []).push(path.slice(dirname(path).length + 1));
  }
  for (const [sub, names] of Object.entries(lists)) writeFileSync(join(dir, sub, 'files.json'), JSON.stringify({ main: names }));
  return dir;
}

const PAGE = {
  'match/round.js': [
    "let G = null; let MODE = 'normal'; let busy = false;",
    'function place() { G.score += 1; G.rings[0][1] = 2; }',
    "function start(m) { G = {}; if (MODE === 'daily') busy = true; switch (MODE) { case 'vs': break; case 'puzzle': break; default: } }",
    "function mText(id, text) { const el = $(id); if (el) el.textContent = text; }",
    "function showScore() { mText('score', '0'); }",
  ].join('\n'),
  'progress/trophy.js': 'let tro = { unlocked: [] }; let life = {};\nconst Daily = { bump() {}, onRotate() {} };',
  'cosmetics/look.js': [
    'function own(id) { tro.unlocked.push(id); }',
    'function count() { Object.assign(life, { n: 1 }); }',
    'function onlyReads() { return tro.unlocked.length + life.n; }',
    'function shadowed(G) { G.score = 5; const tro = {}; tro.x = 1; }',
    '[G.a, { b: G.b }] = [1, { b: 2 }];',
  ].join('\n'),
  'board/guards.js': [
    "function bdMode() { return typeof MODE === 'string' ? MODE : 'normal'; }",
    "function bdPuz() { return typeof Puz !== 'undefined' ? Puz : null; }",
    'function bdSend(obj, name, ...args) { return obj && typeof obj[name] === "function" ? obj[name](...args) : undefined; }',
  ].join('\n'),
  'board/input.js': [
    "function tap() { if (bdMode() === 'vs') place(); const m = bdMode(); if (['daily'].includes(m)) return; bdSend(bdPuz(), 'snap'); Daily.onRotate(); }",
    "function paint() { const el = $('score'); el.classList.add('bump'); return $('score').textContent + G.score + busy; }",
  ].join('\n'),
  'puzzles/puz.js': "const Puz = { snap() {} };\nfunction puzTap() { tap(); return $('score').textContent; }",
  'store/store.js': 'const store = { get() { return null; } };',
  'board/game.css': `${'.x{}\n'.repeat(751)}`,
};

test('the figures read from a small page', () => {
  const s = pageStructure(page(PAGE));
  assert.deepEqual(s.writers.G.files, { 'cosmetics/look.js': 2, 'match/round.js': 3 }, 'a parameter named G is not the round');
  assert.deepEqual(s.writers.tro.files, { 'cosmetics/look.js': 1 });
  assert.deepEqual(s.writers.life.files, { 'cosmetics/look.js': 1 });
  assert.deepEqual(s.writers.G.folders, ['cosmetics', 'match']);
  // Direct, through a reader in another file, through a local set from it, a switch per case.
  assert.deepEqual(s.mode.files, { 'match/round.js': 3, 'board/input.js': 2 });
  assert.equal(s.mode.total, 5);
  assert.deepEqual(s.score, ['board/input.js', 'match/round.js'], 'a read of #score is no write');
  assert.deepEqual(s.board.uses, {
    match: { MODE: ['guards.js'], place: ['input.js'] },
    progress: { 'Daily.onRotate': ['input.js'] },
    puzzles: { Puz: ['guards.js'], 'Puz.snap': ['input.js'] },
  });
  assert.deepEqual(s.board.roundReads, ['G', 'busy']);
  assert.deepEqual(s.longFiles, [{ path: 'board/game.css', lines: 751 }]);
  assert.deepEqual(s.cycles, [['board', 'puzzles']], 'the board and the puzzles use each other; the rest one way');
});

test('make structure prints the layers and every use that goes up, with its first file and line', () => {
  const layers = ['store', 'match', 'progress', 'cosmetics', 'board', 'puzzles'];
  const upward = { 'board > puzzles': { why: 'the board asks the puzzle, for the test', names: ['Puz'] } };
  const s = pageStructure(page({ ...PAGE, 'build.json': JSON.stringify({ layers, upward }) }));
  // The puzzle's use of the board's tap goes down; the board's typeof Puz (and Puz.snap through
  // its reader) goes up.
  assert.deepEqual(s.layers.upward, [{ from: 'board', to: 'puzzles', name: 'Puz', where: 'board/guards.js:2', why: upward['board > puzzles'].why }]);
  assert.deepEqual(s.layers.faults, []);
  const text = report(s);
  assert.match(text, /^layers, bottom first: store \| match \| progress \| cosmetics \| board \| puzzles$/m);
  assert.match(text, /^upward uses: 1 in 1 pair of folders, each allowed\n  board > puzzles \(1\): the board asks the puzzle, for the test\n    Puz \[board\/guards\.js:2\]$/m);
});

test('cycles are the strongly connected sets of folders, largest first', () => {
  const g = (pairs) => {
    const m = new Map();
    for (const [a, b] of pairs) (m.get(a) || m.set(a, new Set()).get(a)).add(b);
    return m;
  };
  const cases = [
    ['none', ['a', 'b'], [['a', 'b']], []],
    ['two apart', ['a', 'b', 'c', 'd', 'e'], [['a', 'b'], ['b', 'a'], ['c', 'd'], ['d', 'e'], ['e', 'c'], ['b', 'c']], [['c', 'd', 'e'], ['a', 'b']]],
    ['one through a chain', ['a', 'b', 'c', 'd'], [['a', 'b'], ['b', 'c'], ['c', 'd'], ['d', 'a']], [['a', 'b', 'c', 'd']]],
  ];
  for (const [name, nodes, pairs, want] of cases) assert.deepEqual(cycles(nodes, g(pairs)), want, name);
});
