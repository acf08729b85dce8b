import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage } from '../../lib/page-vm.mjs';

// The Turkish texts as they stand, with their places filled.
const tr = (text, args = []) => text.replace(/\{(\d)\}/g, (m, i) => String(args[i]));

// The stream with a back-end of the test's own: `answers` decides each vs_move (a function of the
// call, returning a value or throwing), waits are recorded and pass at once.
function stream({ answers = () => null, room = 'R1' } = {}) {
  const p = loadPage({ scripts: ['settings', 'engine'], files: ['page/cloud/answers.js', 'page/versus/texts.js', 'page/versus/stream.js'], globals: { LOC: 'tr-TR', __t: tr } });
  const calls = [];
  const waits = [];
  const env = { room, answers, calls, waits, plain: (t) => JSON.parse(t) };
  p.context.tEnv = env;
  p.run(`var tG = vsNew(VS_E, 11);
    var tS = vsStreamMake({
      call: (name, args) => { tEnv.calls.push(tEnv.plain(JSON.stringify(args))); return Promise.resolve().then(() => tEnv.answers(args)); },
      wait: (ms) => { tEnv.waits.push(ms); return Promise.resolve(); },
      room: () => tEnv.room,
      board: () => tG,
      net: () => { tEnv.nets = (tEnv.nets || 0) + 1; },
    }, 11, tG);`);
  return { p, env, calls, waits };
}

test('a turn or a place after other rings moved sends those rings\' offsets first, in ring order', async () => {
  const s = stream();
  await s.p.run(`tG.offs = [3, 1, 7]; vsQueueOp(tS, tG, { t: 'r', r: 1, k: 1 })`);
  await s.p.run(`tG.offs = [4, 1, 7]; vsQueueOp(tS, tG, { t: 'p', r: 2, i: 5 })`);
  await s.p.run(`tG.offs = [4, 1, 7]; vsQueueOp(tS, tG, { t: 'x' })`);
  assert.deepEqual(s.calls.map((c) => [c.p_seq, c.p_op]), [
    [1, { t: 'r', r: 0, k: 3 }], [2, { t: 'r', r: 2, k: 7 }], [3, { t: 'r', r: 1, k: 1 }],
    [4, { t: 'r', r: 0, k: 4 }], [5, { t: 'p', r: 2, i: 5 }],
    [6, { t: 'x' }],
  ]);
  assert.ok(s.calls.every((c) => c.p_room === 'R1' && c.p_score === 0));
  assert.deepEqual(s.p.json('[tS.mySeq, tS.outbox.length, tS.sentOffs]'), [6, 0, [4, 1, 7]]);
});

test('sending: refusals in the drop list drop the op, other failures retry it with growing waits', async () => {
  const tries = new Map();
  const s = stream({
    answers: (a) => {
      const n = (tries.get(a.p_seq) || 0) + 1;
      tries.set(a.p_seq, n);
      if (a.p_seq === 1) throw Object.assign(new Error('bad_seq'), { status: 400 });
      if (a.p_seq === 2 && n <= 8) throw new Error('network');
      if (a.p_seq === 3 && n === 1) throw Object.assign(new Error('HTTP 503'), { status: 503 });
      return null;
    },
  });
  s.p.run(`tG.offs = [0, 0, 0]`);
  const ops = ['{ t: "p", r: 0, i: 1 }', '{ t: "p", r: 0, i: 2 }', '{ t: "p", r: 0, i: 3 }'];
  const done = s.p.run(`vsQueueOp(tS, tG, ${ops[0]})`);
  // Queued while the loop runs: they wait their turn, never overtake.
  s.p.run(`vsQueueOp(tS, tG, ${ops[1]}); vsQueueOp(tS, tG, ${ops[2]})`);
  assert.equal(s.p.run('tS.sending'), true);
  await done;
  assert.deepEqual(s.calls.map((c) => c.p_seq), [1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3]);
  assert.deepEqual(s.waits, [600, 1200, 1800, 2400, 3000, 3600, 4000, 4000, 600]);
  assert.deepEqual(s.p.json('[tS.outbox.length, tS.fails, tS.sending]'), [0, 0, false]);
  for (const code of ['time_up', 'not_playing', 'left', 'bad_move', 'not_in_room']) {
    const t = stream({ answers: () => { throw Object.assign(new Error(code), { status: 400 }); } });
    await t.p.run('vsQueueOp(tS, tG, { t: "x" })');
    assert.deepEqual([t.calls.length, t.waits.length], [1, 0], code);
  }
});

test('sending stops when the room is left during a wait, and never starts without a room', async () => {
  const s = stream({ answers: () => { throw new Error('network'); } });
  s.env.waits.push = function (ms) { Array.prototype.push.call(this, ms); if (this.length === 2) s.env.room = ''; return this.length; };
  await s.p.run('vsQueueOp(tS, tG, { t: "p", r: 1, i: 1 })');
  assert.equal(s.calls.length, 2);
  assert.equal(s.p.run('tS.outbox.length'), 1);
  await s.p.run('vsFlush(tS)');
  assert.equal(s.calls.length, 2);
});

test('opponent ops apply only in sequence; resume stops at the first gap; a hostile op changes nothing', () => {
  const s = stream();
  s.p.run('tS.opp = vsNew(VS_E, 11); var tFree = empties(tS.opp);');
  const [a, b, c] = s.p.json('tFree.slice(0, 3)');
  const mv = (n, o) => `{ s: ${n}, o: ${o} }`;
  const place = (x) => `{ t: 'p', r: ${x[0]}, i: ${x[1]} }`;
  assert.equal(s.p.run(`vsApplyMoves(tS, [${mv(3, place(c))}, ${mv(1, place(a))}, ${mv(2, JSON.stringify(JSON.stringify({ t: 'p', r: b[0], i: b[1] })))}])`), 2);
  assert.deepEqual(s.p.json('[tS.oppSeq, tS.opp.moves]'), [2, 2]);
  assert.equal(s.p.run(`vsApplyMoves(tS, [${mv(3, place(c))}])`), 1);
  assert.deepEqual(s.p.json('[tS.oppSeq, tS.opp.moves]'), [3, 3]);
  // Hostile or broken entries: wrong kinds, numbers as text, a stone, a score of its own.
  const before = s.p.run('JSON.stringify(tS.opp.rings) + tS.opp.score');
  const bad = ['null', '5', '{ s: "4", o: { t: "x" } }', mv(4, '{ t: "p", r: 9, i: 0 }'), mv(5, '"{not json"'),
    mv(6, '{ t: "r", r: 0, k: "3" }'), mv(7, `{ t: 'p', r: ${a[0]}, i: ${a[1]}, score: 99999 }`), mv(8, '{ t: "p", r: { valueOf() { return 0; } }, i: 0 }')];
  assert.equal(s.p.run(`vsApplyMoves(tS, [${bad.join(', ')}])`), 5);
  assert.equal(s.p.run('JSON.stringify(tS.opp.rings) + tS.opp.score'), before);
  const r = stream();
  r.p.run('tS.opp = vsNew(VS_E, 11)');
  assert.equal(r.p.run(`vsApplyMoves(tS, [${mv(1, place(a))}, ${mv(3, place(c))}, ${mv(2, place(b))}], true)`), 1);
  assert.equal(r.p.run('tS.oppSeq'), 1);
});

test('an answer of 20,000 opponent ops applies the first 1,000; the next answer goes on from there', () => {
  const s = stream();
  s.p.run('tS.opp = vsNew(VS_E, 11); var tOps = []; for (let n = 1; n <= 20000; n++) tOps.push({ s: n, o: { t: "r", r: n % 3, k: n } });');
  assert.equal(s.p.run('vsApplyMoves(tS, tOps, false)'), 1000);
  assert.equal(s.p.run('tS.oppSeq'), 1000);
  // What a poll after op 1,000 is answered.
  assert.equal(s.p.run('vsApplyMoves(tS, tOps.slice(1000), false)'), 1000);
  assert.equal(s.p.run('tS.oppSeq'), 2000);
});

test('clock offset: untimed room answers until a timed sample, then only trips near the best', () => {
  const s = stream();
  const j = (code) => s.p.json(code);
  assert.equal(j('vsClockFirst(tS, { now_ms: 5000 }, 2000)'), true);
  assert.equal(j('tS.off'), 3000);
  assert.equal(j('vsClockFirst(tS, { now_ms: "9000" }, 2000)'), true);
  assert.equal(j('tS.off'), 7000);
  assert.equal(j('vsClockFirst(tS, {}, 2000) || vsClockFirst(tS, null, 1)'), false);
  assert.equal(j('vsClockSample(tS, { now_ms: 100000 }, 1000, 1200)'), true);
  assert.deepEqual(j('[tS.off, tS.rttBest]'), [98900, 200]);
  // A slow trip after a best of 200 ms says nothing; one within 40 ms of it does.
  assert.equal(j('vsClockSample(tS, { now_ms: 200000 }, 2000, 2300)'), false);
  assert.equal(j('tS.off'), 98900);
  assert.equal(j('vsClockSample(tS, { now_ms: 200000 }, 2000, 2230)'), true);
  assert.deepEqual(j('[tS.off, tS.rttBest]'), [197885, 200]);
  assert.equal(j('vsClockSample(tS, { now_ms: 300000 }, 3000, 3100)'), true);
  assert.equal(j('tS.rttBest'), 100);
  assert.equal(j('vsClockFirst(tS, { now_ms: 1 }, 0)'), false);
  // Resume: the first answer is taken whatever its trip, and becomes the best.
  assert.equal(j('vsClockSample(tS, { now_ms: 50000 }, 0, 900, true)'), true);
  assert.deepEqual(j('[tS.off, tS.rttBest]'), [49550, 900]);
  assert.equal(j('vsClockSample(tS, { now_ms: "x" }, 0, 1)'), false);
});

test('codes, lead, share, clock text and the result\'s words', () => {
  const s = stream();
  const j = (code) => s.p.json(code);
  assert.deepEqual(j('["ab-12 c3", "iıİ09", null, "ğüşöç-a"].map(vsCode)'), ['AB12C3', 'II09', '', 'A']);
  assert.deepEqual(j('[vsLead(12, 5), vsLead(5, 1205), vsLead("7", 7)]'), [
    { text: 'Öndesin +7', cls: 'up' }, { text: 'Gerideysin -1.200', cls: 'down' }, { text: 'Berabere', cls: '' }]);
  assert.deepEqual(j('[vsShare(0, 0), vsShare(99, 0), vsShare(1, 2)]'), [50, 99, 40]);
  assert.deepEqual(j('[vsMmss(180000), vsMmss(59001), vsMmss(0), vsMmss(-5)]'), ['3:00', '1:00', '0:00', '0:00']);
  const room = '{ start_ms: 10000, end_ms: 30000, duration: 20 }';
  assert.deepEqual(j(`[vsPlayedSec(${room}, 25000), vsPlayedSec(${room}, 99999), vsPlayedSec(${room}, 0), vsPlayedSec(null, 5)]`), [15, 20, 0, 180]);
  const words = (r, me) => j(`(() => { const w = vsResultWords(${r}, '${me}', 'Ece'); return [w.title, w.cls, w.why]; })()`);
  // Scores as text compare as numbers: "900" is less than "1000".
  assert.deepEqual(words('{ host_score: "900", guest_score: "1000" }', 'host'), ['Kaybettin', 'lose', 'Bu sefer rakibin önde bitirdi.']);
  assert.deepEqual(words('{ host_score: "900", guest_score: "1000" }', 'guest'), ['Kazandın', 'win', 'Tebrikler, rakibinden daha yüksek puan yaptın.']);
  assert.deepEqual(words('{ winner: "draw", host_score: 5, guest_score: 5 }', 'guest'), ['Berabere', '', 'İkiniz de aynı puanı aldınız.']);
  assert.deepEqual(words('{ winner: "host", host_left: true }', 'host')[2], 'Maçtan ayrıldın.');
  assert.deepEqual(words('{ winner: "host", guest_left: true, guest_valid: false }', 'host')[2], 'Ece maçtan ayrıldı.');
  assert.deepEqual(words('{ winner: "guest", host_valid: false }', 'guest')[2], 'Ece geçersiz hamle gönderdi.');
  const err = (e) => j(`vsErr(${e})`);
  assert.equal(err('new Error("P0001: room_full")'), 'Bu oda dolu: iki oyuncu zaten içeride.');
  assert.equal(err('Object.assign(new Error("HTTP 404"), { status: 404 })'), 'VS sunucusu henüz kurulmadı. Lütfen daha sonra tekrar dene.');
  assert.equal(err('new Error("Could not find the function public.vs_join")'), 'VS sunucusu henüz kurulmadı. Lütfen daha sonra tekrar dene.');
  assert.equal(err('new Error("network")'), 'Bağlantı kurulamadı. İnternet bağlantını kontrol et.');
});
