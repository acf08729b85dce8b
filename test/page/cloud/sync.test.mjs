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

// Waits (in real time) until the fake has received `n` saves.
async function savesArrived(n) {
  for (let i = 0; i < 400 && saves().length < n; i++) await new Promise((r) => setTimeout(r, 5));
  assert.equal(saves().length, n, `${n} saves at the fake`);
}

test('a slow upload is not overtaken: a change made meanwhile goes up after it ends', async () => {
  const { c } = await boundClient({ 'zuvra.best4.n': '10' });
  cloud.fault({ target: 'zuvra_save', delay: 400 });
  c.page.run("store.set('zuvra.best4.n', '11')");
  await c.clock.advance(1500);
  await savesArrived(1);
  c.page.run("store.set('zuvra.best4.n', '12')");
  const newer = c.clock.now();
  await c.clock.advance(1500);
  await new Promise((r) => setTimeout(r, 50));
  assert.equal(saves().length, 1, 'the newer upload waits for the slow one');
  await c.settle();
  await c.advance(10);
  assert.deepEqual(saves().map((e) => e.body.p_data['zuvra.best4.n']), ['11', '12']);
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.best4.n'], '12', 'the cloud keeps the newer progress');
  assert.equal(c.get('zuvra.__synced'), String(newer));
  assert.equal(c.get('zuvra.__synced'), c.get('zuvra.__at'));
});

test('the last upload stamp only moves forward: a slow upload of another tab ends after a newer one', async () => {
  const { c, id } = await boundClient({ 'zuvra.best4.n': '10' });
  const other = makeClient(cloud, { storage: c.storage, clock: c.clock });
  other.start();
  await other.settle();
  cloud.clearLog();
  // This tab's upload is slow at the fake; the other tab changes something and uploads at once.
  cloud.fault({ target: 'zuvra_save', delay: 400 });
  c.page.run("store.set('zuvra.best4.n', '11')");
  await c.clock.advance(1500);
  await savesArrived(1);
  const older = c.get('zuvra.__at');
  await c.clock.advance(1000);
  other.page.run("store.set('zuvra.best4.n', '12')");
  await other.clock.advance(1500, other.settle);
  const newer = c.get('zuvra.__at');
  assert.ok(Number(newer) > Number(older));
  assert.equal(c.get('zuvra.__synced'), newer);
  await c.settle();
  assert.equal(saves().length, 2);
  assert.equal(c.get('zuvra.__synced'), newer, 'the slow upload\'s older stamp does not take it back');
  assert.equal(c.get('zuvra.__uid'), id);
  // Without the browser's locks the slow copy landed last: the newer progress goes up once more.
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.best4.n'], '11');
  await c.advance(1500);
  assert.equal(saves().length, 3);
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.best4.n'], '12');
  assert.equal(c.get('zuvra.__synced'), newer);
});

test('a newer cloud copy over unsent local changes: the local progress is kept on the device and the player told once', async () => {
  const now = Date.now();
  const { c } = await bindCase({
    local: { 'zuvra.best4.n': '12', 'zuvra.trophy': '{"total":30}', 'zuvra.__at': '800' },
    account: { snapshot: { 'zuvra.best4.n': '40', 'zuvra.__at': '900' } },
    uid: 'self',
    synced: '700',
  });
  assert.equal(c.reloads.length, 1);
  assert.deepEqual(progressOf(c), { 'zuvra.best4.n': '40' }, 'the cloud copy wins as a whole');
  const kept = c.json('zuvra.__kept');
  assert.deepEqual({ ...kept, t: 0 }, {
    v: 1, t: 0, why: 'cloud', note: true, uid: cloud.account('deniz').id, at: 800, synced: 700, by: 900,
    data: { 'zuvra.best4.n': '12', 'zuvra.trophy': '{"total":30}' },
  });
  assert.ok(kept.t >= now);
  // Until it starts again the page stamps and sends nothing: what it writes now is no change of
  // the player's, and the cloud copy sent back under a new stamp would be adopted once more.
  c.page.run("store.set('zuvra.life', '{}')");
  await c.advance(5000);
  assert.equal(await c.br.snapshot(), false);
  assert.equal(saves().length, 0);
  assert.equal(c.get('zuvra.__at'), '900');

  // The page after the reload: a notice on the stage, the account box after the link.
  const notes = [];
  const next = makeClient(cloud, { storage: c.storage, clock: c.clock, globals: { acctNotice: (x) => notes.push(x) } }).start();
  await next.settle();
  const text = 'Başka bir cihazdaki ilerlemen yüklendi ve bu cihazdaki gönderilmemiş değişikliklerinin yerine geçti.';
  assert.equal(next.api.msg, text);
  assert.deepEqual(notes, [text]);
  assert.equal(next.reloads.length, 0, 'the cloud copy is the local one now');
  assert.equal(next.json('zuvra.__kept').note, undefined);
  // A start after that says nothing more; the copy stays for 30 days, then goes.
  const later = makeClient(cloud, { storage: c.storage, clock: c.clock, globals: { acctNotice: (x) => notes.push(x) } }).start();
  await later.settle();
  assert.deepEqual([notes.length, later.api.msg], [1, '']);
  await later.advance(30 * 86400000);
  makeClient(cloud, { storage: c.storage, clock: c.clock }).start();
  assert.equal(c.get('zuvra.__kept'), null);
});

test('a newer cloud copy over progress that went up: nothing to keep, nothing to say', async () => {
  const { c } = await bindCase({
    local: { 'zuvra.best4.n': '12', 'zuvra.__at': '700' },
    account: { snapshot: { 'zuvra.best4.n': '40', 'zuvra.__at': '900' } },
    uid: 'self',
    synced: '700',
  });
  assert.equal(c.reloads.length, 1);
  assert.equal(c.get('zuvra.best4.n'), '40');
  assert.equal(c.get('zuvra.__kept'), null);
});

test('kept copies that cannot be used are swept at start', async (t) => {
  const now = Date.now();
  const cases = [
    ['31 days old', { v: 1, t: now - 31 * 86400000, why: 'cloud', data: {} }, false],
    ['from ahead of the clock', { v: 1, t: now + 3600000, why: 'cloud', data: {} }, false],
    ['unreadable', '{', false],
    ['another form', { v: 2, t: now, data: {} }, false],
    ['a day old', { v: 1, t: now - 86400000, why: 'cloud', data: { 'zuvra.best4.n': '1' } }, true],
  ];
  for (const [name, rec, stays] of cases) {
    await t.test(name, () => {
      const c = makeClient(cloud, { storage: { 'zuvra.__kept': rec } }).start();
      assert.equal(c.get('zuvra.__kept') !== null, stays);
    });
  }
});

test('a 2xx answer that is not the back-end\'s (a network\'s sign-in page) is no upload: tried again, stored only by the save\'s own answer', async () => {
  const { c } = await boundClient({ 'zuvra.best4.n': '10' });
  cloud.fault({ target: 'zuvra_save', status: 200, body: '<!doctype html><title>Wi-Fi</title><p>Sign in to use this network</p>', type: 'text/html' });
  c.page.run("store.set('zuvra.best4.n', '11')");
  await c.advance(1600);
  assert.deepEqual(saves().map((e) => e.status), [200]);
  assert.equal(c.get('zuvra.__synced'), '1', 'not counted as stored');
  await c.advance(5000);
  assert.deepEqual(saves().map((e) => e.status), [200, 204], 'tried again after 5 s');
  assert.equal(c.get('zuvra.__synced'), c.get('zuvra.__at'));
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.best4.n'], '11');
});

test('this device\'s own upload whose answer was lost is no other device\'s copy after the reload: nothing replaced, kept or said', async () => {
  const { c } = await boundClient({ 'zuvra.best4.n': '10' });
  cloud.fault({ target: 'zuvra_save', after: true, drop: true });
  c.page.run("store.set('zuvra.best4.n', '11')");
  await c.advance(1500);
  const at = c.get('zuvra.__at');
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.__at'], at, 'the save landed');
  assert.equal(c.get('zuvra.__synced'), '1', 'its answer never came back');
  const notes = [];
  const next = makeClient(cloud, { storage: c.storage, globals: { acctNotice: (x) => notes.push(x) } }).start();
  await next.settle();
  await next.advance(2000);
  assert.equal(next.reloads.length, 0);
  assert.equal(next.get('zuvra.__kept'), null);
  assert.deepEqual([notes, next.api.msg], [[], '']);
  assert.deepEqual([next.get('zuvra.best4.n'), next.get('zuvra.__at'), next.get('zuvra.__synced')], ['11', at, at]);
});

test('an ended session\'s unsent change is kept when another account signs in, and the player is told after the reload', async (t) => {
  for (const [name, snapshot] of [['the other account has a cloud copy', { 'zuvra.best4.n': '500', 'zuvra.__at': '900' }], ['it has none', null]]) {
    await t.test(name, async () => {
      cloud.reset();
      cloud.seed([{ username: 'deniz', password: 'secret1', name: 'Deniz' }, { username: 'ece', password: 'secret1', name: 'Ece', snapshot }]);
      const deniz = cloud.account('deniz').id;
      // Deniz's session ended earlier; the progress is still bound to Deniz's account.
      const c = makeClient(cloud, { storage: { ...DEVICE, 'zuvra.__uid': deniz, 'zuvra.__synced': '5', 'zuvra.__at': '5', 'zuvra.best4.n': '10' } }).start();
      c.page.run("store.set('zuvra.best4.n', '11')");
      await c.advance(1000);
      assert.equal(await c.api.login('ece', 'secret1'), true);
      await c.advance(100);
      assert.equal(c.reloads.length, 1);
      assert.equal(c.get('zuvra.best4.n'), snapshot ? '500' : null, 'Ece\'s progress is the local one now');
      const kept = c.json('zuvra.__kept');
      assert.deepEqual([kept.why, kept.uid, kept.note, kept.data], ['account', deniz, true, { 'zuvra.best4.n': '11' }]);
      const notes = [];
      const next = makeClient(cloud, { storage: c.storage, clock: c.clock, globals: { acctNotice: (x, act) => notes.push([x, act && act.label]) } }).start();
      await next.settle();
      assert.deepEqual(notes, [['Başka bir hesapla giriş yapıldı. Önceki hesabın gönderilmemiş değişiklikleri bu cihazda saklanıyor.', 'Geri getir']]);
    });
  }
});

// A kept copy of `why` for Deniz's account, as the page after the reload that made it finds it.
async function keptStart({ why, signedIn: asWho = null, bound = null, cloudAt = '900' }) {
  cloud.seed([
    { username: 'deniz', password: 'secret1', name: 'Deniz', snapshot: { 'zuvra.best4.n': '40', 'zuvra.__at': cloudAt } },
    { username: 'ece', password: 'secret1', name: 'Ece', snapshot: { 'zuvra.best4.n': '3', 'zuvra.__at': '50' } },
  ]);
  const deniz = cloud.account('deniz').id;
  const storage = {
    ...DEVICE,
    'zuvra.best4.n': why === 'cloud' ? '40' : '12',
    'zuvra.__kept': { v: 1, t: Date.now(), why, note: true, uid: deniz, at: 800, synced: 700, data: { 'zuvra.best4.n': '120', 'zuvra.trophy': '{"total":30}' } },
  };
  if (asWho) storage['zuvra.__sess'] = cloud.session(asWho).record;
  if (bound) {
    storage['zuvra.__uid'] = cloud.account(bound).id;
    storage['zuvra.__at'] = bound === 'deniz' ? cloudAt : '50';
    storage['zuvra.__synced'] = storage['zuvra.__at'];
  }
  if (bound === 'ece') storage['zuvra.best4.n'] = '3';
  const notes = [];
  const c = makeClient(cloud, { storage, profile: { id: 'p1', name: 'Deniz', av: 1 }, globals: { acctNotice: (x, act) => notes.push({ text: x, act }) } }).start();
  await c.settle();
  await c.advance(100);
  cloud.clearLog();
  return { c, notes, deniz };
}

test('bringing the kept copy back: signed in to its account it becomes the newest progress, goes up, and the page starts again', async () => {
  const { c, notes, deniz } = await keptStart({ why: 'cloud', signedIn: 'deniz', bound: 'deniz' });
  assert.equal(notes.length, 1);
  assert.equal(notes[0].act.label, 'Geri getir');
  await notes[0].act.run();
  await c.settle();
  assert.deepEqual(progressOf(c), { 'zuvra.best4.n': '120', 'zuvra.trophy': '{"total":30}' });
  assert.equal(c.get('zuvra.__kept'), null, 'brought back, it is gone');
  assert.equal(saves().length, 1);
  assert.deepEqual(cloud.account('deniz').player.snapshot, { 'zuvra.best4.n': '120', 'zuvra.trophy': '{"total":30}', 'zuvra.__at': c.get('zuvra.__at') });
  assert.ok(Number(c.get('zuvra.__at')) > 900, 'the newest progress');
  assert.equal(c.get('zuvra.__synced'), c.get('zuvra.__at'));
  assert.equal(c.get('zuvra.__uid'), deniz);
  await c.advance(100);
  assert.equal(c.reloads.length, 1);
});

test('bringing the kept copy back after a sign-out: at the next sign-in of its account, not of another', async () => {
  const { c, notes, deniz } = await keptStart({ why: 'signout' });
  assert.deepEqual([notes.length, c.api.msg], [1, 'Çıkış yapıldı ama son değişikliklerin sunucuya ulaşmadı. Bu cihazda bir kopyası saklanıyor.']);
  await notes[0].act.run();
  assert.equal(notes[1].text, 'Aynı hesapla giriş yapınca saklanan ilerlemen geri gelir.');
  assert.equal(c.api.msg, notes[1].text);
  assert.equal(c.json('zuvra.__kept').want, true);
  assert.equal(c.get('zuvra.best4.n'), '12', 'the guest progress stays until then');
  await c.api.login('deniz', 'secret1');
  await c.settle();
  assert.deepEqual(c.json('zuvra.__guest'), { 'zuvra.best4.n': '12' }, 'the guest progress is set aside as at any sign-in');
  assert.deepEqual(progressOf(c), { 'zuvra.best4.n': '120', 'zuvra.trophy': '{"total":30}' });
  assert.equal(c.get('zuvra.__uid'), deniz);
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.best4.n'], '120', 'it went up as the newest copy');
  assert.equal(c.get('zuvra.__kept'), null);
  await c.advance(100);
  assert.equal(c.reloads.length, 1);
});

test('the kept copy is brought back only to its own account, and only while it is kept', async (t) => {
  await t.test('signed in to another account', async () => {
    cloud.reset();
    const { c, notes } = await keptStart({ why: 'account', signedIn: 'ece', bound: 'ece' });
    await notes[0].act.run();
    assert.equal(notes[1].text, 'Bu kopya başka bir hesabın. Geri getirmek için çıkış yap, sonra o hesapla giriş yap.');
    assert.equal(c.get('zuvra.best4.n'), '3', 'the other account\'s progress stays');
    assert.deepEqual(saves(), []);
    assert.equal(c.json('zuvra.__kept').want, true);
    // A sign-in of Ece again brings nothing of Deniz's.
    const next = makeClient(cloud, { storage: c.storage }).start();
    await next.settle();
    assert.equal(next.get('zuvra.best4.n'), '3');
    assert.equal(next.json('zuvra.__kept').data['zuvra.best4.n'], '120');
  });
  await t.test('gone meanwhile', async () => {
    cloud.reset();
    const { c, notes } = await keptStart({ why: 'cloud', signedIn: 'deniz', bound: 'deniz' });
    c.storage.removeItem('zuvra.__kept');
    await notes[0].act.run();
    assert.equal(notes[1].text, 'Saklanan kopya artık yok.');
    assert.equal(notes[1].act, undefined);
    assert.equal(c.get('zuvra.best4.n'), '40');
    assert.deepEqual([saves(), c.reloads], [[], []]);
  });
});
