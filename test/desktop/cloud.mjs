// Online desktop cases against the loopback test back-end, with the real program under Xvfb:
//   node test/desktop/cloud.mjs CASE PAGEFILE_PROGRAM
// PAGEFILE_PROGRAM packs the page named by ZUVRA_TEST_PAGE; each case builds the game page with the
// back-end it started (a port the system chose), so the page's connect-src names that origin.
// Exit 0 = pass, anything else = failure.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PAGE_DRIVER_KIT, close, findWindow, launch, runCase, tryRun, until, xdo } from './harness.mjs';
import { startFakeCloud } from '../fakecloud/server.mjs';
import { buildPage } from '../../tools/build-page.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const [name, bin] = process.argv.slice(2);

// The page only opens the account screen and says when; the player's keys do the rest.
const DRIVER = `
(() => {
${PAGE_DRIVER_KIT}  wait(ready, () => {
    openAuth();
    document.getElementById('authUser').focus();
    mark('auth-ready');
    wait(() => Bridge.signed && Bridge.acct !== null, () => {
      openSettings();
      const a = document.getElementById('secAcct');
      if (a) a.scrollIntoView();
      setTimeout(() => mark('signed'), 600);
    });
  });
})();
`;

const marked = (cloud, m) => () => cloud.marks.some((x) => x.mark === m);

// The harness's close, for a run whose window id is kept apart.
const closeProgram = (display, run, id) => close(display, { ...run, id });

const cases = {
  async signs_in_by_user_name(display, home) {
    const cloud = await startFakeCloud();
    try {
      cloud.seed([{ username: 'deniz', password: 'secret1' }]);
      const { html, csp } = buildPage({
        settingsFile: join(ROOT, 'config/settings.test.json'),
        overrides: { backendUrl: cloud.url },
        testScript: DRIVER,
      });
      assert.match(csp, new RegExp(`connect-src ${cloud.url.replace(/\./g, '\\.')}[ ;]`));
      const page = join(home.root, 'index.html');
      writeFileSync(page, html);
      const env = { ...display.env, ZUVRA_TEST_PAGE: page };

      const run = launch(bin, [], env);
      const id = await findWindow(display, run.child.pid, 60000);
      await until('the account screen', marked(cloud, 'auth-ready'), { timeout: 90000 });
      xdo(display, 'windowactivate', '--sync', id);
      xdo(display, 'type', '--delay', '40', 'Deniz');
      xdo(display, 'key', 'Tab');
      xdo(display, 'type', '--delay', '40', 'secret1');
      xdo(display, 'key', 'Return');
      await until('the sign-in', marked(cloud, 'signed'), { timeout: 60000 });

      const acct = cloud.account('deniz');
      const calls = cloud.requests().map((e) => `${e.method} ${e.path}`);
      assert.deepEqual(calls.slice(0, 2), ['POST /auth/v1/token?grant_type=password', 'POST /rest/v1/rpc/zuvra_link']);
      assert.ok(calls.includes('POST /rest/v1/rpc/zuvra_account_info'), calls.join('\n'));
      const grant = cloud.requests()[0];
      assert.deepEqual(grant.body, { email: 'deniz@players.zuvra.invalid', password: 'secret1' }, 'typed "Deniz", sent the normalised name');
      assert.equal(grant.headers.origin, 'zuvra://app');
      assert.ok(cloud.log.some((e) => e.method === 'OPTIONS'), 'the web view asked before the cross-origin calls');
      assert.ok(acct.player, 'the player row exists');
      const shots = join(ROOT, 'build/screenshots');
      mkdirSync(shots, { recursive: true });
      tryRun('import', ['-window', id, join(shots, 'desktop-account-box.png')], display.env);

      await closeProgram(display, run, id);
    } finally {
      await cloud.close();
    }
  },
};

runCase(cases, name);
