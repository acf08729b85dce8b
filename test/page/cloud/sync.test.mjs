// Cloud sync against the loopback test back-end: stamps, uploads and their retries, and the
// binding step at sign-in and sign-out.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeCloud, signedIn } from '../../lib/cloud.mjs';
import { makeClient } from './client-kit.mjs';

let cloud;
before(async () => { cloud = await startFakeCloud(); });
after(() => cloud.close());
beforeEach(() => cloud.reset());

const DEVICE = { 'zuvra.audio': '{"master":0.5}', 'zuvra.vib': '0', 'zuvra.upd': '{"snooze":1}', 'zuvrad.lang': 'tr' };
const saves = () => cloud.requests('zuvra_save');

// A signed-in device whose progress is bound to the account, after its start-up link.
async function boundClient(extra = {}, opts = {}) {
  const storage = signedIn(cloud, 'deniz', { account: { name: 'Deniz' } });
  const id = cloud.account('deniz').id;
  const c = makeClient(cloud, { storage: { ...storage, ...DEVICE, 'zuvra.__uid': id, 'zuvra.__synced': '1', 'zuvra.__at': '1', ...extra }, ...opts }).start();
  await c.settle();
  cloud.clearLog();
  return { c, storage, id };
}

test('a burst of changes: one stamp a second, one upload 1.5 s after the last; the snapshot is progress only', async () => {
  const { c, storage } = await boundClient({ 'zuvra.best4.n': '10' });
  const stampWrites = () => c.storage.writes.filter(([k]) => k === 'zuvra.__at').length;
  const before = stampWrites();
  for (let i = 0; i < 10; i++) {
    c.page.run(`store.set('zuvra.best4.n', '${100 + i}')`);
    await c.advance(20);
  }
  const last = c.clock.now() - 20;
  await c.advance(1000);
  assert.equal(stampWrites() - before, 1, 'one stamp for the burst');
  assert.equal(c.get('zuvra.__at'), String(last));
  assert.equal(saves().length, 0);
  await c.advance(2000);
  assert.equal(saves().length, 1);
  const { body } = saves()[0];
  assert.deepEqual(body.p_data, { 'zuvra.best4.n': '109', 'zuvra.__at': String(last) });
  assert.deepEqual([body.p_name, body.p_avatar], ['Oyuncu', 0]);
  assert.equal(c.get('zuvra.__synced'), String(last));
  assert.ok(!JSON.stringify(body).includes(storage['zuvra.__sess'].access_token));
  assert.ok(!JSON.stringify(body).includes(storage['zuvra.__sess'].refresh_token));
});

test('a failed upload is tried again after 5, 10, 15, 20, 25 and then 30 s; a 401 waits for the next change', async () => {
  const { c } = await boundClient({ 'zuvra.best4.n': '10' });
  c.sent.length = 0;
  cloud.fault({ target: 'zuvra_save', times: 7, status: 503, message: 'busy' });
  c.page.run("store.set('zuvra.best4.n', '11')");
  await c.advance(1500 + 5000 + 10000 + 15000 + 20000 + 25000 + 30000 + 30000 + 100);
  const times = c.sent.filter((s) => s.url.endsWith('/zuvra_save')).map((s) => s.at);
  const waits = times.slice(1).map((t, i) => t - times[i]);
  assert.deepEqual(waits, [5000, 10000, 15000, 20000, 25000, 30000, 30000]);
  assert.deepEqual(saves().map((e) => e.status), [503, 503, 503, 503, 503, 503, 503, 204]);
  assert.equal(c.get('zuvra.__synced'), c.get('zuvra.__at'));
  // After a success the count starts again from 5 s.
  cloud.fault({ target: 'zuvra_save', status: 500 });
  c.page.run("store.set('zuvra.best4.n', '12')");
  await c.advance(1500 + 5000 + 10);
  const after = c.sent.filter((s) => s.url.endsWith('/zuvra_save')).map((s) => s.at);
  assert.equal(after[after.length - 1] - after[after.length - 2], 5000);

  cloud.clearLog();
  cloud.fault({ target: 'zuvra_save', status: 401, message: 'JWT expired' });
  c.page.run("store.set('zuvra.best4.n', '13')");
  await c.advance(120000);
  assert.equal(saves().length, 1, 'no retry after a 401');
});

test('no upload without a session; the change is stamped all the same', async () => {
  const other = makeClient(cloud, { storage: { 'zuvra.best4.n': '5' } }).start();
  other.page.run("store.set('zuvra.best4.n', '6')");
  await other.advance(60000);
  assert.equal(saves().length, 0);
  assert.ok(other.get('zuvra.__at'), 'the change is still stamped');
});

// The binding step as the start-up link runs it; `account` seeds the account (with its snapshot).
async function bindCase({ local, account, uid, synced }) {
  cloud.seed([{ username: 'deniz', password: 'secret1', name: 'Deniz', avatar: 5, ...account }]);
  const acct = cloud.account('deniz');
  const s = cloud.session('deniz');
  const storage = { 'zuvra.__sess': s.record, ...DEVICE, ...local };
  if (uid) storage['zuvra.__uid'] = uid === 'self' ? acct.id : uid;
  if (synced) storage['zuvra.__synced'] = synced;
  const c = makeClient(cloud, { storage, profile: { id: 'p1', name: 'Misafir', av: 1 } }).start();
  await c.settle();
  await c.advance(100);
  await c.settle();
  return { c, acct };
}

const progressOf = (c) => Object.fromEntries(Object.entries(c.storage.dump()).filter(([k]) => k.startsWith('zuvra.') && !k.startsWith('zuvra.__') && !(k in DEVICE)));
const deviceOf = (c) => Object.fromEntries(Object.keys(DEVICE).map((k) => [k, c.get(k)]));

test('binding: a guest signs in to an account with a snapshot', async () => {
  const snap = { 'zuvra.best4.n': '900', 'zuvra.trophy': '{"total":77}', 'zuvra.__at': '5000', 'zuvra.audio': 'from-cloud' };
  const { c, acct } = await bindCase({ local: { 'zuvra.best4.n': '12', 'zuvra.tutDone': '1' }, account: { snapshot: snap } });
  assert.deepEqual(c.json('zuvra.__guest'), { 'zuvra.best4.n': '12', 'zuvra.tutDone': '1' });
  assert.deepEqual(progressOf(c), { 'zuvra.best4.n': '900', 'zuvra.trophy': '{"total":77}' });
  assert.deepEqual(deviceOf(c), DEVICE);
  assert.equal(c.get('zuvra.__uid'), acct.id);
  assert.deepEqual([c.get('zuvra.__at'), c.get('zuvra.__synced')], ['5000', '5000']);
  assert.equal(c.reloads.length, 1);
  assert.deepEqual(c.page.json('Profiles.updates'), [['p1', 'Deniz', 5, null]]);
  assert.equal(saves().length, 0);
  assert.equal(cloud.requests('zuvra_account_info').length, 0, 'the page starts again instead');

  // Signing out brings the guest progress back.
  await c.api.signOut();
  await c.advance(100);
  assert.deepEqual(progressOf(c), { 'zuvra.best4.n': '12', 'zuvra.tutDone': '1' });
  assert.deepEqual(deviceOf(c), DEVICE);
  assert.equal(c.get('zuvra.__uid'), null);
  assert.ok(c.get('zuvra.__guest'));
  assert.equal(c.reloads.length, 2);
});

test('binding: a guest signs in to a new account: its progress becomes the first snapshot, no reload', async () => {
  const { c, acct } = await bindCase({ local: { 'zuvra.best4.n': '12', 'zuvra.__q': '[]' }, account: {} });
  assert.equal(c.reloads.length, 0);
  assert.equal(c.get('zuvra.__uid'), acct.id);
  assert.equal(saves().length, 1);
  const data = saves()[0].body.p_data;
  assert.equal(data['zuvra.best4.n'], '12');
  assert.deepEqual(Object.keys(data).filter((k) => k.startsWith('zuvra.__')), ['zuvra.__at']);
  for (const k of Object.keys(DEVICE)) assert.equal(data[k], undefined, k);
  assert.deepEqual(cloud.account('deniz').player.snapshot, data);
  assert.deepEqual(c.json('zuvra.__acct'), { username: 'deniz', google: false });
});

test('binding: progress of account A, signing in to B without a snapshot, empties it and starts again', async () => {
  const { c, acct } = await bindCase({ local: { 'zuvra.best4.n': '12' }, account: {}, uid: 'account-a', synced: '3' });
  assert.deepEqual(progressOf(c), {});
  assert.deepEqual(deviceOf(c), DEVICE);
  assert.equal(c.get('zuvra.__uid'), acct.id);
  assert.equal(c.get('zuvra.__synced'), c.get('zuvra.__at') || c.get('zuvra.__synced'));
  assert.deepEqual(Object.keys(saves()[0].body.p_data), ['zuvra.__at']);
  assert.equal(c.reloads.length, 1);
  assert.equal(c.get('zuvra.__guest'), null, 'the other account\'s progress is not a guest\'s');
});

test('binding: the same account, cloud copy as new as the last upload: the local progress goes up', async () => {
  const { c } = await bindCase({ local: { 'zuvra.best4.n': '12' }, account: { snapshot: { 'zuvra.best4.n': '1', 'zuvra.__at': '700' } }, uid: 'self', synced: '700' });
  assert.equal(c.reloads.length, 0);
  assert.equal(c.get('zuvra.best4.n'), '12');
  assert.equal(saves().length, 1);
  assert.equal(saves()[0].body.p_data['zuvra.best4.n'], '12');
});

test('binding: the same account with a newer cloud copy: it replaces the local progress', async () => {
  const photo = `data:image/jpeg;base64,${'A'.repeat(40)}`;
  const { c } = await bindCase({
    local: { 'zuvra.best4.n': '12', 'zuvra.match': '{"x":1}' },
    account: { snapshot: { 'zuvra.best4.n': '40', 'zuvra.__at': '900', 'zuvra.photo': photo, 'zuvra.photoPub': '1' } },
    uid: 'self',
    synced: '700',
  });
  assert.deepEqual(progressOf(c), { 'zuvra.best4.n': '40', 'zuvra.photo': photo, 'zuvra.photoPub': '1' });
  assert.deepEqual([c.get('zuvra.__at'), c.get('zuvra.__synced')], ['900', '900']);
  assert.equal(c.reloads.length, 1);
  assert.equal(saves().length, 0);
});

test('the snapshot of the link answer may come as JSON text; empty ones count as none', async (t) => {
  for (const [name, data, reload] of [['text', '{"zuvra.best4.n":"40","zuvra.__at":"900"}', 1], ['empty text', '', 0], ['empty object', {}, 0]]) {
    await t.test(name, async () => {
      cloud.reset();
      const { c } = await bindCase({ local: { 'zuvra.best4.n': '12' }, account: { snapshot: data }, uid: 'self', synced: '700' });
      assert.equal(c.reloads.length, reload);
      assert.equal(c.get('zuvra.best4.n'), reload ? '40' : '12');
    });
  }
});
