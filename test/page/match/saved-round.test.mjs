import { test } from 'node:test';
import assert from 'node:assert/strict';
import { matchPage, makeStorage } from './helpers.mjs';

// A saved round as the page writes it: a real engine state after a few placements.
function savedRound(p, mode = 'normal') {
  return p.json(`(() => {
    const g = newGameState(presetFor('cross'), makeRng(7));
    for (const [r, i] of [[0, 0], [1, 3], [2, 5]]) if (g.rings[r].slots[i] === -1) placeSphere(g, r, i);
    const st = JSON.parse(JSON.stringify(g, (k, v) => (k === 'rng' ? undefined : v)));
    return { id: 'abc123', score: g.score, activeS: 12.5, moves: g.moves,
      st: { v: 1, mode: '${mode}', day: '${mode}' === 'daily' ? dayKey() : '', bestAtStart: 40, rec: false, g: st } };
  })()`);
}

// Progression, above the round, settles an abandoned round's trophies when the round tells it.
const SETTLES = "subscribe('abandoned', (s) => { s.settled = troSettle(s.id, s.score, s.activeS, 'abandon'); })";

test('a saved round passes validation and every broken field fails it', () => {
  const p = matchPage();
  const m = savedRound(p);
  p.run(`globalThis.__m = ${JSON.stringify(m)}`);
  assert.equal(p.run('matchValid(__m)'), true);
  const broken = [
    ['no state', 'm.st = null'],
    ['version 2', 'm.st.v = 2'],
    ['state over', 'm.st.g.over = true'],
    ['no placement', 'm.moves = 0; m.st.g.moves = 0'],
    ['puzzle mode', "m.st.mode = 'puzzle'"],
    ['daily of another day', "m.st.mode = 'daily'; m.st.day = '2000-01-01'"],
    ['slot count 3', 'm.st.g.n = 3'],
    ['slot count 12.5', 'm.st.g.n = 12.5'],
    ['no configuration', 'm.st.g.cfg = null'],
    ['two rings', 'm.st.g.rings.pop()'],
    ['ring of 11 slots', 'm.st.g.rings[1].slots.pop()'],
    ['ring n differs', 'm.st.g.rings[2].n = 11'],
    ['slot holds 17', 'm.st.g.rings[0].slots[4] = 17'],
    ['slot holds -2', 'm.st.g.rings[0].slots[4] = -2'],
    ['slot holds 1.5', 'm.st.g.rings[0].slots[4] = 1.5'],
    ['offset 12', 'm.st.g.offs[1] = 12'],
    ['two offsets', 'm.st.g.offs.pop()'],
    ['score 120 against 121', 'm.score = 120; m.st.g.score = 121'],
    ['negative score', 'm.score = -5; m.st.g.score = -5'],
    ['placements differ', 'm.moves = m.moves + 1'],
    ['queue not a list', 'm.st.g.queue = 3'],
    ['ghosts not a list', 'm.st.g.ghosts = {}'],
    // Entries the engine cannot play from are refused as well.
    ['queue colour 7', 'm.st.g.queue[0] = 7'],
    ['queue colour text', "m.st.g.queue[1] = '2'"],
    ['empty queue', 'm.st.g.queue = []'],
    ['drop on ring 3', 'm.st.g.ghosts[0].r = 3'],
    ['drop off the ring', 'm.st.g.ghosts[2].pos = 12'],
    ['drop of a sphere', 'm.st.g.ghosts[1].c = 2'],
    ['drop not a record', 'm.st.g.ghosts[3] = null'],
  ];
  for (const [what, change] of broken) {
    const ok = p.run(`(() => { const m = JSON.parse(JSON.stringify(__m)); ${change}; return matchValid(m); })()`);
    assert.equal(ok, false, what);
  }
  for (const v of [-1, 0, 9, 16]) {
    assert.equal(p.run(`(() => { const m = JSON.parse(JSON.stringify(__m)); m.st.g.rings[0].slots[4] = ${v}; return matchValid(m); })()`), true, `slot ${v}`);
  }
  const daily = savedRound(p, 'daily');
  assert.equal(p.run(`matchValid(${JSON.stringify(daily)})`), true, 'daily of today');
});

test('start-up keeps a resumable round, settles the others and clears the key', () => {
  const cases = [
    { what: 'resumable', rec: (m) => m, kept: true, settled: false },
    { what: 'over in its state (revive offer open)', rec: (m) => { m.st.g.over = true; return m; }, kept: false, settled: true },
    { what: 'no resumable state', rec: (m) => { m.st = null; return m; }, kept: false, settled: true },
    { what: 'no placement', rec: (m) => { m.moves = 0; return m; }, kept: false, settled: false },
    { what: 'unreadable', raw: '{not json', kept: false, settled: false },
  ];
  for (const c of cases) {
    const calls = [];
    const storage = makeStorage();
    // Progression's trophy script settles the round; its settlement and store are recorded.
    const p = matchPage({
      storage,
      scripts: ['settings', 'engine', 'dda', 'trophies'],
      globals: {
        Bridge: { submitMatch: (e) => { calls.push(['submit', JSON.parse(JSON.stringify(e))]); return Promise.resolve(null); } },
      },
    });
    Object.assign(p.context, {
      settleMatch: (prof, id, score, secs, reason) => { calls.push(['settle', id, score, secs, reason]); return { profile: { v: 1, total: 5 }, net: -2, applied: -2 }; },
      saveTro: () => calls.push(['saveTro']),
    });
    p.run('tro = { v: 1, total: 7 }');
    p.run(SETTLES);
    const raw = c.raw ?? JSON.stringify(c.rec(savedRound(p)));
    storage.setItem('zuvra.match', raw);
    p.run('settleAbandoned()');
    assert.equal(p.run('pendingRestore !== null'), c.kept, c.what);
    assert.equal(storage.getItem('zuvra.match'), c.kept ? raw : '', c.what + ': key');
    if (c.settled) {
      assert.deepEqual(calls[0], ['settle', 'abc123', calls[0][2], 12.5, 'abandon'], c.what);
      assert.deepEqual(calls.find((x) => x[0] === 'submit')[1], { id: 'abc123', score: calls[0][2], moves: 3, seconds: 12.5 });
      assert.equal(p.run('tro.total'), 5);
    } else {
      assert.deepEqual(calls, [], c.what);
    }
  }
});

test('an abandoned daily round changes no trophies but is still submitted', () => {
  const calls = [];
  const storage = makeStorage();
  const p = matchPage({
    storage,
    scripts: ['settings', 'engine', 'dda', 'trophies'],
    globals: {
      Bridge: { submitMatch: () => { calls.push('submit'); return Promise.resolve(null); } },
    },
  });
  Object.assign(p.context, { settleMatch: () => { calls.push('settle'); return null; } });
  p.run('tro = { v: 1, total: 7 }');
  const m = savedRound(p, 'daily');
  m.st.day = '2001-01-01';
  storage.setItem('zuvra.match', JSON.stringify(m));
  // Kept by the first look (its state is resumable), refused by the day test at restore.
  p.run('settleAbandoned()');
  assert.equal(p.run('pendingRestore !== null'), true);
  assert.equal(p.run('matchValid(pendingRestore)'), false);
  p.run('settleAbandonedRecord(pendingRestore, false)');
  assert.deepEqual(calls, ['submit']);
});

// Another tab on the same storage wrote a higher best while this round ran; no storage event
// reached this page. A best only ever rises: the stored value decides, not the one read at start.
test('a best score only rises: the stored best decides, and the round measures itself against it', () => {
  const storage = makeStorage();
  const p = matchPage({ storage });
  p.run("newGame('normal')");
  const key = p.run('bestKey()');
  storage.setItem(key, '500');
  p.run("newGame('normal')");
  assert.deepEqual(p.json('[best, bestAtStart]'), [500, 500]);
  const cases = [
    // [what, stored by the other tab, this round's score, stored after, best, bestAtStart]
    ['a lower score after the other tab\'s record', '750', 300, '750', 750, 750],
    ['a score between the two bests', '750', 600, '750', 750, 750],
    ['a score above both', '750', 800, '800', 800, 750],
    ['an unreadable stored best', 'x', 820, '820', 820, 750],
  ];
  for (const [what, other, score, after, b, atStart] of cases) {
    storage.setItem(key, other);
    p.run(`G.score = ${score}; saveBest()`);
    assert.deepEqual([storage.getItem(key), ...p.json('[best, bestAtStart]')], [after, b, atStart], what);
  }
  // The record badge of the settled round compares with the best the other tab set.
  assert.equal(p.run('recordBadge(700)'), '');
  assert.equal(p.run('recordBadge(820)'), 'Yeni rekor');
});

test('a round settled as abandoned at start-up is counted whole, or kept for a later start when the device refuses', () => {
  const storage = makeStorage();
  const open = () => matchPage({ storage, scripts: ['settings', 'engine', 'dda', 'trophies'], globals: { Bridge: { submitMatch: () => Promise.resolve(null) } } });
  let p = open();
  const m = savedRound(p);
  m.st.g.over = true;
  m.score = m.st.g.score = 3200;
  const raw = JSON.stringify(m);
  storage.setItem('zuvra.match', raw);
  storage.setItem('zuvra.trophy', JSON.stringify({ v: 1, total: 50 }));
  storage.refuse = (k) => k === 'zuvra.trophy';
  p = open();
  p.run(SETTLES);
  p.run('trophyLoad(); settleAbandoned()');
  assert.deepEqual([storage.getItem('zuvra.match'), JSON.parse(storage.getItem('zuvra.trophy')).total], [raw, 50], 'nothing of it landed: it waits');
  // The round laid out behind the menu, and one played after it, are not saved over it.
  p.run("newGame('normal'); G.moves = 1; validMove()");
  assert.equal(storage.getItem('zuvra.match'), raw, 'held for a later start');
  storage.refuse = null;
  for (let start = 0; start < 2; start++) {
    p = open();
    p.run(SETTLES);
    p.run('trophyLoad(); settleAbandoned()');
    const t = JSON.parse(storage.getItem('zuvra.trophy'));
    assert.deepEqual([storage.getItem('zuvra.match'), t.total, t.settled], ['', 54, ['abc123']], `start ${start + 1}: counted once`);
  }
});

// The device refuses the settlement of a round that was stored while it was played: the round
// stays stored, as its final figures, and the next start counts it as abandoned, in its own mode.
test('a refused settlement keeps the round stored for a later start to count', () => {
  const cases = [
    // [mode asked for, timed, trophies at the later start, result sent]
    ['normal', false, true, true],
    ['normal', true, false, false],
    ['daily', false, false, true],
  ];
  for (const [mode, timed, pays, sends] of cases) {
    const what = timed ? 'timed' : mode;
    const storage = makeStorage({ 'zuvra.trophy': JSON.stringify({ v: 1, total: 50 }) });
    const sent = [];
    const open = () => matchPage({ storage, scripts: ['settings', 'engine', 'dda', 'trophies'], globals: { setInterval: () => 1, clearInterval() {}, Bridge: { submitMatch: (e) => { sent.push(e.id); return Promise.resolve(null); } } } });
    let p = open();
    p.run(`trophyLoad(); blitzNext = ${timed}; newGame('${mode}');
      // Three placements of three colours on an empty board: none clears (a clear would store the
      // best during play), and each finds a slot that a miss's stones left free.
      G.rings.forEach((ring) => ring.slots.fill(-1)); G.queue = [0, 1, 2, 3, 4];
      for (const [r, i] of [[0, 0], [1, 3], [2, 5]]) { let k = i; while (G.rings[r].slots[k] !== -1) k = (k + 1) % 12; place(r, k); }
      G.score = 2600;`);
    const id = p.run('matchId');
    assert.equal(JSON.parse(storage.getItem('zuvra.match')).id, id, `${what}: stored while played`);
    // Its best score is the write the device refuses.
    storage.refuse = (k) => k.startsWith('zuvra.best') || k.startsWith('zuvra.dailyBest');
    p.run('endMatch()');
    storage.refuse = null;
    const held = JSON.parse(storage.getItem('zuvra.match'));
    assert.deepEqual([held.id, held.score, held.moves, held.st.mode, held.st.over], [id, 2600, p.run('G.moves'), timed ? 'timed' : mode, true], what);
    // The next round of this page is not saved over it.
    p.run("newGame('normal'); place(0, 1)");
    assert.equal(JSON.parse(storage.getItem('zuvra.match')).id, id, `${what}: held`);
    // A later start counts it, once, and clears it.
    p = open();
    p.run(SETTLES);
    p.run('trophyLoad(); settleAbandoned()');
    const t = JSON.parse(storage.getItem('zuvra.trophy'));
    assert.deepEqual([storage.getItem('zuvra.match'), (t.settled || []).includes(id), sent.includes(id)], ['', pays, sends], `${what}: counted at the next start`);
    if (pays) assert.ok(t.total > 50, `${what}: its trophies`);
  }
});

// The restore lays the kept round out as every round is laid out, from its own state: no fresh
// round is stored over it on the way, and no round is reported started.
test('a kept round is restored through the round\'s own set-up, with nothing fresh stored in between', () => {
  const storage = makeStorage();
  const p = matchPage({ storage, globals: { setInterval: () => 1, clearInterval() {} } });
  p.run("newGame('normal')");
  const m = savedRound(p);
  m.st.rec = true;
  storage.setItem('zuvra.match', JSON.stringify(m));
  p.run(`globalThis.heard = [];
    for (const n of ['started', 'round']) subscribe(n, (f) => heard.push(n + ':' + (f.g ? f.g.moves : '-')));
    settleAbandoned();`);
  const writes = storage.writes.length;
  assert.equal(p.run('restorePending()'), true);
  const saved = storage.writes.slice(writes).filter(([k]) => k === 'zuvra.match').map(([, v]) => JSON.parse(v));
  assert.deepEqual(saved.map((r) => [r.id, r.moves]), [['abc123', 3]], 'only the restored round itself is stored');
  assert.deepEqual(p.json('heard'), ['round:3'], 'laid out once, from its own state; not started');
  assert.deepEqual(p.json('[state, matchId, MODE, BLITZ, bestAtStart, recordShown, activeS, G.moves, matchEnded]'), ['paused', 'abc123', 'normal', false, 40, true, 12.5, 3, false]);
  assert.equal(p.run('hasMatch()'), true);
});

// A refused save leaves the stored round behind the one in play: its seal goes, so that the next
// start does not call that round saved.
test('the seal follows the last save that landed: a refused one takes it away, a later one that lands puts it back', () => {
  const storage = makeStorage();
  const p = matchPage({ storage, globals: { setInterval: () => 1, clearInterval() {} } });
  p.run("newGame('normal'); G.moves = 2; G.score = 30; saveMatch()");
  const id = p.run('matchId');
  const seal = () => storage.getItem('zuvra.matchSeal');
  assert.deepEqual([seal(), p.run('matchLatest(store.json("zuvra.match"))')], [id, true]);
  storage.refuse = (k) => k === 'zuvra.match';
  p.run('G.moves = 3; G.score = 60; saveMatch()');
  assert.deepEqual([seal(), JSON.parse(storage.getItem('zuvra.match')).moves, p.run('matchLatest(store.json("zuvra.match"))')], [null, 2, false]);
  storage.refuse = null;
  p.run('saveMatch()');
  assert.deepEqual([seal(), p.run('matchLatest(store.json("zuvra.match"))')], [id, true]);
  // Another round's seal, and a record from before seals.
  storage.setItem('zuvra.matchSeal', 'other');
  assert.equal(p.run('matchLatest(store.json("zuvra.match"))'), false);
  assert.equal(p.run('matchLatest({ id: "old", moves: 3 })'), true);
});
