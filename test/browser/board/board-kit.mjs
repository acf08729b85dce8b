// Opens the game page on a bare board with a seeded round, under the fake clock.
//
// The round lifecycle (newGame, place, views, state, ...) is the page's own when it exists. Names it
// lacks are filled in by a small stand-in that lives only here and only for names the page does not
// declare, so it never shadows the real ones.
import { readFileSync } from 'node:fs';
import { openPage } from '../../lib/browser.mjs';

// BOARD_PAGE names an assembled page to test instead of the current sources (for bisecting).
const pageHtml = () => (process.env.BOARD_PAGE ? { html: readFileSync(process.env.BOARD_PAGE, 'utf8') } : {});

export const START = Date.UTC(2026, 5, 10, 9, 0, 0);

// Stand-ins for round-lifecycle names the page does not have (tests only).
function fallbacks() {
  const w = window;
  if (typeof state === 'undefined') w.state = 'play';
  if (typeof MODE === 'undefined') w.MODE = 'normal';
  if (typeof busy === 'undefined') w.busy = false;
  if (typeof pendingSettle === 'undefined') w.pendingSettle = null;
  if (typeof views === 'undefined') w.views = [];
  if (typeof validMove === 'undefined') w.validMove = () => {};
  if (typeof endCheck === 'undefined') w.endCheck = () => {};
  if (typeof landed === 'undefined') {
    w.landed = (f) => {
      hidden.delete(f.r * 100 + f.i);
      scale[f.r][f.i] = 0;
    };
  }
  if (typeof place === 'undefined') {
    w.place = (r, i) => {
      const res = placeSphere(G, r, i);
      if (!res) return;
      scale[r][i] = 0;
      if (!res.cleared && res.spawned.length) {
        w.pendingSettle = res.settled.length ? res.settled : null;
        w.busy = true;
        res.spawned.forEach((s, k) => {
          flyers.push({ r: s.r, i: s.i, c: s.c, t: -0.25 * k, done: false });
          hidden.add(s.r * 100 + s.i);
        });
      }
      updateHUD();
    };
  }
}

// A fresh seeded round in play: rules "cross" with overrides, optional fixed rings and queue.
function setup({ seed, cfg, rings, queue, offs }) {
  const sp = document.getElementById('splash');
  if (sp) sp.remove();
  if (typeof newGame === 'function') newGame('normal');
  if (typeof resetNav === 'function') resetNav(null);
  window.__round = () => {
    const g = newGameState(Object.assign(presetFor('cross'), cfg || {}), makeRng(seed));
    if (rings) rings.forEach((slots, r) => { g.rings[r].slots = slots.slice(); });
    if (queue) g.queue = queue.slice();
    if (offs) g.offs = offs.slice();
    return g;
  };
  G = window.__round();
  views = [0, 1, 2].map((r) => ({ rot: G.offs[r] * step, target: G.offs[r] * step, drag: false, glow: 0 }));
  for (let r = 0; r < 3; r++) scale[r] = new Array(G.n).fill(1);
  for (const list of [fades, waves, dots, pops, flyers, confetti]) list.length = 0;
  hidden.clear();
  busy = false;
  pendingSettle = null;
  ptr = null;
  kbRing = -1;
  kbAt = 0;
  whAcc = 0;
  whT = -1e9;
  hoverSlot = null;
  hintSlot = null;
  if (typeof TUT !== 'undefined') TUT = null;
  if (typeof fpsCap === 'number') fpsCap = 120;
  state = 'play';
  shown = G.score;
  resize();
  updateHUD();
}

export async function openBoard(browser, opts = {}) {
  const { seed = 5, cfg, rings, queue, offs, storage = {}, ...rest } = opts;
  const t = await openPage(browser, {
    clock: { time: START },
    storage: { 'zuvrap.list': [{ id: 'p1', name: 'Deniz', av: 2, created: 1 }], 'zuvrap.active': 'p1', 'zuvrad.lang': 'tr', 'zuvrad.seen': '1', 'zuvra.ui': 'light', 'zuvrad.glass41': '1', ...storage },
    test: { noTour: true },
    ...pageHtml(),
    ...rest,
    goto: false,
  });
  // A loaded machine can take a while to parse the page.
  t.page.setDefaultTimeout(120000);
  t.page.setDefaultNavigationTimeout(120000);
  await t.load();
  await t.page.clock.runFor(1500);
  // From here on time moves only when a test moves it.
  await t.page.clock.pauseAt((await t.page.evaluate(() => Date.now())) + 1000);
  await t.page.evaluate(fallbacks);
  await reset(t.page, { seed, cfg, rings, queue, offs });
  return t;
}

// A new seeded round on the page already open (cheaper than a new page).
export async function reset(page, { seed = 5, cfg, rings, queue, offs } = {}) {
  await page.evaluate(setup, { seed, cfg, rings, queue, offs });
  await page.clock.runFor(200);
}

// The board's geometry as the page holds it, plus the canvas's place in the viewport.
export function geometry(page) {
  return page.evaluate(() => {
    const box = document.getElementById('cv').getBoundingClientRect();
    return { W, H, dpr, cx, cy, R, sr, step, n: G.n, left: box.left, top: box.top, cw: bdCanvas.width, ch: bdCanvas.height };
  });
}

// Viewport point of slot i of ring r with the ring at rest at offset off (computed here, not by the page).
export function slotPoint(geo, r, i, off) {
  const rf = [0.44, 0.68, 0.92][r];
  const a = (i + off) * geo.step;
  return [geo.left + geo.cx + geo.R * rf * Math.sin(a), geo.top + geo.cy - geo.R * rf * Math.cos(a)];
}

// Viewport point at angle a (radians from 12 o'clock, clockwise) and distance d from the centre.
export function polar(geo, a, d) {
  return [geo.left + geo.cx + d * Math.sin(a), geo.top + geo.cy - d * Math.cos(a)];
}

// Lets stones land and animations end.
export async function settle(page, ms = 1500) {
  await page.clock.runFor(ms);
}

// Canvas pixel [r, g, b] at CSS point (x, y) of the canvas, as it shows: where the canvas lets the
// page through (the glass theme), over the page's own colour.
export function pixel(page, x, y) {
  return page.evaluate(([px, py]) => {
    const d = bdCtx.getImageData(Math.round(px * dpr), Math.round(py * dpr), 1, 1).data;
    const a = d[3] / 255;
    const page = [11, 14, 20];
    return [0, 1, 2].map((k) => Math.round(d[k] * a + page[k] * (1 - a)));
  }, [x, y]);
}

// Paints one frame now, so pixel probes see the current state.
export function paint(page) {
  return page.evaluate(() => draw(performance.now() / 1000));
}

// The round as plain data, without its random source.
export function gameJson(page) {
  return page.evaluate(() => JSON.stringify(G, (k, v) => (k === 'rng' ? undefined : v)));
}
