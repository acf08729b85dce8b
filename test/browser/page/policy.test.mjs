import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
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
  const t = await openPage(browser, { html: fixture().html, expectErrors: [/Content Security Policy|policy violation|Failed to fetch|net::ERR/] });
  const result = await t.page.evaluate(() => fetch('http://127.0.0.1:9/elsewhere').then(() => 'reached', () => 'blocked'));
  assert.equal(result, 'blocked');
  await t.page.waitForTimeout(100);
  assert.ok(t.errors.some((e) => /connect-src/.test(e.text)), JSON.stringify(t.errors));
  await t.close();
});

test('the game page loads without errors or refusals', async () => {
  const t = await openPage(browser, {});
  assert.equal(await t.page.title(), 'ZÜVRA');
  await t.close();
});
