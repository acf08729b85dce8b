// Ring turns by drag, wheel and keys with their snapping; taps that place; input locked while stones fly.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openBoard, reset, geometry, slotPoint, polar, settle, gameJson } from './board-kit.mjs';

let browser;
let t;
// One page for the whole file; every test starts from a fresh round on it.
before(async () => { browser = await launchBrowser(); t = await openBoard(browser); });
after(async () => { try { await t?.close(); } finally { await browser?.close(); } });

const E = -1;
const empty = () => new Array(12).fill(E);
const RF = [0.44, 0.68, 0.92];

// Presses on ring r at angle a0 and drags along the ring to angle a1 in small steps.
async function dragArc(page, geo, r, a0, a1, { steps = 16, hold = 0, release = true } = {}) {
  const d = geo.R * RF[r];
  await page.mouse.move(...polar(geo, a0, d));
  await page.mouse.down();
  for (let k = 1; k <= steps; k++) await page.mouse.move(...polar(geo, a0 + ((a1 - a0) * k) / steps, d));
  if (hold) await page.clock.runFor(hold);
  if (release) await page.mouse.up();
}

function wheel(page, geo, r, deltaY, deltaMode) {
  const [x, y] = r < 0 ? [geo.left + geo.cx, geo.top + geo.cy] : polar(geo, 0.2, geo.R * RF[r]);
  return page.evaluate(([px, py, dy, mode]) => {
    const ev = new WheelEvent('wheel', { deltaY: dy, deltaMode: mode, clientX: px, clientY: py, bubbles: true, cancelable: true });
    return document.getElementById('cv').dispatchEvent(ev);
  }, [x, y, deltaY, deltaMode]);
}

const views = (page) => page.evaluate(() => views.map((v) => ({ rot: v.rot, target: v.target, drag: v.drag })));

test('a drag turns the ring slot by slot as it goes and snaps to the nearest slot when released', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  const geo = await geometry(t.page);
  const step = geo.step;
  await dragArc(t.page, geo, 2, 0.05, 0.05 + 2.2 * step, { release: false });
  assert.equal(await t.page.evaluate(() => G.offs[2]), 2, 'the engine offset follows the drag');
  const mid = await views(t.page);
  assert.equal(mid[2].drag, true);
  assert.ok(Math.abs(mid[2].rot - 2.2 * step) < 0.02, `held at ${mid[2].rot}`);
  // Into the centre's dead zone: the accumulated turn stays.
  const acc = await t.page.evaluate(() => ptr.acc);
  await t.page.mouse.move(geo.left + geo.cx + 4, geo.top + geo.cy + 6);
  assert.equal(await t.page.evaluate(() => ptr.acc), acc);
  await t.page.mouse.move(...polar(geo, 0.05 + 2.2 * step, geo.R * 0.92));
  await t.page.mouse.up();
  const after = await views(t.page);
  assert.ok(Math.abs(after[2].target - 2 * step) < 1e-12, 'snapped target');
  assert.equal(after[2].drag, false);
  await settle(t.page, 800);
  const rest = await views(t.page);
  assert.equal(rest[2].rot, rest[2].target, 'eased onto the target exactly');
  assert.deepEqual(await t.page.evaluate(() => G.offs), [0, 0, 2]);
  assert.equal(await t.page.evaluate(() => G.moves), 0, 'a turn is not a move');
});

test('a short drifting press is a tap on the slot under the press point; a long press is not', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()], queue: [3, 2] });
  const geo = await geometry(t.page);
  const a5 = 5 * geo.step;
  // 0.28 slot along ring 1 is about 20 px; lifted after 300 ms.
  await dragArc(t.page, geo, 1, a5, a5 + 0.28 * geo.step, { steps: 8, hold: 300 });
  assert.equal(await t.page.evaluate(() => G.rings[1].slots[5]), 3, 'placed in slot 5');
  assert.equal(await t.page.evaluate(() => G.moves), 1);
  await settle(t.page, 800);
  const v = await views(t.page);
  assert.equal(v[1].target, 0);
  assert.equal(v[1].rot, 0, 'the ring settled back');
  assert.deepEqual(await t.page.evaluate(() => G.offs), [0, 0, 0]);
  // Held 800 ms without moving: a drag that ends where it began, no placement.
  await t.page.mouse.move(...slotPoint(geo, 1, 8, 0));
  await t.page.mouse.down();
  await t.page.clock.runFor(800);
  await t.page.mouse.up();
  assert.equal(await t.page.evaluate(() => G.rings[1].slots[8]), -1);
  assert.equal(await t.page.evaluate(() => G.moves), 1);
});

test('wheel: one slot per 36 px, at most one per 70 ms, only over a ring', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  const geo = await geometry(t.page);
  const results = [];
  for (let k = 0; k < 5; k++) results.push(await wheel(t.page, geo, 2, 1, 1));
  assert.deepEqual(results, [false, false, false, false, false], 'the page does not scroll over a ring');
  assert.equal(await t.page.evaluate(() => G.offs[2]), 1, 'five quick line ticks turn one slot');
  await t.page.clock.runFor(40);
  await wheel(t.page, geo, 2, 1, 1);
  assert.equal(await t.page.evaluate(() => G.offs[2]), 1, 'the next turn waits for 70 ms');
  await t.page.clock.runFor(40);
  await wheel(t.page, geo, 2, 1, 1);
  assert.equal(await t.page.evaluate(() => G.offs[2]), 2);
  await t.page.clock.runFor(100);
  await wheel(t.page, geo, 1, -20, 0);
  assert.equal(await t.page.evaluate(() => G.offs[1]), 0, '20 px is not enough');
  await wheel(t.page, geo, 1, -20, 0);
  assert.equal(await t.page.evaluate(() => G.offs[1]), 11, 'anticlockwise for a negative sum');
  assert.equal(await wheel(t.page, geo, -1, 400, 0), true, 'over the core the page scrolls as usual');
  assert.equal(await t.page.evaluate(() => views[2].target / step), 2);
});

test('arrow keys select rings from the outside in and turn the selected one', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  const kb = () => t.page.evaluate(() => kbRing);
  for (let k = 0; k < 3; k++) await t.page.keyboard.press('ArrowUp');
  assert.equal(await kb(), 2);
  await t.page.keyboard.press('ArrowDown');
  await t.page.keyboard.press('ArrowDown');
  assert.equal(await kb(), 0);
  await t.page.keyboard.press('ArrowRight');
  await t.page.keyboard.press('ArrowRight');
  await t.page.keyboard.press('ArrowLeft');
  assert.deepEqual(await t.page.evaluate(() => G.offs), [1, 0, 0], 'quick repeats add up from the target');
  await t.page.clock.runFor(3000);
  await t.page.keyboard.press('ArrowRight');
  assert.equal(await kb(), 2, 'a stale selection starts again at the outer ring');
  assert.deepEqual(await t.page.evaluate(() => G.offs), [1, 0, 1]);
  await settle(t.page, 500);
  const v = await views(t.page);
  assert.equal(v[2].rot, v[2].target);
  assert.equal(v[2].target / (await t.page.evaluate(() => step)), 1);
});

test('with linked rings every drag and key turn moves all three rings together', async () => {
  await reset(t.page, { cfg: { linked: true }, rings: [empty(), empty(), empty()] });
  const geo = await geometry(t.page);
  await t.page.keyboard.press('ArrowRight');
  assert.deepEqual(await t.page.evaluate(() => G.offs), [1, 1, 1]);
  await settle(t.page, 500);
  await dragArc(t.page, geo, 0, 0.1, 0.1 - 2.1 * geo.step);
  assert.deepEqual(await t.page.evaluate(() => G.offs), [11, 11, 11]);
  const v = await views(t.page);
  assert.ok(v.every((x) => Math.abs(x.target + geo.step) < 1e-9), JSON.stringify(v));
});

test('while stones fly in, taps, wheel and keys change nothing', async () => {
  // Colours 0 and 1 alternate on ring 1, so placing colour 2 clears nothing: a miss drops a stone.
  const r1 = [0, 1, 0, 1, E, E, E, E, E, E, E, E];
  await reset(t.page, { rings: [empty(), r1, empty()], queue: [2, 3], cfg: { stoneCap: 2, spawnBase: 1 } });
  const geo = await geometry(t.page);
  await t.page.evaluate(() => place(0, 6));
  assert.equal(await t.page.evaluate(() => busy), true);
  const before = await gameJson(t.page);
  await t.page.mouse.click(...slotPoint(geo, 2, 3, 0));
  await wheel(t.page, geo, 2, 3, 1);
  await t.page.keyboard.press('ArrowRight');
  assert.equal(await gameJson(t.page), before);
  await settle(t.page, 2000);
  assert.equal(await t.page.evaluate(() => busy), false, 'the lock opens once the stones landed');
  await t.page.keyboard.press('ArrowRight');
  assert.deepEqual(await t.page.evaluate(() => G.offs), [0, 0, 1]);
});

test('a tutorial step that does not allow a turn refuses it and says which ring, if any, to turn', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  const geo = await geometry(t.page);
  const noteText = () => t.page.evaluate(() => document.getElementById('note').textContent);
  await t.page.evaluate(() => { TUT = { i: 0, step: { hi: [1, 4] }, wait: false }; });
  await dragArc(t.page, geo, 2, 0.05, 0.05 + 2.2 * geo.step);
  assert.deepEqual(await t.page.evaluate(() => G.offs), [0, 0, 0], 'the turn went back');
  assert.equal(await t.page.evaluate(() => views[2].target), 0);
  assert.equal(await noteText(), 'Bu adımda halka çevirmeye gerek yok');
  // A turning step for the outer ring: a key turn of ring 1 is refused with the ring named.
  await t.page.evaluate(() => { TUT = { i: 2, step: { rot: { r: 2, from: 4, to: 1 } }, wait: false }; });
  await t.page.keyboard.press('ArrowDown');
  await t.page.keyboard.press('ArrowDown');
  await t.page.keyboard.press('ArrowRight');
  assert.equal(await t.page.evaluate(() => kbRing), 1);
  assert.deepEqual(await t.page.evaluate(() => G.offs), [0, 0, 0]);
  assert.equal(await noteText(), 'Bu adımda dış halkayı çevir');
  await t.page.keyboard.press('ArrowUp');
  await t.page.keyboard.press('ArrowRight');
  assert.deepEqual(await t.page.evaluate(() => G.offs), [0, 0, 1], 'the outer ring turns');
  await t.page.evaluate(() => { TUT = null; });
});

test('the mouse previews the current sphere over an empty slot only', async () => {
  const r1 = [E, E, E, E, E, 2, E, E, E, E, E, E];
  await reset(t.page, { rings: [empty(), r1, empty()], queue: [0, 1] });
  const geo = await geometry(t.page);
  const hover = () => t.page.evaluate(() => hoverSlot && [hoverSlot.r, hoverSlot.i]);
  const blueAt = async (r, i) => {
    await t.page.evaluate(() => draw(performance.now() / 1000));
    const [x, y] = await t.page.evaluate(([rr, ii]) => slotPos(rr, ii), [r, i]);
    const p = await t.page.evaluate(([px, py]) => Array.from(bdCtx.getImageData(Math.round(px + sr * 0.5), Math.round(py + sr * 0.2), 1, 1).data), [x, y]);
    return p[2] - p[0];
  };
  const plain = await blueAt(1, 4);
  await t.page.mouse.move(...slotPoint(geo, 1, 4, 0));
  assert.deepEqual(await hover(), [1, 4]);
  assert.ok(await blueAt(1, 4) > plain + 20, 'a faint sphere of the current colour');
  await t.page.mouse.move(...slotPoint(geo, 1, 5, 0));
  assert.equal(await hover(), null, 'not over a filled slot');
  await t.page.mouse.move(...slotPoint(geo, 0, 7, 0));
  assert.deepEqual(await hover(), [0, 7]);
  await t.page.mouse.move(geo.left + geo.cx, geo.top + geo.cy);
  assert.equal(await hover(), null, 'not over the core');
});
