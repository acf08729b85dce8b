// Google sign-in of the desktop program, with the real program under Xvfb:
//   node test/desktop/signin.mjs CASE PAGEFILE_PROGRAM
// The program opens the front-end named by ZUVRA_TEST_FRONTEND (the test back-end serves the
// browser copy of the page there); the harness's fake browser logs the address, and this file
// plays the browser from there: raw sockets against the listener, or Chromium through the
// whole sign-in. Exit 0 = pass, anything else = failure.
import assert from 'node:assert/strict';
import { connect } from 'node:net';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PAGE_DRIVER_KIT, close, findWindow, launch, netState, runCase, sleep, tryRun, until, xdo } from './harness.mjs';
import { startFakeCloud, cloudPage } from '../lib/cloud.mjs';
import { launchBrowser } from '../lib/browser.mjs';
import { buildPage } from '../../tools/build-page.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const [name, bin] = process.argv.slice(2);
const CALLBACK = readFileSync(join(ROOT, 'src/signin/callback.html'), 'utf8');

// The desktop page opens the account screen and focuses its Google button; the test presses it
// with the keyboard. It reports the account once signed in.
const DRIVER = `
(() => {
${PAGE_DRIVER_KIT}  wait(ready, () => {
    openAuth();
    const g = document.getElementById('authGoogle');
    g.focus();
    mark('auth-ready');
    Bridge.on(() => { if (Bridge.msg) mark('msg:' + Bridge.msg); g.focus(); });
    wait(() => Bridge.signed && Bridge.user && Bridge.user.id, () => mark('signed:' + Bridge.user.id));
  });
})();
`;

const marks = (cloud, prefix) => cloud.marks.filter((x) => x.mark.startsWith(prefix)).map((x) => x.mark.slice(prefix.length));

// The game in the program, pointed at the test back-end, with the front-end the case gives.
async function startGame(display, home, cloud, frontEnd) {
  const { html } = buildPage({
    settingsFile: join(ROOT, 'config/settings.test.json'),
    overrides: { backendUrl: cloud.url },
    testScript: DRIVER,
  });
  const page = join(home.root, 'index.html');
  writeFileSync(page, html);
  const run = launch(bin, [], { ...display.env, ZUVRA_TEST_PAGE: page, ZUVRA_TEST_FRONTEND: frontEnd });
  const id = await findWindow(display, run.child.pid, 90000);
  await until('the account screen', () => marks(cloud, 'auth-ready').length > 0, { timeout: 180000 }).catch((e) => {
    throw new Error(`${e.message}; marks ${JSON.stringify(cloud.marks)}; program said: ${run.stderr()}`);
  });
  return { run, id };
}

// Presses the focused Google button; answers the address the fake browser was given.
async function pressSignIn(display, home, game, frontEnd) {
  const before = home.opened().length;
  xdo(display, 'windowactivate', '--sync', game.id);
  xdo(display, 'key', 'Return');
  const url = await until('the browser to be opened', () => home.opened().slice(before).find((u) => u.startsWith(frontEnd)), { timeout: 30000 });
  const m = /\?desk=(\d+)\.([0-9a-f]{64})$/.exec(url);
  assert.ok(m, url);
  assert.equal(url, `${frontEnd}?desk=${m[1]}.${m[2]}`);
  return { url, port: Number(m[1]), nonce: m[2] };
}

// One raw connection: the pieces written with pauses, the write side closed unless told not to;
// resolves with everything the listener sent once it closed (connected false: nobody listened).
function raw(port, pieces, { pause = 0, end = true, reset = false } = {}) {
  return new Promise((resolve) => {
    const chunks = [];
    let connected = false;
    const s = connect({ host: '127.0.0.1', port });
    s.on('connect', async () => {
      connected = true;
      for (const p of pieces) {
        s.write(p);
        if (pause) await sleep(pause);
      }
      if (reset) s.resetAndDestroy();
      else if (end) s.end();
    });
    s.on('data', (d) => chunks.push(d));
    s.on('error', () => {});
    s.on('close', () => resolve({ connected, answer: Buffer.concat(chunks).toString('utf8') }));
  });
}

function response(status, type, body) {
  return `HTTP/1.1 ${status}\r\nContent-Type: ${type}\r\nContent-Length: ${Buffer.byteLength(body)}\r\n` +
    'Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n' + body;
}
const BAD = response('400 Bad Request', 'text/plain', 'bad');
const PAGE = response('200 OK', 'text/html; charset=utf-8', CALLBACK);
const post = (body, extra = '') => `POST /tok HTTP/1.1\r\nHost: 127.0.0.1\r\n${extra}Content-Type: text/plain\r\nContent-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;

// The harness's close, for a run whose window id is kept apart.
const closeProgram = (display, run, id) => close(display, { ...run, id });

const cases = {
  // The listener as a browser or anything else on this machine meets it.
  async listener_answers_raw_requests(display, home) {
    const cloud = await startFakeCloud();
    try {
      const frontEnd = `${cloud.url}/oyna/`;
      const game = await startGame(display, home, cloud, frontEnd);
      const first = await pressSignIn(display, home, game, frontEnd);
      const p = first.port;

      assert.equal((await raw(p, ['GET /cb HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'])).answer, PAGE, 'the callback page, byte for byte');
      assert.equal((await raw(p, ['GE', 'T /cb?x=1 HT', 'TP/1.1\r\nHo', 'st: 1\r\n', '\r\n'], { pause: 300 })).answer, PAGE, 'pieces are joined');
      assert.equal((await raw(p, ['GET /cb HTTP/1.1\r\n'])).answer, PAGE, 'a half-close ends the headers');
      assert.equal((await raw(p, ['HEAD /cb HTTP/1.1\r\n\r\n'])).answer, response('404 Not Found', 'text/plain', 'not found'));
      assert.equal((await raw(p, [`GET /${'a'.repeat(9000)} HTTP/1.1\r\n\r\n`])).answer, BAD, 'an over-long request line');
      assert.equal((await raw(p, [`GET /cb HTTP/1.1\r\nX-Long: ${'b'.repeat(9000)}\r\n\r\n`])).answer, BAD, 'an over-long header line');
      assert.equal((await raw(p, ['GET /cb HTTP/1.1\r\n' + 'X-N: 1\r\n'.repeat(101) + '\r\n'])).answer, BAD, 'too many headers');
      assert.equal((await raw(p, ['POST /tok HTTP/1.1\r\nContent-Length: 40000\r\n\r\n', 'x'.repeat(40000)])).answer, BAD, 'a body over the cap');
      assert.equal((await raw(p, [post(`n=${first.nonce.toUpperCase()}&access_token=a&refresh_token=b&expires_at=`)])).answer,
        response('403 Forbidden', 'text/plain', 'forbidden'), 'the nonce compares exactly');
      assert.equal((await raw(p, [post(`n=${first.nonce}&access_token=a+b&refresh_token=b&expires_at=1`)])).answer, BAD, 'a token with a space');

      // A peer that resets before reading its answer costs the program nothing.
      await raw(p, ['GET /cb HTTP/1.1\r\n\r\n'], { reset: true });
      // A silent and a slow sender are dropped after 5 s each, without an answer; the one behind them is served.
      const t0 = Date.now();
      const silent = raw(p, [], { end: false });
      await sleep(100);
      const slow = raw(p, ['GET /cb HTTP/1.1\r\n', 'Host: x\r\n'], { pause: 6000, end: false });
      await sleep(100);
      const next = raw(p, ['GET /cb HTTP/1.1\r\n\r\n']);
      assert.equal((await silent).answer, '');
      assert.equal((await slow).answer, '');
      assert.equal((await next).answer, PAGE);
      assert.ok(Date.now() - t0 >= 9500, `each waited its 5 s (${Date.now() - t0} ms)`);

      // A second press: the first port closes, the new listener refuses the old nonce.
      const second = await pressSignIn(display, home, game, frontEnd);
      assert.notEqual(second.nonce, first.nonce);
      await until('the first listener to stop', async () => !(await raw(p, ['GET /cb HTTP/1.1\r\n\r\n'])).connected, { timeout: 5000 });
      assert.equal((await raw(second.port, [post(`n=${first.nonce}&access_token=a&refresh_token=b&expires_at=`)])).answer,
        response('403 Forbidden', 'text/plain', 'forbidden'));

      // An accepted exchange: the page signs in with the session, and the port is gone.
      const [acct] = cloud.seed([{ username: 'deniz', password: 'secret1', name: 'Deniz' }]);
      const s = cloud.session(acct.id);
      const body = new URLSearchParams({ n: second.nonce, access_token: s.access_token, refresh_token: s.refresh_token, expires_at: String(s.expires_at) }).toString();
      assert.equal((await raw(second.port, [post(body)])).answer, response('200 OK', 'text/plain', 'ok'));
      await until('the page to sign in', () => marks(cloud, 'signed:').includes(acct.id), { timeout: 60000 });
      assert.equal((await raw(second.port, [post(body)])).connected, false, 'one exchange only');
      assert.deepEqual(cloud.requests().map((e) => `${e.method} ${e.path}`).slice(0, 2), ['GET /auth/v1/user', 'POST /rest/v1/rpc/zuvra_link']);
      const err = game.run.stderr();
      for (const secret of [s.access_token, s.refresh_token, second.nonce]) assert.ok(!err.includes(secret), 'nothing of a token is written out');
      await closeProgram(display, game.run, game.id);
    } finally {
      await cloud.close();
    }
  },

  // The whole road: the program opens the front-end, Chromium signs in there with Google
  // against the test back-end and hands over, and the program's page holds the same account.
  async signs_in_through_the_browser(display, home) {
    const [cloud, browser] = await Promise.all([startFakeCloud(), launchBrowser()]);
    try {
      const frontEnd = `${cloud.url}/oyna/`;
      cloud.servePage('/oyna/', cloudPage(cloud));
      cloud.googleNextSignIn({ sub: 'g-deniz', email: 'deniz@example.test' });
      const game = await startGame(display, home, cloud, frontEnd);
      const opened = await pressSignIn(display, home, game, frontEnd);
      xdo(display, 'windowminimize', '--sync', game.id);

      const context = await browser.newContext({ locale: 'tr-TR' });
      await context.addInitScript(() => { window.close = () => {}; }); // the callback tab stays to be read
      const tab = await context.newPage();
      await tab.goto(opened.url);
      await tab.waitForURL(`http://127.0.0.1:${opened.port}/cb`, { timeout: 60000 });
      await tab.waitForFunction(() => /^Giriş tamamlandı\./.test(document.getElementById('m').textContent), null, { timeout: 30000 });

      const acct = [...cloud.accounts.values()].find((a) => a.google && a.google.sub === 'g-deniz');
      assert.ok(acct, 'the Google account exists');
      await until('the program to sign in', () => marks(cloud, 'signed:').includes(acct.id), { timeout: 60000 });
      await until('the window to come back', () => !/_NET_WM_STATE_HIDDEN/.test(netState(display, game.id)), { timeout: 15000 });

      const authorize = cloud.requests('GET /auth/v1/authorize');
      assert.equal(authorize.length, 1);
      assert.equal(new URL(authorize[0].path, cloud.url).searchParams.get('redirect_to'), frontEnd);
      const users = cloud.requests('GET /auth/v1/user');
      assert.equal(users.length, 1, 'only the program asked who signed in');
      assert.equal(users[0].headers.origin, 'zuvra://app');
      // The browser copy at the front-end kept nothing of the sign-in.
      const front = await context.newPage();
      await front.goto(`${frontEnd}`);
      assert.deepEqual(await front.evaluate(() => [localStorage.getItem('zuvra.__sess'), localStorage.getItem('zuvrad.deskauth')]), [null, null]);
      const shots = join(ROOT, 'build/screenshots');
      mkdirSync(shots, { recursive: true });
      tryRun('import', ['-window', game.id, join(shots, 'desktop-google-signed-in.png')], display.env);
      await context.close();
      await closeProgram(display, game.run, game.id);
    } finally {
      await browser.close();
      await cloud.close();
    }
  },
};

runCase(cases, name);
