// The picture under the spheres (background, board disc, rings at their glow) is painted once and
// copied per frame: it must follow every change, cost no blur or layout on a steady frame, and a
// blurred ring copied from its picture must look like the stroke with its own shadow.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openBoard, geometry, paint, pixel } from './board-kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const EMPTY = () => new Array(12).fill(-1);
const dist = (a, b) => Math.max(...a.map((v, k) => Math.abs(v - b[k])));

// A point on ring r halfway between two slots (nothing but the ring is drawn there).
const onRing = (page, r) => page.evaluate((rr) => {
  const a = (0.5 + G.offs[rr]) * step;
  return [cx + R * RF[rr] * Math.sin(a), cy - R * RF[rr] * Math.cos(a)];
}, r);

// The largest difference of one colour channel between two pictures' pixels; run in the page.
function pixelDiff(a, b) {
  let max = 0;
  for (let k = 0; k < a.length; k++) max = Math.max(max, Math.abs(a[k] - b[k]));
  return max;
}

// boardChanges and pixelDiff, put into the page by source.
const putHelpers = (t) => t.page.evaluate(`window.boardChanges = ${boardChanges}; window.pixelDiff = ${pixelDiff};`);

// Changes to the board, each one kind; run in the page.
function boardChanges() {
  return {
    'a sphere placed': () => { const s = G.rings[1].slots; s[s.indexOf(-1)] = 2; },
    'a slot emptied': () => { const s = G.rings[2].slots; s[s.findIndex((v) => v !== -1)] = -1; },
    'a ring turned': () => { views[1].rot += step; views[1].target = views[1].rot; },
    'a ring a little turned': () => { views[0].rot += 0.01; views[0].target = views[0].rot; },
    'a sphere in flight': () => { hidden.add(G.rings[0].slots.findIndex((v) => v !== -1)); },
    'a sphere growing in': () => { scale[0][G.rings[0].slots.findIndex((v, i) => v !== -1 && !hidden.has(i))] = 0.5; },
    'a slot fading': () => { fades.push({ r: 1, i: G.rings[1].slots.indexOf(-1), c: 0, t: 0, delay: 9 }); },
    'the fade over': () => { fades.length = 0; },
    'a glow': () => { views[2].glow = 1; },
    'the glow gone': () => { views[2].glow = 0; },
    'the dark theme': () => applyUITheme('dark'),
    'other sphere colours': () => { COLORS.push(COLORS.shift()); buildSprites(); },
    'the sphere sprites made again': () => buildSprites(),
    'no landing plan': () => { state = 'intro'; },
    'the plan back': () => { state = 'play'; },
  };
}

test('the picture follows glow steps, theme, worn ring and size, and comes back as it was, easing or not', async () => {
  const t = await openBoard(browser, { rings: [EMPTY(), EMPTY(), EMPTY()] });
  const glow = (g) => t.page.evaluate((v) => { views.forEach((w, r) => { w.glow = v[r]; }); }, g);
  const probe = async (r) => { await paint(t.page); return pixel(t.page, ...(await onRing(t.page, r))); };
  const rest = [await probe(0), await probe(2)];

  await glow([0, 0, 1]);
  const lit = await probe(2);
  assert.ok(dist(lit, rest[1]) >= 20, `a held ring is stronger: ${lit} against ${rest[1]}`);
  assert.deepEqual(await probe(0), rest[0], 'the other rings stay');
  await glow([0, 0, 0.5]);
  const half = await probe(2);
  assert.ok(dist(half, rest[1]) > 4 && dist(half, lit) > 4, `half a glow lies between: ${half}`);
  await glow([0, 0, 0]);
  assert.deepEqual(await probe(2), rest[1]);

  const cases = [
    ['the dark theme', () => applyUITheme('dark'), () => applyUITheme('light')],
    ['the glass theme', () => applyUITheme('glass'), () => applyUITheme('light')],
    ['a worn ring', () => { tro.unlocked.ring_cookie = true; equipPart('ring_cookie'); }, () => { tro.equip.ring = 'off'; applyLook(); }],
    ['a worn background', () => { tro.unlocked.bg_halloween = true; equipPart('bg_halloween'); }, () => { tro.equip.bg = 'off'; applyLook(); }],
  ];
  // The first frame of a glow shows the ring's band at full glow, the second the step's own picture.
  const easedFollows = async (what) => {
    await glow([0, 0, 1]);
    const eased = await probe(2);
    const held = await probe(2);
    assert.ok(dist(eased, held) <= 2, `${what}: the easing glow ${eased} against the picture ${held}`);
    await glow([0, 0, 0]);
  };
  for (const [what, on, off] of cases) {
    await t.page.evaluate(on);
    assert.ok(dist(await probe(2), rest[1]) >= 20, `${what} changes the ring`);
    await easedFollows(what);
    await t.page.evaluate(off);
    assert.deepEqual(await probe(2), rest[1], `without ${what} the ring is as it was`);
  }

  // A smaller stage: the rings move in, and the picture with them.
  const before = await geometry(t.page);
  // The page's own resize handler empties the canvas when the event comes: let it come first.
  await t.page.evaluate(() => { window.__resized = new Promise((done) => window.addEventListener('resize', () => done(), { once: true })); });
  await t.page.setViewportSize({ width: 400, height: 700 });
  await t.page.evaluate(() => window.__resized);
  await t.page.evaluate(() => resize());
  const after = await geometry(t.page);
  assert.ok(after.R < before.R - 10);
  assert.deepEqual(await probe(2), rest[1], 'the ring is drawn where it now runs');
  await easedFollows('a smaller stage');
  await t.close();
});

test('a steady frame copies the picture: no blur, no gradient, no layout read, whatever the theme or glow', async () => {
  const t = await openBoard(browser, { rings: [EMPTY(), EMPTY(), EMPTY()] });
  await t.page.evaluate(() => {
    const P = CanvasRenderingContext2D.prototype;
    const d = Object.getOwnPropertyDescriptor(P, 'shadowBlur');
    window.__n = { blur: 0, grad: 0, box: 0 };
    Object.defineProperty(P, 'shadowBlur', { get: d.get, set(v) { if (v > 0) window.__n.blur++; d.set.call(this, v); } });
    for (const m of ['createLinearGradient', 'createRadialGradient']) {
      const f = P[m];
      P[m] = function (...a) { window.__n.grad++; return f.apply(this, a); };
    }
    const box = Element.prototype.getBoundingClientRect;
    Element.prototype.getBoundingClientRect = function () { window.__n.box++; return box.call(this); };
  });
  const frames = async (setup) => {
    await t.page.evaluate(setup);
    return t.page.evaluate(() => {
      draw(1);
      window.__n = { blur: 0, grad: 0, box: 0 };
      draw(1.5);
      draw(2);
      return window.__n;
    });
  };
  const cases = {
    'glass, rings held': () => { applyUITheme('glass'); views.forEach((v) => { v.glow = 0.6; }); },
    'glass, the blue glowing rings': () => { tro.unlocked.ring_glow = true; tro.equip.ring = 'ring_glow'; applyLook(); applyUITheme('glass'); },
    'neon set rings on a dark background': () => {
      tro.equip.ring = 'off';
      for (const id of ['ring_disco', 'bg_galaxy']) { tro.unlocked[id] = true; equipPart(id); }
    },
    light: () => { tro.equip.ring = 'off'; tro.equip.bg = 'off'; applyLook(); applyUITheme('light'); },
  };
  for (const [what, setup] of Object.entries(cases)) {
    assert.deepEqual(await frames(setup), { blur: 0, grad: 0, box: 0 }, what);
  }
  await t.close();
});

test('a blurred ring copied from its picture looks like the stroke with its own shadow, a neon ring like its stroke', async () => {
  // An odd width puts the board's centre between device pixels at ratio 1.
  for (const dpr of [1, 2]) {
    const t = await openBoard(browser, { rings: [EMPTY(), EMPTY(), EMPTY()], deviceScaleFactor: dpr, viewport: { width: 461, height: 820 } });
    const worst = await t.page.evaluate(() => {
      const c = document.createElement('canvas');
      c.width = bdCanvas.width;
      c.height = bdCanvas.height;
      const x = c.getContext('2d', { alpha: false });
      const ring = (rr, blur, rgb, shadowA, lineA, copied) => {
        x.setTransform(1, 0, 0, 1, 0, 0);
        x.fillStyle = '#0b0e14';
        x.fillRect(0, 0, c.width, c.height);
        x.setTransform(dpr, 0, 0, dpr, 0, 0);
        x.lineWidth = 2;
        x.strokeStyle = `rgba(210,228,255,${lineA})`;
        if (copied) bdDrawShadow(x, bdRingShadow(rr, 2, blur, rgb), shadowA * lineA);
        else {
          x.shadowColor = `rgba(${rgb},${shadowA})`;
          x.shadowBlur = blur;
        }
        x.beginPath();
        x.arc(cx, cy, rr, 0, TAU);
        x.stroke();
        x.shadowBlur = 0;
        return x.getImageData(0, 0, c.width, c.height).data;
      };
      let max = 0;
      for (const [r, blur, rgb, sa, la] of [[2, 8, '120,170,255', 0.63, 0.71], [0, 8, '120,170,255', 0.45, 0.5], [1, 9, '61,155,240', 0.8, 0.8]]) {
        const a = ring(R * RF[r], blur, rgb, sa, la, false);
        const b = ring(R * RF[r], blur, rgb, sa, la, true);
        for (let k = 0; k < a.length; k++) max = Math.max(max, Math.abs(a[k] - b[k]));
      }
      return { max, half: cx * dpr % 1 };
    });
    assert.ok(worst.max <= 3, `ratio ${dpr}: the copy differs from the stroke's shadow by ${worst.max}`);
    if (dpr === 1) assert.equal(worst.half, 0.5, 'the centre lies between device pixels');
    // A worn set's neon ring is an image of the stroke with its blur: copied, it equals the stroke.
    const neon = await t.page.evaluate(() => {
      tro.unlocked.ring_neon = true;
      equipPart('ring_neon');
      const c = document.createElement('canvas');
      c.width = bdCanvas.width;
      c.height = bdCanvas.height;
      const x = c.getContext('2d', { alpha: false });
      const rings = (glow) => {
        x.setTransform(1, 0, 0, 1, 0, 0);
        x.fillStyle = '#0b0e14';
        x.fillRect(0, 0, c.width, c.height);
        x.setTransform(dpr, 0, 0, dpr, 0, 0);
        bdPaintInto(x, () => [0, 1, 2].forEach((r) => ringStyle(r, glow)));
        return x.getImageData(0, 0, c.width, c.height).data;
      };
      const worst = (glow) => {
        const copied = rings(glow);
        const image = ringGlowImage;
        ringGlowImage = () => null;
        const stroked = rings(glow);
        ringGlowImage = image;
        let max = 0;
        let lit = 0;
        for (let k = 0; k < copied.length; k += 4) {
          for (let j = 0; j < 3; j++) max = Math.max(max, Math.abs(copied[k + j] - stroked[k + j]));
          if (stroked[k] + stroked[k + 1] + stroked[k + 2] > 200) lit++;
        }
        return { max, lit };
      };
      return { full: worst(1), part: worst(0.4) };
    });
    assert.ok(neon.full.lit > 1000, `the neon rings are drawn (${neon.full.lit})`);
    assert.ok(neon.full.max <= 3, `ratio ${dpr}: the neon ring's copy differs from its stroke by ${neon.full.max}`);
    // Fainter, not exact: the copy fades stroke and blur as one layer, the stroke each on its own.
    assert.ok(neon.part.max <= 16, `ratio ${dpr}: a fainter neon ring's copy differs from its stroke by ${neon.part.max}`);
    await t.close();
  }
});

test('while a glow eases the board shows the picture of its step within a few levels, exactly at full glow', async () => {
  for (const dpr of [1, 2]) {
    const t = await openBoard(browser, { rings: [EMPTY(), EMPTY(), EMPTY()], deviceScaleFactor: dpr });
    const worst = await t.page.evaluate(() => {
      // Plain strokes are painted at each step; blurred rings ease by their bands.
      const looks = {
        'light (painted)': () => applyUITheme('light'),
        'dark (painted)': () => applyUITheme('dark'),
        glass: () => applyUITheme('glass'),
        'glass, the blue glowing rings': () => { tro.unlocked.ring_glow = true; tro.equip.ring = 'ring_glow'; applyLook(); },
        'glass, neon set rings on a dark background': () => {
          tro.equip.ring = 'off';
          for (const id of ['ring_neon', 'bg_galaxy']) { tro.unlocked[id] = true; equipPart(id); }
        },
      };
      // The board as it shows: where it lets the page through (glass), over the page's colour.
      const shown = document.createElement('canvas');
      const frame = () => {
        draw(1);
        shown.width = bdCanvas.width;
        shown.height = bdCanvas.height;
        const x = shown.getContext('2d', { alpha: false });
        x.fillStyle = '#0b0e14';
        x.fillRect(0, 0, shown.width, shown.height);
        x.drawImage(bdCanvas, 0, 0);
        return x.getImageData(0, 0, shown.width, shown.height).data;
      };
      const out = {};
      for (const [what, wear] of Object.entries(looks)) {
        wear();
        const worst = { part: 0, full: 0, painted: 0 };
        for (const g of [[0.25, 0, 0], [0, 0.5, 0], [0.5, 0.75, 0.375], [1, 0, 1]]) {
          views.forEach((v, r) => { v.glow = g[r]; });
          const had = bdPics.under && bdPics.under.key;
          const eased = frame();
          if ((bdPics.under && bdPics.under.key) !== had) worst.painted++;
          const held = frame();
          let max = 0;
          for (let k = 0; k < eased.length; k++) max = Math.max(max, Math.abs(eased[k] - held[k]));
          const which = g.every((v) => v === 0 || v === 1) ? 'full' : 'part';
          worst[which] = Math.max(worst[which], max);
        }
        views.forEach((v) => { v.glow = 0; });
        draw(1);
        out[what] = worst;
      }
      return out;
    });
    for (const [what, w] of Object.entries(worst)) {
      if (what.endsWith('(painted)')) {
        assert.deepEqual(w, { part: 0, full: 0, painted: 4 }, `ratio ${dpr}, ${what}: each step is painted at once`);
        continue;
      }
      assert.equal(w.painted, 0, `ratio ${dpr}, ${what}: an easing frame paints no picture of its own`);
      assert.ok(w.full <= 2, `ratio ${dpr}, ${what}: at full glow the eased frame differs by ${w.full}`);
      assert.ok(w.part <= 6, `ratio ${dpr}, ${what}: while easing the frame differs by ${w.part}`);
    }
    await t.close();
  }
});

test('a frame copied from the still picture is the frame painted, and any change to the board shows at once, rainbow rings or not', async () => {
  const t = await openBoard(browser, { seed: 9, cfg: { startSpheres: 14 }, deviceScaleFactor: 2 });
  await putHelpers(t);
  const got = await t.page.evaluate(() => {
    // Each change alters what lies under the clears; the first frame after it is painted, the
    // following ones are copied from the still picture once it has held.
    const changes = boardChanges();
    const frame = (at = 1) => {
      draw(at);
      return bdCtx.getImageData(0, 0, bdCanvas.width, bdCanvas.height).data;
    };
    const diff = pixelDiff;
    const out = {};
    const run = (worn) => {
      for (const [what, change] of Object.entries(changes)) {
        const before = frame();
        const had = bdPics.still;
        change();
        const first = frame();
        const copies = [frame(), frame(), frame()].map((f) => diff(f, first));
        out[`${worn}${what}`] = { shows: diff(first, before) > 0, copies, still: !!bdPics.still && bdPics.still !== had && bdPics.still.key === bdPics.stillAsked };
      }
    };
    run('');
    // The rainbow's colours turn with the frame time under one still picture.
    applyUITheme('light');
    const before = frame();
    const had = bdPics.still;
    tro.unlocked.ring_rainbow = true;
    tro.equip.ring = 'ring_rainbow';
    applyLook();
    const first = frame();
    out['the rainbow rings'] = { shows: diff(first, before) > 0, copies: [frame(), frame()].map((f) => diff(f, first)), still: !!bdPics.still && bdPics.still !== had };
    const kept = bdPics.still;
    const later = frame(3);
    out['the rainbow turning'] = { shows: diff(later, first) > 0, copies: [diff(frame(3), later), diff(frame(1), first)], still: bdPics.still === kept };
    hidden.clear();
    bdResetScale(G.n);
    run('rainbow: ');
    return out;
  });
  for (const [what, r] of Object.entries(got)) {
    // Sprites made again look the same: they only must not be copied from the old ones' picture.
    if (!what.endsWith('the sphere sprites made again')) assert.ok(r.shows, `${what} shows in the first frame`);
    assert.deepEqual(r.copies, r.copies.map(() => 0), `${what}: the frames after it are the same picture`);
    assert.ok(r.still, `${what}: a steady board is copied from a still picture of its own`);
  }
  await t.close();
});

test('while a glow eases the links, slots and plan come from a layer of their own, and any change to them shows at once', async () => {
  const t = await openBoard(browser, { seed: 9, cfg: { startSpheres: 14 }, deviceScaleFactor: 2 });
  await putHelpers(t);
  const got = await t.page.evaluate(() => {
    applyUITheme('glass');
    // The glow is the easing's own.
    const changes = boardChanges();
    delete changes['a glow'];
    delete changes['the glow gone'];
    // Every frame a new glow step: the picture under the spheres changes from frame to frame.
    let k = 0;
    const frame = () => {
      views[2].glow = 0.1 + (k++ % 50) / 64;
      draw(1);
      return bdCtx.getImageData(0, 0, bdCanvas.width, bdCanvas.height).data;
    };
    const diff = pixelDiff;
    const out = {};
    for (const [what, change] of Object.entries(changes)) {
      for (let j = 0; j < 4; j++) frame();
      const layered = !!bdPics.over && bdPics.over.key === bdPics.overAsked;
      change();
      // The first frame after the change, and the same frame painted with no picture kept.
      const first = frame();
      k--;
      dropCaches();
      bdPics.underAsked = '';
      bdPics.overAsked = '';
      bdPics.stillAsked = '';
      const painted = frame();
      out[what] = { layered, off: diff(first, painted) };
    }
    return out;
  });
  for (const [what, r] of Object.entries(got)) {
    assert.ok(r.layered, `${what}: before it the frames copy the layer`);
    assert.ok(r.off <= 2, `${what}: the first frame after it differs from the frame painted afresh by ${r.off}`);
  }
  await t.close();
});

test('rainbow rings filled in under their cut-out picture look like the rainbow stroked', async () => {
  for (const dpr of [1, 2]) {
    const t = await openBoard(browser, { rings: [EMPTY(), EMPTY(), EMPTY()], deviceScaleFactor: dpr, viewport: { width: 461, height: 820 } });
    const worst = await t.page.evaluate(() => {
      tro.unlocked.ring_rainbow = true;
      tro.equip.ring = 'ring_rainbow';
      applyLook();
      const c = document.createElement('canvas');
      c.width = bdCanvas.width;
      c.height = bdCanvas.height;
      const x = c.getContext('2d', { alpha: false });
      const cols = bdColorsInPlay();
      let max = 0;
      let seen = 0;
      let lit = 0;
      for (const [at, glows] of [[1, [0, 0, 0]], [7.3, [0.25, 1, 0.5]]]) {
        views.forEach((v, r) => { v.glow = glows[r]; });
        draw(at);
        const got = bdCtx.getImageData(0, 0, c.width, c.height).data;
        // The board's own background, and the rings stroked over it as the look describes them.
        x.setTransform(1, 0, 0, 1, 0, 0);
        x.drawImage(bdPics.base.img, 0, 0);
        const bare = x.getImageData(0, 0, c.width, c.height).data;
        x.setTransform(dpr, 0, 0, dpr, 0, 0);
        for (let r = 0; r < 3; r++) {
          const g = x.createConicGradient(at * 0.25, cx, cy);
          cols.forEach((col, k) => g.addColorStop(k / cols.length, col));
          g.addColorStop(1, cols[0]);
          x.strokeStyle = g;
          x.lineWidth = 2.6;
          x.globalAlpha = 0.55 + 0.35 * glows[r];
          bdCircle(x, cx, cy, R * RF[r]);
          x.stroke();
        }
        x.globalAlpha = 1;
        const want = x.getImageData(0, 0, c.width, c.height).data;
        // Every pixel near a ring, away from the slots' dots and the landing plan's circles.
        for (let py = 0; py < c.height; py++) {
          for (let px = 0; px < c.width; px++) {
            const X = (px + 0.5) / dpr;
            const Y = (py + 0.5) / dpr;
            const d = Math.hypot(X - cx, Y - cy);
            if (!RF.some((f) => Math.abs(d - R * f) < 4)) continue;
            let nearDot = false;
            for (let r = 0; r < 3 && !nearDot; r++) for (let i = 0; i < 12 && !nearDot; i++) { const p = slotPos(r, i); nearDot = Math.hypot(X - p[0], Y - p[1]) < sr * 1.1; }
            if (nearDot) continue;
            const k = 4 * (py * c.width + px);
            seen++;
            let ring = 0;
            for (let j = 0; j < 3; j++) {
              max = Math.max(max, Math.abs(got[k + j] - want[k + j]));
              ring = Math.max(ring, Math.abs(want[k + j] - bare[k + j]));
            }
            if (ring >= 40) lit++;
          }
        }
      }
      return { max, seen, lit };
    });
    assert.ok(worst.lit > 1000 && worst.seen > 2 * worst.lit, `ratio ${dpr}: the rings and their edges were looked at (${worst.lit} of ${worst.seen})`);
    assert.ok(worst.max <= 4, `ratio ${dpr}: the filled rainbow differs from its stroke by ${worst.max}`);
    await t.close();
  }
});
