// Every equipped look of the board draws without failing a frame, and changes the picture.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { openBoard, settle } from './board-kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const LOOKS = {
  ball: ['ball_neon', 'ball_gem', 'ball_matte', 'ball_glass', 'ball_pearl', 'ball_candy', 'ball_planet'],
  ring: ['ring_dotted', 'ring_double', 'ring_beads', 'ring_glow', 'ring_rainbow', 'ring_dash'],
  pop: ['pop_rings', 'pop_confetti', 'pop_bubbles', 'pop_hearts', 'pop_sparkle', 'pop_fireworks', 'pop_flame', 'pop_stars'],
  aura: ['aura_pulse', 'aura_comet', 'aura_galaxy', 'aura_zuvra'],
};

test('ball, ring, pop and aura looks draw, each differently from the plain board', async (t0) => {
  const t = await openBoard(browser, { seed: 9, cfg: { startSpheres: 10 } });
  const ready = await t.page.evaluate(() => typeof eq === 'undefined');
  if (!ready) {
    t0.skip('progression owns eq here; its own tests equip looks');
    await t.close();
    return;
  }
  // Stand-in for the equipped-look lookup, only because the page has none.
  await t.page.evaluate(() => { window.__looks = {}; window.eq = (kind) => window.__looks[kind]; });
  const picture = (kind, id) => t.page.evaluate(([k, v]) => {
    window.__looks = k ? { [k]: v } : {};
    buildSprites();
    dots.length = 0;
    if (k === 'pop') for (let j = 0; j < 12; j++) dots.push({ r: 1, i: j, ang: j, sp: 0.9, c: '#FF6B5E', t: 0.3 });
    draw(1.5);
    const d = bdCtx.getImageData(0, 0, bdCanvas.width, bdCanvas.height).data;
    let h = 0;
    for (let k2 = 0; k2 < d.length; k2 += 16) h = (h * 31 + d[k2] + 7 * d[k2 + 1] + 13 * d[k2 + 2]) >>> 0;
    return h;
  }, [kind, id]);
  const plain = await picture(null, null);
  mkdirSync(join(ROOT, 'build/screenshots'), { recursive: true });
  for (const [kind, ids] of Object.entries(LOOKS)) {
    for (const id of ids) {
      const h = await picture(kind, id);
      assert.notEqual(h, plain, `${id} changes the picture`);
    }
  }
  await t.page.evaluate(() => { window.__looks = { ball: 'ball_gem', ring: 'ring_rainbow', aura: 'aura_galaxy' }; buildSprites(); invalidate(); });
  await settle(t.page, 300);
  await t.page.screenshot({ path: join(ROOT, 'build/screenshots/board-looks.png'), timeout: 120000 });
  await t.page.evaluate(() => { delete window.eq; buildSprites(); });
  await t.close();
});
