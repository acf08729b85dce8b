// The page in headless Chromium (Debian's /usr/bin/chromium through playwright-core).
//
//   const browser = await launchBrowser();               // once per test file; browser.close() in after()
//   const t = await openPage(browser, { storage: { 'zuvrad.lang': 'tr' }, clock: { time: 0 }, desk: true });
//   ... t.page ...; await t.deskCalls(); await t.close();  // close() fails on unexpected console errors
//
// openPage options:
//   html         page text to serve (default: the page assembled with config/settings.test.json)
//   storage      {key: value} put into localStorage before any page script runs
//   clock        true or {time} (ms or Date): page.clock is installed before the page loads
//   desk         true or {replies: {cmd: {value} | {error: 'text'}}}: fake window.__ZUVRA_DESK__;
//                calls are recorded; replies can be changed later with t.setDeskReply(cmd, reply)
//   android      true or {method: value | function}: fake window.ZuvraNative (calls recorded)
//   test         object set as window.ZUVRA_TEST
//   init         extra init script (function or text), runs after the above and before the page
//   expectErrors [RegExp]: console errors / page errors / policy violations that are allowed
//   viewport, deviceScaleFactor, locale, timezoneId, reducedMotion, userAgent, hasTouch: context options
//   goto         false to open a blank tab without loading the page (then call t.load())
//   url          load this address instead of serving `html` (a page another server serves)
//
// On a page whose back-end is the test settings' own (no live test back-end), the loopback
// addresses of config/settings.test.json are refused inside the browser, whatever listens on
// their ports (TEST_SETTINGS_ORIGINS).
import { chromium } from 'playwright-core';
import { appendFileSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { testPage } from './page-vm.mjs';
import { ROOT } from './paths.mjs';

export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
  // Chromium heeds only the last --disable-features, and Playwright passes its own list first:
  // this one repeats Playwright's (test/browser/page/launch.test.mjs checks that it still does)
  // and adds the kit's own. Every new tab started a renderer for the address bar's popup, which a
  // headless tab never shows (about a second of CPU a tab), and every load started a spare renderer
  // for a next tab that always belongs to another context.
  `--disable-features=${[
    'AvoidUnnecessaryBeforeUnloadCheckSync', 'DestroyProfileOnBrowserClose', 'HttpsUpgrades',
    'HttpsFirstBalancedModeAutoEnable', 'LensOverlay', 'MediaRouter', 'PaintHolding',
    'SuppressFullscreenFromUnfocusedView', 'ThirdPartyStoragePartitioning', 'AvoidCorsURLLoaderRestartOnRedirect',
    'TcpPortRandomizationWin', 'OptimizationHints', 'NetworkTimeServiceQuerying', 'AimEnabled', 'PreconnectToSearch',
    'msForceBrowserSignIn', 'msEdgeUpdateLaunchServicesPreferredVersion',
    'WebUIOmniboxPopup', 'WebUIOmniboxAimPopup', 'SpareRendererForSitePerProcess',
  ].join(',')}`,
];

// An init script (openPage's `init`) for a renderer that composites no layers, as WebKitGTK without
// a GPU: it knows the 3D-transform feature and answers no.
export function flatRenderer() {
  const mm = window.matchMedia.bind(window);
  window.matchMedia = (q) => (q === 'not all and (-webkit-transform-3d)' ? { matches: true, media: q, addEventListener() {}, removeEventListener() {} } : mm(q));
}

export async function launchBrowser() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
}

// One static server per test process; every served text gets a path of its own.
let server = null;
let serverBase = null;
const routes = new Map();
let routeCount = 0;

async function ensureServer() {
  if (server) return;
  server = createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    const body = routes.get(path);
    if (body === undefined) {
      res.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
      return;
    }
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' });
    res.end(body);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  server.unref();
  serverBase = `http://127.0.0.1:${server.address().port}`;
}

// Serves a page text and gives its address.
export async function serveHtml(html) {
  await ensureServer();
  const path = `/p${++routeCount}/index.html`;
  routes.set(path, html);
  return serverBase + path;
}

function fakeDesk(replies) {
  window.__deskCalls = [];
  window.__deskReplies = replies || {};
  window.__ZUVRA_DESK__ = {
    invoke(cmd, args) {
      window.__deskCalls.push({ cmd, args: args === undefined ? null : JSON.parse(JSON.stringify(args)) });
      const r = window.__deskReplies[cmd];
      if (r && Object.prototype.hasOwnProperty.call(r, 'error')) return Promise.reject(r.error);
      return Promise.resolve(r && Object.prototype.hasOwnProperty.call(r, 'value') ? r.value : null);
    },
  };
}

const ANDROID_METHODS = [
  'appReady', 'googleSignIn', 'googleSignOut', 'adsStatus', 'showInterstitial', 'showRewarded',
  'showAdsPrivacy', 'maxFrameRate', 'setFrameRate', 'isSystemDark', 'setSystemBars', 'shareImage',
  'updateCheck', 'updateDownload', 'updateInstall',
];

function fakeAndroid({ methods, values }) {
  window.__nativeCalls = [];
  const host = {};
  for (const m of methods) {
    let v = values[m];
    // Functions come across as their source text. Compile them now: this runs before the page's
    // policy exists, which later refuses eval.
    if (typeof v === 'string' && v.startsWith('fn:')) v = (0, eval)(`(${v.slice(3)})`);
    host[m] = (...args) => {
      window.__nativeCalls.push({ method: m, args });
      return typeof v === 'function' ? v(...args) : v;
    };
  }
  window.ZuvraNative = host;
}

// A page at rest kept Chromium's GPU process drawing about one core: a blinking caret in a focused
// field and the endless decorative loops (the drifting blobs under the blurred surfaces) each
// redraw the whole window in software many times a second, and every open tab took that from the
// tests (bench/tests/run idle). So a field's caret does not blink, and each endless CSS animation
// is paused on the frame it starts with; animations that end run as they do for a player. Both
// stay narrow: a rule for every element and its ::before and ::after, or a look at all of the
// document's animations at each start, costs style and script time on every page.
function stillPage() {
  const sheet = new CSSStyleSheet();
  sheet.replaceSync('input, textarea, [contenteditable] { caret-animation: manual !important; }');
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  addEventListener('animationstart', (e) => {
    const on = e.pseudoElement
      ? e.target.getAnimations({ subtree: true }).filter((a) => a.effect.target === e.target && a.effect.pseudoElement === e.pseudoElement)
      : e.target.getAnimations();
    for (const a of on) {
      if (a.animationName === e.animationName && a.effect.getTiming().iterations === Infinity) a.pause();
    }
  }, true);
}

function watchViolations() {
  document.addEventListener('securitypolicyviolation', (e) => {
    console.error(`policy violation: ${e.violatedDirective} ${e.blockedURI || ''}`.trim());
  });
}

// The test settings name loopback addresses on fixed ports that nothing of the kit serves (the
// back-end, the versus check, the web copy). On a shared machine anything may listen there, so for
// a page built with them the browser refuses them itself, as a closed port would. What such a page
// sends to its back-end (the game log after a round) fails that way, and Chromium logs each
// refusal as an error. Routing is left off for pages with a live back-end: while any request is
// routed, Playwright answers every CORS preflight itself, and the test back-end must see them.
const TEST_SETTINGS = JSON.parse(readFileSync(join(ROOT, 'config/settings.test.json'), 'utf8'));
export const TEST_SETTINGS_ORIGINS = [...new Set(Object.values(TEST_SETTINGS)
  .filter((v) => typeof v === 'string' && /^https?:\/\/127\.0\.0\.1[:/]/.test(v))
  .map((v) => new URL(v).origin))];
const DEAD_BACKEND = new URL(TEST_SETTINGS.backendUrl).origin;
const REFUSED = /^Failed to load resource: net::ERR_CONNECTION_REFUSED$/;

// ZUVRA_TEST_TRACE names a file that gets a line for each page closed: its test file, the time its
// tab took to open, its document loads and how long closing waited for requests (bench/tests).
const TRACE = process.env.ZUVRA_TEST_TRACE;
function trace(entry) {
  if (TRACE) appendFileSync(TRACE, JSON.stringify({ file: process.argv[1], ...entry }) + '\n');
}

export async function openPage(browser, opts = {}) {
  const {
    html = opts.url ? '' : testPage().html, storage, clock, desk, android, test, init, expectErrors = [],
    viewport = { width: 460, height: 820 }, deviceScaleFactor = 1, locale, timezoneId, reducedMotion,
    userAgent, hasTouch, goto = true,
  } = opts;
  const began = performance.now();
  const context = await browser.newContext({
    viewport, deviceScaleFactor, locale, timezoneId, reducedMotion, userAgent, hasTouch,
  });
  const deadBackend = !!html && html.includes(DEAD_BACKEND);
  if (deadBackend) await context.route((u) => TEST_SETTINGS_ORIGINS.includes(u.origin), (route) => route.abort('connectionrefused'));
  const page = await context.newPage();
  const errors = [];
  // Requests on their way when a test closes its page still reach the test servers, and would be
  // counted in the next case's log: close() lets them finish first.
  const inFlight = new Set();
  context.on('request', (r) => inFlight.add(r));
  for (const ev of ['requestfinished', 'requestfailed']) context.on(ev, (r) => inFlight.delete(r));
  page.on('console', (msg) => {
    if (msg.type() === 'error') errors.push({ kind: 'console', text: msg.text() });
  });
  page.on('pageerror', (err) => errors.push({ kind: 'pageerror', text: String(err && err.stack || err) }));
  let loads = 0;
  page.on('load', () => loads++);

  await page.addInitScript(watchViolations);
  await page.addInitScript(stillPage);
  if (clock) {
    const time = clock === true ? 0 : clock.time ?? 0;
    await page.clock.install({ time });
  }
  if (storage) {
    await page.addInitScript((entries) => {
      // Seed once per tab, so that a reload keeps what the page wrote.
      if (sessionStorage.getItem('__seeded')) return;
      sessionStorage.setItem('__seeded', '1');
      localStorage.clear();
      for (const [k, v] of entries) localStorage.setItem(k, v);
    }, Object.entries(storage).map(([k, v]) => [k, typeof v === 'string' ? v : JSON.stringify(v)]));
  }
  if (desk) await page.addInitScript(fakeDesk, desk === true ? {} : desk.replies || {});
  if (android) {
    const values = {};
    for (const [k, v] of Object.entries(android === true ? {} : android)) {
      values[k] = typeof v === 'function' ? `fn:${v.toString()}` : v;
    }
    await page.addInitScript(fakeAndroid, { methods: ANDROID_METHODS, values });
  }
  if (test) await page.addInitScript((t) => { window.ZUVRA_TEST = t; }, test);
  if (init) await page.addInitScript(init);

  const refused = deadBackend ? [REFUSED] : [];
  const url = opts.url || await serveHtml(html);
  const openMs = performance.now() - began;
  const t = {
    page,
    context,
    url,
    errors,
    load: () => page.goto(url, { waitUntil: 'load' }),
    deskCalls: () => page.evaluate(() => window.__deskCalls || []),
    setDeskReply: (cmd, reply) => page.evaluate(([c, r]) => { window.__deskReplies[c] = r; }, [cmd, reply]),
    nativeCalls: () => page.evaluate(() => window.__nativeCalls || []),
    // Errors not matched by expectErrors (or by the extra patterns given here).
    unexpectedErrors: (more = []) => errors.filter((e) => ![...expectErrors, ...refused, ...more].some((re) => re.test(e.text))),
    async close() {
      const bad = t.unexpectedErrors();
      const closing = performance.now();
      for (let i = 0; i < 100 && inFlight.size; i++) await new Promise((ok) => setTimeout(ok, 20));
      trace({ openMs: Math.round(openMs), loads, waitMs: Math.round(performance.now() - closing), left: inFlight.size });
      await context.close();
      if (bad.length) throw new Error(`unexpected errors in the page:\n${bad.map((e) => `  [${e.kind}] ${e.text}`).join('\n')}`);
    },
  };
  if (goto) await t.load();
  return t;
}
