// The collection's lists: counters, category chips, sorting that keeps the list order among
// equals (names by the language's collation), the parts of a kind, sources, and stored new ids
// that are no parts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { COSMETICS, troWith } from './sets-kit.mjs';
import { CORE_FILES, fill } from '../progress/helpers.mjs';

function collPage(stored = {}, lang = 'tr-TR') {
  const files = ['page/screens/base/dom.js', 'page/host/hooks.js', 'page/board/color.js', ...COSMETICS,
    'page/cosmetics/uitheme.js', 'page/cosmetics/collsort.js', ...CORE_FILES.map((f) => `page/progress/${f}`)];
  const p = loadPage({ scripts: ['settings', 'trophies'], storage: makeStorage(stored), files, globals: { __t: fill, LOC: lang } });
  for (const s of ['4', '9', '11', '14.1', '14.2']) p.run(`runBootHooks(${JSON.stringify(s)})`);
  return p;
}

const FRUIT = ['pal:th_fruit', 'bg_fruit', 'ring_fruit', 'pop_fruit', 'burst_fruit', 'aura_fruit', 'sfx_fruit', 'menu_fruit'];

test('counters: open parts, per cent rounded down, complete sets', () => {
  const none = collPage().json('collCounts()');
  assert.equal(none.total, 2400);
  const p = collPage({ 'zuvra.trophy': troWith([...FRUIT, 'bg_bakery']) });
  const c = p.json('collCounts()');
  assert.equal(c.have - none.have, 9);
  assert.equal(c.done - none.done, 1);
  assert.equal(c.pct, Math.floor((c.have * 100) / 2400));
  assert.equal(p.json('collCounts()').pct, 0, 'a handful of parts is %0');
  // Seven of a set's eight parts, or eight parts spread over sets, complete nothing.
  for (const ids of [FRUIT.slice(0, 7), [...FRUIT.slice(1), 'bg_bakery']]) {
    const q = collPage({ 'zuvra.trophy': troWith(ids) }).json('collCounts()');
    assert.deepEqual([q.have - none.have, q.done - none.done], [ids.length, 0], ids.join());
  }
});

test('category chips follow the fixed order and the four late categories filter their own sets', () => {
  const p = collPage();
  const cats = p.json('collCats()');
  assert.equal(cats[0], 'all');
  const order = p.json('[...SET_CATS, ...SET_CATS_MORE]');
  assert.deepEqual(cats.slice(1), order.filter((c) => cats.includes(c)));
  for (const c of ['Araçlar', 'Moda', 'Sinema', 'Sıra Dışı']) {
    assert.ok(cats.includes(c), c);
    const list = p.json(`collSetList({ cat: ${JSON.stringify(c)} }).map((s) => s.cat)`);
    assert.ok(list.length > 0 && list.every((x) => x === c), c);
  }
});

test('set sorts: rarity then completion, completion then rarity, names by collation; equals keep list order', () => {
  const p = collPage({ 'zuvra.trophy': troWith([...FRUIT, 'bg_bakery', 'ring_bakery']) });
  const rows = p.json(`collSetList({ sort: 'rar' }).map((s) => [s.id, s.rar, setOwned(s)])`);
  const rank = { legend: 0, epic: 1, rare: 2, common: 3 };
  const listOrder = p.json('SETS.map((s) => s.id)');
  for (let i = 1; i < rows.length; i++) {
    const [a, b] = [rows[i - 1], rows[i]];
    const key = (r) => [rank[r[1]], -r[2], listOrder.indexOf(r[0])];
    const [ka, kb] = [key(a), key(b)];
    assert.ok(ka[0] < kb[0] || (ka[0] === kb[0] && (ka[1] < kb[1] || (ka[1] === kb[1] && ka[2] < kb[2]))), `${a} before ${b}`);
  }
  const pct = p.json(`collSetList({ sort: 'pct' }).slice(0, 2).map((s) => s.id)`);
  assert.deepEqual(pct, ['fruit', 'bakery']);
  // Turkish collation: "Ç" after "C", "Ş" after "S", dotless and dotted i in their places.
  const names = p.json(`collSetList({ sort: 'name' }).map((s) => s.name)`);
  const tr = new Intl.Collator('tr-TR');
  for (let i = 1; i < names.length; i++) assert.ok(tr.compare(names[i - 1], names[i]) <= 0, `${names[i - 1]} before ${names[i]}`);
  assert.ok(names.findIndex((n) => n.startsWith('Ç')) > names.findLastIndex((n) => /^C/.test(n)));
  const owned = p.json(`collSetList({ owned: true }).map((s) => s.id)`);
  assert.deepEqual(owned.slice().sort(), ['bakery', 'fruit']);
  assert.deepEqual(p.json(`collSetList({ cat: 'Sinema', owned: true })`), []);
});

test('parts: a kind, open ones first under rarity, new ones first under completion', () => {
  const p = collPage({ 'zuvra.trophy': troWith(['bg_fruit']), 'zuvra.collKnown': '[]' });
  p.run('checkSets()');
  assert.deepEqual(p.json('collNewIds()'), ['bg_fruit']);
  p.run(`tro.unlocked.bg_bakery = true; saveTro(); store.set('zuvra.collNew', '[]'); store.set('zuvra.collKnown', JSON.stringify(['bg_bakery', 'bg_fruit']));`);
  p.run(`tro.unlocked.bg_jazz = true; checkSets()`);
  const all = p.json(`collPartList({ kind: 'all' })`);
  assert.equal(all.length, 2400);
  const bgs = p.json(`collPartList({ kind: 'bg' })`);
  assert.equal(bgs.length, 300);
  assert.ok(bgs.every((id) => id.startsWith('bg_')));
  assert.deepEqual(bgs.slice(0, 3).sort(), ['bg_bakery', 'bg_fruit', 'bg_jazz']);
  assert.equal(p.json(`collPartList({ kind: 'bg', sort: 'pct' })[0]`), 'bg_jazz', 'the new part leads');
  assert.deepEqual(p.json(`collPartList({ kind: 'bg', owned: true })`).sort(), ['bg_bakery', 'bg_fruit', 'bg_jazz']);
  const names = p.json(`collPartList({ kind: 'ring', sort: 'name' }).map(partName)`);
  const tr = new Intl.Collator('tr-TR');
  for (let i = 1; i < names.length; i++) assert.ok(tr.compare(names[i - 1], names[i]) <= 0);
});

test('stored new ids that are no parts never reach the lists or the counts', () => {
  const p = collPage({ 'zuvra.collNew': JSON.stringify(['<img src=x onerror=alert(1)>', 'bg_fruit', 'ui:neon', 7]) });
  assert.deepEqual(p.json('[...collNewSet()]'), ['bg_fruit']);
});

test('sources: owned, the boxes that give the part\'s rarity in box order, champion parts with their condition', () => {
  const p = collPage({ 'zuvra.trophy': troWith(['bg_fruit']) });
  assert.equal(p.run(`collSource('bg_fruit')`), 'Sende var');
  const boxes = p.json(`BOX_TYPES.filter((t) => BOXES[t].odds.some((o) => o[0] === collPartRar('bg_galaxy'))).map(boxName)`);
  assert.ok(boxes.length > 0);
  assert.equal(p.run(`collSource('bg_galaxy')`), `Kutudan çıkabilir: ${boxes.join(', ')}`);
  assert.match(p.run(`collSource('bg_champ')`), /^"Rekor Kırıcı" başarımı \(tek maçta 10\.000 puan\) · Kutudan çıkabilir: /);
});

test('what is worn: a set palette, worn set parts; nothing for the plain look', () => {
  const p = collPage({ 'zuvra.trophy': troWith(['ring_fruit', 'pal:th_fruit']) });
  assert.deepEqual(p.json('collUsedIds()'), []);
  p.run(`equipPart('ring_fruit'); equipPart('pal:th_fruit')`);
  assert.deepEqual(p.json('collUsedIds()'), ['pal:th_fruit', 'ring_fruit']);
  p.run('resetLook()');
  assert.deepEqual(p.json('collUsedIds()'), []);
});
