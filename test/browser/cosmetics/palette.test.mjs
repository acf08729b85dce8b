// The palette in force in the real page: the start-up choice with its one-time migration, locked
// palettes without their item, the two ball-colour shortcuts of the settings screen, forced marks.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { start, seed, ev, tick, store, reload, watchToasts, toasts } from '../settings/kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const SIX = ['#FF0000', '#00FF00', '#0000FF', '#FFFF00', '#FF00FF', '#00FFFF'];
const owned = (...ids) => JSON.stringify({ v: 1, total: 0, unlocked: Object.fromEntries(ids.map((i) => [`pal:${i}`, true])) });
const current = (t) => ev(t, () => ({ palId, colors: COLORS.slice(), motif: MOTIF }));

// The colour at the centre of a colour's sphere sprite, where its mark sits.
const spriteCentre = (t, k) => ev(t, (i) => {
  const c = sprites[i];
  return Array.from(c.getContext('2d').getImageData(c.width >> 1, c.height >> 1, 1, 1).data.slice(0, 3));
}, k);

test('first start of this version moves "pastel" to "vivid" once; a later choice of "pastel" stays', async () => {
  const t = await start(browser, { storage: seed('tr', { 'zuvra.palette': 'pastel' }) });
  assert.equal((await current(t)).palId, 'vivid');
  assert.deepEqual([await store(t, 'zuvra.palette'), await store(t, 'zuvra.palV2')], ['vivid', '1']);
  await ev(t, () => applyPalette('pastel'));
  await reload(t);
  const now = await current(t);
  assert.equal(now.palId, 'pastel');
  assert.deepEqual(now.colors, ['#8fb4dc', '#b3a2dc', '#ecd590', '#e8a5bd', '#9ccfb5', '#eeb48f']);
  await t.close();
});

test('a stored item palette needs its item; with it the spheres wear its colours and motif', async () => {
  const t = await start(browser, { storage: seed('tr', { 'zuvra.palV2': '1', 'zuvra.palette': 'th_court' }) });
  assert.deepEqual(await current(t), { palId: 'vivid', colors: ['#3D9BF0', '#FF6B5E', '#FFC73A', '#2FCB9A', '#9670F5', '#FF8CC6'], motif: null });
  await t.close();
  const u = await start(browser, { storage: seed('tr', { 'zuvra.palV2': '1', 'zuvra.palette': 'th_court', 'zuvra.trophy': owned('th_court') }) });
  const now = await current(u);
  assert.deepEqual([now.palId, now.colors[5], now.motif], ['th_court', '#EE7F2D', 'sport']);
  await u.close();
});

test('settings: the colour-blind shortcut and the marks switch change, store and apply the setting at once', async () => {
  const t = await start(browser, { storage: seed('tr', { 'zuvra.palV2': '1' }) });
  await watchToasts(t);
  await ev(t, () => openSettings());
  await tick(t, 300);
  await t.page.locator('#cvdBtn').click();
  const stored = JSON.parse(await store(t, 'zuvra.balls'));
  assert.deepEqual([stored.v, stored.mode, stored.id, stored.marks], [1, 'preset', 'cvd', 'on']);
  assert.deepEqual((await current(t)).colors, ['#0072B2', '#D55E00', '#F0E442', '#009E73', '#CC79A7', '#56B4E9']);
  assert.deepEqual(await toasts(t), ['Renk körü dostu renkler uygulandı']);
  assert.equal(await ev(t, () => document.getElementById('ballSrc').textContent), 'Renk körü dostu');
  const withMark = await spriteCentre(t, 0);

  await t.page.locator('#marksTog').click();
  assert.equal(JSON.parse(await store(t, 'zuvra.balls')).marks, 'off');
  assert.equal(await ev(t, () => document.getElementById('marksTog').getAttribute('aria-pressed')), 'false');
  const plain = await spriteCentre(t, 0);
  assert.ok(plain[2] > withMark[2] + 40, `mark gone from the sprite: ${withMark} → ${plain}`);
  await t.page.locator('#marksTog').click();
  assert.equal(JSON.parse(await store(t, 'zuvra.balls')).marks, 'on');
  await t.close();
});

test('six equal colours force the marks on with the switch off; a personal palette\'s name reaches the screen as text', async () => {
  const name = '<img src=x onerror=f()>';
  const balls = { v: 1, mode: 'custom', id: 'same', marks: 'off', pals: [{ id: 'same', name, colors: Array(6).fill('#3D9BF0') }] };
  const t = await start(browser, { storage: seed('tr', { 'zuvra.palV2': '1', 'zuvra.balls': JSON.stringify(balls) }) });
  assert.equal(await ev(t, () => ballMarksOn()), true);
  const centre = await spriteCentre(t, 0);
  const rim = await ev(t, () => { const c = sprites[0]; return Array.from(c.getContext('2d').getImageData(c.width * 0.62 | 0, c.height * 0.62 | 0, 1, 1).data.slice(0, 3)); });
  assert.ok(centre[2] < rim[2] - 40, `the mark darkens the centre: ${centre} vs ${rim}`);

  await ev(t, () => openSettings());
  await tick(t, 300);
  assert.equal(await ev(t, () => document.getElementById('ballSrc').textContent), name);
  assert.equal(await ev(t, () => document.getElementById('ballSrc').children.length), 0);
  await t.close();
});
