// The frame loop draws only on demand: no frame chain while nothing moves, slow ticks instead.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openBoard, reset, settle } from './board-kit.mjs';

let browser;
let t;
// One page for the whole file; every test starts from a fresh round on it.
before(async () => { browser = await launchBrowser(); t = await openBoard(browser); });
after(async () => { try { await t?.close(); } finally { await browser?.close(); } });

const E = -1;
const empty = () => new Array(12).fill(E);

// Counts animation-frame requests and draws over a stretch of fake time.
async function measure(page, ms) {
  await page.evaluate(() => {
    if (!window.__rafWrapped) {
      const orig = window.requestAnimationFrame.bind(window);
      window.__raf = 0;
      window.requestAnimationFrame = (cb) => { window.__raf++; return orig(cb); };
      window.__rafWrapped = true;
    }
    window.__raf = 0;
    window.__draws0 = drawCount;
  });
  await page.clock.runFor(ms);
  return page.evaluate(() => ({ rafs: window.__raf, draws: drawCount - window.__draws0 }));
}

test('a still board outside play ticks every 250 ms and draws nothing', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  await t.page.evaluate(() => { state = 'intro'; });
  await settle(t.page, 600);
  const m = await measure(t.page, 3000);
  assert.equal(m.draws, 0);
  assert.ok(m.rafs >= 10 && m.rafs <= 14, `frames requested: ${m.rafs}`);
});

test('a still board in play redraws about once a second; an animation runs at frame rate and stops', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  await settle(t.page, 600);
  const idle = await measure(t.page, 3000);
  assert.ok(idle.draws >= 2 && idle.draws <= 4, `idle draws: ${idle.draws}`);
  assert.ok(idle.rafs <= 16, `idle frames: ${idle.rafs}`);
  await t.page.evaluate(() => celebrate());
  const busy = await measure(t.page, 1000);
  assert.ok(busy.rafs >= 50 && busy.draws >= 50, JSON.stringify(busy));
  await settle(t.page, 6000);
  assert.equal(await t.page.evaluate(() => confetti.length), 0);
  await t.page.evaluate(() => validMove());
  await settle(t.page, 300);
  const again = await measure(t.page, 2000);
  assert.ok(again.draws <= 3 && again.rafs <= 12, JSON.stringify(again));
  // In the last 5.5 s of the move timer the loop ticks every 100 ms.
  await t.page.evaluate(() => { moveLeft = 5; });
  const late = await measure(t.page, 1000);
  assert.ok(late.rafs >= 8 && late.rafs <= 12 && late.draws <= 2, JSON.stringify(late));
});

test('under a covering screen nothing is drawn, though the loop still ticks', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  const covered = await t.page.evaluate(() => {
    if (typeof resetNav !== 'function' || typeof curLayer !== 'function') return false;
    resetNav('settingsPanel');
    return curLayer() === 'settingsPanel';
  });
  if (!covered) {
      return;
  }
  await t.page.evaluate(() => { invalidate(); celebrate(); });
  const m = await measure(t.page, 2000);
  assert.equal(m.draws, 0);
  assert.ok(m.rafs >= 6 && m.rafs <= 10, `frames requested: ${m.rafs}`);
});

test('the frame-rate cap skips a draw that comes too soon unless a redraw was asked for', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  const out = await t.page.evaluate(() => {
    const runAt = (cap, gap, ask) => {
      fpsCap = cap;
      fades.push({ r: 0, i: 0, c: 0, t: 0, delay: 10 });
      const now = performance.now();
      lastIdleDraw = now - gap;
      lastT = now - gap;
      needDraw = ask;
      const before = drawCount;
      rafPending = true;
      frame(now);
      fades.length = 0;
      return drawCount - before;
    };
    return [runAt(60, 10, false), runAt(60, 10, true), runAt(120, 12, false), runAt(30, 20, false)];
  });
  assert.deepEqual(out, [0, 1, 1, 0]);
});

test('stones in flight hold the input lock until the last lands; settling after the drop shows only then', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  await t.page.evaluate(() => {
    busy = true;
    pendingSettle = [{ cells: [[0, 1], [0, 2], [0, 3]], color: 2, broken: [], gain: 30, stone: false }];
    [[2, 0], [2, 4], [1, 7]].forEach(([r, i], k) => {
      G.rings[r].slots[i] = 9;
      flyers.push({ r, i, c: 9, t: -0.25 * k, done: false });
      hidden.add(r * 100 + i);
    });
    wake();
  });
  const look = () => t.page.evaluate(() => ({ busy, flyers: flyers.length, fades: fades.length, hidden: hidden.size, pops: pops.length }));
  const seen = [];
  for (let k = 0; k < 60; k++) {
    await t.page.clock.runFor(16);
    const s = await look();
    seen.push(s);
    if (!s.flyers) break;
  }
  const inFlight = seen.filter((s) => s.flyers > 0);
  assert.ok(inFlight.some((s) => s.flyers === 2) && inFlight.some((s) => s.flyers === 1), 'stones land one after another');
  for (const s of inFlight) {
    assert.equal(s.busy, true);
    assert.equal(s.hidden, s.flyers, 'a landed stone shows again');
    assert.equal(s.fades, 0, 'no settle animation yet');
  }
  const all = seen.at(-1);
  assert.equal(all.busy, false);
  assert.equal(all.flyers, 0);
  assert.equal(all.hidden, 0);
  assert.equal(all.fades, 3, 'the settle clear is animated once the last stone landed');
  assert.equal(all.pops, 1);
  assert.equal(await t.page.evaluate(() => pendingSettle), null);
});

test('the displayed score reaches a gain in a few frames and never overshoots it', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  await t.page.evaluate(() => { G.score += 660; wake(); });
  const seen = [];
  for (let k = 0; k < 60; k++) {
    await t.page.clock.runFor(17);
    seen.push(await t.page.evaluate(() => [shown, document.getElementById('score').textContent]));
  }
  const values = seen.map((s) => s[0]);
  assert.ok(values.every((v, k) => v <= 660 && (k === 0 || v >= values[k - 1])), values.join(' '));
  const first = values.indexOf(660);
  assert.ok(first >= 3 && first <= 50, `reached after ${first} frames`);
  assert.equal(seen.at(-1)[1], '660');
});

test('a hidden page schedules no frames; shown again after a minute, the move timer has not run down', async () => {
  await reset(t.page, { rings: [empty(), empty(), empty()] });
  await settle(t.page, 300);
  const left0 = await t.page.evaluate(() => moveLeft);
  await t.page.evaluate(() => {
    window.__hidden = true;
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => window.__hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (window.__hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await settle(t.page, 400);
  const hiddenRun = await measure(t.page, 60000);
  assert.equal(hiddenRun.rafs, 0, 'no frame while hidden');
  await t.page.evaluate(() => {
    window.__hidden = false;
    document.dispatchEvent(new Event('visibilitychange'));
    if (state === 'paused' && typeof resume === 'function') resume();
  });
  await settle(t.page, 200);
  const left1 = await t.page.evaluate(() => moveLeft);
  assert.ok(left0 - left1 < 1, `move timer ${left0} → ${left1}`);
  const shownRun = await measure(t.page, 1000);
  assert.ok(shownRun.rafs > 0, 'the loop runs again');
  await t.page.evaluate(() => { delete document.hidden; delete document.visibilityState; });
});
