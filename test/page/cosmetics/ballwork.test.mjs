// The ball designer's working copy: saving in its three cases, applying, the limit of 20, unique
// ids within one millisecond, upper-case colours, deleting the palette in force, the warnings.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { fill } from '../progress/helpers.mjs';

const FILES = [
  'page/host/hooks.js', 'page/board/color.js',
  'page/cosmetics/colors.js', 'page/cosmetics/palettes.js', 'page/cosmetics/balls.js', 'page/cosmetics/current.js',
  'page/cosmetics/ballwork.js',
];

function page(balls) {
  const stored = balls ? { 'zuvra.balls': JSON.stringify(balls) } : {};
  const p = loadPage({ scripts: [], files: FILES, storage: makeStorage(stored), globals: { __t: fill } });
  p.run(`runBootHooks(5); var applied = 0; var realApply = ballApplyNow; ballApplyNow = function () { applied++; realApply(); };`);
  return p;
}
const stored = (p) => JSON.parse(p.storage.getItem('zuvra.balls'));
const pal = (id, n, c = '#3D9BF0') => ({ id, name: n, colors: [c, '#FF6B5E', '#FFC73A', '#2FCB9A', '#9670F5', '#FF8CC6'] });

test('a fresh copy is the palette\'s own colours; editing upper-cases and names the colour; saving never applies', () => {
  const p = page();
  p.run('var w = bwFrom(BALLS)');
  assert.deepEqual(p.json('[w.mode, w.id, w.dirty, w.marks, bwInForce(w), bwLabel(w)]'), ['theme', null, false, 'on', true, 'Küre görünümünün renkleri']);
  assert.deepEqual(p.json('w.colors'), p.json('palCurrent().colors.map((c) => c.toUpperCase())'));
  assert.equal(p.run(`bwSet(w, 2, '#abcdef')`), true);
  assert.equal(p.run(`bwSet(w, 2, '#abcdeg')`), false);
  assert.deepEqual(p.json('[w.colors[2], w.names[2], w.dirty, bwInForce(w), bwLabel(w)]'), ['#ABCDEF', p.run(`colorName('#ABCDEF')`), true, false, 'Kişisel renkler (kaydedilmedi)']);
  const r = p.json(`bwSave(w, '  Yaz akşamı gökyüzü rengi uzun ad  ')`);
  assert.deepEqual(r, { ok: true, msg: 'Palet kaydedildi', name: 'Yaz akşamı gökyüzü rengi' });
  const s = stored(p);
  assert.equal(s.mode, 'theme', 'the setting in force stays');
  assert.equal(s.pals.length, 1);
  assert.match(s.pals[0].id, /^p[0-9a-z]+$/);
  assert.equal(s.pals[0].colors[2], '#ABCDEF');
  assert.deepEqual(p.json('[w.mode, w.id === BALLS.pals[0].id, w.dirty, p0 = 0, applied]'), ['custom', true, false, 0, 0]);
});

test('save: rename a clean palette (an empty name is refused), overwrite a dirty one, a new one without a name', () => {
  const p = page({ v: 1, mode: 'custom', id: 'a', marks: 'on', pals: [pal('a', 'Bir'), pal('b', 'İki')] });
  p.run(`var w = bwFrom(BALLS)`);
  assert.deepEqual(p.json(`bwSave(w, '  ')`), { ok: false, msg: 'Palete bir ad ver' });
  assert.deepEqual(p.json(`bwSave(w, 'Yeni ad')`), { ok: true, msg: 'Palet adı kaydedildi', name: 'Yeni ad' });
  p.run(`bwSet(w, 0, '#000000')`);
  assert.deepEqual(p.json(`bwSave(w, '')`), { ok: true, msg: 'Palet güncellendi', name: 'Yeni ad' });
  assert.deepEqual(stored(p).pals.map((x) => [x.id, x.name, x.colors[0]]), [['a', 'Yeni ad', '#000000'], ['b', 'İki', '#3D9BF0']]);
  p.run(`bwPreset(w, 'neon'); bwSet(w, 1, '#123456')`);
  assert.deepEqual(p.json(`bwSave(w, '')`), { ok: true, msg: 'Palet kaydedildi', name: 'Paletim 3' });
});

test('two saves in the same millisecond make two palettes with two ids', () => {
  const p = page();
  p.run(`Date.now = () => 1765800000000; var w = bwFrom(BALLS); bwSet(w, 0, '#111111'); bwSave(w, 'A'); bwSet(w, 0, '#222222'); w.mode = 'theme'; bwSave(w, 'B');`);
  const ids = stored(p).pals.map((x) => x.id);
  assert.equal(ids.length, 2);
  assert.notEqual(ids[0], ids[1]);
  assert.equal(ids[0], 'p' + (1765800000000).toString(36));
  assert.equal(ids[1], `${ids[0]}-2`);
  // The stored form stays what the loader reads back.
  assert.deepEqual(p.json('ballLoad().pals.map((x) => x.id)'), ids);
});

test('the 21st personal palette is refused, by save and by apply, and nothing is stored', () => {
  const pals = Array.from({ length: 20 }, (_, i) => pal(`p${i}`, `P${i}`));
  const p = page({ v: 1, mode: 'theme', id: null, marks: 'on', pals });
  const before = p.storage.getItem('zuvra.balls');
  p.run(`var w = bwFrom(BALLS); bwSet(w, 0, '#010203')`);
  assert.deepEqual(p.json(`bwSave(w, 'X')`), { ok: false, msg: 'En fazla 20 kişisel palet kaydedebilirsin' });
  assert.deepEqual(p.json(`bwApply(w, 'X')`), { ok: false, msg: 'En fazla 20 kişisel palet kaydedebilirsin' });
  assert.equal(p.storage.getItem('zuvra.balls'), before);
  assert.deepEqual(p.json('[BALLS.mode, applied, w.dirty]'), ['theme', 0, true]);
});

test('apply: a clean preset becomes the setting; an edited preset becomes a new palette in force; the marks go along', () => {
  const p = page();
  p.run(`var w = bwFrom(BALLS); bwPreset(w, 'cvd'); w.marks = 'off'`);
  assert.deepEqual(p.json(`bwApply(w, '')`), { ok: true, msg: 'Top renkleri uygulandı' });
  assert.deepEqual(p.json('[BALLS.mode, BALLS.id, BALLS.marks, BALLS.pals.length, applied, COLORS.slice()]'),
    ['preset', 'cvd', 'off', 0, 1, p.json(`BALL_PRESETS.find((x) => x.id === 'cvd').colors`)]);
  assert.equal(p.run('bwInForce(w)'), true);
  p.run(`bwSet(w, 5, '#fafafa')`);
  p.json(`bwApply(w, 'Benim')`);
  assert.deepEqual(p.json('[BALLS.mode, BALLS.id === BALLS.pals[0].id, BALLS.pals[0].name, COLORS[5], applied]'), ['custom', true, 'Benim', '#FAFAFA', 2]);
});

test('deleting: the palette in force returns the board to the palette\'s own colours; a working copy keeps its colours unsaved', () => {
  const p = page({ v: 1, mode: 'custom', id: 'a', marks: 'on', pals: [pal('a', 'Bir', '#101010'), pal('b', 'İki')] });
  assert.equal(p.run('COLORS[0]'), '#101010');
  p.run(`var w = bwFrom(BALLS)`);
  assert.deepEqual(p.json(`bwDelete(w, 'a')`), { ok: true });
  assert.deepEqual(p.json('[BALLS.mode, BALLS.id, BALLS.pals.map((x) => x.id), applied, COLORS[0] === palCurrent().colors[0]]'), ['theme', null, ['b'], 1, true]);
  assert.deepEqual(p.json('[w.mode, w.id, w.dirty, w.colors[0], bwLabel(w)]'), ['theme', null, true, '#101010', 'Kişisel renkler (kaydedilmedi)']);
  assert.equal(stored(p).mode, 'theme');
  // Another palette goes without touching the setting.
  assert.deepEqual(p.json(`bwDelete(w, 'b')`), { ok: true });
  assert.equal(p.run('applied'), 1);
  assert.deepEqual(p.json(`bwDelete(w, 'zz')`), { ok: false });
});

test('warnings: equal colours first, then close pairs by name, then colour-blind pairs; none hides the line', () => {
  const p = page();
  p.run(`var w = bwFrom(BALLS); bwAll(w, 0)`);
  assert.equal(p.run('bwWarn(w)'), 'Bazı toplar aynı renkte. Ayırt edebilmen için top işaretleri bu palette her zaman açık kalır.');
  p.run(`bwPreset(w, 'cvd')`);
  assert.equal(p.run('bwWarn(w)'), '');
  // Two reds: both named "Kırmızı", so the balls are told apart by number too.
  p.run(`['#E5484D', '#F06A55', '#F5C02E', '#27AE60', '#9B51E0', '#2F80ED'].forEach((c, i) => bwSet(w, i, c))`);
  assert.deepEqual(p.json('[bwName(w, 0), bwName(w, 1)]'), ['Kırmızı', 'Kırmızı']);
  assert.equal(p.run('bwWarn(w)'), '1. top (Kırmızı) ve 2. top (Kırmızı) birbirine çok yakın; oyunda karışabilir. Rengi değiştirmeni ya da top işaretlerini açık tutmanı öneririz.');
  p.run(`['#2F80ED', '#F5C02E', '#9B51E0', '#FFFFFF', '#8BC34A', '#C9A66B'].forEach((c, i) => bwSet(w, i, c))`);
  assert.notEqual(p.run('bwName(w, 4)'), p.run('bwName(w, 5)'));
  assert.equal(p.run('bwWarn(w)'), `Renk körlüğü olan oyuncular için ${p.run('bwName(w, 4)')} ve ${p.run('bwName(w, 5)')} benzer görünebilir. Top işaretlerini açık tutmanı öneririz.`);
});

test('a warning tells two balls whose colours share a name apart by their numbers, whichever slots they are', () => {
  const p = page();
  p.run('var w = bwFrom(BALLS)');
  // The palette's own blue on ball 1 and a second blue on ball 2, then on ball 6.
  p.run(`bwSet(w, 1, '#2F80ED')`);
  assert.equal(p.run('bwWarn(w)'), 'Renk körlüğü olan oyuncular için 1. top (Mavi) ve 2. top (Mavi) benzer görünebilir. Top işaretlerini açık tutmanı öneririz.');
  p.run(`bwPreset(w, null); bwSet(w, 5, '#2F80ED')`);
  assert.match(p.run('bwWarn(w)'), /^Renk körlüğü olan oyuncular için 1\. top \(Mavi\) ve 6\. top \(Mavi\) benzer/);
});

test('a device that refuses the record: every save, apply and delete says so, keeps the working copy and leaves the setting as stored', () => {
  const seeded = { v: 1, mode: 'custom', id: 'a', marks: 'on', pals: [pal('a', 'Bir', '#101010'), pal('b', 'İki')] };
  // [what, the working copy before, the call, the message]
  const cases = [
    ['rename', `bwLoad(w, 'b')`, `bwSave(w, 'Üç')`, 'Palet adı kaydedilemedi: bu cihaz kaydı kabul etmedi.'],
    ['update', `bwLoad(w, 'b'); bwSet(w, 0, '#202020')`, `bwSave(w, '')`, 'Palet güncellenemedi: bu cihaz kaydı kabul etmedi. Renklerin bu ekranda duruyor.'],
    ['new', `bwPreset(w, 'neon'); bwSet(w, 0, '#202020')`, `bwSave(w, 'Yeni')`, 'Palet kaydedilemedi: bu cihaz kaydı kabul etmedi. Renklerin bu ekranda duruyor.'],
    ['apply a preset', `bwPreset(w, 'cvd')`, `bwApply(w, '')`, 'Top renkleri uygulanamadı: bu cihaz kaydı kabul etmedi. Oyundaki renkler olduğu gibi kaldı.'],
    ['apply an edit', `bwPreset(w, 'cvd'); bwSet(w, 3, '#202020')`, `bwApply(w, 'Yeni')`, 'Top renkleri uygulanamadı: bu cihaz kaydı kabul etmedi. Oyundaki renkler olduğu gibi kaldı.'],
    ['delete the palette in force', '', `bwDelete(w, 'a')`, 'Palet silinemedi: bu cihaz kaydı kabul etmedi.'],
  ];
  for (const [what, prep, call, msg] of cases) {
    const p = page(seeded);
    p.storage.refuse = (k) => k === 'zuvra.balls';
    p.run(`var w = bwFrom(BALLS); ${prep}`);
    const before = p.json('[JSON.stringify(w), COLORS.slice()]');
    assert.deepEqual(p.json(call), { ok: false, refused: true, msg }, what);
    assert.deepEqual(p.json('BALLS'), stored(p), `${what}: the setting is what the device holds`);
    assert.deepEqual(stored(p), seeded, what);
    assert.deepEqual(p.json('[JSON.stringify(w), COLORS.slice()]'), before, `${what}: the working copy and the colours in play stay`);
    assert.equal(p.run('applied'), 0, what);
    // Once the device takes it again, the same call lands.
    p.storage.refuse = null;
    assert.equal(p.json(call).ok, true, what);
    assert.deepEqual(p.json('BALLS'), stored(p), what);
  }
});
