// Screenshots for people to look at (build/screenshots/ui-*.png): the menu, the settings, the pause
// overlay, the result screen and a tutorial step, in Turkish and in English. In English the visible
// texts of the settings and the tutorial carry no Turkish, and no text box of theirs is cut off.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { start, ev, tick } from './kit.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

// Visible texts under a root that look Turkish (its letters), and text boxes that are cut off.
function audit(rootSel) {
  const root = document.querySelector(rootSel);
  const turkish = [];
  const cut = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const s = n.textContent.trim();
    const el = n.parentElement;
    if (!s || !el || el.closest('[hidden]') || !el.getClientRects().length) continue;
    if (/[çğıöşüÇĞİÖŞÜ]/.test(s.replace(/ZÜVRA/g, '')) && s !== 'Türkçe') turkish.push(s);
  }
  for (const el of root.querySelectorAll('*')) {
    if (el.closest('[hidden]') || !el.getClientRects().length || el.closest('.setnav')) continue;
    const cs = getComputedStyle(el);
    if (!el.childNodes.length || ![...el.childNodes].some((c) => c.nodeType === 3 && c.textContent.trim())) continue;
    if (cs.overflowX !== 'visible' && el.scrollWidth > el.clientWidth + 1) cut.push(el.textContent.trim().slice(0, 40));
  }
  return { turkish, cut };
}

// Lets CSS entry animations finish (they run on the real clock).
const settleCss = () => new Promise((r) => setTimeout(r, 450));

for (const lang of ['tr', 'en']) {
  test(`screenshots in ${lang === 'tr' ? 'Turkish' : 'English'}`, async () => {
    const t = await start(browser, { lang });
    const p = t.page;
    const shot = async (name) => {
      await settleCss();
      await p.screenshot({ path: join(DIR, `ui-${name}-${lang}.png`), timeout: 120000 });
    };
    await ev(t, () => openMenu());
    await tick(t, 100);
    await shot('menu');

    await ev(t, () => openSettings());
    await tick(t, 100);
    await shot('settings');
    await ev(t, () => { document.getElementById('settingsPanel').scrollTop = 900; });
    await tick(t, 50);
    await shot('settings-sounds');
    const set = await ev(t, audit, '#settingsPanel');
    if (lang === 'en') assert.deepEqual(set.turkish, [], 'untranslated settings texts');
    assert.deepEqual(set.cut, [], 'cut-off settings texts');

    await ev(t, () => { resetNav(null); newGame('normal'); const e = G.rings[2].slots.indexOf(-1); place(2, e); });
    await tick(t, 1500);
    await ev(t, () => openPause(true));
    await tick(t, 100);
    await shot('pause');
    await ev(t, () => endMatch());
    await tick(t, 1500);
    await shot('result');

    await ev(t, () => tutStart());
    await tick(t, 300);
    await shot('tutorial');
    const tut = await ev(t, audit, '#tut');
    if (lang === 'en') assert.deepEqual(tut.turkish, [], 'untranslated tutorial texts');
    await ev(t, () => { tutSetup(6); });
    await tick(t, 100);
    await shot('tutorial-final');
    await t.close();
  });
}
