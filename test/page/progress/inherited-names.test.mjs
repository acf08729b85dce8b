// Ids that name what every plain object inherits ("constructor", "toString", "__proto__", …) are
// no looks, achievements, box types, stars or snoozes: every operation that takes an id from a
// caller, storage or the back-end answers for the record's own keys only, and writes no junk.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { CORE_FILES, fill } from './helpers.mjs';
import { COSMETICS } from '../cosmetics/sets-kit.mjs';
import { puzzlePage } from '../puzzles/helpers.mjs';

const NAMES = ['constructor', 'toString', '__proto__', 'valueOf', 'hasOwnProperty', 'isPrototypeOf', '__defineGetter__'];
const LOOKS = ['ach.js', 'life.js', 'equip.js', 'looks.js', 'item-icons.js', 'chart.js', 'ui.js'];

// The collection, the trophy record and the economy, started as the page starts them.
function looksPage(storage = makeStorage()) {
  const files = ['page/host/hooks.js', 'page/board/color.js', ...COSMETICS,
    ...[...CORE_FILES, ...LOOKS].map((f) => `page/progress/${f}`)];
  const p = loadPage({ scripts: ['settings', 'trophies'], storage, files, globals: { __t: fill, LOC: 'tr-TR', $: () => null } });
  for (const s of ['4', '7', '9', '11', '14.1', '14.2']) p.run(`runBootHooks(${JSON.stringify(s)})`);
  return p;
}

// Operation, and what it must answer for a name that is not an own key.
const OPS = [
  ['owned(ID)', false],
  ['rewardOpen(ID)', false],
  ['rewardOn(ID)', false],
  ['partOpen(ID)', false],
  ['equipPart(ID)', false],
  ['useReward(ID)', false],
  ['applySet(ID)', 0],
  ['eq(ID)', undefined],
  ['achEarned(ID)', false],
  ['palAchEarned(ID)', false],
  ['Economy.given(ID)', false],
  ['Economy.boxLeft(ID)', 0],
  ['Economy.roll(ID)', null],
  ['Economy.buy(ID)', null],
  ['boxName(ID)', ''],
];

test('looks, achievements and boxes answer false for inherited names and leave the records clean', () => {
  const storage = makeStorage();
  const p = looksPage(storage);
  const before = storage.getItem('zuvra.trophy');
  for (const [op, want] of OPS) {
    for (const n of NAMES) {
      const code = op.replace('ID', JSON.stringify(n));
      let got;
      assert.doesNotThrow(() => { got = p.run(code); }, code);
      assert.equal(got, want, code);
    }
  }
  // Nothing was equipped: neither in memory nor in the stored record that syncs and reloads.
  assert.deepEqual(p.json('tro.equip'), {});
  assert.equal(storage.getItem('zuvra.trophy'), before);
  assert.deepEqual(Object.keys(JSON.parse(storage.getItem('zuvra.trophy') || '{"equip":{}}').equip), []);
});

test('a stored record still answers for its own keys, whatever they are called', () => {
  const tro = { v: 1, total: 0, unlocked: { bg_fruit: true, constructor: true }, equip: { bg: 'bg_fruit' }, settled: [], history: [], protected: [] };
  const p = looksPage(makeStorage({
    'zuvra.trophy': JSON.stringify(tro),
    'zuvra.life': JSON.stringify({ rounds: 1, bestCombo: 0, longest: 0, ach: { firstmatch: true } }),
  }));
  assert.deepEqual(p.json("['bg_fruit', 'constructor', 'toString'].map(owned)"), [true, true, false]);
  assert.deepEqual(p.json("['firstmatch', 'valueOf'].map(achEarned)"), [true, false]);
  assert.equal(p.run("eq('bg')"), 'bg_fruit');
});

test('a grant key named like an inherited property pays once and stays in the stored ledger', () => {
  const storage = makeStorage();
  const p = looksPage(storage);
  const gold0 = p.run('Wallet.st.gold');
  for (const n of NAMES) {
    const key = JSON.stringify(n);
    assert.ok(p.run(`Economy.grant(${key}, { gold: 5 }, 'test')`), `${n} pays`);
    assert.equal(p.run(`Economy.grant(${key}, { gold: 5 }, 'test')`), null, `${n} pays once`);
    assert.equal(p.run(`Economy.given(${key})`), true, n);
  }
  assert.equal(p.run('Wallet.st.gold') - gold0, 5 * NAMES.length);
  // After a reload the ledger still holds every key: nothing pays again.
  const again = looksPage(storage);
  for (const n of NAMES) assert.equal(again.run(`Economy.grant(${JSON.stringify(n)}, { gold: 5 }, 'test')`), null, `${n} after a reload`);
});

test('puzzle stars and update snoozes read only their own keys', () => {
  const puz = puzzlePage();
  for (const n of NAMES) assert.equal(puz.run(`puzStarsOf(${JSON.stringify(n)})`), 0, n);

  const storage = makeStorage({ 'zuvra.upd': JSON.stringify({ later: { '4.2.0': 9 } }) });
  const upd = loadPage({ scripts: [], files: ['page/update/restore.js', 'page/update/update-core.js'], storage, globals: { APP_VERSION: '4.1.0', LANG: 'tr' } });
  const later = upd.run('updLoad().later');
  for (const n of NAMES) assert.equal(Number(later[n]) || 0, 0, n);
  // A snooze of any version text is kept as written.
  upd.run("UPD.st.later['__proto__'] = 123; updSave();");
  assert.deepEqual(JSON.parse(storage.getItem('zuvra.upd')).later, JSON.parse('{"4.2.0": 9, "__proto__": 123}'));
});
