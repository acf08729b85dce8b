// The account and its progress as a player meets them in Chromium, against the loopback test
// back-end: two tabs on one storage, a cloud copy that replaced unsent changes, sign-out against a
// back-end that does not answer, and an account whose answer was lost on the way.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { openPage } from '../../lib/browser.mjs';
import { browserAndCloud, cloudPage, signedIn, NET_ERRORS } from '../../lib/cloud.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { assertLayout } from '../../lib/layout.mjs';

let browser;
let cloud;
browserAndCloud((b, c) => { browser = b; cloud = c; });

const seed = (extra = {}) => returningPlayer('tr', { 'zuvrad.seen': '1', ...extra });
const ev = (p, fn, arg) => p.evaluate(fn, arg);
const until = (p, fn, arg) => p.waitForFunction(fn, arg, { timeout: 20000 });
const ready = (p) => until(p, () => typeof Bridge === 'object' && Bridge !== null && typeof openSettings === 'function');
const REFRESH = 'POST /auth/v1/token?grant_type=refresh_token';
const SHOTS = join(ROOT, 'build/screenshots');

const countLoads = "sessionStorage.setItem('__loads', String(Number(sessionStorage.getItem('__loads') || 0) + 1));";

// Until the tab's second document stands (a wait inside the first one ends with it).
async function loadedTwice(p) {
  for (let i = 0; i < 600; i++) {
    const s = await p.evaluate(() => [sessionStorage.getItem('__loads'), document.readyState]).catch(() => null);
    if (s && s[0] === '2' && s[1] === 'complete') return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('the tab did not start again');
}

test('two tabs on one storage keep one session through its refreshes, one after the other and at once', async () => {
  // The session has 300 s left: both tabs start with it as it is, however slow their start.
  const t = await openPage(browser, { html: cloudPage(cloud), storage: seed(signedIn(cloud, 'deniz', { expiresIn: 300 })), test: { noTour: true }, clock: { time: Date.now() }, expectErrors: NET_ERRORS });
  const a = t.page;
  await ready(a);
  const b = await t.context.newPage();
  await b.goto(t.url, { waitUntil: 'load' });
  await ready(b);
  for (const p of [a, b]) await until(p, () => Bridge.signed && Bridge.acct !== null);
  assert.equal(cloud.requests(REFRESH).length, 0);
  const first = await ev(a, () => JSON.parse(localStorage.getItem('zuvra.__sess')));

  // The back-end's clock goes along with the tabs'.
  const later = async (ms) => {
    cloud.setClock({ skew: cloud.clock.skew + ms });
    await t.page.clock.fastForward(ms);
  };
  // 230 s on, the session is within its last 90 s: the first tab refreshes, then the second calls.
  await later(230000);
  assert.equal(await ev(a, () => Bridge.isAdmin()), false);
  const second = await ev(a, () => JSON.parse(localStorage.getItem('zuvra.__sess')));
  assert.notEqual(second.refresh_token, first.refresh_token);
  // The other tab's storage has it (its memory still holds the spent one).
  await until(b, (rt) => JSON.parse(localStorage.getItem('zuvra.__sess')).refresh_token === rt, second.refresh_token);
  const since = cloud.logSeq;
  const bOut = await ev(b, () => Bridge.isAdmin().then(String, (e) => `failed: ${e.message}`));
  assert.equal(bOut, 'false');
  const spent = cloud.requests(REFRESH).filter((e) => e.seq > since && e.body.refresh_token === first.refresh_token);
  assert.deepEqual(spent, [], 'the second tab did not spend the used token');
  assert.deepEqual(await ev(a, () => JSON.parse(localStorage.getItem('zuvra.__sess'))), second, 'the stored session stays');

  // An hour on, both tabs call at the same moment.
  await later(3530000);
  const both = await Promise.all([a, b].map((p) => ev(p, () => Bridge.isAdmin().then(String, (e) => `failed: ${e.message}`))));
  assert.deepEqual(both, ['false', 'false']);
  // The tabs take turns, but one may read the storage a moment before the other's new session
  // reaches it: then its grant is refused, and it takes that session when it arrives.
  const grants = cloud.requests(REFRESH);
  assert.ok(grants.length >= 2);
  assert.ok(grants.filter((e) => e.status === 200).length >= 2);
  assert.ok(grants.every((e) => e.status === 200 || /Already Used/.test(JSON.stringify(e.answer))), JSON.stringify(grants.map((e) => e.answer)));
  for (const p of [a, b]) {
    assert.deepEqual(await ev(p, () => [Bridge.signed, Bridge.msg]), [true, '']);
  }
  const third = await ev(b, () => JSON.parse(localStorage.getItem('zuvra.__sess')));
  assert.equal(cloud.sessionOf(third.access_token).error, undefined, 'the stored session is live');
  await b.close();
  await t.close();
});

// A newer cloud copy over unsent changes at start-up: the page after the reload that replaced them.
// From settings' account button to the account screen's register form, filled in as "deniz".
async function registerForm(p) {
  await ev(p, () => openSettings());
  await p.locator('#acctBtn').click();
  await until(p, () => !document.getElementById('authPanel').hidden);
  await p.locator('#authSeg [data-auth="up"]').click();
  await p.locator('#authUser').fill('deniz');
  await p.locator('#authPass').fill('secret1');
  await p.locator('#authPass2').fill('secret1');
}

async function cloudCopyOverUnsent() {
  cloud.seed([{ username: 'deniz', password: 'secret1', name: 'Deniz', avatar: 2, snapshot: { 'zuvra.best4.n': '4000', 'zuvra.__at': '900' } }]);
  const acct = cloud.account('deniz');
  const storage = seed({
    'zuvra.__sess': cloud.session('deniz').record, 'zuvra.__uid': acct.id, 'zuvra.__synced': '700', 'zuvra.__at': '800', 'zuvra.best4.n': '120',
  });
  const t = await openPage(browser, { html: cloudPage(cloud), storage, test: { noTour: true }, init: countLoads });
  await loadedTwice(t.page);
  await ready(t.page);
  return t;
}

test('a newer cloud copy over unsent changes: after the reload the player reads what happened', async () => {
  const t = await cloudCopyOverUnsent();
  const text = 'Başka bir cihazdaki ilerlemen yüklendi ve bu cihazdaki gönderilmemiş değişikliklerinin yerine geçti.';
  const notice = t.page.locator('#acctNote');
  assert.equal(await notice.locator('p').textContent(), text);
  await until(t.page, () => !document.getElementById('splash'));
  assert.equal(await notice.isVisible(), true);
  assert.equal(await notice.locator('.acctnoteact').textContent(), 'Geri getir');
  mkdirSync(SHOTS, { recursive: true });
  await t.page.screenshot({ path: join(SHOTS, 'cloud-copy-replaced-tr.png') });
  assert.equal(await ev(t.page, () => localStorage.getItem('zuvra.best4.n')), '4000');
  const kept = await ev(t.page, () => JSON.parse(localStorage.getItem('zuvra.__kept')));
  assert.deepEqual([kept.why, kept.data['zuvra.best4.n'], kept.note], ['cloud', '120', undefined]);
  await until(t.page, () => Bridge.acct !== null);
  await ev(t.page, () => openSettings());
  assert.equal(await ev(t.page, () => document.getElementById('acctSub').textContent), text);
  // It stays until the player has read it.
  await ev(t.page, () => back());
  await notice.locator('.acctnoteok').click();
  assert.equal(await notice.count(), 0);
  await t.page.reload();
  await ready(t.page);
  assert.equal(await notice.count(), 0, 'said once');
  await t.close();
});

test('sign-out against a logout that does not answer: shown at once, pressed once, over after the logout\'s 10 s', async () => {
  const storage = seed(signedIn(cloud, 'deniz', { account: { name: 'Deniz' } }));
  const t = await openPage(browser, { html: cloudPage(cloud), storage, test: { noTour: true }, clock: { time: Date.now() }, expectErrors: NET_ERRORS });
  const p = t.page;
  await ready(p);
  await until(p, () => Bridge.signed && Bridge.acct !== null);
  // From here the tab's time moves only when the test moves it.
  await p.clock.pauseAt(await ev(p, () => Date.now() + 1000));
  await p.clock.runFor(3000);
  await ev(p, () => openSettings());
  await p.clock.runFor(400);
  cloud.clearLog();
  cloud.fault({ target: 'auth:logout', hang: true });
  await p.locator('#acctBtn').click();
  await until(p, () => document.getElementById('acctSub').textContent === 'Çıkış yapılıyor…');
  assert.equal(await p.locator('#acctBtn').isDisabled(), true);
  for (let i = 0; i < 400 && !cloud.requests('POST /auth/v1/logout').length; i++) await new Promise((r) => setTimeout(r, 5));
  await p.locator('#acctBtn').click({ force: true });
  await ev(p, () => { Bridge.signOut(); });
  mkdirSync(SHOTS, { recursive: true });
  await ev(p, () => document.getElementById('acct').scrollIntoView({ block: 'center' }));
  await p.screenshot({ path: join(SHOTS, 'account-signing-out-tr.png') });
  await p.clock.runFor(9000);
  assert.equal(await ev(p, () => Bridge.signed), true, 'still waiting at 9 s');
  const reloaded = p.waitForEvent('load');
  await p.clock.runFor(1100);
  await reloaded;
  await ready(p);
  assert.equal(await ev(p, () => Bridge.signed), false);
  assert.equal(await ev(p, () => localStorage.getItem('zuvra.__sess')), null);
  assert.deepEqual(cloud.requests().map((e) => `${e.method} ${e.path}`).filter((x) => /logout|zuvra_save/.test(x)),
    ['POST /rest/v1/rpc/zuvra_save', 'POST /auth/v1/logout'], 'one upload, one logout');
  await t.close();
});

test('creating an account whose answer is lost on the way: signed in to it, at once or by the sign-in offered beside "taken"', async () => {
  const t = await openPage(browser, { html: cloudPage(cloud), storage: seed(), test: { noTour: true }, expectErrors: NET_ERRORS });
  const p = t.page;
  await ready(p);
  await registerForm(p);
  // The account is made; its answer never comes back (the browser may send the request again
  // by itself, and hear that the name is taken).
  cloud.fault({ target: 'zuvra_register', after: true, drop: true });
  await p.locator('#authSubmit').click();
  // Without an answer the page tries the sign-in once by itself; a resend that heard "taken" is
  // no answer it can tell from another player's name, so the player is offered the sign-in.
  await until(p, () => (Bridge.signed && document.getElementById('authPanel').hidden) || !document.getElementById('authTaken').hidden);
  if (await ev(p, () => !Bridge.signed)) {
    assert.match(await ev(p, () => document.getElementById('authErr').textContent), /alınmış/);
    assert.doesNotMatch(await ev(p, () => document.getElementById('authErr').textContent), /Başka bir ad/, 'it may be this very account');
    assert.equal(cloud.requests('POST /auth/v1/token?grant_type=password').length, 0);
    await p.locator('#authTaken').click();
    await until(p, () => Bridge.signed && document.getElementById('authPanel').hidden);
  }
  assert.equal(await ev(p, () => JSON.parse(localStorage.getItem('zuvra.__sess')).user.id), cloud.account('deniz').id);
  assert.equal(cloud.requests('POST /auth/v1/token?grant_type=password').length, 1);
  await t.close();
});

test('a name another player owns: the refusal with a sign-in beside it, and only that signs in', async () => {
  // The other player even has the password this player types.
  cloud.seed([{ username: 'deniz', password: 'secret1', name: 'Başkası' }]);
  const t = await openPage(browser, { html: cloudPage(cloud), storage: seed({ 'zuvra.best4.n': '321' }), test: { noTour: true }, expectErrors: NET_ERRORS });
  const p = t.page;
  await ready(p);
  await registerForm(p);
  await p.locator('#authSubmit').click();
  const taken = p.locator('#authTaken');
  await taken.waitFor({ state: 'visible' });
  assert.equal(await p.locator('#authErr').textContent(), 'Bu kullanıcı adı alınmış. Hesap seninse bu adla giriş yap.');
  assert.equal(await taken.textContent(), 'Bu adla giriş yap');
  assert.equal(await ev(p, () => Bridge.signed), false);
  assert.deepEqual(cloud.requests('POST /auth/v1/token').concat(cloud.requests('zuvra_save')), [], 'no sign-in, nothing uploaded');
  mkdirSync(SHOTS, { recursive: true });
  await p.screenshot({ path: join(SHOTS, 'account-name-taken-tr.png') });
  // Another password typed: the offer was for the one tried.
  await p.locator('#authPass').fill('secret2');
  assert.equal(await taken.isHidden(), true);
  await p.locator('#authPass').fill('secret1');
  await p.locator('#authSubmit').click();
  await taken.waitFor({ state: 'visible' });
  await taken.click();
  await until(p, () => Bridge.signed && document.getElementById('authPanel').hidden);
  assert.equal(cloud.requests('POST /auth/v1/token?grant_type=password').length, 1, 'the ordinary sign-in, once asked');
  assert.equal(await ev(p, () => JSON.parse(localStorage.getItem('zuvra.__sess')).user.id), cloud.account('deniz').id);
  await t.close();
});

test('the kept copy\'s notice brings it back: the newest progress, uploaded, and said after the reload', async () => {
  const t = await cloudCopyOverUnsent();
  await until(t.page, () => !document.getElementById('splash') && Bridge.acct !== null);
  assert.equal(await ev(t.page, () => localStorage.getItem('zuvra.best4.n')), '4000');
  const notice = t.page.locator('#acctNote');
  mkdirSync(SHOTS, { recursive: true });
  await t.page.screenshot({ path: join(SHOTS, 'cloud-copy-kept-tr.png') });
  await Promise.all([t.page.waitForEvent('load'), notice.locator('.acctnoteact').click()]);
  await ready(t.page);
  assert.equal(await ev(t.page, () => localStorage.getItem('zuvra.best4.n')), '120');
  assert.equal(await ev(t.page, () => localStorage.getItem('zuvra.__kept')), null, 'brought back, it is gone');
  assert.equal(await notice.locator('p').textContent(), 'Saklanan ilerlemen geri geldi.');
  assert.equal(await notice.locator('.acctnoteact').count(), 0);
  const snap = cloud.account('deniz').player.snapshot;
  assert.equal(snap['zuvra.best4.n'], '120', 'it went up');
  assert.ok(Number(snap['zuvra.__at']) > 900, 'as the newest copy');
  await t.close();
});

// The kept copy's notice with its action, and a taken name with the sign-in beside it.
const KEPT_TEXTS = {
  tr: { note: ['Çıkış yapıldı ama son değişikliklerin sunucuya ulaşmadı.', 'Geri getir', 'Anladım'],
    taken: ['Bu kullanıcı adı alınmış. Hesap seninse bu adla giriş yap.', 'Bu adla giriş yap', 'Hesap oluştur'] },
  en: { note: ['You\'re signed out, but your latest changes didn\'t reach the server.', 'Bring back', 'Got it'],
    taken: ['That user name is taken. If the account is yours, sign in with this name.', 'Sign in with this name', 'Create account'] },
};

test('screenshots of the kept copy\'s notice and of a taken name in both languages: whole, apart and inside the window', async () => {
  mkdirSync(SHOTS, { recursive: true });
  for (const lang of ['tr', 'en']) {
    cloud.reset();
    cloud.seed([{ username: 'deniz', password: 'secret1' }]);
    const kept = { v: 1, t: Date.now(), why: 'signout', note: true, uid: cloud.account('deniz').id, at: 9, data: { 'zuvra.best4.n': '1' } };
    const t = await openPage(browser, { html: cloudPage(cloud), storage: returningPlayer(lang, { 'zuvrad.seen': '1', 'zuvra.__kept': kept }), test: { noTour: true }, expectErrors: NET_ERRORS });
    const p = t.page;
    await ready(p);
    await until(p, () => !document.getElementById('splash'));
    await assertLayout(p, '#acctNote', { texts: KEPT_TEXTS[lang].note, what: `the kept copy's notice (${lang})` });
    await p.screenshot({ path: join(SHOTS, `cloud-kept-notice-${lang}.png`) });
    await p.locator('#acctNote .acctnoteok').click();
    await registerForm(p);
    await p.locator('#authSubmit').click();
    await p.locator('#authTaken').waitFor({ state: 'visible' });
    await assertLayout(p, '#authPanel', { texts: KEPT_TEXTS[lang].taken, what: `a taken name (${lang})` });
    await p.screenshot({ path: join(SHOTS, `account-name-taken-${lang}.png`) });
    await t.close();
  }
});

// A kept copy in the account box while it is kept: why, when and how long it stays, with its action.
const KEPT_ROWS = {
  tr: ['Saklanan ilerleme', 'Çıkış yapılırken gönderilemeyen', '1 gün daha saklanır', 'Geri getir', 'Saklanan ilerleme', 'Başka bir cihazdaki ilerlemen yüklenmeden önce', '30 gün daha saklanır'],
  en: ['Kept progress', 'Not sent when you signed out', 'kept 1 more day', 'Bring back', 'Kept progress', 'From before your progress from another device was loaded', 'kept 30 more days'],
};

test('kept copies in the account box for their 30 days, each with its own action: in both languages', async () => {
  mkdirSync(SHOTS, { recursive: true });
  const day = 86400000;
  for (const lang of ['tr', 'en']) {
    cloud.reset();
    cloud.seed([{ username: 'deniz', password: 'secret1' }]);
    const uid = cloud.account('deniz').id;
    const now = Date.now();
    // Told long ago (no notice now): the newest copy, and one from 29 days and a half ago inside it.
    const kept = { v: 1, t: now - 3600000, why: 'cloud', uid, at: 9, data: { 'zuvra.best4.n': '2' },
      older: [{ v: 1, t: now - 29.5 * day, why: 'signout', uid, at: 5, data: { 'zuvra.best4.n': '1' } }] };
    const t = await openPage(browser, { html: cloudPage(cloud), storage: returningPlayer(lang, { 'zuvrad.seen': '1', 'zuvra.__kept': kept }), test: { noTour: true }, expectErrors: NET_ERRORS });
    const p = t.page;
    await ready(p);
    await until(p, () => !document.getElementById('splash'));
    assert.equal(await p.locator('#acctNote').count(), 0, 'told before');
    await ev(p, () => openSettings());
    await until(p, () => document.querySelectorAll('#keptRows [data-kept]').length === 2);
    await p.locator('#keptRows').scrollIntoViewIfNeeded();
    const lines = await p.locator('#keptRows .sub').allTextContents();
    assert.match(lines[1], lang === 'tr' ? /^Çıkış yapılırken gönderilemeyen · \d+ \S+ \d+:\d\d · 1 gün daha saklanır$/ : /^Not sent when you signed out · \S+ \d+ at \d+:\d\d (AM|PM) · kept 1 more day$/, lines[1]);
    await assertLayout(p, '#settingsPanel', { texts: KEPT_ROWS[lang].filter((x, i) => i !== 4), what: `kept copies in the account box (${lang})` });
    await p.screenshot({ path: join(SHOTS, `account-kept-${lang}.png`) });
    if (lang === 'tr') {
      // The older one, signed out: it comes back at that account's next sign-in here.
      await p.locator('#keptRows [data-kept="1"]').click();
      await until(p, () => !document.getElementById('authPanel').hidden);
      assert.equal(await p.locator('#acctNote p').textContent(), 'Aynı hesapla giriş yapınca saklanan ilerlemen geri gelir.');
      const rec = await ev(p, () => JSON.parse(localStorage.getItem('zuvra.__kept')));
      assert.deepEqual([rec.want, rec.older[0].want], [undefined, true], 'that copy, not the newest');
    }
    await t.close();
  }
});
