// The page's half of the desktop sign-in against the loopback test back-end: the desktop page
// starting sign_in and taking the tokens the shell hands it, and the browser copy's "?desk=" start
// and hand-off to the program's listener.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeCloud, signedIn } from '../../lib/cloud.mjs';
import { makeClient, fakeClock } from '../cloud/client-kit.mjs';

let cloud;
before(async () => { cloud = await startFakeCloud(); });
after(() => cloud.close());
beforeEach(() => cloud.reset());

const FILES = ['page/signin/desk.js'];
const NONCE = 'ab'.repeat(32);
const paths = () => cloud.requests().map((e) => `${e.method} ${e.path}`);

// The desktop shell: DESK answers sign_in as told.
function desktop(answer = () => Promise.resolve(null)) {
  const calls = [];
  return { calls, DESK: (cmd, args) => { calls.push([cmd, args]); return answer(cmd); } };
}

// A plain browser at this address: the location and history the page may change.
function browserAt(url) {
  const u = new URL(url);
  const loc = {
    search: u.search, hash: u.hash, pathname: u.pathname, origin: u.origin,
    assigned: [], replaced: [],
    assign(x) { this.assigned.push(x); },
    replace(x) { this.replaced.push(x); },
    reload() {},
  };
  const hist = {
    state: null, paths: [],
    replaceState(s, title, p) {
      this.paths.push(p);
      const v = new URL(p, u.origin);
      Object.assign(loc, { search: v.search, hash: v.hash, pathname: v.pathname });
    },
  };
  return { DESK: null, HOST_LOC: loc, HOST_HIST: hist };
}

async function client(opts) {
  const c = makeClient(cloud, { files: FILES, ...opts }).start();
  await c.settle();
  return c;
}

test('desktop: sign-in starts the command and says what to do; a refusal says why', async () => {
  const cases = [
    [() => Promise.resolve(null), "Tarayıcıda Google ile giriş yap, sonra ZÜVRA'ya dön."],
    [() => Promise.reject('config'), 'Google girişi bu sürümde ayarlanmadı.'],
    [() => Promise.reject('bind: Address already in use'), 'Giriş başlatılamadı.'],
  ];
  for (const [answer, said] of cases) {
    const host = desktop(answer);
    const c = await client({ globals: { DESK: host.DESK } });
    c.api.signIn();
    c.api.signIn(); // not blocked: a second press starts a new listener
    await c.settle();
    assert.deepEqual(host.calls.map((x) => x[0]), ['sign_in', 'sign_in']);
    assert.equal(c.api.msg, said);
    assert.equal(c.api.busy, false);
  }
  assert.deepEqual(paths(), [], 'nothing reaches the back-end before the tokens');
});

test('desktop: the tokens from the listener sign the page in; without an expiry the session lasts an hour', async () => {
  const [acct] = cloud.seed([{ username: 'deniz', password: 'secret1', name: 'Deniz' }]);
  const s = cloud.session(acct.id);
  const clock = fakeClock();
  const c = await client({ clock, globals: desktop() });
  await c.page.run('window.zuvraDeskAuth')({ access_token: s.access_token, refresh_token: s.refresh_token, expires_at: '' });
  await c.settle();
  assert.equal(c.api.signed, true);
  assert.equal(c.api.msg, '');
  const rec = c.json('zuvra.__sess');
  assert.equal(rec.access_token, s.access_token);
  assert.equal(rec.user.id, acct.id);
  assert.equal(rec.expires_at, Math.floor(clock.now() / 1000) + 3600);
  assert.deepEqual(paths().slice(0, 2), ['GET /auth/v1/user', 'POST /rest/v1/rpc/zuvra_link']);

  // Tokens the back-end does not know: nothing is kept.
  cloud.clearLog();
  const d = await client({ globals: desktop() });
  await d.page.run('window.zuvraDeskAuth')({ access_token: 'not-a-session', refresh_token: 'x', expires_at: '1' });
  await d.settle();
  assert.equal(d.api.signed, false);
  assert.equal(d.get('zuvra.__sess'), null);
  assert.equal(d.api.msg, 'Giriş tamamlanamadı.');
  // An empty call only clears the hint.
  d.api.signIn();
  await d.settle();
  await d.page.run('window.zuvraDeskAuth')({});
  assert.equal(d.api.msg, '');
});

test('desktop: adding Google to a user-name account goes through the browser too', async () => {
  const [acct] = cloud.seed([{ username: 'deniz', password: 'secret1', name: 'Deniz' }]);
  const [g] = cloud.seed([{ google: { sub: 'g-7', email: 'deniz@example.test' } }]);
  const host = desktop();
  const c = await client({ storage: signedIn(cloud, 'deniz'), globals: { DESK: host.DESK } });
  assert.equal(await c.api.linkGoogle(), true);
  await c.settle();
  assert.deepEqual(host.calls.map((x) => x[0]), ['sign_in']);
  assert.equal(c.api.busy, true, 'waiting for the browser');

  const google = cloud.session(g.id);
  await c.page.run('window.zuvraDeskAuth')({ access_token: google.access_token, refresh_token: google.refresh_token, expires_at: String(google.expires_at) });
  await c.settle();
  assert.equal(c.api.busy, false);
  assert.equal(c.api.msg, 'Google hesabın bağlandı. Artık Google ile de giriş yapabilirsin.');
  assert.equal(cloud.account(acct.id).google.sub, 'g-7');
  assert.equal(c.json('zuvra.__sess').user.id, acct.id, 'the account keeps its own session');
  assert.equal(c.get('zuvra.__link'), null);

  // A refused command or an empty hand-off ends a pending link and brings the session back.
  for (const [answer, tokens, said] of [[() => Promise.reject('x'), null, 'Giriş başlatılamadı.'], [() => Promise.resolve(null), {}, '']]) {
    cloud.seed([{ username: 'ece', password: 'secret1', name: 'Ece' }]);
    const e = await client({ storage: signedIn(cloud, 'ece'), globals: { DESK: desktop(answer).DESK } });
    const before = e.get('zuvra.__sess');
    await e.api.linkGoogle();
    await e.settle();
    if (tokens) await e.page.run('window.zuvraDeskAuth')(tokens);
    assert.equal(e.api.busy, false);
    assert.equal(e.api.msg, said);
    assert.equal(e.get('zuvra.__sess'), before);
    assert.equal(e.get('zuvra.__link'), null);
    cloud.removeAccount(cloud.account('ece'));
  }
});

test('browser copy: "?desk=" leaves for Google at once, only with a well-formed value and outside the shell', async () => {
  const clock = fakeClock();
  const host = browserAt(`http://127.0.0.1:4321/oyna/?desk=54321.${NONCE}&x=1#y`);
  const c = await client({ clock, globals: host });
  assert.deepEqual(c.json('zuvrad.deskauth'), { k: `54321.${NONCE}`, t: clock.now() });
  assert.deepEqual(host.HOST_HIST.paths, ['/oyna/']);
  assert.deepEqual(host.HOST_LOC.assigned, [`${cloud.url}/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent('http://127.0.0.1:4321/oyna/')}`]);
  assert.equal(c.api.msg, 'Bilgisayardaki ZÜVRA için Google ile giriş yapılıyor…');

  const plain = [
    [`?desk=543.${NONCE}`, browserAt],
    [`?desk=543210.${NONCE}`, browserAt],
    [`?desk=54321.${NONCE.slice(0, 31)}`, browserAt],
    [`?desk=54321.${NONCE}z`, browserAt],
    [`?desk=54321.${NONCE.slice(0, 40)}-x`, browserAt],
    [`?desk=54321.${NONCE}`, (u) => ({ ...browserAt(u), DESK: desktop().DESK })],
  ];
  for (const [q, make] of plain) {
    const h = make(`http://127.0.0.1:4321/oyna/${q}`);
    const p = await client({ globals: h });
    assert.deepEqual(h.HOST_LOC.assigned, [], q);
    assert.equal(p.get('zuvrad.deskauth'), null, q);
  }
});

test('browser copy: the return from Google goes to the listener, with the expiry it was given or one worked out', async () => {
  const clock = fakeClock(1_800_000_000_000);
  const nowS = 1_800_000_000;
  const cases = [
    ['access_token=a.b-c&refresh_token=r+1&expires_at=1800003600&expires_in=50', '1800003600', 'r 1'],
    ['access_token=a.b-c&refresh_token=r&expires_in=7200', String(nowS + 7200), 'r'],
    ['access_token=a.b-c&refresh_token=r', String(nowS + 3600), 'r'],
    ['access_token=a.b-c&expires_at=&expires_in=zz', String(nowS + 3600), ''],
  ];
  for (const [frag, expires, refresh] of cases) {
    const host = browserAt(`http://127.0.0.1:4321/oyna/?lang=en#${frag}`);
    const c = await client({ clock, globals: host, storage: { 'zuvrad.deskauth': { k: `54321.${NONCE}`, t: clock.now() - 899_000 } } });
    assert.equal(host.HOST_LOC.replaced.length, 1, frag);
    const to = new URL(host.HOST_LOC.replaced[0]);
    assert.equal(`${to.origin}${to.pathname}`, 'http://127.0.0.1:54321/cb');
    const sent = new URLSearchParams(to.hash.slice(1));
    assert.deepEqual([...sent.keys()], ['n', 'access_token', 'refresh_token', 'expires_at']);
    assert.deepEqual(Object.fromEntries(sent), { n: NONCE, access_token: 'a.b-c', refresh_token: refresh, expires_at: expires });
    assert.deepEqual(host.HOST_HIST.paths, ['/oyna/?lang=en'], 'the tokens leave the address');
    assert.equal(c.get('zuvrad.deskauth'), null);
    assert.equal(c.get('zuvra.__sess'), null, 'the browser copy keeps no session');
    assert.equal(c.api.msg, 'Giriş tamamlandı. Bilgisayardaki ZÜVRA uygulamasına dönülüyor…');
  }
  assert.deepEqual(paths(), [], 'the browser copy asks the back-end nothing');
});

test('browser copy: a hand-off marker counts for 15 minutes; an older one lets no foreign tokens in and is removed', async () => {
  // The tokens of someone else's account, sent in a link after the visitor abandoned a "?desk=" start.
  const [acct] = cloud.seed([{ username: 'mallory', password: 'secret1', name: 'Mallory' }]);
  const s = cloud.session(acct.id);
  const clock = fakeClock();
  const min = 60000;
  const cases = [
    ['14 minutes', 14 * min, true],
    ['16 minutes', 16 * min, false],
    ['30 days', 30 * 1440 * min, false],
    ['stamped an hour ahead', -60 * min, false],
  ];
  for (const [name, age, handsOff] of cases) {
    cloud.clearLog();
    const host = browserAt(`http://127.0.0.1:4321/oyna/?lang=en#access_token=${s.access_token}&refresh_token=${s.refresh_token}&expires_in=3600`);
    const c = await client({ clock, globals: host, storage: { 'zuvrad.deskauth': { k: `54321.${NONCE}`, t: clock.now() - age } } });
    await c.settle();
    assert.equal(host.HOST_LOC.replaced.length, handsOff ? 1 : 0, name);
    if (handsOff) assert.match(host.HOST_LOC.replaced[0], /^http:\/\/127\.0\.0\.1:54321\/cb#n=/, name);
    assert.deepEqual(paths(), [], `${name}: nothing is asked of the back-end`);
    assert.equal(c.api.signed, false, name);
    assert.equal(c.get('zuvra.__sess'), null, name);
    assert.equal(host.HOST_LOC.hash, '', `${name}: the fragment is gone from the address`);
    assert.equal(c.get('zuvrad.deskauth'), null, `${name}: the marker is used or removed`);
  }
  // An expired marker goes at the next start even without a return from Google.
  const plain = await client({ clock, globals: browserAt('http://127.0.0.1:4321/oyna/'), storage: { 'zuvrad.deskauth': { k: `54321.${NONCE}`, t: clock.now() - 16 * min } } });
  assert.equal(plain.get('zuvrad.deskauth'), null);
  // Within the hour of this browser's own sign-in the same late return signs it in.
  const own = browserAt(`http://127.0.0.1:4321/oyna/#access_token=${s.access_token}&refresh_token=${s.refresh_token}&expires_in=3600`);
  const o = await client({ clock, globals: own, storage: { 'zuvrad.deskauth': { k: `54321.${NONCE}`, t: clock.now() - 16 * min }, 'zuvrad.gsignin': { t: clock.now() - min } } });
  await o.settle();
  assert.equal(o.api.signed, true);
  assert.equal(o.json('zuvra.__sess').user.id, acct.id);
  assert.equal(o.get('zuvrad.deskauth'), null);
});

test('browser copy: a failed return forgets the hand-off', async () => {
  const err = browserAt('http://127.0.0.1:4321/oyna/#error=access_denied&error_description=no');
  const e = await client({ globals: err, storage: { 'zuvrad.deskauth': { k: `54321.${NONCE}`, t: Date.now() } } });
  assert.equal(e.get('zuvrad.deskauth'), null);
  assert.deepEqual(err.HOST_LOC.replaced, []);
  assert.equal(e.api.msg, 'Google girişi iptal edildi ya da başarısız oldu.');
});
