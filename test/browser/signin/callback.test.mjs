// The sign-in listener's callback page in Chromium: it takes the tokens out of the address,
// posts them to /tok as they came and tells the player how it went. Served here by a stand-in
// of the listener whose /tok answers as each case needs (the real listener has its own tests).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';

const PAGE = readFileSync(join(ROOT, 'src/signin/callback.html'));
let browser, server, base;
let answer = 200;
const posts = [];

before(async () => {
  server = createServer((req, res) => {
    if (req.url !== '/tok' && req.url !== '/cb') {
      res.writeHead(404, { 'content-type': 'text/plain' }).end('not found'); // the favicon
      return;
    }
    if (req.url === '/cb') {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' }).end(PAGE);
      return;
    }
    let body = '';
    req.on('data', (d) => (body += d));
    req.on('end', () => {
      posts.push({ method: req.method, url: req.url, type: req.headers['content-type'], body });
      if (answer === 'drop') req.socket.destroy();
      else res.writeHead(answer, { 'content-type': 'text/plain' }).end(answer === 200 ? 'ok' : 'bad');
    });
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function visit(fragment, { locale = 'tr-TR', status = 200 } = {}) {
  answer = status;
  posts.length = 0;
  const context = await browser.newContext({ locale, viewport: { width: 480, height: 640 } });
  const page = await context.newPage();
  await page.clock.install({ time: 0 });
  await page.clock.pauseAt(3_600_000); // timers wait for runFor
  await page.addInitScript(() => { window.close = () => { window.__closes = (window.__closes || 0) + 1; }; });
  await page.goto(`${base}/cb${fragment}`);
  const said = (text) => page.waitForFunction((t) => document.getElementById('m').textContent === t, text, { timeout: 10000 });
  return { context, page, said };
}

test('the tokens are posted as they came, leave the address, and the tab closes itself after 1.5 s', async () => {
  const fragment = 'n=abc&access_token=a.b-c&refresh_token=r%2B1&expires_at=1800000000';
  const v = await visit('#' + fragment);
  await v.said('Giriş tamamlandı. Bu sekmeyi kapatıp ZÜVRA uygulamasına dönebilirsin.');
  assert.deepEqual(posts, [{ method: 'POST', url: '/tok', type: 'text/plain', body: fragment }]);
  assert.equal(await v.page.evaluate(() => location.href), `${base}/cb`);
  assert.equal(await v.page.evaluate(() => document.title), 'ZÜVRA girişi');
  await v.page.clock.runFor(1400);
  assert.equal(await v.page.evaluate(() => window.__closes || 0), 0);
  await v.page.clock.runFor(200);
  assert.equal(await v.page.evaluate(() => window.__closes || 0), 1);
  const shots = join(ROOT, 'build/screenshots');
  mkdirSync(shots, { recursive: true });
  await v.page.screenshot({ path: join(shots, 'signin-callback.png') });
  await v.context.close();
});

test('a refusal, an unreachable program and a visit without tokens each say what to do', async () => {
  const cases = [
    ['#n=x&access_token=a', 403, 'Giriş tamamlanamadı. ZÜVRA uygulamasından tekrar dene.', 1],
    ['#n=x&access_token=a', 'drop', 'ZÜVRA uygulamasına ulaşılamadı. Uygulama açık mı?', 2], // Chromium retries a dropped post once
    ['', 200, 'Giriş bilgisi bulunamadı. ZÜVRA uygulamasından tekrar dene.', 0],
    ['#', 200, 'Giriş bilgisi bulunamadı. ZÜVRA uygulamasından tekrar dene.', 0],
  ];
  for (const [fragment, status, text, sent] of cases) {
    const v = await visit(fragment, { status });
    await v.said(text);
    assert.equal(posts.length, sent, fragment);
    assert.equal(await v.page.evaluate(() => location.href), `${base}/cb`);
    await v.context.close();
  }
});

test('a browser in another language reads the page in English', async () => {
  const v = await visit('#n=x&access_token=a', { locale: 'en-GB' });
  await v.said("You're signed in. You can close this tab and go back to the ZÜVRA app.");
  assert.equal(await v.page.evaluate(() => document.documentElement.lang), 'en');
  assert.equal(await v.page.evaluate(() => document.title), 'ZÜVRA sign-in');
  await v.context.close();
});
