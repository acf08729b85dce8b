// In English every text of the tours, the tutorial, how-to-play and the settings' own screens has
// its translation: nothing Turkish shows.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { start, ev, tick } from '../settings/kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const TR = /[çğıöşüÇĞİÖŞÜ]/;

test('tour, tutorial and panel tables translate completely', async () => {
  const t = await start(browser, { lang: 'en' });
  const untranslated = await ev(t, () => {
    const out = [];
    const check = (s) => { if (typeof s === 'string' && __t(s) === s && /[a-zçğıöşü]/i.test(s) && !/^(Poppins|Nunito|Mint|Perf|Normal|QR)$/.test(s)) out.push(s); };
    TOUR.forEach((s) => { check(s.title); check(s.text); });
    Object.values(SCREEN_TOURS).forEach((l) => l.forEach((s) => { check(s.title); check(s.text); }));
    TUT_STEPS.forEach((s) => { check(s.title); check(s.text); check(s.ok); });
    TUNE.forEach((r) => { check(r.title); check(r.hint); (r.opts || []).forEach((o) => check(o[1])); });
    DROUGHT.forEach((d) => check(d[0]));
    [HOW_LIST, HOW_PC].forEach(check);
    return out;
  });
  assert.deepEqual(untranslated, []);
  await t.close();
});

test('the settings\' own screens show no Turkish in English', async () => {
  const t = await start(browser, { lang: 'en', storage: undefined });
  const turkishIn = (id) => ev(t, (i) => {
    const root = document.getElementById(i);
    const out = [];
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const s = n.textContent.trim();
      const el = n.parentElement;
      if (s && el && !el.closest('[hidden]') && /[çğıöşüÇĞİÖŞÜ]/.test(s.replace(/ZÜVRA/g, '')) && s !== 'Türkçe') out.push(s);
    }
    for (const el of root.querySelectorAll('[placeholder],[aria-label]')) {
      for (const a of ['placeholder', 'aria-label']) {
        const v = el.getAttribute(a);
        if (v && /[çğıöşüÇĞİÖŞÜ]/.test(v.replace(/ZÜVRA/g, ''))) out.push(`${a}=${v}`);
      }
    }
    return out;
  }, id);
  await ev(t, () => { localStorage.setItem('zuvrad.dev', '1'); openFeedback(); });
  assert.deepEqual(await turkishIn('feedbackPanel'), []);
  await ev(t, () => openShare());
  assert.deepEqual(await turkishIn('sharePanel'), []);
  await ev(t, () => openLock());
  assert.deepEqual(await turkishIn('lockOv'), []);
  await ev(t, () => { back(); openTune(); });
  assert.deepEqual(await turkishIn('tunePanel'), []);
  await ev(t, () => openDiag());
  assert.deepEqual(await turkishIn('diagPanel'), []);
  await ev(t, () => { renderRules(); go('howPanel'); });
  assert.deepEqual(await turkishIn('howPanel'), []);
  await ev(t, () => { document.getElementById('instOv').hidden = false; ['instSteps', 'instNote'].forEach((i) => { document.getElementById(i).hidden = false; }); });
  assert.deepEqual(await turkishIn('instOv'), []);
  await tick(t, 10);
  await t.close();
});
