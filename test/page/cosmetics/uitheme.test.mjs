// Interface themes: the table, readable text in every authored theme, the open rule, the one-time
// migration, buying through the wallet's pending items, and the miniature.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';

const FILES = [
  'page/host/hooks.js', 'page/board/color.js',
  'page/cosmetics/colors.js', 'page/cosmetics/palettes.js', 'page/cosmetics/balls.js', 'page/cosmetics/current.js',
  'page/cosmetics/uitheme.js',
];

// A page with a trophy record (progression's, whose stores are counted) and, when given, a
// wallet shaped like the real one.
function page({ stored = {}, unlocked = {}, equip = {}, gold = null, dark = false } = {}) {
  const p = loadPage({
    scripts: ['trophies'], files: FILES, storage: makeStorage(stored),
    globals: { matchMedia: (q) => ({ matches: q.includes('dark') && dark }) },
  });
  p.run(`tro = { v: 1, unlocked: ${JSON.stringify(unlocked)}, equip: ${JSON.stringify(equip)} };
    var troSaves = 0; saveTro = function () { troSaves++; };
    var adminAll = false;`);
  if (gold !== null) {
    p.run(`var Wallet = { st: { gold: ${gold}, spent: 10, pend: [], log: [] }, saves: 0,
      log(why, g, box, item) { this.st.log.push({ why, gold: g, box, item }); },
      save() { this.saves++; },
      flushPend() { for (const id of this.st.pend) tro.unlocked[id] = true; saveTro(); this.st.pend = []; this.save(); } };`);
  }
  return p;
}

const lum = (hex) => {
  const n = parseInt(hex.slice(1), 16);
  const ch = [(n >> 16) & 255, (n >> 8) & 255, n & 255].map((v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * ch[0] + 0.7152 * ch[1] + 0.0722 * ch[2];
};
const contrast = (a, b) => {
  const [x, y] = [lum(a), lum(b)].sort((m, n) => n - m);
  return (x + 0.05) / (y + 0.05);
};

test('sixteen themes in order with their prices, rarities, tones and the given key colours', () => {
  const p = page();
  const list = p.json('UI_THEMES');
  assert.deepEqual(list.map((t) => t.id), ['glass', 'light', 'auto', 'dark', 'minimal', 'oled', 'lavender', 'sand', 'neon', 'night', 'forest', 'ocean', 'sunset', 'candy', 'galaxy', 'gold']);
  const row = (id) => { const t = list.find((x) => x.id === id); return [t.name, t.free ? 'free' : t.price, t.rar, t.dark, t.v.bg, t.v.surface, t.v.ink, t.v.accent, t.v.shade]; };
  assert.deepEqual(row('glass'), ['ZÜVRA Cam', 'free', 'common', true, '#0b0e14', '#151a24', '#f6f4f1', '#ff5a36', '0,0,0']);
  assert.deepEqual(row('light'), ['Aydınlık', 'free', 'common', false, '#F8F6F0', '#FFFFFF', '#292B30', '#FF7A45', '41,43,48']);
  assert.deepEqual(row('neon'), ['Neon Gece', 2500, 'epic', true, '#0B0E19', '#141A2C', '#E8F4FF', '#14D6E8', '0,0,0']);
  assert.deepEqual(row('candy'), ['Şeker Dünyası', 2500, 'epic', false, '#FFF0F6', '#FFFBFD', '#3D2237', '#F2589A', '61,34,55']);
  assert.deepEqual(row('gold'), ['Altın', 5000, 'legend', true, '#17140D', '#221E14', '#F6EEDA', '#E3B341', '0,0,0']);
  assert.deepEqual(list.filter((t) => t.free).map((t) => t.id), ['glass', 'light', 'auto', 'dark', 'minimal', 'oled']);
  assert.deepEqual(list.find((t) => t.id === 'glass').v, {
    bg: '#0b0e14', surface: '#151a24', surface2: '#1c2230', line: '#272e3d', line2: '#343c4e', ink: '#f6f4f1', muted: '#9aa3b2', faint: '#848d9c',
    accent: '#ff5a36', 'accent-d': '#e0431f', 'accent-soft': '#3a1a12', good: '#34d399', bad: '#f87171', gold: '#fbbf24', 'on-ink': '#0b0f19', 'on-accent': '#ffffff', shade: '0,0,0',
  });
  assert.ok(list.find((t) => t.id === 'auto').auto);
});

test('every theme reads: its text colours 4.5:1 on the surfaces they are put on, the toast on ink, dark themes with light ink', () => {
  const list = page().json('UI_THEMES').filter((t) => !t.auto);
  const low = [];
  const behind = ['bg', 'surface', 'surface2', 'accent-soft'];
  for (const t of list) {
    const v = t.v;
    for (const k of Object.keys(v)) if (k !== 'shade') assert.match(v[k], /^#[0-9a-fA-F]{6}$/, `${t.id} ${k}`);
    assert.match(v.shade, /^\d{1,3},\d{1,3},\d{1,3}$/, t.id);
    assert.equal(lum(v.ink) > lum(v.bg), t.dark, `${t.id}: ${t.dark ? 'dark with light ink' : 'light with dark ink'}`);
    const pairs = [...behind.flatMap((b) => [['ink', b], ['muted', b]]), ['on-ink', 'ink']];
    // The glass theme paints its buttons, soft buttons and links with its own glass colours; in
    // every other theme the accent's text (links, "Değiştir", soft buttons) and the buttons' label
    // are palette colours. A button's 15-18 px bold label is not large text: 4.5:1 there too.
    if (t.id !== 'glass') pairs.push(...behind.map((b) => ['accent-d', b]), ['on-accent', 'accent']);
    for (const [a, b] of pairs) {
      const c = contrast(v[a], v[b]);
      if (c < 4.5) low.push(`${t.id}: ${a} on ${b} ${c.toFixed(2)}`);
    }
  }
  assert.deepEqual(low, []);
});

test('gold, green and red as text: 4.5:1 on the surfaces and on the fill\'s own tint, the fills themselves unchanged', () => {
  const p = page();
  const rows = p.json('UI_THEMES.filter((t) => !t.auto).map((t) => [t.id, t.v, uiTextTones(t)])');
  // The fill at 16 % over the surface: the chips that carry the text (the editor's message, "+0").
  const tint = (hex, over) => '#' + [0, 2, 4].map((i) => Math.round(parseInt(hex.substr(1 + i, 2), 16) * 0.16
    + parseInt(over.substr(1 + i, 2), 16) * 0.84).toString(16).padStart(2, '0')).join('');
  const low = [];
  for (const [id, v, tones] of rows) {
    for (const k of ['gold', 'good', 'bad']) {
      assert.match(tones[k], /^#[0-9a-fA-F]{6}$/, `${id} ${k}`);
      for (const [name, ground] of [['bg', v.bg], ['surface', v.surface], ['surface2', v.surface2], ['its tint', tint(v[k], v.surface)]]) {
        const c = contrast(tones[k], ground);
        if (c < 4.5) low.push(`${id}: ${k} text ${tones[k]} on ${name} ${c.toFixed(2)}`);
      }
    }
  }
  assert.deepEqual(low, []);
  const light = rows.find(([id]) => id === 'light')[1];
  assert.deepEqual([light.gold, light.good, light.bad], ['#E3A72F', '#22A06B', '#E5484D']);
});

test('open rule: free themes, unlocked items, the admin mode; unknown ids never', () => {
  const p = page({ unlocked: { 'ui:neon': true } });
  assert.deepEqual(p.json(`['glass','auto','oled','neon','galaxy','nope'].map(uiOpen)`), [true, true, true, true, false, false]);
  p.run('adminAll = true');
  assert.equal(p.run(`uiOpen('galaxy')`), true);
  assert.equal(p.run(`uiOpen('nope')`), false);
});

test('the chosen theme: the equip record first, the stored key next, glass for a closed or missing one', () => {
  const cases = [
    [{ equip: { ui: 'ui:dark' }, stored: { 'zuvra.ui': 'oled', 'zuvrad.glass41': '1' } }, 'dark'],
    [{ stored: { 'zuvra.ui': 'oled', 'zuvrad.glass41': '1' } }, 'oled'],
    [{ stored: { 'zuvrad.glass41': '1' } }, 'glass'],
    [{ equip: { ui: 'ui:galaxy' }, stored: { 'zuvrad.glass41': '1' } }, 'glass'],
    [{ equip: { ui: 'ui:galaxy' }, unlocked: { 'ui:galaxy': true }, stored: { 'zuvrad.glass41': '1' } }, 'galaxy'],
    [{ equip: { ui: 'ui:light' }, stored: { 'zuvrad.glass41': '1' } }, 'light'],
  ];
  for (const [opts, want] of cases) assert.equal(page(opts).run('uiChosen()'), want, JSON.stringify(opts));
});

test('migration: a stored "light" becomes glass once; choosing light again afterwards stays', () => {
  const p = page({ equip: { ui: 'ui:light' }, stored: { 'zuvra.ui': 'light' } });
  assert.equal(p.run('uiChosen()'), 'glass');
  assert.equal(p.storage.getItem('zuvrad.glass41'), '1');
  assert.equal(p.storage.getItem('zuvra.ui'), 'glass');
  assert.equal(p.run('tro.equip.ui'), 'ui:glass');
  assert.equal(p.run('troSaves'), 1);
  assert.equal(p.run(`setUITheme('light')`), true);
  assert.equal(p.run('uiChosen()'), 'light');
  assert.equal(p.storage.getItem('zuvra.ui'), 'light');
  // Another theme is left alone, and the flag is still set.
  const q = page({ stored: { 'zuvra.ui': 'oled' } });
  assert.equal(q.run('uiChosen()'), 'oled');
  assert.equal(q.storage.getItem('zuvrad.glass41'), '1');
  // Storage that fails does not stop the theme.
  const r = page({ stored: { 'zuvra.ui': 'light' } });
  r.storage.failing = true;
  assert.equal(r.run('uiChosen()'), 'glass');
});

test('setUITheme: refused while closed; stores the choice in both places and ends a preview', () => {
  const p = page({ stored: { 'zuvrad.glass41': '1' } });
  assert.equal(p.run(`setUITheme('galaxy')`), false);
  assert.equal(p.run('tro.equip.ui'), undefined);
  p.run(`uiPreview = 'dark'`);
  assert.equal(p.run(`setUITheme('auto')`), true);
  assert.deepEqual(p.json('[tro.equip.ui, uiPreview, curUI.id]'), ['ui:auto', null, 'light']);
  assert.equal(p.storage.getItem('zuvra.ui'), 'auto');
});

test('"auto" resolves by the device: the Android host first, then the media query', () => {
  const dark = page({ dark: true });
  assert.equal(dark.run(`applyUITheme('auto').id`), 'dark');
  const light = page({ dark: false });
  assert.equal(light.run(`applyUITheme('auto').id`), 'light');
  light.run(`function androidHas(m) { return m === 'isSystemDark'; } function androidCall() { return true; }`);
  assert.equal(light.run(`applyUITheme('auto').id`), 'dark');
});

test('buying: exactly the price leaves 0 gold and unlocks through pending items; one gold short changes nothing', () => {
  const p = page({ gold: 1200 });
  assert.equal(p.run(`buyUITheme('lavender')`), 'ok');
  assert.deepEqual(p.json('[Wallet.st.gold, Wallet.st.spent, Wallet.st.pend, tro.unlocked["ui:lavender"], Wallet.st.log]'),
    [0, 1210, [], true, [{ why: 'ui', gold: -1200, box: null, item: 'ui:lavender' }]]);
  assert.equal(p.run(`buyUITheme('lavender')`), 'owned');
  const q = page({ gold: 2499 });
  assert.equal(q.run(`buyUITheme('neon')`), 'gold');
  assert.deepEqual(q.json('[Wallet.st.gold, Wallet.st.spent, Wallet.st.log.length, Wallet.saves, tro.unlocked]'), [2499, 10, 0, 0, {}]);
  assert.deepEqual(q.json(`['glass', 'auto', 'nope'].map(buyUITheme)`), ['owned', 'owned', 'owned']);
});

test('the miniature: the theme\'s colours, and for "auto" the dark half clipped over the light one', () => {
  const p = page();
  const svg = p.run(`uiThumb(uiTheme('neon'))`);
  assert.match(svg, /viewBox="0 0 72 96"/);
  assert.match(svg, /<rect width="72" height="96" rx="10" fill="#0B0E19"\/>/);
  assert.match(svg, /<rect x="10" y="46" width="52" height="11" rx="5.5" fill="#14D6E8"\/>/);
  assert.match(svg, /<circle cx="47" cy="17" r="3" fill="#3D9BF0"\/>/);
  const auto = p.run(`uiThumb(uiTheme('auto'))`);
  assert.match(auto, /<path d="M72 0L72 96L0 96Z"\/>/);
  assert.ok(auto.indexOf('#F8F6F0') < auto.indexOf('#1B1C20'), 'light drawn first, dark over it');
  assert.match(auto, /clip-path="url\(#uiAutoClip\)"/);
});
