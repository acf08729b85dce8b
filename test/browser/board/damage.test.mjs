// Where nothing is composited the board copies onto its canvas only the box of what changed since
// the last frame. Through a round with every kind of motion, each frame on the canvas must equal
// the frame drawn whole, pixel for pixel, and most frames must copy less than the whole board.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, flatRenderer } from '../../lib/browser.mjs';
import { openBoard, reset } from './board-kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// In the page: after every frame painted where it changed, the canvas against the same frame's
// parts painted whole on a canvas of their own, and the share of the board the frames copied.
function instrument() {
  window.__copied = [];
  window.__bad = null;
  const rects = bdDamageRects;
  bdDamageRects = (prev, cur, w, h) => {
    const b = rects(prev, cur, w, h);
    window.__copied.push(b ? b.reduce((s, r) => s + (r[2] - r[0]) * (r[3] - r[1]), 0) / (w * h) : 1);
    return b;
  };
  const paint = bdDamagePaint;
  const whole = document.createElement('canvas');
  bdDamagePaint = (vis, P) => {
    const W = vis.canvas.width;
    const H = vis.canvas.height;
    whole.width = W;
    whole.height = H;
    const x = whole.getContext('2d');
    // Painted whole once before and once after: a small icon is drawn as paths the first time it
    // is seen and copied from a bitmap after that, so both pictures are made after the first.
    bdPaintInto(x, () => bdPaintParts(x, P, 0, P.paints.length));
    paint(vis, P);
    x.clearRect(0, 0, W, H);
    bdPaintInto(x, () => bdPaintParts(x, P, 0, P.paints.length));
    // A pixel is one 32-bit word.
    const shown = new Uint32Array(vis.getImageData(0, 0, W, H).data.buffer);
    const want = new Uint32Array(x.getImageData(0, 0, W, H).data.buffer);
    let n = 0;
    let at = null;
    for (let i = 0; i < shown.length; i++) {
      if (shown[i] !== want[i]) {
        n++;
        if (!at) at = [i % W, Math.floor(i / W)];
      }
    }
    if (n && !window.__bad) window.__bad = { n, at };
  };
  // The empty slot where the sphere in hand makes the biggest group, as a player would pick.
  window.__bestSlot = () => {
    let best = null;
    let most = 0;
    const c = G.queue[0];
    for (let r = 0; r < 3; r++) {
      for (let i = 0; i < G.n; i++) {
        if (G.rings[r].slots[i] !== -1) continue;
        G.rings[r].slots[i] = c;
        const k = group(G, r, i).length;
        G.rings[r].slots[i] = -1;
        if (k > most || !best) {
          most = k;
          best = [r, i];
        }
      }
    }
    return best;
  };
}

// Runs the frames of ms, checking every one; answers the frames checked.
async function frames(t, what, ms = 400) {
  let n = 0;
  for (let at = 0; at < ms; at += 16) {
    await t.page.clock.runFor(16);
    const bad = await t.page.evaluate(() => { const b = window.__bad; window.__bad = null; return b; });
    assert.equal(bad, null, `${what}: the canvas differs from the whole frame after ${at + 16} ms`);
    n++;
  }
  return n;
}

const MOTIONS = [
  ['placements, landings, clears and pops', async (p) => {
    for (let k = 0; k < 6; k++) await p.evaluate(() => { const s = window.__bestSlot(); if (s && !busy) place(s[0], s[1]); });
  }],
  ['a ring turning', (p) => p.evaluate(() => { views[1].target += 2 * step; invalidate(); })],
  ['a ring dragged, its glow easing in and out', (p) => p.evaluate(() => { views[2].drag = true; setTimeout(() => { views[2].drag = false; invalidate(); }, 200); invalidate(); })],
  ['the hover over an empty slot', (p) => p.evaluate(() => { ptr = null; const s = window.__bestSlot(); hoverSlot = { r: s[0], i: s[1] }; invalidate(); })],
  ['the hover gone', (p) => p.evaluate(() => { hoverSlot = null; invalidate(); })],
  ['the keyboard ring', (p) => p.evaluate(() => { kbRing = 1; kbAt = bdNowMs(); invalidate(); })],
  ['a hint', (p) => p.evaluate(() => { const s = window.__bestSlot(); bdSetHint(s[0], s[1]); invalidate(); })],
  ['confetti', (p) => p.evaluate(() => { celebrate(); })],
];

for (const c of [
  { name: 'light theme, phone at 2x', theme: 'light', viewport: { width: 390, height: 844 }, dpr: 2 },
  { name: 'glass theme with the heaviest look, desk window', theme: 'glass', ring: 'ring_neon', viewport: { width: 1280, height: 800 }, dpr: 1 },
  // Rings whose colours turn with time change every frame where they are.
  { name: 'rainbow rings, phone at 2x', theme: 'dark', ring: 'ring_rainbow', viewport: { width: 390, height: 844 }, dpr: 2, whole: true },
]) {
  test(`${c.name}: every frame on the canvas is the whole frame${c.whole ? '' : ', and most copy a part of it'}`, async () => {
    const t = await openBoard(browser, { viewport: c.viewport, deviceScaleFactor: c.dpr, init: flatRenderer, storage: { 'zuvra.ui': c.theme } });
    assert.equal(await t.page.evaluate(() => document.documentElement.classList.contains('no-blur')), true);
    if (c.ring) {
      await t.page.evaluate((ring) => {
        const heavy = { bg: 'bg_galaxy', ring, pop: 'pop_burger', burst: 'burst_galaxy', aura: 'aura_galaxy' };
        for (const k in heavy) tro.unlocked[heavy[k]] = true;
        tro.equip = { ...tro.equip, ...heavy };
        applyLook();
      }, c.ring);
      await reset(t.page);
    }
    await t.page.evaluate(instrument);
    let checked = 0;
    for (const [what, act] of MOTIONS) {
      await act(t.page);
      checked += await frames(t, what);
    }
    // A font that has come draws the same texts otherwise, and a canvas whose pixels were dropped
    // comes back blank: the next frame copies all of it.
    for (const [what, event] of [['a font come', 'fonts:loadingdone'], ['pixels dropped', 'cv:contextrestored']]) {
      const before = await t.page.evaluate((e) => {
        const [on, type] = e.split(':');
        (on === 'fonts' ? document.fonts : bdCanvas).dispatchEvent(new Event(type));
        invalidate();
        return window.__copied.length;
      }, event);
      checked += await frames(t, what, 48);
      assert.equal(await t.page.evaluate((n) => window.__copied[n], before), 1, `the frame after ${what} copies all`);
    }
    // A new window size clears the canvas: the next frame copies all of it.
    await t.page.setViewportSize({ width: c.viewport.width - 40, height: c.viewport.height - 60 });
    checked += await frames(t, 'a new window size', 200);
    const copied = await t.page.evaluate(() => window.__copied);
    assert.ok(checked > 100 && copied.length > 50, `${checked} frames checked, ${copied.length} drawn`);
    const part = copied.filter((a) => a < 0.5).length;
    if (c.whole) {
      // The turning rings are copied in every frame: the square around the outer one, at least.
      const rings = await t.page.evaluate(() => (2 * R * RF[2] * dpr) ** 2 / (bdCanvas.width * bdCanvas.height));
      const less = copied.filter((a) => a < rings).length;
      assert.ok(less < copied.length / 10, `${less} of ${copied.length} frames copied less than the rings' square`);
    } else assert.ok(part > copied.length / 2, `${part} of ${copied.length} frames copied less than half the board`);
    await t.close();
  });
}

test('a renderer that composites draws on the canvas directly', async () => {
  const t = await openBoard(browser, { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 });
  await t.page.clock.runFor(100);
  assert.deepEqual(await t.page.evaluate(() => [document.documentElement.classList.contains('no-blur'), bdDamage.fb, bdDamage.last]), [false, null, null]);
  await t.close();
});

// In the page: for every burst, spark and aura the looks can draw, at points of its life, the
// pixels its part paints outside the boxes the part gives (a part is painted again only where its
// boxes say it shows).
function outsideTheirBoxes() {
  const c = document.createElement('canvas');
  c.width = bdCanvas.width;
  c.height = bdCanvas.height;
  const x = c.getContext('2d', { willReadFrequently: true });
  const outside = (P, i) => {
    x.setTransform(1, 0, 0, 1, 0, 0);
    x.clearRect(0, 0, c.width, c.height);
    bdPaintInto(x, () => bdPaintParts(x, P, i, i + 1));
    const d = x.getImageData(0, 0, c.width, c.height).data;
    const boxes = P.boxes.slice(i ? P.ends[i - 1] : 0, P.ends[i]);
    let n = 0;
    let painted = 0;
    for (let k = 3; k < d.length; k += 4) {
      if (!d[k]) continue;
      painted++;
      const px = (k >> 2) % c.width;
      const py = Math.floor((k >> 2) / c.width);
      if (!boxes.some((b) => px >= Math.floor(b[0]) && px < Math.ceil(b[2]) && py >= Math.floor(b[1]) && py < Math.ceil(b[3]))) n++;
    }
    return { n, painted };
  };
  const out = {};
  const note = (what, r) => {
    if (r.n) out[what] = `${r.n} of ${r.painted} pixels outside`;
    out.painted = (out.painted || 0) + (r.painted ? 1 : 0);
    out.cases = (out.cases || 0) + 1;
  };
  // Worn as the board reads it and as the looks' painters do.
  const wear = (kind, set, look) => {
    const part = eqPart;
    const boardPart = bdEqPart;
    const worn = bdEq;
    eqPart = (k) => (k === kind ? set : part(k));
    bdEqPart = (k) => (k === kind ? set : boardPart(k));
    bdEq = (k) => (k === kind ? look : worn(k));
    return () => { eqPart = part; bdEqPart = boardPart; bdEq = worn; };
  };
  const of = (key) => [...new Set(SETS.map(key).filter(Boolean))];
  const lives = [0, 0.15, 0.4, 0.7, 0.95];
  const [sx, sy] = slotPos(2, 1);
  // Bursts, at a slot and near the canvas's corner.
  for (const type of of((s) => s.burst)) {
    const undo = wear('burst', SETS.find((s) => s.burst === type), null);
    for (const t of lives) {
      for (const [bx, by] of [[sx, sy], [8, 8]]) {
        bursts.length = 0;
        bursts.push({ x: bx, y: by, t, type, c: '#FF6B5E', seed: 1.3 });
        const P = new BdParts();
        bdPartBursts(P);
        note(`burst ${type} at ${t}`, outside(P, 0));
      }
    }
    bursts.length = 0;
    undo();
  }
  // Sparks: the worn sets' shapes and the pop looks.
  const sparks = [...of((s) => s.pop).map((shape) => [shape, SETS.find((s) => s.pop === shape), null]),
    ...['pop_rings', 'pop_confetti', 'pop_bubbles', 'pop_hearts', 'pop_sparkle', 'pop_fireworks', 'pop_flame', 'pop_stars', null].map((l) => [l, null, l])];
  for (const [what, set, look] of sparks) {
    const undo = wear('pop', set, look);
    for (const t of lives) {
      for (const ang of [0.4, 2.2, 4.9]) {
        fades.length = 0;
        waves.length = 0;
        dots.length = 0;
        dots.push({ r: 2, i: 1, ang, sp: 1.2, c: '#3D9BF0', t });
        const P = new BdParts();
        bdPartsClears(P);
        note(`spark ${what} at ${t}, ${ang}`, outside(P, 0));
      }
    }
    dots.length = 0;
    undo();
  }
  // Auras: the worn sets' and the board's own.
  const auras = [...of((s) => s.aura && s.aura.t).map((type) => [type, SETS.find((s) => s.aura && s.aura.t === type), null]),
    ...['aura_pulse', 'aura_comet', 'aura_galaxy', 'aura_zuvra'].map((l) => [l, null, l])];
  for (const [what, set, look] of auras) {
    const undo = wear('aura', set, look);
    for (const t of [0, 0.7, 1.9, 3.3]) {
      const P = new BdParts();
      bdPartsCore(P, { t, plan: [], g: G });
      const i = P.keys.findIndex((k) => k.startsWith('a'));
      if (i < 0) out[`aura ${what}`] = 'no part';
      else note(`aura ${what} at ${t}`, outside(P, P.ends.findIndex((e) => e > i)));
    }
    undo();
  }
  return out;
}

test('every burst, spark and aura the looks draw stays within the boxes its part gives', async () => {
  const t = await openBoard(browser, { viewport: { width: 420, height: 760 }, deviceScaleFactor: 1 });
  const got = await t.page.evaluate(outsideTheirBoxes);
  const { cases, painted, ...outside } = got;
  assert.ok(cases > 300 && painted > cases * 0.8, `${cases} cases, ${painted} painted something`);
  assert.deepEqual(outside, {});
  await t.close();
});
