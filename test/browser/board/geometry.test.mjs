// Board geometry at two pixel ratios, the hit test, and reduced motion.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openBoard, geometry, settle } from './board-kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const near = (a, b, eps = 1e-6) => Math.abs(a - b) <= eps;

for (const [scaleFactor, expected] of [[1, 1], [2, 2], [3, 2]]) {
  test(`geometry follows the stage at device scale ${scaleFactor} (pixel ratio ${expected})`, async () => {
    const t = await openBoard(browser, { deviceScaleFactor: scaleFactor });
    const g = await geometry(t.page);
    assert.equal(g.dpr, expected);
    assert.equal(g.cw, Math.round(g.W * g.dpr));
    assert.equal(g.ch, Math.round(g.H * g.dpr));
    assert.ok(near(g.R, (Math.min(g.W, g.H) / 2) * 0.95));
    assert.ok(near(g.cx, g.W / 2) && near(g.cy, g.H / 2));
    const sr = Math.min(g.R * 0.085, (2 * Math.PI * 0.44 * g.R) / 12 * 0.4, g.R * 0.24 * 0.42);
    assert.ok(near(g.sr, sr));
    await t.close();
  });
}

test('a 400 × 700 stage gives the radii of the rule; the hit test keeps its bands', async () => {
  const t = await openBoard(browser);
  const out = await t.page.evaluate(() => {
    const st = document.getElementById('stage');
    st.style.flex = 'none';
    st.style.width = '400px';
    st.style.height = '700px';
    resize();
    const rings = RF.map((f) => R * f);
    const at = (d) => ringAt(cx + d * R * Math.sin(1), cy - d * R * Math.cos(1));
    return {
      W, H, R, sr, rings,
      hits: [0.29, 0.3, 0.55, 0.56, 0.79, 0.8, 1.14, 1.15, 1.2].map(at),
      // Slot 3 of ring 1 with offset 2: position 5, 150° clockwise from 12 o'clock.
      pos: (() => { views[1].rot = 2 * step; return slotPos(1, 3); })(),
      ang: angleAt(cx + 10, cy),
    };
  });
  assert.equal(out.W, 400);
  assert.equal(out.H, 700);
  assert.ok(near(out.R, 190));
  assert.deepEqual(out.rings.map((x) => Math.round(x * 10) / 10), [83.6, 129.2, 174.8]);
  assert.ok(near(out.sr, 16.15));
  assert.deepEqual(out.hits, [-1, 0, 0, 1, 1, 2, 2, -1, -1]);
  const a = (5 * Math.PI) / 6;
  assert.ok(near(out.pos[0], 200 + 129.2 * Math.sin(a), 1e-9));
  assert.ok(near(out.pos[1], 350 - 129.2 * Math.cos(a), 1e-9));
  assert.ok(near(out.ang, Math.PI / 2));
  await t.close();
});

test('under reduced motion a clear fades within a couple of frames and no confetti is thrown', async () => {
  const t = await openBoard(browser, { reducedMotion: 'reduce', rings: [[0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1], new Array(12).fill(-1), new Array(12).fill(-1)], queue: [0, 1] });
  assert.equal(await t.page.evaluate(() => bdSpeed()), 20);
  await t.page.evaluate(() => place(0, 2));
  assert.equal(await t.page.evaluate(() => G.score > 0), true, 'the placement cleared');
  await t.page.clock.runFor(60);
  assert.equal(await t.page.evaluate(() => fades.length + waves.length + dots.length), 0);
  await t.page.evaluate(() => celebrate());
  assert.equal(await t.page.evaluate(() => confetti.length), 0);
  await t.close();
});

test('with motion on the same clear is still fading a frame later, and celebrate throws 24 pieces', async () => {
  const t = await openBoard(browser, { rings: [[0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1], new Array(12).fill(-1), new Array(12).fill(-1)], queue: [0, 1] });
  assert.equal(await t.page.evaluate(() => bdSpeed()), 1);
  await t.page.evaluate(() => place(0, 2));
  await t.page.clock.runFor(60);
  assert.ok(await t.page.evaluate(() => fades.length) > 0);
  await t.page.evaluate(() => celebrate());
  assert.equal(await t.page.evaluate(() => confetti.length), 24);
  await settle(t.page, 6000);
  assert.equal(await t.page.evaluate(() => fades.length + confetti.length), 0);
  await t.close();
});
