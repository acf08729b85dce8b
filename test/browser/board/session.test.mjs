// A scripted session through the input ends with the same game state as the same moves applied
// straight to the engine: the board turns gestures into exactly those engine calls and never draws
// from the round's random source.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { openBoard, geometry, slotPoint, polar, settle, gameJson } from './board-kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const E = -1;
// Ring 1 holds a pair of each colour 0..3 with a free slot after it: placing colour c in slot
// 3c + 2 clears. Ring 2 slot 5 holds colour 1: turning ring 2 back one slot lines it up with the
// pair on ring 1 (slots 3, 4) in "cross" mode, and that turn clears.
const RINGS = [
  new Array(12).fill(E),
  [0, 0, E, 1, 1, E, 2, 2, E, 3, 3, E],
  [E, E, E, E, E, 1, E, E, E, E, E, E],
];
const RF = [0.44, 0.68, 0.92];

test('input session and direct engine calls end in the same game state', async () => {
  const t = await openBoard(browser, { seed: 4242, cfg: { startSpheres: 0, spawnBase: 1 }, rings: RINGS, queue: [2, 0] });
  const { page } = t;
  const geo = await geometry(page);
  const offs = () => page.evaluate(() => G.offs.slice());
  const ops = [];
  const idle = () => settle(page, 1200);

  // 1. Drag ring 0 two slots clockwise: it is empty, so nothing clears.
  const d0 = geo.R * RF[0];
  await page.mouse.move(...polar(geo, 0.1, d0));
  await page.mouse.down();
  for (let k = 1; k <= 12; k++) await page.mouse.move(...polar(geo, 0.1 + (2.1 * geo.step * k) / 12, d0));
  await page.mouse.up();
  ops.push({ r: 0, k: 2 });
  await idle();
  assert.deepEqual(await offs(), [2, 0, 0]);

  // 2. A miss: ring 0 slot 0 now sits at position 2, next to nothing. Stones fly in.
  await page.mouse.click(...slotPoint(geo, 0, 0, 2));
  ops.push({ p: [0, 0] });
  assert.equal(await page.evaluate(() => busy), true, 'stones are in flight');
  await idle();
  assert.equal(await page.evaluate(() => busy), false);

  // 3. Wheel back one slot on ring 2: the clearing turn.
  await page.evaluate(([x, y]) => {
    document.getElementById('cv').dispatchEvent(new WheelEvent('wheel', { deltaY: -2, deltaMode: 1, clientX: x, clientY: y, bubbles: true, cancelable: true }));
  }, polar(geo, 0.3, geo.R * RF[2]));
  ops.push({ r: 2, k: -1 });
  assert.equal(await page.evaluate(() => G.rotCleared), 3, 'the turn cleared three spheres');
  await idle();

  // 4. Keys: select the outer ring and turn it forward again.
  await page.keyboard.press('ArrowRight');
  ops.push({ r: 2, k: 0 });
  await idle();

  // 5. A clearing placement: the current colour next to its pair on ring 1.
  const c = await page.evaluate(() => G.queue[0]);
  const ring1 = await page.evaluate(() => G.rings[1].slots.slice());
  const target = [0, 1, 2, 3].map((k) => 3 * k + 2).find((i) => ring1[i] === -1 && ring1[i - 1] === c && ring1[i - 2] === c);
  assert.notEqual(target, undefined, `a pair of colour ${c} is waiting on ring 1`);
  await page.mouse.click(...slotPoint(geo, 1, target, 0));
  ops.push({ p: [1, target] });
  assert.equal(await page.evaluate(() => G.clears), 1, 'the placement cleared');
  await idle();

  // 6. A slow drag on ring 1 one slot back, then a tap on a free slot of ring 0.
  const d1 = geo.R * RF[1];
  await page.mouse.move(...polar(geo, 1.5, d1));
  await page.mouse.down();
  for (let k = 1; k <= 10; k++) await page.mouse.move(...polar(geo, 1.5 - (1.1 * geo.step * k) / 10, d1));
  await page.clock.runFor(900);
  await page.mouse.up();
  ops.push({ r: 1, k: -1 });
  await idle();
  const free0 = await page.evaluate(() => G.rings[0].slots.findIndex((v, i) => v === -1 && i > 2));
  await page.mouse.click(...slotPoint(geo, 0, free0, 2));
  ops.push({ p: [0, free0] });
  await idle();

  await page.clock.runFor(4000);
  mkdirSync(join(ROOT, 'build/screenshots'), { recursive: true });
  await page.screenshot({ path: join(ROOT, 'build/screenshots/board-session.png'), timeout: 120000 });

  const viaInput = await gameJson(page);
  const direct = await page.evaluate((list) => {
    const g = window.__round();
    for (const op of list) {
      if (op.p) placeSphere(g, op.p[0], op.p[1]);
      else {
        rotateBoard(g, op.r, op.k);
        afterRotate(g);
      }
    }
    const json = JSON.stringify(g, (k, v) => (k === 'rng' ? undefined : v));
    // The next draws of both random sources agree: the board consumed none of them.
    const next = [G.rng(), G.rng(), G.rng()];
    const nextDirect = [g.rng(), g.rng(), g.rng()];
    return { json, next, nextDirect };
  }, ops);
  assert.equal(viaInput, direct.json);
  assert.deepEqual(direct.next, direct.nextDirect);
  assert.ok(JSON.parse(viaInput).moves === 3, 'three placements went through');
  await t.close();
});
