// The login calendar: local days in two zones, a week of claims, a missed day, a clock set back,
// the streak goal, stored records of both formats, and the back-end's answers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { habitsPage, fakeClock, makeStorage, at, dayAfter } from './habits-kit.mjs';

const ZONES = ['Pacific/Kiritimati', 'America/Los_Angeles'];
const MIN = 60000;

// Runs fn with the process (and so the page) in another time zone.
async function inZone(tz, fn) {
  const was = process.env.TZ;
  process.env.TZ = tz;
  try {
    return await fn();
  } finally {
    if (was === undefined) delete process.env.TZ;
    else process.env.TZ = was;
  }
}

// A fresh page load on the same storage at a local moment, as a player opening the game.
function openAt(storage, time, extra = {}) {
  return habitsPage({ storage, clock: fakeClock(time), ...extra });
}

test('days are the device\'s local calendar days, in either zone', async () => {
  for (const tz of ZONES) {
    await inZone(tz, () => {
      const p = habitsPage({ clock: fakeClock(at('2026-03-10', 23, 59)) });
      assert.equal(p.run('localDay()'), '2026-03-10', tz);
      p.clock.add(2 * MIN);
      assert.equal(p.run('localDay()'), '2026-03-11', tz);
      assert.deepEqual(p.json("[dayNum('1970-01-02'), dayDiff('2026-02-28', '2026-03-01'), dayDiff('2028-02-28', '2028-03-01'), dayDiff('2026-12-31', '2027-01-01')]"), [1, 1, 2, 1]);
      assert.equal(p.run("Number.isNaN(dayNum('garbage'))"), true);
    });
  }
});

test('a week of visits and claims pays the calendar in order; day 8 starts it again', async () => {
  for (const tz of ZONES) {
    await inZone(tz, async () => {
      const storage = makeStorage();
      let day = '2026-03-10';
      let p;
      for (let i = 0; i < 8; i++) {
        // Visits alternate late evening and just after midnight: the local day counts, not UTC's.
        p = openAt(storage, at(day, i % 2 ? 0 : 23, i % 2 ? 5 : 50));
        const s = p.json('Login.status()');
        assert.deepEqual([s.streak, s.cur, s.can, s.reset], [i + 1, i % 7, true, false], `${tz} day ${i + 1}`);
        const o = await p.run('Login.claim()');
        assert.equal(o.idx, i % 7);
        assert.equal(o.verified, false);
        assert.deepEqual(JSON.parse(JSON.stringify(await p.run('Login.claim()'))), { error: 'already' });
        day = dayAfter(day);
      }
      const w = p.json('Wallet.st');
      // 40 + 60 + 80 + 120 + 160 gold, the day-4 bronze box, the day-7 special item, day 1 again: 40.
      assert.equal(w.gold, 40 + 60 + 80 + 120 + 160 + 40, tz);
      assert.deepEqual(w.boxes.map((b) => [b.type, b.src]), [['bronze', 'login']]);
      assert.equal(p.run("tro.unlocked['pal:golden']"), true);
      assert.equal(Object.keys(w.done).filter((k) => k.startsWith('login:')).length, 8);
      const r = p.json('Login.rec');
      assert.deepEqual([r.streak, r.best, r.total, r.idx, r.cg], [8, 8, 8, 0, [0]], tz);
    });
  }
});

test('a missed day restarts streak and cycle; a visit without a claim keeps the streak and loses the day', async () => {
  const storage = makeStorage();
  let p = openAt(storage, at('2026-03-10', 9));
  await p.run('Login.claim()');
  p = openAt(storage, at('2026-03-11', 9)); // visited, nothing claimed
  p = openAt(storage, at('2026-03-12', 9));
  let s = p.json('Login.status()');
  assert.deepEqual([s.streak, s.cur, s.can], [3, 2, true]);
  const o = await p.run('Login.claim()');
  assert.equal(o.gold, 80, 'day 3 pays its own reward; day 2 is gone');
  assert.deepEqual(p.json('Login.rec.cg'), [0, 2]);
  // Two days without a visit.
  p = openAt(storage, at('2026-03-15', 9));
  s = p.json('Login.status()');
  assert.deepEqual([s.streak, s.cur, s.reset, s.can, s.claimedToday], [1, 0, true, true, false]);
  assert.deepEqual(p.json('[Login.rec.broke, Login.rec.best, Login.rec.cg]'), ['2026-03-15', 3, []]);
  assert.equal((await p.run('Login.claim()')).gold, 40);
  // The next day the note of the break is gone.
  p = openAt(storage, at('2026-03-16', 9));
  assert.equal(p.json('Login.status().reset'), false);
});

test('a clock set back freezes the calendar until it passes the latest time seen again', async () => {
  const storage = makeStorage();
  let p = openAt(storage, at('2026-03-10', 9));
  assert.equal(Number(storage.getItem('zuvrad.maxTs')), at('2026-03-10', 9));
  p = openAt(storage, at('2026-03-11', 9));
  // Back to the day before: nothing counts, claims say "clock".
  p = openAt(storage, at('2026-03-10', 20));
  assert.equal(p.run('Login.touch()'), false);
  let s = p.json('Login.status()');
  assert.deepEqual([s.clockBack, s.can, s.streak], [true, false, 2]);
  assert.deepEqual(JSON.parse(JSON.stringify(await p.run('Login.claim()'))), { error: 'clock' });
  assert.equal(p.run('Wallet.st.gold'), 0);
  // Within ten minutes of the latest time seen is no clock fault.
  p = openAt(storage, at('2026-03-11', 9) - 9 * MIN);
  assert.equal(p.json('Login.status().clockBack'), false);
  p = openAt(storage, at('2026-03-11', 9) - 11 * MIN);
  assert.equal(p.json('Login.status().clockBack'), true);
  // A record downloaded from elsewhere cannot hide the device's own latest time.
  storage.setItem('zuvra.login', JSON.stringify({ v: 2, seen: '2026-03-01', last: '', idx: -1, streak: 1, maxTs: 0 }));
  p = openAt(storage, at('2026-03-11', 8));
  assert.equal(p.json('Login.status().clockBack'), true);
  // Once the clock is right again the visit counts.
  p = openAt(storage, at('2026-03-11', 10));
  s = p.json('Login.status()');
  assert.deepEqual([s.clockBack, s.can, s.streak, s.reset], [false, true, 1, true]);
});

test('a stored time no clock can show, or over a month ahead, is dropped on load and the claim pays', async () => {
  const now = at('2026-03-10', 12);
  const DAY = 1440 * MIN;
  const rec = (maxTs) => ({ 'zuvra.login': JSON.stringify({ v: 2, seen: '2026-03-09', last: '2026-03-09', idx: 0, cg: [0], streak: 1, best: 1, total: 1, maxTs }) });
  const cases = [
    ['device mark 1e300', { ...rec(0), 'zuvrad.maxTs': '1e300' }],
    ['record 1e300', rec(1e300)],
    ['record 9e15', rec(9e15)],
    ['record 31 days ahead', rec(now + 31 * DAY)],
    ['device mark 31 days ahead', { ...rec(0), 'zuvrad.maxTs': String(now + 31 * DAY) }],
  ];
  for (const [name, init] of cases) {
    const storage = makeStorage(init);
    const p = openAt(storage, now);
    assert.equal(p.json('Login.status().clockBack'), false, name);
    const o = await p.run('Login.claim()');
    assert.equal(o.gold, 60, `${name}: day 2 pays`);
    assert.equal(p.run('Wallet.st.gold'), 60, name);
    assert.equal(JSON.parse(storage.getItem('zuvra.login')).maxTs, now, `${name}: the stored copy holds a real time`);
    assert.equal(storage.getItem('zuvrad.maxTs'), String(now), name);
  }
  // Already today's visit: the stored copy is mended without one.
  const seen = makeStorage({ 'zuvra.login': JSON.stringify({ v: 2, seen: '2026-03-10', streak: 1, best: 1, maxTs: 9e15 }) });
  openAt(seen, now);
  assert.equal(JSON.parse(seen.getItem('zuvra.login')).maxTs, 0);
  // Up to a month ahead it is the clock that went back: the calendar waits, as before.
  for (const init of [rec(now + 29 * DAY), { ...rec(0), 'zuvrad.maxTs': String(now + 29 * DAY) }]) {
    const p = openAt(makeStorage(init), now);
    assert.equal(p.json('Login.status().clockBack'), true);
    assert.deepEqual(JSON.parse(JSON.stringify(await p.run('Login.claim()'))), { error: 'clock' });
  }
});

test('the streak goal: day 4, then day 7, then day 4 of the next cycle', () => {
  const p = habitsPage();
  const goal = (streak, seen = true) => p.json(`(() => { Login.rec.streak = ${streak}; Login.rec.seen = ${seen ? 'localDay()' : "''"}; const g = Login.goal(); return [g.day, g.left, g.targetStreak, g.pct, g.reward]; })()`);
  assert.deepEqual(goal(1), [1, 3, 4, 25, { box: 'bronze' }]);
  assert.deepEqual(goal(3), [3, 1, 4, 75, { box: 'bronze' }]);
  assert.deepEqual(goal(4), [4, 3, 7, 0, { special: 1 }]);
  assert.deepEqual(goal(6), [6, 1, 7, 67, { special: 1 }]);
  assert.deepEqual(goal(7), [7, 4, 11, 0, { box: 'bronze' }]);
  assert.deepEqual(goal(9), [2, 2, 11, 50, { box: 'bronze' }]);
  assert.deepEqual(goal(3, false), [0, 4, 7, 0, { box: 'bronze' }], 'without a visit today nothing counts yet');
  // Tomorrow's label follows the cycle, wrapping after day 7.
  assert.deepEqual(p.json("(() => { Login.rec.seen = localDay(); return [2, 7, 14].map((n) => { Login.rec.streak = n; return [Login.status().nextLabel, Login.status().nextText]; }); })()"),
    [['+80', '80 altın'], ['+40', '40 altın'], ['+40', '40 altın']]);
  assert.deepEqual(p.json("(() => { Login.rec.streak = 3; return [Login.status().nextLabel, Login.status().nextText]; })()"), ['Bronz', 'Bronz kutu']);
  assert.deepEqual(p.json("(() => { Login.rec.streak = 6; return [Login.status().nextLabel, Login.status().nextText]; })()"), ['Özel ödül', 'özel kozmetik']);
});

test('stored records: format 1 carried over, damaged fields cut, foreign versions and bad text start fresh', () => {
  const cases = [
    // [stored, expected fields after load and the visit of 2026-03-10]
    [{ v: 1, last: '2026-03-09', idx: 2, total: 3, maxTs: 5 }, { seen: '2026-03-10', last: '2026-03-09', idx: 2, streak: 4, best: 4, cg: [0, 1, 2], total: 3 }],
    [{ v: 1, last: '2026-03-01', idx: 2 }, { streak: 1, cg: [], broke: '2026-03-10' }],
    [{ v: 1, last: '', idx: -1 }, { streak: 1, cg: [], broke: '' }],
    [{ v: 2, last: 7, seen: '2026-03-09', idx: -1, total: -4, streak: 2.7, best: 1, cg: [0, 1, 1, 9, -1, 1.5, '2'], maxTs: 'x' },
      { last: '', idx: -1, total: 0, streak: 3, best: 3, cg: [0, 1] }],
    [{ v: 2, seen: '2026-03-09', streak: 1, idx: 9, cg: 'all' }, { idx: -1, streak: 2, cg: [] }],
    [{ v: 3, seen: '2026-03-09', streak: 40 }, { streak: 1, best: 1, idx: -1, broke: '' }],
    ['not json', { streak: 1, idx: -1, total: 0 }],
  ];
  for (const [stored, want] of cases) {
    const storage = makeStorage({ 'zuvra.login': typeof stored === 'string' ? stored : JSON.stringify(stored) });
    const p = openAt(storage, at('2026-03-10', 12));
    const r = p.json('Login.rec');
    for (const [k, v] of Object.entries(want)) assert.deepEqual(r[k], v, `${JSON.stringify(stored)}: ${k}`);
    assert.equal(r.v, 2);
    assert.deepEqual(JSON.parse(storage.getItem('zuvra.login')), r, 'the visit saved the clean record');
  }
});

// A signed-in back-end client whose login answers the test writes.
function signedBridge({ touch, claim } = {}) {
  return `globalThis.__calls = [];
    globalThis.Bridge = {
      enabled: true, signed: true, fns: [],
      on(fn) { this.fns.push(fn); },
      touch() {},
      touchLogin() { __calls.push('touch'); return (${touch || '() => Promise.reject(new Error("offline"))'})(); },
      claimLogin() { __calls.push('claim'); return (${claim || '() => Promise.reject(new Error("offline"))'})(); },
    };`;
}

const flush = () => new Promise((r) => setImmediate(r));

test('claims while signed in: "already", a different streak, an index out of range, a failed call', async () => {
  const day = '2026-03-12';
  const open = (claim, stored) => openAt(makeStorage(stored ? { 'zuvra.login': JSON.stringify(stored) } : {}), at(day, 12), { before: signedBridge({ claim }) });
  const visited = { v: 2, seen: '2026-03-11', last: '2026-03-11', idx: 1, streak: 2, best: 2, cg: [0, 1], maxTs: 0 };

  let p = open('() => Promise.resolve({ already: true, streak: 3, idx: 2 })', visited);
  assert.deepEqual(JSON.parse(JSON.stringify(await p.run('Login.claim()'))), { error: 'already' });
  assert.deepEqual(p.json('[Login.rec.last, Login.rec.cg, Wallet.st.gold, Login.status().can]'), [day, [0, 1, 2], 0, false]);

  // The server's streak is taken (cycle emptied) and its index pays, verified.
  p = open('() => Promise.resolve([{ streak: 5, idx: 4, already: false }])', visited);
  let o = await p.run('Login.claim()');
  assert.deepEqual([o.gold, o.idx, o.verified], [120, 4, true]);
  assert.deepEqual(p.json('[Login.rec.streak, Login.rec.best, Login.rec.cg]'), [5, 5, [4]]);

  // Out of range or not whole: the local day stands, unverified.
  for (const bad of ['{ streak: 0, idx: 9 }', '{ streak: 2.5, idx: 1.5 }', '{ streak: "7", idx: "3" }', 'null']) {
    p = open(`() => Promise.resolve(${bad})`, visited);
    o = await p.run('Login.claim()');
    assert.deepEqual([o.gold, o.idx, o.verified, p.run('Login.rec.streak')], [80, 2, false, 3], bad);
  }

  // A failed call, thrown or rejected: the claim goes on locally.
  for (const failing of ['() => Promise.reject(new Error("HTTP 500"))', '() => { throw new Error("boom"); }']) {
    p = open(failing, visited);
    o = await p.run('Login.claim()');
    assert.deepEqual([o.gold, o.verified], [80, false], failing);
  }
});

test('one claim at a time, and a claim that fails never blocks the next', async () => {
  const storage = makeStorage();
  const p = openAt(storage, at('2026-03-10', 12), { before: signedBridge({ claim: '() => new Promise((ok) => { globalThis.__answer = ok; })' }) });
  const first = p.run('Login.claim()');
  await flush();
  assert.deepEqual(JSON.parse(JSON.stringify(await p.run('Login.claim()'))), { error: 'already' }, 'while the first waits for the server');
  p.run('__answer({ streak: 1, idx: 0 })');
  assert.equal((await first).gold, 40);
  // Next day the payment itself fails: the claim rejects, and a later claim still runs.
  p.clock.set(at('2026-03-11', 12));
  p.run("globalThis.Bridge.claimLogin = () => Promise.resolve({}); globalThis.__grant = Economy.grant; Economy.grant = () => { throw new Error('disk'); };");
  await assert.rejects(() => p.run('Login.claim()'), /disk/);
  p.run('Economy.grant = __grant; Login.rec.last = ""; Login.rec.cg = [0];');
  assert.equal((await p.run('Login.claim()')).gold, 60);
});

test('the visit report: once a day per page load, retried after a failure, its answer checked', async () => {
  const storage = makeStorage({ 'zuvra.login': JSON.stringify({ v: 2, seen: '2026-03-09', last: '', idx: -1, streak: 1, best: 1, cg: [] }) });
  const p = openAt(storage, at('2026-03-10', 9), { before: signedBridge({ touch: '() => (__touches.shift() || (() => Promise.reject(new Error("net"))))()' }) + 'globalThis.__touches = [() => Promise.reject(new Error("net"))];' });
  await flush();
  assert.deepEqual(p.json('__calls'), ['touch'], 'the load visit reported (and failed)');
  p.run("__touches.push(() => Promise.resolve({ streak: 6, claimed: true, idx: 5 }))");
  p.run('Login.touch()');
  await flush();
  assert.deepEqual(p.json('[Login.rec.streak, Login.rec.best, Login.rec.last, Login.rec.idx, Login.rec.cg, Login.status().can]'), [6, 6, '2026-03-10', 5, [5], false]);
  p.run('Login.touch(); Bridge.fns.forEach((f) => f());');
  await flush();
  assert.deepEqual(p.json('__calls'), ['touch', 'touch'], 'one successful report a day, whatever asks again');
  assert.deepEqual(JSON.parse(storage.getItem('zuvra.login')).streak, 6);

  // Answers that do not hold a whole streak of at least 1 change nothing; a bad index is not taken.
  const cases = [
    ['{ streak: 0, claimed: true, idx: 1 }', { streak: 2, last: '', cg: [] }],
    ['{ streak: "4", claimed: true }', { streak: 2, last: '', cg: [] }],
    ['[{ streak: 2, claimed: true, idx: 7 }]', { streak: 2, last: '2026-03-10', idx: -1, cg: [] }],
    ['{ streak: 3, claimed: false, idx: 2 }', { streak: 3, last: '', cg: [] }],
  ];
  for (const [answer, want] of cases) {
    const st = makeStorage({ 'zuvra.login': JSON.stringify({ v: 2, seen: '2026-03-09', last: '', idx: -1, streak: 1, best: 1, cg: [] }) });
    const q = openAt(st, at('2026-03-10', 9), { before: signedBridge({ touch: `() => Promise.resolve(${answer})` }) });
    await flush();
    const r = q.json('Login.rec');
    for (const [k, v] of Object.entries(want)) assert.deepEqual(r[k], v, `${answer}: ${k}`);
  }
});

test('signed out or without a back-end, nothing is sent and the device rules stand alone', async () => {
  const p = openAt(makeStorage(), at('2026-03-10', 9), { before: signedBridge() + 'Bridge.signed = false;' });
  const o = await p.run('Login.claim()');
  assert.deepEqual([o.gold, o.verified], [40, false]);
  assert.deepEqual(p.json('__calls'), []);
});
