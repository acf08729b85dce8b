import { test } from 'node:test';
import assert from 'node:assert/strict';
import { engine, refXorshift } from './engine-helpers.mjs';

// A fixed player that looks only at the state, so the round depends on nothing but the seed: it
// places where the current sphere clears, else on a free slot picked by the op count; every
// seventh op, and whenever the board is full, it turns a ring (to a clearing offset when one
// exists). Its ops are kept as a move stream.
const PLAYER = String.raw`
function tClears(g, r, i) {
  const slots = g.rings[r].slots;
  slots[i] = g.queue[0];
  const n = group(g, r, i).length;
  slots[i] = -1;
  return n >= 3;
}
function tPopTurn(g) {
  for (let r = 0; r < 3; r++) {
    const keep = g.offs[r];
    for (let off = 0; off < g.n; off++) {
      g.offs[r] = off;
      const hit = g.rings.some((ring, rr) => ring.slots.some((v, i) => v !== -1 && v !== STONE && group(g, rr, i).length >= 3));
      g.offs[r] = keep;
      if (hit) return { r, off };
    }
  }
  return null;
}
function tPlay(g, maxOps) {
  const ops = [];
  for (let k = 0; k < maxOps && !g.over; k++) {
    const free = empties(g);
    if (k % 7 === 6 || !free.length) {
      const pop = tPopTurn(g);
      const r = pop ? pop.r : k % 3;
      const off = pop ? pop.off : g.offs[r] + 1 + (k % 2);
      rotateBoard(g, r, off);
      afterRotate(g);
      ops.push({ t: 'r', r, k: off });
    } else {
      const hit = free.find(([r, i]) => tClears(g, r, i));
      const [r, i] = hit || free[(k * 7) % free.length];
      placeSphere(g, r, i);
      ops.push({ t: 'p', r, i });
    }
  }
  return ops;
}
function tApply(g, ops) {
  for (const op of ops) {
    if (op.t === 'p') placeSphere(g, op.r, op.i);
    else { rotateBoard(g, op.r, op.k); afterRotate(g); }
  }
}
function tFigures(g) {
  return { score: g.score, moves: g.moves, over: g.over, streak: g.streak, maxStreak: g.maxStreak, biggest: g.biggest,
    clears: g.clears, spawned: g.spawned, stonesBroken: g.stonesBroken, rotCleared: g.rotCleared, shield: g.shield,
    drought: g.drought, offs: g.offs, rings: tRings(g), queue: g.queue, ghosts: g.ghosts.map((d) => d.r + ':' + d.pos).join(' ') };
}
`;

function page(opts) {
  const p = engine(opts);
  p.run(PLAYER);
  return p;
}

test('a new seeded round takes its draws in the fixed order', () => {
  const p = page();
  // Seed 2024: the six start spheres land on distinct slots without groups, so each takes three draws.
  const d = refXorshift(2024);
  const k = (n) => Math.floor(d() * n);
  const queue = [k(4), k(4)];
  const rows = [[...'............'], [...'............'], [...'............']];
  for (let s = 0; s < 6; s++) {
    const r = k(3);
    const i = k(12);
    rows[r][i] = String(k(4));
  }
  const ghosts = Array.from({ length: 8 }, () => { const r = k(3); return `${r}:${k(12)}`; }).join(' ');
  p.run('var g = newGameState(presetFor("cross"), tCounted(makeRng(2024)))');
  const f = p.json('tFigures(g)');
  assert.deepEqual(f.queue, queue);
  assert.deepEqual(f.rings, rows.map((r) => r.join('')));
  assert.equal(f.ghosts, ghosts);
  assert.equal(p.run('g.rng.calls'), 2 + 18 + 16);
  // The first placement: one queue draw (4 colours at move 0); a miss on a free board drops the
  // first pending drop straight under it, and one new drop (ring, then position) refills the list.
  const spot = p.json('(() => { const d0 = g.ghosts[0]; const e = empties(g).find(([r, i]) => !(r === d0.r && i === d0.pos) && group(g, r, i).length === 0 && g.rings[r].slots[mod(i - 1, 12)] === -1 && g.rings[r].slots[mod(i + 1, 12)] === -1 && (r === 0 || g.rings[r - 1].slots[i] === -1) && (r === 2 || g.rings[r + 1].slots[i] === -1)); return e; })()');
  const d0 = p.json('g.ghosts[0]');
  const res = p.json(`placeSphere(g, ${spot[0]}, ${spot[1]})`);
  const nextColor = k(4);
  const newDrop = (() => { const r = k(3); return `${r}:${k(12)}`; })();
  assert.equal(res.cleared, false);
  assert.deepEqual(p.json('g.queue'), [queue[1], nextColor]);
  const under = rows[d0.r][d0.pos] === '.' ? [{ r: d0.r, i: d0.pos, c: 9 }] : null;
  if (under) assert.deepEqual(res.spawned, under);
  assert.equal(p.json('tFigures(g)').ghosts, ghosts.split(' ').slice(1).concat(newDrop).join(' '));
  assert.equal(p.run('g.rng.calls'), 39);
});

const SEEDED = { seed: 7, ops: 1000 };

// Re-adds a round's points, stones and counters from what each op reported, by the rules'
// arithmetic (default score table, combo capped at 5), independently of the engine's totals.
function account(trace) {
  const base = (k) => (k < 3 ? 0 : k <= 5 ? { 3: 30, 4: 60, 5: 100 }[k] : 100 + 50 * (k - 5));
  const t = { score: 0, moves: 0, clears: 0, spawned: 0, stonesBroken: 0, rotCleared: 0, biggest: 0, maxStreak: 0 };
  let streak = 0;
  const settleEvent = (e) => {
    if (e.stone) {
      assert.equal(e.gain, e.cells.length * 10 * 2);
      t.stonesBroken += e.cells.length;
    } else {
      assert.equal(e.gain, base(e.cells.length) + e.broken.length * 10);
      t.stonesBroken += e.broken.length;
      t.biggest = Math.max(t.biggest, e.cells.length);
    }
    t.score += e.gain;
  };
  for (const step of trace) {
    if (step.t === 'r') {
      for (const e of step.events) {
        settleEvent(e);
        if (!e.stone) t.rotCleared += e.cells.length;
      }
      continue;
    }
    const res = step.res;
    t.moves += 1;
    if (res.cleared) {
      streak += 1;
      t.clears += 1;
      t.maxStreak = Math.max(t.maxStreak, streak);
      t.biggest = Math.max(t.biggest, res.cells.length);
      assert.equal(res.combo, Math.min(streak, 5));
      assert.equal(res.gain, (base(res.cells.length) + res.broken.length * 10) * res.combo);
      t.stonesBroken += res.broken.length;
      t.score += res.gain;
    } else {
      streak = 0;
      assert.equal(res.gain, 0);
      t.spawned += res.spawned.length;
      res.settled.forEach(settleEvent);
    }
  }
  return t;
}

test('a scripted round from a seed ends with exact figures, and its move stream replays it', () => {
  const p = page();
  p.run(`var g = newGameState(presetFor("cross"), makeRng(${SEEDED.seed})); var ops = tPlay(g, ${SEEDED.ops});`);
  assert.deepEqual(p.json('tFigures(g)'), EXPECTED);
  assert.equal(p.run('ops.length'), 54);
  // The same seed and ops give the same round, draw for draw, and every figure adds up.
  const trace = p.json(`(() => {
    const h = newGameState(presetFor("cross"), makeRng(${SEEDED.seed}));
    const out = ops.map((op) => op.t === 'p' ? { t: 'p', res: placeSphere(h, op.r, op.i) } : { t: 'r', events: (rotateBoard(h, op.r, op.k), afterRotate(h)) });
    globalThis.h = h;
    return out;
  })()`);
  assert.equal(p.run('tSnap(h) === tSnap(g)'), true);
  assert.ok(trace.every((s) => s.t === 'r' || s.res), 'no placement of the stream was refused');
  const sums = account(trace);
  const f = p.json('tFigures(g)');
  for (const k of Object.keys(sums)) assert.equal(sums[k], f[k], k);
  assert.equal(p.run('g.log.length'), f.moves);
  assert.equal(p.run('g.log.filter((row) => row.cleared > 0).length'), f.clears);
});

test('a scripted "ring" round with the shield and stone groups ends with exact figures', () => {
  const p = page();
  const cfg = 'Object.assign(presetFor("ring"), { shieldOn: true, stoneMatch: true })';
  p.run(`var g = newGameState(${cfg}, makeRng(4)); var ops = tPlay(g, 1000);`);
  assert.deepEqual(p.json('tFigures(g)'), EXPECTED_RING);
  const trace = p.json(`(() => { const h = newGameState(${cfg}, makeRng(4));
    return ops.map((op) => op.t === 'p' ? { t: 'p', res: placeSphere(h, op.r, op.i) } : { t: 'r', events: (rotateBoard(h, op.r, op.k), afterRotate(h)) }); })()`);
  const sums = account(trace);
  const f = p.json('tFigures(g)');
  for (const k of Object.keys(sums)) assert.equal(sums[k], f[k], k);
});

test('one extra or one missing draw anywhere changes the seeded round', () => {
  const p = page();
  p.run(`
    function tShifted(seed, at, kind) {
      const base = makeRng(seed);
      let calls = 0;
      let last = 0;
      return () => {
        calls += 1;
        if (calls === at && kind === 'extra') base();
        if (calls === at && kind === 'missing') return last; // the source did not move on
        last = base();
        return last;
      };
    }
    function tRun(rng) { const g = newGameState(presetFor("cross"), rng); tPlay(g, ${SEEDED.ops}); return tSnap(g); }
    var baseline = tRun(makeRng(${SEEDED.seed}));
  `);
  assert.equal(p.run(`tRun(tShifted(${SEEDED.seed}, 0, 'none')) === baseline`), true, 'the wrapper alone changes nothing');
  for (const at of [1, 2, 3, 5, 12, 20, 30, 36, 37, 40, 60, 100, 150]) {
    for (const kind of ['extra', 'missing']) {
      assert.equal(p.run(`tRun(tShifted(${SEEDED.seed}, ${at}, '${kind}')) !== baseline`), true, `${kind} draw at call ${at}`);
    }
  }
});

test('a seeded round never touches Math.random or Date', () => {
  const touched = [];
  const poisonedMath = Object.create(null);
  for (const k of Object.getOwnPropertyNames(Math)) poisonedMath[k] = Math[k];
  poisonedMath.random = () => { touched.push('Math.random'); return 0.5; };
  const RealDate = Date;
  function PoisonedDate(...args) { touched.push('Date'); return new RealDate(...args); }
  PoisonedDate.now = () => { touched.push('Date.now'); return 0; };
  PoisonedDate.parse = (s) => { touched.push('Date.parse'); return RealDate.parse(s); };
  PoisonedDate.UTC = (...a) => { touched.push('Date.UTC'); return RealDate.UTC(...a); };
  const p = page({ globals: { Math: poisonedMath, Date: PoisonedDate } });
  assert.deepEqual(touched, [], 'loading the scripts');
  const out = p.json(`(() => {
    const g = newGameState(presetFor("cross"), makeRng(77));
    tPlay(g, 600);
    canRotatePop(g); pendingCount(g); landingPlan(g, 3); settle(g);
    const s = Object.assign(presetFor("cross"), { stoneMatch: true, shieldOn: true, linked: true });
    const h = newGameState(s, makeRng(78));
    tPlay(h, 300);
    const m = roundMetrics(g);
    const end = ddaEndRound(ddaDefaultProfile(), g);
    return { moves: g.moves, over: g.over, perf: roundPerformance(m).perf, trend: ddaTrend(end.profile), lv: levelParams(7).spawnEvery };
  })()`);
  assert.deepEqual(touched, []);
  assert.ok(out.moves > 20, 'the round was played');
  // The poison is live: an unseeded round does use the platform source.
  p.run('newGameState(presetFor("cross"))');
  assert.ok(touched.includes('Math.random'));
});

// Computed once from the rules and checked by hand in part (see the first test of this file for
// the draw order); a change here means seeded rounds changed for every player.
const EXPECTED = {
  score: 730, moves: 47, over: true, streak: 0, maxStreak: 2, biggest: 4, clears: 11, spawned: 51, stonesBroken: 31,
  rotCleared: 3, shield: 0, drought: 6, offs: [4, 11, 1],
  rings: ['2x1xxx3x1xx1', 'x020xxxx2xx1', 'xxx1xx0x0332'],
  queue: [2, 0], ghosts: '0:2 0:7 1:2 0:6 1:1 1:0 2:9 0:1',
};
const EXPECTED_RING = {
  score: 590, moves: 43, over: true, streak: 0, maxStreak: 2, biggest: 3, clears: 8, spawned: 34, stonesBroken: 21,
  rotCleared: 0, shield: 0, drought: 7, offs: [4, 3, 3],
  rings: ['2x3x113xx3xx', '0132x13x31x3', '13231x23x0xx'],
  queue: [1, 0], ghosts: '2:0 0:2 2:4 1:8 0:4 2:0 2:8 2:5',
};
