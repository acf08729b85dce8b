// Pictures of a seeded round for people to look at: in play, mid-animation, and in the glass look.
// Each checks what it is for: the board whole inside the window, the texts of the bar apart, and
// the moment it is meant to catch.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { assertLayout } from '../../lib/layout.mjs';
import { openBoard, settle, pixel } from './board-kit.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

const E = -1;
// Pairs on ring 1 so that a placement clears; a few spheres and a stone elsewhere.
const RINGS = [
  [E, 3, E, E, 2, E, E, E, 1, E, E, E],
  [0, 0, E, 1, 1, E, 2, 2, E, 3, 3, E],
  [E, E, 9, E, E, 1, E, E, 0, E, 2, E],
];

async function shot(page, name) {
  const file = join(DIR, name);
  await page.screenshot({ path: file, timeout: 120000 });
  assert.ok(statSync(file).size > 10000, `${name} was written`);
}

// The board canvas alone, straight from its pixels (no page compositing, which blurs make slow).
async function canvasShot(page, name) {
  const file = join(DIR, name);
  const url = await page.evaluate(() => { draw(performance.now() / 1000); return bdCanvas.toDataURL('image/png'); });
  writeFileSync(file, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
  assert.ok(statSync(file).size > 10000, `${name} was written`);
}

// The board canvas lies whole inside the window, and the bar's texts show apart above it.
async function boardShown(page, what) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('cv').getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, vw: innerWidth, vh: innerHeight };
  });
  assert.ok(box.left >= 0 && box.top >= 0 && box.right <= box.vw && box.bottom <= box.vh && box.right - box.left > 200, `${what}: the board inside the window ${JSON.stringify(box)}`);
  const score = await page.evaluate(() => document.getElementById('score').textContent);
  await assertLayout(page, '#hud', { texts: ['Rekor', score], what });
  return score;
}

test('a seeded round in play, mid-clear and with stones in flight', async () => {
  const t = await openBoard(browser, { deviceScaleFactor: 2, seed: 77, cfg: { startSpheres: 0 }, rings: RINGS, queue: [0, 3], offs: [0, 0, 0] });
  const { page } = t;
  await page.evaluate(() => place(1, 2));
  await settle(page, 1500);
  await shot(page, 'board-play.png');
  await boardShown(page, 'in play');
  // A clearing placement caught early: fading spheres, waves, sparks and the score pop.
  const c = await page.evaluate(() => G.queue[0]);
  const target = await page.evaluate((col) => {
    for (let k = 0; k < 4; k++) {
      const s = G.rings[1].slots;
      if (s[3 * k] === col && s[3 * k + 1] === col && s[3 * k + 2] === -1) return 3 * k + 2;
    }
    return G.rings[0].slots.indexOf(-1);
  }, c);
  await page.evaluate((i) => place(1, i), target);
  await page.clock.runFor(120);
  await shot(page, 'board-clear.png');
  // Caught while the clear plays: spheres fading, waves, the score pop; the bar has the points.
  assert.deepEqual(await page.evaluate(() => [fades.length > 0, waves.length > 0, pops.length > 0]), [true, true, true], 'mid-clear');
  assert.ok(Number(await boardShown(page, 'mid-clear')) > 0, 'the clear scored');
  await settle(page, 1500);
  // A miss caught while its stones fly in from the core.
  const free = await page.evaluate(() => G.rings[2].slots.findIndex((v, i) => v === -1 && G.rings[1].slots[i] === -1));
  await page.evaluate((i) => place(2, i), free);
  await page.clock.runFor(80);
  assert.ok(await page.evaluate(() => flyers.length) > 0, 'stones in flight');
  await shot(page, 'board-flying.png');
  await boardShown(page, 'stones in flight');
  await t.close();
});

test('the glass look on a dark board', async () => {
  const t = await openBoard(browser, { deviceScaleFactor: 2, seed: 78, cfg: { startSpheres: 0 }, rings: RINGS, queue: [2, 1] });
  await t.page.evaluate(() => {
    applyUITheme('glass');
    resize();
  });
  await settle(t.page, 300);
  await canvasShot(t.page, 'board-glass.png');
  // A dark board between the rings, and the spheres on it in their colours (an empty slot's mark
  // is a light grey).
  const light = (p) => (p[0] + p[1] + p[2]) / 3;
  const colour = (p) => Math.max(...p) - Math.min(...p);
  const [bx, by] = await t.page.evaluate(() => [cx + R * 0.56 * Math.sin(0.3), cy - R * 0.56 * Math.cos(0.3)]);
  const bare = await pixel(t.page, bx, by);
  assert.ok(light(bare) < 70, `a dark board: ${bare}`);
  for (const [r, i] of [[1, 0], [1, 3], [0, 1]]) {
    const [x, y] = await t.page.evaluate(([rr, ii]) => slotPos(rr, ii), [r, i]);
    const sphere = await pixel(t.page, x + 0.4 * (await t.page.evaluate(() => sr)), y);
    assert.ok(colour(sphere) > 60 && light(sphere) > light(bare) + 30, `the sphere at ring ${r} slot ${i} shows: ${sphere} on ${bare}`);
  }
  await t.close();
});
