// Where nothing is composited the board copies onto its canvas only the box of what changed since
// the last frame. Through a round with every kind of motion, each frame on the canvas must equal
// the frame drawn whole, pixel for pixel, and most frames must copy less than the whole board.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, flatRenderer } from '../../lib/browser.mjs';
import { openBoard, reset } from './board-kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// In the page: the canvas against the whole frame, and the boxes the frames copied.
function instrument() {
  window.__copied = [];
  const box = bdDamageBox;
  bdDamageBox = (prev, cur, w, h) => {
    const b = box(prev, cur, w, h);
    window.__copied.push(b ? (b[2] * b[3]) / (w * h) : 1);
    return b;
  };
  window.__differs = () => {
    const W = bdCanvas.width;
    const H = bdCanvas.height;
    // Both canvases are opaque: a pixel is one 32-bit word.
    const shown = new Uint32Array(bdCtx.getImageData(0, 0, W, H).data.buffer);
    const whole = new Uint32Array(bdDamage.rec.x.getImageData(0, 0, W, H).data.buffer);
    let n = 0;
    let at = null;
    for (let i = 0; i < shown.length; i++) {
      if (shown[i] !== whole[i]) {
        n++;
        if (!at) at = [i % W, Math.floor(i / W)];
      }
    }
    return n ? { n, at } : null;
  };
  // The empty slot where the sphere in hand makes the biggest group, as a player would pick.
  window.__bestSlot = () => {
    let best = null;
    let most = 0;
    const c = G.queue[0];
    for (let r = 0; r < 3; r++) {
      for (let i = 0; i < G.n; i++) {
        if (G.rings[r].slots[i] !== -1) continue;
        G.rings[r].slots[i] = c;
        const k = group(G, r, i).length;
        G.rings[r].slots[i] = -1;
        if (k > most || !best) {
          most = k;
          best = [r, i];
        }
      }
    }
    return best;
  };
}

// Runs the frames of ms, checking every one; answers the frames checked.
async function frames(t, what, ms = 400) {
  let n = 0;
  for (let at = 0; at < ms; at += 16) {
    await t.page.clock.runFor(16);
    const bad = await t.page.evaluate(() => (bdDamage.last ? window.__differs() : null));
    assert.equal(bad, null, `${what}: the canvas differs from the whole frame after ${at + 16} ms`);
    n++;
  }
  return n;
}

const MOTIONS = [
  ['placements, landings, clears and pops', async (p) => {
    for (let k = 0; k < 6; k++) await p.evaluate(() => { const s = window.__bestSlot(); if (s && !busy) place(s[0], s[1]); });
  }],
  ['a ring turning', (p) => p.evaluate(() => { views[1].target += 2 * step; invalidate(); })],
  ['a ring dragged, its glow easing in and out', (p) => p.evaluate(() => { views[2].drag = true; setTimeout(() => { views[2].drag = false; invalidate(); }, 200); invalidate(); })],
  ['the hover over an empty slot', (p) => p.evaluate(() => { ptr = null; const s = window.__bestSlot(); hoverSlot = { r: s[0], i: s[1] }; invalidate(); })],
  ['the hover gone', (p) => p.evaluate(() => { hoverSlot = null; invalidate(); })],
  ['the keyboard ring', (p) => p.evaluate(() => { kbRing = 1; kbAt = bdNowMs(); invalidate(); })],
  ['a hint', (p) => p.evaluate(() => { const s = window.__bestSlot(); bdSetHint(s[0], s[1]); invalidate(); })],
  ['confetti', (p) => p.evaluate(() => { celebrate(); })],
];

for (const c of [
  { name: 'light theme, phone at 2x', theme: 'light', viewport: { width: 390, height: 844 }, dpr: 2 },
  { name: 'glass theme with the heaviest look, desk window', theme: 'glass', ring: 'ring_neon', viewport: { width: 1280, height: 800 }, dpr: 1 },
  // Rings whose colours turn with time change every frame where they are.
  { name: 'rainbow rings, phone at 2x', theme: 'dark', ring: 'ring_rainbow', viewport: { width: 390, height: 844 }, dpr: 2, whole: true },
]) {
  test(`${c.name}: every frame on the canvas is the whole frame${c.whole ? '' : ', and most copy a part of it'}`, async () => {
    const t = await openBoard(browser, { viewport: c.viewport, deviceScaleFactor: c.dpr, init: flatRenderer, storage: { 'zuvra.ui': c.theme } });
    assert.equal(await t.page.evaluate(() => document.documentElement.classList.contains('no-blur')), true);
    if (c.ring) {
      await t.page.evaluate((ring) => {
        const heavy = { bg: 'bg_galaxy', ring, pop: 'pop_burger', burst: 'burst_galaxy', aura: 'aura_galaxy' };
        for (const k in heavy) tro.unlocked[heavy[k]] = true;
        tro.equip = { ...tro.equip, ...heavy };
        applyLook();
      }, c.ring);
      await reset(t.page);
    }
    await t.page.evaluate(instrument);
    let checked = 0;
    for (const [what, act] of MOTIONS) {
      await act(t.page);
      checked += await frames(t, what);
    }
    // A font that has come draws the same texts otherwise, and a canvas whose pixels were dropped
    // comes back blank: the next frame copies all of it.
    for (const [what, event] of [['a font come', 'fonts:loadingdone'], ['pixels dropped', 'cv:contextrestored']]) {
      const before = await t.page.evaluate((e) => {
        const [on, type] = e.split(':');
        (on === 'fonts' ? document.fonts : bdCanvas).dispatchEvent(new Event(type));
        invalidate();
        return window.__copied.length;
      }, event);
      checked += await frames(t, what, 48);
      assert.equal(await t.page.evaluate((n) => window.__copied[n], before), 1, `the frame after ${what} copies all`);
    }
    // A new window size clears the canvas: the next frame copies all of it.
    await t.page.setViewportSize({ width: c.viewport.width - 40, height: c.viewport.height - 60 });
    checked += await frames(t, 'a new window size', 200);
    const copied = await t.page.evaluate(() => window.__copied);
    assert.ok(checked > 100 && copied.length > 50, `${checked} frames checked, ${copied.length} drawn`);
    const part = copied.filter((a) => a < 0.5).length;
    if (c.whole) assert.ok(part < copied.length / 10, `${part} of ${copied.length} frames copied less than half the board`);
    else assert.ok(part > copied.length / 2, `${part} of ${copied.length} frames copied less than half the board`);
    await t.close();
  });
}

test('a renderer that composites draws on the canvas directly', async () => {
  const t = await openBoard(browser, { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 });
  await t.page.clock.runFor(100);
  assert.deepEqual(await t.page.evaluate(() => [document.documentElement.classList.contains('no-blur'), bdDamage.fb, bdDamage.last]), [false, null, null]);
  await t.close();
});
