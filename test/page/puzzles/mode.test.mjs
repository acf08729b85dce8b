// The puzzle mode's bookkeeping without a document: which levels are open, best stars, the day
// streak, hints along the solution, the own-puzzle list, the editor's draft checks and the
// upload of the daily result through a stub back-end client.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { puzzlePage, LEVEL1, PUZZLE_FILES } from './helpers.mjs';

const J = (v) => JSON.stringify(v);
const DAY = 86400000;
const NOW = Date.UTC(2026, 2, 10, 9, 0, 0); // 10 March in Istanbul
const prog = (rec) => makeStorage({ 'zuvra.puz': J(rec) });

test('a level opens once the one before it is solved; the best stars stay', () => {
  const p = puzzlePage({ storage: prog({ done: { 5: 1 } }) });
  const open = () => p.json('[1, 5, 6, 7, 8, 9, 61, 0, 2.5].map((n) => Puz.isOpen(n))');
  assert.deepEqual(open(), [true, true, true, false, false, false, false, false, false]);
  // Level 7 solved out of turn (say from another device's progress) opens 8, never 9.
  p.run("puzBookWin('L', 7, false, 2, 4)");
  assert.deepEqual(open(), [true, true, true, true, true, false, false, false, false]);
  p.run("puzBookWin('L', 7, false, 1, 9)");
  p.run("puzBookWin('L', 5, false, 3, 4)");
  assert.deepEqual(p.json('[Puz.starsOf(7), Puz.starsOf(5), Puz.starsOf(6)]'), [2, 3, 0]);
});

test('a damaged progress record is read field by field', () => {
  const cases = [
    ['not JSON', '{done:', { done: {}, daily: {}, arch: {}, stars: {}, pend: null }],
    ['a list', '[1,2]', { done: {}, daily: {}, arch: {}, stars: {}, pend: null }],
    ['foreign keys and values', J({
      done: { 1: 1, 2: true, 61: 1, x: 1, '03': 1 },
      daily: { '2026-03-09': 1, '2026-02-30': 1, yesterday: 1 },
      stars: { 1: 3, 2: 4, D2026_03_09: 2, 'D2026-03-09': 2, 3: 1.5 },
      pend: { day: '2026-03-10', stars: 3, moves: 0 },
      intro: true,
    }), { done: { 1: 1 }, daily: { '2026-03-09': 1 }, arch: {}, stars: { 1: 3, 'D2026-03-09': 2 }, pend: null }],
    ['a good pending result and the intro flag', J({ pend: { day: '2026-03-10', stars: 2, moves: 5, x: 1 }, intro: 1 }),
      { done: {}, daily: {}, arch: {}, stars: {}, pend: { day: '2026-03-10', stars: 2, moves: 5 }, intro: 1 }],
  ];
  for (const [name, text, want] of cases) {
    const p = puzzlePage({ storage: makeStorage({ 'zuvra.puz': text }) });
    assert.deepEqual(p.json('puzProg()'), want, name);
  }
});

test('the day streak counts days solved on the day, today only once solved', () => {
  const key = (k) => new Date(NOW - k * DAY).toISOString().slice(0, 10);
  const cases = [
    ['nothing solved', {}, {}, 0],
    ['yesterday and the day before, today still open', { [key(1)]: 1, [key(2)]: 1 }, {}, 2],
    ['today too', { [key(0)]: 1, [key(1)]: 1, [key(2)]: 1 }, {}, 3],
    ['a gap ends it', { [key(0)]: 1, [key(2)]: 1, [key(3)]: 1 }, {}, 1],
    ['archive solves never count', { [key(1)]: 1 }, { [key(2)]: 1, [key(3)]: 1 }, 1],
  ];
  for (const [name, daily, arch, want] of cases) {
    const p = puzzlePage({ storage: prog({ daily, arch }) });
    assert.equal(p.run(`Puz.dayStreak(${NOW})`), want, name);
  }
  // 400 days back at most.
  const long = {};
  for (let k = 0; k < 450; k++) long[key(k)] = 1;
  assert.equal(puzzlePage({ storage: prog({ daily: long }) }).run(`Puz.dayStreak(${NOW})`), 400);
  // The archive: the 14 days before today, newest first.
  const days = puzzlePage().json(`puzArchiveDays(${NOW})`);
  assert.deepEqual([days.length, days[0], days[13]], [14, '2026-03-09', '2026-02-24']);
});

test('stars come from the hints; a hint names the short way round', () => {
  const p = puzzlePage();
  assert.deepEqual(p.json('[0, 1, 2, 3, 7].map(puzStarsFor)'), [3, 2, 2, 1, 1]);
  // From offset, to offset → slots, positive clockwise.
  assert.deepEqual(p.json('[[0, 3], [3, 0], [0, 6], [0, 7], [11, 1], [2, 2]].map(([a, b]) => puzTurnSteps(a, b))'), [3, -3, 6, -5, 2, 0]);
});

test('a hint follows the last solution state with the board’s signature', () => {
  // Level 1 with the inner ring turned out and back first: the start state comes twice.
  const rec = { ...LEVEL1, s: 'r0.3 r0.0 p0.1 p2.0' };
  const p = puzzlePage();
  const sigs = p.json(`Puz.replay(${J(rec)})`);
  assert.equal(sigs[0], sigs[2]);
  const at = p.json(`puzHintAt({ sigs: Puz.replay(${J(rec)}), moves: Puz.moves(${J(rec.s)}) }, Puz.sig(Puz.make(${J(rec)})))`);
  assert.deepEqual(at, { k: 2, move: { t: 'p', r: 0, v: 1 } });
  assert.equal(p.run(`puzHintAt({ sigs: ['a'], moves: [] }, 'b')`), null);
});

test('own puzzles: newest first, each code once, at most 20', () => {
  const stored = [
    { code: 'Z2OLD', at: 1 }, { code: 'Z2OLD', at: 2 }, { code: 5 }, 'Z2BARE', null, { code: '' },
    { code: '<img src=x onerror=alert(1)>', at: 3 },
  ];
  const p = puzzlePage({ storage: makeStorage({ 'zuvra.puzMine': J(stored) }) });
  // Foreign entries drop out; a code that no longer opens stays the player's own text.
  assert.deepEqual(p.json('puzMine()'), [{ code: 'Z2OLD', at: 1 }, { code: '<img src=x onerror=alert(1)>', at: 3 }]);
  for (let k = 0; k < 25; k++) p.run(`puzMineAdd('Z2C${k}', ${100 + k})`);
  p.run("puzMineAdd('Z2C7', 999)");
  const list = p.json('puzMine()');
  assert.equal(list.length, 20);
  assert.deepEqual(list.slice(0, 3), [{ code: 'Z2C7', at: 999 }, { code: 'Z2C24', at: 124 }, { code: 'Z2C23', at: 123 }]);
  assert.equal(list.filter((e) => e.code === 'Z2C7').length, 1);
  assert.equal(list.at(-1).code, 'Z2C5');
  assert.equal(p.storage.dump()['zuvra.puzMine'], J(list));
  assert.deepEqual(puzzlePage({ storage: makeStorage({ 'zuvra.puzMine': '{"a":1}' }) }).json('puzMine()'), []);
});

const ROW = '............';
const draft = (b, q) => ({ b: [b[0] || ROW, b[1] || ROW, b[2] || ROW], q });

test('the editor’s checks stop at the first that fails', () => {
  const fill = (text, args) => (args ? text.replace(/\{(\d+)\}/g, (m, n) => args[n]) : text);
  const p = puzzlePage({ globals: { __t: fill, COLOR_NAMES: ['Mavi', 'Kırmızı', 'Sarı', 'Yeşil', 'Mor', 'Pembe'] } });
  const full = (ch) => ch.repeat(12);
  const cases = [
    ['an empty draft', draft([], ''), 'Tahtaya en az 2 renkli küre koy.'],
    ['stones do not count as spheres', draft(['x0x.........'], '000'), 'Tahtaya en az 2 renkli küre koy.'],
    ['no queue', draft(['0.0.........'], ''), 'Küre sırasına en az 1 küre ekle.'],
    ['a full board', draft([full('x'), full('x'), 'x0x0x0xxxxxx'], '0'), 'Tahtada en az bir boş yuva olmalı.'],
    ['two of colour 1 on the board and one queued', draft(['1.1.........'], '1'), ''],
    ['two of colour 1 in all', draft(['1.1.........'], '000'), 'Kırmızı renginden toplam en az 3 küre olmalı (tahta + sıra).'],
    ['the lowest short colour is named', draft(['4.4.3.3.....'], '555'), 'Yeşil renginden toplam en az 3 küre olmalı (tahta + sıra).'],
    ['three touching on one ring', draft(['000.........'], '0'), 'Başlangıçta birbirine değen 3 aynı renk olmamalı.'],
    ['three touching across rings', draft(['00..........', '0...........'], '0'), 'Başlangıçta birbirine değen 3 aynı renk olmamalı.'],
  ];
  for (const [name, d, want] of cases) assert.equal(p.run(`puzDraftCheck(${J(d)})`), want, name);
});

test('the draft: taps, the queue cap, the test record and a damaged stored draft', () => {
  const p = puzzlePage({ storage: makeStorage({ 'zuvra.puzDraft': J({ b: ['..2.........', ROW, ROW], q: '' }) }) });
  assert.equal(p.json("puzDraftTap(puzDraftLoad(), 0, 2, '2')").b[0], ROW);
  assert.equal(p.json("puzDraftTap(puzDraftLoad(), 0, 2, '4')").b[0], '..4.........');
  assert.equal(p.json("puzDraftTap(puzDraftLoad(), 0, 2, '.')").b[0], ROW);
  assert.equal(p.json("puzDraftTap(puzDraftLoad(), 0, 5, 'x')").b[0], '..2..x......');
  const q24 = '0'.repeat(24);
  assert.equal(p.run(`puzDraftAdd(${J(draft([], q24.slice(1)))}, 3).q`), q24.slice(1) + '3');
  assert.equal(p.run(`puzDraftAdd(${J(draft([], q24))}, 3)`), null);
  assert.deepEqual(p.json(`puzDraftRecord(${J(draft(['0.3.........'], '0'))})`),
    { b: ['0.3.........', ROW, ROW], o: [0, 0, 0], q: '0', s: '', c: 4 });
  assert.equal(p.run(`puzDraftRecord(${J(draft(['0.0.........'], '0'))}).c`), 2);
  for (const bad of ['{', J({ b: ['..2', ROW, ROW], q: '' }), J({ b: [ROW, ROW, ROW], q: '7' }), J({ b: [ROW, ROW], q: '' }), J({ b: [ROW, ROW, ROW], q: '0'.repeat(25) })]) {
    const d = puzzlePage({ storage: makeStorage({ 'zuvra.puzDraft': bad }) });
    assert.deepEqual(d.json('puzDraftLoad()'), { b: [ROW, ROW, ROW], q: '' }, bad);
  }
  p.run(`puzDraftSave(${J(draft(['1.1.........'], '1'))})`);
  assert.equal(p.storage.dump()['zuvra.puzDraft'], J(draft(['1.1.........'], '1')));
});

// A back-end client that answers each upload with the next outcome of a list; an outcome is a
// promise made by the test, so it decides when and how the call ends.
function stubBridge() {
  const calls = [];
  const waiting = [];
  const bridge = {
    enabled: true,
    signed: true,
    puz(name, args) {
      calls.push(JSON.parse(JSON.stringify({ name, args }))); // plain values of this realm
      return new Promise((ok, fail) => waiting.push({ ok, fail }));
    },
  };
  return { bridge, calls, waiting };
}

const tick = () => new Promise((r) => setImmediate(r));

test('the pending daily result: sent, refused, failing, and a newer one kept', async () => {
  const pend = { day: '2026-03-10', stars: 3, moves: 4 };
  const start = (over = {}) => {
    const s = stubBridge();
    Object.assign(s.bridge, over);
    const p = puzzlePage({ storage: prog({ daily: { '2026-03-10': 1 }, pend }), globals: { Bridge: s.bridge } });
    return { p, ...s, pend: () => p.json('puzPendNow()') };
  };

  // Accepted: sent with its three values and removed.
  let s = start();
  let sent = s.p.run('puzSendPend()');
  assert.deepEqual(s.calls, [{ name: 'zuvra_puz_submit', args: { p_day: '2026-03-10', p_stars: 3, p_moves: 4 } }]);
  s.waiting[0].ok(null);
  assert.equal(await sent, true);
  assert.equal(s.pend(), null);

  // Refused for its day or its values: removed too; any other failure keeps it.
  for (const [msg, kept] of [['bad_day', false], ['bad_value: stars', false], ['HTTP 500', true], ['Failed to fetch', true]]) {
    s = start();
    sent = s.p.run('puzSendPend()');
    s.waiting[0].fail(new Error(msg));
    assert.equal(await sent, false, msg);
    assert.deepEqual(s.pend(), kept ? pend : null, msg);
  }

  // Signed out or without a back-end: nothing is sent, the result waits.
  for (const over of [{ signed: false }, { enabled: false }]) {
    s = start(over);
    assert.equal(await s.p.run('puzSendPend()'), false);
    assert.deepEqual([s.calls.length, s.pend()], [0, pend]);
  }

  // A newer solve while the upload runs: its result is not removed by the older answer, and it
  // goes out right after.
  s = start();
  sent = s.p.run('puzSendPend()');
  assert.equal(s.p.run('puzSendPend()'), sent); // one upload at a time
  s.p.run("puzBookWin('D', '2026-03-10', true, 2, 9)");
  s.waiting[0].ok(null);
  await tick();
  assert.deepEqual(s.pend(), { day: '2026-03-10', stars: 2, moves: 9 });
  assert.deepEqual(s.calls.map((c) => c.args.p_moves), [4, 9]);
  s.waiting[1].ok(null);
  assert.equal(await sent, true);
  assert.equal(s.pend(), null);
});

test('friends of the day: the pending result goes first, a newer request wins', async () => {
  const s = stubBridge();
  const p = puzzlePage({ storage: prog({ pend: { day: '2026-03-10', stars: 1, moves: 3 } }), globals: { Bridge: s.bridge } });
  const first = p.run("puzFriendsFetch('2026-03-10')");
  assert.deepEqual(s.calls.map((c) => c.name), ['zuvra_puz_submit']);
  s.waiting[0].ok(null);
  await tick();
  assert.deepEqual(s.calls.map((c) => c.name), ['zuvra_puz_submit', 'zuvra_puz_friends']);
  const second = p.run("puzFriendsFetch('2026-03-10')");
  await tick();
  s.waiting[2].ok([{ solvers: 4, fme: true, fname: 'Deniz', favatar: 2, stars: 3, moves: 4 }, { solvers: '4', fname: 7, stars: 9 }, 'x']);
  s.waiting[1].ok([{ solvers: 1, fname: 'old' }]);
  assert.equal(await first, undefined);
  assert.deepEqual(JSON.parse(J(await second)), [
    { solvers: 4, me: true, thumb: '', avatar: 2, name: 'Deniz', stars: 3, moves: 4 },
    { solvers: 4, me: false, thumb: '', avatar: 0, name: '', stars: 3, moves: 0 },
  ]);
});

test("friends of the day: an answer of thousands keeps a list of players' worth, names cut to 16", () => {
  const p = loadPage({ scripts: ['settings', 'engine'], files: ['page/host/hooks.js', 'page/cloud/answers.js', 'page/match/daily.js', ...PUZZLE_FILES], globals: { __t: (t) => t, setRoundPuzzle: () => {}, setProgPuzzles: () => {} } });
  const rows = Array.from({ length: 20000 }, (_, i) => ({ solvers: 20000, fname: i ? `F${i}` : 'Ö'.repeat(1 << 20), stars: 3, moves: i + 1, fthumb: i ? '' : `data:image/jpeg;base64,${'A'.repeat(300000)}` }));
  const out = p.json(`puzFriendRows(${JSON.stringify(rows)})`);
  assert.equal(out.length, 200);
  assert.deepEqual([out[0].name, out[0].thumb, out[199].moves], ['Ö'.repeat(16), '', 200]);
});
