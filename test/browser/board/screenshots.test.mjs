// Pictures of a seeded round for people to look at: in play, mid-animation, and in the glass look.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { openBoard, settle } from './board-kit.mjs';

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

test('a seeded round in play, mid-clear and with stones in flight', async () => {
  const t = await openBoard(browser, { deviceScaleFactor: 2, seed: 77, cfg: { startSpheres: 0 }, rings: RINGS, queue: [0, 3], offs: [0, 0, 0] });
  const { page } = t;
  await page.evaluate(() => place(1, 2));
  await settle(page, 1500);
  await shot(page, 'board-play.png');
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
  await settle(page, 1500);
  // A miss caught while its stones fly in from the core.
  const free = await page.evaluate(() => G.rings[2].slots.findIndex((v, i) => v === -1 && G.rings[1].slots[i] === -1));
  await page.evaluate((i) => place(2, i), free);
  await page.clock.runFor(80);
  assert.ok(await page.evaluate(() => flyers.length) > 0, 'stones in flight');
  await shot(page, 'board-flying.png');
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
  await t.close();
});
