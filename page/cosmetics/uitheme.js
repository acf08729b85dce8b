// Interface themes: the colour tokens every screen uses, and the few the board takes from them.
// A theme is owned as the item "ui:" + id and chosen in tro.equip.ui (mirrored in zuvra.ui).

// Variable order of a theme row: the twelve colours after bg, surface and ink come from here.
const UI_VAR_NAMES = ['bg', 'surface', 'surface2', 'line', 'line2', 'ink', 'muted', 'faint', 'accent',
  'accent-d', 'accent-soft', 'good', 'bad', 'gold', 'on-ink', 'on-accent', 'shade'];

// [id, name, price (0 = free), rarity, dark, variables in UI_VAR_NAMES order]
const UI_THEME_ROWS = [
  ['glass', 'ZÜVRA Cam', 0, 'common', 1, '#0b0e14 #151a24 #1c2230 #272e3d #343c4e #f6f4f1 #9aa3b2 #848d9c #ff5a36 #e0431f #3a1a12 #34d399 #f87171 #fbbf24 #0b0f19 #ffffff 0,0,0'],
  ['light', 'Aydınlık', 0, 'common', 0, '#F8F6F0 #FFFFFF #F2EFE7 #E7E3D9 #D9D4C8 #292B30 #696A66 #A6A59F #FF7A45 #B94314 #FFE8DD #22A06B #E5484D #E3A72F #FFFFFF #292B30 41,43,48'],
  ['dark', 'Karanlık', 0, 'common', 1, '#1B1C20 #26282D #303238 #383A41 #464952 #ECEDEF #A3A6AD #7E828A #FF8752 #F17946 #3D2619 #3CCB8A #F77373 #F2C04C #1B1C20 #1B1C20 0,0,0'],
  ['minimal', 'Minimal', 0, 'common', 0, '#F4F4F4 #FFFFFF #EBEBED #E2E2E5 #D1D1D6 #1C1C1E #656569 #A1A1A6 #2C2C2E #000000 #E5E5EA #248A3D #D70015 #B8860B #FFFFFF #FFFFFF 0,0,0'],
  ['oled', 'Gece Siyahı', 0, 'common', 1, '#000000 #111214 #1A1B1E #232428 #2E3035 #EDEEF0 #9C9FA6 #6F727A #FF8752 #F06F38 #2E1A10 #34D399 #F87171 #FBBF24 #000000 #000000 0,0,0'],
  ['lavender', 'Lavanta', 1200, 'rare', 0, '#F3F0FA #FFFFFF #EBE6F7 #E0D9F2 #CFC5EA #2A2340 #675E80 #A59DBF #7C4DFF #6535E8 #ECE4FF #1F9D6A #E0445A #D99A1E #FFFFFF #FFFFFF 42,35,64'],
  ['sand', 'Kum', 1200, 'rare', 0, '#F6F1E7 #FFFDF8 #EFE8DA #E6DDCB #D8CCB5 #3A2F22 #716456 #ADA190 #C2693A #A25128 #F8E6D9 #3F8F4F #C94A3C #C9911F #FFFDF8 #1A150F 58,47,34'],
  ['neon', 'Neon Gece', 2500, 'epic', 1, '#0B0E19 #141A2C #1B2339 #252E48 #313B58 #E8F4FF #95A6C2 #6A7895 #14D6E8 #0FB5C5 #0E2E3A #3CF0A0 #FF5C8A #FFD34D #0B0E19 #06121A 0,0,0'],
  ['night', 'Gece Mavisi', 1200, 'rare', 1, '#0F1A2D #182740 #1F3050 #2A3B5C #36496C #E8EEF8 #9DADC6 #70809B #5AA8FF #559CEC #16304F #43D39E #FF7B7B #F5C451 #0F1A2D #0A1424 0,0,0'],
  ['forest', 'Orman', 1200, 'rare', 0, '#EDF2E7 #FBFDF8 #E3EBDA #D8E2CC #C5D3B6 #22321E #5A6B54 #98A690 #3E9B52 #2B753C #DDF0DF #2E8B47 #C8473D #BE8E1E #FBFDF8 #192416 34,50,30'],
  ['ocean', 'Okyanus', 1200, 'rare', 0, '#E7F2F6 #FAFDFE #DCEBF1 #CFE2EA #BBD4DF #14303C #4A6672 #8CA5AF #1C93B6 #11708D #D7EEF5 #1E8F6B #D1495B #C28F1A #FAFDFE #0E212A 20,48,60'],
  ['sunset', 'Gün Batımı', 2500, 'epic', 0, '#FFF0E7 #FFFBF8 #FBE4D8 #F4D7C8 #EAC3B0 #3A222F #765962 #B39AA0 #EE5E48 #B83927 #FFE0D8 #2F9464 #D23B4A #D9951C #FFFBF8 #341F2A 58,34,47'],
  ['candy', 'Şeker Dünyası', 2500, 'epic', 0, '#FFF0F6 #FFFBFD #FBE3EE #F5D5E4 #ECC0D5 #3D2237 #785870 #B699AC #F2589A #C02665 #FFE0EE #2C9A6A #D93B52 #D4951E #FFFBFD #3A2034 61,34,55'],
  ['galaxy', 'Galaksi', 5000, 'legend', 1, '#140F24 #1F1935 #282142 #332B52 #403763 #EEE9FB #A79FC4 #7A7299 #A97BFF #A47CF3 #2E2250 #4ADE9A #FF7A9A #FFCB5C #140F24 #140F24 0,0,0'],
  ['gold', 'Altın', 5000, 'legend', 1, '#17140D #221E14 #2C271B #383223 #463F2D #F6EEDA #B5AA8E #857C66 #E3B341 #C99A2C #3A2F14 #7ED08A #F08070 #F2C65A #17140D #17140D 0,0,0'],
];

// Gold, green and red are fills (coins, bars, the confirm button) and text. On a light theme's
// surfaces a fill is too pale to read as text, so its text takes the fill leaned toward the ink,
// just enough for 4.6:1 on bg, surface, surface2 and the fill's own 16 % tint of surface (the chips
// that carry it): gold, good and bad in that order. A theme not listed reads its fills as they are.
const UI_TEXT_TONES = {
  light: '#826730 #257656 #B24045',
  dark: '#F2C04C #3CCB8A #F68282',
  minimal: '#856311 #237637 #C40316',
  lavender: '#83602F #23745C #B13B53',
  sand: '#836120 #3E7242 #AA4436',
  forest: '#78651E #2B743C #AA4337',
  ocean: '#776629 #1B735D #A74454',
  sunset: '#8B5D25 #327254 #B23644',
  candy: '#8C5E2A #327259 #B4354C',
};

// The text form of each fill: --gold-text, --good-text, --bad-text.
function uiTextTones(t) {
  const own = UI_TEXT_TONES[t.id] ? UI_TEXT_TONES[t.id].split(' ') : [];
  return { gold: own[0] || t.v.gold, good: own[1] || t.v.good, bad: own[2] || t.v.bad };
}

function uiThemeRow(row) {
  const [id, name, price, rar, dark, vars] = row;
  const vals = vars.split(' ');
  const v = {};
  UI_VAR_NAMES.forEach((n, i) => { v[n] = vals[i]; });
  const t = { id, name, dark: !!dark, rar, v };
  if (price) t.price = price;
  else t.free = true;
  return t;
}

// Sixteen entries; "auto" is third and borrows glass's variables only as a placeholder.
const UI_THEMES = (() => {
  const list = UI_THEME_ROWS.map(uiThemeRow);
  const auto = { id: 'auto', name: 'Sistem', free: true, dark: false, rar: 'common', auto: true, v: { ...list[0].v } };
  list.splice(2, 0, auto);
  return list;
})();

function uiTheme(id) {
  return UI_THEMES.find((t) => t.id === id) || null;
}

// The record in force (for "auto", the resolved one); the preview id while the shop shows another.
let curUI = null;
let uiPreview = null;

function uiUnlocked(item) {
  try {
    return typeof tro !== 'undefined' && !!tro && !!tro.unlocked && tro.unlocked[item] === true;
  } catch (e) {
    return false;
  }
}

function uiOpen(id) {
  const t = uiTheme(String(id));
  if (!t) return false;
  return !!t.free || cosAdmin() || uiUnlocked('ui:' + t.id);
}

// Wears theme id through progression, which keeps what is worn.
function uiWear(id) {
  troWear({ ui: 'ui:' + id });
}

function uiStoredChoice() {
  let e = null;
  try {
    e = typeof tro !== 'undefined' && tro && tro.equip ? tro.equip.ui : null;
  } catch (err) {
    e = null;
  }
  if (typeof e === 'string' && e.startsWith('ui:') && e.length > 3) return e.slice(3);
  const s = store.get('zuvra.ui');
  return typeof s === 'string' && s ? s : null;
}

// Once per device: the old default "light" gives way to the new default "glass".
function uiMigrate() {
  if (store.local.get('zuvrad.glass41') !== null) return;
  store.local.set('zuvrad.glass41', '1');
  if (uiStoredChoice() !== 'light') return;
  store.set('zuvra.ui', 'glass');
  try {
    uiWear('glass');
  } catch (e) {
    /* the stored key holds the choice */
  }
}

function uiChosen() {
  uiMigrate();
  const id = uiStoredChoice() || 'glass';
  return uiOpen(id) ? id : 'glass';
}

// Dark mode of the device: the Android host first, then the media query; a failure means light.
function uiSysDark() {
  if (typeof androidHas === 'function' && androidHas('isSystemDark')) {
    const v = androidCall('isSystemDark');
    if (v !== undefined) return v === true || v === 'true';
  }
  try {
    return typeof matchMedia === 'function' && !!matchMedia('(prefers-color-scheme: dark)').matches;
  } catch (e) {
    return false;
  }
}

function uiResolve(t) {
  return t.auto ? uiTheme(uiSysDark() ? 'dark' : 'light') : t;
}

function uiShadeA(t) {
  return `rgba(${t.v.shade},${t.dark ? 0.5 : 0.1})`;
}

// The board's colours from the interface (the slot and ghost tones follow the board's own tone).
function uiBoardColours(t) {
  if (typeof setBoardLook !== 'function') return;
  setBoardLook({
    ink: t.v.ink,
    muted: t.v.muted,
    core: t.v.surface,
    accent: t.v.accent,
    bad: t.v.bad,
    gold: t.v.gold,
    coreLine: uiShadeA(t),
    paper: t.v.bg + 'EB',
    bg: t.v.bg,
  });
}

function uiDocument(t) {
  if (typeof document === 'undefined' || !document.documentElement) return;
  const root = document.documentElement;
  for (const n of UI_VAR_NAMES) root.style.setProperty('--' + n, t.v[n]);
  const tones = uiTextTones(t);
  for (const n of Object.keys(tones)) root.style.setProperty('--' + n + '-text', tones[n]);
  root.style.colorScheme = t.dark ? 'dark' : 'light';
  root.setAttribute('data-ui', t.id);
  root.classList.toggle('ui-dark', !!t.dark);
  const meta = document.querySelector('meta[name="theme-color"]');
  if (meta) meta.setAttribute('content', t.v.bg);
}

function applyUITheme(id) {
  const base = (id !== undefined && uiTheme(String(id))) || uiTheme(uiChosen()) || UI_THEMES[0];
  const t = uiResolve(base);
  curUI = t;
  uiDocument(t);
  uiBoardColours(t);
  if (typeof androidHas === 'function' && androidHas('setSystemBars')) androidCall('setSystemBars', t.v.bg, !!t.dark);
  callOut('setBoardTone');
  callOut('dropCaches');
  callOut('invalidate');
  return t;
}

function uiMenuLook() {
  callOut('applyMenuLook');
}

function setUITheme(id) {
  const s = String(id);
  if (!uiOpen(s)) return false;
  try {
    uiWear(s);
  } catch (e) {
    /* the stored key holds the choice */
  }
  store.set('zuvra.ui', s);
  uiPreview = null;
  applyUITheme(s);
  uiMenuLook();
  return true;
}

function uiWallet() {
  try {
    return typeof Wallet !== 'undefined' && Wallet && Wallet.st ? Wallet : null;
  } catch (e) {
    return null;
  }
}

// Gold for the theme through the wallet's pending items, which unlock it: the price and the
// theme land together ('store' when the device refused them, and nothing changed).
function buyUITheme(id) {
  const t = uiTheme(String(id));
  if (!t || t.free || t.auto || uiOpen(t.id)) return 'owned';
  const w = uiWallet();
  if (w && typeof w.sync === 'function') w.sync(); // the gold another tab left
  if (!w || !(Number(w.st.gold) >= t.price)) return 'gold';
  const item = 'ui:' + t.id;
  w.st.gold -= t.price;
  w.st.spent = (Number(w.st.spent) || 0) + t.price;
  if (!w.st.pend.includes(item)) w.st.pend.push(item);
  w.log('ui', -t.price, null, item);
  const land = () => w.save() !== false && w.flushPend() !== false;
  if (typeof Economy !== 'undefined' && Economy && typeof Economy.land === 'function') {
    if (!Economy.land(land)) return 'store';
  } else {
    land();
  }
  return 'ok';
}

// A 72 × 96 miniature screen in the theme's colours.
function uiThumbBody(v, clip) {
  const c = clip ? ` clip-path="url(#${clip})"` : '';
  const tile = (x) => `<rect x="${x}" y="74" width="24" height="14" rx="4" fill="${v.surface}" stroke="${v.line}"/>`
    + `<rect x="${x + 4}" y="77.5" width="12" height="2.4" rx="1.2" fill="${v.ink}"/>`
    + `<rect x="${x + 4}" y="82" width="8" height="2" rx="1" fill="${v.muted}"/>`;
  return `<g${c}><rect width="72" height="96" rx="10" fill="${v.bg}"/>`
    + `<circle cx="36" cy="26" r="13" fill="none" stroke="${v.ink}" stroke-width="1.6"/>`
    + `<circle cx="36" cy="26" r="6" fill="none" stroke="${v.ink}" stroke-width="1.4"/>`
    + '<circle cx="47" cy="17" r="3" fill="#3D9BF0"/><circle cx="26" cy="33" r="2.6" fill="#FFC73A"/>'
    + `<rect x="10" y="46" width="52" height="11" rx="5.5" fill="${v.accent}"/>`
    + `<rect x="10" y="61" width="52" height="9" rx="4.5" fill="${v.surface}" stroke="${v.line}"/>`
    + tile(10) + tile(38) + '</g>';
}

function uiThumb(theme) {
  const t = theme && theme.v ? theme : UI_THEMES[0];
  const open = '<svg class="uithumb" viewBox="0 0 72 96" width="72" height="96" aria-hidden="true">';
  if (!t.auto) return open + uiThumbBody(t.v) + '</svg>';
  const light = uiTheme('light').v;
  const dark = uiTheme('dark').v;
  return open + '<defs><clipPath id="uiAutoClip"><path d="M72 0L72 96L0 96Z"/></clipPath></defs>'
    + uiThumbBody(light) + uiThumbBody(dark, 'uiAutoClip')
    + '<path d="M72 0L0 96" stroke="rgb(128,128,128)" stroke-opacity=".5" stroke-width="1"/></svg>';
}

// "Sistem" follows the device: a change of its mode, or the page coming back, applies it again.
function uiSysChanged() {
  if (uiPreview || !curUI) return;
  let chosen;
  try {
    chosen = uiChosen();
  } catch (e) {
    return;
  }
  if (chosen !== 'auto') return;
  const t = uiResolve(uiTheme('auto'));
  if (t.id === curUI.id) return;
  applyUITheme('auto');
  uiMenuLook();
}

function uiListen() {
  try {
    const mq = typeof matchMedia === 'function' ? matchMedia('(prefers-color-scheme: dark)') : null;
    if (mq && typeof mq.addEventListener === 'function') mq.addEventListener('change', uiSysChanged);
  } catch (e) {
    /* no media queries */
  }
  try {
    if (typeof document !== 'undefined') {
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'visible') uiSysChanged();
      });
    }
  } catch (e) {
    /* no visibility events */
  }
}

// Start-up, once the progression record is loaded and before the board draws.
function uiBoot() {
  applyUITheme(uiChosen());
  uiListen();
}

if (typeof onBoot === 'function') onBoot(5, uiBoot);

// What progression asks of the interface themes.
if (typeof progLooksAdd === 'function') progLooksAdd({ uiThemes: () => UI_THEMES, uiOpen, uiWorn: uiChosen, wearUI: setUITheme, uiThumb });
