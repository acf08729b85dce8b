// Board drawing benchmark. Real time (no fake clock): a full board with links, the landing plan and
// the glow of a dragged ring, drawn frame after frame in every interface theme, plain and with the
// heaviest worn look, then every ring look; the glow easing in as a drag starts; then the idle loop
// watched for a few seconds.
//
//   bench/board/run                      this tree's page
//   bench/board/run --against old.html   the same cases on another build of the page, measured in
//                                        alternating turns with this one, and the ratio new / old
//   BOARD_ONLY=regex                     only the cases whose label matches
import { readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { launchBrowser, openPage } from '../../test/lib/browser.mjs';
import { fullBoard, wearLook } from './full-board.mjs';

const FRAMES = Number(process.env.BOARD_FRAMES || 300);
const IDLE_MS = Number(process.env.BOARD_IDLE_MS || 4000);
const TURNS = Number(process.env.BOARD_TURNS || 2);
const STORAGE = { 'zuvrad.lang': 'tr', 'zuvrad.seen': '1', 'zuvrad.glass41': '1' };

const argv = process.argv.slice(2);
const against = argv.includes('--against') ? argv[argv.indexOf('--against') + 1] : null;

// Runs in the page: the case's look and theme and the full board, then a few frames to warm up.
function setUp({ theme, look, ring }) {
  wearLook(look, ring);
  applyUITheme(theme);
  fullBoard();
  window.__k = 0;
}

// Runs in the page: n timed frames, each time of its own. `ease` starts every ring's glow from 0
// again each 40 frames and eases it as a held ring does at 120 Hz, so the frames pay for whatever
// the glow's changes cost.
function timeFrames({ n, look, ease }) {
  const heavy = look === 'heavy';
  const prep = (k) => {
    if (ease) views.forEach((v) => { v.glow = k % 40 === 0 ? 0 : v.glow + (1 - v.glow) * (10 / 120); });
    if (!heavy) return;
    dots.length = 0;
    for (let j = 0; j < 30; j++) dots.push({ r: j % 3, i: j % 12, ang: j * 0.7, sp: 0.9, c: COLORS[j % 6], t: ((k + j) % 40) / 40 });
    bursts.length = 0;
    bursts.push({ x: cx, y: cy - 0.5 * R, t: (k % 30) / 30, type: 'cosmic', c: COLORS[1], seed: 0.4 });
  };
  const t = [];
  for (let j = 0; j < n; j++) {
    const k = window.__k++;
    prep(k);
    const a = performance.now();
    draw(k / 60);
    // Reading one pixel makes the frame's drawing finish inside the measurement.
    bdCtx.getImageData(0, 0, 1, 1);
    t.push(performance.now() - a);
  }
  dots.length = 0;
  bursts.length = 0;
  return t;
}

// CPU milliseconds of the page's main thread and of its whole renderer process so far: on a
// loaded machine they count the work, where wall time also counts the waits for a core.
async function cpu(t) {
  const m = await t.cdp.send('Performance.getMetrics');
  const v = (name) => m.metrics.find((x) => x.name === name).value * 1000;
  return { thread: v('ThreadTime'), process: v('ProcessTime') };
}

// The frames of one case on one page: wall times of each, and CPU time per frame.
async function run(t, c, n) {
  await t.page.evaluate(setUp, c);
  await t.page.evaluate(timeFrames, { ...c, n: 20 });
  const c0 = await cpu(t);
  const wall = await t.page.evaluate(timeFrames, { ...c, n });
  const c1 = await cpu(t);
  return { wall, thread: (c1.thread - c0.thread) / n, process: (c1.process - c0.process) / n };
}

async function idleRate(t, st) {
  await t.page.evaluate(fullBoard);
  await t.page.evaluate((s) => { state = s; views.forEach((v) => { v.glow = 0; }); validMove(); }, st);
  await t.page.waitForTimeout(500);
  const d0 = await t.page.evaluate(() => drawCount);
  await t.page.waitForTimeout(IDLE_MS);
  const d1 = await t.page.evaluate(() => drawCount);
  return ((d1 - d0) * 1000) / IDLE_MS;
}

const stats = (t) => {
  const s = t.slice().sort((x, y) => x - y);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { median: q(0.5), p90: q(0.9) };
};
const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
const ms = (v) => `${v.toFixed(3).padStart(7)} ms`;
const load = () => loadavg().map((v) => v.toFixed(2)).join(' ');

async function open(browser, dpr, html) {
  const t = await openPage(browser, { html, deviceScaleFactor: dpr, storage: STORAGE, test: { noTour: true } });
  await t.page.waitForTimeout(1500);
  await t.page.evaluate(`window.fullBoard = ${fullBoard}; window.wearLook = ${wearLook};`);
  await t.page.evaluate(fullBoard);
  t.cdp = await t.context.newCDPSession(t.page);
  await t.cdp.send('Performance.enable');
  return t;
}

const browser = await launchBrowser();
try {
  console.log(`load average at start: ${load()}`);
  const oldHtml = against ? readFileSync(against, 'utf8') : null;
  const pages = {};
  for (const dpr of [1, 2]) {
    pages[dpr] = { now: await open(browser, dpr) };
    if (oldHtml) pages[dpr].old = await open(browser, dpr, oldHtml);
  }
  const themes = await pages[2].now.page.evaluate(() => UI_THEMES.filter((t) => !t.auto).map((t) => t.id));
  const rings = ['ring_dotted', 'ring_double', 'ring_beads', 'ring_glow', 'ring_rainbow', 'ring_dash', 'ring_fruit', 'ring_bakery', 'ring_spice', 'ring_cookie', 'ring_disco', 'ring_ladybugs'];
  const cases = [
    { label: 'default theme, ratio 1', dpr: 1, theme: 'glass', look: 'plain' },
    ...themes.flatMap((theme) => [
      { label: `${theme}, ratio 2, nothing worn`, dpr: 2, theme, look: 'plain' },
      { label: `${theme}, ratio 2, heaviest look`, dpr: 2, theme, look: 'heavy' },
    ]),
    ...rings.map((ring) => ({ label: `glass, ratio 2, ${ring}`, dpr: 2, theme: 'glass', look: 'ring', ring })),
    { label: 'glass, ratio 2, glow easing in', dpr: 2, theme: 'glass', look: 'plain', ease: true },
    { label: 'light, ratio 2, glow easing in', dpr: 2, theme: 'light', look: 'plain', ease: true },
    { label: 'glass, ratio 2, heaviest, glow easing', dpr: 2, theme: 'glass', look: 'heavy', ease: true },
  ];
  const only = process.env.BOARD_ONLY ? new RegExp(process.env.BOARD_ONLY) : null;
  if (only) cases.splice(0, cases.length, ...cases.filter((c) => only.test(c.label)));
  console.log(`full-board frame (${FRAMES} frames x ${TURNS} turns per case): wall median, p90 | CPU per frame, main thread and renderer process${oldHtml ? ' || the other build, ratio new/old of main-thread CPU' : ''}`);
  for (const c of cases) {
    const got = { now: [], old: [] };
    for (let k = 0; k < TURNS; k++) {
      for (const which of oldHtml ? ['now', 'old'] : ['now']) got[which].push(await run(pages[c.dpr][which], c, FRAMES));
    }
    const show = (runs) => {
      const a = stats(runs.flatMap((r) => r.wall));
      const th = median(runs.map((r) => r.thread));
      const pr = median(runs.map((r) => r.process));
      return { text: `${ms(a.median)} ${ms(a.p90)} | cpu ${ms(th)} ${ms(pr)}`, th };
    };
    const a = show(got.now);
    let line = `  ${c.label.padEnd(40)} ${a.text}`;
    if (oldHtml) {
      const b = show(got.old);
      line += `   || other ${b.text}   x${(a.th / b.th).toFixed(2)}`;
    }
    console.log(line);
  }
  for (const dpr of [1, 2]) {
    for (const t of Object.values(pages[dpr])) await t.page.evaluate(() => { wearLook('plain'); applyUITheme('glass'); });
  }
  console.log(`idle draws per second, in play:     ${(await idleRate(pages[1].now, 'play')).toFixed(2)}`);
  console.log(`idle draws per second, behind menu: ${(await idleRate(pages[1].now, 'intro')).toFixed(2)}`);
  for (const p of Object.values(pages)) for (const t of Object.values(p)) await t.context.close();
  console.log(`load average at end: ${load()}`);
} finally {
  await browser.close();
}
