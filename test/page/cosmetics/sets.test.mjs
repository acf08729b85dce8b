// The collection at work: registration into the box pools, set completion paying once, champion
// parts at their thresholds, the tracking of new parts, the one-time background migration, and
// equipping parts, sets and the default look.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setsPage, makeStorage, troWith, partsOf, COSMETICS } from './sets-kit.mjs';
import { loadPage } from '../../lib/page-vm.mjs';
import { CORE_FILES, fill } from '../progress/helpers.mjs';

const grants = (p) => p.json('Object.keys(Wallet.st.done).filter((k) => k.startsWith("set:") || k.startsWith("champ:")).sort()');
const gold = (p) => p.run('Wallet.st.gold');

test('registration: one call puts every part in the pool of its rarity; champion parts join as extras', () => {
  const p = setsPage({ before: 'var REG = 0; const reg0 = Economy.register; Economy.register = (e) => { REG++; return reg0(e); };' });
  assert.equal(p.run('REG'), 1);
  const pools = p.json('BOX_ITEMS');
  const where = (id) => Object.keys(pools).filter((r) => pools[r].includes(id));
  assert.deepEqual([where('bg_burger'), where('pal:t_burger'), where('menu_synthwave'), where('ring_fruit')], [['rare'], ['rare'], ['legend'], ['common']]);
  // A palette keeps the rarity the economy gave it; its set's other parts take the set's.
  assert.deepEqual(p.json("['pal:th_spice', 'pal:th_fruit', 'bg_spice', 'aura_galaxy'].map(rarityOf)"), ['rare', 'common', 'rare', 'legend']);
  // Champion parts are pooled once, with the extras, as legend items; every part is in the pool once.
  assert.deepEqual(where('sfx_champ'), ['legend']);
  assert.equal(p.run('BOX_POOL.filter((id) => PART_SET.has(id)).length'), 2400);
  assert.equal(p.run('new Set(BOX_POOL).size === BOX_POOL.length'), true);
  // Registered before any box is rolled: start-up step 11 comes after the wallet, before the menu.
  assert.equal(p.run('ITEM_RARITY["burst_awardNight"]'), 'legend');
});

test('a set pays once when its eighth part comes; seven of eight is not complete; two sets queue in order', () => {
  const storage = makeStorage();
  const p = setsPage({ storage });
  const fruit = partsOf(p, 'fruit');
  const cookie = partsOf(p, 'cookie');
  p.run(`for (const id of ${JSON.stringify(fruit.slice(0, 7))}) tro.unlocked[id] = true`);
  assert.deepEqual(p.json('checkSets()'), []);
  assert.equal(p.json('setComplete(SET_BY_ID.get("fruit"))'), false);
  const before = gold(p);
  p.run(`for (const id of ${JSON.stringify([fruit[7], ...cookie])}) tro.unlocked[id] = true`);
  assert.deepEqual(p.json('checkSets()'), ['fruit', 'cookie']);
  assert.equal(gold(p) - before, 600);
  assert.deepEqual(p.json('SET_DONE_QUEUE.map((q) => [q.set.id, q.result.gold])'), [['fruit', 300], ['cookie', 300]]);
  assert.deepEqual(p.json('checkSets()'), []);
  assert.equal(gold(p) - before, 600);
  // A payment that redraws the menu checks again from inside the check: the order still holds.
  const bakery = partsOf(p, 'bakery');
  const spice = partsOf(p, 'spice');
  p.run('SET_DONE_QUEUE.length = 0; const g0 = Economy.grant; let again = true; Economy.grant = (...a) => { const r = g0(...a); if (again) { again = false; checkSets(); } return r; }');
  p.run(`for (const id of ${JSON.stringify([...bakery, ...spice])}) tro.unlocked[id] = true`);
  assert.deepEqual(p.json('checkSets()'), ['bakery', 'spice']);
  assert.deepEqual(p.json('SET_DONE_QUEUE.map((q) => q.set.id)'), ['bakery', 'spice']);
  p.run('Economy.grant = g0');
  // After a reload the keys still hold.
  p.run('saveTro(); Wallet.save()');
  const q = setsPage({ storage });
  assert.deepEqual(q.json('checkSets()'), []);
  assert.equal(q.run('SET_DONE_QUEUE.length'), 0);
});

test('nothing is checked before the collection is ready', () => {
  const p = setsPage({ steps: ['4', '9', '11'], storage: makeStorage({ 'zuvra.trophy': troWith(['bg_fruit']) }) });
  assert.deepEqual([p.run('collReady'), p.json('checkSets()')], [false, []]);
  assert.equal(p.run('localStorage.getItem("zuvra.collKnown")'), null);
});

test('admin mode opens every part for use but completes no set and spends no set key', () => {
  const p = setsPage();
  p.run('econSetAdmin(true, true)');
  assert.deepEqual(p.json('[setOwned(SET_BY_ID.get("jazz")), setPct(SET_BY_ID.get("jazz")), partOpen("menu_jazz"), partHas("menu_jazz")]'), [8, 100, true, false]);
  assert.deepEqual(p.json('checkSets()'), []);
  assert.deepEqual(grants(p), []);
  assert.deepEqual(p.json('collNewIds()'), []);
  p.run('econSetAdmin(false, true)');
  p.run(`for (const id of ${JSON.stringify(partsOf(p, 'jazz'))}) tro.unlocked[id] = true`);
  assert.deepEqual(p.json('checkSets()'), ['jazz']);
});

test('champion parts are granted once, each at its threshold; unreadable streak records do not count', () => {
  const cases = [
    ['bg_champ', 'life.ach = { score10000: true }', 'life.ach = { score5000: true }'],
    ['ring_champ', 'tro.total = 1000', 'tro.total = 999'],
    ['ring_champ', 'life.ach = { tro1000: true }', 'tro.total = 0'],
    ['pop_champ', 'life.rounds = 500', 'life.rounds = 499'],
    ['burst_champ', 'life.stonesTotal = 500', 'life.stonesTotal = 499'],
    ['aura_champ', 'tro.total = 15000', 'tro.total = 14999'],
    ['sfx_champ', 'store.set("zuvra.login", JSON.stringify({ v: 2, streak: 3, best: 14 }))', 'store.set("zuvra.login", JSON.stringify({ v: 2, streak: 13, best: 13 }))'],
    ['sfx_champ', 'store.set("zuvra.login", JSON.stringify({ v: 2, streak: 14, best: 2 }))', 'store.set("zuvra.login", "{bad")'],
    ['menu_champ', 'store.set("zuvra.daily", JSON.stringify({ v: 1, streak: 7, best: 7 }))', 'store.set("zuvra.daily", JSON.stringify({ v: 1, streak: "x", best: 6 }))'],
  ];
  for (const [id, meet, miss] of cases) {
    const p = setsPage({ globals: { life: { rounds: 0, ach: {} } } });
    p.run(miss);
    p.run('checkSets()');
    assert.equal(p.run(`!!tro.unlocked[${JSON.stringify(id)}]`), false, `${id} not before: ${miss}`);
    p.run(meet);
    p.run('checkSets(); checkSets()');
    assert.equal(p.run(`tro.unlocked[${JSON.stringify(id)}]`), true, `${id} after: ${meet}`);
    assert.equal(grants(p).filter((k) => k === `champ:${id}`).length, 1);
    assert.equal(p.run('Wallet.st.log.filter((e) => e.why === "champ").length'), grants(p).length);
  }
  // The palette is the win streak's; the check never grants it.
  const p = setsPage({ globals: { life: { rounds: 0, ach: {} } } });
  p.run('checkSets()');
  assert.equal(p.run('!!tro.unlocked["pal:streak"]'), false);
});

test('new parts: the first check only remembers, later ones are new until looked at, at most 200 kept', () => {
  const storage = makeStorage({ 'zuvra.trophy': troWith(['bg_fruit', 'ring_fruit']) });
  const p = setsPage({ storage });
  p.run('checkSets()');
  assert.deepEqual([p.json('collNewIds()'), p.json('JSON.parse(localStorage.getItem("zuvra.collKnown"))')], [[], ['bg_fruit', 'ring_fruit']]);
  p.run('tro.unlocked.pop_fruit = true; tro.unlocked.bg_jazz = true; checkSets()');
  assert.deepEqual(p.json('collNewIds()'), ['pop_fruit', 'bg_jazz']);
  assert.equal(p.json('collNewIds().includes("bg_jazz")'), true);
  assert.equal(p.json('collSeen(setParts(SET_BY_ID.get("fruit")))'), 1);
  assert.deepEqual(p.json('collNewIds()'), ['bg_jazz']);
  // 250 parts in a row: only the last 200 stay new.
  p.run('const ids = [...PART_SET.keys()].filter((id) => !tro.unlocked[id]).slice(0, 250); for (const id of ids) { tro.unlocked[id] = true; checkSets(); } var LAST = ids.slice(-200);');
  assert.deepEqual(p.json('collNewIds()'), p.json('LAST'));
  // An unreadable known list: everything owned is new once.
  p.run('localStorage.setItem("zuvra.collKnown", "{oops"); localStorage.setItem("zuvra.collNew", "[]"); checkSets()');
  assert.equal(p.run('collNewIds().length'), 200);
  p.run('checkSets()');
  assert.equal(p.run('collNewIds().length'), 200);
});

test('background migration: owners of a themed palette get its background once, worn with that palette', () => {
  const stored = { 'zuvra.palV2': '1', 'zuvra.palette': 'th_jazz', 'zuvra.trophy': troWith(['pal:th_jazz', 'pal:th_fruit', 'pal:streak', 'pal:golden']) };
  const storage = makeStorage(stored);
  const p = setsPage({ storage });
  assert.deepEqual(p.json('["bg_jazz", "bg_fruit", "bg_champ"].map((id) => !!tro.unlocked[id])'), [true, true, false]);
  assert.equal(p.json('tro.equip.bg'), 'bg_jazz');
  assert.equal(storage.getItem('zuvra.collV1'), '1');
  assert.deepEqual(p.json('BOARD'), { bg: ['#5A3B2A', '#2E1E15'], dark: true, deco: 'bokeh', id: 'jazz' });
  // Once only: a background taken off stays off; an equipped one is never replaced.
  p.run('tro.equip.bg = "off"; delete tro.unlocked.bg_fruit; saveTro()');
  const q = setsPage({ storage });
  assert.deepEqual(q.json('[tro.equip.bg, !!tro.unlocked.bg_fruit]'), ['off', false]);
  const r = setsPage({ storage: makeStorage({ ...stored, 'zuvra.trophy': troWith(['pal:th_jazz', 'bg_disco'], { equip: { bg: 'bg_disco' } }) }) });
  assert.equal(r.json('tro.equip.bg'), 'bg_disco');
});

test('equipping: a closed part does nothing, a set wears its open parts, the default look clears all', () => {
  const jazz = ['pal:th_jazz', 'ring_jazz', 'sfx_jazz'];
  const p = setsPage({ storage: makeStorage({ 'zuvra.collV1': '1', 'zuvra.trophy': troWith(jazz) }), before: 'var PACKS = []; var ZuvraAudio = { setPack(x) { PACKS.push(x); } };' });
  assert.equal(p.json('equipPart("bg_jazz")'), false);
  assert.equal(p.json('tro.equip.bg'), undefined);
  assert.equal(p.json('applySet(SET_BY_ID.get("jazz"))'), 3);
  assert.deepEqual(p.json('[palId, tro.equip.ring, tro.equip.sfx, tro.equip.bg || null, eqPart("ring").id, eqPart("bg")]'), ['th_jazz', 'ring_jazz', 'sfx_jazz', null, 'jazz', null]);
  assert.deepEqual(p.json('PACKS[PACKS.length - 1]'), { perc: 'chime', shift: -7 });
  assert.equal(p.json('JSON.parse(localStorage.getItem("zuvra.trophy")).equip.sfx'), 'sfx_jazz');
  // A stored id of another kind, or a part no longer owned, counts as nothing worn.
  p.run('tro.equip.pop = "ring_jazz"');
  assert.equal(p.json('eqPart("pop")'), null);
  p.run('resetLook()');
  assert.deepEqual(p.json('[palId, tro.equip]'), ['vivid', { ring: 'off', sfx: 'off', pop: 'off', bg: 'off', burst: 'off', aura: 'off', menu: 'off', ball: 'off' }]);
  assert.deepEqual([p.json('PACKS[PACKS.length - 1]'), p.json('BOARD')], [null, null]);
});

test('admin mode: a part open only to the admin is worn while the mode lasts and falls back after', () => {
  const p = setsPage();
  p.run('econSetAdmin(true, true)');
  assert.equal(p.json('equipPart("bg_neon")'), true);
  assert.deepEqual(p.json('[eqPart("bg").id, BOARD.id]'), ['neon', 'neon']);
  p.run('econSetAdmin(false)');
  assert.deepEqual(p.json('[tro.equip.bg, eqPart("bg"), BOARD]'), ['bg_neon', null, null]);
});

test('the achievements know every part by the collection\'s metadata; a look they already name keeps theirs', () => {
  const files = ['page/screens/base/dom.js', 'page/host/hooks.js', 'page/board/color.js', ...COSMETICS,
    ...[...CORE_FILES, 'ach.js'].map((f) => `page/progress/${f}`)];
  const p = loadPage({ scripts: ['settings', 'trophies'], storage: makeStorage(), files, globals: { __t: fill, LOC: 'tr-TR' } });
  p.run("ACH_REWARDS.bg_fruit = { kind: 'bg', name: 'Eski ad', desc: 'Eski' }");
  for (const s of ['4', '9', '11', '14.1', '14.2']) p.run(`runBootHooks(${JSON.stringify(s)})`);
  // Only the looks the table named before the sets came keep other metadata: the economy's galaxy aura and the one set here.
  assert.deepEqual(p.json('[...PART_META].filter(([id, m]) => cosMeta(id) !== m).map(([id]) => id).sort()'), ['aura_galaxy', 'bg_fruit']);
  assert.deepEqual(p.json("cosMeta('ring_fruit')"), { kind: 'ring', name: 'Meyve Bahçesi halkası', desc: 'Halka', set: 'fruit' });
  assert.equal(p.json("cosMeta('bg_fruit')").name, 'Eski ad');
  // Pairs added later name only what nobody named before them.
  p.run("achAddLooks([['ring_fruit', { kind: 'ring', name: 'Sonra' }], ['badge_new', { kind: 'badge', name: 'Yeni' }]])");
  assert.deepEqual(p.json("[cosMeta('ring_fruit').name, cosMeta('badge_new').name, cosMeta('nothing')]"), ['Meyve Bahçesi halkası', 'Yeni', null]);
});
