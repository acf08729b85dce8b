// Signing in against the loopback test back-end in Chromium: the account screen, Google in the
// browser copy with its return, sign-out, and what the page sends (or does not send) across origins.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { openPage } from '../../lib/browser.mjs';
import { browserAndCloud, cloudPage, signedIn, NET_ERRORS } from '../../lib/cloud.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { assertLayout } from '../../lib/layout.mjs';
import { shippedHtml, T0 } from '../settings/kit.mjs';

let browser;
let cloud;
browserAndCloud((b, c) => { browser = b; cloud = c; });

const seed = (extra = {}) => returningPlayer('tr', { 'zuvrad.seen': '1', ...extra });
// Fails on a console message that carries a token: nothing of a session is ever logged.
function watchSecrets(t) {
  const lines = [];
  t.page.on('console', (m) => lines.push(m.text()));
  return () => {
    const tokens = [...cloud.sessions.keys(), ...cloud.refreshTokens.keys()];
    const leaked = lines.filter((l) => tokens.some((tk) => l.includes(tk)));
    assert.deepEqual(leaked, [], 'no token reaches the console');
  };
}

async function open(opts = {}) {
  const t = await openPage(browser, { html: cloudPage(cloud), storage: seed(opts.extra), test: { noTour: true }, ...opts });
  await t.page.waitForFunction(() => typeof Bridge === 'object' && Bridge !== null);
  return t;
}
const ev = (t, fn, arg) => t.page.evaluate(fn, arg);
const until = (t, fn, arg) => t.page.waitForFunction(fn, arg, { timeout: 15000 });
const boxText = (t) => ev(t, () => document.getElementById('acct').textContent);
const paths = () => cloud.requests().map((e) => `${e.method} ${e.path}`);

async function toAccountScreen(t) {
  await ev(t, () => openSettings());
  await t.page.locator('#acctBtn').click();
  await until(t, () => !document.getElementById('authPanel').hidden);
}

test('creating an account on the account screen, then signing out', async () => {
  const t = await open();
  const secrets = watchSecrets(t);
  await ev(t, () => openSettings());
  assert.match(await boxText(t), /Giriş yap: ilerlemen buluta kaydedilir/);
  await t.page.locator('#acctBtn').click();
  await until(t, () => !document.getElementById('authPanel').hidden);
  const p = t.page;
  await p.locator('#authSeg [data-auth="up"]').click();
  assert.equal(await p.locator('#authPass2Row').isVisible(), true);
  assert.equal(await p.locator('#authSubmit').textContent(), 'Hesap oluştur');
  await p.locator('#authUser').pressSequentially('Deniz Ak');
  assert.equal(await p.locator('#authUser').inputValue(), 'denizak');
  await p.locator('#authPass').fill('secret1');
  await p.locator('#authPass2').fill('secret2');
  await p.locator('#authSubmit').click();
  assert.equal(await p.locator('#authErr').textContent(), 'Şifreler aynı değil.');
  await p.locator('#authPass2').fill('secret1');
  await p.locator('#authSubmit').click();
  await until(t, () => Bridge.signed && document.getElementById('authPanel').hidden);
  await until(t, () => /kullanıcı adıyla giriş/.test(document.getElementById('acct').textContent));

  const acct = cloud.account('denizak');
  assert.equal(await boxText(t), `Deniz@denizak · kullanıcı adıyla giriş. İlerlemen her cihazda seninle · Arkadaş kodun: ${acct.player.code}.Çıkış yap`);
  assert.deepEqual(paths().slice(0, 3), ['POST /rest/v1/rpc/zuvra_register', 'POST /auth/v1/token?grant_type=password', 'POST /rest/v1/rpc/zuvra_link']);
  const origin = new URL(t.url).origin;
  assert.ok(cloud.requests().every((e) => e.headers.origin === origin), 'page and back-end on two origins');
  assert.ok(cloud.log.some((e) => e.method === 'OPTIONS'), 'the browser asked first');
  assert.equal(await p.locator('#linkRow').isVisible(), true, 'a user-name account may add Google');
  assert.equal(await p.locator('#delAcct').isVisible(), true);
  const sess = await ev(t, () => JSON.parse(localStorage.getItem('zuvra.__sess')));
  assert.equal(sess.user.id, acct.id);

  // Sign-out: the page starts again with the guest progress.
  cloud.clearLog();
  const reloaded = p.waitForEvent('load');
  await p.locator('#acctBtn').click();
  await reloaded;
  assert.deepEqual(paths().filter((x) => !x.includes('zuvra_save')), ['POST /auth/v1/logout']);
  await p.waitForFunction(() => typeof Bridge === 'object' && Bridge !== null);
  assert.equal(await ev(t, () => Bridge.signed), false);
  assert.equal(await ev(t, () => ['zuvra.__sess', 'zuvra.__uid', 'zuvra.__me'].map((k) => localStorage.getItem(k)).join('')), '');
  secrets();
  await t.close();
});

test('the account screen refuses what the page can check itself, and shows the server\'s word', async () => {
  cloud.seed([{ username: 'ece', password: 'secret1' }]);
  const t = await open({ expectErrors: NET_ERRORS });
  await toAccountScreen(t);
  const p = t.page;
  const cases = [
    ['ab', 'secret1', 'Kullanıcı adı 3–16 karakter olmalı: küçük harf, rakam, _ ve . kullanılabilir.'],
    ['ece', '12345', 'Şifre en az 6 karakter olmalı.'],
    ['ece', 'wrong1', 'Kullanıcı adı ya da şifre yanlış.'],
  ];
  for (const [u, pw, want] of cases) {
    await p.locator('#authUser').fill(u);
    await p.locator('#authPass').fill(pw);
    await p.locator('#authPass').press('Enter');
    await until(t, (w) => document.getElementById('authErr').textContent === w, want).catch(async (e) => {
      throw new Error(`${u}/${pw}: ${await p.locator('#authErr').textContent()} ${e.message}`);
    });
  }
  assert.equal(cloud.requests().length, 1, 'only the wrong password reached the server');
  assert.equal(await ev(t, () => localStorage.getItem('zuvra.__sess')), null);
  // Typing clears the line; switching the mode does too.
  await p.locator('#authUser').pressSequentially('x');
  assert.equal(await p.locator('#authErr').textContent(), '');
  // Chromium tries a POST on a dropped reused connection once more.
  cloud.fault({ target: 'auth:password', drop: true, times: 2 });
  await p.locator('#authUser').fill('ece');
  await p.locator('#authPass').fill('secret1');
  await p.locator('#authSubmit').click();
  await until(t, () => document.getElementById('authErr').textContent === 'Sunucuya bağlanılamadı. İnternet bağlantını kontrol et.');
  await p.locator('#authSeg [data-auth="up"]').click();
  assert.equal(await p.locator('#authErr').textContent(), '');
  await t.close();
});

test('Google in the browser: out to the back-end and back with tokens; an error return', async () => {
  const t = await open();
  const secrets = watchSecrets(t);
  await toAccountScreen(t);
  cloud.googleNextSignIn({ sub: 'g-77', email: 'irem@example.test' });
  const back = t.page.waitForURL((u) => u.href.startsWith(t.url), { waitUntil: 'load' });
  await t.page.locator('#authGoogle').click();
  await back;
  await t.page.waitForFunction(() => typeof Bridge === 'object' && Bridge && Bridge.signed);
  assert.equal(t.page.url(), t.url, 'the tokens left the address');
  const authorize = cloud.requests('GET /auth/v1/authorize')[0];
  assert.equal(new URL(authorize.path, cloud.url).searchParams.get('redirect_to'), t.url);
  const acct = [...cloud.accounts.values()].find((a) => a.google && a.google.sub === 'g-77');
  assert.equal(await ev(t, () => JSON.parse(localStorage.getItem('zuvra.__sess')).user.id), acct.id);
  assert.equal(await ev(t, () => localStorage.getItem('zuvrad.gsignin')), null, 'the marker is used up');
  await until(t, () => Bridge.acct && Bridge.acct.google === true);
  await ev(t, () => openSettings());
  assert.match(await boxText(t), /Google hesabına bağlı\. İlerlemen her cihazda seninle/);
  assert.equal(await t.page.locator('#linkRow').isVisible(), false);
  secrets();

  // Signed out again, the next Google attempt is cancelled at the provider.
  await ev(t, () => Bridge.signOut());
  await t.page.waitForEvent('load');
  await t.page.waitForFunction(() => typeof Bridge === 'object' && Bridge !== null);
  await toAccountScreen(t);
  const back2 = t.page.waitForURL((u) => u.href.startsWith(t.url), { waitUntil: 'load' });
  await t.page.locator('#authGoogle').click();
  await back2;
  await t.page.waitForFunction(() => typeof Bridge === 'object' && Bridge && Bridge.msg !== '');
  assert.equal(await ev(t, () => Bridge.msg), 'Google girişi iptal edildi ya da başarısız oldu.');
  assert.equal(await ev(t, () => Bridge.signed), false);
  assert.equal(t.page.url(), t.url);
  await t.close();
});

test('adding Google to a user-name account by the redirect', async () => {
  const own = signedIn(cloud, 'deniz');
  const t = await open({ extra: own });
  await until(t, () => Bridge.acct && Bridge.acct.username === 'deniz');
  await ev(t, () => openSettings());
  cloud.googleNextSignIn({ sub: 'g-5', email: 'deniz@example.test' });
  const back = t.page.waitForURL((u) => u.href.startsWith(t.url), { waitUntil: 'load' });
  await t.page.locator('#linkBtn').click();
  await back;
  await t.page.waitForFunction(() => typeof Bridge === 'object' && Bridge && Bridge.acct && Bridge.acct.google === true
    && Bridge.msg === 'Google hesabın bağlandı. Artık Google ile de giriş yapabilirsin.' && Bridge.user.name !== '');
  const acct = cloud.account('deniz');
  assert.deepEqual(acct.google, { sub: 'g-5', email: 'deniz@example.test' });
  const finish = cloud.requests('zuvra_link_finish')[0];
  assert.match(finish.headers.authorization, /^Bearer \S+$/);
  assert.notEqual(finish.headers.authorization, `Bearer ${own['zuvra.__sess'].access_token}`, 'sent with the Google session, not the account\'s');
  assert.equal([...cloud.accounts.values()].length, 1, 'the Google sign-in\'s own account is merged away');
  assert.equal(await ev(t, () => JSON.parse(localStorage.getItem('zuvra.__sess')).user.id), acct.id, 'the account\'s own session is back');
  assert.equal(await ev(t, () => localStorage.getItem('zuvra.__link')), null);
  assert.equal(await ev(t, () => Bridge.msg), 'Google hesabın bağlandı. Artık Google ile de giriş yapabilirsin.');
  await t.close();
});

test('Google on Android: the host\'s ID token signs in; its refusals and a cancelled link', async () => {
  const android = {
    googleSignIn: (id) => {
      window.__gsArgs = id;
      setTimeout(() => window.zuvraNativeAuth(window.__nextAuth), 10);
    },
    googleSignOut: () => true,
  };
  const t = await open({ android });
  const p = t.page;
  await p.evaluate((tk) => { window.__nextAuth = { token: tk }; }, cloud.googleIdToken({ sub: 'and-1', email: 'a@example.test' }));
  await toAccountScreen(t);
  await p.locator('#authGoogle').click();
  await until(t, () => Bridge.signed && Bridge.acct !== null);
  assert.equal(await ev(t, () => window.__gsArgs), 'test-web-client.apps.example');
  assert.deepEqual(cloud.requests('POST /auth/v1/token')[0].body.provider, 'google');
  await t.close();

  const cases = [['nocred', "Telefonda Google hesabı bulunamadı. Ayarlar'dan bir hesap ekle."], ['config', 'Google girişi bu sürümde ayarlanmadı.'], ['cancel', ''], ['boom', 'Google ile giriş yapılamadı. İnternet bağlantını kontrol et.']];
  const u = await open({ android });
  for (const [error, text] of cases) {
    await u.page.evaluate((e) => { window.__nextAuth = { error: e }; Bridge.signIn(); }, error);
    await until(u, () => !Bridge.busy);
    assert.equal(await ev(u, () => Bridge.msg), text, error);
  }
  await u.close();

  // A link cancelled in the host's chooser ends quietly with the user-name session as it was.
  const own = signedIn(cloud, 'deniz');
  const l = await open({ android, extra: own });
  await until(l, () => Bridge.acct && Bridge.acct.username === 'deniz');
  await l.page.evaluate(() => { window.__nextAuth = { error: 'cancel' }; return Bridge.linkGoogle(); });
  await until(l, () => !Bridge.busy);
  assert.equal(await ev(l, () => Bridge.msg), '');
  assert.equal(await ev(l, () => JSON.parse(localStorage.getItem('zuvra.__sess')).access_token), own['zuvra.__sess'].access_token);
  assert.equal(await ev(l, () => localStorage.getItem('zuvra.__link')), null);
  assert.equal(await ev(l, () => Bridge.signed), true);
  await l.close();
});

test('tokens in the address are taken only after a sign-in this device started', async () => {
  cloud.seed([{ username: 'mallory', password: 'secret1' }]);
  const s = cloud.session('mallory');
  const frag = `#access_token=${s.access_token}&refresh_token=${s.refresh_token}&expires_in=3600&token_type=bearer`;
  const url = (await openPage(browser, { goto: false })).url;
  const cases = [
    { name: 'no marker', storage: {} },
    { name: 'a marker over an hour old', storage: { 'zuvrad.gsignin': { t: Date.now() - 3601000 } } },
    { name: 'a pending link without a session', storage: { 'zuvra.__link': { code: 'lk' } } },
    { name: 'a desktop hand-off marker 30 days old', storage: { 'zuvrad.deskauth': { k: `54321.${'ab'.repeat(32)}`, t: Date.now() - 30 * 86400000 } } },
  ];
  for (const c of cases) {
    cloud.clearLog();
    const t = await openPage(browser, { html: cloudPage(cloud), storage: seed(c.storage), test: { noTour: true }, goto: false });
    await t.page.goto(t.url + frag);
    await t.page.waitForFunction(() => typeof Bridge === 'object' && Bridge !== null);
    await t.page.waitForTimeout(150);
    assert.deepEqual(paths(), [], c.name);
    assert.equal(await ev(t, () => location.hash), '', `${c.name}: the fragment is gone from the address`);
    assert.equal(await ev(t, () => Bridge.signed), false, c.name);
    await t.close();
  }
  void url;
  // With this device's marker the same return signs in.
  const t = await openPage(browser, { html: cloudPage(cloud), storage: seed({ 'zuvrad.gsignin': { t: Date.now() } }), test: { noTour: true }, goto: false });
  await t.page.goto(t.url + frag);
  await t.page.waitForFunction(() => typeof Bridge === 'object' && Bridge && Bridge.signed);
  assert.equal(paths()[0], 'GET /auth/v1/user');
  await t.close();
});

test('in the browser: callers at one moment share one refresh; a refused refresh ends the session', async () => {
  const t = await open({ extra: signedIn(cloud, 'deniz', { expiresIn: 60 }), expectErrors: NET_ERRORS });
  const out = await ev(t, () => Promise.all([Bridge.isAdmin(), Bridge.isAdmin(), Bridge.vs('vs_my_rating', { p_no_such_argument: 1 }).catch((e) => e.status)]));
  assert.deepEqual(out, [false, false, 404]);
  await until(t, () => Bridge.acct !== null);
  assert.equal(cloud.requests('POST /auth/v1/token?grant_type=refresh_token').length, 1, paths().join('\n'));
  assert.equal(paths()[0], 'POST /auth/v1/token?grant_type=refresh_token', 'the start-up link waited for the same refresh');
  // The next refresh is refused, and so is its one more try: the session ends and the account
  // box says so.
  await ev(t, () => { const s = JSON.parse(localStorage.getItem('zuvra.__sess')); s.expires_at = Math.floor(Date.now() / 1000) + 30; localStorage.setItem('zuvra.__sess', JSON.stringify(s)); });
  cloud.fault({ target: 'auth:refresh_token', status: 400, message: 'Invalid Refresh Token: Already Used', times: 2 });
  await t.page.reload();
  await t.page.waitForFunction(() => typeof Bridge === 'object' && Bridge !== null);
  await until(t, () => !Bridge.signed && Bridge.msg !== '');
  await ev(t, () => openSettings());
  assert.match(await boxText(t), /Oturumun kapandı\. Devam etmek için tekrar giriş yap\./);
  assert.equal(await ev(t, () => localStorage.getItem('zuvra.__sess')), null);
  await t.close();
});

test('the admin right comes from the back-end for the signed-in player', async () => {
  const t = await open({ extra: signedIn(cloud, 'root', { account: { admin: true } }) });
  await until(t, () => typeof adminAll !== 'undefined' && adminAll === true);
  assert.equal(cloud.requests('zuvra_is_admin').length, 1);
  await t.close();
  cloud.clearLog();
  const u = await open({ extra: signedIn(cloud, 'deniz') });
  await u.page.waitForFunction(() => Bridge.acct !== null);
  for (let i = 0; i < 100 && !cloud.requests('zuvra_is_admin').some((e) => e.status === 200); i++) await u.page.waitForTimeout(50);
  assert.equal(cloud.requests('zuvra_is_admin')[0].answer, false);
  assert.equal(await ev(u, () => adminAll), false);
  await u.close();
});

test('page and back-end on one origin', async () => {
  const url = cloud.servePage('/play/index.html', cloudPage(cloud));
  cloud.seed([{ username: 'ece', password: 'secret1' }]);
  const t = await open({ url });
  await toAccountScreen(t);
  await t.page.locator('#authUser').fill('ece');
  await t.page.locator('#authPass').fill('secret1');
  await t.page.locator('#authSubmit').click();
  await until(t, () => Bridge.signed && Bridge.acct && Bridge.acct.username === 'ece');
  const mine = cloud.log.filter((e) => e.headers.origin === cloud.url || e.headers.origin === undefined);
  assert.ok(mine.length > 0);
  assert.equal(mine.filter((e) => e.method === 'OPTIONS').length, 0, 'no preflight on one origin');
  assert.ok(cloud.requests('zuvra_link').length === 1);
  await t.close();
});

// Every way a page script could send, recorded as it is tried (before any policy refuses it).
function recordSends() {
  window.__sent = [];
  const note = (how, url) => window.__sent.push(how + ' ' + String(url));
  const f = window.fetch;
  window.fetch = function (u, ...rest) { note('fetch', u && u.url ? u.url : u); return f.call(this, u, ...rest); };
  const open = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.open = function (m, u, ...rest) { note('xhr', u); return open.call(this, m, u, ...rest); };
  const beacon = navigator.sendBeacon;
  navigator.sendBeacon = function (u, d) { note('beacon', u); return beacon.call(navigator, u, d); };
}

test('a page built without a back-end sends nothing and says the online features are not set up', async () => {
  const seen = [];
  const t = await openPage(browser, { html: shippedHtml(), storage: seed(signedIn(cloud, 'deniz')), test: { noTour: true }, clock: { time: T0 }, init: recordSends, goto: false });
  t.page.on('request', (r) => seen.push(r.url()));
  await t.page.clock.pauseAt(T0 + 30000);
  await t.load();
  await t.page.clock.runFor(1200);
  await t.page.waitForFunction(() => typeof Bridge === 'object' && Bridge !== null);
  await ev(t, () => openSettings());
  assert.equal(await ev(t, () => document.getElementById('acctSub').textContent), 'Bu cihazda kayıtlı.');
  assert.equal(await t.page.locator('#acctBtn').count(), 0);
  assert.equal(await t.page.locator('#delRow').isVisible(), false);
  await ev(t, () => { Bridge.signIn(); store.set('zuvra.best4.n', '5'); return Bridge.login('deniz', 'secret1').catch(() => null); });
  assert.equal(await ev(t, () => Bridge.msg), 'Çevrim içi özellikler bu sürümde ayarlanmadı.');
  // Past every delay the page sends after (the progress upload, the log and feedback queues, a
  // retry): each timer due fires, twice over, so a timer set by a timer fires too.
  await t.page.clock.fastForward(60000);
  await t.page.clock.fastForward(60000);
  assert.deepEqual(await ev(t, () => window.__sent), []);
  assert.deepEqual(seen, [t.url]);
  assert.deepEqual(cloud.requests(), []);
  await t.close();
});

// The sign-up form with the password refused, and the box of a signed-in player.
const ACCOUNT_TEXTS = {
  tr: { screen: ['Hesap oluştur', 'Kullanıcı adı', 'Şifre (tekrar)', 'Şifre en az 6 karakter olmalı.', 'Google ile giriş yap'],
    box: ['Hesap', 'Deniz', /^@deniz · kullanıcı adıyla giriş/, 'Çıkış yap', 'Google hesabı'] },
  en: { screen: ['Create account', 'User name', 'Password (again)', 'Passwords need at least 6 characters.', 'Sign in with Google'],
    box: ['Account', 'Deniz', /^@deniz · signed in by user name/, 'Sign out', 'Google account'] },
};

test('screenshots of the account screen and the account box: whole, apart and inside the window', async () => {
  const dir = join(ROOT, 'build/screenshots');
  mkdirSync(dir, { recursive: true });
  for (const lang of ['tr', 'en']) {
    cloud.reset();
    const t = await openPage(browser, { html: cloudPage(cloud), storage: returningPlayer(lang, { 'zuvrad.seen': '1' }), test: { noTour: true } });
    await t.page.waitForFunction(() => typeof Bridge === 'object' && Bridge !== null);
    await toAccountScreen(t);
    await t.page.locator('#authSeg [data-auth="up"]').click();
    await t.page.locator('#authUser').fill('deniz');
    await t.page.locator('#authSubmit').click();
    await until(t, () => document.getElementById('authErr').textContent !== '');
    await assertLayout(t.page, '#authPanel', { texts: ACCOUNT_TEXTS[lang].screen, what: `the account screen (${lang})` });
    await t.page.screenshot({ path: join(dir, `account-screen-${lang}.png`) });
    await t.close();
    const s = await openPage(browser, { html: cloudPage(cloud), storage: returningPlayer(lang, { 'zuvrad.seen': '1', ...signedIn(cloud, 'deniz') }), test: { noTour: true } });
    await s.page.waitForFunction(() => typeof Bridge === 'object' && Bridge && Bridge.acct);
    await s.page.waitForFunction(() => { const e = document.getElementById('splash'); return !e || e.hidden || getComputedStyle(e).display === 'none'; }, null, { timeout: 10000 }).catch(() => {});
    await s.page.evaluate(() => openSettings());
    await s.page.locator('#secAcct').scrollIntoViewIfNeeded();
    await s.page.waitForTimeout(400);
    await assertLayout(s.page, '#settingsPanel', { texts: ACCOUNT_TEXTS[lang].box, what: `the account box (${lang})` });
    await s.page.screenshot({ path: join(dir, `account-box-${lang}.png`) });
    await s.close();
  }
});
