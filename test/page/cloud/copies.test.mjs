// The cloud copy where devices, clocks and a full storage meet, against the loopback back-end:
// nothing goes up before the start-up link has decided, the page's own writes are no change,
// stamps from outside never make a change look older, and what the device refused is never taken
// half or overwritten in the cloud.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeCloud } from '../../lib/cloud.mjs';
import { makeClient, fakeClock } from './client-kit.mjs';
import { makeStorage } from '../../lib/page-vm.mjs';
import { makeLocks, tabClient } from './device-kit.mjs';

let cloud;
before(async () => { cloud = await startFakeCloud(); });
after(() => cloud.close());
beforeEach(() => cloud.reset());

const DEVICE = { 'zuvra.audio': '{"master":0.5}', 'zuvrad.lang': 'tr' };
const saves = () => cloud.requests('zuvra_save');
const round = (activeS) => JSON.stringify({ id: 'r1', score: 40, activeS, moves: 3, st: { v: 1, mode: 'normal', g: {} } });
const progressOf = (c) => Object.fromEntries(Object.entries(c.storage.dump()).filter(([k]) => k.startsWith('zuvra.') && !k.startsWith('zuvra.__') && !(k in DEVICE)));
const KEPT_TEXT = 'Başka bir cihazdaki ilerlemen yüklendi ve bu cihazdaki gönderilmemiş değişikliklerinin yerine geçti.';
const ROOM_TEXT = 'Hesabının buluttaki ilerlemesi bu cihaza yüklenemedi: cihazda yer yok. Biraz yer açıp oyunu yeniden başlat; o zamana kadar buradaki değişiklikler buluta gönderilmez.';

// Deniz's account with `snapshot` in the cloud, and storage of a device whose progress is bound
// to it (`local`, with its stamps).
function denizDevice(snapshot, local) {
  cloud.seed([{ username: 'deniz', password: 'secret1', name: 'Deniz', avatar: 2, snapshot }]);
  const id = cloud.account('deniz').id;
  return { id, storage: { 'zuvra.__sess': cloud.session('deniz').record, 'zuvra.__uid': id, ...DEVICE, ...local } };
}

// The page after the reload: a client on the same storage, with the notices it shows.
function nextPage(c, globals = {}) {
  const notes = [];
  const n = makeClient(cloud, { storage: c.storage, clock: c.clock, globals: { acctNotice: (x) => notes.push(x), ...globals } }).start();
  n.notes = notes;
  return n;
}

test('nothing goes up before the start-up link has decided: the round saved at start waits, and another device\'s newer copy is taken', async () => {
  const { storage } = denizDevice({ 'zuvra.best4.n': '500', 'zuvra.__at': '900' }, { 'zuvra.best4.n': '10', 'zuvra.__at': '700', 'zuvra.__synced': '700' });
  // The link takes its time (a refresh at start, a slow network); the page's clock runs on.
  cloud.fault({ target: 'zuvra_link', delay: 300 });
  const c = makeClient(cloud, { storage }).start();
  c.page.run("store.set('zuvra.match', '')");
  await c.clock.advance(5000);
  assert.deepEqual(saves(), [], 'no upload while the link is on its way');
  await c.settle();
  await c.advance(100);
  assert.deepEqual(saves(), []);
  assert.equal(c.get('zuvra.best4.n'), '500', 'the newer copy is taken');
  assert.equal(c.reloads.length, 1);
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.best4.n'], '500', 'and it stays in the cloud');
  assert.equal(c.get('zuvra.__kept'), null, 'the saved round was no change to keep');
});

test('the page\'s own writes are no change: the round saved again keeps nothing and says nothing when another device\'s copy is taken', async () => {
  const { storage } = denizDevice(
    { 'zuvra.best4.n': '500', 'zuvra.match': round(9), 'zuvra.__at': '900' },
    { 'zuvra.best4.n': '10', 'zuvra.match': round(5), 'zuvra.__at': '700', 'zuvra.__synced': '700' },
  );
  const c = makeClient(cloud, { storage }).start();
  // The saved round written again as the page starts, stamped a second later.
  c.page.run(`store.set('zuvra.match', ${JSON.stringify(round(6))})`);
  await c.advance(1000);
  await c.settle();
  await c.advance(100);
  assert.equal(c.reloads.length, 1);
  assert.equal(c.get('zuvra.best4.n'), '500');
  assert.equal(c.get('zuvra.__kept'), null, 'no copy kept: nothing was changed here');
  const next = nextPage(c);
  await next.settle();
  assert.deepEqual([next.notes, next.api.msg], [[], ''], 'no word of unsent changes');
  assert.equal(next.reloads.length, 0);
  await next.advance(5000);
  assert.deepEqual(saves(), [], 'and nothing goes up: the cloud copy is this progress');
});

test('this device\'s own upload whose answer was lost stays its own after the round saved on the way out changed the stamp', async () => {
  const { storage } = denizDevice(null, { 'zuvra.best4.n': '10', 'zuvra.match': round(5), 'zuvra.__at': '1', 'zuvra.__synced': '1' });
  const c = makeClient(cloud, { storage }).start();
  await c.settle();
  await c.advance(2000);
  cloud.clearLog();
  cloud.fault({ target: 'zuvra_save', after: true, drop: true });
  c.page.run("store.set('zuvra.best4.n', '11')");
  await c.advance(1600);
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.best4.n'], '11', 'it landed');
  // The page goes away: the round is saved once more and the stamp written.
  c.page.run(`store.set('zuvra.match', ${JSON.stringify(round(8))})`);
  await c.clock.advance(1000);
  const next = nextPage(c);
  await next.settle();
  await next.advance(2000);
  assert.equal(next.reloads.length, 0, 'not taken for another device\'s copy');
  assert.equal(next.get('zuvra.__kept'), null);
  assert.deepEqual([next.notes, next.api.msg], [[], '']);
  assert.equal(next.get('zuvra.best4.n'), '11');
});

test('a copy stamped a day ahead: taken once, then one change is one upload, and a third device\'s later copy is taken, not overwritten', async () => {
  const ahead = Date.now() + 86400000;
  const { storage } = denizDevice({ 'zuvra.best4.n': '500', 'zuvra.__at': String(ahead) }, { 'zuvra.best4.n': '10', 'zuvra.__at': '700', 'zuvra.__synced': '700' });
  const c = makeClient(cloud, { storage }).start();
  await c.settle();
  await c.advance(100);
  assert.equal(c.reloads.length, 1);
  const page = nextPage(c);
  await page.settle();
  await page.advance(2000);
  cloud.clearLog();
  page.page.run("store.set('zuvra.best4.n', '501')");
  await page.advance(15000);
  assert.equal(saves().length, 1, 'one change, one upload');
  const sent = Number(cloud.account('deniz').player.snapshot['zuvra.__at']);
  assert.ok(sent > ahead, 'stamped after the copy it was made on');
  // A third device with a right clock sends its copy a moment later.
  cloud.account('deniz').player.snapshot = { 'zuvra.best4.n': '777', 'zuvra.__at': String(page.clock.now() + 5000) };
  await page.advance(15000);
  assert.equal(saves().length, 1, 'nothing more goes up by itself');
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.best4.n'], '777');
  const later = nextPage(page);
  await later.settle();
  await later.advance(100);
  assert.equal(later.get('zuvra.best4.n'), '777', 'the third device\'s copy is taken at the next start');
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.best4.n'], '777');
});

test('a cloud stamp of 400 digits: the copy is taken once, and the pages after that start without a reload', async () => {
  const { storage } = denizDevice({ 'zuvra.best4.n': '500', 'zuvra.__at': '9'.repeat(400) }, { 'zuvra.best4.n': '10', 'zuvra.__at': '700', 'zuvra.__synced': '700' });
  const c = makeClient(cloud, { storage }).start();
  await c.settle();
  await c.advance(100);
  assert.equal(c.get('zuvra.best4.n'), '500');
  let reloads = c.reloads.length;
  for (let i = 0; i < 3; i++) {
    const n = nextPage(c);
    await n.settle();
    await n.advance(2000);
    reloads += n.reloads.length;
  }
  assert.equal(reloads, 1, 'one reload in all');
  assert.match(c.get('zuvra.__at'), /^\d{1,15}$/, 'a stamp that is a number');
});

test('a guest whose progress the device has no room to set aside: nothing is replaced, and the player is told what to do', async () => {
  const trophy = JSON.stringify({ total: 44, pad: 'x'.repeat(2000) });
  cloud.seed([{ username: 'deniz', password: 'secret1', name: 'Deniz', snapshot: { 'zuvra.best4.n': '5', 'zuvra.life': 'y'.repeat(2000), 'zuvra.__at': '900' } }]);
  const c = makeClient(cloud, { storage: { ...DEVICE, 'zuvra.best4.n': '321', 'zuvra.trophy': trophy } }).start();
  // Room for the session and the account's records, and for the account's copy in place of the
  // guest progress, not for both.
  c.storage.quota = c.storage.used() + 1200;
  assert.equal(await c.api.login('deniz', 'secret1'), true);
  await c.settle();
  await c.advance(100);
  assert.equal(c.reloads.length, 0);
  assert.deepEqual(progressOf(c), { 'zuvra.best4.n': '321', 'zuvra.trophy': trophy }, 'the guest progress stays');
  assert.equal(c.get('zuvra.__uid'), null, 'not bound to the account');
  assert.equal(c.get('zuvra.__guest'), null);
  assert.match(c.api.msg, /^Giriş yapıldı ama bu cihazdaki ilerlemen bir kenara konamadı: cihazda yer yok\./);
  assert.deepEqual(saves(), []);
  // Signing out leaves it as it is.
  await c.api.signOut();
  assert.equal(c.get('zuvra.best4.n'), '321');
});

test('a cloud copy bigger than the room left: not taken half, not marked as taken, and nothing goes up over it', async () => {
  const big = { 'zuvra.best4.n': '500', 'zuvra.photo': `data:image/jpeg;base64,${'A'.repeat(3000)}`, 'zuvra.__at': '900' };
  const { storage } = denizDevice(big, { 'zuvra.best4.n': '10', 'zuvra.trophy': '{"total":3}', 'zuvra.__at': '800', 'zuvra.__synced': '700' });
  const c = makeClient(cloud, { storage });
  c.storage.quota = c.storage.used() + 800;
  const notes = [];
  c.page.context.acctNotice = (x) => notes.push(x);
  c.start();
  await c.settle();
  await c.advance(100);
  assert.equal(c.reloads.length, 0);
  assert.deepEqual(progressOf(c), { 'zuvra.best4.n': '10', 'zuvra.trophy': '{"total":3}' }, 'the progress here as it was');
  assert.deepEqual([c.get('zuvra.__synced'), c.get('zuvra.__at'), c.get('zuvra.__kept')], ['700', '800', null]);
  assert.deepEqual([c.api.msg, notes], [ROOM_TEXT, [ROOM_TEXT]]);
  c.page.run("store.set('zuvra.best4.n', '11')");
  await c.advance(60000);
  assert.deepEqual(saves(), [], 'the older progress never goes up over the newer copy');
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.best4.n'], '500');
  // With room again, the next start takes it, and keeps what changed here.
  c.storage.quota = null;
  const next = nextPage(c);
  await next.settle();
  await next.advance(100);
  assert.equal(next.get('zuvra.best4.n'), '500');
  assert.deepEqual(next.json('zuvra.__kept').data, { 'zuvra.best4.n': '11', 'zuvra.trophy': '{"total":3}' });
});

test('an upload under way as another device\'s copy is taken: the page starts again only once it is answered', async () => {
  const { storage } = denizDevice(null, { 'zuvra.best4.n': '10', 'zuvra.__at': '1', 'zuvra.__synced': '1' });
  const c = makeClient(cloud, { storage }).start();
  await c.settle();
  await c.advance(2000);
  // This upload lands; its answer is held at the server.
  cloud.fault({ target: 'zuvra_save', after: true, delay: 500 });
  c.page.run("store.set('zuvra.best4.n', '11')");
  await c.clock.advance(1600);
  for (let i = 0; i < 400 && cloud.account('deniz').player.snapshot?.['zuvra.best4.n'] !== '11'; i++) await new Promise((r) => setTimeout(r, 5));
  // Another device's copy lands after it, and a link (the network came back) sees it.
  cloud.account('deniz').player.snapshot = { 'zuvra.best4.n': '900', 'zuvra.__at': String(c.clock.now() + 100) };
  const linked = c.br.link();
  await new Promise((r) => setTimeout(r, 150));
  await c.clock.advance(5000);
  assert.equal(c.reloads.length, 0, 'not while the upload is on its way');
  await linked;
  await c.settle();
  await c.advance(100);
  assert.equal(c.reloads.length, 1, 'then the copy is taken');
  assert.equal(c.get('zuvra.best4.n'), '900');
  assert.deepEqual(c.json('zuvra.__kept'), null, 'nothing to keep: the change here went up');
  assert.deepEqual(saves().map((e) => e.status), [204, 204], 'the first upload at start, then the change; none over the copy taken');
});

test('two tabs of one profile: a rename in one goes up with the new name when the other uploads', async () => {
  const { storage } = denizDevice({ 'zuvra.best4.n': '10', 'zuvra.__at': '5' }, {
    'zuvra.best4.n': '10', 'zuvra.__at': '5', 'zuvra.__synced': '5',
    'zuvrap.list': JSON.stringify([{ id: 'pa', name: 'Deniz', av: 2 }]), 'zuvrap.active': 'pa',
  });
  const tab = (s, clock) => makeClient(cloud, { storage: s, clock, files: ['page/cloud/profiles.js'] }).start();
  const a = tab(storage);
  const b = tab(a.storage, a.clock);
  await a.settle();
  await a.advance(2000);
  a.page.run("Profiles.update('pa', 'Deniz Su', 4)");
  b.page.run("store.set('zuvra.best4.n', '11')");
  await b.advance(3000);
  const last = saves().at(-1).body;
  assert.deepEqual([last.p_data['zuvra.best4.n'], last.p_name, last.p_avatar], ['11', 'Deniz Su', 4]);
});

test('a sign-out whose last upload fails on a device with no room to keep it: nothing is swapped, the progress stays the account\'s, and the player is told', async () => {
  const { storage, id } = denizDevice({ 'zuvra.best4.n': '10', 'zuvra.__at': '5' }, { 'zuvra.best4.n': '10', 'zuvra.__at': '5', 'zuvra.__synced': '5', 'zuvra.__guest': '{"zuvra.best4.n":"1"}' });
  const notes = [];
  const c = makeClient(cloud, { storage, globals: { acctNotice: (x) => notes.push(x) } }).start();
  await c.settle();
  await c.advance(100);
  c.page.run("store.set('zuvra.best4.n', '12')");
  cloud.fault({ target: 'zuvra_save', times: 5, status: 503, message: 'busy' });
  // The device takes anything but the copy to keep.
  c.storage.refuse = (k) => k === 'zuvra.__kept';
  const out = c.api.signOut();
  await c.advance(25000);
  assert.equal(await out, true);
  assert.deepEqual([c.get('zuvra.best4.n'), c.get('zuvra.__uid'), c.get('zuvra.__kept')], ['12', id, null], 'the change stays, bound to the account');
  const text = 'Çıkış yapıldı ama misafir ilerlemen geri gelemedi: cihazda yer yok. Hesabının ilerlemesi bu cihazda duruyor; yer açıp giriş yapınca kaldığın yerden devam eder.';
  assert.deepEqual([c.api.signed, c.reloads.length, c.api.msg, notes.at(-1)], [false, 0, text, text]);
  // With room again, the next sign-in takes it up.
  c.storage.refuse = null;
  cloud.clearFaults();
  await c.api.login('deniz', 'secret1');
  await c.advance(3000);
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.best4.n'], '12');
});

test('a session the service ended (a sign-out on another device ends them all): the page says so, rather than failing in silence as if signed in', async () => {
  const { storage } = denizDevice({ 'zuvra.best4.n': '10', 'zuvra.__at': '5' }, { 'zuvra.best4.n': '10', 'zuvra.__at': '5', 'zuvra.__synced': '5' });
  const c = makeClient(cloud, { storage }).start();
  await c.settle();
  await c.advance(100);
  // The other device signs out.
  for (const s of cloud.sessions.values()) s.revoked = true;
  c.page.run("store.set('zuvra.best4.n', '11')");
  await c.advance(10000);
  assert.deepEqual([c.api.signed, c.api.msg], [false, 'Oturumun kapandı. Devam etmek için tekrar giriş yap.']);
  assert.deepEqual([c.get('zuvra.best4.n'), c.get('zuvra.__uid') !== null], ['11', true], 'the change stays here, bound');
  await c.api.login('deniz', 'secret1');
  await c.advance(3000);
  assert.equal(cloud.account('deniz').player.snapshot['zuvra.best4.n'], '11');
});

test('two tabs of a guest that signs in where the device has no room to set the guest progress aside: neither starts the other again, over and over', async () => {
  cloud.seed([{ username: 'deniz', password: 'secret1', name: 'Deniz', snapshot: { 'zuvra.best4.n': '500', 'zuvra.__at': '9' } }]);
  const dev = { storage: makeStorage({ ...DEVICE, 'zuvra.__sess': JSON.stringify(cloud.session('deniz').record), 'zuvra.best4.n': '10', 'zuvra.life': JSON.stringify({ rounds: 12, log: 'x'.repeat(80) }) }), clock: fakeClock(), locks: makeLocks(), tabs: [] };
  // The set-aside is the one record the device will not take; the binding, smaller, is written
  // before it and put back after.
  dev.storage.refuse = (k) => k === 'zuvra.__guest';
  const tabs = ['A', 'B'].map((name) => ({ name, session: makeStorage() }));
  for (const t of tabs) {
    dev.tabs.push(t);
    tabClient(cloud, dev, t);
  }
  for (let i = 0; i < 10; i++) {
    await dev.clock.advance(200, () => tabs[0].c.settle());
    await tabs[1].c.settle();
  }
  assert.deepEqual(tabs.map((t) => t.c.reloads.length), [0, 0]);
  assert.deepEqual([dev.storage.getItem('zuvra.best4.n'), dev.storage.getItem('zuvra.__uid')], ['10', null], 'the guest progress as it was');
  assert.match(tabs[0].c.api.msg, /bir kenara konamadı/);
});
