// Pages that talk to the loopback test back-end (test/fakecloud).
//
//   const cloud = await startFakeCloud();                 // one per test file; cloud.close() in after()
//   (or browserAndCloud below, which also launches the file's browser)
//   const t = await openPage(browser, { html: cloudPage(cloud), storage: signedIn(cloud, 'deniz') });
//
// cloudPage builds the game page with the fake's real address as its back-end, so script 1 and the
// policy's connect-src name it and the browser checks CORS across origins as it would for real.
// For page and back-end on one origin, let the fake serve the page:
//   const url = cloud.servePage('/index.html', cloudPage(cloud)); openPage(browser, { url, ... }).
import { before, after, beforeEach } from 'node:test';
import { join } from 'node:path';
import { buildPage } from '../../tools/build-page.mjs';
import { startFakeCloud } from '../fakecloud/server.mjs';
import { launchBrowser } from './browser.mjs';
import { ROOT } from './paths.mjs';

export { startFakeCloud };

// One browser and one fake back-end for a whole test file, the back-end emptied before each case
// (`reset: false` keeps it). `use(browser, cloud)` hands both over once they run:
//   let browser, cloud;
//   browserAndCloud((b, c) => { browser = b; cloud = c; });
export function browserAndCloud(use, { reset = true } = {}) {
  let browser;
  let cloud;
  before(async () => {
    [browser, cloud] = await Promise.all([launchBrowser(), startFakeCloud()]);
    use(browser, cloud);
  });
  after(async () => {
    await Promise.all([browser?.close(), cloud?.close()]);
  });
  if (reset) beforeEach(() => cloud.reset());
}

// Chromium reports every refused or failed request in the console; pass these as expectErrors
// where a test makes the back-end refuse or fail on purpose.
export const NET_ERRORS = [/Failed to load resource/, /net::ERR_/];

const built = new Map();

// The test page with the fake as its back-end; `overrides` replace further text settings.
export function cloudPage(cloud, overrides = {}) {
  const all = { backendUrl: cloud.url, ...overrides };
  const key = JSON.stringify(all);
  if (!built.has(key)) built.set(key, buildPage({ settingsFile: join(ROOT, 'config/settings.test.json'), overrides: all }).html);
  return built.get(key);
}

// Storage of a signed-in player: a session the fake knows, for an account seeded on the spot
// when it does not exist yet.
export function signedIn(cloud, username, { password = 'secret1', expiresIn, account = {}, extra = {} } = {}) {
  if (!cloud.account(username)) cloud.seed([{ username, password, ...account }]);
  const s = cloud.session(username, expiresIn === undefined ? {} : { expiresIn });
  return { 'zuvra.__sess': s.record, ...extra };
}
