// The win streak: its ten-match cycle and rewards, breaks, once-only counting and payments, the
// trophy bonus with its submission, the next-reward line and stored records.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { habitsPage, makeStorage } from './habits-kit.mjs';

const match = (p, id, score) => p.json(`WinStreak.onMatch(${JSON.stringify(id)}, ${score})`);

test('places and the next reward through two cycles', () => {
  const p = habitsPage();
  assert.deepEqual(p.json('[0, 1, 2, 9, 10, 11, 20, 21, -3, 2.5].map((n) => WinStreak.pos(n))'), [0, 1, 2, 9, 10, 1, 10, 1, 0, 2]);
  const next = (cur) => p.json(`(() => { WinStreak.rec.cur = ${cur}; const n = WinStreak.next(); return [n.at, n.left, n.pct, n.reward]; })()`);
  assert.deepEqual(next(0), [2, 2, 0, { gold: 50 }]);
  assert.deepEqual(next(1), [2, 1, 50, { gold: 50 }]);
  assert.deepEqual(next(3), [5, 2, 0, { item: 'pop_flame', dup: { gold: 100 } }]);
  assert.deepEqual(next(4), [5, 1, 50, { item: 'pop_flame', dup: { gold: 100 } }]);
  assert.deepEqual(next(8), [10, 2, 33, { item: 'pal:streak', dup: { box: 'silver' } }]);
  assert.deepEqual(next(10), [12, 2, 0, { gold: 50 }]);
  assert.deepEqual(next(11), [12, 1, 50, { gold: 50 }]);
  assert.deepEqual(next(17), [20, 3, 0, { item: 'pal:streak', dup: { box: 'silver' } }]);
});

test('thirteen wins in a row pay each place once per cycle; the effect is put in use; 12 and 13 pay again', () => {
  const storage = makeStorage();
  const p = habitsPage({ storage, before: "globalThis.Bridge = { enabled: true, signed: true, sent: [], submitMatch(e) { this.sent.push(e); return Promise.resolve(null); } };" });
  const got = [];
  for (let i = 1; i <= 13; i++) {
    const ws = match(p, 'm' + i, 1000 + i);
    assert.deepEqual([ws.ok, ws.before, ws.after, ws.broke], [true, i - 1, i, false]);
    if (ws.got) got.push([i, ws.got]);
  }
  assert.deepEqual(got, [
    [2, { gold: 50 }], [3, { trophies: 3 }], [5, { id: 'pop_flame' }], [7, { box: 'silver', boxes: 1 }],
    [10, { id: 'pal:streak' }], [12, { gold: 50 }], [13, { trophies: 3 }],
  ]);
  const w = p.json('Wallet.st');
  assert.equal(w.gold, 100);
  assert.deepEqual(w.boxes.map((b) => [b.type, b.src]), [['silver', 'streak']]);
  assert.deepEqual(p.json("[tro.total, tro.unlocked.pop_flame, tro.unlocked['pal:streak'], tro.equip.pop]"), [6, true, true, 'pop_flame']);
  assert.equal(JSON.parse(storage.getItem('zuvra.trophy')).total, 6);
  assert.deepEqual(p.json('Bridge.sent'), [{ id: 'm3', kind: 'streak' }, { id: 'm13', kind: 'streak' }]);
  assert.deepEqual(p.json('[WinStreak.rec.cur, WinStreak.rec.best, WinStreak.rec.wins, WinStreak.rec.paid]'),
    [13, 13, 13, ['0:2', '0:3', '0:5', '0:7', '0:10', '1:2', '1:3']]);
  assert.deepEqual(Object.keys(w.done).filter((k) => k.startsWith('ws:')).sort(), ['ws:m10', 'ws:m12', 'ws:m13', 'ws:m2', 'ws:m3', 'ws:m5', 'ws:m7']);
  // The same match again counts nothing; after a reload too.
  assert.equal(p.run("WinStreak.onMatch('m13', 5000)"), null);
  const again = habitsPage({ storage });
  assert.equal(again.run("WinStreak.onMatch('m13', 5000)"), null);
  assert.equal(again.run('WinStreak.rec.cur'), 13);
  assert.equal(again.run("WinStreak.onMatch('', 5000)"), null);
});

test('a low score breaks the streak and empties its payments; owned items pay what they are worth', () => {
  const p = habitsPage({ storage: makeStorage({ 'zuvra.trophy': JSON.stringify({ v: 1, total: 0, unlocked: { pop_flame: true, 'pal:streak': true }, equip: { pop: 'pop_stars' } }) }) });
  for (let i = 1; i <= 9; i++) match(p, 'a' + i, 2000);
  assert.deepEqual(p.json('Wallet.st.gold'), 50 + 100, 'place 5 paid 100 gold for the owned effect');
  assert.equal(p.run('tro.equip.pop'), 'pop_stars', 'an effect in use stays');
  let ws = match(p, 'a10', 999);
  assert.deepEqual([ws.ok, ws.before, ws.after, ws.broke, ws.got], [false, 9, 0, true, null]);
  assert.deepEqual(p.json('[WinStreak.rec.paid, WinStreak.rec.best, WinStreak.rec.wins]'), [[], 9, 9]);
  ws = match(p, 'a11', 0);
  assert.equal(ws.broke, false, 'nothing to break at 0');
  // A new streak pays its places again; at 10 the owned palette pays a silver box.
  for (let i = 1; i <= 10; i++) ws = match(p, 'b' + i, 1500);
  assert.deepEqual(ws.got, { box: 'silver', boxes: 1, dupOf: 'pal:streak' });
  assert.equal(p.run('Wallet.st.gold'), 300);
});

test('the trophy bonus comes only with a grant that pays, so never twice for one match', () => {
  const storage = makeStorage();
  const p = habitsPage({ storage });
  match(p, 'x1', 1000);
  match(p, 'x2', 1000);
  // The streak record is lost (another device's copy, say) while the wallet remembers the payment.
  p.run("Wallet.st.done['ws:x3'] = 1; WinStreak.rec.cur = 2;");
  const ws = match(p, 'x3', 1000);
  assert.equal(ws.got, null);
  assert.equal(p.run('tro.total'), 0);
  assert.equal(p.run("Economy.given('ws:x3')"), true);
});

test('stored win-streak records are cleaned or start fresh', () => {
  const cases = [
    [{ v: 1, cur: 4.8, best: 2, wins: -3, paid: '0:2', seen: ['a', 5, 'b'], last: [1] }, { cur: 4, best: 4, wins: 0, paid: [], seen: ['a', 'b'], last: null }],
    [{ v: 1, cur: 3, best: 7, wins: 12, paid: ['0:2', '0:3'], seen: Array.from({ length: 50 }, (_, i) => 's' + i), last: { id: 's49', ok: true } },
      { cur: 3, best: 7, wins: 12, paid: ['0:2', '0:3'], last: { id: 's49', ok: true } }],
    [{ v: 2, cur: 5 }, { cur: 0, best: 0, paid: [] }],
    ['{', { cur: 0, seen: [] }],
  ];
  for (const [stored, want] of cases) {
    const p = habitsPage({ storage: makeStorage({ 'zuvra.winstreak': typeof stored === 'string' ? stored : JSON.stringify(stored) }) });
    const r = p.json('WinStreak.rec');
    for (const [k, v] of Object.entries(want)) assert.deepEqual(r[k], v, `${JSON.stringify(stored).slice(0, 40)}: ${k}`);
    assert.ok(r.seen.length <= 40);
  }
});
