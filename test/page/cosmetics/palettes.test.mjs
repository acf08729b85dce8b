// Palette tables, the ball-colour setting read from storage, the open rule and the start-up choice.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, makeStorage, testPage } from '../../lib/page-vm.mjs';

const FILES = [
  'page/host/hooks.js', 'page/board/color.js',
  'page/cosmetics/colors.js', 'page/cosmetics/palettes.js', 'page/cosmetics/balls.js', 'page/cosmetics/current.js',
];
const page = (stored = {}, globals = {}) => loadPage({ scripts: [], files: FILES, storage: makeStorage(stored), globals });

const ORDER = [
  'vivid', 'pastel', 'sunset', 'sea', 'night', 'candy', 'icecream', 'ocean', 'citrus', 'berry', 'golden', 'streak',
  'th_fruit', 'th_bakery', 'th_cookie', 'th_spice', 'th_jersey', 'th_stadium', 'th_court', 'th_disco', 'th_vinyl',
  'th_concert', 'th_jazz', 'th_autumn', 'th_winter', 'th_garden', 'th_deep', 'th_galaxy', 'th_retro', 'th_faces',
  'th_neon', 'th_fastfood', 'th_cats', 'th_dragon', 'th_crystal', 'th_istanbul', 'th_sakura', 'th_halloween',
  'th_newyear', 'th_birthday', 'forest',
];

test('41 literal palettes in order, opened as the table says, themed ones with backdrop and motif', () => {
  const p = page();
  const pals = p.json('PALETTES');
  assert.deepEqual(pals.map((x) => x.id), ORDER);
  const unlock = Object.fromEntries(pals.filter((x) => 'unlock' in x).map((x) => [x.id, x.unlock]));
  assert.deepEqual(unlock, { vivid: null, pastel: null, sunset: 'score1000', sea: 'chain5', night: 'streak3', candy: 'streak7', forest: 'moves100' });
  for (const x of pals) {
    if (!(x.id in unlock)) assert.equal(x.lock, 'inv', x.id);
    assert.equal(x.colors.length, 6, x.id);
    assert.equal(x.names.length, 6, x.id);
    assert.ok(x.colors.every((c) => /^#[0-9a-fA-F]{6}$/.test(c)), x.id);
    assert.equal(!!x.theme, x.id.startsWith('th_'), x.id);
    assert.equal(!!(x.board && x.board.bg.length === 2 && x.motif), x.id.startsWith('th_'), x.id);
  }
  const row = (id) => { const x = pals.find((q) => q.id === id); return [x.colors, x.names]; };
  assert.deepEqual(row('vivid'), [['#3D9BF0', '#FF6B5E', '#FFC73A', '#2FCB9A', '#9670F5', '#FF8CC6'], ['Mavi', 'Mercan', 'Limon', 'Mint', 'Mor', 'Pembe']]);
  assert.deepEqual(row('pastel'), [['#8fb4dc', '#b3a2dc', '#ecd590', '#e8a5bd', '#9ccfb5', '#eeb48f'], ['Mavi', 'Lavanta', 'Sarı', 'Pembe', 'Nane', 'Şeftali']]);
  assert.deepEqual(row('streak'), [['#3A86FF', '#FF4D6D', '#FFBE0B', '#06D6A0', '#8338EC', '#FB5607'], ['Mavi', 'Kırmızı', 'Sarı', 'Zümrüt', 'Mor', 'Turuncu']]);
  assert.deepEqual(row('th_stadium'), [['#3D7BE0', '#D9403A', '#E9D84A', '#F2F2F2', '#7A5BD0', '#E8853A'], ['Futbol', 'Beyzbol', 'Tenis', 'Voleybol', 'Bovling', 'Basketbol']]);
  assert.deepEqual(row('th_fruit'), [['#4F7FE0', '#E8443A', '#F6CF2F', '#6CC04A', '#8E4FC9', '#FF8A2B'], ['Yaban mersini', 'Elma', 'Limon', 'Kivi', 'Üzüm', 'Portakal']]);
  const th = (id) => { const x = pals.find((q) => q.id === id); return [x.name, x.theme, x.board.bg, x.motif]; };
  assert.deepEqual(th('th_deep'), ['Okyanus Derinliği', 'Doğa', ['#1E5B8C', '#0B2A47'], 'bubble']);
  assert.deepEqual(th('th_birthday'), ['Doğum Günü', 'Özel günler', ['#FFF6EE', '#FBE2D0'], 'balloon']);
});

test('19 presets in order with their groups, the binding rows exact, 26 swatches', () => {
  const p = page();
  const presets = p.json('BALL_PRESETS');
  assert.deepEqual(presets.map((x) => `${x.id}:${x.cat}`), [
    'classic:Temel', 'pastel:Temel', 'cool:Temel', 'warm:Temel', 'neon:Canlı', 'natural:Sakin', 'mono:Sakin',
    'premium:Özel', 'rainbow:Özel', 'candy:Özel', 'ocean:Özel', 'galaxy:Özel', 'sunset:Özel', 'forest:Özel',
    'iceland:Özel', 'lava:Özel', 'arcade:Canlı', 'softmin:Sakin', 'cvd:Erişilebilir',
  ]);
  const row = (id) => { const x = presets.find((q) => q.id === id); return [x.colors, x.names]; };
  assert.deepEqual(row('classic'), [['#2F80ED', '#E5484D', '#F5C02E', '#27AE60', '#9B51E0', '#F2994A'], ['Mavi', 'Kırmızı', 'Sarı', 'Yeşil', 'Mor', 'Turuncu']]);
  assert.deepEqual(row('mono'), [['#FFFFFF', '#000000', '#C6C6C6', '#5E5E5E', '#2E2E2E', '#919191'], ['Beyaz', 'Siyah', 'Açık gri', 'Orta gri', 'Antrasit', 'Gümüş gri']]);
  assert.deepEqual(row('cvd'), [['#0072B2', '#D55E00', '#F0E442', '#009E73', '#CC79A7', '#56B4E9'], ['Mavi', 'Kızıl', 'Sarı', 'Yeşil', 'Pembe', 'Gök mavisi']]);
  assert.equal(p.run('BALL_SWATCHES.length'), 26);
  assert.deepEqual(p.json('[BALL_SWATCHES[0], BALL_SWATCHES[12], BALL_SWATCHES[25], BALL_N, BALL_MAX_PALS]'), ['#E5484D', '#2F80ED', '#1E1E1E', 6, 20]);
});

test('no palette or preset has two colours the check calls the same; every name has its English', () => {
  const p = page();
  const sets = p.json('PALETTES.map((x) => [x.id, x.colors]).concat(BALL_PRESETS.map((x) => ["preset " + x.id, x.colors]))');
  for (const [id, colors] of sets) {
    const c = p.json(`ballCheck(${JSON.stringify(colors)})`);
    assert.equal(c.same, false, `${id}: ${c.pair} at ${c.min}`);
  }
  const dict = testPage().dict;
  const texts = p.json('[].concat(...PALETTES.map((x) => [x.name, ...x.names]), ...BALL_PRESETS.map((x) => [x.name, x.cat, ...x.names]))');
  const hues = ['Kırmızı', 'Turuncu', 'Sarı', 'Yeşil', 'Turkuaz', 'Mavi', 'Mor', 'Pembe', 'Beyaz', 'Siyah', 'Gri', 'Kahverengi', 'Paletim'];
  const missing = [...new Set([...texts, ...hues])].filter((s) => typeof dict[s] !== 'string' || !dict[s]);
  assert.deepEqual(missing, []);
});

const PAL = (colors, extra = {}) => ({ id: 'p1', name: 'Benim', colors, ...extra });
const SIX = ['#ff0000', '#00ff00', '#0000ff', '#ffff00', '#ff00ff', '#00ffff'];

test('ballLoad cleans the stored setting field by field; anything unreadable gives the defaults', () => {
  const DEF = { v: 1, mode: 'theme', id: null, marks: 'on', pals: [] };
  const load = (stored) => page(stored === undefined ? {} : { 'zuvra.balls': typeof stored === 'string' ? stored : JSON.stringify(stored) }).json('ballLoad()');
  for (const bad of [undefined, '{nope', 'null', '7', { v: 2, mode: 'preset', id: 'cvd' }, { mode: 'preset', id: 'cvd' }]) {
    assert.deepEqual(load(bad), DEF, JSON.stringify(bad));
  }
  assert.deepEqual(load({ v: 1, mode: 'weird', id: 5, marks: 'OFF' }), DEF);
  assert.deepEqual(load({ v: 1, mode: 'preset', id: 'cvd', marks: 'off' }), { ...DEF, mode: 'preset', id: 'cvd', marks: 'off' });

  const pals = load({
    v: 1, mode: 'custom', id: 'p1', pals: [
      PAL(SIX),
      PAL(SIX.slice(0, 5), { id: 'five' }),
      PAL([...SIX.slice(0, 5), 'red'], { id: 'badColour' }),
      PAL(SIX, { id: 7 }),
      PAL(SIX, { id: '' }),
      PAL(SIX, { id: 'x'.repeat(30), name: 'ğ'.repeat(30) }),
      PAL(SIX, { id: 'noName', name: '' }),
      PAL(SIX, { id: 'numName', name: 42 }),
      null,
    ],
  }).pals;
  assert.deepEqual(pals.map((x) => [x.id, x.name]), [
    ['p1', 'Benim'], ['x'.repeat(24), 'ğ'.repeat(24)], ['noName', 'Paletim'], ['numName', 'Paletim'],
  ]);
  assert.deepEqual(pals[0].colors, SIX.map((c) => c.toUpperCase()));

  const many = load({ v: 1, pals: Array.from({ length: 25 }, (_, i) => PAL(SIX, { id: `p${i}` })) }).pals;
  assert.deepEqual(many.map((x) => x.id), Array.from({ length: 20 }, (_, i) => `p${i}`));
});

test('ballSource and effColors: a known preset or personal palette lays its colours over the palette', () => {
  const p = page();
  const src = (b) => p.json(`ballSource(${JSON.stringify(b)})`);
  assert.equal(src({ mode: 'theme', id: null }), null);
  assert.equal(src({ mode: 'preset', id: 'gone' }), null);
  assert.equal(src({ mode: 'custom', id: 'gone', pals: [] }), null);
  assert.deepEqual(src({ mode: 'preset', id: 'mono' }), {
    colors: ['#FFFFFF', '#000000', '#C6C6C6', '#5E5E5E', '#2E2E2E', '#919191'],
    names: ['Beyaz', 'Siyah', 'Açık gri', 'Orta gri', 'Antrasit', 'Gümüş gri'],
    label: 'Monokrom',
  });
  assert.deepEqual(src({ mode: 'custom', id: 'p1', pals: [PAL(['#FF0000', '#00C800', '#0000FF', '#FFFFFF', '#8B4513', '#808080'])] }), {
    colors: ['#FF0000', '#00C800', '#0000FF', '#FFFFFF', '#8B4513', '#808080'],
    names: ['Kırmızı', 'Yeşil', 'Mavi', 'Beyaz', 'Kahverengi', 'Gri'],
    label: 'Benim',
    custom: true,
  });
  // Copies: changing what ballSource gave leaves the preset alone.
  p.run('BALLS = { v: 1, mode: "preset", id: "cvd", marks: "on", pals: [] }; ballSource().colors[0] = "#000000";');
  assert.equal(p.run('BALL_PRESETS[18].colors[0]'), '#0072B2');
  assert.deepEqual(p.json('effColors(palById("th_court")).colors'), p.json('BALL_PRESETS[18].colors'));
  p.run('BALLS.mode = "theme"');
  assert.deepEqual(p.json('effColors(palById("th_court"))'), p.json('({ colors: palById("th_court").colors, names: palById("th_court").names })'));
  assert.deepEqual(p.json('effColors(null).colors'), p.json('PALETTES[0].colors'));
});

test('ballMarksOn: marks follow the switch unless two colours in play are the same', () => {
  const p = page();
  p.run('BALLS.marks = "off"');
  assert.equal(p.run('ballMarksOn()'), false);
  p.run('COLORS.splice(0, 6, ...Array(6).fill("#3D9BF0"))');
  assert.equal(p.run('ballMarksOn()'), true, 'six equal colours force the marks');
  p.run('COLORS.splice(0, 6, ...PALETTES[0].colors)');
  assert.equal(p.run('ballMarksOn()'), false);
  p.run('BALLS.marks = "on"');
  assert.equal(p.run('ballMarksOn()'), true);
});

test('the open rule: no unlock and no lock is open; items open item palettes; achievements or items open the five', () => {
  const cases = [
    [{}, { vivid: true, pastel: true, sunset: false, icecream: false, streak: false, gone: false }],
    [{ life: { ach: { score1000: 1 } } }, { sunset: true, sea: false }],
    [{ tro: { unlocked: { 'pal:sunset': true, 'pal:icecream': true, 'pal:streak': 'yes' } } }, { sunset: true, icecream: true, streak: false, ocean: false }],
    [{ adminAll: true }, { sunset: true, streak: true, th_galaxy: true, gone: false }],
  ];
  for (const [globals, want] of cases) {
    const p = page({}, globals);
    for (const [id, open] of Object.entries(want)) assert.equal(p.run(`palOpen(${JSON.stringify(id)})`), open, `${JSON.stringify(globals)} ${id}`);
  }
  // Before the live record exists, the stored one is read.
  const q = page({ 'zuvra.trophy': JSON.stringify({ unlocked: { 'pal:ocean': true } }) });
  assert.equal(q.run('palOpen(palById("ocean"))'), true);
});

test('start-up choice: the one-time move off "pastel", locked palettes without their item, storage failures', () => {
  const trophy = (ids) => JSON.stringify({ unlocked: Object.fromEntries(ids.map((i) => [`pal:${i}`, true])) });
  const cases = [
    // stored, expected palId, expected zuvra.palette afterwards
    [{}, 'vivid', 'vivid'],
    [{ 'zuvra.palette': 'pastel' }, 'vivid', 'vivid'],
    [{ 'zuvra.palette': 'pastel', 'zuvra.palV2': '1' }, 'pastel', 'pastel'],
    [{ 'zuvra.palette': 'sea' }, 'sea', 'sea'],
    [{ 'zuvra.palette': 'icecream', 'zuvra.palV2': '1' }, 'vivid', 'icecream'],
    [{ 'zuvra.palette': 'icecream', 'zuvra.palV2': '1', 'zuvra.trophy': trophy(['icecream']) }, 'icecream', 'icecream'],
    [{ 'zuvra.palette': 'icecream', 'zuvra.palV2': '1', 'zuvra.trophy': '{broken' }, 'vivid', 'icecream'],
    [{ 'zuvra.palette': 't_burger', 'zuvra.palV2': '1' }, 't_burger', 't_burger'],
  ];
  for (const [stored, want, after] of cases) {
    const p = page(stored);
    assert.equal(p.run('palId'), want, JSON.stringify(stored));
    assert.equal(p.storage.getItem('zuvra.palette'), after, JSON.stringify(stored));
    assert.equal(p.storage.getItem('zuvra.palV2'), '1');
    const pal = p.json('palById(palId) || PALETTES[0]');
    assert.deepEqual(p.json('COLORS'), pal.colors);
    assert.deepEqual(p.json('COLOR_NAMES'), pal.names);
  }
  const failing = makeStorage({ 'zuvra.palette': 'sea' });
  failing.failing = true;
  const f = loadPage({ scripts: [], files: FILES, storage: failing });
  assert.equal(f.run('palId'), 'vivid');
});

test('end of start-up: generated palettes resolve, unknown or unowned ones fall back to vivid, ball colours apply', () => {
  const gen = 'PALETTES.push({ id: "t_burger", name: "Hamburger", colors: themeColors({ h: 6, s: 0.66, l: 0.55 }), names: ["Mavi", "Kırmızı", "Sarı", "Yeşil", "Mor", "Turuncu"], lock: "inv", board: { bg: ["#FFF4E0", "#F6DEB5"] }, motif: "icons:t_burger", icons: [] })';
  const boot = (p) => p.run('runBootHooks(5); runBootHooks("14.1")');

  const owned = page({ 'zuvra.palette': 't_burger', 'zuvra.palV2': '1' }, { tro: { unlocked: { 'pal:t_burger': true } } });
  assert.deepEqual(owned.json('COLORS'), owned.json('PALETTES[0].colors'), 'vivid colours until the sets exist');
  owned.run(gen);
  boot(owned);
  assert.deepEqual(owned.json('[palId, MOTIF, COLORS[0]]'), ['t_burger', 'icons:t_burger', '#3078d5']);

  const unowned = page({ 'zuvra.palette': 't_burger', 'zuvra.palV2': '1' });
  unowned.run(gen);
  boot(unowned);
  assert.deepEqual(unowned.json('[palId, MOTIF]'), ['vivid', null]);
  assert.equal(unowned.storage.getItem('zuvra.palette'), 't_burger', 'the stored choice stays for when it opens');

  const gone = page({ 'zuvra.palette': 'zzz', 'zuvra.palV2': '1' });
  boot(gone);
  assert.equal(gone.run('palId'), 'vivid');

  // A personal palette in force: its colours over the palette's motif, from step 5 on.
  const custom = page({
    'zuvra.palette': 'th_court', 'zuvra.palV2': '1', 'zuvra.trophy': JSON.stringify({ unlocked: { 'pal:th_court': true } }),
    'zuvra.balls': JSON.stringify({ v: 1, mode: 'custom', id: 'p1', marks: 'off', pals: [PAL(SIX)] }),
  });
  custom.run('runBootHooks(5)');
  assert.deepEqual(custom.json('[COLORS, MOTIF, BALLS.marks]'), [SIX.map((c) => c.toUpperCase()), 'sport', 'off']);
  custom.run('runBootHooks("14.1")');
  assert.deepEqual(custom.json('COLOR_NAMES'), ['Kırmızı', 'Yeşil', 'Mavi', 'Sarı', 'Pembe', 'Turkuaz']);
});

test('applyPalette makes a palette current and stores it; a personal palette keeps its colours and takes the motif', () => {
  const calls = [];
  const spy = (name) => () => calls.push(name);
  const p = page({ 'zuvra.palV2': '1' }, {
    buildSprites: spy('buildSprites'), dropCaches: spy('dropCaches'), invalidate: spy('invalidate'),
    updateHUD: spy('updateHUD'), applyLook: spy('applyLook'),
  });
  p.run('runBootHooks(5)');
  p.run('applyPalette("th_stadium")');
  assert.deepEqual(p.json('[palId, MOTIF, COLORS[3], COLOR_NAMES[3]]'), ['th_stadium', 'sport', '#F2F2F2', 'Voleybol']);
  assert.equal(p.storage.getItem('zuvra.palette'), 'th_stadium');
  assert.deepEqual(calls, ['buildSprites', 'dropCaches', 'invalidate', 'updateHUD'], 'no look before the collection is ready');
  p.run('applyPalette("no-such")');
  assert.equal(p.run('palId'), 'vivid');

  p.run(`BALLS = { v: 1, mode: 'custom', id: 'p1', marks: 'on', pals: [${JSON.stringify(PAL(SIX.map((c) => c.toUpperCase())))}] }`);
  p.run('applyPalette("th_cats")');
  assert.deepEqual(p.json('[palId, MOTIF, COLORS[0], palName()]'), ['th_cats', 'cat', '#FF0000', 'Kediler']);
  p.run('BALLS.mode = "theme"; ballApplyNow()');
  assert.deepEqual(p.json('[palId, COLORS[0]]'), ['th_cats', '#5A8FD8']);
});

test('palById: palettes appended between lookups are found, the first of an id wins, a shortened list is read again', () => {
  const p = page();
  assert.equal(p.run('palById("vivid").id'), 'vivid');
  assert.equal(p.run('palById("t_new")'), null);
  p.run('PALETTES.push({ id: "t_new", n: 1 }, { id: "t_new", n: 2 }, { id: "vivid", n: 3 })');
  assert.equal(p.run('palById("t_new").n'), 1);
  assert.equal(p.run('palById("vivid").n'), undefined, 'a later palette never shadows an earlier one');
  p.run('PALETTES.length = 1; PALETTES.push({ id: "t_other" })');
  assert.equal(p.run('palById("t_other").id'), 't_other');
  p.run('PALETTES.length = 1');
  assert.equal(p.run('palById("t_new")'), null, 'a palette taken off the list is gone');
  assert.equal(p.run('palById(7)'), null);
});
