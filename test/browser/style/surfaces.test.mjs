// The page as a new player meets it: a pressed button keeps its size under its ripple; the "+N"
// chip stays centred under the score and no toast covers it; the tutorial card shows whole with
// its shadow; translucent surfaces turn opaque where backdrop filters paint nothing. Screenshots:
// build/screenshots/look-*.png.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { flatRenderer, launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { start, seed, ev, tick } from '../settings/kit.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

const SIZES = [
  { name: 'desktop', viewport: { width: 460, height: 820 } },
  { name: 'phone', viewport: { width: 360, height: 640 }, hasTouch: true },
  { name: 'phone-xl', viewport: { width: 360, height: 740 }, fz: 'xl' },
];

// CSS entry animations and transitions run on the real clock.
const settleCss = () => new Promise((r) => setTimeout(r, 450));
const shot = (t, name) => t.page.screenshot({ path: join(DIR, `look-${name}.png`) });

function boxOf(sel) {
  const b = document.querySelector(sel).getBoundingClientRect();
  return { l: b.left, t: b.top, r: b.right, b: b.bottom, w: b.width, h: b.height };
}
const meets = (a, b) => a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;

test('a pressed primary or dock button keeps its size; its ripple is a circle inside it', async () => {
  const t = await start(browser);
  for (const sel of ['#play', '#dockHome']) {
    const before = await ev(t, boxOf, sel);
    const size = await ev(t, (s) => [document.querySelector(s).offsetWidth, document.querySelector(s).offsetHeight], sel);
    await t.page.mouse.move(before.l + 20, before.t + before.h / 2);
    await t.page.mouse.down();
    const pressed = await ev(t, (s) => {
      const b = document.querySelector(s);
      const rip = b.querySelector('.ripple');
      // Layout sizes: a pressed button shrinks a little by its transform, the ripple grows from 0.
      return { h: b.offsetHeight, w: b.offsetWidth, ripple: [rip.offsetWidth, rip.offsetHeight], pos: getComputedStyle(rip).position, parentH: b.parentElement.getBoundingClientRect().height };
    }, sel);
    await t.page.mouse.move(1, 1);
    await t.page.mouse.up();
    assert.deepEqual([pressed.w, pressed.h], size, `${sel} keeps its size`);
    assert.equal(pressed.pos, 'absolute');
    assert.equal(pressed.ripple[0], pressed.ripple[1], `${sel}: the ripple is round`);
    assert.ok(Math.abs(pressed.ripple[0] - 2 * Math.max(before.w, before.h)) <= 1, `${sel}: ripple ${pressed.ripple}`);
    await tick(t, 700);
    assert.equal(await ev(t, (s) => document.querySelector(s).querySelectorAll('.ripple').length, sel), 0, 'removed after 620 ms');
  }
  await t.close();
});

for (const size of SIZES) {
  test(`${size.name}: the "+N" chip sits centred under the score and a toast never covers it`, async () => {
    const t = await start(browser, { viewport: size.viewport, hasTouch: size.hasTouch });
    const got = await ev(t, (fz) => {
      if (fz) document.documentElement.dataset.fz = fz;
      resetNav(null);
      newGame('normal');
      const box = (id) => { const b = document.getElementById(id).getBoundingClientRect(); return { l: b.left, t: b.top, r: b.right, b: b.bottom }; };
      const mid = (b) => (b.l + b.r) / 2;
      // Boxes where a transition starts and where it ends: each switched without easing.
      const still = (id, fn) => { const e = document.getElementById(id); e.style.transition = 'none'; fn(e); void e.offsetWidth; return box(id); };
      const out = {};
      chip('combo', '');
      out.alone = still('last', () => chip('last', '+120'));
      out.score = box('score');
      out.noteStart = still('note', (e) => { e.textContent = 'Yarım kalan turun kaydedildi: kaldığın yerden devam edebilirsin'; e.classList.remove('on'); });
      out.noteEnd = still('note', (e) => e.classList.add('on'));
      still('combo', () => chip('combo', 'Zincir x3'));
      out.pair = [box('last'), box('combo')];
      out.alone.mid = mid(out.alone);
      out.score.mid = mid(out.score);
      out.pairMid = (out.pair[0].l + out.pair[1].r) / 2;
      for (const id of ['last', 'combo', 'note']) document.getElementById(id).style.transition = '';
      return out;
    }, size.fz || null);
    assert.ok(Math.abs(got.alone.mid - got.score.mid) <= 1, `"+N" alone: centre ${got.alone.mid}, score ${got.score.mid}`);
    assert.ok(Math.abs(got.pairMid - got.score.mid) <= 1, `the pair: centre ${got.pairMid}, score ${got.score.mid}`);
    assert.ok(got.pair[0].r <= got.pair[1].l, 'the two chips side by side');
    for (const c of [got.alone, ...got.pair]) {
      for (const [when, n] of [['fading in', got.noteStart], ['shown', got.noteEnd]]) {
        assert.ok(!meets(c, n), `the toast ${when} ${JSON.stringify(n)} covers a chip ${JSON.stringify(c)}`);
      }
    }
    await ev(t, () => { note('Yeni rekor'); chip('last', '+120'); });
    await tick(t, 100);
    await settleCss();
    await shot(t, `hud-chips-${size.name}`);
    await t.close();
  });
}

// Where an element's box shadow reaches, from its computed shadows.
function shadowReach(sel) {
  const el = document.querySelector(sel);
  const b = el.getBoundingClientRect();
  const reach = { l: b.left, t: b.top, r: b.right, b: b.bottom };
  const cs = getComputedStyle(el).boxShadow;
  for (const part of cs.split(/,(?![^(]*\))/)) {
    if (/inset/.test(part)) continue;
    const n = (part.replace(/rgba?\([^)]*\)|color\([^)]*\)/g, '').match(/-?[\d.]+px/g) || []).map(parseFloat);
    const [x = 0, y = 0, blur = 0, spread = 0] = n;
    const ext = blur + spread;
    reach.l = Math.min(reach.l, b.left + x - ext);
    reach.r = Math.max(reach.r, b.right + x + ext);
    reach.t = Math.min(reach.t, b.top + y - ext);
    reach.b = Math.max(reach.b, b.bottom + y + ext);
  }
  // Ancestors that clip and what they let show.
  const clips = [];
  for (let p = el.parentElement; p; p = p.parentElement) {
    const s = getComputedStyle(p);
    if (s.overflowX !== 'visible' || s.overflowY !== 'visible') {
      const r = p.getBoundingClientRect();
      clips.push({ id: p.id || p.tagName, l: r.left, t: r.top, r: r.right, b: r.bottom, x: s.overflowX, y: s.overflowY });
    }
  }
  return { reach, clips, vw: innerWidth, vh: innerHeight };
}

for (const size of SIZES.slice(0, 2)) {
  test(`${size.name}: the tutorial card shows whole with its shadow; the board still stays off the tray`, async () => {
    const t = await start(browser, { viewport: size.viewport, hasTouch: size.hasTouch });
    for (const [k, name] of [[1, 'tutorial'], [6, 'tutorial-final']]) {
      await ev(t, (k) => { tutStart(); if (k > 1) tutSetup(k); }, k);
      await tick(t, 300);
      const s = await ev(t, shadowReach, '#tut');
      assert.ok(s.reach.b > (await ev(t, boxOf, '#tut')).b, 'the card casts a shadow below itself');
      for (const c of s.clips) {
        // The page itself may end at the window; nothing inside it cuts the shadow.
        if (c.id === 'BODY' || c.id === 'HTML') continue;
        assert.ok(c.l <= s.reach.l && c.r >= s.reach.r && c.t <= s.reach.t && c.b >= s.reach.b,
          `${c.id} (overflow ${c.x}/${c.y}) cuts the card's shadow ${JSON.stringify(s.reach)}`);
      }
      await settleCss();
      await shot(t, `${name}-${size.name}`);
    }
    // A canvas still sized for a taller stage (before its next resize) ends at the stage.
    const cut = await ev(t, () => {
      const cv = document.getElementById('cv');
      cv.style.height = '3000px';
      cv.style.width = '3000px';
      const c = cv.getBoundingClientRect();
      const st = document.getElementById('stage').getBoundingClientRect();
      const tray = document.getElementById('tray').getBoundingClientRect();
      return { cv: [c.right, c.bottom], stage: [st.right, st.bottom], tray: tray.top };
    });
    assert.deepEqual(cut.cv, cut.stage);
    assert.ok(cut.cv[1] <= cut.tray, 'the board never covers the tray');
    await t.close();
  });
}

// Greys (0-255) along lines of device pixels of a screenshot, decoded in the page itself.
async function greys(t, png, lines) {
  return ev(t, async ([src, lines]) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const x = c.getContext('2d');
    x.drawImage(img, 0, 0);
    return lines.map(({ x0, y0, dx, dy, n }) => Array.from({ length: n }, (_, k) => {
      const d = x.getImageData(Math.round(x0 + k * dx), Math.round(y0 + k * dy), 1, 1).data;
      return (d[0] + d[1] + d[2]) / 3;
    }));
  }, [`data:image/png;base64,${png.toString('base64')}`, lines]);
}
const steepest = (g) => Math.max(...g.slice(1).map((v, k) => Math.abs(v - g[k])));

// Where the board's backdrop (drawn on the canvas) and the page's meet, a strip of board under the
// card showed as a dark band with square ends below it. The shadow must fade evenly: no step along
// a column under the card (clear of the tray's chips), nor along the row just under its lower edge
// across its two ends.
test('phone size, glass theme: the tutorial card\'s shadow fades evenly below it on every step', async () => {
  const dpr = 2;
  const t = await start(browser, { viewport: { width: 360, height: 640 }, deviceScaleFactor: dpr, hasTouch: true, storage: seed('tr', { 'zuvra.ui': 'glass' }) });
  assert.equal(await ev(t, () => document.documentElement.dataset.ui), 'glass');
  for (const k of [1, 3, 5, 6]) {
    await ev(t, (k) => { tutStart(); if (k > 1) tutSetup(k); }, k);
    await tick(t, 300);
    await ev(t, () => { for (const a of document.getAnimations()) if (a.effect && a.effect.target && a.effect.target.closest && a.effect.target.closest('#tut')) a.finish(); });
    await settleCss();
    const c = await ev(t, boxOf, '#tut');
    const png = await t.page.screenshot();
    if (k === 1) await shot(t, 'tutorial-glass-phone');
    const below = (c.b + 3) * dpr;
    const [col, left, right] = await greys(t, png, [
      { x0: (c.l + 0.3 * c.w) * dpr, y0: c.b * dpr + 1, dx: 0, dy: 1, n: 24 * dpr },
      { x0: (c.l - 10) * dpr, y0: below, dx: 1, dy: 0, n: 34 * dpr },
      { x0: (c.r - 24) * dpr, y0: below, dx: 1, dy: 0, n: 34 * dpr },
    ]);
    for (const [name, g] of [['under it', col], ['across its left end', left], ['across its right end', right]]) {
      assert.ok(steepest(g) <= 2, `step ${k}: the shadow ${name} has a step of ${steepest(g).toFixed(1)}: ${g.map((v) => v.toFixed(0)).join(' ')}`);
    }
  }
  await t.close();
});

// The glass theme's tokens, as the theme writes them.
function glass() {
  const v = { bg: '#0b0e14', surface: '#151a24', surface2: '#1c2230', line: '#272e3d', line2: '#343c4e', ink: '#f6f4f1', muted: '#9aa3b2', faint: '#848d9c', accent: '#ff5a36', 'accent-d': '#e0431f', 'accent-soft': '#3a1a12', good: '#34d399', bad: '#f87171', gold: '#fbbf24', 'on-ink': '#0b0f19', 'on-accent': '#ffffff', shade: '0,0,0' };
  const root = document.documentElement;
  for (const [k, x] of Object.entries(v)) root.style.setProperty(`--${k}`, x);
  root.style.colorScheme = 'dark';
  root.dataset.ui = 'glass';
  root.classList.add('ui-dark');
}

// Opacity of each surface's background, and whether it asks for a blur.
function surfaces() {
  const alpha = (c) => {
    const m = c.match(/\/\s*([\d.]+)\s*\)$/) || c.match(/^rgba\([^,]+,[^,]+,[^,]+,\s*([\d.]+)\)$/);
    return m ? Number(m[1]) : (c === 'transparent' ? 0 : 1);
  };
  const out = { noBlur: document.documentElement.classList.contains('no-blur') };
  for (const [name, sel] of [['drawer', '#drawer'], ['screen', '#settingsPanel'], ['card', '#pause > .card'], ['tut', '#tut'], ['dock', '#dock'], ['tour', '#mtCard']]) {
    const cs = getComputedStyle(document.querySelector(sel));
    out[name] = { a: alpha(cs.backgroundColor), blur: cs.backdropFilter !== 'none' };
  }
  return out;
}

async function openDrawer(t) {
  await ev(t, () => openMenu());
  await t.page.locator('#drawerBtn').click();
  // Slow software rendering of the glass blobs can hold the slide-in back: shown at its end.
  await ev(t, () => { for (const a of document.getAnimations()) if (a.effect && a.effect.target && a.effect.target.closest && a.effect.target.closest('#drawer, #drawerOv')) a.finish(); });
  await settleCss();
}

test('surfaces keep their blur where it paints; where it does not, they turn opaque, as the drawer does', async () => {
  const t = await start(browser);
  const chromium = await ev(t, surfaces);
  assert.equal(chromium.noBlur, false, 'Chromium paints backdrop filters');
  assert.ok(chromium.drawer.blur && chromium.drawer.a < 0.9, `the drawer is translucent glass: ${JSON.stringify(chromium.drawer)}`);
  await openDrawer(t);
  await shot(t, 'drawer-chromium');
  await t.close();

  // A renderer that composites no layers.
  const f = await start(browser, { init: flatRenderer });
  const plain = await ev(f, surfaces);
  assert.equal(plain.noBlur, true);
  assert.equal(plain.drawer.a, 1, 'the drawer is opaque');
  await openDrawer(f);
  await shot(f, 'drawer-noblur');
  await ev(f, glass);
  await ev(f, () => { closeFloat(); document.getElementById('tut').hidden = false; document.getElementById('dock').hidden = false; });
  const g = await ev(f, surfaces);
  for (const name of ['drawer', 'screen', 'card', 'tut', 'dock', 'tour']) {
    assert.equal(g[name].a, 1, `glass ${name}: background alpha ${g[name].a}`);
  }
  await ev(f, () => { document.getElementById('tut').hidden = true; });
  await openDrawer(f);
  await shot(f, 'drawer-glass-noblur');
  await f.close();
});
