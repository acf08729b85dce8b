// Host detection: the desktop shell's bridge, link routing to the system browser, the
// about:srcdoc frame, and the Android host object.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage, serveHtml } from '../../lib/browser.mjs';
import { testPage } from '../../lib/page-vm.mjs';
import { seed, TEST } from '../screens/seed.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const open = (opts = {}) => openPage(browser, { storage: seed('tr', { 'zuvrad.seen': '1' }), test: TEST, ...opts });
const ev = (t, fn, arg) => t.page.evaluate(fn, arg);
const flags = (t) => ev(t, () => ({
  desk: typeof DESK, app: IN_APP, srcdoc: IN_SRCDOC, deskClass: document.documentElement.classList.contains('desk'),
  ver: APP_VERSION, ownLoc: HOST_LOC === window.location, ownHist: HOST_HIST === window.history,
}));

test('the three hosts tell themselves apart', async () => {
  const desk = await open({ desk: true });
  assert.deepEqual(await flags(desk), { desk: 'function', app: false, srcdoc: false, deskClass: true, ver: '4.1.0', ownLoc: true, ownHist: true });
  assert.equal(await ev(desk, () => PC_PTR), true);
  await desk.close();

  const app = await open({ android: true, userAgent: 'Mozilla/5.0 (Linux; Android 14; wv) ZUVRAApp/4.1.0 Chrome/120' });
  assert.deepEqual(await flags(app), { desk: 'object', app: true, srcdoc: false, deskClass: false, ver: '4.1.0', ownLoc: true, ownHist: true });
  await app.close();

  const web = await open({ hasTouch: true });
  assert.deepEqual(await flags(web), { desk: 'object', app: false, srcdoc: false, deskClass: false, ver: '4.1.0', ownLoc: true, ownHist: true });
  assert.equal(await ev(web, () => DESK), null);
  await web.close();
});

test('a bridge object without an invoke function, or one that throws when read, is no shell', async () => {
  for (const init of [
    () => { window.__ZUVRA_DESK__ = { call() {} }; },
    () => { window.__ZUVRA_DESK__ = { invoke: 'x' }; },
    () => { Object.defineProperty(window, '__ZUVRA_DESK__', { get() { throw new Error('no'); } }); },
  ]) {
    const t = await open({ init });
    assert.deepEqual(await ev(t, () => [DESK, document.documentElement.classList.contains('desk'), window.open.name]), [null, false, 'open']);
    await t.close();
  }
});

test('DESK passes the command with its arguments, or an empty object, and rejects with the error text', async () => {
  const t = await open({ desk: { replies: { save_image: { value: { path: '/x.png' } }, sign_in: { error: 'bind' } } } });
  // The page's own calls first: desk_ready, and the silent update check 2.5 s after start-up,
  // which on a slow machine would otherwise land among the calls below.
  await t.page.waitForFunction(() => (window.__deskCalls || []).some((c) => c.cmd === 'update_check'));
  const before = (await t.deskCalls()).length;
  const res = await ev(t, async () => {
    const out = {};
    out.ok = await DESK('save_image', { data: 'AA' });
    out.none = await DESK('update_check');
    try { await DESK('sign_in', {}); } catch (e) { out.err = e; }
    // A bridge that throws or rejects with an error object still gives a plain text.
    const real = window.__ZUVRA_DESK__.invoke;
    window.__ZUVRA_DESK__.invoke = () => { throw new Error('gone'); };
    try { await DESK('x'); } catch (e) { out.thrown = e; }
    window.__ZUVRA_DESK__.invoke = () => Promise.reject(new Error('refused'));
    try { await DESK('x'); } catch (e) { out.rejected = e; }
    window.__ZUVRA_DESK__.invoke = real;
    return out;
  });
  assert.deepEqual(res, { ok: { path: '/x.png' }, none: null, err: 'bind', thrown: 'gone', rejected: 'refused' });
  const calls = (await t.deskCalls()).slice(before).filter((c) => c.cmd !== 'desk_ready');
  assert.deepEqual(calls, [
    { cmd: 'save_image', args: { data: 'AA' } },
    { cmd: 'update_check', args: {} },
    { cmd: 'sign_in', args: {} },
  ]);
  await t.close();
});

const LINKS = `
  <a id="lHttps" href="https://example.org/a?b=1#c">x</a>
  <a id="lUpper" href="HTTPS://Example.org/Up"><span id="lInner">inner</span></a>
  <a id="lHttp" href="http://example.org/plain">x</a>
  <a id="lHash" href="#frag">x</a>
  <a id="lRel" href="other.html">x</a>
  <a id="lNone">x</a>`;

test('in the desktop shell https links go to the system browser and the page stays', async () => {
  const t = await open({ desk: { replies: { open_url: { error: 'url' } } } });
  await ev(t, (html) => { const d = document.createElement('div'); d.id = 'links'; d.innerHTML = html; document.body.appendChild(d); }, LINKS);
  const before = t.page.url();
  const opened = async () => (await t.deskCalls()).filter((c) => c.cmd === 'open_url').map((c) => c.args.url);
  await t.page.click('#lHttps');
  await t.page.click('#lInner');
  await t.page.click('#lHttp');
  await t.page.click('#lNone');
  assert.deepEqual(await opened(), ['https://example.org/a?b=1#c', 'https://example.org/Up']);
  assert.equal(t.page.url(), before, 'the game page stays');
  // A fragment is left to the web view.
  await t.page.click('#lHash');
  assert.equal(await ev(t, () => location.hash), '#frag');
  assert.deepEqual(await opened(), ['https://example.org/a?b=1#c', 'https://example.org/Up']);
  // window.open hands https on, opens nothing else, and always returns null.
  const res = await ev(t, () => [
    window.open('https://example.com/w', '_blank'),
    window.open('http://example.com/w'),
    window.open('javascript:alert(1)'),
    window.open('https://[bad'),
    window.open(),
  ]);
  assert.deepEqual(res, [null, null, null, null, null]);
  assert.deepEqual((await opened()).slice(2), ['https://example.com/w']);
  assert.equal(t.context.pages().length, 1, 'no window was opened');
  await t.close();
});

test('in a plain browser links and window.open are left alone', async () => {
  const t = await open();
  assert.equal(await ev(t, () => window.open.toString().includes('[native code]')), true);
  await ev(t, (html) => { const d = document.createElement('div'); d.innerHTML = html; document.body.appendChild(d); }, LINKS);
  await t.page.click('#lHash');
  assert.equal(await ev(t, () => location.hash), '#frag');
  await t.close();
});

// The page inside an about:srcdoc frame of a top page, on the same origin or (through a frame
// on another host name) a different one.
function srcdocTop(pageHtml) {
  const esc = pageHtml.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
  return `<!doctype html><title>top</title><iframe id="f" srcdoc="${esc}"></iframe>`;
}

test('inside an about:srcdoc frame the page reads and rewrites the top window\'s address', async () => {
  const top = await serveHtml(srcdocTop(testPage().html));
  // The plain top pages ask for a favicon the test server does not have.
  const t = await open({ goto: false, expectErrors: [/status of 404/] });
  await t.page.goto(`${top}?q=1&puz=abc#x`, { waitUntil: 'load' });
  const frame = t.page.frames().find((f) => f.url() === 'about:srcdoc');
  assert.ok(frame, 'the srcdoc frame loaded');
  await frame.waitForFunction(() => typeof IN_SRCDOC !== 'undefined');
  // The puzzle link import took its parameter off the top window's address at start-up.
  assert.deepEqual(await frame.evaluate(() => [IN_SRCDOC, HOST_LOC.search + HOST_LOC.hash, HOST_LOC === window.top.location, HOST_HIST === window.top.history]), [true, '?q=1#x', true, true]);
  await frame.evaluate(() => HOST_HIST.replaceState(null, '', HOST_LOC.pathname));
  assert.equal(new URL(t.page.url()).search, '');
  await t.close();

  // A parent on another origin cannot be read: the page uses its own address.
  const inner = await serveHtml(srcdocTop(testPage().html));
  const outer = await serveHtml(`<!doctype html><iframe src="${inner.replace('127.0.0.1', 'localhost')}"></iframe>`);
  const c = await open({ goto: false, storage: undefined, expectErrors: [/status of 404/] });
  await c.page.goto(outer, { waitUntil: 'load' });
  let f2;
  for (let i = 0; i < 50 && !f2; i++) {
    f2 = c.page.frames().find((f) => f.url() === 'about:srcdoc');
    if (!f2) await new Promise((r) => setTimeout(r, 100));
  }
  assert.ok(f2, 'the nested srcdoc frame loaded');
  await f2.waitForFunction(() => typeof IN_SRCDOC !== 'undefined');
  assert.deepEqual(await f2.evaluate(() => [IN_SRCDOC, HOST_LOC === window.location, HOST_HIST === window.history]), [false, true, true]);
  await c.close();
});

test('Android host calls: a method is looked up before use, and a missing or failing one is ignored', async () => {
  const t = await open({
    android: { maxFrameRate: 120, isSystemDark: true, adsStatus: () => { throw new Error('bridge'); } },
    init: () => { delete window.ZuvraNative.googleSignOut; },
  });
  const before = await ev(t, () => window.__nativeCalls.length);
  const res = await ev(t, () => ({
    has: [androidHas('appReady'), androidHas('googleSignOut'), androidHas('nope')],
    rate: androidCall('maxFrameRate'),
    dark: androidCall('isSystemDark'),
    failing: androidCall('adsStatus'),
    missing: androidCall('googleSignOut'),
    bars: androidCall('setSystemBars', '#F8F6F0', false),
  }));
  assert.deepEqual(res, { has: [true, false, false], rate: 120, dark: true, failing: undefined, missing: undefined, bars: undefined });
  // The silent update check (2.5 s after start) may fall in between on a slow machine.
  const calls = (await t.nativeCalls()).slice(before).filter((x) => x.method !== 'updateCheck');
  assert.deepEqual(calls, [
    { method: 'maxFrameRate', args: [] },
    { method: 'isSystemDark', args: [] },
    { method: 'adsStatus', args: [] },
    { method: 'setSystemBars', args: ['#F8F6F0', false] },
  ]);
  await t.close();
  // Without the host object every call answers nothing.
  const w = await open();
  assert.deepEqual(await ev(w, () => [androidHost(), androidHas('appReady'), androidCall('appReady') === undefined]), [null, false, true]);
  await w.close();
});
