// The language in the page: detection, switching with a reload, and English everywhere it shows.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { testPage } from '../../lib/page-vm.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { assertLayout } from '../../lib/layout.mjs';
import { seed, TEST } from './seed.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const T0 = Date.UTC(2026, 11, 15, 9, 0, 0);

async function start(opts = {}) {
  const t = await openPage(browser, { test: TEST, clock: { time: T0 }, goto: false, ...opts });
  // Well after the install, however slow the machine: no page timer exists yet.
  await t.page.clock.pauseAt(T0 + 60000);
  await t.load();
  await t.page.clock.runFor(1100);
  return t;
}

const ev = (t, fn, arg) => t.page.evaluate(fn, arg);

test('without a stored choice the browser language decides: Turkish for tr, English otherwise', async () => {
  for (const [locale, lang] of [['tr-TR', 'tr'], ['tr', 'tr'], ['de-DE', 'en'], ['en-GB', 'en']]) {
    const t = await start({ storage: seed(null, { 'zuvrad.seen': '1' }), locale });
    assert.deepEqual(await ev(t, () => [LANG, LOC, document.documentElement.lang, $('app').lang, $('play').textContent.trim()]),
      lang === 'tr' ? ['tr', 'tr-TR', 'tr', 'tr', 'Oyna'] : ['en', 'en-US', 'en', 'en', 'Play'], locale);
    await t.close();
  }
});

test('a stored choice wins over the browser, and a switch takes effect with the reload', async () => {
  const t = await start({ storage: seed('en', { 'zuvrad.seen': '1' }), locale: 'tr-TR' });
  assert.equal(await ev(t, () => LANG), 'en');
  // Numbers follow the language too.
  assert.equal(await ev(t, () => (12480).toLocaleString(LOC)), '12,480');
  await ev(t, () => localStorage.setItem('zuvrad.lang', 'tr'));
  await t.page.reload();
  await t.page.clock.runFor(1100);
  assert.deepEqual(await ev(t, () => [LANG, (12480).toLocaleString(LOC), $('play').textContent.trim(), $('dockHome').textContent.trim()]), ['tr', '12.480', 'Oyna', 'Ana Menü']);
  await ev(t, () => localStorage.setItem('zuvrad.lang', 'en'));
  await t.page.reload();
  await t.page.clock.runFor(1100);
  assert.deepEqual(await ev(t, () => [LANG, $('play').textContent.trim(), $('dockHome').textContent.trim()]), ['en', 'Play', 'Home']);
  await t.close();
});

// Every text and label that shows, as the player would read it.
const visibleTexts = () => {
  const out = [];
  const shows = (el) => {
    for (let e = el; e && e.nodeType === 1; e = e.parentElement) {
      if (e.hidden || e.hasAttribute('inert')) return false;
      const cs = getComputedStyle(e);
      if (cs.display === 'none' || cs.visibility === 'hidden') return false;
    }
    return true;
  };
  const walker = document.createTreeWalker(document.getElementById('app'), NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const s = n.nodeValue.trim();
    if (s && shows(n.parentElement)) out.push(s);
  }
  for (const el of document.querySelectorAll('#app [aria-label], #app [placeholder], #app [title]')) {
    if (!shows(el)) continue;
    for (const a of ['aria-label', 'placeholder', 'title']) if (el.getAttribute(a)) out.push(el.getAttribute(a));
  }
  return out;
};

// A Turkish text is one that is a dictionary key with another English text, or that has a
// letter of the Turkish alphabet outside the name of the game.
function turkishLeft(texts, dict) {
  return texts.filter((s) => (Object.hasOwn(dict, s) && dict[s] !== s) || /[çğıİöşüÇĞÖŞÜ]/.test(s.replace(/ZÜVRA/g, '')));
}

test('in English every text that shows on the menu, the drawer, the mode sheet and the pause card is English', async () => {
  const { dict } = testPage();
  // A player name that is no dictionary word.
  const t = await start({ storage: seed('en', { 'zuvrad.seen': '1', 'zuvrap.list': [{ id: 'p1', name: 'Sam', av: 2, created: 1 }] }) });
  const views = {
    menu: async () => {},
    drawer: async () => { await t.page.click('#drawerBtn'); },
    modeSheet: async () => { await ev(t, () => closeFloat()); await t.page.click('#modeBtn'); },
    modeCards: async () => {
      await ev(t, () => closeFloat());
      const all = [];
      for (const k of ['normal', 'blitz', 'daily', 'vs', 'puzzle']) all.push(...await ev(t, (key) => { pmSel = key; pmRender(); return [$('modeName').textContent, $('modeMeta').textContent, $('modeDesc').textContent]; }, k));
      return all;
    },
    pause: async () => { await ev(t, () => { closeFloat(); if (typeof newGame === 'function') { newGame('normal'); openPause(true); } else resetNav('pause'); }); },
  };
  const problems = {};
  for (const [name, show] of Object.entries(views)) {
    const extra = (await show()) || [];
    const left = turkishLeft([...await ev(t, visibleTexts), ...extra], dict);
    if (left.length) problems[name] = left;
  }
  assert.deepEqual(problems, {});
  // The twelve data-en elements show their own English.
  assert.deepEqual(await ev(t, () => [...document.querySelectorAll('#app [data-en]')].map((e) => e.textContent === e.dataset.en)), new Array(12).fill(true));
  await t.close();
});

// What each picture must show, per language: the menu with its mode card and bar, the mode sheet.
const MENU_TEXTS = {
  tr: { menu: ['Oyna', 'Normal Oyun', 'Seçili mod', 'Değiştir', 'Mağaza', 'Görevler', 'Profil', 'Deniz'],
    modes: ['Oyun modu', 'Normal Oyun', 'Yıldırım Maç', 'Günün Turu', 'VS / Düello', 'Günün Bulmacası'] },
  en: { menu: ['Play', 'Normal Game', 'Selected mode', 'Change', 'Shop', 'Tasks', 'Profile', 'Deniz'],
    modes: ['Game mode', 'Normal Game', 'Blitz Match', 'Daily Round', 'VS / Duel', 'Daily Puzzle'] },
};

test('screenshots of the menu in Turkish and in English: every text inside the window, whole and apart', async () => {
  const dir = join(ROOT, 'build/screenshots');
  mkdirSync(dir, { recursive: true });
  for (const lang of ['tr', 'en']) {
    const t = await start({ storage: seed(lang, { 'zuvrad.seen': '1' }), deviceScaleFactor: 2 });
    await t.page.clock.runFor(500);
    await assertLayout(t.page, 'body', { texts: MENU_TEXTS[lang].menu, what: `the menu (${lang})` });
    await t.page.screenshot({ path: join(dir, `menu-${lang}.png`) });
    await t.page.click('#modeBtn');
    await t.page.clock.runFor(500);
    await assertLayout(t.page, '#modeSheet', { texts: MENU_TEXTS[lang].modes, what: `the mode sheet (${lang})` });
    await t.page.screenshot({ path: join(dir, `modes-${lang}.png`) });
    await assertLayout(t.page, 'body', { what: `the mode sheet over the menu (${lang})` });
    await t.close();
  }
});
