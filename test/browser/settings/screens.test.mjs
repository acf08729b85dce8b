// The feedback, share and install screens reached from the settings and the drawer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { start, ev, tick, store, text, shown, click, shippedHtml, watchToasts, toasts } from './kit.mjs';
import { qrPath } from '../../../tools/make-qr.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const typeInto = (t, value) => ev(t, (v) => {
  const ta = document.getElementById('fbText');
  ta.value = v;
  ta.dispatchEvent(new Event('input'));
}, value);

test('feedback: length rules, the counter, and the report kept in the queue for the back-end', async () => {
  const t = await start(browser);
  await ev(t, () => openFeedback());
  assert.equal(await ev(t, () => curLayer()), 'feedbackPanel');
  assert.equal(await text(t, 'fbCount'), '0 / 1000');
  await typeInto(t, '  abcd   ');
  assert.equal(await text(t, 'fbCount'), '9 / 1000');
  await ev(t, () => fbSend());
  assert.equal(await text(t, 'fbMsg'), 'Biraz daha ayrıntı yaz (en az 5 karakter).');
  assert.equal(await store(t, 'zuvra.__fbq'), null, 'nothing is sent');
  // Typing clears the message line.
  await typeInto(t, 'abcd');
  assert.equal(await text(t, 'fbMsg'), '');
  assert.equal(await ev(t, () => document.getElementById('fbText').maxLength), 1000, 'nothing longer can be typed');
  await click(t, '#fbKind [data-fbk="idea"]');
  const long = 'x'.repeat(1000);
  await typeInto(t, long);
  assert.equal(await text(t, 'fbCount'), '1000 / 1000');
  const ans = await ev(t, () => fbSend());
  assert.equal(ans, 'queued');
  assert.equal(await text(t, 'fbMsg'), 'İnternet yok: geri bildirimin kaydedildi, bağlanınca gönderilecek.');
  assert.equal(await ev(t, () => document.getElementById('fbMsg').classList.contains('ok')), true);
  assert.equal(await ev(t, () => document.getElementById('fbText').value), '', 'the text is cleared after success');
  assert.equal(await text(t, 'fbCount'), '0 / 1000');
  assert.equal(await ev(t, () => document.getElementById('fbSend').disabled), false);
  const q = JSON.parse(await store(t, 'zuvra.__fbq'));
  assert.equal(q.length, 1);
  const { id, device_id: dev, ...rec } = q[0];
  assert.match(id, /^f[0-9a-z]+$/);
  assert.deepEqual(Object.keys(rec), ['kind', 'message', 'app_version', 'platform', 'lang', 'screen']);
  assert.equal(rec.kind, 'idea');
  assert.equal(rec.message, long);
  assert.equal(rec.app_version, '4.1.0');
  assert.equal(rec.platform, 'web');
  assert.equal(rec.lang, 'tr');
  assert.match(rec.screen, /^\d+x\d+@\d+(\.\d)?$/);
  // The kind lasts until the page reloads.
  await ev(t, () => { back(); openFeedback(); });
  assert.equal(await ev(t, () => document.querySelector('#fbKind .on').dataset.fbk), 'idea');
  await t.close();
});

test('feedback without a back-end shows the offline message and keeps the text', async () => {
  const t = await start(browser, { html: shippedHtml() });
  await ev(t, () => openFeedback());
  await typeInto(t, 'Bir şey oldu');
  await ev(t, () => fbSend());
  assert.equal(await text(t, 'fbMsg'), 'Çevrim içi özellikler bu sürümde ayarlanmadı.');
  assert.equal(await ev(t, () => document.getElementById('fbText').value), 'Bir şey oldu');
  assert.equal(await store(t, 'zuvra.__fbq'), null);
  await t.close();
});

test('share screen: addresses, the QR codes drawn at build time, copy and the links', async () => {
  const t = await start(browser);
  await t.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(t.url).origin });
  await watchToasts(t);
  await ev(t, () => openShare());
  assert.equal(await ev(t, () => curLayer()), 'sharePanel');
  const site = 'http://127.0.0.1:18432/';
  const apk = 'http://127.0.0.1:18432/indir/zuvra.apk';
  const drawn = await ev(t, () => [...document.querySelectorAll('#sharePanel .shqr path[d]')].map((p) => p.getAttribute('d')));
  assert.deepEqual(drawn.slice(0, 2), [qrPath(site).path, qrPath(apk).path]);
  assert.equal(await ev(t, () => document.querySelector('[data-share="site"] .shlink').textContent), site);
  assert.equal(await ev(t, () => getComputedStyle(document.querySelector('.shqr path[d]')).fill), 'rgb(17, 17, 17)');
  await click(t, '[data-share="apk"] [data-shact="copy"]');
  await tick(t, 50);
  assert.deepEqual(await toasts(t), ['Bağlantı kopyalandı']);
  assert.equal(await t.page.evaluate(() => navigator.clipboard.readText()), apk);
  // Links open in a new tab in a browser.
  await ev(t, () => { window.__opened = []; window.open = (u) => { window.__opened.push(u); return null; }; });
  await click(t, '[data-share="win"] [data-shact="open"]');
  await click(t, '#shareAll [data-shact="open"]');
  assert.deepEqual(await ev(t, () => window.__opened), ['http://127.0.0.1:18432/indir/zuvra-setup.exe', 'http://127.0.0.1:18432/indir/']);
  await click(t, '#shareBack');
  assert.equal(await ev(t, () => curLayer()), 'intro');
  await t.close();
});

test('share screen without a web address hides its cards; the desktop shell opens links in the system browser', async () => {
  const t = await start(browser, { html: shippedHtml() });
  await ev(t, () => openShare());
  assert.equal(await shown(t, 'shareNone'), true);
  assert.equal(await ev(t, () => [...document.querySelectorAll('[data-share]')].every((c) => c.hidden)), true);
  await t.close();

  const d = await start(browser, { desk: true });
  await ev(d, () => openShare());
  await click(d, '[data-share="site"] [data-shact="open"]');
  await tick(d, 20);
  // The test address is plain http, which the shell never opens; nothing leaves the page.
  assert.deepEqual((await d.deskCalls()).filter((c) => c.cmd === 'open_url'), []);
  await d.close();
});

test('the install prompt stays inert in the packaged page', async () => {
  const t = await start(browser);
  await ev(t, () => openSettings());
  assert.equal(await shown(t, 'instRow'), false);
  await ev(t, () => { resetNav('intro'); maybeInstallHint(); });
  await tick(t, 1500);
  assert.equal(await shown(t, 'instOv'), false);
  assert.equal(await ev(t, () => !!navigator.serviceWorker && navigator.serviceWorker.controller), null);
  await t.close();
});
