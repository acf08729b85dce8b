// Rounds driven the way the board drives them, by the intents it reports (tap, turn, stones
// landed, frame), with the facts the round answers with recorded as its subscribers hear them;
// and the mode records that decide what each kind of round does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { matchPage } from './helpers.mjs';

const FACTS = ['round', 'started', 'placed', 'cleared', 'missed', 'settled', 'turned', 'scored', 'countdown'];

// A normal round on a board of known spheres, every fact it reports kept in order as [name, detail].
function round({ rings, queue, cfg = {} } = {}) {
  const p = matchPage();
  p.run(`
    globalThis.heard = [];
    for (const name of ${JSON.stringify(FACTS)}) subscribe(name, (f) => heard.push([name, f && f.r !== undefined ? f.r + '.' + (f.i !== undefined ? f.i : f.k) : '']));
    newGame('normal');
    G.cfg = Object.assign({}, G.cfg, ${JSON.stringify(cfg)});
    ${rings ? `G.rings.forEach((ring, r) => { ring.slots = ${JSON.stringify(rings)}[r].slice(); });` : ''}
    ${queue ? `G.queue = ${JSON.stringify(queue)};` : ''}
    heard.length = 0;
  `);
  return p;
}

const E = -1;
const row = (...cells) => { const s = new Array(12).fill(E); cells.forEach(([i, c]) => { s[i] = c; }); return s; };
const names = (p) => p.json('heard').map(([n]) => n);
// Every slot filled but (0, 0), no group anywhere: the sphere fits there and the board is over.
const LAST_TAP = `G.cfg = Object.assign({}, G.cfg, { mode: 'ring', fixedQueue: false });
  for (let r = 0; r < 3; r++) for (let i = 0; i < G.n; i++) G.rings[r].slots[i] = (i + r) % 3;
  G.rings[0].slots[0] = -1;
  G.queue = [0, 1, 2];
  emit('tap', { r: 0, i: 0, rest: 0, moved: false });`;
// A tap on an empty slot (the stones of a miss land where their plan says, which may be any).
const TAP_EMPTY = "(() => { for (let r = 2; r >= 0; r--) { const i = G.rings[r].slots.indexOf(-1); if (i >= 0) return emit('tap', { r, i, rest: 0, moved: false }); } })()";

test('a tap places through the engine and the round reports it: placed then cleared, with the new best', () => {
  const p = round({ rings: [row([1, 2], [2, 2]), row(), row()], queue: [2, 3] });
  p.run("emit('tap', { r: 0, i: 0, rest: 0, moved: false })");
  assert.deepEqual(p.json('heard').filter(([n]) => n !== 'countdown'), [['placed', '0.0'], ['cleared', '0.0'], ['scored', '']]);
  assert.deepEqual(p.json('[G.moves, G.score > 0, G.rings[0].slots[1], best === G.score]'), [1, true, -1, true]);
  // A tap on a filled slot places nothing and reports nothing.
  p.run("heard.length = 0; G.rings[2].slots[4] = 1; emit('tap', { r: 2, i: 4, rest: 0, moved: false })");
  assert.deepEqual(names(p), []);
  assert.equal(p.run('G.moves'), 1);
});

test('a miss reports its drops and locks the round until the board reports them landed', () => {
  // Colours 0 and 1 alternate on ring 1: colour 2 at (0, 6) clears nothing and a stone drops.
  const p = round({ rings: [row(), row([0, 0], [1, 1], [2, 0], [3, 1]), row()], queue: [2, 3], cfg: { stoneCap: 2, spawnBase: 1 } });
  p.run("globalThis.drops = []; subscribe('missed', (f) => drops.push(f.drops.length)); emit('tap', { r: 0, i: 6, rest: 0, moved: false })");
  assert.deepEqual(names(p), ['placed', 'missed']);
  assert.ok(p.run('drops[0]') >= 1, 'the stones to fly in come with the fact');
  assert.equal(p.run('busy'), true);
  const before = p.run('JSON.stringify(G.rings)');
  p.run("emit('tap', { r: 2, i: 3, rest: 0, moved: false }); emit('turn', { r: 2, k: 1, rest: 0, drag: false })");
  assert.equal(p.run('JSON.stringify(G.rings)'), before, 'nothing is placed while stones fly');
  p.run("emit('stonesLanded')");
  assert.equal(p.run('busy'), false);
  p.run(TAP_EMPTY);
  assert.equal(p.run('G.moves'), 2, 'the input is open again');
});

test('turns: a drag follows slot by slot, a finished turn is reported, a refused one is told when asked', () => {
  const p = round({ rings: [row(), row(), row()] });
  p.run("emit('follow', { r: 2, k: 3 })");
  assert.equal(p.run('G.offs[2]'), 3, 'the engine offset follows the drag');
  p.run("globalThis.t1 = { r: 2, k: 2, rest: 0, drag: true }; emit('turn', t1)");
  assert.deepEqual(p.json('[G.offs[2], roundRefusedTurn(), Rec.rotsTotal]'), [2, false, 1]);
  assert.deepEqual(p.json('heard'), [['turned', '2.2']]);
  // The tutorial's step refuses the ring: a drag goes back to rest, a key turn does nothing. The
  // board learns it by asking; the turn it reported stays as it was.
  p.run(`globalThis.TUT = { i: 2, step: {}, wait: false };
    setRoundTutorial({ running: () => !!TUT, canTurn: (r) => tutCanRotate(r), turnNote: () => tutTurnNote() });
    globalThis.tutCanRotate = () => false;
    globalThis.notes = 0; globalThis.tutTurnNote = () => { notes++; };
    heard.length = 0;
    globalThis.t2 = { r: 1, k: 3, rest: 0, drag: true }; emit('turn', t2); globalThis.r2 = roundRefusedTurn();
    globalThis.t3 = { r: 1, k: 1, rest: 0, drag: false }; emit('turn', t3); globalThis.r3 = roundRefusedTurn();`);
  assert.deepEqual(p.json('[r2, t2, r3, t3, G.offs[1], notes]'), [true, { r: 1, k: 3, rest: 0, drag: true }, true, { r: 1, k: 1, rest: 0, drag: false }, 0, 2]);
  assert.deepEqual(names(p), ['turned'], 'the refused drag still counts as a turn that ended where it began');
  assert.equal(p.run('Rec.rotsTotal'), 1, 'the tutorial logs no turn');
  // The next turn the step takes is not refused.
  p.run("tutCanRotate = () => true; emit('turn', { r: 1, k: 1, rest: 0, drag: false })");
  assert.deepEqual(p.json('[roundRefusedTurn(), G.offs[1]]'), [false, 1]);
});

test('a frame runs the move timer only in modes that have one', () => {
  const p = round();
  p.run("emit('frame', 0.05, 1)");
  assert.equal(p.run('moveLeft'), 14);
  p.run("MODE = 'vs'; emit('frame', 0.05, 1)");
  assert.equal(p.run('moveLeft'), 14);
  p.run("MODE = 'normal'; state = 'paused'; emit('frame', 0.05, 1)");
  assert.equal(p.run('moveLeft'), 14, 'paused, the clock stands');
});

test('the record in force: the tutorial over a timed round over the mode, and only the modes the table has', () => {
  const p = matchPage();
  const mode = (setup) => p.run(`(() => { TUT = null; BLITZ = false; MODE = 'normal'; ${setup}; return roundMode().id; })()`);
  p.run('globalThis.TUT = null; setRoundTutorial({ running: () => !!TUT })');
  const cases = [
    ['', 'normal'],
    ["MODE = 'daily'", 'daily'],
    ['BLITZ = true', 'timed'],
    // A timed round is a normal one: the flag left over from it changes no other mode.
    ["BLITZ = true; MODE = 'daily'", 'daily'],
    ["MODE = 'puzzle'", 'puzzle'],
    ["MODE = 'vs'", 'vs'],
    ['TUT = { i: 0 }; BLITZ = true', 'tutorial'],
    ["MODE = 'constructor'", 'normal'],
    ["MODE = 'toString'", 'normal'],
    ["MODE = '__proto__'", 'normal'],
  ];
  for (const [setup, want] of cases) assert.equal(mode(setup), want, setup || 'plain');
});

test('what each mode keeps, counts and pays at its end', () => {
  const p = matchPage();
  const rec = p.json(`Object.fromEntries(Object.entries(ROUND_MODES).map(([k, m]) => [k, {
    saves: !!m.saves, best: m.best || '', counts: !!m.counts, revive: !!m.revive, difficulty: !!m.difficulty,
    trophies: !!m.trophies, protect: !!m.protect, streak: !!m.streak, gold: !!m.gold, submit: m.submit || '', box: m.box || '' }]))`);
  const row = (saves, best, counts, revive, difficulty, trophies, protect, streak, gold, submit, box) => ({ saves, best, counts, revive, difficulty, trophies, protect, streak, gold, submit, box });
  assert.deepEqual(rec, {
    normal: row(true, 'record', true, true, true, true, true, true, true, 'match', 'trophy'),
    timed: row(true, 'record', true, false, false, false, true, false, true, '', 'timed'),
    daily: row(true, 'day', true, false, false, false, false, false, false, 'daily', 'daily'),
    puzzle: row(false, '', false, false, false, false, false, false, false, '', ''),
    vs: row(false, '', true, false, false, false, false, false, false, '', ''),
    tutorial: row(false, '', false, false, false, false, false, false, false, '', ''),
  });
  // The best keys: the timed and daily rounds keep their own, the others the normal round's.
  const key = (setup) => p.run(`(() => { TUT = null; BLITZ = false; MODE = 'normal'; dda.enabled = true; ${setup}; return bestKey(); })()`);
  assert.equal(key("MODE = 'vs'"), 'zuvra.best.dda.cross');
  assert.equal(key("MODE = 'puzzle'"), 'zuvra.best.dda.cross');
  assert.equal(key('BLITZ = true'), 'zuvra.best.blitz');
});

test('the mode records cannot be changed while rounds run: each record and the table are frozen', () => {
  const p = matchPage();
  const tried = p.json(`(() => {
    'use strict';
    const tries = [() => { ROUND_MODES.normal.gold = false; }, () => { ROUND_MODES.daily.gold = true; }, () => { ROUND_MODES.vs = {}; },
      () => { delete roundMode().saves; }, () => { Object.assign(ROUND_MODES.puzzle, { saves: true }); }];
    return tries.map((f) => { try { f(); return 'changed'; } catch (e) { return e.name; } });
  })()`);
  assert.deepEqual(tried, Array(5).fill('TypeError'));
  assert.deepEqual(p.json('[ROUND_MODES.normal.gold, ROUND_MODES.daily.gold, !!ROUND_MODES.puzzle.saves, !!roundMode().saves]'), [true, false, false, true]);
});

// A round played to its end by intents alone, the timers run by hand: the mode's record decides
// whether the end is settled (its steps reported in order), handed to the mode, or left to it.
test('a round ended by a tap: settled, handed to versus, or left to the puzzle, as its mode record says', () => {
  const cases = [
    // [how the round starts, the steps reported, what the mode heard, the phase it is left in]
    ["newGame('normal')", ['ended:normal', 'ended:trophies:normal', 'ended:rewards:normal', 'ended:sets:normal'], [], 'over'],
    ["newGame('daily')", ['ended:daily', 'ended:trophies:daily', 'ended:rewards:daily', 'ended:sets:daily'], [], 'over'],
    ["blitzNext = true; newGame('normal')", ['ended:timed', 'ended:trophies:timed', 'ended:rewards:timed', 'ended:sets:timed'], [], 'over'],
    ["newGame('vs')", [], ['boardDone'], 'ending'],
    ["newGame('puzzle')", [], ['snap', 'check'], 'play'],
  ];
  for (const [start, steps, told, phase] of cases) {
    const timers = [];
    const p = matchPage({ globals: { setTimeout: (fn) => { timers.push(fn); return timers.length; }, clearTimeout: () => {}, setInterval: () => 0, clearInterval: () => {} } });
    p.run(`
      globalThis.heard = [];
      globalThis.told = [];
      const board = () => newGameState(CFG, makeRng(7));
      const tell = (name, value) => () => { told.push(name); return value; };
      setRoundVersus({ board, boardDone: tell('boardDone') });
      setRoundPuzzle({ board, label: '1', level: 1, snap: tell('snap'), unsnap: tell('unsnap'), check: tell('check') });
      for (const n of ['ended', 'ended:trophies', 'ended:rewards', 'ended:sets']) subscribe(n, (s) => heard.push(n + ':' + s.mode.id));
      ${start};
      ${LAST_TAP}
    `);
    while (timers.length) timers.shift()();
    assert.deepEqual(p.json('[G.moves, G.over]'), [1, true], start);
    assert.deepEqual(p.json('heard'), steps, start);
    assert.deepEqual(p.json('told'), told, start);
    // A settled round is over and no longer saved; versus ends its board itself, a puzzle judges.
    assert.equal(p.run('state'), phase, start);
    if (steps.length) assert.equal(p.storage.getItem('zuvra.match') || '', '', start);
  }
});

// What the settlement hands progression and takes back from it: the result box of every mode
// but the timed one, whose box is the round's own; the player's standing after the round, which
// the round's game log carries (none without progression).
test('the settlement asks progression for the result box but the timed one, and logs the standing it leaves', () => {
  const cases = [
    // [how the round starts, the standing progression leaves, the boxes asked for, the standing logged]
    ["newGame('normal')", { rounds: 4, trophies: 120 }, ['normal'], { rounds: 4, trophies: 120 }],
    ["newGame('daily')", { rounds: 9, trophies: 0 }, ['daily'], { rounds: 9, trophies: 0 }],
    ["blitzNext = true; newGame('normal')", { rounds: 2, trophies: 7 }, [], { rounds: 2, trophies: 7 }],
    ["newGame('normal')", null, ['normal'], { rounds: 0, trophies: 0 }],
  ];
  for (const [start, standing, boxes, logged] of cases) {
    const timers = [];
    const p = matchPage({ globals: { setTimeout: (fn) => { timers.push(fn); return timers.length; }, clearTimeout: () => {}, setInterval: () => 0, clearInterval: () => {} } });
    p.run(`
      globalThis.boxes = [];
      subscribe('ended:box', (s) => boxes.push(s.mode.id));
      ${standing ? `subscribe('ended:rewards', (s) => { s.standing = ${JSON.stringify(standing)}; });` : ''}
      ${start};
      ${LAST_TAP}
    `);
    while (timers.length) timers.shift()();
    assert.deepEqual(p.json('boxes'), boxes, start);
    const log = JSON.parse(p.storage.getItem('zuvralog.q'));
    const { rounds, trophies } = log[log.length - 1].player;
    assert.deepEqual({ rounds, trophies }, logged, `${start}: logged`);
  }
});

// A listener that fails is loud (an error, which the browser tests fail on) and holds nothing up.
test('a listener of a miss that throws is reported and the round does not stay locked', () => {
  const errors = [];
  const p = matchPage({ globals: { console: { error: (...a) => errors.push(a.map(String).join(' ')), warn() {}, log() {} } } });
  p.run(`newGame('normal');
    G.cfg = Object.assign({}, G.cfg, { stoneCap: 2, spawnBase: 1 });
    G.rings.forEach((ring) => ring.slots.fill(-1));
    G.rings[1].slots = [0, 1, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1];
    G.queue = [2, 3];
    subscribe('missed', () => { throw new Error('the effects broke'); });
    emit('tap', { r: 0, i: 6, rest: 0, moved: false });`);
  assert.ok(p.run('G.spawned') >= 1, 'stones dropped');
  assert.equal(p.run('busy'), false, 'its stones count as landed');
  assert.equal(errors.length, 1);
  assert.match(errors[0], /event missed:.*the effects broke/);
  p.run(TAP_EMPTY);
  assert.equal(p.run('G.moves'), 2, 'the input is open');
});

// The settlement's steps are strict: a throw among them calls the whole settlement off. Every
// step still runs, the result screen is told that nothing was kept, and the round stays stored
// for a later start.
test('a settlement step that throws puts the whole settlement back and says so', () => {
  const errors = [];
  const timers = [];
  const p = matchPage({
    globals: {
      console: { error: (...a) => errors.push(a.map((x) => (x && x.message) || String(x)).join(' ')), warn() {}, log() {} },
      setTimeout: (fn) => { timers.push(fn); return timers.length; }, clearTimeout() {}, setInterval: () => 0, clearInterval() {},
    },
  });
  p.run(`globalThis.heard = [];
    subscribe('ended:unsaved', () => heard.push('unsaved'));
    subscribe('ended', () => { heard.push('life'); store.set('zuvra.life', '{"rounds":1}'); });
    subscribe('ended:trophies', () => { heard.push('trophies'); store.set('zuvra.trophy', '{"total":9}'); throw new Error('trophies broke'); });
    subscribe('ended:trophies', () => heard.push('after the broken one'));
    subscribe('ended:rewards', () => { heard.push('gold'); store.set('zuvra.wallet', '{"gold":5}'); store.onLanded(() => heard.push('gold toast')); });
    subscribe('ended:sets', () => heard.push('sets'));
    newGame('normal');
    // Two placements that clear nothing (a clear would write the best during play), on slots that
    // a miss's stones left empty.
    G.rings.forEach((ring) => ring.slots.fill(-1));
    for (let n = 0; n < 2; n++) { const r = G.rings.findIndex((ring) => ring.slots.includes(-1)); place(r, G.rings[r].slots.indexOf(-1)); }
    G.score = 900;`);
  const id = p.run('matchId');
  p.run('endMatch()');
  while (timers.length) timers.shift()();
  assert.deepEqual(p.json('heard'), ['life', 'trophies', 'after the broken one', 'gold', 'unsaved'], 'every step ran; nothing it promised was said');
  for (const k of ['zuvra.life', 'zuvra.trophy', 'zuvra.wallet']) assert.equal(p.storage.getItem(k), null, k);
  assert.equal(p.storage.getItem(p.run('bestKey()')), null, 'nor the best');
  const held = JSON.parse(p.storage.getItem('zuvra.match'));
  assert.deepEqual([held.id, held.score, held.st.over], [id, 900, true], 'the round stays for a later start');
  assert.deepEqual(p.json('[state, matchEnded]'), ['over', true]);
  assert.ok(errors.some((e) => /trophies broke/.test(e)), errors.join('\n'));
});
