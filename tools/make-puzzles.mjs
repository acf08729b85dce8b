#!/usr/bin/env node
// Writes the 60 built-in puzzle levels, page/puzzles/levels.js, with the page's own generator and
// replay (the rules engine and the puzzle core run in this process).
//
//   node tools/make-puzzles.mjs [--check]      --check: exit 1 when the committed file differs
//
// Each row of LEVEL_ROWS gives the shape of its levels. Candidates come from fixed seeds, so the
// output never changes unless this script or the generator does. A candidate is kept when it
// replays, fits every range of its row, uses all of its colours and is new; each row then takes
// its levels evenly spread over its pool sorted by moves, then turns (the easiest first).
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const OUT = join(ROOT, 'page/puzzles/levels.js');

// Level 1 teaches the cross rule: the middle ring's sphere touches the inner ring's across.
export const LEVEL1 = { b: ['1...........', '.....1......', '.0.........0'], o: [0, 8, 6], q: '10', s: 'p0.1 p2.0', c: 2 };

// levels [from, to], colours, and [min, max] of stones, queue, solution moves and turns.
export const LEVEL_ROWS = [
  { from: 1, to: 4, c: 2, stones: [0, 0], queue: [2, 3], moves: [2, 4], turns: [0, 1] },
  { from: 5, to: 12, c: 3, stones: [0, 2], queue: [1, 4], moves: [4, 6], turns: [1, 3] },
  { from: 13, to: 22, c: 4, stones: [2, 4], queue: [3, 5], moves: [5, 9], turns: [1, 4] },
  { from: 23, to: 30, c: 5, stones: [4, 4], queue: [3, 6], moves: [8, 11], turns: [3, 5] },
  { from: 31, to: 45, c: 5, stones: [4, 4], queue: [3, 7], moves: [8, 12], turns: [3, 7] },
  { from: 46, to: 60, c: 5, stones: [6, 6], queue: [5, 8], moves: [10, 15], turns: [3, 8] },
];

const POOL = 12; // candidates gathered per level of a row
const SEED_BASE = 0x5a0000;
const SEED_SPAN = 400000;

// The engine and the puzzle core, run once in this process's own realm (as a browser runs them;
// a separate context would route every global lookup through its sandbox and run slowly).
let core = null;
function loadCore() {
  if (core) return core;
  const rules = JSON.parse(readFileSync(join(ROOT, 'page/rules/files.json'), 'utf8')).engine.map((f) => `page/rules/${f}`);
  const files = [...rules, ...['record.js', 'codes.js', 'gen.js'].map((f) => `page/puzzles/${f}`)];
  const text = files.map((f) => readFileSync(join(ROOT, f), 'utf8')).join('\n');
  core = vm.runInThisContext(`${text}\n;({ build: PuzGen.build, replay: puzReplay })`, { filename: 'puzzle-core' });
  return core;
}

export function shapeOf(p) {
  const moves = p.s.split(' ');
  const stones = p.b.join('').split('').filter((ch) => ch === 'x').length;
  const colours = new Set((p.b.join('') + p.q).replace(/[.x]/g, '')).size;
  return { stones, queue: p.q.length, moves: moves.length, turns: moves.filter((m) => m[0] !== 'p').length, colours };
}

export function fits(row, p) {
  const f = shapeOf(p);
  const inside = (v, [lo, hi]) => v >= lo && v <= hi;
  return p.c === row.c && f.colours === row.c && inside(f.stones, row.stones) && inside(f.queue, row.queue) &&
    inside(f.moves, row.moves) && inside(f.turns, row.turns);
}

// Generator options that aim at a row's shape; the seed picks among them.
function optionsFor(row, seed) {
  const steps = row.queue[0] + (seed % (row.queue[1] - row.queue[0] + 2));
  const rotP = [0.35, 0.5, 0.65, 0.8][(seed >> 3) % 4];
  const popP = row.turns[1] <= 1 ? 0 : [0, 0.15, 0.3][(seed >> 5) % 3];
  const stones = row.stones[0] + ((seed >> 7) % (row.stones[1] - row.stones[0] + 1));
  return { steps, colors: row.c, rotP: row.turns[1] === 0 ? 0 : rotP, popP, stones };
}

function rowLevels(lib, row, seen) {
  const want = row.to - row.from + 1 - (row.from === 1 ? 1 : 0);
  const pool = [];
  for (let k = 0; k < SEED_SPAN && pool.length < want * POOL; k++) {
    const seed = SEED_BASE + row.from * SEED_SPAN + k;
    const rec = lib.build(seed, optionsFor(row, k));
    if (!rec || !fits(row, rec)) continue;
    const key = rec.b.join('|') + '/' + rec.q;
    if (seen.has(key) || !lib.replay(rec)) continue;
    seen.add(key);
    pool.push(rec);
  }
  if (pool.length < want) throw new Error(`levels ${row.from}-${row.to}: only ${pool.length} candidates`);
  const order = (a, b) => shapeOf(a).moves - shapeOf(b).moves || shapeOf(a).turns - shapeOf(b).turns;
  pool.sort(order);
  const picked = [];
  for (let k = 0; k < want; k++) picked.push(pool[Math.floor(((k + 0.5) * pool.length) / want)]);
  if (row.from === 1) picked.unshift(LEVEL1);
  return picked.sort(order);
}

export function makeLevels() {
  const lib = loadCore();
  const seen = new Set([LEVEL1.b.join('|') + '/' + LEVEL1.q]);
  const levels = [];
  for (const row of LEVEL_ROWS) levels.push(...rowLevels(lib, row, seen));
  return levels;
}

export function levelsText(levels) {
  const line = (p) => `  { b: [${p.b.map((r) => `'${r}'`).join(', ')}], o: [${p.o.join(', ')}], q: '${p.q}', s: '${p.s}', c: ${p.c} },`;
  const rows = [];
  for (const row of LEVEL_ROWS) {
    rows.push(`  // ${row.from}-${row.to}`);
    for (let n = row.from; n <= row.to; n++) rows.push(line(levels[n - 1]));
  }
  return [
    '// The built-in puzzle levels, level n at index n - 1. Generated by tools/make-puzzles.mjs: edit',
    '// that script, not this file.',
    '',
    'const PUZZLES = [',
    ...rows,
    '].map((p) => Object.freeze({ ...p, b: Object.freeze(p.b), o: Object.freeze(p.o) }));',
    '',
  ].join('\n');
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const text = levelsText(makeLevels());
  if (process.argv.includes('--check')) {
    const now = readFileSync(OUT, 'utf8');
    if (now !== text) {
      console.error('page/puzzles/levels.js is not what tools/make-puzzles.mjs makes: run it');
      process.exit(1);
    }
  } else {
    writeFileSync(OUT, text);
    console.log(`wrote ${OUT}`);
  }
}
