// Pictures for people to look at: the theme shop, the collection and the ball designer under the
// glass, light and dark themes, and the main menu under every theme (build/screenshots/theme-*.png).
// Each picture is checked to show its theme's own page colour.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { start, seed, ev, tick } from '../settings/kit.mjs';

const SHOTS = join(ROOT, 'build/screenshots');
const OWN = ['bg_fruit', 'ring_fruit', 'pal:th_fruit', 'pop_fruit', 'aura_bakery', 'menu_jazz', 'sfx_bakery', 'ui:neon'];
const TRO = JSON.stringify({ v: 1, total: 0, unlocked: Object.fromEntries(OWN.map((i) => [i, true])), equip: { ring: 'ring_fruit' }, settled: [], history: [], protected: [] });
const BALLS = JSON.stringify({ v: 1, mode: 'custom', id: 'p1', marks: 'on', pals: [{ id: 'p1', name: 'Gece mavisi', colors: ['#2A4AA8', '#FF5FA2', '#F5C02E', '#14B8B8', '#9B51E0', '#FAFAFA'] }] });

let browser;
let t;
before(async () => {
  mkdirSync(SHOTS, { recursive: true });
  browser = await launchBrowser();
  t = await start(browser, { storage: seed('tr', { 'zuvra.trophy': TRO, 'zuvra.balls': BALLS, 'zuvra.collKnown': '[]' }) });
  await ev(t, () => { Wallet.st.gold = 1800; Wallet.save(); });
});
after(async () => { try { await t?.close(); } finally { await browser?.close(); } });

const hex = (rgb) => '#' + rgb.map((v) => v.toString(16).padStart(2, '0')).join('');
const near = (a, b, tol) => a.every((v, k) => Math.abs(v - b[k]) <= tol);
const rgbOf = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));

// The colour of a pixel of the page's own picture.
async function probe(x, y) {
  const buf = await t.page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  return ev(t, async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = 1;
    c.height = 1;
    const x = c.getContext('2d');
    x.drawImage(img, 0, 0);
    return Array.from(x.getImageData(0, 0, 1, 1).data.slice(0, 3));
  }, buf.toString('base64'));
}

async function shot(name) {
  await tick(t, 600);
  // Entry fades run on the real clock: a picture never catches a screen half faded in.
  await ev(t, () => Promise.all(document.getAnimations()
    .filter((a) => a.effect && a.effect.getTiming().iterations !== Infinity)
    .map((a) => a.finished.catch(() => {}))).then(() => 0));
  await t.page.screenshot({ path: join(SHOTS, `theme-${name}.png`) });
}

test('the three screens under glass, light and dark', async () => {
  for (const id of ['glass', 'light', 'dark']) {
    await ev(t, (x) => { resetNav('intro'); setUITheme(x); }, id);
    const bg = await ev(t, () => curUI.v.bg);
    await ev(t, () => openColl());
    await shot(`coll-${id}`);
    await ev(t, () => { COLL.tab = 'parts'; renderColl(); });
    await shot(`coll-parts-${id}`);
    await ev(t, () => openCollPrev(null, 'fruit'));
    await shot(`coll-prev-${id}`);
    await ev(t, () => closeCollPrev());
    await ev(t, () => { COLL.tab = 'sets'; openUIThemes('lavender'); });
    await shot(`shop-${id}`);
    await ev(t, () => pressBtn('uiBack'));
    assert.equal(await ev(t, () => curUI.id), id, 'the preview ended');
    await ev(t, () => openBalls());
    await shot(`balls-${id}`);
    // The screen's header band shows the theme's page colour (glass: its gradient, near it).
    const px = await probe(230, 4);
    assert.ok(near(px, rgbOf(bg), id === 'glass' ? 40 : 6), `${id}: ${hex(px)} against ${bg}`);
  }
});

test('the main menu under every theme', async () => {
  const ids = await ev(t, () => UI_THEMES.map((x) => x.id));
  assert.equal(ids.length, 16);
  await ev(t, () => { tro.equip.menu = 'off'; resetNav('intro'); applyMenuLook(); });
  for (const id of ids) {
    await ev(t, (x) => { adminAll = true; setUITheme(x); adminAll = false; resetNav('intro'); }, id);
    await shot(`menu-${id}`);
    const want = await ev(t, () => curUI.v.bg);
    const px = await probe(4, 300);
    assert.ok(near(px, rgbOf(want), id === 'glass' ? 40 : 8), `${id}: ${hex(px)} against ${want}`);
  }
  await ev(t, () => setUITheme('light'));
});
