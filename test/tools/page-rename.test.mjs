import { test } from 'node:test';
import assert from 'node:assert/strict';
import vm from 'node:vm';
import { scanNames, planShortNames, applyShortNames } from '../../tools/page-rename.mjs';

// Runs classic scripts in one context, the way the page's scripts share one global scope.
function run(...scripts) {
  const context = vm.createContext({});
  for (const s of scripts) vm.runInContext(s, context);
  return JSON.parse(vm.runInContext('JSON.stringify(out())', context));
}

test('a short name reaches its name in every syntactic place, and nothing else', () => {
  const decl = [
    'const longTable = { k: 1 };',
    'let longCount = 0, { longFirst, longRest: [longSecond = 9] } = { longFirst: 1, longRest: [] };',
    'function longBump(n) { longCount += n; return longCount; }',
  ].join('\n');
  const use = [
    // Shorthand properties, in an object and in a pattern (with a default); typeof; a closure; a
    // local of the same name that must stay itself; a property and a label of the same name.
    'function out() {',
    '  const o = { longTable, longFirst, longSecond };',
    '  let longCountCopy; ({ longCount: longCountCopy } = { longCount });',
    '  const inner = () => longBump(2);',
    '  const shadow = (() => { const longTable = "local"; return longTable; })();',
    '  longBump: for (;;) break longBump;',
    '  return { o, copy: longCountCopy, bumped: inner(), kinds: [typeof longBump, typeof longTable], shadow, prop: o.longTable.k };',
    '}',
  ].join('\n');
  const before = run(decl, use);
  const scans = [scanNames(decl, 'decl'), scanNames(use, 'use')];
  const plan = new Map([['longTable', 'tA'], ['longCount', 'cB'], ['longFirst', 'fA'], ['longSecond', 'sA'], ['longBump', 'bA']]);
  const [decl2, use2] = scans.map((s, i) => applyShortNames([decl, use][i], s, plan));
  assert.deepEqual(run(decl2, use2), before);
  assert.doesNotMatch(decl2, /\b(const|let|function) long/);
  assert.match(use2, /\{ longTable:tA, longFirst:fA, longSecond:sA \}/);
  assert.match(use2, /const longTable = "local"; return longTable;/, 'a local of the same name is no reference');
  assert.match(use2, /longBump: for \(;;\) break longBump;/, 'a label is no reference');
  assert.match(use2, /o\.longTable\.k/, 'a property is no reference');
});

test('short names: the most written first, never reserved, taken, given or bound where the name is used', () => {
  const bound = (...names) => ({ bound: new Set(names) });
  const taken = new Set([...'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_'].filter((c) => c !== 'q'));
  const plan = planShortNames(
    new Map([['rarelyWritten', 2], ['oftenWritten', 40], ['usedBesideQ', 10], ['ab', 99], ['x', 99]]),
    new Map([['usedBesideQ', [bound('$'), bound('q', 'aa')]]]),
    taken,
  );
  assert.deepEqual(Object.fromEntries(plan), { ab: 'q', oftenWritten: '$', usedBesideQ: 'ac', rarelyWritten: 'aa' },
    'q and $ are free and go to the most written; a file that uses usedBesideQ binds aa, and ab is a name; x is as short as can be');
  // Two-letter words of the language are no names: "do", "if", "in" are passed over.
  const all = new Set();
  for (const a of 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_$') all.add(a);
  const many = new Map(Array.from({ length: 600 }, (_, i) => [`longName${String(i).padStart(3, '0')}`, 1000 - i]));
  const given = [...planShortNames(many, new Map(), all).values()];
  assert.equal(new Set(given).size, 600);
  for (const w of ['do', 'if', 'in']) assert.ok(!given.includes(w), w);
});

test('a file with a direct eval or a with statement is reported dynamic: its names cannot be followed', () => {
  assert.equal(scanNames('function f(s) { return eval(s); }', 'e').dynamic, true);
  assert.equal(scanNames('function f(o) { with (o) { return k; } }', 'w').dynamic, true);
  assert.equal(scanNames('function f(s) { return (0, eval)(s); }', 'i').dynamic, false);
});
