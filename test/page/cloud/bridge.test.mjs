// The back-end client's transport and session against the loopback test back-end.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeCloud, signedIn } from '../../lib/cloud.mjs';
import { loadPage } from '../../lib/page-vm.mjs';
import { makeClient, turkish, CLIENT_FILES } from './client-kit.mjs';

let cloud;
before(async () => { cloud = await startFakeCloud(); });
after(() => cloud.close());
beforeEach(() => cloud.reset());

// A client whose start-up link has run, with the log emptied after it.
async function started(opts) {
  const c = makeClient(cloud, opts).start();
  await c.settle();
  cloud.clearLog();
  return c;
}

const paths = () => cloud.requests().map((e) => `${e.method} ${e.path}`);
const rpcPath = (name) => `POST /rest/v1/rpc/${name}`;
const REFRESH = 'POST /auth/v1/token?grant_type=refresh_token';

test('user names: the rule, and what the field makes of what is typed', () => {
  const p = loadPage({ scripts: ['settings'], files: CLIENT_FILES, globals: { __t: turkish } });
  const cases = [
    ['ab', false], ['a..b', false], ['.ab', false], ['ab.', false], ['a.b', true], ['___', true],
    ['abcdefghijklmnop', true], ['abcdefghijklmnopq', false], [' Deniz_1 ', true], ['deni z', false],
    ['İrem', false], ['ırmak', false], ['a-b', false],
  ];
  for (const [name, ok] of cases) assert.equal(p.run(`brValidUser(${JSON.stringify(name)})`), ok, name);
  assert.equal(p.run("brNormUser(' DeNiZ ')"), 'deniz');
});

test('failure messages: the first of the answer fields, and the texts the player reads', () => {
  const p = loadPage({ scripts: ['settings'], files: CLIENT_FILES, globals: { __t: turkish } });
  const msg = [
    [{ message: 'm', msg: 'x', error_description: 'd', error: 'e' }, 'm'],
    [{ msg: 'x', error_description: 'd', error: 'e' }, 'x'],
    [{ error_description: 'd', error: 'e' }, 'd'],
    [{ error: 'e' }, 'e'],
    [{ message: '' }, 'HTTP 503'],
    [null, 'HTTP 503'],
  ];
  for (const [body, want] of msg) assert.equal(p.run(`brMessage(${JSON.stringify(body)}, 503)`), want);
  const c = makeClient(cloud).start();
  const text = (message, status) => c.br.errText(Object.assign(new Error(message), status === undefined ? {} : { status }));
  assert.equal(text('username_taken', 400), 'Bu kullanıcı adı alınmış. Başka bir ad dene.');
  assert.equal(text('Invalid login credentials', 400), 'Kullanıcı adı ya da şifre yanlış.');
  assert.equal(text('x bad_username, bad_password', 400), 'Kullanıcı adı 3–16 karakter olmalı: küçük harf, rakam, _ ve . kullanılabilir.');
  assert.equal(text('network'), 'Sunucuya bağlanılamadı. İnternet bağlantını kontrol et.');
  assert.equal(text('something odd', 500), 'something odd');
});

test('answer readers: rows, snapshots and times in either form', () => {
  const p = loadPage({ scripts: ['settings'], files: ['page/screens/base/dom.js', 'page/cloud/answers.js'] });
  const j = (code) => p.json(code);
  assert.deepEqual(j('cloudRow({ id: 1 })'), { id: 1 });
  assert.deepEqual(j('cloudRow([{ id: 1 }])'), { id: 1 });
  assert.equal(j('cloudRow([])'), null);
  assert.equal(j('cloudRow("x")'), null);
  assert.deepEqual(j('cloudData({ "zuvra.a": "1" })'), { 'zuvra.a': '1' });
  assert.deepEqual(j('cloudData(\'{"zuvra.a":"1"}\')'), { 'zuvra.a': '1' });
  for (const none of ['{}', '""', "'{}'", "'not json'", 'null', '[]', "'[1]'"]) assert.equal(j(`cloudData(${none})`), null, none);
  assert.equal(j('cloudMs(1700000000000)'), 1700000000000);
  assert.equal(j('cloudMs("1700000000000")'), 1700000000000);
  assert.equal(j('cloudMs("2023-11-14T22:13:20.000Z")'), 1700000000000);
  assert.equal(j('String(cloudMs("soon"))'), 'NaN');
  assert.equal(p.run('esc(\'<b a="1">&\\\'</b>\')'), '&lt;b a=&quot;1&quot;&gt;&amp;&#39;&lt;/b&gt;');
  assert.equal(p.run('esc(null) + esc(undefined)'), '');
});

// The client as its parts make it, with the errors it reports; `extra` registers more parts first.
function assembled(extra = '') {
  const errors = [];
  const quiet = { ...console, error: (...a) => errors.push(a.map((x) => (x && x.message) || String(x)).join(' ')) };
  const c = makeClient(cloud, { globals: { console: quiet } });
  if (extra) c.page.run(extra);
  c.start();
  return { c, errors };
}

test('the client is assembled from what its parts make: every operation once, a gap or a clash is an error', async (t) => {
  await t.test('the page\'s own parts make all of it', () => {
    const { c, errors } = assembled();
    assert.deepEqual(errors, []);
    c.page.context.__br = c.br;
    assert.deepEqual(c.page.json('[...BR_OPS.filter((n) => typeof __br[n] !== "function"), ...BR_API.filter((n) => typeof Bridge[n] !== "function")]'), []);
  });
  const cases = [
    ['a part that throws', "bridgePart('broken', () => { throw new Error('boom'); })", [/part broken failed: boom/]],
    ['a part whose start throws', "bridgePart('late', () => ({ start() { throw new Error('late boom'); } }))", [/part late did not start: late boom/]],
    ['an operation made twice', "bridgePart('twice', () => ({ ops: { snapshot: () => 'mine' }, api: { touch() {} } }))", [/operation snapshot made twice \(parts uploads and twice\)/, /public operation touch made twice/]],
    ['a name the client does not have', "bridgePart('typo', () => ({ api: { tuch() {} }, ops: { movd() {} } }))", [/made public operation tuch, which the client does not have/, /made operation movd, which the client does not have/]],
    ['a hook the client does not run', "bridgePart('hooked', () => ({ hooks: { afterLnk() {} } }))", [/hook afterLnk the client does not run/]],
    ['an operation that is no function', "bridgePart('odd', () => ({ api: { render: 'x' } }))", [/public operation render of part odd is no function/]],
  ];
  for (const [name, part, want] of cases) {
    await t.test(name, () => {
      const { c, errors } = assembled(part);
      for (const re of want) assert.ok(errors.some((e) => re.test(e)), `${re} in ${JSON.stringify(errors)}`);
      assert.equal(errors.length, want.length, JSON.stringify(errors));
      // The first maker keeps its operation.
      if (name === 'an operation made twice') assert.notEqual(c.br.snapshot(), 'mine');
    });
  }
  await t.test('a hook that throws is an error, and the hooks after it still run', async () => {
    const hooks = "globalThis.heard = [];"
      + "bridgePart('h1', () => ({ hooks: { bootFirst() { throw new Error('boot boom'); }, async afterLink() { throw new Error('link boom'); } } }));"
      + "bridgePart('h2', () => ({ hooks: { bootFirst() { heard.push('boot'); return false; }, afterLink(row) { heard.push(row.id); } } }));";
    const { c, errors } = assembled(hooks);
    assert.deepEqual(errors, ['bootFirst failed: boot boom']);
    assert.deepEqual(c.page.json('heard'), ['boot']);
    await c.br.run('afterLink', { id: 'r1' });
    assert.deepEqual(errors.slice(1), ['back-end client: afterLink failed: link boom']);
    assert.deepEqual(c.page.json('heard'), ['boot', 'r1']);
  });
  await t.test('a part missing leaves its operations unmade, and says which', () => {
    const errors = [];
    const quiet = { ...console, error: (...a) => errors.push(a.join(' ')) };
    const c = makeClient(cloud, { globals: { console: quiet } });
    c.page.run("var uploads = BR_PARTS.splice(BR_PARTS.findIndex((p) => p.name === 'uploads'), 1)[0]");
    c.start();
    // What that part makes, in the order of the client's lists.
    const made = c.page.json('(() => { const m = uploads.make(Bridge.__br || {}); return [...BR_OPS.filter((n) => n in m.ops), ...BR_API.filter((n) => n in m.api).map((n) => `Bridge.${n}`)]; })()');
    assert.ok(made.includes('snapshot') && made.includes('Bridge.touch'));
    assert.equal(errors.length, 1);
    assert.equal(errors[0], `back-end client: no part made ${made.join(', ')}`);
  });
});

test('headers: the key always; the session token when signed in; the key as Bearer only when it is not publishable', async (t) => {
  await t.test('publishable key', async () => {
    cloud.reset();
    const c = makeClient(cloud).start();
    await c.api.login('nobody', 'secret1').catch(() => {});
    const grant = cloud.requests('POST /auth/v1/token')[0];
    assert.equal(grant.headers.apikey, 'test-publishable-key');
    assert.equal(grant.headers.authorization, undefined);
    assert.match(grant.headers['content-type'], /^application\/json/);
  });
  await t.test('a key without the prefix goes as Bearer when there is no session', async () => {
    cloud.reset();
    cloud.configure({ keyPrefix: 'sb_publishable_' });
    try {
      const c = makeClient(cloud, { overrides: { backendKeyPrefix: 'sb_publishable_' } }).start();
      await c.api.login('nobody', 'secret1').catch(() => {});
      assert.equal(cloud.requests('POST /auth/v1/token')[0].headers.authorization, 'Bearer test-publishable-key');
      assert.equal(cloud.requests()[0].status, 400, 'the fake took the key and refused the credentials');
    } finally {
      cloud.configure({ keyPrefix: 'test-publishable-' });
    }
  });
  await t.test('signed in', async () => {
    cloud.reset();
    const storage = signedIn(cloud, 'deniz');
    const c = await started({ storage });
    assert.equal(await c.api.isAdmin(), false);
    const e = cloud.requests('zuvra_is_admin')[0];
    assert.equal(e.headers.authorization, `Bearer ${storage['zuvra.__sess'].access_token}`);
    assert.deepEqual(e.body, {});
  });
});

test('refresh: 100 s before expiry the session is used as it is, 80 s before it is refreshed first', async () => {
  for (const [left, refreshes] of [[100, 0], [80, 1]]) {
    cloud.reset();
    const storage = signedIn(cloud, 'deniz', { expiresIn: left });
    const c = makeClient(cloud, { storage });
    c.storage.removeItem('zuvra.__sess');
    c.start();
    c.br.saveSession(storage['zuvra.__sess']);
    assert.equal(await c.api.isAdmin(), false);
    assert.deepEqual(paths(), [...Array(refreshes).fill(REFRESH), rpcPath('zuvra_is_admin')], `${left} s left`);
    if (refreshes) {
      const s = c.json('zuvra.__sess');
      assert.notEqual(s.refresh_token, storage['zuvra.__sess'].refresh_token, 'the new session is stored');
      assert.equal(s.user.id, storage['zuvra.__sess'].user.id);
      assert.ok(s.expires_at * 1000 > c.clock.now() + 3000 * 1000);
    }
  }
});

test('callers at the same moment share one refresh: the refresh token is single-use', async () => {
  const storage = signedIn(cloud, 'deniz', { expiresIn: 30 });
  const c = makeClient(cloud, { storage }).start();
  const calls = [c.api.isAdmin(), c.api.isAdmin(), c.api.claimLogin().catch((e) => e.status), c.br.fresh(), c.api.vs('vs_my_rating').catch((e) => e.status)];
  const out = await Promise.all(calls);
  assert.equal(cloud.requests(REFRESH).length, 1, paths().join('\n'));
  assert.deepEqual(out.slice(0, 2), [false, false]);
  assert.deepEqual(JSON.parse(JSON.stringify(out[2])), { streak: 1, idx: 0, already: false }, 'the claim went out with the fresh session');
  assert.equal(c.api.signed, true);
  // A second grant with the spent token: within the fake's reuse window it answers with the
  // session the first grant started; outside it (or with no window) it is refused, which is what
  // sharing prevents.
  const again = () => fetch(`${cloud.url}/auth/v1/token?grant_type=refresh_token`, {
    method: 'POST', headers: { apikey: 'test-publishable-key', 'content-type': 'application/json' },
    body: JSON.stringify({ refresh_token: storage['zuvra.__sess'].refresh_token }),
  });
  const reused = await again();
  assert.equal(reused.status, 200);
  assert.equal((await reused.json()).refresh_token, c.json('zuvra.__sess').refresh_token);
  cloud.configure({ refreshReuseMs: 0 });
  assert.equal((await again()).status, 400);
});

test('a refused refresh ends the session; a server or network failure keeps it; "Already Used" is tried once more', async (t) => {
  const SPENT = 'Invalid Refresh Token: Already Used';
  const cases = [
    { name: '400', fault: { status: 400, message: 'Invalid Refresh Token: Refresh Token Not Found' }, ends: true, status: 400, grants: 1 },
    { name: '401 as msg', fault: { status: 401, field: 'msg', message: 'bad' }, ends: true, status: 401, grants: 1 },
    { name: '503', fault: { status: 503, field: 'error', message: 'down' }, ends: false, status: 503, grants: 1 },
    { name: 'dropped connection', fault: { drop: true }, ends: false, status: undefined, grants: 1 },
    { name: 'spent, and again on the one more try', fault: { status: 400, message: SPENT, times: 2 }, ends: true, status: 400, grants: 2 },
    { name: 'spent, then the session that grant started', fault: { status: 400, message: SPENT }, ends: false, grants: 2, answers: true },
    { name: 'spent, then no network', fault: { status: 400, message: SPENT }, then: { drop: true }, ends: false, status: undefined, grants: 2 },
  ];
  for (const k of cases) {
    await t.test(k.name, async () => {
      cloud.reset();
      const storage = signedIn(cloud, 'deniz', { expiresIn: 10 });
      const c = makeClient(cloud, { storage });
      c.storage.removeItem('zuvra.__sess');
      c.start();
      c.br.saveSession(storage['zuvra.__sess']);
      c.br.st.user = { id: storage['zuvra.__sess'].user.id, name: '' };
      let heard = 0;
      c.api.on(() => heard++);
      cloud.fault({ target: 'auth:refresh_token', ...k.fault });
      if (k.then) cloud.fault({ target: 'auth:refresh_token', ...k.then });
      const e = await c.api.isAdmin().then(() => null, (x) => x);
      assert.equal(cloud.requests(REFRESH).length, k.grants);
      if (k.answers) {
        assert.equal(e, null, 'the call goes out with the new session');
        assert.notEqual(c.json('zuvra.__sess').refresh_token, storage['zuvra.__sess'].refresh_token);
        assert.deepEqual([c.api.signed, c.api.msg, heard], [true, '', 0]);
        return;
      }
      assert.ok(e, 'the call fails');
      assert.equal(e.status, k.status);
      assert.equal(cloud.requests('zuvra_is_admin').length, 0, 'nothing is sent with a stale session');
      assert.equal(c.api.signed, !k.ends);
      assert.equal(c.get('zuvra.__sess') === null, k.ends);
      assert.equal(c.api.msg, k.ends ? 'Oturumun kapandı. Devam etmek için tekrar giriş yap.' : '');
      assert.equal(heard, k.ends ? 1 : 0);
    });
  }
});

test('only catalogued function names go into a path; each pass-through keeps to its prefix', async () => {
  const storage = signedIn(cloud, 'deniz');
  const c = await started({ storage });
  const refused = [
    () => c.api.vs('zuvra_link'),
    () => c.api.vs('vs_state/../../auth/v1/logout'),
    () => c.api.chat('vs_move'),
    () => c.api.chat('chat_send?x=1'),
    () => c.api.puz('zuvra_link'),
    () => c.api.puz('zuvra_puz_'),
    () => c.br.rpc('zuvra_link/x'),
    () => c.br.rpc('constructor'),
    () => c.br.http('//evil.example/x'),
    () => c.br.http('http://evil.example/x'),
  ];
  for (const f of refused) {
    const e = await f().then(() => null, (x) => x);
    assert.ok(e && /bad_function|bad_path/.test(e.message), String(f));
  }
  assert.deepEqual(cloud.requests(), []);
  await c.api.chat('chat_inbox', { p_x: 1 }).catch(() => {});
  const e = cloud.requests()[0];
  assert.equal(e.path, '/rest/v1/rpc/chat_inbox');
  assert.deepEqual(e.body, { p_x: 1 });
});

test('a call that needs sign-in fails with signed_out before any request', async () => {
  const c = makeClient(cloud).start();
  const e = await c.api.vs('vs_my_rating').then(() => null, (x) => x);
  assert.equal(e.message, 'signed_out');
  assert.equal(e.status, 401);
  assert.deepEqual(cloud.requests(), []);
});

test('a request that hangs fails after 20 s as a network failure', async () => {
  const storage = signedIn(cloud, 'deniz');
  const c = await started({ storage });
  cloud.fault({ target: 'zuvra_is_admin', hang: true });
  let out = null;
  c.api.isAdmin().then(() => { out = 'answered'; }, (e) => { out = e; });
  for (let i = 0; i < 200 && !cloud.requests('zuvra_is_admin').length; i++) await new Promise((r) => setTimeout(r, 5));
  const tick = () => new Promise((r) => setImmediate(r));
  await c.clock.advance(19999, tick);
  assert.equal(out, null, 'still waiting just before 20 s');
  await c.clock.advance(1, tick);
  assert.equal(out && out.message, 'timeout');
  assert.equal(out.status, undefined);
  assert.equal(c.br.errText(out), 'Sunucuya bağlanılamadı. İnternet bağlantını kontrol et.');
  assert.equal(c.api.signed, true);
});

test('without a back-end nothing is sent and every attempt says so', async () => {
  const c = makeClient(cloud, { overrides: { backendUrl: '', backendKey: '' } }).start();
  assert.equal(c.api.enabled, false);
  const offline = 'Çevrim içi özellikler bu sürümde ayarlanmadı.';
  for (const f of [() => c.api.login('deniz', 'secret1'), () => c.api.register('deniz', 'secret1'), () => c.api.vs('vs_my_rating'), () => c.br.http('/auth/v1/user')]) {
    const e = await f().then(() => null, (x) => x);
    assert.equal(e && e.message, offline);
  }
  c.api.touch();
  await c.advance(5000);
  assert.deepEqual(c.sent, []);
});

test('register and login: the requests in order, the records kept, and the texts of refusals', async () => {
  const c = makeClient(cloud, { profile: { id: 'p1', name: 'Deniz', av: 3 }, storage: { 'zuvra.trophy': { total: 42 } } }).start();
  assert.equal(await c.api.register(' Deniz ', 'secret1'), true);
  await c.settle();
  assert.deepEqual(paths().slice(0, 3), [rpcPath('zuvra_register'), 'POST /auth/v1/token?grant_type=password', rpcPath('zuvra_link')]);
  assert.deepEqual(new Set(paths().slice(3)), new Set([rpcPath('zuvra_save'), rpcPath('zuvra_account_info')]));
  const [reg, grant, link] = cloud.requests();
  assert.deepEqual(reg.body, { p_username: 'deniz', p_password: 'secret1' });
  assert.equal(reg.headers.authorization, undefined);
  assert.deepEqual(grant.body, { email: 'deniz@players.zuvra.invalid', password: 'secret1' });
  assert.deepEqual(link.body, { p_name: 'Deniz', p_avatar: 3, p_trophies: 42 });
  const acct = cloud.account('deniz');
  assert.equal(c.api.signed, true);
  assert.deepEqual(c.page.json('Bridge.user'), { id: acct.id, name: 'Deniz' });
  assert.deepEqual(c.json('zuvra.__me'), { code: acct.player.code, name: 'Deniz' });
  assert.deepEqual(c.json('zuvra.__acct'), { username: 'deniz', google: false });
  assert.equal(c.get('zuvra.__uid'), acct.id);
  assert.equal(c.api.busy, false);
  assert.equal(c.api.msg, '');

  const refusals = [
    [() => c.api.register('deniz', 'secret2'), 'Bu kullanıcı adı alınmış. Başka bir ad dene.'],
    [() => c.api.register('de', 'secret1'), 'Kullanıcı adı 3–16 karakter olmalı: küçük harf, rakam, _ ve . kullanılabilir.'],
    [() => c.api.register('deniz2', '12345'), 'Şifre en az 6 karakter olmalı.'],
    [() => c.api.login('deniz', 'wrong!'), 'Kullanıcı adı ya da şifre yanlış.'],
    [() => c.api.login('x', 'secret1'), 'Kullanıcı adı ya da şifre yanlış.'],
  ];
  cloud.clearLog();
  for (const [f, text] of refusals) {
    const e = await f().then(() => null, (x) => x);
    assert.equal(e && e.message, text);
  }
  assert.deepEqual(paths(), [rpcPath('zuvra_register'), 'POST /auth/v1/token?grant_type=password'],
    'the checks the page can make itself send nothing; a taken name never signs in by itself');
  cloud.fault({ target: 'zuvra_register', status: 429, message: 'rate_limited' });
  const e = await c.api.register('other', 'secret1').then(() => null, (x) => x);
  assert.equal(e.message, 'Şu an çok fazla yeni hesap açılıyor. Birkaç dakika sonra tekrar dene.');
});

test('a sign-in that fails after the grant leaves no session behind', async () => {
  cloud.seed([{ username: 'deniz', password: 'secret1' }]);
  const c = makeClient(cloud).start();
  cloud.fault({ target: 'zuvra_link', status: 500, message: 'boom' });
  const e = await c.api.login('deniz', 'secret1').then(() => null, (x) => x);
  assert.equal(e.message, 'boom');
  assert.equal(c.api.signed, false);
  assert.equal(c.get('zuvra.__sess'), null);
  assert.equal(c.api.busy, false);
});

test('a stored session links at start; a broken one counts as none', async () => {
  const storage = signedIn(cloud, 'deniz', { extra: { 'zuvra.__uid': 'someone' } });
  const good = makeClient(cloud, { storage }).start();
  assert.equal(good.api.signed, true);
  assert.deepEqual(good.page.json('Bridge.user'), { id: cloud.account('deniz').id, name: '' });
  await good.settle();
  assert.equal(cloud.requests('zuvra_link').length, 1);
  cloud.clearLog();
  for (const bad of ['{', '{"access_token":"a b","refresh_token":"r","expires_at":9999999999,"user":{"id":"x"}}', '{"access_token":"a","refresh_token":"r"}']) {
    const c = makeClient(cloud, { storage: { 'zuvra.__sess': bad } }).start();
    assert.equal(c.api.signed, false, bad);
  }
  assert.deepEqual(cloud.requests(), []);
});

test('sign-out: snapshot, logout, the account records and a pending link gone, guest progress back', async () => {
  const storage = signedIn(cloud, 'deniz', { account: { name: 'Deniz' } });
  const acct = cloud.account('deniz');
  const c = await started({
    storage: {
      ...storage,
      'zuvra.__uid': acct.id,
      'zuvra.__me': { code: 'X', name: 'Deniz' },
      'zuvra.__acct': { username: 'deniz', google: false },
      'zuvra.__link': { code: 'lk', sess: storage['zuvra.__sess'] },
      'zuvra.__guest': { 'zuvra.best4.n': '12' },
      'zuvra.best4.n': '900',
      'zuvra.audio': '{"m":1}',
    },
  });
  await c.api.signOut();
  assert.deepEqual(paths(), [rpcPath('zuvra_save'), 'POST /auth/v1/logout']);
  assert.equal(cloud.requests()[1].headers.authorization, `Bearer ${storage['zuvra.__sess'].access_token}`);
  for (const k of ['zuvra.__sess', 'zuvra.__me', 'zuvra.__acct', 'zuvra.__link', 'zuvra.__uid', 'zuvra.__synced']) assert.equal(c.get(k), null, k);
  assert.equal(c.get('zuvra.best4.n'), '12');
  assert.equal(c.get('zuvra.audio'), '{"m":1}');
  await c.advance(60);
  assert.equal(c.reloads.length, 1);
  assert.equal(c.api.signed, false);
  // The session is over on the server as well.
  assert.equal(cloud.sessionOf(storage['zuvra.__sess'].access_token).error, 'invalid');
});

test('account deletion: gone on the server, the session and a pending link cleared here', async () => {
  const storage = signedIn(cloud, 'deniz', { account: { name: 'Deniz' } });
  const id = cloud.account('deniz').id;
  const c = await started({ storage: { ...storage, 'zuvra.__uid': id, 'zuvra.__link': { code: 'lk', sess: storage['zuvra.__sess'] } } });
  cloud.fault({ target: 'zuvra_delete_account', status: 503, message: 'down' });
  assert.equal(await c.api.deleteAccount(), false);
  assert.equal(c.api.msg, 'Hesap silinemedi: down. İnternet bağlantını kontrol edip tekrar dene.');
  assert.equal(c.api.signed, true);
  assert.equal(await c.api.deleteAccount(), true);
  assert.equal(cloud.account('deniz'), null);
  for (const k of ['zuvra.__sess', 'zuvra.__acct', 'zuvra.__link', 'zuvra.__uid']) assert.equal(c.get(k), null, k);
  await c.advance(60);
  assert.equal(c.reloads.length, 1);
});

test('sign-out and deletion leave no session in the update backup taken before', async () => {
  for (const end of ['signOut', 'deleteAccount']) {
    cloud.reset();
    const storage = signedIn(cloud, 'deniz', { account: { name: 'Deniz' } });
    const sess = JSON.stringify(storage['zuvra.__sess']);
    // As an older version took it: every key, the session and the device's own keys included.
    const old = {
      'zuvra.best4.n': '900', 'zuvra.__sess': sess, 'zuvra.__uid': 'u1', 'zuvrad.dev': '1',
      'zuvrap.data.p2': JSON.stringify({ 'zuvra.best4.n': '5', 'zuvra.__sess': sess }),
    };
    const c = await started({ storage: { ...storage, zuvrabak: { v: 1, t: 1, from: '4.0.9', data: old } }, files: ['page/update/restore.js', 'page/update/update-core.js'], globals: { APP_VERSION: '4.1.0' } });
    assert.equal(await c.api[end](), true, end);
    const bak = c.get('zuvrabak');
    assert.ok(!bak.includes(storage['zuvra.__sess'].refresh_token), `${end}: no refresh token at rest`);
    assert.deepEqual(JSON.parse(bak), { v: 1, t: 1, from: '4.0.9', data: { 'zuvra.best4.n': '900', 'zuvrap.data.p2': '{"zuvra.best4.n":"5"}' } }, end);
    const copies = Object.entries(c.storage.dump()).filter(([, v]) => v.includes(storage['zuvra.__sess'].refresh_token));
    assert.deepEqual(copies, [], `${end}: no stored copy of the session`);
  }
});

test('ending a link keeps a session refreshed meanwhile rather than its spent copy', async () => {
  const storage = signedIn(cloud, 'deniz');
  const c = await started({ storage });
  c.br.st.acct = { username: 'deniz', google: false };
  c.br.authorize = () => {};
  await c.api.linkGoogle();
  assert.equal(c.json('zuvra.__link').sess.refresh_token, storage['zuvra.__sess'].refresh_token);
  // The session nears its end while Google is chosen, and is refreshed.
  c.br.st.sess.expires_at = Math.floor(c.clock.now() / 1000) + 30;
  await c.br.fresh();
  const renewed = c.json('zuvra.__sess');
  assert.notEqual(renewed.refresh_token, storage['zuvra.__sess'].refresh_token);
  c.br.endLink('');
  assert.deepEqual(c.json('zuvra.__sess'), renewed);
  assert.equal(c.get('zuvra.__link'), null);
  assert.equal(c.api.busy, false);
  cloud.clearLog();
  c.br.st.sess.expires_at = Math.floor(c.clock.now() / 1000) + 30;
  await c.br.fresh();
  assert.equal(cloud.requests()[0].status, 200, 'the kept session refreshes again');
});

test('a taken name never signs in by itself, nor uploads this device\'s progress; only a register without an answer tries the sign-in once', async (t) => {
  const TAKEN = 'Bu kullanıcı adı alınmış. Başka bir ad dene.';
  const cases = [
    { name: 'the answer dropped', fault: { after: true, drop: true }, signed: true, grants: 1 },
    { name: 'no answer before the account was made', fault: { drop: true }, signed: false, grants: 1, text: 'Sunucuya bağlanılamadı. İnternet bağlantını kontrol et.' },
    // The browser's own resend of a lost register hears "taken" too: the page cannot tell.
    { name: 'the resent request heard "taken"', fault: { after: true, status: 400, message: 'username_taken' }, signed: false, grants: 0, text: TAKEN, taken: true },
    { name: 'taken by another player with this very password', seed: 'secret1', signed: false, grants: 0, text: TAKEN, taken: true },
    { name: 'taken by another player', seed: 'another1', signed: false, grants: 0, text: TAKEN, taken: true },
  ];
  for (const k of cases) {
    await t.test(k.name, async () => {
      cloud.reset();
      if (k.seed) cloud.seed([{ username: 'deniz', password: k.seed, name: 'Başkası' }]);
      if (k.fault) cloud.fault({ target: 'zuvra_register', ...k.fault });
      const c = makeClient(cloud, { storage: { 'zuvra.best4.n': '321' } }).start();
      const out = await c.api.register('deniz', 'secret1').then(() => true, (e) => e);
      await c.settle();
      if (k.signed) assert.equal(out, true);
      else {
        assert.equal(out.message, k.text);
        assert.equal(out.code, k.taken ? 'username_taken' : undefined);
      }
      assert.equal(c.api.signed, k.signed);
      assert.equal(cloud.requests('POST /auth/v1/token?grant_type=password').length, k.grants);
      assert.equal(cloud.requests('zuvra_register').length, 1);
      if (k.signed) assert.equal(c.json('zuvra.__sess').user.id, cloud.account('deniz').id);
      else {
        assert.equal(c.get('zuvra.__sess'), null);
        assert.equal(c.get('zuvra.__uid'), null);
        assert.deepEqual(cloud.requests('zuvra_save'), [], 'nothing of this device goes into that account');
      }
      assert.equal(c.api.busy, false);
      // The sign-in the account screen offers beside the refusal is the ordinary one.
      if (k.taken) {
        const again = await c.api.login('deniz', 'secret1').then(() => true, (e) => e.message);
        assert.equal(again, k.seed === 'another1' ? 'Kullanıcı adı ya da şifre yanlış.' : true);
      }
    });
  }
});

// Two tabs of the page on one storage and one clock, without the browser's locks, past their
// start-up links: then the session they both hold is 80 s from its end.
async function twoTabs() {
  const storage = signedIn(cloud, 'deniz', { expiresIn: 200 });
  const a = makeClient(cloud, { storage });
  const b = makeClient(cloud, { storage: a.storage, clock: a.clock });
  a.start();
  b.start();
  await a.settle();
  await b.settle();
  await a.clock.advance(120000, async () => { await a.settle(); await b.settle(); });
  cloud.clearLog();
  return { a, b, first: storage['zuvra.__sess'] };
}

test('two tabs: the tab whose refresh token another spent takes that tab\'s new session', async () => {
  const { a, b, first } = await twoTabs();
  await a.br.fresh();
  const renewed = a.json('zuvra.__sess');
  assert.notEqual(renewed.refresh_token, first.refresh_token);
  assert.equal(b.br.st.sess.refresh_token, first.refresh_token, 'b still holds the spent one');
  assert.equal(await b.api.isAdmin(), false);
  assert.equal(cloud.requests(REFRESH).length, 1, 'b did not spend the used token');
  assert.equal(cloud.requests('zuvra_is_admin')[0].headers.authorization, `Bearer ${renewed.access_token}`);
  assert.deepEqual([a.api.signed, b.api.signed, b.api.msg], [true, true, '']);
  assert.deepEqual(a.json('zuvra.__sess'), renewed);
});

test('two tabs refreshing at once: the refused one takes the stored session and removes nothing', async () => {
  const { a, b, first } = await twoTabs();
  // A back-end without a reuse window refuses the later grant.
  cloud.configure({ refreshReuseMs: 0 });
  // a's grant reaches the server after b's: b spends the token, a hears "Already Used".
  cloud.fault({ target: 'auth:refresh_token', delay: 300 });
  const both = Promise.all([a.br.fresh(), (async () => {
    for (let i = 0; i < 200 && !cloud.requests(REFRESH).length; i++) await new Promise((r) => setTimeout(r, 5));
    return b.br.fresh();
  })()]);
  const [sa, sb] = await both;
  const grants = cloud.requests(REFRESH);
  assert.deepEqual(grants.map((e) => e.status).sort(), [200, 400]);
  assert.match(JSON.stringify(grants.find((e) => e.status === 400).answer), /Already Used/);
  assert.equal(sa.refresh_token, sb.refresh_token, 'both tabs go on with the one new session');
  assert.notEqual(sa.refresh_token, first.refresh_token);
  assert.equal(a.json('zuvra.__sess').refresh_token, sb.refresh_token);
  assert.deepEqual([a.api.signed, b.api.signed, a.api.msg], [true, true, '']);
});

test('a refused refresh removes the stored session only when it is the refused one', async () => {
  const { a } = await twoTabs();
  // Another tab signed in to another account meanwhile.
  const other = signedIn(cloud, 'ece')['zuvra.__sess'];
  a.storage.setItem('zuvra.__sess', JSON.stringify(other));
  cloud.fault({ target: 'auth:refresh_token', times: 2, status: 400, message: 'Invalid Refresh Token: Already Used' });
  const e = await a.api.isAdmin().then(() => null, (x) => x);
  assert.equal(e && e.status, 400);
  assert.equal(a.api.signed, false);
  assert.equal(a.api.msg, 'Oturumun kapandı. Devam etmek için tekrar giriş yap.');
  assert.deepEqual(a.json('zuvra.__sess'), other, 'the other tab\'s session stays');
});

test('sign-out against a logout that does not answer: one sign-out, shown, over once the logout\'s own 10 s are out', async () => {
  const storage = signedIn(cloud, 'deniz', { account: { name: 'Deniz' } });
  const id = cloud.account('deniz').id;
  const c = await started({ storage: { ...storage, 'zuvra.__uid': id, 'zuvra.__synced': '5', 'zuvra.__at': '5', 'zuvra.best4.n': '900' } });
  cloud.fault({ target: 'auth:logout', hang: true });
  const tick = () => new Promise((r) => setImmediate(r));
  const first = c.api.signOut();
  const second = c.api.signOut();
  assert.equal(second, first, 'a second press joins the first');
  assert.deepEqual([c.api.busy, c.api.msg], [true, 'Çıkış yapılıyor…']);
  for (let i = 0; i < 400 && !cloud.requests('POST /auth/v1/logout').length; i++) await new Promise((r) => setTimeout(r, 5));
  c.api.signOut();
  await c.clock.advance(9000, tick);
  assert.equal(c.get('zuvra.__sess') !== null, true, 'still waiting at 9 s');
  await c.clock.advance(1000, tick);
  assert.equal(await first, true);
  assert.deepEqual(paths(), [rpcPath('zuvra_save'), 'POST /auth/v1/logout']);
  assert.equal(c.get('zuvra.__sess'), null);
  assert.deepEqual([c.api.signed, c.api.busy, c.api.msg], [false, false, '']);
  // The logout still hangs: settling would wait for its request to end.
  await c.clock.advance(100, tick);
  assert.equal(c.reloads.length, 1);
  assert.equal(c.get('zuvra.__kept'), null, 'the upload went through: nothing to keep');
});

test('sign-out with an upload that does not get through keeps the unsent progress and says so after the reload', async () => {
  const storage = signedIn(cloud, 'deniz', { account: { name: 'Deniz' } });
  const id = cloud.account('deniz').id;
  const c = await started({ storage: { ...storage, 'zuvra.__uid': id, 'zuvra.__synced': '5', 'zuvra.__at': '5', 'zuvra.__guest': { 'zuvra.best4.n': '3' } } });
  c.page.run("store.set('zuvra.best4.n', '901')");
  cloud.fault({ target: 'zuvra_save', hang: true });
  cloud.fault({ target: 'auth:logout', hang: true });
  const tick = () => new Promise((r) => setImmediate(r));
  const done = c.api.signOut();
  await c.clock.advance(20000, tick);
  assert.equal(await done, true);
  assert.equal(c.get('zuvra.best4.n'), '3', 'the guest progress is back');
  const kept = c.json('zuvra.__kept');
  assert.deepEqual([kept.v, kept.why, kept.uid, kept.note, kept.data], [1, 'signout', id, true, { 'zuvra.best4.n': '901' }]);
  assert.ok(kept.at > 5);
  // The page after the reload: the notice and the account box say it once.
  const notes = [];
  const next = makeClient(cloud, { storage: c.storage, clock: c.clock, globals: { acctNotice: (x) => notes.push(x) } }).start();
  assert.equal(next.api.msg, 'Çıkış yapıldı ama son değişikliklerin sunucuya ulaşmadı. Bu cihazda bir kopyası saklanıyor.');
  assert.deepEqual(notes, [next.api.msg]);
  assert.equal(next.json('zuvra.__kept').note, undefined);
  assert.deepEqual(next.json('zuvra.__kept').data, { 'zuvra.best4.n': '901' });
});

test('sign-out with a save that hangs: the logout still goes within its own bound, and the session ends at the server', async () => {
  const storage = signedIn(cloud, 'deniz', { account: { name: 'Deniz' } });
  const id = cloud.account('deniz').id;
  const c = await started({ storage: { ...storage, 'zuvra.__uid': id, 'zuvra.__synced': '5', 'zuvra.__at': '5' } });
  c.page.run("store.set('zuvra.best4.n', '901')");
  cloud.fault({ target: 'zuvra_save', hang: true });
  const tick = () => new Promise((r) => setImmediate(r));
  const done = c.api.signOut();
  for (let i = 0; i < 400 && !cloud.requests('zuvra_save').length; i++) await new Promise((r) => setTimeout(r, 5));
  await c.clock.advance(9900, tick);
  assert.deepEqual(cloud.requests('POST /auth/v1/logout'), [], 'the save has its 10 s first');
  await c.clock.advance(100, tick);
  for (let i = 0; i < 400 && !cloud.requests('POST /auth/v1/logout').length; i++) await new Promise((r) => setTimeout(r, 5));
  assert.equal(await done, true);
  const out = cloud.requests('POST /auth/v1/logout');
  assert.equal(out.length, 1, 'the logout was sent');
  assert.equal(out[0].status, 204);
  assert.equal(out[0].headers.authorization, `Bearer ${storage['zuvra.__sess'].access_token}`);
  assert.equal(cloud.sessionOf(storage['zuvra.__sess'].access_token).error, 'invalid', 'the session is over at the server');
  assert.equal(c.json('zuvra.__kept').why, 'signout', 'the change that did not go up is kept');
  assert.equal(c.get('zuvra.__sess'), null);
});

test('account deletion takes what the device kept of that account, here and in the other profiles, and nothing of others', async () => {
  const storage = signedIn(cloud, 'deniz', { account: { name: 'Deniz' } });
  const id = cloud.account('deniz').id;
  const keptOf = (uid, n) => JSON.stringify({ v: 1, t: Date.now(), why: 'cloud', uid, at: 9, data: { 'zuvra.best4.n': n } });
  const c = await started({
    files: ['page/cloud/profiles.js'],
    storage: {
      ...storage,
      'zuvrap.list': [{ id: 'p1', name: 'Deniz', av: 1, created: 1 }, { id: 'p2', name: 'Ece', av: 2, created: 2 }, { id: 'p3', name: 'Nil', av: 3, created: 3 }],
      'zuvrap.active': 'p1',
      'zuvrap.data.p2': { 'zuvra.best4.n': '7', 'zuvra.__kept': keptOf(id, '70') },
      'zuvrap.data.p3': { 'zuvra.best4.n': '8', 'zuvra.__kept': keptOf('someone-else', '80') },
      'zuvra.__uid': id,
      'zuvra.__kept': keptOf(id, '900'),
    },
  });
  assert.equal(await c.api.deleteAccount(), true);
  assert.equal(c.get('zuvra.__kept'), null);
  assert.deepEqual(c.json('zuvrap.data.p2'), { 'zuvra.best4.n': '7' });
  assert.equal(JSON.parse(c.json('zuvrap.data.p3')['zuvra.__kept']).uid, 'someone-else', 'another account\'s copy stays');
  // Signing out keeps it: the account is still there to bring it back to.
  cloud.reset();
  const s2 = signedIn(cloud, 'deniz', { account: { name: 'Deniz' } });
  const id2 = cloud.account('deniz').id;
  const d = await started({ storage: { ...s2, 'zuvra.__uid': id2, 'zuvra.__kept': keptOf(id2, '900') } });
  await d.api.signOut();
  assert.equal(JSON.parse(d.get('zuvra.__kept')).uid, id2);
});
