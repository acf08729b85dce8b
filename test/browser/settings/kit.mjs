// Shared set-up for the settings, tours and balance-panel browser tests: a returning player's
// storage, the fake clock, and the page opened with its splash already gone.
import { openPage } from '../../lib/browser.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { buildPage } from '../../../tools/build-page.mjs';
import { join } from 'node:path';
import { ROOT } from '../../lib/paths.mjs';

export const T0 = Date.UTC(2026, 11, 15, 9, 0, 0);

export const seed = (lang = 'tr', extra = {}) => returningPlayer(lang, { 'zuvrad.seen': '1', ...extra });

// The page as shipped: empty deployment settings (no back-end, no lock digest, no web address).
let shipped = null;
export function shippedHtml() {
  if (!shipped) shipped = buildPage({ settingsFile: join(ROOT, 'config/settings.json') }).html;
  return shipped;
}

export async function start(browser, { storage, lang = 'tr', test = { noTour: true }, ...opts } = {}) {
  const t = await openPage(browser, { storage: storage || seed(lang), test, clock: { time: T0 }, goto: false, ...opts });
  // A wide margin: on a loaded machine the installed clock may already run past a near target.
  await t.page.clock.pauseAt(T0 + 30000);
  await t.load();
  await t.page.clock.runFor(1200);
  return t;
}

export const ev = (t, fn, arg) => t.page.evaluate(fn, arg);
export const tick = (t, ms) => t.page.clock.runFor(ms);
export const store = (t, k) => t.page.evaluate((key) => localStorage.getItem(key), k);
export const text = (t, id) => t.page.evaluate((i) => { const e = document.getElementById(i); return e ? e.textContent : null; }, id);
export const shown = (t, id) => t.page.evaluate((i) => { const e = document.getElementById(i); return !!e && !e.hidden && e.getClientRects().length > 0; }, id);
export const click = (t, sel) => t.page.evaluate((s) => { const e = document.querySelector(s); if (!e) throw new Error(`no ${s}`); e.click(); }, sel);

// Reloads the tab (storage kept) and waits for start-up again.
export async function reload(t) {
  await t.page.reload({ waitUntil: 'load' });
  await t.page.clock.runFor(1200);
}

// Records every toast the page shows.
export async function watchToasts(t) {
  await t.page.evaluate(() => {
    window.__toasts = [];
    const n = document.getElementById('note');
    new MutationObserver(() => { if (n.classList.contains('on')) window.__toasts.push(n.textContent); })
      .observe(n, { attributes: true, childList: true, characterData: true, subtree: true });
  });
}
export const toasts = (t) => t.page.evaluate(() => [...new Set(window.__toasts || [])]);
