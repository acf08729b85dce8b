// The tutorial's six steps played with taps and drags on the board, with their refusals.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { start, seed, ev, tick, store, text, shown, click, watchToasts, toasts } from '../settings/kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const RF = [0.44, 0.68, 0.92];
const geometry = (t) => ev(t, () => {
  const box = document.getElementById('cv').getBoundingClientRect();
  return { cx, cy, R, step, left: box.left, top: box.top };
});
const polar = (g, a, d) => [g.left + g.cx + d * Math.sin(a), g.top + g.cy - d * Math.cos(a)];
const tap = async (t, g, r, i) => {
  await t.page.mouse.click(...polar(g, i * g.step, g.R * RF[r]));
  await tick(t, 30);
};
async function drag(t, g, r, fromSlot, toSlot) {
  const d = g.R * RF[r];
  const a0 = fromSlot * g.step + 0.05;
  const a1 = toSlot * g.step + 0.05;
  await t.page.mouse.move(...polar(g, a0, d));
  await t.page.mouse.down();
  for (let k = 1; k <= 16; k++) await t.page.mouse.move(...polar(g, a0 + ((a1 - a0) * k) / 16, d));
  await t.page.mouse.up();
  await tick(t, 400);
}
const tut = (t) => ev(t, () => (TUT ? { i: TUT.i, wait: TUT.wait, title: TUT.step.title } : null));
const clearToasts = (t) => ev(t, () => { window.__toasts = []; });

test('six steps: each refuses what it does not teach and moves on 1.7 s after its success', async () => {
  const storage = seed('tr');
  delete storage['zuvrad.menuTour'];
  delete storage['zuvra.tutDone'];
  const t = await start(browser, { storage, test: null });
  await watchToasts(t);
  await ev(t, () => { window.__saves = 0; const s = Storage.prototype.setItem; Storage.prototype.setItem = function (k, v) { if (k === 'zuvra.match') window.__saves++; return s.call(this, k, v); }; });
  await click(t, '#settingsPanel #tutBtn').catch(async () => { await ev(t, () => tutStart()); });
  await ev(t, () => { if (!TUT) tutStart(); });
  await tick(t, 300);
  assert.equal(await ev(t, () => curLayer()), null, 'every layer closed');
  // Step 1, seeded with 12: the board, the queue and the landing plan as the step lays them out.
  const s1 = await ev(t, () => ({
    rings: G.rings.map((x) => x.slots.map((v, i) => (v >= 0 ? `${i}:${v}` : null)).filter(Boolean)),
    queue: G.queue.slice(), ghosts: G.ghosts.map((x) => [x.r, x.pos]), cfg: G.cfg, state, matchEnded,
  }));
  assert.deepEqual(s1.rings, [['7:1'], ['2:0', '3:0'], ['9:2']]);
  assert.deepEqual(s1.queue, [0, 1]);
  assert.deepEqual(s1.ghosts, [[0, 3], [0, 6], [0, 6], [0, 6], [0, 6], [0, 6], [0, 6], [0, 6]]);
  assert.deepEqual([s1.cfg.mode, s1.cfg.fullTimer, s1.cfg.colorsStart, s1.cfg.colorEvery, s1.cfg.spawnEvery, s1.cfg.startSpheres], ['cross', 0, 4, 99999, 99999, 0]);
  assert.deepEqual(s1.cfg.drought, [0]);
  assert.deepEqual([s1.state, s1.matchEnded], ['play', true]);
  assert.equal(await text(t, 'tutStep'), '1 / 6 · Koy ve patlat');
  const name0 = await ev(t, () => tutColor(0, true));
  assert.equal(await ev(t, () => document.getElementById('tutText').innerHTML),
    `Alttaki <b>${name0}</b> küreyi parlayan yuvaya dokunarak koy. Yan yana <b>3 aynı renk</b> patlar.`);
  assert.equal(await text(t, 'mtNum'), '∞');
  assert.deepEqual([await shown(t, 'tutSkip'), await shown(t, 'tutGo')], [true, false]);
  const g = await geometry(t);
  await tap(t, g, 1, 6);
  assert.deepEqual(await toasts(t), ['Parlayan yuvaya dokun']);
  assert.equal(await ev(t, () => G.moves), 0, 'the refused slot stays empty');
  await tap(t, g, 1, 4);
  assert.deepEqual(await tut(t), { i: 0, wait: true, title: 'Koy ve patlat' });
  assert.equal(await ev(t, () => document.getElementById('tutText').innerHTML), '<b>Harika! 3 aynı renk birleşti ve patladı.</b>');
  await tap(t, g, 1, 8);
  assert.equal(await ev(t, () => G.moves), 1, 'nothing is placed while the step waits');
  await tick(t, 1600);
  assert.equal((await tut(t)).i, 0);
  await tick(t, 150);

  // Step 2: across the rings.
  assert.deepEqual(await tut(t), { i: 1, wait: false, title: 'Halkalar arası' });
  await tap(t, g, 1, 5);
  assert.equal((await tut(t)).wait, true);
  await tick(t, 1750);

  // Step 3: only the outer ring turns; a turn that clears nothing gives the hint.
  assert.equal((await tut(t)).title, 'Halkayı döndür');
  await clearToasts(t);
  await tap(t, g, 0, 0);
  assert.deepEqual(await toasts(t), ['Bu adımda dış halkayı parmağınla çevir']);
  assert.equal(await ev(t, () => G.moves), 0);
  await clearToasts(t);
  await drag(t, g, 1, 6, 4);
  assert.equal(await ev(t, () => G.offs[1]), 0, 'another ring snaps back');
  assert.deepEqual(await toasts(t), ['Bu adımda dış halkayı çevir']);
  await clearToasts(t);
  await drag(t, g, 2, 4, 3);
  assert.equal(await ev(t, () => G.offs[2]), 11);
  const name2 = await ev(t, () => tutColor(2, false));
  assert.deepEqual(await toasts(t), [`${name2} küreyi diğer ikisinin hizasına getir`]);
  assert.equal((await tut(t)).wait, false);
  await drag(t, g, 2, 3, 1);
  assert.equal((await tut(t)).wait, true, 'the clearing turn succeeds');
  await tick(t, 1750);

  // Step 4: anywhere but the stone's landing slot; success once the stone has landed.
  assert.equal((await tut(t)).title, 'Gri taşlar');
  assert.deepEqual(await ev(t, () => [G.ghosts[0].r, G.ghosts[0].pos]), [1, 8]);
  await clearToasts(t);
  await tap(t, g, 1, 8);
  assert.deepEqual(await toasts(t), ['Taşın düşeceği yere değil, başka bir boş yuvaya koy']);
  await tap(t, g, 2, 0);
  assert.equal(await ev(t, () => G.moves), 1);
  await tick(t, 150);
  assert.equal((await tut(t)).wait, false, 'not before 200 ms and the landing');
  await tick(t, 1200);
  assert.equal(await ev(t, () => G.rings[1].slots[8]), 9, 'the stone fell on the dashed slot');
  assert.equal((await tut(t)).wait, true);
  await tick(t, 1750);

  // Step 5: a clear next to a stone breaks it.
  assert.equal((await tut(t)).title, 'Taş kır');
  assert.equal(await ev(t, () => G.rings[1].slots[8]), 9);
  await tap(t, g, 1, 11);
  assert.equal(await ev(t, () => G.rings[1].slots[8]), -1, 'the stone broke');
  assert.equal((await tut(t)).wait, true);
  await tick(t, 1750);

  // Step 6: the final card covers the board; its button ends the tutorial.
  assert.equal((await tut(t)).title, 'Hazırsın');
  assert.deepEqual([await shown(t, 'tutSkip'), await shown(t, 'tutGo')], [false, true]);
  assert.match(await ev(t, () => document.getElementById('tutText').innerHTML), /<b>15 saniyen<\/b>/);
  assert.equal(await ev(t, () => document.getElementById('tut').classList.contains('final')), true);
  assert.equal(await ev(t, () => tutCanPlace(0, 5)), false, 'the final card takes no placement');
  assert.equal(await ev(t, () => window.__saves), 0, 'the tutorial never saved a round');
  await click(t, '#tutGo');
  await tick(t, 100);
  assert.equal(await tut(t), null);
  assert.equal(await shown(t, 'tut'), false);
  assert.equal(await store(t, 'zuvra.tutDone'), '1');
  // The menu tour was not seen: back to the menu with a round laid out behind it, then the tour.
  assert.deepEqual(await ev(t, () => [state, curLayer(), !!G, G.moves]), ['intro', 'intro', true, 0]);
  await tick(t, 600);
  assert.equal(await ev(t, () => tourScreen), 'intro');
  assert.equal(await ev(t, () => tourI), 0);
  await t.close();
});

test('"Öğreticiyi geç" leaves at once into a normal round; a new round also leaves the tutorial', async () => {
  const t = await start(browser);
  await ev(t, () => tutStart());
  await tick(t, 100);
  await click(t, '#tutSkip');
  await tick(t, 50);
  assert.equal(await tut(t), null);
  assert.equal(await store(t, 'zuvra.tutDone'), '1');
  assert.deepEqual(await ev(t, () => [state, curLayer(), matchEnded]), ['play', null, false], 'the menu tour was seen: play goes on');
  await ev(t, () => tutStart());
  await ev(t, () => newGame('normal'));
  assert.equal(await tut(t), null);
  assert.equal(await shown(t, 'tut'), false);
  await t.close();
});

test('the tutorial in English names the colours in English', async () => {
  const t = await start(browser, { lang: 'en' });
  await ev(t, () => tutStart());
  await tick(t, 100);
  assert.equal(await text(t, 'tutStep'), '1 / 6 · Place and pop');
  const html = await ev(t, () => document.getElementById('tutText').innerHTML);
  const name = await ev(t, () => tutColor(0, true));
  assert.equal(html, `Tap the glowing slot to place the <b>${name}</b> sphere from below. <b>3 of the same colour</b> side by side pop.`);
  assert.doesNotMatch(name, /[çğıöşüİ]/);
  await t.close();
});

// Started from the pause screen's settings during a puzzle or a timed round, the practice board
// keeps nothing of the round it replaced: no puzzle tray, furniture or hint, no timed clock, no
// level note measured from the puzzle's colours.
test('the tutorial over a puzzle or a timed round shows the practice board\'s own display', async () => {
  const dir = join(ROOT, 'build/screenshots');
  mkdirSync(dir, { recursive: true });
  const t = await start(browser);
  await watchToasts(t);
  const display = () => ev(t, () => {
    const on = (id) => { const e = document.getElementById(id); return !!e && !e.hidden && e.getClientRects().length > 0; };
    return {
      puz: document.body.classList.contains('puz'), blitz: document.body.classList.contains('blitz'),
      clock: on('blitzTime'), queue: on('puzQ'), fill: document.getElementById('fill').textContent,
      hint: document.getElementById('hint').textContent, label: document.getElementById('bestLbl').textContent,
      rec: document.getElementById('score').classList.contains('rec'), dial: document.getElementById('mtNum').textContent,
    };
  });
  const rounds = [
    // Level 1's first hint comes 900 ms after its start: the tutorial begins before it.
    ['puzzle', () => Puz.start(1), (d) => d.puz && d.queue && d.fill.startsWith('Kalan')],
    ['timed', () => { blitzNext = true; newGame('normal'); }, (d) => d.blitz && d.clock],
  ];
  for (const [what, begin, itsOwn] of rounds) {
    await ev(t, begin);
    await tick(t, 100);
    assert.ok(itsOwn(await display()), `${what}: its own furniture shows first`);
    await t.page.locator('#pauseBtn').click();
    await tick(t, 100);
    await t.page.locator('#pauseSet').click();
    await tick(t, 150);
    await t.page.locator('#settingsPanel #tutBtn').click();
    await tick(t, 150);
    await clearToasts(t);
    const g = await geometry(t);
    await tap(t, g, 1, 4);
    await tick(t, 1200);
    assert.deepEqual(await toasts(t), [], `${what}: no level note, no puzzle hint`);
    const free = await ev(t, () => G.rings.reduce((n, r) => n + r.slots.filter((v) => v === -1).length, 0));
    const d = await display();
    assert.match(d.hint, /^(Patlatmazsan \d+ taş gelir|Kalkan seni koruyor)$/, `${what}: the normal tray's line`);
    delete d.hint;
    assert.deepEqual(d, { puz: false, blitz: false, clock: false, queue: false, fill: `Boş ${free}`, label: 'Rekor', rec: false, dial: '∞' }, what);
    assert.deepEqual(await ev(t, () => [MODE, BLITZ, TUT && TUT.i]), ['normal', false, 0], what);
    await t.page.screenshot({ path: join(dir, `tutorial-over-${what}.png`) });
    await t.page.locator('#tutSkip').click();
    await tick(t, 100);
  }
  await t.close();
});
