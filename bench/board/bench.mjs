// Board drawing benchmark. Real time (no fake clock): a full board with links, the landing plan and
// the glow of a dragged ring, drawn frame after frame; then the idle loop watched for a few seconds.
import { launchBrowser, openPage } from '../../test/lib/browser.mjs';
import { fullBoard } from './full-board.mjs';

const FRAMES = Number(process.env.BOARD_FRAMES || 400);
const IDLE_MS = Number(process.env.BOARD_IDLE_MS || 4000);

function timeFrames(n) {
  const t = [];
  for (let k = 0; k < 20; k++) draw(k / 60);
  for (let k = 0; k < n; k++) {
    const a = performance.now();
    draw(k / 60);
    // Reading one pixel makes the frame's drawing finish inside the measurement.
    bdCtx.getImageData(0, 0, 1, 1);
    t.push(performance.now() - a);
  }
  t.sort((x, y) => x - y);
  const q = (p) => t[Math.min(t.length - 1, Math.floor(p * t.length))];
  return { median: q(0.5), p90: q(0.9) };
}

async function frameCost(browser, dpr) {
  const t = await openPage(browser, { deviceScaleFactor: dpr, storage: { 'zuvrad.lang': 'tr', 'zuvrad.seen': '1' }, test: { noTour: true } });
  await t.page.waitForTimeout(1500);
  await t.page.evaluate(fullBoard);
  const r = await t.page.evaluate(timeFrames, FRAMES);
  await t.context.close();
  return r;
}

async function idleRate(browser, st) {
  const t = await openPage(browser, { storage: { 'zuvrad.lang': 'tr', 'zuvrad.seen': '1' }, test: { noTour: true } });
  await t.page.waitForTimeout(1500);
  await t.page.evaluate(fullBoard);
  await t.page.evaluate((s) => { state = s; views.forEach((v) => { v.glow = 0; }); validMove(); }, st);
  await t.page.waitForTimeout(500);
  const d0 = await t.page.evaluate(() => drawCount);
  await t.page.waitForTimeout(IDLE_MS);
  const d1 = await t.page.evaluate(() => drawCount);
  await t.context.close();
  return ((d1 - d0) * 1000) / IDLE_MS;
}

const browser = await launchBrowser();
try {
  for (const dpr of [1, 2]) {
    const r = await frameCost(browser, dpr);
    console.log(`full-board frame, pixel ratio ${dpr}: ${r.median.toFixed(3)} ms median, ${r.p90.toFixed(3)} ms p90 (${FRAMES} frames)`);
  }
  console.log(`idle draws per second, in play:     ${(await idleRate(browser, 'play')).toFixed(2)}`);
  console.log(`idle draws per second, behind menu: ${(await idleRate(browser, 'intro')).toFixed(2)}`);
} finally {
  await browser.close();
}
