// Friends and player cards without a browser: the client's calls against the test back-end, the
// readers of its answers and the "… ago" text.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeCloud, signedIn } from '../../lib/cloud.mjs';
import { makeClient } from '../cloud/client-kit.mjs';

const SOCIAL = ['page/social/friends-core.js'];

let cloud;
before(async () => { cloud = await startFakeCloud(); });
after(() => cloud.close());
beforeEach(() => cloud.reset());

async function client(name, opts = {}) {
  const shown = name[0].toUpperCase() + name.slice(1);
  const c = makeClient(cloud, {
    storage: signedIn(cloud, name, { account: { name: shown, code: opts.code } }),
    profile: { id: 'p1', name: shown, av: 0 },
    files: SOCIAL,
  }).start();
  await c.settle();
  return c;
}
const call = async (c, code) => {
  // Settled before awaiting, so a refusal is never an unhandled rejection meanwhile.
  const p = Promise.resolve(c.page.run(code)).then((v) => ({ v }), (e) => ({ e }));
  await c.settle();
  const r = await p;
  if (r.e) throw r.e;
  return r.v === undefined ? undefined : JSON.parse(JSON.stringify(r.v));
};

test('a request by code, its answer words, accepting it, and removal', async () => {
  const ece = await client('ece', { code: 'ECE12345' });
  const can = await client('can', { code: 'CAN12345' });
  // Typed in lower case with spaces and a dash: the code goes out upper-cased and bare.
  assert.equal(await call(ece, "Bridge.addFriend('  can-12345 ')"), 'sent');
  assert.deepEqual(cloud.requests('zuvra_friend_add').map((e) => e.body), [{ p_code: 'CAN12345' }]);
  const words = [['can12345', 'pending'], ['ece12345', 'self'], ['nobody99', 'notfound']];
  for (const [code, want] of words) assert.equal(await call(ece, `Bridge.addFriend(${JSON.stringify(code)})`), want, code);

  const rows = await call(can, 'Bridge.friends()');
  assert.equal(rows.length, 1);
  assert.deepEqual({ ...rows[0], fid: '' }, { fid: '', fstate: 'incoming', fcode: 'ECE12345', fname: 'Ece', favatar: 0, fthumb: '', ftrophies: 0, fweek: 0 });
  assert.equal((await call(ece, 'Bridge.friends()'))[0].fstate, 'outgoing');
  await call(can, `Bridge.respond(${JSON.stringify(rows[0].fid)}, true)`);
  assert.equal((await call(ece, 'Bridge.friends()'))[0].fstate, 'friend');
  assert.equal(await call(can, "Bridge.addFriend('ECE12345')"), 'already');
  await call(ece, `Bridge.removeFriend(${JSON.stringify(cloud.account('can').id)})`);
  assert.deepEqual(await call(can, 'Bridge.friends()'), []);
});

test('the friend list falls back to the older function when the newer one is missing', async () => {
  const ece = await client('ece');
  cloud.fault({ target: 'zuvra_friends2', status: 404, body: { code: 'PGRST202', message: 'Could not find the function public.zuvra_friends2' } });
  assert.deepEqual(await call(ece, 'Bridge.friends()'), []);
  assert.deepEqual(cloud.requests().map((e) => e.path).filter((p) => p.includes('friends')), ['/rest/v1/rpc/zuvra_friends2', '/rest/v1/rpc/zuvra_friends']);
  // Any other failure reaches the caller as it is.
  cloud.fault({ target: 'zuvra_friends2', status: 500, message: 'boom' });
  await assert.rejects(call(ece, 'Bridge.friends()'), /boom/);
});

test('hostile rows and cards are cleaned field by field before anything draws them', async () => {
  const c = await client('ece');
  const rows = c.page.json(`frRows([
    {fid: 7, fstate: 'weird', fcode: '<b>', fname: 5, favatar: '3<', ftrophies: '12', fweek: 'x'},
    {fstate: 'incoming'}, null, 'row', {fid: {}, fname: 'x'}, {fid: 'u9', fname: ''},
    {fid: 'u2', fstate: 'outgoing', fcode: 'AB12CD', fname: '<img onerror=x>', favatar: 2.7, ftrophies: -4, fweek: '250'}
  ])`);
  assert.deepEqual(rows, [
    { fid: '7', fstate: 'friend', fcode: '', fname: '5', favatar: 0, fthumb: '', ftrophies: 12, fweek: 0 },
    { fid: 'u9', fstate: 'friend', fcode: '', fname: 'Oyuncu', favatar: 0, fthumb: '', ftrophies: 0, fweek: 0 },
    { fid: 'u2', fstate: 'outgoing', fcode: 'AB12CD', fname: '<img onerror=x>', favatar: 2, fthumb: '', ftrophies: 0, fweek: 250 },
  ]);
  const card = c.page.json(`frCard([{name: ['x'], avatar: 1e9, code: 'ab12', friend: 'enemy', trophies: '1200', me: 'true',
    equip: 'x', life: {rounds: '5', bestCombo: 'nine'}, hist: [{score: '900', net: '-3'}, 4, null]}])`);
  assert.equal(card.name, '');
  assert.equal(card.avatar, 0);
  assert.equal(card.code, '', 'a malformed code makes the card inert');
  assert.equal(card.friend, '');
  assert.equal(card.me, false);
  assert.equal(card.trophies, 1200);
  assert.deepEqual(card.equip, { frame: '', badge: '', title: '' });
  assert.equal(card.life.rounds, 5);
  assert.equal(card.life.bestCombo, 0);
  assert.deepEqual(card.hist, [{ score: 900, net: -3 }]);
});

test('answers far beyond a screen are cut before anything keeps them: 200 friends, 20 matches, names of 16', async () => {
  const c = await client('ece');
  const long = `Ö${'ğ'.repeat(1 << 20)}`;
  const rows = Array.from({ length: 20000 }, (_, i) => ({ fid: `u${i}`, fname: i ? `F${i}` : long, fcode: 'AB12CD', fthumb: i ? '' : `data:image/jpeg;base64,${'A'.repeat(300000)}` }));
  rows[1].fid = 'x'.repeat(65);
  const got = c.page.json(`frRows(${JSON.stringify(rows)}).map((r) => [r.fid, r.fname, r.fthumb])`);
  assert.equal(got.length, 199, 'the first 200 rows, one of them without a usable id');
  assert.deepEqual(got.slice(0, 2), [['u0', `Ö${'ğ'.repeat(15)}`, ''], ['u2', 'F2', '']]);
  const card = c.page.json(`frCard(${JSON.stringify({ name: long, code: 'AB12CD', last: 'x'.repeat(1000), equip: { frame: 'f'.repeat(1000) }, hist: Array.from({ length: 5000 }, (_, i) => ({ score: i, net: 1 })) })})`);
  assert.deepEqual([card.name, card.last, card.equip.frame.length, card.hist.length, card.hist[19].score], [`Ö${'ğ'.repeat(15)}`, null, 64, 20, 19]);
});

test('the card answers signed out too, with the viewer and friendship as the server sees them', async () => {
  const ece = await client('ece', { code: 'ECE12345' });
  cloud.seed([{ username: 'can', name: 'Can', code: 'CAN12345' }]);
  cloud.setCard('can', { best: 4200, last: new Date(cloud.now() - 7200e3).toISOString() });
  const mine = await call(ece, "Bridge.playerCard('ECE12345')");
  assert.equal(mine.me, true);
  const other = await call(ece, "Bridge.playerCard('CAN12345')");
  assert.equal(other.me, false);
  assert.equal(other.best, 4200);
  cloud.befriend('ece', 'can', 'request');
  assert.equal((await call(ece, "Bridge.playerCard('CAN12345')")).friend, 'outgoing');
  // Signed out: no session, and no Authorization header at all with the publishable key.
  const guest = makeClient(cloud, { files: SOCIAL }).start();
  await guest.settle();
  cloud.clearLog();
  assert.equal((await call(guest, "Bridge.playerCard('CAN12345')")).name, 'Can');
  assert.equal(cloud.requests('zuvra_player_card')[0].headers.authorization, undefined);
  await assert.rejects(call(guest, "Bridge.playerCard('NOPE1234')"), /not_found/);
});

test('agoText: minutes, hours, days, then the date; nothing for the future or rubbish', async () => {
  const c = await client('ece');
  const now = Date.UTC(2026, 5, 20, 12, 0, 0);
  const cases = [
    [now - 30e3, '1 dk önce'], [now - 59 * 60e3, '59 dk önce'], [now - 2 * 3600e3, '2 sa önce'],
    [now - 23.9 * 3600e3, '23 sa önce'], [now - 3 * 86400e3, '3 gün önce'], [new Date(now - 29 * 86400e3).toISOString(), '29 gün önce'],
    [now + 5000, ''], ['soon', ''], [null, ''],
  ];
  for (const [t, want] of cases) assert.equal(c.page.run(`agoText(${JSON.stringify(t)}, ${now})`), want, String(t));
  // 40 days ago is a date, not a count.
  assert.match(c.page.run(`agoText(${now - 40 * 86400e3}, ${now})`), /2026/);
});
