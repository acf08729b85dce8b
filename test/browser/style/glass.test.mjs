// What the compositor has to do every frame of a round: no element in sight may keep a live
// blur (filter or backdrop filter) in any interface theme or look, since a renderer without a GPU
// then composites the whole window again each frame; the glass theme's blobs, painted as
// gradients instead of blurred, look as the blurred discs did; their drift waits under the
// screens, dialogs and the tutorial's last card and stands still where nothing is composited.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { flatRenderer, launchBrowser, openPage, serveHtml } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { returningPlayer } from '../../lib/seed.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const open = (opts = {}) => openPage(browser, {
  storage: returningPlayer('tr', { 'zuvrad.seen': '1', 'zuvra.ui': 'glass' }), test: { noTour: true }, ...opts,
});

// Every element in the window that shows (itself, ::before or ::after) with a blur in its filter
// or any backdrop filter, once the animations that bring it in have ended.
function liveFilters() {
  for (const a of document.getAnimations()) if (a.effect && a.effect.getTiming().iterations !== Infinity) a.finish();
  const out = [];
  const name = (e) => `${e.tagName.toLowerCase()}${e.id ? `#${e.id}` : ''}${typeof e.className === 'string' && e.className ? `.${e.className.trim().split(/\s+/).join('.')}` : ''}`;
  for (const e of document.querySelectorAll('body, body *')) {
    if (!e.getClientRects().length) continue;
    const r = e.getBoundingClientRect();
    if (r.right <= 0 || r.bottom <= 0 || r.left >= innerWidth || r.top >= innerHeight) continue;
    for (const pseudo of [null, '::before', '::after']) {
      const cs = getComputedStyle(e, pseudo);
      if (pseudo && cs.content === 'none') continue;
      if (cs.display === 'none' || cs.visibility === 'hidden' || Number(cs.opacity) === 0) continue;
      const back = cs.backdropFilter || cs.webkitBackdropFilter || 'none';
      if (back !== 'none') out.push(`${name(e)}${pseudo || ''}: backdrop-filter ${back}`);
      if (/blur\(/.test(cs.filter)) out.push(`${name(e)}${pseudo || ''}: filter ${cs.filter}`);
    }
  }
  return out;
}

const HEAVY = { bg: 'bg_galaxy', ring: 'ring_neon', pop: 'pop_burger', burst: 'burst_galaxy', aura: 'aura_galaxy' };

test('a round shows no live blur in any interface theme, nor in the heaviest look, nor on the cards of the play modes', async () => {
  const t = await open({ viewport: { width: 390, height: 844 } });
  await t.page.locator('#play').click();
  const themes = await t.page.evaluate(() => UI_THEMES.map((x) => x.id));
  assert.ok(themes.length >= 16 && themes.includes('glass'), themes.join(' '));
  const found = {};
  for (const theme of themes) {
    const got = await t.page.evaluate((id) => { applyUITheme(id); return state; }, theme);
    assert.equal(got, 'play');
    const live = await t.page.evaluate(liveFilters);
    if (live.length) found[theme] = live;
  }
  await t.page.evaluate((heavy) => {
    for (const id of Object.values(heavy)) tro.unlocked[id] = true;
    tro.equip = { ...tro.equip, ...heavy };
    applyLook();
    applyUITheme('glass');
  }, HEAVY);
  const heavy = await t.page.evaluate(liveFilters);
  if (heavy.length) found['glass, heaviest look'] = heavy;
  // The cards of the other play modes: the versus bar, the puzzle strip, an achievement's toast,
  // then the tutorial's card.
  await t.page.evaluate(() => {
    for (const id of ['vsBar', 'puzQ', 'achToast']) document.getElementById(id).hidden = false;
    document.getElementById('achToast').textContent = 'x';
  });
  const cards = await t.page.evaluate(liveFilters);
  if (cards.length) found['glass, play-mode cards'] = cards;
  await t.page.evaluate(() => {
    for (const id of ['vsBar', 'puzQ', 'achToast']) document.getElementById(id).hidden = true;
    tutStart();
  });
  assert.equal(await t.page.evaluate(() => document.getElementById('tut').hidden), false);
  const tut = await t.page.evaluate(liveFilters);
  if (tut.length) found['glass, tutorial'] = tut;
  assert.deepEqual(found, {});
  await t.close();
});

test("the glass blobs wait under screens, dialogs and the tutorial's last card, drift in a round, and stand still where nothing is composited", async () => {
  const blob = () => {
    const a = getComputedStyle(document.body, '::before'), b = getComputedStyle(document.body, '::after');
    return [a.animationName, a.animationPlayState, b.animationName, b.animationPlayState].join(' ');
  };
  const t = await open();
  assert.equal(await t.page.evaluate(() => curLayer()), 'intro');
  assert.equal(await t.page.evaluate(blob), 'blobA paused blobB paused', 'under the menu');
  await t.page.locator('#play').click();
  assert.equal(await t.page.evaluate(blob), 'blobA running blobB running', 'in the round');
  await t.page.locator('#pauseBtn').click();
  assert.equal(await t.page.evaluate(() => curLayer()), 'pause');
  assert.equal(await t.page.evaluate(blob), 'blobA paused blobB paused', 'under the pause card');
  // The tutorial's last card covers the board and keeps its blur: the blobs wait there too.
  await t.page.evaluate(() => { showLayer(null); tutStart(); });
  assert.equal(await t.page.evaluate(blob), 'blobA running blobB running', 'under a step of the tutorial');
  await t.page.evaluate(() => tutSetup(TUT_STEPS.length));
  assert.equal(await t.page.evaluate(blob), 'blobA paused blobB paused', "under the tutorial's last card");
  await t.close();

  const f = await open({ init: flatRenderer });
  await f.page.locator('#play').click();
  assert.equal(await f.page.evaluate(() => document.documentElement.classList.contains('no-blur')), true);
  assert.equal(await f.page.evaluate(blob), 'none running none running', 'no drift at all');
  await f.close();
});

test('where nothing is composited, the backdrop standing still is one picture that looks as its gradients, follows the window and the theme', async () => {
  for (const size of [{ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 }, { viewport: { width: 1280, height: 800 } }]) {
    const t = await open({ init: flatRenderer, ...size });
    await t.page.locator('#play').click();
    await t.page.waitForFunction(() => document.documentElement.classList.contains('blob-still'));
    const shown = () => t.page.evaluate(() => {
      const c = document.getElementById('blobStill');
      const cs = getComputedStyle(document.body, '::before');
      return { still: getComputedStyle(c).display, px: `${c.width}x${c.height}`, blob: cs.content, body: getComputedStyle(document.body).backgroundImage };
    });
    const w = size.viewport.width * (size.deviceScaleFactor || 1), h = size.viewport.height * (size.deviceScaleFactor || 1);
    assert.deepEqual(await shown(), { still: 'block', px: `${w}x${h}`, blob: 'none', body: 'none' });
    // Only the backdrop: the picture, then the gradients it stands for.
    await t.page.addStyleTag({ content: '#app{visibility:hidden !important}' });
    const still = await t.page.screenshot();
    await t.page.evaluate(() => document.documentElement.classList.remove('blob-still'));
    const painted = await t.page.screenshot();
    const most = await maxDiff(t.page, still, painted);
    assert.ok(most <= 3, `${w}x${h}: a channel differs by ${most}/255`);
    await t.page.evaluate(() => document.documentElement.classList.add('blob-still'));
    // Another theme hides it; a new size paints it again.
    await t.page.evaluate(() => applyUITheme('light'));
    assert.equal((await shown()).still, 'none');
    await t.page.evaluate(() => applyUITheme('glass'));
    await t.page.setViewportSize({ width: 700, height: 600 });
    await t.page.waitForFunction(() => document.getElementById('blobStill').width === 700 * devicePixelRatio);
    assert.equal((await shown()).still, 'block');
    await t.close();
  }
});

// The largest difference of any channel between two pictures of the same size, in the browser.
async function maxDiff(page, a, b) {
  return page.evaluate(async ([x, y]) => {
    const read = async (b64) => {
      const img = new Image();
      img.src = `data:image/png;base64,${b64}`;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const [p, q] = [await read(x), await read(y)];
    let most = 0;
    for (let i = 0; i < p.length; i++) if ((i & 3) !== 3) most = Math.max(most, Math.abs(p[i] - q[i]));
    return most;
  }, [a.toString('base64'), b.toString('base64')]);
}

test('the blobs painted as gradients look as the blurred discs they stand for, on a phone and a desk', async () => {
  const blobs = readFileSync(join(ROOT, 'page/screens/blobs.js'), 'utf8');
  // The discs as the glass theme drew them before: 70 vmax, a 90-px live blur, at two moments
  // of the drift; beside them the gradients of the blurred discs on their larger boxes.
  const base = ':root{--accent-orange:#ff5a36;--accent-cyan:#8fd3ff}html,body{margin:0;height:100%;overflow:hidden;background:#0b0e14}.b{position:fixed;opacity:.26}';
  const blurred = '.b{width:70vmax;height:70vmax;border-radius:50%;filter:blur(90px)}' +
    '#a{top:-28vmax;left:-22vmax;background:radial-gradient(circle,var(--accent-orange) 0%,transparent 64%)}' +
    '#b{right:-26vmax;bottom:-30vmax;background:radial-gradient(circle,#4f6bff 0%,var(--accent-cyan) 30%,transparent 64%)}';
  const painted = '.b{--h:calc(31.6785vmax + 270px);width:calc(2*var(--h));height:calc(2*var(--h))}' +
    '#a{left:calc(13vmax - var(--h));top:calc(7vmax - var(--h));background:var(--blob-a)}' +
    '#b{right:calc(9vmax - var(--h));bottom:calc(5vmax - var(--h));background:var(--blob-b)}';
  const moments = [
    ['translate3d(-12%,-8%,0)', 'translate3d(10%,12%,0) scale(1.1)', 'translate3d(-8.4vmax,-5.6vmax,0)', 'translate3d(7vmax,8.4vmax,0) scale(1.1)'],
    ['translate3d(18%,14%,0) scale(1.18)', 'translate3d(-16%,-10%,0) scale(.92)', 'translate3d(12.6vmax,9.8vmax,0) scale(1.18)', 'translate3d(-11.2vmax,-7vmax,0) scale(.92)'],
  ];
  const page = (css, a, b, js) => `<!doctype html><title>blobs</title><style>${base}${css}#a{transform:${a}}#b{transform:${b}}</style>` +
    `<div class="b" id="a"></div><div class="b" id="b"></div>${js ? `<script>${blobs}\nblobApply();</script>` : ''}`;
  const sizes = [{ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 }, { viewport: { width: 1280, height: 800 } }];
  for (const [k, size] of sizes.entries()) {
    const context = await browser.newContext(size);
    const tab = await context.newPage();
    {
      const [a0, b0, a1, b1] = moments[k];
      const shots = [];
      for (const html of [page(blurred, a0, b0, false), page(painted, a1, b1, true)]) {
        await tab.goto(await serveHtml(html));
        shots.push(await tab.screenshot());
      }
      const most = await maxDiff(tab, shots[0], shots[1]);
      assert.ok(most <= 3, `${size.viewport.width}x${size.viewport.height} at ${a0}: a channel differs by ${most}/255`);
    }
    await context.close();
  }
});

// Pixels just inside and just outside each edge of the board's canvas in a screenshot of a round,
// away from the board's disc: per edge the mean and the largest difference of a channel.
async function edgeSeams(page, shot) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const data = g.getImageData(0, 0, img.width, img.height).data;
    const d = img.width / innerWidth;
    const px = (x, y) => {
      const i = 4 * (Math.round(y * d) * img.width + Math.round(x * d));
      return [data[i], data[i + 1], data[i + 2]];
    };
    const b = document.getElementById('cv').getBoundingClientRect();
    const mid = [b.left + W / 2, b.top + H / 2];
    const edges = {
      left: (s) => [[b.left + 1.5, s], [b.left - 1.5, s]],
      right: (s) => [[b.right - 1.5, s], [b.right + 1.5, s]],
      top: (s) => [[s, b.top + 1.5], [s, b.top - 1.5]],
      bottom: (s) => [[s, b.bottom - 1.5], [s, b.bottom + 1.5]],
    };
    const out = {};
    for (const [name, at] of Object.entries(edges)) {
      const across = name === 'left' || name === 'right';
      const [from, to] = across ? [b.top + 4, b.bottom - 4] : [b.left + 4, b.right - 4];
      let n = 0;
      let sum = 0;
      let most = 0;
      for (let s = from; s < to; s += 3) {
        const [p, q] = at(s);
        if (Math.hypot(p[0] - mid[0], p[1] - mid[1]) < R * 1.04 + 6) continue;
        const a = px(...p);
        const diff = Math.max(...px(...q).map((v, k) => Math.abs(v - a[k])));
        n++;
        sum += diff;
        most = Math.max(most, diff);
      }
      out[name] = { n, mean: n ? sum / n : 0, most };
    }
    return out;
  }, shot.toString('base64'));
}

test('the glass board sits in the page without a seam: phone and desk, blobs drifting and standing', async () => {
  const sizes = [{ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 }, { viewport: { width: 1280, height: 800 } }];
  for (const size of sizes) {
    for (const flat of [false, true]) {
      const t = await open({ ...size, ...(flat ? { init: flatRenderer } : {}) });
      await t.page.locator('#play').click();
      await t.page.waitForFunction(() => drawCount > 0 && (!document.documentElement.classList.contains('no-blur') || document.documentElement.classList.contains('blob-still')));
      // Composited, the blobs drift: at the start, a third and two thirds of the way.
      const moments = flat ? [null] : [0, 0.35, 0.7];
      for (const at of moments) {
        if (at !== null) {
          await t.page.evaluate((u) => {
            for (const a of document.getAnimations()) if (/^blob[AB]$/.test(a.animationName)) a.currentTime = u * a.effect.getComputedTiming().duration;
          }, at);
          await t.page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        }
        const seams = await edgeSeams(t.page, await t.page.screenshot());
        for (const [edge, s] of Object.entries(seams)) {
          const what = `${size.viewport.width}x${size.viewport.height}, ${flat ? 'nothing composited' : `drift at ${at}`}, ${edge} edge`;
          assert.ok(s.n >= 40, `${what}: ${s.n} points looked at`);
          assert.ok(s.mean <= 2 && s.most <= 4, `${what}: inside and outside differ by ${s.mean.toFixed(1)} on average, ${s.most} at most`);
        }
      }
      await t.close();
    }
  }
});
