// Tours as a player steps through them, pressing "İleri" with the pointer: at desktop and phone
// sizes the highlight of every step frames its whole target and the card never covers it; every
// step whose target shows is shown. Screenshots: build/screenshots/tour-*.png; the steps each tour
// showed: build/screenshots/tour-steps.json.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { start, seed, ev, tick } from '../settings/kit.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

const SIZES = [
  { name: 'desktop', viewport: { width: 460, height: 820 } },
  { name: 'wide', viewport: { width: 1280, height: 800 } },
  { name: 'phone', viewport: { width: 360, height: 740 }, hasTouch: true },
];

// Screens opened the way the game opens them; the rest with go().
const OPEN = { settingsPanel: 'openSettings', feedbackPanel: 'openFeedback', sharePanel: 'openShare', roadPanel: 'openRoad' };

// The current step's boxes once placed (the highlight's own easing switched off).
function stepBoxes() {
  const box = (e) => { const b = e.getBoundingClientRect(); return { l: b.left, t: b.top, r: b.right, b: b.bottom }; };
  const el = tourTarget(tourSteps[tourI], tourScreen);
  return {
    i: tourI, title: document.getElementById('mtTitle').textContent, vh: innerHeight,
    hole: box(document.getElementById('mtHole')), card: box(document.getElementById('mtCard')), target: box(el),
  };
}

// The highlight holds the target with its 6-px margin (less only where the window edge is nearer).
// A target too tall to leave the card room above or below it (a long list) is framed from its top
// down to the card.
function checkStep(s, where) {
  const pad = (side) => Math.min(6, Math.max(0, side === 't' ? s.target.t - 4 : s.vh - 4 - s.target.b));
  const msg = `${where} step ${s.i + 1} "${s.title}": hole ${JSON.stringify(s.hole)} target ${JSON.stringify(s.target)}`;
  const cardH = s.card.b - s.card.t;
  const fits = s.target.b + 6 + 18 + cardH <= s.vh - 8 || s.target.t - 6 - 18 - cardH >= 8;
  const bottom = fits ? s.target.b + pad('b') : s.vh - cardH - 30;
  assert.ok(s.hole.l <= s.target.l - 6 + 0.5 && s.hole.r >= s.target.r + 6 - 0.5, msg);
  assert.ok(s.hole.t <= s.target.t - pad('t') + 0.5 && s.hole.b >= bottom - 0.5, msg);
  const apart = s.card.b <= s.hole.t + 0.5 || s.card.t >= s.hole.b - 0.5;
  assert.ok(apart, `${msg}: the card ${JSON.stringify(s.card)} covers the highlight`);
}

// Steps through the running tour with real presses; gives the titles shown.
async function walk(t, where, shots) {
  // A press where the player sees the button: a mouse click, or a tap on the phone.
  const press = async (sel) => {
    const b = await ev(t, (q) => { const r = document.querySelector(q).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; }, sel);
    if (t.size.hasTouch) await t.page.touchscreen.tap(b.x, b.y);
    else await t.page.mouse.click(b.x, b.y);
  };
  const titles = [];
  for (let k = 0; k < 20 && (await ev(t, () => tourI)) >= 0; k++) {
    const s = await ev(t, stepBoxes);
    checkStep(s, where);
    titles.push(s.title);
    if (shots) await t.page.screenshot({ path: join(DIR, `tour-${shots}-${s.i + 1}.png`) });
    await press('#mtNext');
    await tick(t, 50);
  }
  return titles;
}

async function open(browser, size, storage) {
  const t = await start(browser, { storage, test: null, viewport: size.viewport, hasTouch: size.hasTouch });
  t.size = size;
  await t.page.addStyleTag({ content: '#mtHole, #mtCard { transition: none !important; }' });
  return t;
}

const shown = {};
// Screen tours photographed at phone size.
const SHOTS = { settingsPanel: 'settings-phone', roadPanel: 'road-phone' };

for (const size of SIZES) {
  test(`${size.name}: the menu tour frames all six targets, the dock included`, async () => {
    const storage = seed('tr');
    delete storage['zuvrad.menuTour'];
    const t = await open(browser, size, storage);
    await tick(t, 600);
    assert.equal(await ev(t, () => tourScreen), 'intro');
    const titles = await walk(t, `${size.name} menu`, size.name === 'wide' ? null : `menu-${size.name}`);
    assert.deepEqual(titles, await ev(t, () => TOUR.map((s) => s.title)), 'every menu step shows');
    assert.equal(titles.length, 6);
    shown[`intro@${size.name}`] = titles;
    await t.close();
  });

  if (size.name === 'wide') continue;
  test(`${size.name}: every screen tour frames each target it shows, and shows each target that is there`, async () => {
    const storage = seed('tr');
    for (const k of Object.keys(storage)) if (k.startsWith('zuvrad.tour.')) delete storage[k];
    const t = await open(browser, size, storage);
    const screens = await ev(t, () => Object.keys(SCREEN_TOURS));
    for (const id of screens) {
      await ev(t, ([id, fn]) => { resetNav('intro'); if (fn) window[fn](); else go(id); }, [id, OPEN[id] || null]);
      // What the player can see before the tour starts: every step whose target is rendered.
      const there = await ev(t, (id) => SCREEN_TOURS[id].filter((s) => !!tourTarget(s, id)).map((s) => s.title), id);
      await tick(t, 500);
      const titles = (await ev(t, () => tourI)) >= 0
        ? await walk(t, `${size.name} ${id}`, size.name === 'phone' && SHOTS[id] ? SHOTS[id] : null)
        : [];
      assert.deepEqual(titles, there, `${id}: the steps shown`);
      shown[`${id}@${size.name}`] = titles;
      assert.equal(await ev(t, (id) => localStorage.getItem(`zuvrad.tour.${id}`), id), '1', `${id} is marked seen`);
    }
    // The screens built so far show these steps in full.
    assert.deepEqual(shown[`feedbackPanel@${size.name}`], ['Tür', 'Mesajın', 'Gönder']);
    assert.deepEqual(shown[`sharePanel@${size.name}`], ['Paylaş']);
    assert.deepEqual(shown[`roadPanel@${size.name}`], ['Kupaların', 'Kupa Yolu']);
    assert.deepEqual(shown[`settingsPanel@${size.name}`].slice(0, 7),
      ['Bölümler', 'Oyunu paylaş', 'Arayüz teması', 'Oyun alanı', 'Top renkleri', 'Görünüm ve efektler', 'Erişilebilirlik']);
    assert.equal(shown[`settingsPanel@${size.name}`].at(-1), 'Tanıtımlar');
    await t.close();
  });
}

after(() => {
  writeFileSync(join(DIR, 'tour-steps.json'), `${JSON.stringify(shown, null, 1)}\n`);
});
