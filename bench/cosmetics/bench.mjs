// Cosmetics benchmark. Real time (no fake clock), pixel ratio 2 (a phone or a scaled desktop).
// Icons are drawn to an on-screen-sized canvas with a pixel read after each batch, so the drawing
// finishes inside the measurement.
import { launchBrowser, openPage } from '../../test/lib/browser.mjs';
import { fullBoard } from '../board/full-board.mjs';

const N = Number(process.env.COSMETICS_N || 4000);

function measure(n) {
  const names = Object.keys(ICONS);
  const c = document.createElement('canvas');
  c.width = 400;
  c.height = 400;
  const x = c.getContext('2d');
  x.scale(2, 2);
  const per = (fn, count) => {
    for (let i = 0; i < 50; i++) fn(i);
    const t0 = performance.now();
    for (let i = 0; i < count; i++) fn(i);
    x.getImageData(0, 0, 1, 1);
    return ((performance.now() - t0) * 1000) / count;
  };
  // A match particle of a generated set: one of the set's six icons, size 1.5 × 1.6 × s with s about
  // 2.5 px, on the colour of the cleared group. After the first frames every drawing is a copy.
  const set = ['burger', 'cheese', 'tomato', 'lettuce', 'ketchup', 'fry'];
  const particle = per((i) => drawIcon(x, set[(i * 7) % 6], 20 + (i % 160), 20 + ((i * 7) % 160), 6, COLORS[i % 6]), n);
  const aura = per((i) => drawIcon(x, set[(i % 3) * 2], 100, 100, 6.5, COLORS[(i % 3) * 2]), n);
  // Every icon in every colour once: the cost of a first drawing, or of a turned context.
  const first = per((i) => drawIcon(x, names[i % names.length], 100, 100, 6 + (i % 8) / 4, COLORS[i % 6]), Math.min(n, 1500));
  x.save();
  x.rotate(0.3);
  const turned = per((i) => drawIcon(x, set[i % 6], 100, 100, 6, COLORS[i % 6]), Math.min(n, 1500));
  x.restore();
  const sprite = (motif) => {
    MOTIF = motif;
    return per((i) => makeSprite(i % 6), Math.max(60, n / 20));
  };
  const PAL = PALETTES.find((p) => p.id === 't_bench') || (PALETTES.push({ id: 't_bench', name: 'B', colors: COLORS.slice(), names: COLOR_NAMES.slice(), icons: ['burger', 'cheese', 'tomato', 'lettuce', 'ketchup', 'fry'] }), PALETTES[PALETTES.length - 1]);
  const out = {
    particle, aura, first, turned,
    spritePlain: sprite(null), spriteIcons: sprite(`icons:${PAL.id}`), spriteCat: sprite('cat'), spriteSport: sprite('sport'), spriteGlow: sprite('glow'),
  };
  let k = 0;
  out.parse = per(() => parseIcon(`c:0,0,.5|r@k:.${k++},0,1,1,.1|l@r:0,0,1,1,.1`), n);
  MOTIF = null;
  return out;
}

// A full board (every slot filled but one) drawn frame after frame, plain and then with the heaviest
// worn look: neon rings (glow), a generated set's icon particles, a cosmic burst always running and
// the galaxy aura. Then every set cover built from nothing (drawn and encoded as PNG).
function lookFrames(n) {
  const timeFrames = (prep) => {
    const t = [];
    for (let k = 0; k < 20 + n; k++) {
      prep(k);
      const a = performance.now();
      draw(k / 60);
      bdCtx.getImageData(0, 0, 1, 1);
      if (k >= 20) t.push(performance.now() - a);
    }
    t.sort((x, y) => x - y);
    return { median: t[Math.floor(t.length / 2)], p90: t[Math.floor(0.9 * t.length)] };
  };
  const plain = timeFrames(() => {});
  for (const id of ['bg_galaxy', 'ring_neon', 'pop_burger', 'burst_galaxy', 'aura_galaxy']) tro.unlocked[id] = true;
  tro.equip = { bg: 'bg_galaxy', ring: 'ring_neon', pop: 'pop_burger', burst: 'burst_galaxy', aura: 'aura_galaxy' };
  applyLook();
  const heavy = timeFrames((k) => {
    dots.length = 0;
    for (let j = 0; j < 30; j++) dots.push({ r: j % 3, i: j % 12, ang: j * 0.7, sp: 0.9, c: COLORS[j % 6], t: ((k + j) % 40) / 40 });
    bursts.length = 0;
    bursts.push({ x: cx, y: cy - 0.5 * R, t: (k % 30) / 30, type: 'cosmic', c: COLORS[1], seed: 0.4 });
  });
  dots.length = 0;
  bursts.length = 0;
  COVER_CACHE.clear();
  const c0 = performance.now();
  for (const s of SETS) setCoverUrl(s, 56);
  const covers = performance.now() - c0;
  return { plain, heavy, covers };
}

// The collection screen of a player with a few sets under way: opening it (the first time with
// no cover drawn yet, then again) and adding the next page of 90 part tiles, each measured to the
// end of layout, and the covers the first view draws as they come near.
async function collBench(page, n) {
  return page.evaluate(async (runs) => {
    const owned = SETS.slice(0, 40).flatMap((s) => setParts(s).slice(0, 3));
    for (const id of owned) tro.unlocked[id] = true;
    const layout = () => document.getElementById('collPanel').getBoundingClientRect().height + document.getElementById('collList').offsetHeight;
    const frame = () => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
    const median = (t) => t.sort((a, b) => a - b)[Math.floor(t.length / 2)];
    COVER_CACHE.clear();
    let t0 = performance.now();
    openColl();
    layout();
    const first = performance.now() - t0;
    t0 = performance.now();
    const imgs = () => document.querySelectorAll('#collList .coll-cov img').length;
    for (let k = 0; k < 120 && !imgs(); k++) await frame();
    const covers = performance.now() - t0;
    const drawn = imgs();
    back();
    const again = [];
    const next = [];
    for (let k = 0; k < runs; k++) {
      await frame();
      t0 = performance.now();
      openColl();
      layout();
      again.push(performance.now() - t0);
      COLL.tab = 'parts';
      renderColl();
      layout();
      const more = document.getElementById('collMore');
      t0 = performance.now();
      more.click();
      layout();
      next.push(performance.now() - t0);
      COLL.tab = 'sets';
      back();
    }
    return { first, covers, drawn, again: median(again), next: median(next) };
  }, n);
}

const browser = await launchBrowser();
try {
  const t = await openPage(browser, { deviceScaleFactor: 2, storage: { 'zuvrad.lang': 'tr', 'zuvrad.seen': '1' }, test: { noTour: true } });
  await t.page.waitForTimeout(1500);
  const r = await t.page.evaluate(measure, N);
  const f = (v) => `${v.toFixed(1).padStart(7)} µs`;
  console.log(`drawIcon at particle size (6 px, ratio 2): ${f(r.particle)}`);
  console.log(`drawIcon at aura size (6.5 px, one spot):  ${f(r.aura)}`);
  console.log(`drawIcon, first drawing of an icon/colour: ${f(r.first)}`);
  console.log(`drawIcon in a turned context (paths):     ${f(r.turned)}`);
  console.log(`sphere sprite, no motif:                 ${f(r.spritePlain)}`);
  console.log(`sphere sprite, icons motif:              ${f(r.spriteIcons)}`);
  console.log(`sphere sprite, cat motif:                ${f(r.spriteCat)}`);
  console.log(`sphere sprite, sport motif (clipped):    ${f(r.spriteSport)}`);
  console.log(`sphere sprite, glow motif:               ${f(r.spriteGlow)}`);
  console.log(`parseIcon of a new three-operation text: ${f(r.parse)}`);
  await t.context.close();
  const lt = await openPage(browser, { deviceScaleFactor: 2, storage: { 'zuvrad.lang': 'tr', 'zuvrad.seen': '1' }, test: { noTour: true } });
  await lt.page.waitForTimeout(1500);
  await lt.page.evaluate(fullBoard);
  const l = await lt.page.evaluate(lookFrames, Number(process.env.COSMETICS_FRAMES || 300));
  const ms = (v) => `${v.toFixed(3)} ms`;
  console.log(`full-board frame, ratio 2, nothing worn:  ${ms(l.plain.median)} median, ${ms(l.plain.p90)} p90`);
  console.log(`full-board frame, ratio 2, heaviest look: ${ms(l.heavy.median)} median, ${ms(l.heavy.p90)} p90`);
  console.log(`all 300 set covers at 56 px, ratio 2:     ${l.covers.toFixed(0)} ms`);
  await lt.context.close();
  const ct = await openPage(browser, { deviceScaleFactor: 2, storage: { 'zuvrad.lang': 'tr', 'zuvrad.seen': '1' }, test: { noTour: true } });
  await ct.page.waitForTimeout(1500);
  const c = await collBench(ct.page, Number(process.env.COSMETICS_COLL_RUNS || 9));
  console.log(`collection screen, first open:            ${ms(c.first)} (then ${c.drawn} covers near the view in ${ms(c.covers)})`);
  console.log(`collection screen, open again:            ${ms(c.again)} median`);
  console.log(`collection parts, next page of 90 tiles:  ${ms(c.next)} median`);
  await ct.context.close();
} finally {
  await browser.close();
}
