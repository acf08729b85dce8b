// The equipped look on the real board and menu: pixels of a worn background, ring and aura, the
// frame loop woken only while a look animates, bursts in real time and under reduced motion, the
// menu background under light and dark interface themes, and the completion overlay in turn.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { openBoard, reset, settle, geometry, polar, pixel } from '../board/board-kit.mjs';
import { makeLookSheets } from '../../../tools/look-sheet.mjs';

const OWNED = ['bg_halloween', 'ring_disco', 'aura_galaxy', 'aura_jazz', 'burst_stadium', 'menu_jazz',
  // Seven of eight parts of two sets: the eighth comes in the completion test.
  'pal:th_fruit', 'bg_fruit', 'ring_fruit', 'pop_fruit', 'burst_fruit', 'aura_fruit', 'menu_fruit',
  'pal:th_bakery', 'bg_bakery', 'ring_bakery', 'pop_bakery', 'burst_bakery', 'aura_bakery', 'sfx_bakery'];
const TRO = JSON.stringify({ v: 1, total: 0, unlocked: Object.fromEntries(OWNED.map((i) => [i, true])), equip: {}, settled: [], history: [], protected: [] });
const E = -1;
const empty = () => new Array(12).fill(E);

let browser;
let t;
before(async () => {
  browser = await launchBrowser();
  t = await openBoard(browser, { storage: { 'zuvra.trophy': TRO, 'zuvra.tutDone': '1', 'zuvrad.menuTour': '1' } });
});
after(async () => { try { await t?.close(); } finally { await browser?.close(); } });

const ev = (fn, arg) => t.page.evaluate(fn, arg);
const wear = (ids) => ev((list) => { resetLook(); return list.map((id) => equipPart(id)); }, ids);
// A frame drawn now at board time s.
const frameAt = (s) => ev((x) => draw(x), s);

// Draws and requested frames over a stretch of fake time.
async function measure(ms) {
  await ev(() => {
    if (!window.__rafWrapped) {
      const orig = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => { window.__raf++; return orig(cb); };
      window.__rafWrapped = true;
    }
    window.__raf = 0;
    window.__draws0 = drawCount;
  });
  await t.page.clock.runFor(ms);
  return ev(() => ({ rafs: window.__raf, draws: drawCount - window.__draws0 }));
}

// A hash of the canvas pixels in the square of side 2 half around the centre.
const centreHash = (half) => ev((h) => {
  const d = bdCtx.getImageData(Math.round((cx - h) * dpr), Math.round((cy - h) * dpr), Math.round(2 * h * dpr), Math.round(2 * h * dpr)).data;
  let v = 0;
  for (let k = 0; k < d.length; k += 4) v = (v * 31 + d[k] + 7 * d[k + 1] + 13 * d[k + 2]) >>> 0;
  return v;
}, half);

test('a worn background, ring and aura show on the board; taking them off brings the plain board back', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  const geo = await geometry(t.page);
  const offs = await ev(() => G.offs.slice());
  // Between the first and second ring, and on the middle ring halfway between two slots.
  const gap = polar(geo, 0.3, geo.R * 0.56);
  const onRing = polar(geo, (0.5 + offs[1]) * geo.step, geo.R * 0.68);
  const local = ([x, y]) => [x - geo.left, y - geo.top];
  const lum = ([r, g, b]) => 0.3 * r + 0.59 * g + 0.11 * b;

  assert.deepEqual(await wear([]), []);
  await frameAt(1);
  const plainGap = await pixel(t.page, ...local(gap));
  const plainRing = await pixel(t.page, ...local(onRing));
  const plainCore = await centreHash(geo.R * 0.3);
  assert.ok(lum(plainGap) > 180, `plain board is light: ${plainGap}`);

  assert.deepEqual(await wear(['bg_halloween', 'ring_disco', 'aura_galaxy']), [true, true, true]);
  assert.deepEqual(await ev(() => ({ ...BOARD })), { bg: await ev(() => palById('th_halloween').board.bg), dark: true, deco: 'bats', id: 'halloween' });
  await frameAt(1);
  const darkGap = await pixel(t.page, ...local(gap));
  assert.ok(lum(darkGap) < 90, `the halloween background is dark: ${darkGap}`);
  const pink = await pixel(t.page, ...local(onRing));
  assert.ok(pink[0] > 150 && pink[0] - pink[1] > 60, `the neon ring shows in #FF4F8B: ${pink}`);
  // The glow is copied from an image drawn once; it matches the ring stroked with its blur.
  const glowAt = polar(geo, (0.5 + offs[1]) * geo.step, geo.R * 0.68 + 4);
  const cached = await pixel(t.page, ...local(glowAt));
  await ev(() => { window.__glow = ringGlowImage; window.ringGlowImage = () => null; draw(1); });
  const direct = await pixel(t.page, ...local(glowAt));
  await ev(() => { window.ringGlowImage = window.__glow; draw(1); });
  for (let k = 0; k < 3; k++) assert.ok(Math.abs(cached[k] - direct[k]) <= 6, `glow copy ${cached} against the stroke ${direct}`);
  const aura1 = await centreHash(geo.R * 0.3);
  await frameAt(1.5);
  const aura2 = await centreHash(geo.R * 0.3);
  assert.notEqual(aura1, plainCore, 'the aura changes the core');
  assert.notEqual(aura1, aura2, 'the aura turns with time');

  mkdirSync(join(ROOT, 'build/screenshots'), { recursive: true });
  await t.page.screenshot({ path: join(ROOT, 'build/screenshots/look-board.png') });

  await wear([]);
  assert.equal(await ev(() => BOARD), null);
  await frameAt(1);
  assert.deepEqual(await pixel(t.page, ...local(gap)), plainGap);
  assert.deepEqual(await pixel(t.page, ...local(onRing)), plainRing);
});

test('an animated look keeps the loop drawing only in play; a still ring does not', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  await wear(['ring_disco']);
  await settle(t.page, 600);
  const still = await measure(2000);
  assert.ok(still.draws <= 4, `a worn ring draws on demand only: ${JSON.stringify(still)}`);
  await wear(['aura_jazz']);
  const moving = await measure(1000);
  assert.ok(moving.draws >= 15, `the aura animates: ${JSON.stringify(moving)}`);
  await ev(() => { state = 'intro'; });
  await settle(t.page, 300);
  const away = await measure(2000);
  assert.equal(away.draws, 0, `nothing is drawn outside play: ${JSON.stringify(away)}`);
  await ev(() => { state = 'play'; });
});

test('bursts last 0.625 s of real time, wake the loop, take nothing from the round\'s random source, and respect reduced motion', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  await wear(['burst_stadium']);
  await settle(t.page, 600);
  const cells = [[1, 0], [1, 1], [1, 2], [1, 3]];
  const started = await ev((c) => {
    REDUCED = false;
    const r0 = G.rng;
    window.__rngCalls = 0;
    G.rng = () => { window.__rngCalls++; return r0(); };
    if (typeof animSpeed !== 'undefined') window.__speed0 = animSpeed;
    return addBurst(c, '#FF6B5E');
  }, cells);
  assert.equal(started, true);
  const b = await ev(() => ({ n: bursts.length, type: bursts[0].type, seed: bursts[0].seed }));
  assert.equal(b.n, 1);
  assert.equal(b.type, 'goal');
  assert.ok(b.seed >= 0 && b.seed < 2 * Math.PI);
  const during = await measure(400);
  assert.ok(during.draws >= 8, `the loop runs while the burst lasts: ${JSON.stringify(during)}`);
  assert.equal(await ev(() => bursts.length), 1, 'still showing after 0.4 s');
  await settle(t.page, 400);
  assert.equal(await ev(() => bursts.length), 0, 'gone after 0.8 s');
  assert.equal(await ev(() => window.__rngCalls), 0, 'the round\'s random source is untouched');

  // Reduced motion: no new burst; one already running finishes.
  assert.equal(await ev((c) => { REDUCED = true; return addBurst(c, '#FF6B5E'); }, cells), false);
  assert.equal(await ev(() => bursts.length), 0);
  await ev((c) => { REDUCED = false; addBurst(c, '#FF6B5E'); REDUCED = true; }, cells);
  await settle(t.page, 300);
  assert.equal(await ev(() => bursts.length), 1);
  await settle(t.page, 600);
  assert.equal(await ev(() => bursts.length), 0);
  // Nothing worn: no burst at all.
  await wear([]);
  assert.equal(await ev((c) => { REDUCED = false; return addBurst(c, '#FF6B5E'); }, cells), false);
  await ev(() => { G.rng = G.rng; });
});

test('the menu takes the worn menu look: the part\'s colours on the light theme, a tinted theme background on a dark one', async () => {
  await wear(['menu_jazz']);
  const light = await ev(() => {
    const el = document.getElementById('intro');
    return { themed: el.classList.contains('themed'), bg: el.style.background };
  });
  assert.equal(light.themed, true);
  assert.match(light.bg, /data:image\/svg\+xml/);
  assert.match(light.bg, /linear-gradient\(rgb\(248, 239, 230\), rgb\(236, 218, 203\)\)|linear-gradient\(180deg, rgb\(248, 239, 230\), rgb\(236, 218, 203\)\)/);
  await ev(() => { resetNav('intro'); });
  await settle(t.page, 400);
  await t.page.screenshot({ path: join(ROOT, 'build/screenshots/look-menu-light.png') });
  await ev(() => { resetNav(null); state = 'play'; });

  // A dark interface theme: the pattern turns white over the tint.
  const dark = await ev(() => {
    applyUITheme('dark');
    applyMenuLook();
    const el = document.getElementById('intro');
    return el.style.background;
  });
  assert.match(dark, /color-mix\(in srgb, #ECDACB 10%, var\(--bg\)\)/);
  assert.match(dark, /%23ffffff|%23FFFFFF|rgb\(209%2C209%2C209\)|%23d1d1d1/i);
  await ev(() => {
    applyUITheme('light');
    resetLook();
  });
  const off = await ev(() => {
    const el = document.getElementById('intro');
    return { themed: el.classList.contains('themed'), bg: el.style.background, pal: palId, equip: { ...tro.equip } };
  });
  assert.equal(off.themed, false);
  assert.equal(off.bg, '');
  assert.equal(off.pal, 'vivid');
  for (const k of ['bg', 'ring', 'pop', 'burst', 'aura', 'sfx', 'menu', 'ball']) assert.equal(off.equip[k], 'off', k);
});

test('two sets completed at once pay once each and show their overlays in list order, the second after the first closes', async () => {
  const gold0 = await ev(() => Wallet.st.gold);
  // The two eighth parts arrive (as from a box), then the menu is shown: it checks the sets.
  await ev(() => {
    Economy.grant('test:a', { item: 'sfx_fruit' }, 'test');
    Economy.grant('test:b', { item: 'menu_bakery' }, 'test');
    resetNav('intro');
  });
  await settle(t.page, 50);
  assert.deepEqual(await ev(() => [Economy.given('set:fruit'), Economy.given('set:bakery')].map(Boolean)), [true, true]);
  assert.equal(await ev(() => Wallet.st.gold), gold0 + 600);
  const shownNow = () => ev(() => {
    const el = document.getElementById('setDone');
    return { shown: !el.hidden && el.getClientRects().length > 0, name: document.getElementById('sdName').textContent, gold: document.getElementById('sdGold').textContent, cover: !!document.querySelector('#sdCover img.setcov') };
  });
  const first = await shownNow();
  assert.deepEqual(first, { shown: true, name: 'Meyve Bahçesi', gold: '+300 altın', cover: true });
  await t.page.screenshot({ path: join(ROOT, 'build/screenshots/look-set-done.png') });
  assert.deepEqual(await ev(() => checkSets()), [], 'a later check pays nothing');
  await t.page.locator('#sdOk').click();
  assert.equal((await shownNow()).shown, false);
  await settle(t.page, 100);
  assert.equal((await shownNow()).shown, false, 'the next waits a moment');
  await settle(t.page, 200);
  const second = await shownNow();
  assert.equal(second.shown, true);
  assert.equal(second.name, 'Pastane');
  await t.page.locator('#sdOk').click();
  await settle(t.page, 400);
  assert.equal((await shownNow()).shown, false);
  assert.equal(await ev(() => curLayer()), 'intro', 'closing goes back to the menu');
  assert.equal(await ev(() => Wallet.st.gold), gold0 + 600);
});

test('review sheets: every cover, decoration, menu pattern, aura and burst draws', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  const out = await makeLookSheets(t.page);
  assert.equal(out.covers, 300);
  assert.equal(out.decos, 22);
  assert.equal(out.menus, 21);
  assert.equal(out.auras, 25, 'nine aura types, the circling one with each of its sixteen glyphs');
  assert.equal(out.bursts, 10);
  for (const f of out.written) assert.ok(statSync(f).size > 20000, f);
  assert.equal(await ev(() => bursts.length), 0);
});
