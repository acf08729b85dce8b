import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { buildPage } from '../../../tools/build-page.mjs';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';

const fixture = () => buildPage({ pageDir: join(ROOT, 'test/tools/fixtures/page'), settingsFile: join(ROOT, 'config/settings.test.json') });

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test('every script with its digest runs, and nothing is refused', async () => {
  const t = await openPage(browser, { html: fixture().html });
  assert.deepEqual(await t.page.evaluate(() => window.__ran), ['i18n', 'engine', 'dda', 'trophies', 'audio', 'main']);
  assert.equal(await t.page.evaluate(() => window.ZUVRA_CLOUD.url), 'http://127.0.0.1:18431');
  assert.equal(await t.page.evaluate(() => window.__version), '4.1.0');
  await t.close();
});

test('a script changed after its digest was computed does not run; the others do', async () => {
  const html = fixture().html.replace(/concat\((['"])dda\1\)/, (m) => `${m};window.__evil = 1`);
  assert.match(html, /window\.__evil = 1/, 'the dda script was changed');
  const t = await openPage(browser, { html, expectErrors: [/Content Security Policy|policy violation: script-src/] });
  assert.deepEqual(await t.page.evaluate(() => window.__ran), ['i18n', 'engine', 'trophies', 'audio', 'main']);
  assert.equal(await t.page.evaluate(() => window.__evil), undefined);
  assert.ok(t.errors.some((e) => /policy violation: script-src/.test(e.text)), 'the refusal is reported');
  await t.close();
});

test('the policy keeps the page from reaching any other address', async () => {
  // An address that would answer: a refusal then comes from the policy, not from a closed port.
  const seen = [];
  const other = createServer((req, res) => { seen.push(req.url); res.writeHead(200, { 'access-control-allow-origin': '*' }).end('ok'); });
  await new Promise((ok) => other.listen(0, '127.0.0.1', ok));
  const elsewhere = `http://127.0.0.1:${other.address().port}/elsewhere`;
  try {
    assert.equal(await (await fetch(elsewhere)).text(), 'ok');
    seen.length = 0;
    const t = await openPage(browser, { html: fixture().html, expectErrors: [/Content Security Policy|policy violation|Failed to fetch|net::ERR/] });
    const result = await t.page.evaluate((u) => {
      const refused = new Promise((ok) => document.addEventListener('securitypolicyviolation', (e) => ok(e.violatedDirective), { once: true }));
      const fetched = fetch(u).then(() => 'reached', () => 'blocked');
      return Promise.all([fetched, refused]);
    }, elsewhere);
    assert.deepEqual(result, ['blocked', 'connect-src']);
    assert.deepEqual(seen, [], 'nothing reached the other address');
    await t.close();
  } finally {
    await new Promise((ok) => other.close(ok));
  }
});

test('the game page loads without errors or refusals', async () => {
  const t = await openPage(browser, {});
  assert.equal(await t.page.title(), 'ZÜVRA');
  await t.close();
});
