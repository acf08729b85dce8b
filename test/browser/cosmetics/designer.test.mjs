// The ball designer in the real page: editing from the swatches, the field and "give to all" with
// the exact warning and toasts, the 21st palette refused, deleting the palette in force, applying
// during a paused round, hostile names as text, and a preview that always restores the live colours.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { start, seed, ev, tick } from '../settings/kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const pal = (id, name, c0 = '#3D9BF0') => ({ id, name, colors: [c0, '#FF6B5E', '#FFC73A', '#2FCB9A', '#9670F5', '#FF8CC6'] });
const ballsSeed = (b) => seed('tr', { 'zuvra.balls': JSON.stringify({ v: 1, marks: 'on', ...b }) });
const notes = (t) => ev(t, () => window.__notes);
const stored = (t) => ev(t, () => JSON.parse(localStorage.getItem('zuvra.balls')));
const foot = (t) => ev(t, () => ({
  label: document.getElementById('ballLabel').textContent,
  note: document.getElementById('ballNote').textContent,
  apply: document.getElementById('ballApply').textContent,
  disabled: document.getElementById('ballApply').disabled,
  save: document.getElementById('ballSave').textContent,
}));

async function openDesigner(t) {
  await ev(t, () => {
    const show = note;
    window.__notes = [];
    window.note = (x) => { window.__notes.push(x); show(x); };
    openSettings();
  });
  await tick(t, 300);
  await t.page.locator('#ballBtn').click();
  await tick(t, 300);
  assert.equal(await ev(t, () => curLayer()), 'ballPanel');
}

test('giving one colour to all warns, and once applied it is a new palette whose marks stay on', async () => {
  const t = await start(browser, { storage: ballsSeed({ mode: 'theme', id: null, marks: 'off', pals: [] }) });
  await openDesigner(t);
  assert.deepEqual(await foot(t), { label: 'Küre görünümünün renkleri', note: 'Şu an kullanılıyor', apply: 'Kullanılıyor', disabled: true, save: 'Kaydet' });
  assert.equal(await ev(t, () => document.getElementById('ballMine').textContent), 'Henüz kişisel paletin yok. Renkleri değiştirip bir ad vererek kaydet.');
  await t.page.locator('#ballSlots [data-slot="2"]').click();
  await t.page.locator('#ballSwatches [data-c="#2F80ED"]').click();
  assert.equal(await ev(t, () => document.querySelector('#ballSwatches .on').dataset.c), '#2F80ED');
  await t.page.locator('#ballAll').click();
  assert.equal(await ev(t, () => document.getElementById('ballWarn').textContent), 'Bazı toplar aynı renkte. Ayırt edebilmen için top işaretleri bu palette her zaman açık kalır.');
  assert.deepEqual(await foot(t), { label: 'Kişisel renkler (kaydedilmedi)', note: 'Önizleme · oyuna uygulanmadı', apply: 'Uygula', disabled: false, save: 'Kaydet' });
  assert.deepEqual(await ev(t, () => COLORS.includes('#2F80ED')), false, 'nothing changes before applying');
  await t.page.locator('#ballApply').click();
  assert.deepEqual(await notes(t), ['Top renkleri uygulandı']);
  const s = await stored(t);
  assert.deepEqual([s.mode, s.id === s.pals[0].id, s.pals[0].name, s.pals[0].colors, s.marks], ['custom', true, 'Paletim 1', Array(6).fill('#2F80ED'), 'off']);
  assert.deepEqual(await ev(t, () => [COLORS.slice(), ballMarksOn(), document.getElementById('ballName').value]), [Array(6).fill('#2F80ED'), true, 'Paletim 1']);
  assert.deepEqual(await foot(t), { label: 'Paletim 1', note: 'Şu an kullanılıyor', apply: 'Kullanılıyor', disabled: true, save: 'Adını kaydet' });
  await t.close();
});

test('the hexadecimal field: a valid code applies at once, seven wrong characters mark it, leaving it shows the slot', async () => {
  const t = await start(browser, { storage: ballsSeed({ mode: 'preset', id: 'neon', pals: [] }) });
  await openDesigner(t);
  assert.equal(await foot(t).then((f) => f.label), 'Neon');
  const hex = t.page.locator('#ballHex');
  await hex.fill('00ff00');
  assert.deepEqual(await ev(t, () => [BD_UI.w.colors[0], document.getElementById('ballHex').classList.contains('bad')]), ['#00FF00', false]);
  await hex.fill('#12');
  assert.equal(await ev(t, () => document.getElementById('ballHex').classList.contains('bad')), false);
  await hex.fill('#12345G');
  assert.deepEqual(await ev(t, () => [BD_UI.w.colors[0], document.getElementById('ballHex').classList.contains('bad')]), ['#00FF00', true]);
  await t.page.locator('#ballName').click();
  assert.deepEqual(await ev(t, () => [document.getElementById('ballHex').value, document.getElementById('ballHex').classList.contains('bad')]), ['#00FF00', false]);
  // An edited preset applied with a typed name becomes that palette.
  await t.page.locator('#ballName').fill('Yeşil gece');
  await t.page.locator('#ballApply').click();
  const s = await stored(t);
  assert.deepEqual([s.mode, s.pals.length, s.pals[0].name, s.pals[0].colors[0]], ['custom', 1, 'Yeşil gece', '#00FF00']);
  await t.close();
});

test('the 21st palette is refused; a hostile name shows as text; deleting the palette in force takes two presses', async () => {
  const bad = '<img src=x onerror=f()>';
  const pals = [pal('a', bad, '#101010'), ...Array.from({ length: 19 }, (_, i) => pal(`p${i}`, `P${i}`))];
  const t = await start(browser, { storage: ballsSeed({ mode: 'custom', id: 'a', pals }) });
  await openDesigner(t);
  assert.equal(await ev(t, () => document.getElementById('ballMineN').textContent), '20 / 20');
  assert.deepEqual(await ev(t, () => [document.querySelector('#ballMine .ball-card .lbl').textContent, document.querySelectorAll('#ballMine img').length]), [bad, 0]);
  assert.equal(await ev(t, () => document.getElementById('ballLabel').textContent), bad);
  // The 21st.
  await t.page.locator('#ballPresets [data-preset="rainbow"]').click();
  await t.page.locator('#ballSwatches [data-c="#FAFAFA"]').click();
  const before = await ev(t, () => localStorage.getItem('zuvra.balls'));
  await t.page.locator('#ballSave').click();
  assert.deepEqual(await notes(t), ['En fazla 20 kişisel palet kaydedebilirsin']);
  assert.equal(await ev(t, () => localStorage.getItem('zuvra.balls')), before);

  // Back to the palette in force, then delete it: the board takes the palette's own colours.
  await t.page.locator('#ballMine [data-pal="a"]').click();
  assert.equal(await ev(t, () => COLORS[0]), '#101010');
  const del = t.page.locator('#ballMine [data-del="a"]');
  await del.click();
  assert.equal(await del.textContent(), '✓');
  assert.equal(await ev(t, () => BALLS.pals.length), 20, 'the first press only arms');
  await t.page.locator('#ballMine [data-del="a"]').click();
  const own = await ev(t, () => palCurrent().colors.slice());
  assert.deepEqual(await ev(t, () => [BALLS.mode, BALLS.pals.length, COLORS.slice()]), ['theme', 19, own]);
  assert.deepEqual(await ev(t, () => BD_UI.w.colors[0]), '#101010', 'the working copy keeps its colours');
  assert.equal((await foot(t)).label, 'Kişisel renkler (kaydedilmedi)');
  await t.close();
});

test('applying during a paused round keeps the round; only the colours change; the preview restores the live colours', async () => {
  const t = await start(browser, { storage: ballsSeed({ mode: 'theme', id: null, pals: [] }) });
  await t.page.locator('#play').click();
  await tick(t, 200);
  await ev(t, () => {
    for (let r = 0; r < 3; r++) for (let i = 0; i < G.n; i++) if (G.rings[r].slots[i] === -1) { place(r, i); return; }
  });
  await tick(t, 1500);
  await t.page.locator('#pauseBtn').click();
  await tick(t, 300);
  const round = await ev(t, () => JSON.stringify([G.rings, G.score, G.moves]));
  assert.ok(await ev(t, () => G.moves > 0 && state === 'paused'));
  await openDesigner(t);
  await t.page.locator('#ballPresets [data-preset="cvd"]').click();
  assert.equal((await foot(t)).note, 'Önizleme · uygulayınca maç kaldığı yerden aynı devam eder');
  // A preview that fails half-way still leaves the colours in play as they were.
  const live = await ev(t, () => COLORS.slice());
  const kept = await ev(t, () => {
    const real = makeSprite;
    window.makeSprite = () => { throw new Error('no canvas'); };
    try { drawBallPreview(); } catch (e) { /* expected */ } finally { window.makeSprite = real; }
    return [COLORS.slice(), BALLS.marks];
  });
  assert.deepEqual(kept, [live, 'on']);
  await t.page.locator('#ballApply').click();
  assert.deepEqual(await ev(t, () => [COLORS.slice(), state, JSON.stringify([G.rings, G.score, G.moves])]),
    [await ev(t, () => BALL_PRESETS.find((p) => p.id === 'cvd').colors), 'paused', round]);
  await t.page.locator('#ballBack').click();
  await tick(t, 300);
  assert.equal(await ev(t, () => [curLayer(), document.getElementById('ballSrc').textContent].join('|')), 'settingsPanel|Renk körü dostu');
  await t.close();
});

test('in English the designer names every colour in English: slots, the selected line, swatches and warnings', async () => {
  const t = await start(browser, { lang: 'en', storage: seed('en', { 'zuvra.balls': JSON.stringify({ v: 1, mode: 'theme', id: null, marks: 'on', pals: [] }) }) });
  await openDesigner(t);
  const names = () => ev(t, () => [...document.querySelectorAll('#ballSlots .ball-slot-n')].map((e) => e.textContent));
  assert.deepEqual(await names(), ['Blue', 'Coral', 'Lemon', 'Mint', 'Purple', 'Pink']);
  assert.equal(await ev(t, () => document.querySelector('#ballSlots [data-slot="0"]').getAttribute('aria-label')), 'Ball 1 Blue');
  assert.equal(await ev(t, () => document.getElementById('ballSelName').textContent), '1 · Blue');
  // The four names that colorName leaves in Turkish (white, black, grey, brown) are shown in English too.
  assert.deepEqual(await ev(t, () => ['#FAFAFA', '#1E1E1E', '#A4A4A4', '#8D5A3B'].map((c) => document.querySelector(`#ballSwatches [data-c="${c}"]`).getAttribute('aria-label'))),
    ['White', 'Black', 'Grey', 'Brown']);
  await t.page.locator('#ballSwatches [data-c="#FAFAFA"]').click();
  await t.page.locator('#ballSlots [data-slot="1"]').click();
  await t.page.locator('#ballSwatches [data-c="#F1E8CF"]').click();
  assert.deepEqual((await names()).slice(0, 2), ['White', 'Yellow']);
  assert.equal(await ev(t, () => document.getElementById('ballSelName').textContent), '2 · Yellow');
  assert.equal(await ev(t, () => document.getElementById('ballWarn').textContent),
    'White and Yellow are very close; they may mix up in play. We suggest changing the colour or keeping ball marks on.');
  // A ready-made set with stored Turkish names.
  await t.page.locator('#ballPresets [data-preset="mono"]').click();
  assert.deepEqual(await names(), ['White', 'Black', 'Light grey', 'Mid grey', 'Anthracite', 'Silver grey']);
  await t.close();
});

// Where the warning is as a player sees it: inside the window, below the sticky header, above the
// sticky footer, and the element at its centre is the warning itself.
const warnView = (t) => ev(t, () => {
  const w = document.getElementById('ballWarn');
  const r = w.getBoundingClientRect();
  const head = document.querySelector('#ballPanel .scr-h').getBoundingClientRect();
  const foot = document.getElementById('ballFoot').getBoundingClientRect();
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return {
    text: w.hidden ? '' : w.textContent,
    clear: r.top >= head.bottom && r.bottom <= foot.top && r.bottom <= innerHeight,
    hit: !!hit && (hit === w || w.contains(hit)),
  };
});

test('on a 1280 × 800 window the warning that appears is scrolled into view, and two blues are named by their balls', async () => {
  const t = await start(browser, {
    lang: 'en', viewport: { width: 1280, height: 800 },
    storage: seed('en', { 'zuvra.balls': JSON.stringify({ v: 1, mode: 'theme', id: null, marks: 'on', pals: [] }) }),
  });
  await openDesigner(t);
  const slot = t.page.locator('#ballSlots [data-slot="1"]');
  assert.equal(await slot.getAttribute('aria-label'), 'Ball 2 Coral');
  await slot.click();
  assert.equal(await ev(t, () => document.getElementById('ballPanel').scrollTop), 0);
  await t.page.locator('#ballSwatches [aria-label="Blue"]').first().click();
  const { top, ...view } = await restingView(t);
  assert.deepEqual(view, {
    text: 'For colour-blind players Ball 1 (Blue) and Ball 2 (Blue) may look alike. We suggest keeping ball marks on.',
    clear: true, hit: true,
  });
  // The swatch just pressed is still on screen, and the same warning again does not scroll.
  assert.ok(top > 0);
  assert.ok(await ev(t, () => {
    const r = document.querySelector('#ballSwatches .on').getBoundingClientRect();
    return r.top >= document.querySelector('#ballPanel .scr-h').getBoundingClientRect().bottom && r.bottom <= innerHeight;
  }));
  await ev(t, () => renderBalls());
  assert.equal(await ev(t, () => document.getElementById('ballPanel').scrollTop), top);
  await t.close();
});

// The warning where the panel's scroll comes to rest after an action. A smooth scroll may start a
// few frames late on a busy machine, and the warning can already show while it still moves: wait
// (bounded) for the warning to show, then for the scroll to stand still for a while (a stalled
// frame or two on a loaded machine reads as still).
async function restingView(t) {
  const pause = () => new Promise((ok) => setTimeout(ok, 50));
  let view = await warnView(t);
  for (let i = 0; i < 100 && !(view.clear && view.hit); i++) {
    await pause();
    view = await warnView(t);
  }
  let top = await ev(t, () => document.getElementById('ballPanel').scrollTop);
  for (let i = 0, same = 0; i < 100 && same < 6; i++) {
    await pause();
    const now = await ev(t, () => document.getElementById('ballPanel').scrollTop);
    same = now === top ? same + 1 : 0;
    top = now;
  }
  return { ...(await warnView(t)), top };
}

test('every way of raising the warning brings it between the header and the footer, on a desk window and a phone', async () => {
  const paths = {
    swatch: async (t) => {
      await t.page.locator('#ballSlots [data-slot="1"]').click();
      await t.page.locator('#ballSwatches [aria-label="Blue"]').first().click();
    },
    // Typed as a player types (each key scrolls the field's caret into view), then Enter.
    hex: async (t) => {
      await t.page.locator('#ballSlots [data-slot="1"]').click();
      await t.page.locator('#ballHex').click();
      await t.page.keyboard.press('Control+A');
      await t.page.keyboard.type('#5A8FE0');
      await t.page.keyboard.press('Enter');
    },
    all: (t) => t.page.locator('#ballAll').click(),
    // The last ready-made card lies far below the warning's place.
    preset: (t) => t.page.locator('#ballPresets [data-preset="softmin"]').click(),
  };
  const warned = {
    swatch: /^For colour-blind players Ball 1 \(Blue\) and Ball 2 \(Blue\) may look alike/,
    hex: /^Ball 1 \(Blue\) and Ball 2 \(Blue\) are very close/,
    all: /^Some balls share a colour/,
    preset: /^For colour-blind players Sage and Lilac may look alike/,
  };
  const seen = [];
  for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 740 }]) {
    const t = await start(browser, {
      lang: 'en', viewport,
      storage: seed('en', { 'zuvra.balls': JSON.stringify({ v: 1, mode: 'theme', id: null, marks: 'on', pals: [] }) }),
    });
    for (const [name, act] of Object.entries(paths)) {
      // Each path from a designer opened afresh on the palette's own colours, at its top.
      if (await ev(t, () => curLayer()) === 'ballPanel') await t.page.locator('#ballBack').click();
      await openDesigner(t);
      assert.deepEqual(await ev(t, () => [document.getElementById('ballPanel').scrollTop, document.getElementById('ballWarn').hidden]), [0, true]);
      await act(t);
      const view = await restingView(t);
      await t.page.screenshot({ path: `build/screenshots/designer-warning-${name}-${viewport.width}.png` });
      seen.push({ case: `${name} ${viewport.width}`, clear: view.clear, hit: view.hit, text: warned[name].test(view.text) || view.text });
    }
    await t.close();
  }
  assert.deepEqual(seen, seen.map((s) => ({ case: s.case, clear: true, hit: true, text: true })));
});
