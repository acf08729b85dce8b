// Colour arithmetic of the cosmetics: distinctness check, colour names, colour-blind simulation and
// the colours of generated palettes, with the exact values the game's content depends on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage } from '../../lib/page-vm.mjs';

const FILES = ['page/board/color.js', 'page/cosmetics/colors.js', 'page/cosmetics/palettes.js'];
const page = (globals) => loadPage({ scripts: [], files: FILES, globals });
const p = page();
const check = (list) => p.json(`ballCheck(${JSON.stringify(list)})`);
const preset = (id) => p.json(`BALL_PRESETS.find((x) => x.id === ${JSON.stringify(id)}).colors`);
const palette = (id) => p.json(`palById(${JSON.stringify(id)}).colors`);

test('ballCheck: the colour-blind preset passes, sunset is close at 2-5, pastel colour-blind close at 2-5, mono clears both', () => {
  const cvd = check(preset('cvd'));
  assert.deepEqual([cvd.same, cvd.close, cvd.cvdClose], [false, false, false]);

  const sunset = check(palette('sunset'));
  assert.deepEqual(sunset.pair, [2, 5]);
  assert.ok(sunset.min >= 6 && sunset.min < 18, `sunset ${sunset.min}`);
  assert.deepEqual([sunset.same, sunset.close], [false, true]);

  const pastel = check(palette('pastel'));
  assert.deepEqual([pastel.close, pastel.cvdClose, pastel.cpair], [false, true, [2, 5]]);

  const mono = check(preset('mono'));
  assert.ok(mono.min > 18.9 && mono.min < 19, `mono ${mono.min}`);
  assert.deepEqual([mono.same, mono.close, mono.pair], [false, false, [1, 4]]);
});

test('ballCheck: equal colours are the same; ties keep the earlier pair; rgb() text counts as its colour', () => {
  const six = check(Array(6).fill('#3D9BF0'));
  assert.deepEqual([six.min, six.pair, six.cvd, six.cpair, six.same], [0, [0, 1], 0, [0, 1], true]);
  // Two equal pairs: (1, 3) comes before (2, 4) in the i-outer, j-inner walk.
  const tie = check(['#000000', '#FF0000', '#00FF00', '#FF0000', '#00FF00']);
  assert.deepEqual(tie.pair, [1, 3]);
  const mixed = check(['rgb(61,155,240)', '#3D9BF0', '#FF6B5E']);
  assert.deepEqual([mixed.min, mixed.pair], [0, [0, 1]]);
  const none = check([]);
  assert.deepEqual([none.min, none.pair, none.same], [1e9, null, false]);
});

test('colorName by lightness, hue and the brown band; ties go to red, the hue remainder keeps its sign', () => {
  const cases = [
    [[139, 69, 19], 'Kahverengi'],
    [[255, 255, 255], 'Beyaz'],
    [[230, 230, 240], 'Beyaz'],
    [[128, 128, 128], 'Gri'],
    [[200, 200, 215], 'Gri'],
    [[20, 20, 30], 'Siyah'],
    [[255, 0, 0], 'Kırmızı'],
    [[255, 0, 40], 'Kırmızı'], // hue −9.4° before the turn: red, not pink
    [[255, 0, 128], 'Pembe'],
    [[255, 0, 255], 'Pembe'],
    [[255, 255, 0], 'Sarı'], // red and green both at the top: red's formula, 60°
    [[255, 128, 0], 'Turuncu'],
    [[0, 200, 0], 'Yeşil'],
    [[0, 200, 200], 'Turkuaz'],
    [[0, 0, 255], 'Mavi'],
    [[130, 0, 255], 'Mor'],
    [[200, 160, 20], 'Sarı'], // l 0.43 sits just above the brown band (l < 0.42)
  ];
  for (const [rgb, want] of cases) {
    assert.equal(p.run(`colorName("rgb(${rgb})")`), want, rgb.join(','));
    const hex = `#${rgb.map((v) => v.toString(16).padStart(2, '0')).join('')}`;
    assert.equal(p.run(`colorName("${hex}")`), want, hex);
  }
});

test('colorName translates the eight hue names when made, and leaves the four others to where they are shown', () => {
  const en = { Mavi: 'Blue', Kırmızı: 'Red', Beyaz: 'White', Kahverengi: 'Brown' };
  const q = page({ __t: (s) => en[s] || s });
  assert.equal(q.run('colorName("#0000FF")'), 'Blue');
  assert.equal(q.run('colorName("#FF0000")'), 'Red');
  assert.equal(q.run('colorName("#FFFFFF")'), 'Beyaz');
  assert.equal(q.run('colorName("#8B4513")'), 'Kahverengi');
});

test('cvdHex multiplies the plain channels, rounds half up and clamps; hexLab has white at L 100', () => {
  assert.equal(p.run('cvdHex("#FF0000", "p")'), '#918e00');
  assert.equal(p.run('cvdHex("#FF0000", "d")'), '#9fb300'); // 0.7 × 255 = 178.5 → 179
  assert.equal(p.run('cvdHex("#FFFFFF", "p")'), '#ffffff');
  assert.equal(p.run('cvdHex("rgb(0,0,255)", "d")'), '#0000b3');
  assert.throws(() => p.run('cvdHex("#FF0000", "t")'), /unknown type/);
  const [L, a, b] = p.json('hexLab("#FFFFFF")');
  assert.ok(Math.abs(L - 100) < 0.01 && Math.abs(a) < 0.02 && Math.abs(b) < 0.02, `${L} ${a} ${b}`);
  assert.deepEqual(p.json('hexLab("#000000")'), [0, 0, 0]);
  const red = p.json('hexLab("#FF0000")').map((v) => Math.round(v * 10) / 10);
  assert.deepEqual(red, [53.2, 80.1, 67.2]);
});

test('hexOk accepts exactly "#" and six hexadecimal digits', () => {
  for (const ok of ['#3D9BF0', '#abcdef', '#000000']) assert.equal(p.run(`hexOk(${JSON.stringify(ok)})`), true, ok);
  for (const bad of ['#FFF', '3D9BF0', '#3D9BF0 ', '#GGGGGG', 'rgb(1,2,3)', '#3D9BF00']) assert.equal(p.run(`hexOk(${JSON.stringify(bad)})`), false, bad);
  assert.equal(p.run('hexOk(null)'), false);
});

test('themeColors: the first generated sets\' colours, the floor of saturation and the lightness band', () => {
  assert.deepEqual(p.json('themeColors({ h: 6, s: 0.66, l: 0.55 })'), ['#3078d5', '#d84146', '#edd750', '#38d672', '#9530d5', '#d88241']);
  assert.deepEqual(p.json('themeColors({ h: 10, s: 0.6, l: 0.5 })'), ['#2f6abc', '#cc3336', '#e4d03f', '#31c469', '#882fbc', '#cc7833']);
  // s 0 rises to 0.6, l 0.9 falls to 0.6; index 2 takes S + 0.15 and its +0.07 offset.
  const pale = p.json('themeColors({ h: 0, s: 0, l: 0.9 })');
  assert.equal(pale[0], p.run('hslHex(212, 0.6, 0.56)'));
  assert.equal(pale[2], p.run('hslHex(50, 0.75, 0.67)'));
  // The hue shift is clamped to ±60 before the 0.3 factor; an absent one is 0.
  assert.deepEqual(p.json('themeColors({ h: 100, s: 0.7, l: 0.5 })'), p.json('themeColors({ h: 60, s: 0.7, l: 0.5 })'));
  assert.deepEqual(p.json('themeColors({ s: 0.7, l: 0.5 })'), p.json('themeColors({ h: 0, s: 0.7, l: 0.5 })'));
});

test('hslHex brings any hue into one turn and writes lower-case hex', () => {
  assert.equal(p.run('hslHex(0, 1, 0.5)'), '#ff0000');
  assert.equal(p.run('hslHex(120, 1, 0.5)'), '#00ff00');
  assert.equal(p.run('hslHex(240, 1, 0.25)'), '#000080');
  assert.equal(p.run('hslHex(-148, 0.6, 0.5)'), p.run('hslHex(212, 0.6, 0.5)'));
  assert.equal(p.run('hslHex(572, 0.6, 0.5)'), p.run('hslHex(212, 0.6, 0.5)'));
  assert.equal(p.run('hslHex(30, 0, 0.5)'), '#808080');
});
