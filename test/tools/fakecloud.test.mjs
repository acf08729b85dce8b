// The loopback test back-end speaks the protocol strictly, so a page that strays fails its tests.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startFakeCloud } from '../fakecloud/server.mjs';

let cloud;
before(async () => { cloud = await startFakeCloud(); });
after(() => cloud.close());
beforeEach(() => cloud.reset());

const KEY = 'test-publishable-key';
async function call(path, { body, headers = {}, method = 'POST', key = KEY } = {}) {
  const h = { 'content-type': 'application/json', ...headers };
  if (key) h.apikey = key;
  const r = await fetch(cloud.url + path, { method, headers: h, body: body === undefined ? undefined : JSON.stringify(body), redirect: 'manual' });
  const text = await r.text();
  let json = null;
  try { json = text ? JSON.parse(text) : null; } catch { json = text; }
  return { status: r.status, json, headers: r.headers };
}
const signIn = async () => {
  cloud.seed([{ username: 'deniz', password: 'secret1' }]);
  return (await call('/auth/v1/token?grant_type=password', { body: { email: 'deniz@players.zuvra.invalid', password: 'secret1' } })).json;
};

test('CORS on every answer, 204 to preflights', async () => {
  const pre = await fetch(`${cloud.url}/rest/v1/rpc/zuvra_link`, {
    method: 'OPTIONS', headers: { origin: 'http://127.0.0.1:9', 'access-control-request-method': 'POST', 'access-control-request-headers': 'apikey,authorization,content-type' },
  });
  assert.equal(pre.status, 204);
  assert.equal(pre.headers.get('access-control-allow-origin'), 'http://127.0.0.1:9');
  assert.match(pre.headers.get('access-control-allow-headers'), /apikey.*authorization.*content-type/);
  for (const r of [await call('/rest/v1/rpc/nothing', { body: {}, headers: { origin: 'zuvra://app' } }), await call('/auth/v1/user', { method: 'GET', body: undefined, key: '', headers: { origin: 'zuvra://app' } })]) {
    assert.equal(r.headers.get('access-control-allow-origin'), 'zuvra://app', String(r.status));
  }
});

test('refusals: the key, the token, the function and its arguments', async () => {
  const s = await signIn();
  const bearer = { authorization: `Bearer ${s.access_token}` };
  const cases = [
    [call('/rest/v1/rpc/zuvra_is_admin', { body: {}, key: '' }), 401, /No API key/],
    [call('/rest/v1/rpc/zuvra_is_admin', { body: {}, key: 'other' }), 401, /Invalid API key/],
    [call('/rest/v1/rpc/zuvra_is_admin', { body: {}, headers: { authorization: `Bearer ${KEY}` } }), 401, /publishable key is not a token/],
    [call('/rest/v1/rpc/zuvra_is_admin', { body: {} }), 401, /not_signed_in/],
    [call('/rest/v1/rpc/zuvra_nothing', { body: {}, headers: bearer }), 404, /PGRST202|Could not find the function/],
    [call('/rest/v1/rpc/zuvra_is_admin', { body: { p_extra: 1 }, headers: bearer }), 404, /Could not find the function public\.zuvra_is_admin\(p_extra\)/],
    [call('/rest/v1/rpc/zuvra_save', { body: { p_data: {} }, headers: bearer }), 404, /zuvra_save/],
    [call('/rest/v1/rpc/zuvra_is_admin', { body: {}, headers: { ...bearer, 'content-type': 'text/plain' } }), 415, /Content-Type/],
    [call('/auth/v1/token?grant_type=password', { body: { email: 'deniz@players.zuvra.invalid', password: 'nope' } }), 400, /Invalid login credentials/],
    [call('/rest/v1/rpc/zuvra_register', { body: { p_username: 'deniz', p_password: 'secret1' } }), 400, /username_taken/],
  ];
  for (const [p, status, re] of cases) {
    const r = await p;
    assert.equal(r.status, status, JSON.stringify(r.json));
    assert.match(JSON.stringify(r.json), re);
  }
  assert.equal((await call('/rest/v1/rpc/zuvra_is_admin', { body: {}, headers: bearer })).json, false);
});

test('sessions: single-use refresh tokens, expiry on the fake clock, logout ends them all', async () => {
  cloud.configure({ refreshReuseMs: 0 });
  const s = await signIn();
  const r1 = await call('/auth/v1/token?grant_type=refresh_token', { body: { refresh_token: s.refresh_token } });
  assert.equal(r1.status, 200);
  assert.notEqual(r1.json.refresh_token, s.refresh_token);
  const r2 = await call('/auth/v1/token?grant_type=refresh_token', { body: { refresh_token: s.refresh_token } });
  assert.deepEqual([r2.status, r2.json.error], [400, 'invalid_grant']);
  cloud.setClock({ skew: 3601 * 1000 });
  const late = await call('/auth/v1/user', { method: 'GET', headers: { authorization: `Bearer ${r1.json.access_token}` } });
  assert.deepEqual([late.status, late.json.error], [401, 'bad_jwt']);
  cloud.setClock({ skew: 0 });
  const ok = await call('/auth/v1/user', { method: 'GET', headers: { authorization: `Bearer ${r1.json.access_token}` } });
  assert.equal(ok.json.id, cloud.account('deniz').id);
  assert.equal((await call('/auth/v1/logout', { body: {}, headers: { authorization: `Bearer ${r1.json.access_token}` } })).status, 204);
  for (const t of [s.access_token, r1.json.access_token]) {
    assert.equal((await call('/auth/v1/user', { method: 'GET', headers: { authorization: `Bearer ${t}` } })).status, 401);
  }
});

test('refresh tokens: within the reuse window a spent one answers with the newest live session it started; reset brings the window back', async () => {
  const s = await signIn();
  const refresh = (t) => call('/auth/v1/token?grant_type=refresh_token', { body: { refresh_token: t } });
  const r1 = await refresh(s.refresh_token);
  const again = await refresh(s.refresh_token);
  assert.deepEqual([again.status, again.json.refresh_token, again.json.access_token], [200, r1.json.refresh_token, r1.json.access_token]);
  const r3 = await refresh(r1.json.refresh_token);
  assert.equal((await refresh(s.refresh_token)).json.refresh_token, r3.json.refresh_token, 'down the chain');
  cloud.setClock({ skew: 10001 });
  const late = await refresh(s.refresh_token);
  assert.deepEqual([late.status, late.json.error_description], [400, 'Invalid Refresh Token: Already Used']);
  cloud.setClock({ skew: 0 });
  assert.equal((await call('/auth/v1/logout', { body: {}, headers: { authorization: `Bearer ${r3.json.access_token}` } })).status, 204);
  assert.equal((await refresh(r1.json.refresh_token)).status, 400, 'no reuse of a session that ended');
  cloud.configure({ refreshReuseMs: 0 });
  cloud.reset();
  assert.equal(cloud.opts.refreshReuseMs, 10000);
});

test('the authorize redirect returns tokens or an error in the fragment, only to allowed addresses', async () => {
  const back = 'http://127.0.0.1:5/p1/index.html';
  const go = (to = back) => fetch(`${cloud.url}/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent(to)}`, { redirect: 'manual' });
  cloud.googleNextSignIn({ sub: 'g-1', email: 'g1@example.test' });
  const ok = await go();
  assert.equal(ok.status, 302);
  const u = new URL(ok.headers.get('location'));
  assert.equal(u.origin + u.pathname, back);
  const h = new URLSearchParams(u.hash.slice(1));
  assert.deepEqual([...h.keys()].sort(), ['access_token', 'expires_at', 'expires_in', 'provider_token', 'refresh_token', 'token_type']);
  const who = await call('/auth/v1/user', { method: 'GET', headers: { authorization: `Bearer ${h.get('access_token')}` } });
  assert.equal(who.json.email, 'g1@example.test');
  const none = new URL((await go()).headers.get('location'));
  assert.equal(new URLSearchParams(none.hash.slice(1)).get('error'), 'access_denied');
  assert.equal((await go('https://evil.example/')).status, 400);
});

test('faults: N calls of a name, a delay, a dropped connection; the log records what came', async () => {
  const s = await signIn();
  const bearer = { authorization: `Bearer ${s.access_token}` };
  cloud.clearLog();
  cloud.fault({ target: 'zuvra_is_admin', times: 2, status: 503, message: 'down' });
  cloud.fault({ target: 'auth:user', status: 401, field: 'msg', message: 'who?' });
  const a = [await call('/rest/v1/rpc/zuvra_is_admin', { body: {}, headers: bearer }), await call('/rest/v1/rpc/zuvra_is_admin', { body: {}, headers: bearer }), await call('/rest/v1/rpc/zuvra_is_admin', { body: {}, headers: bearer })];
  assert.deepEqual(a.map((r) => r.status), [503, 503, 200]);
  assert.deepEqual(a[0].json, { message: 'down' });
  assert.deepEqual((await call('/auth/v1/user', { method: 'GET', headers: bearer })).json, { msg: 'who?' });
  cloud.fault({ target: 'zuvra_is_admin', drop: true });
  await assert.rejects(call('/rest/v1/rpc/zuvra_is_admin', { body: {}, headers: bearer }));
  cloud.fault({ target: 'zuvra_is_admin', delay: 150 });
  const t0 = Date.now();
  assert.equal((await call('/rest/v1/rpc/zuvra_is_admin', { body: {}, headers: bearer })).status, 200);
  assert.ok(Date.now() - t0 >= 140);
  const log = await (await fetch(`${cloud.url}/__test/log`)).json();
  assert.deepEqual(log.map((e) => e.status), [503, 503, 200, 401, 'dropped', 200]);
  assert.equal(log[0].headers.authorization, bearer.authorization);
  assert.deepEqual(log[0].body, {});
  assert.ok(log.every((e) => typeof e.time === 'number'));
});

test('faults after the call: the work is done, only its answer is lost, replaced or late', async () => {
  const register = (name) => call('/rest/v1/rpc/zuvra_register', { body: { p_username: name, p_password: 'secret1' } });
  cloud.fault({ target: 'zuvra_register', after: true, drop: true });
  await assert.rejects(register('ada'));
  assert.ok(cloud.account('ada'), 'the account was made');
  cloud.fault({ target: 'zuvra_register', after: true, status: 400, message: 'username_taken' });
  assert.deepEqual(await register('eda').then((r) => [r.status, r.json]), [400, { message: 'username_taken' }]);
  assert.ok(cloud.account('eda'));
  // Only a delay: the call's own answer, that much later; a refusal stays a refusal.
  cloud.fault({ target: 'zuvra_register', after: true, delay: 150, times: 2 });
  const t0 = Date.now();
  assert.deepEqual(await register('ida').then((r) => [r.status, r.json]), [200, { ok: true }]);
  assert.ok(Date.now() - t0 >= 140);
  assert.deepEqual(await register('ida').then((r) => [r.status, r.json.message]), [400, 'username_taken']);
  assert.deepEqual(cloud.requests('zuvra_register').map((e) => e.status), ['dropped', 400, 200, 400]);
});

test('the control API over HTTP: seed, session, faults, clock; areas load from their folder', async () => {
  const post = async (p, body) => (await fetch(`${cloud.url}/__test/${p}`, { method: 'POST', body: JSON.stringify(body) })).json();
  const [acct] = await post('seed', { accounts: [{ username: 'ece', password: 'secret1', snapshot: { 'zuvra.__at': '5' } }] });
  assert.equal(acct.username, 'ece');
  assert.equal(acct.password, undefined);
  const s = await post('session', { account: 'ece', expiresIn: 60 });
  assert.equal(s.record.user.id, acct.id);
  const link = await call('/rest/v1/rpc/zuvra_link', { body: { p_name: 'Ece', p_avatar: 1, p_trophies: 0 }, headers: { authorization: `Bearer ${s.access_token}` } });
  assert.deepEqual(link.json.data, { 'zuvra.__at': '5' });
  await post('fault', { target: '*', status: 500 });
  assert.equal((await call('/rest/v1/rpc/zuvra_is_admin', { body: {} })).status, 500);
  assert.equal((await post('clock', { skew: 1000 })).skew, 1000);
  assert.equal((await fetch(`${cloud.url}/__test/nothing`)).status, 404);

  const dir = mkdtempSync(join(tmpdir(), 'fake-areas-'));
  writeFileSync(join(dir, 'echo.mjs'), "export default (cloud) => { cloud.rpc('zz_echo', { auth: 'any', args: ['p_x'] }, (a) => ({ x: a.p_x })); cloud.control('GET', 'echo/count', () => ({ n: 1 })); };\n");
  const other = await startFakeCloud({ areas: dir });
  try {
    const r = await fetch(`${other.url}/rest/v1/rpc/zz_echo`, { method: 'POST', headers: { apikey: KEY, 'content-type': 'application/json' }, body: '{"p_x":3}' });
    assert.deepEqual(await r.json(), { x: 3 });
    assert.deepEqual(await (await fetch(`${other.url}/__test/echo/count`)).json(), { n: 1 });
  } finally {
    await other.close();
  }
});
