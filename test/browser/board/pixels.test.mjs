// Pixel probes at slot positions: spheres, stones, empty-slot dots, the landing plan and the core.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openBoard, geometry, paint, pixel } from './board-kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const E = -1;
const ring = (fill) => { const s = new Array(12).fill(E); for (const [i, v] of fill) s[i] = v; return s; };
// Sphere of colour 0 at ring 0 slot 0, colour 1 at ring 1 slot 3, a stone at ring 2 slot 6.
const RINGS = [ring([[0, 0]]), ring([[3, 1]]), ring([[6, 9]])];
const BG = [248, 246, 240];
const dist = (a, b) => Math.max(...a.map((v, k) => Math.abs(v - b[k])));
const dark = (p) => (p[0] + p[1] + p[2]) / 3;

async function slotXY(page, r, i) {
  return page.evaluate(([rr, ii]) => slotPos(rr, ii), [r, i]);
}

// Pixels on a circle of radius k·sr around a slot.
async function around(page, r, i, k, count = 36) {
  const [x, y] = await slotXY(page, r, i);
  const sr = await page.evaluate(() => sr);
  const out = [];
  for (let j = 0; j < count; j++) {
    const a = (j / count) * 2 * Math.PI;
    out.push(await pixel(page, x + Math.cos(a) * k * sr, y + Math.sin(a) * k * sr));
  }
  return out;
}

for (const dpr of [1, 2]) {
  test(`spheres, stones and empty-slot dots show at their slots (pixel ratio ${dpr})`, async () => {
    const t = await openBoard(browser, { deviceScaleFactor: dpr, rings: RINGS, queue: [2, 3] });
    await paint(t.page);
    const geo = await geometry(t.page);
    const off = (k, r, i) => slotXY(t.page, r, i).then(([x, y]) => [x + k[0] * geo.sr, y + k[1] * geo.sr]);
    // Colour 0 (#3D9BF0) and colour 1 (#FF6B5E) away from the centre mark and the highlight.
    const blue = await pixel(t.page, ...(await off([0.5, 0.25], 0, 0)));
    const coral = await pixel(t.page, ...(await off([0.5, 0.25], 1, 3)));
    assert.ok(dist(blue, [61, 155, 240]) < 60, `sphere 0: ${blue}`);
    assert.ok(dist(coral, [255, 107, 94]) < 60, `sphere 1: ${coral}`);
    const stone = await pixel(t.page, ...(await off([0.45, 0.4], 2, 6)));
    assert.ok(dist(stone, [162, 159, 151]) < 30, `stone: ${stone}`);
    // An empty slot's dot is darker than the bare ring line half a slot away.
    const dot = await pixel(t.page, ...(await slotXY(t.page, 1, 7)));
    const line = await t.page.evaluate(() => {
      const a = 7.5 * step;
      return [cx + R * RF[1] * Math.sin(a), cy - R * RF[1] * Math.cos(a)];
    }).then(([x, y]) => pixel(t.page, x, y));
    assert.ok(dark(dot) < dark(line) - 12, `dot ${dot} vs line ${line}`);
    // Between the rings there is only background.
    const bare = await t.page.evaluate(() => [cx + R * 0.56 * Math.sin(0.3), cy - R * 0.56 * Math.cos(0.3)]).then(([x, y]) => pixel(t.page, x, y));
    assert.ok(dist(bare, BG) <= 2, `background: ${bare}`);
    await t.close();
  });
}

test('the landing plan is drawn as dashed circles in play, and not outside play or while stones fly', async () => {
  const t = await openBoard(browser, { deviceScaleFactor: 2, rings: RINGS, queue: [2, 3] });
  const plan = await t.page.evaluate(() => landingPlan(G, pendingCount(G)));
  assert.ok(plan.length >= 1);
  const target = plan[0];
  const other = await t.page.evaluate((p) => {
    for (let i = 0; i < 12; i++) if (G.rings[p.r].slots[i] === -1 && i !== p.i && Math.abs(i - p.i) > 1) return { r: p.r, i };
    return null;
  }, target);
  const texts = await t.page.evaluate(() => {
    window.__texts = [];
    const orig = CanvasRenderingContext2D.prototype.fillText;
    CanvasRenderingContext2D.prototype.fillText = function (s, ...rest) { window.__texts.push(String(s)); return orig.call(this, s, ...rest); };
    return true;
  });
  assert.ok(texts);
  const inked = async (slot) => (await around(t.page, slot.r, slot.i, 0.92)).filter((p) => dark(p) < dark(BG) - 45).length;

  await paint(t.page);
  const onPlan = await inked(target);
  const offPlan = await inked(other);
  assert.ok(onPlan >= 6, `dashes around the planned slot: ${onPlan}`);
  assert.ok(onPlan > offPlan + 4, `planned ${onPlan} vs unplanned ${offPlan}`);
  assert.ok((await t.page.evaluate(() => window.__texts)).includes(`+${plan.length}`));

  await t.page.evaluate(() => { window.__texts = []; state = 'intro'; });
  await paint(t.page);
  assert.ok(await inked(target) <= offPlan + 1, 'no circles outside play');
  assert.ok((await t.page.evaluate(() => window.__texts)).includes('0'), 'the core shows 0 outside play');

  await t.page.evaluate(() => { state = 'play'; flyers.push({ r: 2, i: 0, c: 9, t: -5, done: false }); });
  await paint(t.page);
  assert.ok(await inked(target) <= offPlan + 1, 'no circles while a stone flies');
  await t.page.evaluate(() => { flyers.length = 0; });
  await t.close();
});

test('drawSprite draws nothing for a colour without a sprite, and a frame over such a slot still completes', async () => {
  const t = await openBoard(browser, { rings: [ring([[0, 7], [1, 0]]), ring([]), ring([])], queue: [1, 2] });
  const out = await t.page.evaluate(() => {
    let n = 0;
    const orig = CanvasRenderingContext2D.prototype.drawImage;
    CanvasRenderingContext2D.prototype.drawImage = function (...a) { n++; return orig.apply(this, a); };
    const counts = [];
    for (const k of [7, -1, 1.5, undefined, 'x']) { n = 0; drawSprite(k, cx, cy, 1, 1); counts.push(n); }
    n = 0; drawSprite(0, cx, cy, 1, 1); counts.push(n);
    n = 0; drawSprite(0, cx, cy, 0, 1); drawSprite(0, cx, cy, 1, 0); counts.push(n);
    CanvasRenderingContext2D.prototype.drawImage = orig;
    const before = drawCount;
    invalidate();
    return { counts, before };
  });
  assert.deepEqual(out.counts, [0, 0, 0, 0, 0, 1, 0]);
  await t.page.clock.runFor(100);
  assert.ok(await t.page.evaluate((b) => drawCount > b, out.before), 'the loop keeps drawing');
  // Worse data from a stored round: odd slot values, no ring views, an effect on a ring that is not there.
  const before = await t.page.evaluate(() => {
    G.rings[1].slots[2] = null;
    G.rings[1].slots[3] = 'x';
    G.rings[2].slots[4] = 99;
    views = [];
    fades.push({ r: 5, i: 40, c: 3, t: 0, delay: 0 });
    invalidate();
    return drawCount;
  });
  await t.page.clock.runFor(300);
  assert.ok(await t.page.evaluate((b) => drawCount > b + 5, before), 'frames go on');
  await t.close();
});

test('the puzzle hint pulses in gold for 4 s or until its slot fills; the keyboard ring band lasts 2.6 s', async () => {
  const t = await openBoard(browser, { rings: [ring([]), ring([]), ring([])], queue: [0, 1] });
  const gold = async () => {
    await paint(t.page);
    const px = await around(t.page, 1, 4, 1.2, 24);
    return px.filter((p) => p[0] > p[2] + 40).length;
  };
  assert.equal(await gold(), 0);
  await t.page.evaluate(() => { hintSlot = { r: 1, i: 4, at: performance.now() }; wake(); });
  assert.ok(await gold() >= 4, 'a gold ring around the hinted slot');
  await t.page.clock.runFor(2000);
  assert.ok(await t.page.evaluate(() => bdAnimating()), 'the pulse keeps the loop running');
  await t.page.clock.runFor(2100);
  assert.equal(await gold(), 0);
  assert.equal(await t.page.evaluate(() => hintSlot), null, 'cleared after 4 s');
  await t.page.evaluate(() => { hintSlot = { r: 1, i: 4, at: performance.now() }; G.rings[1].slots[4] = 2; });
  await paint(t.page);
  assert.equal(await t.page.evaluate(() => hintSlot), null, 'cleared once the slot filled');

  // The keyboard ring: a band over ring 0 between its slots, gone after 2600 ms.
  const band = async () => {
    await paint(t.page);
    const [x, y] = await t.page.evaluate(() => [cx + R * RF[0] * Math.sin(step / 2), cy - R * RF[0] * Math.cos(step / 2)]);
    return dark(await pixel(t.page, x + 3, y));
  };
  const plain = await band();
  await t.page.keyboard.press('ArrowUp');
  await t.page.keyboard.press('ArrowDown');
  await t.page.keyboard.press('ArrowDown');
  assert.equal(await t.page.evaluate(() => kbRing), 0);
  assert.ok(await band() < plain - 10, 'the selected ring is highlighted');
  await t.page.clock.runFor(2700);
  assert.ok(Math.abs((await band()) - plain) < 2, 'and the highlight is gone');
  await t.close();
});
