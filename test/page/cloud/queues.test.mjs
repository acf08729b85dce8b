// The stored queues (matches, game log, feedback) and the leaderboard calls against the loopback
// test back-end, with faults injected: what is kept, what is dropped, what is sent and how.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeCloud, signedIn } from '../../lib/cloud.mjs';
import { makeClient } from './client-kit.mjs';

let cloud;
before(async () => { cloud = await startFakeCloud(); });
after(() => cloud.close());
beforeEach(() => cloud.reset());

const FILES = ['page/cloud/queues.js'];
async function started(opts = {}) {
  const c = makeClient(cloud, { ...opts, files: FILES }).start();
  await c.settle();
  cloud.clearLog();
  return c;
}
const signed = (extra = {}) => signedIn(cloud, 'deniz', { account: { name: 'Deniz' }, extra });
const plain = (v) => (v === null || v === undefined ? v : JSON.parse(JSON.stringify(v)));
const queue = (c, key = 'zuvra.__q') => JSON.parse(c.get(key) || '[]');
const calls = (name) => cloud.requests(name).map((e) => e.body);
const rec = (id, extra = {}) => ({ match_id: id, mode: 'normal', score: 10, log: [[0, 1]], ...extra });

test('a match result goes out as integers and the pass answers with its id', async () => {
  const c = await started({ storage: signed() });
  const ans = plain(await c.api.submitMatch({ id: 'm1', score: 812.7, moves: '31', seconds: 95.6, kind: 'match' }));
  assert.deepEqual(calls('zuvra_submit_match'), [{ p_match_id: 'm1', p_score: 812, p_moves: 31, p_seconds: 96 }]);
  assert.deepEqual(ans, { trophy_rank: 1, week_rank: 1, week_best: 812, id: 'm1' });
  const day = plain(await c.api.submitMatch({ id: 'd1', score: 50, moves: 4, seconds: 20, kind: 'daily', day: '2026-12-15' }));
  assert.deepEqual(calls('zuvra_submit_daily'), [{ p_day: '2026-12-15', p_match_id: 'd1', p_score: 50, p_moves: 4, p_seconds: 20 }]);
  assert.deepEqual(day, { day_rank: 1, day_best: 50, id: 'd1' });
  assert.equal(c.get('zuvra.__q'), null, 'nothing left');
});

test('signed out or without a back-end nothing is queued', async () => {
  const c = await started();
  assert.equal(await c.api.submitMatch({ id: 'm1', score: 1, moves: 1, seconds: 1 }), null);
  const off = makeClient(cloud, { storage: signed(), overrides: { backendUrl: '' }, files: FILES }).start();
  assert.equal(await off.api.submitMatch({ id: 'm1', score: 1, moves: 1, seconds: 1 }), null);
  assert.equal(c.get('zuvra.__q'), null);
  assert.equal(off.get('zuvra.__q'), null);
  assert.equal(cloud.requests().length, 0);
});

test('match queue: kept on no network, 5xx and 401; a refusal drops the entry and the pass goes on', async () => {
  const waiting = [{ id: 'a', score: 1, moves: 1, seconds: 1 }, { id: 'b', kind: 'protect' }, { id: 'c', score: 3, moves: 2, seconds: 9 }];
  for (const [fault, kept] of [
    [{ drop: true }, ['a', 'b', 'c']],
    [{ status: 503, message: 'busy' }, ['a', 'b', 'c']],
    [{ status: 401, message: 'JWT expired' }, ['a', 'b', 'c']],
    // A 2xx answer of someone else's (a network's sign-in page): the result never got through.
    [{ status: 200, body: '<html><body>Sign in to the network</body></html>', type: 'text/html' }, ['a', 'b', 'c']],
    [{ status: 400, message: 'bad_arguments' }, []],
  ]) {
    cloud.reset();
    const c = await started({ storage: signed() });
    c.storage.setItem('zuvra.__q', JSON.stringify(waiting));
    cloud.fault({ target: 'zuvra_submit_match', times: 1, ...fault });
    const ans = plain(await c.api.flush());
    assert.deepEqual(queue(c).map((e) => e.id), kept, JSON.stringify(fault));
    if (!kept.length) {
      assert.equal(ans.id, 'c', 'the entry after the refused one went in the same pass');
      assert.deepEqual(cloud.results.protects.map((p) => p.id), ['b']);
    }
  }
});

test('match queue: one entry per id and kind, at most 50, oldest out; entries of the match flow go as they are', async () => {
  const c = await started({ storage: signed() });
  cloud.fault({ target: '*', times: 1000, drop: true });
  await c.api.submitMatch({ id: 'x', score: 5, moves: 1, seconds: 2 });
  await c.api.submitMatch({ id: 'x', score: 5, moves: 1, seconds: 2, kind: 'match' });
  await c.api.submitMatch({ id: 'x', kind: 'protect' });
  await c.api.submitMatch({ id: 'x', kind: 'streak' });
  assert.deepEqual(queue(c).map((e) => `${e.id}:${e.kind || ''}`), ['x:', 'x:protect', 'x:streak']);
  for (let i = 0; i < 60; i++) await c.api.submitMatch({ id: `m${i}`, score: i, moves: 1, seconds: 1 });
  const q = queue(c);
  assert.equal(q.length, 50);
  assert.deepEqual([q[0].id, q[49].id], ['m10', 'm59']);

  // The network comes back; the whole queue goes in one pass, in order.
  cloud.clearFaults();
  cloud.clearLog();
  await c.api.flush();
  assert.equal(c.get('zuvra.__q'), null);
  assert.deepEqual(calls('zuvra_submit_match').map((b) => b.p_match_id), q.map((e) => e.id));
});

test('one pass at a time: a result added during a pass goes in the next one, and its caller gets its answer', async () => {
  const c = await started({ storage: signed() });
  cloud.fault({ target: 'zuvra_submit_match', times: 1, delay: 200 });
  const first = c.api.submitMatch({ id: 'm1', score: 1, moves: 1, seconds: 1 });
  await new Promise((r) => setTimeout(r, 50));
  const again = c.api.flush();
  const second = c.api.submitMatch({ id: 'm2', score: 2, moves: 1, seconds: 1 });
  assert.equal(again, first, 'flush during a pass is that pass');
  assert.equal((await first).id, 'm1');
  assert.equal((await second).id, 'm2');
  assert.deepEqual(calls('zuvra_submit_match').map((b) => b.p_match_id), ['m1', 'm2']);
  assert.equal(c.get('zuvra.__q'), null);
});

test('a result queued while signed out of the network goes with the pass after the next sign-in link', async () => {
  const storage = signed({ 'zuvra.__q': JSON.stringify([{ id: 'old', score: 9, moves: 3, seconds: 12 }]) });
  const c = makeClient(cloud, { storage, files: FILES }).start();
  await c.settle();
  const names = cloud.requests().map((e) => e.path.replace('/rest/v1/rpc/', ''));
  assert.deepEqual(names.filter((n) => !n.startsWith('/auth') && n !== 'zuvra_save'), ['zuvra_link', 'zuvra_submit_match', 'zuvra_account_info']);
  assert.equal(c.get('zuvra.__q'), null);
});

test('a result the device will not keep in its queue is held for the visit: sent with the next pass, written to the queue once there is room', async () => {
  const c = await started({ storage: signed() });
  const waiting = (id) => c.page.run(`qWaiting({ id: ${JSON.stringify(id)} })`);
  cloud.fault({ target: 'zuvra_submit_match', times: 2, drop: true });
  c.storage.quota = c.storage.used();
  assert.equal(await c.api.submitMatch({ id: 'm1', score: 5, moves: 1, seconds: 2 }), null);
  assert.deepEqual([c.get('zuvra.__q'), waiting('m1')], [null, 'held'], 'not on the device, yet not lost');
  // The next result's pass stops at the first that fails, as the queue's does.
  await c.api.submitMatch({ id: 'm2', score: 6, moves: 1, seconds: 2 });
  assert.deepEqual([waiting('m1'), waiting('m2')], ['held', 'held']);
  // The network is back but not the room: they go all the same.
  const ans = plain(await c.api.flush());
  assert.deepEqual(calls('zuvra_submit_match').map((b) => b.p_match_id), ['m1', 'm1', 'm1', 'm2']);
  assert.equal(ans.id, 'm2');
  assert.deepEqual([waiting('m1'), waiting('m2'), c.get('zuvra.__q')], ['', '', null]);
  // With room again, a held result goes into the queue at the next pass, before it is sent.
  cloud.clearLog();
  cloud.fault({ target: 'zuvra_submit_match', times: 2, drop: true });
  await c.api.submitMatch({ id: 'm3', score: 7, moves: 1, seconds: 2 });
  c.storage.quota = null;
  await c.api.flush();
  assert.deepEqual([queue(c).map((e) => e.id), waiting('m3')], [['m3'], 'queue']);
  await c.api.flush();
  assert.deepEqual([c.get('zuvra.__q'), waiting('m3')], [null, '']);
});

test('game log: one per match, at most 30, the device id, anonymous without a session, and the opt-out', async () => {
  const c = await started();
  cloud.fault({ target: 'zuvra_log_game', times: 1000, drop: true });
  c.api.logGame(rec('g1', { score: 1 }));
  c.api.logGame(rec('g1', { score: 2 }));
  for (let i = 2; i <= 32; i++) c.api.logGame(rec(`g${i}`));
  await c.settle();
  let q = queue(c, 'zuvralog.q');
  assert.equal(q.length, 30);
  assert.deepEqual([q[0].match_id, q[29].match_id], ['g3', 'g32']);
  const dev = c.get('zuvralog.dev');
  assert.match(dev, /^d[0-9a-z]+[0-9a-z]{8}$/);
  assert.ok(q.every((r) => r.device_id === dev));

  // Back online: everything goes, without a session header.
  cloud.clearFaults();
  cloud.clearLog();
  await c.api.flushLogs();
  assert.equal(c.get('zuvralog.q'), null);
  const sent = cloud.requests('zuvra_log_game');
  assert.equal(sent.length, 30);
  assert.ok(sent.every((e) => !e.headers.authorization), 'anonymous with the publishable key');
  assert.deepEqual(sent[0].body, { p: { ...rec('g3'), device_id: dev } });

  c.api.logGame(rec('g40'));
  await c.settle();
  assert.equal(c.get('zuvralog.q'), null);
  cloud.fault({ target: 'zuvra_log_game', times: 1000, drop: true });
  c.api.logGame(rec('g41'));
  c.api.setLogs(false);
  assert.equal(c.api.logsOn(), false);
  assert.equal(c.get('zuvralog.q'), null);
  c.api.logGame(rec('g42'));
  assert.equal(c.get('zuvralog.q'), null, 'nothing queued with sharing off');
  c.api.setLogs(true);
  assert.equal(c.get('zuvralog.off'), null);
  await c.settle();
});

test('game log: keep and drop, sent with the session when there is one, 4 s after start-up', async () => {
  const waiting = ['a', 'b', 'c'].map((id) => ({ ...rec(id), device_id: 'dold' }));
  const c = makeClient(cloud, { storage: signed({ 'zuvralog.q': JSON.stringify(waiting) }), files: FILES }).start();
  await c.settle();
  assert.equal(cloud.requests('zuvra_log_game').length, 0);
  cloud.fault({ target: 'zuvra_log_game', times: 1, status: 502 });
  await c.advance(4000);
  assert.equal(queue(c, 'zuvralog.q').length, 3, '5xx keeps the queue');
  cloud.fault({ target: 'zuvra_log_game', times: 1, status: 400, message: 'bad_record' });
  await c.api.flushLogs();
  assert.equal(c.get('zuvralog.q'), null, 'the refused record is dropped, the rest sent');
  const sent = cloud.requests((e) => e.path.endsWith('zuvra_log_game') && e.status === 204);
  assert.deepEqual(sent.map((e) => e.body.p.match_id), ['b', 'c']);
  assert.equal(sent[0].body.p.device_id, 'dold', 'as it was queued');
  assert.ok(sent.every((e) => /^Bearer /.test(e.headers.authorization)));
  assert.equal(cloud.results.logs[0].user, cloud.account('deniz').id);
});

test('feedback: sent, queued, limit; at most 10; the id never leaves; none without a back-end', async () => {
  const c = await started();
  const form = { kind: 'bug', message: 'The ring sticks', app_version: '4.1.0', platform: 'web', lang: 'tr', screen: '460x820@1' };
  assert.equal(await c.api.sendFeedback(form), 'sent');
  const body = calls('zuvra_feedback')[0].p;
  assert.deepEqual(Object.keys(body).sort(), ['app_version', 'device_id', 'kind', 'lang', 'message', 'platform', 'screen']);
  assert.equal(body.device_id, c.get('zuvralog.dev'));

  cloud.fault({ target: 'zuvra_feedback', times: 1000, drop: true });
  for (let i = 0; i < 12; i++) assert.equal(await c.api.sendFeedback({ ...form, message: `report ${i}` }), 'queued');
  const q = queue(c, 'zuvra.__fbq');
  assert.deepEqual([q.length, q[0].message, q[9].message], [10, 'report 2', 'report 11']);
  assert.ok(q.every((e) => /^f[0-9a-z]+$/.test(e.id)));

  cloud.clearFaults();
  cloud.fault({ target: 'zuvra_feedback', times: 1, status: 400, message: 'rate_limited' });
  assert.equal(await c.api.sendFeedback({ ...form, message: 'one more' }), 'limit');
  assert.equal(c.get('zuvra.__fbq'), null, 'the limited one is dropped, the rest sent');
  assert.equal(cloud.results.feedback.length, 1 + 9);

  const off = makeClient(cloud, { overrides: { backendUrl: '' }, files: FILES }).start();
  await assert.rejects(off.api.sendFeedback(form), /Çevrim içi özellikler bu sürümde ayarlanmadı\./);
  assert.equal(off.get('zuvra.__fbq'), null);
});

test('feedback waiting from before goes 6 s after start-up, as it was queued', async () => {
  const old = [{ kind: 'idea', message: 'More rings', app_version: '4.0.0', platform: 'web', lang: 'en', screen: '1x1@1', device_id: 'dx', id: 'fabc1' }];
  const c = makeClient(cloud, { storage: { 'zuvra.__fbq': JSON.stringify(old) }, files: FILES }).start();
  await c.advance(5900);
  assert.equal(calls('zuvra_feedback').length, 0);
  await c.advance(200);
  const { id, ...sent } = old[0];
  assert.deepEqual(calls('zuvra_feedback'), [{ p: sent }]);
  assert.equal(c.get('zuvra.__fbq'), null);
});

test('leaderboards: rows coerced, the older function when the newer is missing (until reload), friends need a session', async () => {
  cloud.seed([{ username: 'ada', name: 'Ada' }]);
  await cloud.results; // area present
  const c = await started();
  const rows = [
    { pos: '1', me: 'true', pcode: 'AB12', pname: '<img src=x onerror=alert(1)>', pavatar: '9', pthumb: 5, pvalue: '1200.9' },
    { pos: 17, me: true, pcode: null, pname: 7, pavatar: null, pthumb: 'data:image/jpeg;base64,AA', pvalue: 'lots' },
    'junk',
  ];
  await fetch(`${cloud.url}/__test/results/board`, { method: 'POST', body: JSON.stringify({ kind: 'week', rows }) });
  assert.deepEqual(plain(await c.api.board('week')), [
    // A name is cut to the 16 characters of a profile name.
    { pos: 1, me: false, pcode: 'AB12', pname: '<img src=x onerr', pavatar: 1, pthumb: '', pvalue: 1200 },
    { pos: 17, me: true, pcode: '', pname: '', pavatar: 0, pthumb: 'data:image/jpeg;base64,AA', pvalue: 0 },
  ]);
  assert.deepEqual(calls('zuvra_leaderboard2'), [{ p_kind: 'week', p_limit: 50 }]);

  cloud.fault({ target: 'zuvra_leaderboard2', times: 1, status: 404, body: { code: 'PGRST202', message: 'Could not find the function public.zuvra_leaderboard2(p_kind, p_limit)' } });
  const t = plain(await c.api.board('trophies'));
  assert.deepEqual(t.map((r) => r.pname), ['Ada']);
  await c.api.board('daily');
  assert.deepEqual(cloud.requests().map((e) => e.path.split('/').pop()), ['zuvra_leaderboard2', 'zuvra_leaderboard2', 'zuvra_leaderboard', 'zuvra_leaderboard']);

  cloud.fault({ target: 'zuvra_leaderboard2', times: 1, status: 500, message: 'down' });
  const fresh = await started();
  await assert.rejects(fresh.api.board('week'), (e) => e.status === 500, 'other failures are failures');
  await assert.rejects(fresh.api.board('friends'), (e) => e.status === 401);
  assert.deepEqual(plain(await fresh.api.board('puzzle')), []);

  // An answer far beyond what was asked: the 50 rows asked for, names cut whole characters at a
  // time, codes too long to be codes and pictures too large to be thumbnails left out.
  const huge = Array.from({ length: 20000 }, (_, i) => ({ pos: i + 1, pcode: 'CODE1234', pname: `P${i}`, pavatar: 1, pvalue: 20000 - i }));
  Object.assign(huge[0], { pname: `${'😀'.repeat(15)}ab${'x'.repeat(1 << 20)}`, pcode: 'A'.repeat(13), pthumb: `data:image/jpeg;base64,${'A'.repeat(200000)}` });
  cloud.fault({ target: 'zuvra_leaderboard2', times: 1, status: 200, body: huge });
  const cut = plain(await fresh.api.board('week'));
  assert.equal(cut.length, 50);
  assert.deepEqual(cut.map((r) => r.pos), huge.slice(0, 50).map((r) => r.pos));
  assert.deepEqual([cut[0].pname, cut[0].pcode, cut[0].pthumb, cut[1].pname, cut[1].pcode], [`${'😀'.repeat(15)}a`, '', '', 'P1', 'CODE1234']);
});

test('two tabs: a result made under one account is never sent with another account\'s session', async () => {
  // Both tabs signed in to Deniz's account; the progress is bound to it.
  const storage = signed();
  const deniz = cloud.account('deniz').id;
  storage['zuvra.__uid'] = deniz;
  const one = await started({ storage });
  const two = makeClient(cloud, { storage: one.storage, clock: one.clock, files: FILES }).start();
  await two.settle();
  // The first tab signs out and, started again, in to Ece's account; the second has not heard.
  await one.api.signOut();
  const again = makeClient(cloud, { storage: one.storage, clock: one.clock, files: FILES }).start();
  cloud.seed([{ username: 'ece', password: 'secret1', name: 'Ece' }]);
  cloud.clearLog();
  // The second tab's round ends under Deniz's ended session: refused (401), so it stays queued.
  assert.equal(await two.api.submitMatch({ id: 'deniz-round', score: 700, moves: 9, seconds: 60 }), null);
  assert.deepEqual(queue(again).map((e) => [e.id, e.uid]), [['deniz-round', deniz]]);
  await again.api.login('ece', 'secret1');
  await again.settle();
  assert.equal(await again.api.submitMatch({ id: 'ece-round', score: 40, moves: 3, seconds: 20 }).then((a) => a && a.id), 'ece-round');
  const sent = cloud.requests('zuvra_submit_match').filter((e) => e.status !== 401);
  assert.deepEqual(sent.map((e) => e.body.p_match_id), ['ece-round'], 'Deniz\'s round is not credited to Ece');
  // It waits for Deniz's own session.
  assert.deepEqual(queue(again).map((e) => e.id), ['deniz-round']);
});
