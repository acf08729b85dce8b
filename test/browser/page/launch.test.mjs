// The browser as the kit launches it: what it turns off, and that Playwright's own switches hold.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage } from '../../lib/browser.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test('the kit\'s feature list keeps every feature Playwright turns off, and a tab starts no renderer of the browser\'s own', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto('chrome://version');
  const lists = (await page.locator('#command_line').textContent()).split(/\s+/)
    .filter((a) => a.startsWith('--disable-features='))
    .map((a) => a.slice('--disable-features='.length).split(','));
  // Chromium heeds the last one only.
  const heeded = lists.at(-1);
  assert.ok(lists.length >= 2, 'Playwright passes a list of its own');
  for (const name of lists.slice(0, -1).flat()) assert.ok(heeded.includes(name), `${name} is still turned off`);
  await context.close();

  const cdp = await browser.newBrowserCDPSession();
  const t = await openPage(browser);
  const { targetInfos } = await cdp.send('Target.getTargets');
  assert.deepEqual(targetInfos.filter((x) => x.type !== 'page' && x.type !== 'tab').map((x) => x.url), []);
  await t.close();
  await cdp.detach();
});
