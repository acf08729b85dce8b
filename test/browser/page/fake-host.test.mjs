import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { launchBrowser, openPage, TEST_SETTINGS_ORIGINS } from '../../lib/browser.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// The fake hosts answer from inside the page, whose policy refuses eval: scripted answers must still work.
test('the fake Android host answers with values and scripted functions under the page policy', async () => {
  const t = await openPage(browser, { android: { adsStatus: () => JSON.stringify({ mode: 'test' }), maxFrameRate: 90 } });
  assert.equal(await t.page.evaluate(() => window.ZuvraNative.adsStatus()), '{"mode":"test"}');
  assert.equal(await t.page.evaluate(() => window.ZuvraNative.maxFrameRate()), 90);
  assert.deepEqual((await t.nativeCalls()).filter((c) => c.method === 'adsStatus').length >= 1, true);
  await t.close();
});

test('the fake desktop bridge records calls and rejects with the plain error text', async () => {
  const t = await openPage(browser, { desk: { replies: { open_url: { error: 'url' }, save_image: { value: '/tmp/x.png' } } } });
  const got = await t.page.evaluate(async () => [
    await window.__ZUVRA_DESK__.invoke('save_image', { b64: 'AA==' }),
    await window.__ZUVRA_DESK__.invoke('open_url', { url: 'http://x' }).catch((e) => ({ rejected: e })),
  ]);
  assert.deepEqual(got, ['/tmp/x.png', { rejected: 'url' }]);
  const calls = await t.deskCalls();
  // The page's own start-up calls (desk_ready, the update check) come and go as they please.
  assert.deepEqual(calls.filter((c) => c.cmd === 'save_image' || c.cmd === 'open_url'), [
    { cmd: 'save_image', args: { b64: 'AA==' } },
    { cmd: 'open_url', args: { url: 'http://x' } },
  ]);
  await t.close();
});

// Listens on the port of an address when it can; when something else holds it, that is the case
// worth testing too. Either way a listener is there.
async function holdPort(origin) {
  const seen = [];
  const server = createServer((req, res) => { seen.push(req.url); res.end('{}'); });
  const port = Number(new URL(origin).port);
  const held = await new Promise((ok) => {
    server.once('error', () => ok(false));
    server.listen(port, '127.0.0.1', () => ok(true));
  });
  return { held, seen, close: () => (held ? new Promise((ok) => server.close(ok)) : null) };
}

test('the loopback addresses of the test settings are refused inside the browser, whoever listens there', async () => {
  assert.deepEqual(TEST_SETTINGS_ORIGINS, ['http://127.0.0.1:18431', 'http://127.0.0.1:18432']);
  const t = await openPage(browser, {});
  for (const origin of TEST_SETTINGS_ORIGINS) {
    const port = await holdPort(origin);
    try {
      const got = await t.page.evaluate((u) => fetch(u + '/rest/v1/rpc/zuvra_log', { method: 'POST', body: '{}' })
        .then((r) => 'answered ' + r.status, (e) => e.name), origin);
      assert.equal(got, 'TypeError', origin);
      assert.deepEqual(port.seen, [], `${origin}: no request left the browser`);
    } finally {
      await port.close();
    }
  }
  assert.ok(t.errors.some((e) => /ERR_CONNECTION_REFUSED/.test(e.text)), 'refused as a closed port would be');
  await t.close();
});
