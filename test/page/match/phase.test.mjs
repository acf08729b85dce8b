import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import * as acorn from 'acorn';
import { loadPage } from '../../lib/page-vm.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { matchPage } from './helpers.mjs';

function phasePage() {
  const warned = [];
  const console = { ...globalThis.console, warn: (...a) => warned.push(a.join(' ')) };
  const p = loadPage({ scripts: [], files: ['page/match/phase.js'], globals: { console } });
  return { ...p, warned };
}

// [from, to, fresh, made]
const MOVES = [
  ['intro', 'ending', false, true], // the round behind the menu is quit
  ['play', 'paused', false, true],
  ['paused', 'play', false, true],
  ['play', 'ending', false, true],
  ['ending', 'revive', false, true],
  ['revive', 'play', false, true],
  ['revive', 'ending', false, true],
  ['ending', 'over', false, true],
  ['paused', 'ending', false, true],
  ['play', 'vsready', false, true],
  ['vsready', 'play', false, true],
  ['vsready', 'over', false, true],
  ['play', 'over', false, true],
  ['play', 'intro', false, true],
  ['over', 'over', false, true], // staying put is no move
  ['over', 'play', true, true], // a new round starts from any phase
  ['revive', 'play', true, true],
  ['intro', 'play', true, true],
  ['over', 'play', false, false], // only a new round leaves the result
  ['over', 'paused', false, false],
  ['over', 'revive', false, false],
  ['over', 'ending', false, false],
  ['intro', 'play', false, false],
  ['intro', 'paused', false, false],
  ['intro', 'over', false, false],
  ['play', 'revive', false, false],
  ['paused', 'revive', false, false],
  ['paused', 'over', false, false],
  ['ending', 'paused', false, false],
  ['ending', 'play', false, false],
  ['revive', 'paused', false, false],
  ['revive', 'over', false, false],
  ['vsready', 'paused', false, false],
  ['over', 'intro', true, false], // fresh opens play only
  ['play', 'lobby', false, false], // not a phase at all
  ['play', 'lobby', true, false],
];

test('the phase moves only along its table; a refused move leaves the phase as it was', () => {
  const p = phasePage();
  const wrong = [];
  for (const [from, to, fresh, made] of MOVES) {
    p.run(`state = ${JSON.stringify(from)}`);
    const got = p.run(`setPhase(${JSON.stringify(to)}, ${fresh})`);
    const now = p.run('state');
    const want = made ? to : from;
    if (got !== made || now !== want) wrong.push(`${from}>${to}${fresh ? ' (new round)' : ''}: ${got}, now ${now}`);
  }
  assert.deepEqual(wrong, []);
  const refused = MOVES.filter((m) => !m[3]).map(([from, to]) => `${from}>${to}`);
  assert.deepEqual(p.json('phaseRefusals'), [...new Set(refused)]);
});

test('a refused move is logged once however often it is tried', () => {
  const p = phasePage();
  p.run("state = 'over'");
  for (let k = 0; k < 3; k++) assert.equal(p.run("setPhase('paused')"), false);
  assert.equal(p.run("setPhase('revive')"), false);
  assert.equal(p.run('state'), 'over');
  assert.deepEqual(p.warned, ['match: phase move refused over>paused', 'match: phase move refused over>revive']);
  assert.deepEqual(p.json('phaseRefusals'), ['over>paused', 'over>revive']);
});

test('a round runs through its phases and a late move after its end is refused', () => {
  const warned = [];
  const console = { ...globalThis.console, warn: (...a) => warned.push(a.join(' ')) };
  const p = matchPage({ globals: { console } });
  const seen = [p.run('state')];
  p.run("newGame('normal')");
  seen.push(p.run('state'));
  p.run("setPhase('paused')");
  seen.push(p.run('state'));
  p.run('endMatch()');
  seen.push(p.run('state'));
  assert.deepEqual(seen, ['intro', 'play', 'paused', 'over']);
  assert.equal(p.run("setPhase('paused')"), false);
  assert.equal(p.run('state'), 'over');
  p.run("newGame('normal')");
  assert.equal(p.run('state'), 'play');
  assert.deepEqual(warned.filter((w) => w.includes('phase')), ['match: phase move refused over>paused']);
});

// Every script of the page, as a syntax tree.
function pageSources(dir = join(ROOT, 'page')) {
  const out = [];
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const f = join(dir, e.name);
    if (e.isDirectory()) out.push(...pageSources(f));
    else if (e.name.endsWith('.js')) out.push(f);
  }
  return out;
}

function assignsState(node) {
  if (!node || typeof node.type !== 'string') return 0;
  let n = 0;
  if ((node.type === 'AssignmentExpression' && node.left.type === 'Identifier' && node.left.name === 'state')
    || (node.type === 'UpdateExpression' && node.argument.type === 'Identifier' && node.argument.name === 'state')) n += 1;
  for (const v of Object.values(node)) {
    if (Array.isArray(v)) for (const c of v) n += assignsState(c);
    else if (v && typeof v === 'object' && typeof v.type === 'string') n += assignsState(v);
  }
  return n;
}

test('only setPhase writes the phase', () => {
  const writers = {};
  for (const f of pageSources()) {
    const tree = acorn.parse(readFileSync(f, 'utf8'), { ecmaVersion: 'latest', sourceType: 'script' });
    const n = assignsState(tree);
    if (n) writers[f.slice(ROOT.length + 1)] = n;
  }
  assert.deepEqual(writers, { 'page/match/phase.js': 1 });
});
