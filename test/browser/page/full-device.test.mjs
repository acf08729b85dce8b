// A device that keeps nothing more, from a given moment on (filled to its quota, or refusing
// every write): what the player asked for and the device did not keep is said, and nothing
// claims that it was kept. The language, the first profile and a round left unfinished.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { REFUSALS } from '../../lib/full-storage.mjs';
import { openGame, startNormal, placeAny } from '../match/helpers.mjs';

const DIR = join(ROOT, 'build/screenshots');
const T0 = Date.UTC(2026, 11, 15, 9, 0, 0);
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

// The page in the browser's language (no stored choice), the splash gone.
async function start(lang, storage, opts = {}) {
  const t = await openPage(browser, {
    storage, test: { noTour: true }, clock: { time: T0 }, goto: false, locale: lang === 'tr' ? 'tr-TR' : 'en-US', ...opts,
  });
  await t.page.clock.pauseAt(T0 + 30000);
  await t.load();
  await t.page.clock.runFor(1200);
  await watchToasts(t);
  return t;
}

const ev = (t, fn, arg) => t.page.evaluate(fn, arg);
const tick = (t, ms) => t.page.clock.runFor(ms);

// Every text the toast showed from here on, and the one showing now.
function watchToasts(t) {
  return ev(t, () => {
    window.__toasts = [];
    const n = document.getElementById('note');
    new MutationObserver(() => { if (n.classList.contains('on')) window.__toasts.push(n.textContent); })
      .observe(n, { attributes: true, childList: true, characterData: true, subtree: true });
  });
}
// A picture once the toast has faded in (its transition runs on the compositor's own clock).
async function shot(t, name) {
  await t.page.waitForFunction(() => getComputedStyle(document.getElementById('note')).opacity === '1');
  await t.page.screenshot({ path: join(DIR, name) });
}
const toastNow = (t) => ev(t, () => { const n = document.getElementById('note'); return n.classList.contains('on') ? n.textContent : ''; });

const LANG_REFUSED = {
  tr: 'Dil değiştirilemedi: bu cihaz seçimini kaydetmedi.',
  en: "Couldn't change the language: this device wouldn't save your choice.",
};

test('a language the device did not keep: the page stays in its language, says so, and does not reload', async () => {
  for (const [how, refuse] of REFUSALS) {
    for (const lang of ['tr', 'en']) {
      const other = lang === 'tr' ? 'en' : 'tr';
      const t = await start(lang, returningPlayer(null, { 'zuvrad.seen': '1' }));
      assert.equal(await ev(t, () => LANG), lang);
      await ev(t, () => { openSettings(); window.__sameVisit = true; });
      await tick(t, 100);
      await refuse(t.page);
      await t.page.locator(`#langSeg [data-lang="${other}"]`).click();
      await tick(t, 400);
      const after = await ev(t, () => ({ visit: window.__sameVisit === true, lang: LANG, stored: localStorage.getItem('zuvrad.lang'), refused: store.refused }));
      assert.deepEqual(after, { visit: true, lang, stored: null, refused: true }, `${how}, ${lang}: no reload for a choice that is not kept`);
      assert.equal(await toastNow(t), LANG_REFUSED[lang], `${how}, ${lang}`);
      if (how === REFUSALS[1][0]) await shot(t, `full-device-language-${lang}.png`);
      // The notice stays long enough to read, then goes; the settings screen is still there.
      await tick(t, 4000);
      assert.equal(await toastNow(t), LANG_REFUSED[lang]);
      assert.equal(await ev(t, () => curLayer()), 'settingsPanel');
      await t.close();
    }
  }
});

const WELCOME = {
  tr: ['Hoş geldin, Ece', 'Hoş geldin, Ece. Bu cihaz profilini kaydedemedi: oyunu kapatınca adın ve ilerlemen silinir.'],
  en: ['Welcome, Ece', "Welcome, Ece. This device couldn't save your profile: your name and progress are gone when you close the game."],
};

test('a first profile the device did not keep: the welcome says it will be gone, and it is', async () => {
  for (const [how, refuse] of REFUSALS) {
    for (const lang of ['tr', 'en']) {
      const t = await start(lang, { 'zuvrad.seen': '1' });
      assert.equal(await ev(t, () => curLayer()), 'profileForm');
      await refuse(t.page);
      await t.page.locator('#pfName').fill('Ece');
      await t.page.locator('#pfSave').click();
      await tick(t, 400);
      const [hi, unkept] = WELCOME[lang];
      assert.equal(await toastNow(t), unkept, `${how}, ${lang}`);
      assert.ok(!(await ev(t, () => window.__toasts)).includes(hi), `${how}, ${lang}: no welcome as if it were kept`);
      assert.deepEqual(await ev(t, () => [store.refused, Profiles.active().name, !!TUT]), [true, 'Ece', true], `${how}, ${lang}: the tutorial goes on`);
      if (how === REFUSALS[1][0]) await shot(t, `full-device-profile-${lang}.png`);
      // Nothing was kept, as said: the next visit asks again.
      await t.page.reload({ waitUntil: 'load' });
      await tick(t, 1200);
      assert.deepEqual(await ev(t, () => [curLayer(), Profiles.list.length]), ['profileForm', 0], `${how}, ${lang}`);
      await t.close();
    }
  }
});

const OLDER = {
  tr: 'Yarım kalan turun eski bir kayıttan açıldı: ilk 3 hamlesi duruyor, sonrası bu cihaza kaydedilemedi.',
  en: "Your unfinished round was restored from an older save: its first 3 moves are back, this device couldn't save the rest.",
};

// Three placements saved at 50 points, then the device says no, three more and 140 points, of which
// only the best was kept. The next start has the round of the third placement.
test('a round restored from an older save says so, and measures its record against the best as stored', async () => {
  for (const [how, refuse] of REFUSALS) {
    for (const lang of ['tr', 'en']) {
      const t = await openGame(browser, { storage: { 'zuvrad.lang': lang } });
      await startNormal(t);
      for (let k = 0; k < 3; k++) {
        await placeAny(t);
        await tick(t, 1600);
      }
      // The best of the later moves, stored ahead of them: its small write fit where the round's did not.
      await ev(t, () => { G.score = 50; saveMatch(); localStorage.setItem(bestKey(), '140'); });
      await refuse(t.page);
      for (let k = 0; k < 3; k++) {
        await placeAny(t);
        await tick(t, 1600);
      }
      await ev(t, () => { G.score = 140; saveMatch(); });
      assert.equal(await ev(t, () => store.refused), true, `${how}, ${lang}`);
      await t.page.reload({ waitUntil: 'load' });
      await watchToasts(t);
      await tick(t, 2500);
      assert.deepEqual(await ev(t, () => [state, G.moves, G.score, best]), ['paused', 3, 50, 140], `${how}, ${lang}: the older save, paused`);
      assert.equal(await toastNow(t), OLDER[lang], `${how}, ${lang}`);
      assert.ok(!(await ev(t, () => window.__toasts.some((n) => /kaydedildi:|was saved/.test(n)))), `${how}, ${lang}: never "saved"`);
      assert.equal(await ev(t, () => document.getElementById('best').textContent), '140');
      if (how === REFUSALS[1][0]) await shot(t, `full-device-round-${lang}.png`);
      // Quit at 100: under the best as stored, so no record.
      await ev(t, () => { resume(); G.score = 100; endMatch(); });
      await tick(t, 1500);
      assert.equal(await ev(t, () => curLayer()), 'over');
      assert.deepEqual(await ev(t, () => [document.getElementById('overBadge').hidden, document.getElementById('overBest').textContent]), [true, '140'], `${how}, ${lang}: no record below the best`);
      await t.close();
    }
  }
});

test('the storage notice comes once a visit, and again for a round\'s result the device did not keep', async () => {
  const [, refuse] = REFUSALS[1];
  const t = await openGame(browser, { storage: { 'zuvrad.lang': 'en' } });
  await watchToasts(t);
  await startNormal(t);
  await refuse(t.page);
  for (let k = 0; k < 3; k++) {
    await placeAny(t);
    await tick(t, 1600);
  }
  const generic = "Your progress can't be saved on this device";
  assert.deepEqual(await ev(t, () => window.__toasts), [generic], 'three refused saves, one word');
  await ev(t, () => endMatch());
  await tick(t, 300);
  assert.equal(await toastNow(t), "This round's result couldn't be saved on this device.");
  assert.equal((await ev(t, () => window.__toasts)).filter((n) => n === generic).length, 1);
  await t.close();
});
