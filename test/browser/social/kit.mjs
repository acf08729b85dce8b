// Shared set-up of the social tests: a signed-in player's page against the test back-end.
import { openPage } from '../../lib/browser.mjs';
import { cloudPage, signedIn, NET_ERRORS } from '../../lib/cloud.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { join } from 'node:path';
import { ROOT } from '../../lib/paths.mjs';

export const DIR = join(ROOT, 'build/screenshots');
export const until = (t, fn, arg) => t.page.waitForFunction(fn, arg, { timeout: 15000 });
export const text = (t, sel) => t.page.locator(sel).textContent();

// Waits in Node (not in the page) for a condition on the test back-end.
export async function untilCloud(fn, ms = 10000) {
  for (const end = Date.now() + ms; Date.now() < end;) {
    if (fn()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('the test back-end never got there');
}

// A signed-in player (account seeded when missing, with `code` as its friend code), on the menu,
// once the back-end client has linked. Until the profiles are part of the page, a minimal
// window.Profiles names the player after the seeded profile (the page's own declaration wins).
export async function player(browser, cloud, name, { code, lang = 'tr', storage = {}, ...opts } = {}) {
  const shown = name[0].toUpperCase() + name.slice(1);
  const seeded = signedIn(cloud, name, { account: { name: shown, code }, extra: returningPlayer(lang, { 'zuvrad.seen': '1' }) });
  const all = { ...seeded, ...storage, 'zuvrap.list': [{ id: 'p1', name: shown, av: 2, created: 1 }] };
  const init = `if (!('Profiles' in window)) window.Profiles = { active: () => ({ id: 'p1', name: ${JSON.stringify(shown)}, av: 2 }) };`;
  const t = await openPage(browser, { html: cloudPage(cloud), test: { noTour: true }, expectErrors: NET_ERRORS, init, ...opts, storage: all });
  await until(t, () => typeof Bridge === 'object' && Bridge && Bridge.signed && Bridge.me && Bridge.me.code);
  return t;
}
