// The collection's data: the written sets, the generated themes (validated field by field against
// the vocabularies and ranges they may use) and what the expansion derives from them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from '../../lib/paths.mjs';
import { dictionary } from '../progress/helpers.mjs';
import { setsPage } from './sets-kit.mjs';

const here = (f) => join(ROOT, 'test/page/cosmetics', f);
const REF = readFileSync(here('themes-ref.txt'), 'utf8').trim().split('\n').map((l) => l.split('|'));
const ICON_NAMES = readFileSync(here('icon-names.txt'), 'utf8').trim().split(/\s+/);
const UNUSED_ICONS = ['cat', 'flute', 'maple', 'matryoshka', 'pumpkin'];
const DECOS = ['dots', 'crumbs', 'stripes', 'tiles', 'facets', 'checks', 'field', 'wood', 'bokeh', 'grooves', 'beams', 'grid', 'nebula', 'paws', 'embers', 'petals', 'leaves', 'snow', 'waves', 'bats', 'confetti', 'rays'];
const PATTERNS = ['dots', 'stripes', 'tiles', 'checks', 'field', 'wood', 'bokeh', 'grooves', 'beams', 'grid', 'stars', 'paws', 'scales', 'facets', 'petals', 'leaves', 'snow', 'waves', 'bats', 'confetti', 'rays'];
const RINGS = ['dash', 'beads', 'double', 'thick', 'neon'];
const BURSTS = ['petals', 'shock', 'splash', 'confetti', 'stars', 'rays', 'flash', 'fire', 'goal'];
const PERC = ['crunch', 'drum', 'thud', 'chime', 'coin', 'zap', 'bell', 'drop', 'spooky'];
const RAR = { c: 'common', r: 'rare', e: 'epic', l: 'legend' };

const page = setsPage();
const THEMES = page.json('THEMES2');
const SETS = page.json('SETS');
const byId = Object.fromEntries(SETS.map((s) => [s.id, s]));

// CIELAB lightness of "#rrggbb".
function lightness(hex) {
  const lin = (v) => { const c = v / 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  const n = parseInt(hex.slice(1), 16);
  const y = 0.2126 * lin((n >> 16) & 255) + 0.7152 * lin((n >> 8) & 255) + 0.0722 * lin(n & 255);
  return 116 * (y > 0.008856 ? Math.cbrt(y) : 7.787 * y + 16 / 116) - 16;
}

test('300 sets, 2,400 parts, 312 palettes; the written sets in order with their own fields', () => {
  assert.deepEqual(page.json('[SETS.length, PART_SET.size, SET_BY_ID.size, PALETTES.length, new Set(SETS.map((s) => s.pal)).size]'), [300, 2400, 300, 312, 300]);
  assert.deepEqual(SETS.slice(0, 29).map((s) => s.id), ['fruit', 'bakery', 'cookie', 'spice', 'fastfood', 'jersey', 'stadium', 'court', 'disco', 'vinyl',
    'concert', 'jazz', 'retro', 'faces', 'galaxy', 'cats', 'dragon', 'crystal', 'istanbul', 'sakura', 'autumn', 'winter', 'garden', 'deep',
    'halloween', 'newyear', 'birthday', 'neon', 'champ']);
  assert.deepEqual(byId.fruit, {
    id: 'fruit', cat: 'Yemek', name: 'Meyve Bahçesi', rar: 'common', pal: 'th_fruit',
    bg: { c: ['#FFF8EC', '#F3E8D2'], deco: 'dots', dark: false }, ring: { st: 'dash', c: '#E2A13A' }, pop: 'leaf', burst: 'splash',
    aura: { t: 'zuvra', g: 'leaf', c: '#5DBB4A' }, sfx: { perc: 'crunch' }, menu: { c: ['#FFF7E8', '#FDE7C4'], pat: 'dots' }, reward: { gold: 300 },
  });
  assert.deepEqual([byId.galaxy.aura, byId.galaxy.bg, byId.galaxy.rar, byId.galaxy.reward], [{ t: 'galaxy' }, { c: ['#2B2350', '#0C0A1F'], deco: 'nebula', dark: true }, 'legend', { gold: 1500 }]);
  assert.deepEqual([byId.champ.exclusive, byId.champ.pal, byId.champ.bg.c, byId.champ.reward.gold, byId.dragon.sfx, byId.spice.aura], [true, 'streak', ['#FFF6DA', '#F2D98A'], 2000, { perc: 'thud', shift: -9 }, { t: 'sparkle', c: '#E1A73A' }]);
  assert.equal(SETS.filter((s) => s.exclusive).length, 1);
  // The other written sets take their palette's backdrop.
  for (const s of SETS.slice(0, 28)) assert.deepEqual(s.bg.c, page.json(`palById(${JSON.stringify(s.pal)}).board.bg`), s.id);
});

test('the generated themes keep the fixed ids, categories, names and rarities in order', () => {
  assert.deepEqual(THEMES.map((t) => [t[0], t[1], t[2], t[3]]), REF.map((r) => [r[0], r[1], r[2], RAR[r[3]]]));
  const count = (r) => THEMES.filter((t) => t[3] === r).length;
  assert.deepEqual(['common', 'rare', 'epic', 'legend'].map(count), [98, 117, 50, 6]);
  assert.deepEqual(page.json('SETS.slice(29).map((s) => s.id)'), THEMES.map((t) => t[0]));
  const cats = [...new Set(SETS.map((s) => s.cat))];
  assert.deepEqual(cats.filter((c) => !page.json('SET_CATS').includes(c)), page.json('SET_CATS_MORE'));
});

test('the six written tuples come out exactly', () => {
  const T = (i) => THEMES[i];
  assert.deepEqual(T(0), ['burger', 'Yemek', 'Hamburger', 'rare', ['burger', 'cheese', 'tomato', 'lettuce', 'ketchup', 'fry'], { h: 6, s: 0.66, l: 0.55 }, ['#FFF4E0', '#F6DEB5'], 'checks', 0, 'thick', 'splash', 'crunch', 'checks']);
  assert.deepEqual(T(3), ['ramen', 'Yemek', 'Ramen', 'rare', ['ramen', 'noodles', 'eggHalf', 'naruto', 'chopsticks', 'steam'], { h: 10, s: 0.6, l: 0.5 }, ['#3B2A24', '#1B120F'], 'bokeh', 1, 'neon', 'flash', 'drop', 'bokeh']);
  assert.deepEqual(T(45), ['formula', 'Spor', 'Formula Yarışı', 'epic', ['raceCar', 'checkFlag', 'tire', 'helmet', 'trophy', 'stopwatch'], { h: 2, s: 0.72, l: 0.5 }, ['#3A3D45', '#1A1C21'], 'grid', 1, 'neon', 'rays', 'zap', 'checks']);
  assert.deepEqual(T(117), ['ladybugs', 'Hayvanlar', 'Uğur Böcekleri', 'common', ['ladybug', 'leaf', 'flower', 'sun', 'drop', 'star'], { h: 0, s: 0.62, l: 0.55 }, ['#EEF7E6', '#CFE6BE'], 'leaves', 0, 'dots', 'petals', 'chime', 'dots']);
  assert.deepEqual(T(222), ['awardNight', 'Sinema', 'Ödül Gecesi', 'legend', ['awardStatue', 'trophy2', 'filmStar', 'envelope', 'spotlight', 'tie'], { h: 36, s: 0.66, l: 0.5 }, ['#1E1A10', '#0A0804'], 'rays', 1, 'neon', 'goal', 'bell', 'rays']);
  assert.deepEqual(T(227), ['silentFilm', 'Sinema', 'Sessiz Film', 'rare', ['mustache', 'fedora', 'filmReel', 'projector', 'clapper', 'theaterMask'], { h: 0, s: 0, l: 0.55 }, ['#E2E2E2', '#B8B8B8'], 'grooves', 0, 'double', 'petals', 'chime', 'grooves']);
});

test('every tuple stays inside its vocabularies and ranges', () => {
  const bad = [];
  const ids = new Set(SETS.slice(0, 29).map((s) => s.id));
  const used = new Map();
  THEMES.forEach((t, i) => {
    const [id, , , , icons, mood, bg, deco, dark, ring, burst, perc, pat] = t;
    const err = (what) => bad.push(`${i} ${id}: ${what}`);
    if (ids.has(id)) err('id repeats');
    ids.add(id);
    if (icons.length !== 6 || new Set(icons).size !== 6) err(`icons ${icons}`);
    for (const n of icons) {
      if (!ICON_NAMES.includes(n) || UNUSED_ICONS.includes(n)) err(`icon ${n}`);
      used.set(n, (used.get(n) || 0) + 1);
    }
    if (!(mood.h >= -60 && mood.h <= 40 && mood.s >= 0 && mood.s <= 0.8 && mood.l >= 0.42 && mood.l <= 0.68)) err(`mood ${JSON.stringify(mood)}`);
    if (bg.length !== 2 || !bg.every((c) => /^#[0-9A-F]{6}$/.test(c))) err(`background ${bg}`);
    // Light backgrounds get dark ink and the reverse, so the decoration always shows.
    else if (dark === 1 ? !bg.every((c) => lightness(c) <= 50) : !bg.every((c) => lightness(c) >= 70)) err(`background ${bg} for dark ${dark}`);
    if (dark !== 0 && dark !== 1) err(`dark ${dark}`);
    if (!DECOS.includes(deco)) err(`decoration ${deco}`);
    if (!RINGS.includes(ring) && ring !== 'dots') err(`ring ${ring}`);
    if (!BURSTS.includes(burst)) err(`burst ${burst}`);
    if (!PERC.includes(perc)) err(`percussion ${perc}`);
    if (!PATTERNS.includes(pat)) err(`menu pattern ${pat}`);
  });
  assert.deepEqual(bad, []);
  assert.deepEqual(THEMES.filter((t) => t[9] === 'dots').length, 2);
  assert.deepEqual(ICON_NAMES.filter((n) => !used.has(n)).sort(), UNUSED_ICONS);
  // Every word of each vocabulary is worn by some set, so the review sheets show all of them.
  const worn = (f) => new Set(SETS.map(f));
  assert.deepEqual(DECOS.filter((w) => !worn((s) => s.bg.deco).has(w)), []);
  assert.deepEqual(BURSTS.filter((w) => !worn((s) => s.burst).has(w)), []);
  assert.deepEqual(PERC.filter((w) => !worn((s) => s.sfx.perc).has(w)), []);
  assert.deepEqual(PATTERNS.filter((w) => !worn((s) => s.menu.pat).has(w)), []);
});

test('derived colours, rings, auras, menus and sound shifts of the generated sets', () => {
  const pick = (id) => { const s = byId[id]; return { colors: page.json(`palById('t_${id}').colors`), ring: s.ring.c, aura: s.aura.c, menu: s.menu.c, shift: s.sfx.shift }; };
  assert.deepEqual(pick('burger'), { colors: ['#3078d5', '#d84146', '#edd750', '#38d672', '#9530d5', '#d88241'], ring: 'rgb(194,59,63)', aura: '#3078d5', menu: ['rgb(255,247,233)', '#F6DEB5'], shift: -6 });
  assert.deepEqual(pick('ramen'), { colors: ['#2f6abc', '#cc3336', '#e4d03f', '#31c469', '#882fbc', '#cc7833'], ring: '#882fbc', aura: '#31c469', menu: ['#f4f6fa', '#dde2ee'], shift: -4 });
  // A saturation under 0.6 is raised: the grey film still gets colours.
  assert.equal(page.json("palById('t_silentFilm').colors")[1], page.json("hslHex(356, 0.6, 0.55)"));
  const p = page.json("palById('t_sushi')");
  assert.deepEqual([p.lock, p.theme, p.motif, p.icons, p.names, p.board.bg], ['inv', 'Yemek', 'icons:t_sushi', THEMES[2][4], ['Mavi', 'Kırmızı', 'Sarı', 'Yeşil', 'Mor', 'Turuncu'], ['#1F2A30', '#0E1519']]);
  for (const s of SETS.slice(29)) {
    assert.equal(s.sfx.shift >= -6 && s.sfx.shift <= 6, true, s.id);
    assert.deepEqual([s.pop, s.aura.t, s.reward.gold], ['icon', 'icon', { common: 300, rare: 500, epic: 800, legend: 1500 }[s.rar]], s.id);
  }
});

test('part ids, names and kinds; the galaxy aura stays the one box item with its own name', () => {
  const p = page;
  assert.deepEqual(p.json("setParts(SET_BY_ID.get('fruit'))"), ['pal:th_fruit', 'bg_fruit', 'ring_fruit', 'pop_fruit', 'burst_fruit', 'aura_fruit', 'sfx_fruit', 'menu_fruit']);
  assert.deepEqual(p.json("setParts(SET_BY_ID.get('burger')).slice(0, 2)"), ['pal:t_burger', 'bg_burger']);
  assert.deepEqual(p.json("['pal:t_x', 'bg_fruit', 'ring_glow', 'plain'].map(partKind)"), ['pal', 'bg', 'ring', 'plain']);
  assert.deepEqual(p.json("['pal:th_fruit', 'bg_fruit', 'ring_glow', 'aura_galaxy'].map(isSetPart)"), [false, true, false, true]);
  assert.deepEqual(p.json("['bg_fruit', 'pal:t_burger', 'sfx_champ', 'aura_galaxy', 'ring_glow'].map(partName)"),
    ['Meyve Bahçesi arka planı', 'Hamburger topları', 'Şampiyonluk Kupaları sesleri', 'Galaksi', 'ring_glow']);
  assert.deepEqual(p.json("PART_META.get('aura_galaxy')"), { kind: 'aura', name: 'Galaksi', desc: 'Merkezde dönen renkli sarmal', set: 'galaxy' });
  assert.equal(p.json("rewardName('menu_jazz')"), 'Caz Kulübü menüsü');
});

test('every name, category, kind text and champion text of the collection has its English', () => {
  const dict = dictionary();
  const texts = page.json(`[...SETS.map((s) => s.name), ...SETS.map((s) => s.cat), ...Object.values(PART_LABEL), ...Object.values(KIND_SUFFIX),
    ...CHAMP_SOURCES.map((c) => c.text), 'Set tamamlandı!', 'Harika', 'altın', 'GOL!']`);
  const missing = [...new Set(texts)].filter((t) => typeof dict[t] !== 'string' || !dict[t]);
  assert.deepEqual(missing, []);
});
