import { test } from 'node:test';
import assert from 'node:assert/strict';
import { puzzlePage } from './helpers.mjs';

const DAILY = { steps: 6, colors: 4, rotP: 0.55, popP: 0.2, stones: 3 };
const J = (v) => JSON.stringify(v);

test('generated records: valid form, no group at the start, a placement last, stones off the solution', () => {
  const p = puzzlePage();
  const opts = [DAILY, { steps: 4, colors: 3, rotP: 0.5, popP: 0.15, stones: 2 }, { steps: 12, colors: 5, rotP: 0.4, popP: 0.35, stones: 6 }, { steps: 2, colors: 2, rotP: 0, popP: 0, stones: 0 }];
  const out = p.json(`(() => {
    const opts = ${J(opts)};
    const out = [];
    for (let s = 1; s <= 400; s++) {
      const o = opts[s % opts.length];
      const r = PuzGen.build(s * 7919, o);
      if (!r) continue;
      const board = r.b.map((ring) => Array.from(ring, (ch) => (ch === '.' ? -1 : ch === 'x' ? 9 : Number(ch))));
      out.push({ r, o, valid: Puz.valid(r), group: PuzGen.groupsExist(board, r.o), solves: !!Puz.replay(r) });
    }
    return out;
  })()`);
  assert.ok(out.length >= 300, `built ${out.length} of 400`);
  let solves = 0;
  for (const { r, o, valid, group, solves: ok } of out) {
    const moves = r.s.split(' ');
    const placed = moves.filter((m) => m[0] === 'p');
    assert.ok(valid, J(r));
    assert.equal(group, false, J(r));
    assert.equal(r.c, o.colors);
    assert.equal(moves.at(-1)[0], 'p', 'the first step built is a placement: ' + r.s);
    assert.equal(r.q.length, placed.length, 'one queued sphere per placement');
    assert.equal(placed.length + moves.filter((m) => m[0] === 'R').length, o.steps, 'one clear per step');
    if (o.rotP === 0 && o.popP === 0) assert.equal(placed.length, moves.length, 'no turns without their chances');
    const stones = r.b.join('').split('').filter((ch) => ch === 'x').length;
    assert.ok(stones <= o.stones);
    for (const m of placed) {
      const [ring, slot] = m.slice(1).split('.').map(Number);
      assert.notEqual(r.b[ring][slot], 'x', `stone on placement ${m}: ${J(r)}`);
    }
    if (ok) solves++;
  }
  assert.ok(solves > out.length / 2, `${solves} of ${out.length} replay`);
});

test('the order of random draws is fixed: the same seed gives the same record, for ever', () => {
  const p = puzzlePage();
  assert.deepEqual(p.json(`PuzGen.build(20260401, ${J(DAILY)})`), {
    b: ['.....2....x.', '0102.11.x2..', '....2..1x33.'], o: [1, 4, 6], q: '210321',
    s: 'r2.7 p0.6 r2.10 p2.6 p1.1 p2.11 p2.3 p0.8', c: 4,
  });
  assert.deepEqual(p.json('PuzGen.build(99, { steps: 3, colors: 2, rotP: 0, popP: 0, stones: 0 })'), {
    b: ['............', '..1.....00..', '.....00.1...'], o: [0, 6, 0], q: '010', s: 'p1.7 p2.9 p2.4', c: 2,
  });
  assert.deepEqual(p.json('Puz.daily("2026-04-01")'), {
    b: ['.....x.0.311', '22..023.3...', '.x.22.3.x...'], o: [8, 0, 11], q: '31032',
    s: 'p2.7 R2.1 r2.11 p0.0 p0.8 r1.9 p0.8 p1.11', c: 4,
  });
  assert.deepEqual(p.json('PuzGen.randomDraft(1767225600000)'), { b: ['..x0.2...1..', '1..1....0.2.', '.....x.2..1.'], q: '101' });
});

test('the daily puzzle is the first candidate of its day that turns twice and replays', () => {
  const p = puzzlePage();
  const days = Array.from({ length: 20 }, (_, k) => new Date(Date.UTC(2026, 0, 1 + k * 19)).toISOString().slice(0, 10));
  for (const day of days) {
    const want = p.json(`(() => {
      const base = daySeed(${J(day)}) * 7;
      for (let t = 0; t < 3000; t++) {
        const r = PuzGen.build(base + t, ${J(DAILY)});
        if (r && r.s.split(' ').filter((m) => m[0] !== 'p').length >= 2 && Puz.replay(r)) return r;
      }
      return null;
    })()`);
    assert.ok(want, day);
    assert.deepEqual(p.json(`Puz.daily(${J(day)})`), want, day);
  }
  // Kept for the page's life: the same frozen record every time; today when no key is given.
  assert.equal(p.run(`Puz.daily(${J(days[0])}) === Puz.daily(${J(days[0])})`), true);
  assert.equal(p.run(`Object.isFrozen(Puz.daily(${J(days[0])})) && Object.isFrozen(Puz.daily(${J(days[0])}).b)`), true);
  assert.equal(p.run('Puz.daily() === Puz.daily(dayKey())'), true);
  for (const bad of ['"2026-4-1"', '"yesterday"', '20260401', '"2026-04-01 "', '{}']) assert.equal(p.run(`Puz.daily(${bad})`), null, bad);
});

test('a day without a puzzle is kept as none', () => {
  const p = puzzlePage();
  const calls = p.run(`(() => {
    const real = puzBuild;
    let calls = 0;
    puzBuild = () => { calls++; return null; };
    const first = Puz.daily('2031-05-05');
    puzBuild = real;
    const again = Puz.daily('2031-05-05');
    return [first, again, calls];
  })()`);
  assert.deepEqual([...calls], [null, null, 3000]);
});

test('the random fill gives a group-free board at offsets 0 with its queue, different by the clock', () => {
  const p = puzzlePage();
  const drafts = p.json(`[1, 2, 3, 1767225600000].map((t) => PuzGen.randomDraft(t))`);
  for (const d of drafts) {
    assert.deepEqual(Object.keys(d), ['b', 'q']);
    assert.equal(p.run(`PuzGen.groupsExist(${J(d.b)}.map((ring) => Array.from(ring, (ch) => (ch === '.' ? -1 : ch === 'x' ? 9 : Number(ch)))), [0, 0, 0])`), false);
    assert.match(d.q, /^[0-2]{1,4}$/);
  }
  assert.notDeepEqual(drafts[0], drafts[1]);
  // The generated rings are turned to offset 0: every sphere stays at its position.
  const turned = p.json(`(() => {
    const t = 1767225600000;
    let k = 0;
    let r = null;
    for (; k < 400; k++) { r = PuzGen.build((t + k * 7919) >>> 0, { steps: 4, colors: 3, rotP: 0.5, popP: 0.15, stones: 2 }); if (r) break; }
    return r;
  })()`);
  for (let ring = 0; ring < 3; ring++) {
    for (let i = 0; i < 12; i++) assert.equal(drafts[3].b[ring][(i + turned.o[ring]) % 12], turned.b[ring][i]);
  }
});

test('the group test follows the cross rule at the given offsets', () => {
  const p = puzzlePage();
  const groups = (rows, offs) => p.run(`PuzGen.groupsExist(${J(rows)}.map((ring) => Array.from(ring, (ch) => (ch === '.' ? -1 : ch === 'x' ? 9 : Number(ch)))), ${J(offs)})`);
  const e = '............';
  assert.equal(groups(['110.........', e, e], [0, 0, 0]), false);
  assert.equal(groups(['111.........', e, e], [0, 0, 0]), true);
  assert.equal(groups(['1..........1', '1...........', e], [0, 0, 0]), true, 'across slot 11 and 0 and into ring 1');
  assert.equal(groups(['.....1......', '....1.......', '.....1......'], [0, 1, 0]), true, 'ring 1 slot 4 sits at position 5');
  assert.equal(groups(['.....1......', '....1.......', '.....1......'], [0, 0, 0]), false);
  assert.equal(groups(['xxx.........', e, e], [0, 0, 0]), false, 'stones never match');
});
