// Daily missions: the list of a day on every edition, its feeds from placements, turns and
// finished rounds, claims, the bonus, the mission streak and stored records.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { habitsPage, fakeClock, makeStorage, at, dayAfter } from './habits-kit.mjs';

const kinds = (list) => list.map((m) => m.k);

test('the list of a day: the seed is the day times the constant in floating point, then reduced to 32 bits', () => {
  const p = habitsPage({ boot: false });
  p.run('globalThis.__seeds = []; const __mk = makeRng; makeRng = (s) => { __seeds.push(Number(s) >>> 0); return __mk(s); };');
  const lists = {
    '2026-12-14': ['play1', 'score', 'dailyRun'],
    '2026-03-10': ['play1', 'play', 'dailyRun'],
    '2026-01-01': ['play1', 'clears', 'dailyRun'],
    '2027-02-28': ['moves', 'clears', 'dailyRun'],
    '2025-12-31': ['spheres', 'play', 'dailyRun'],
  };
  for (const [day, want] of Object.entries(lists)) assert.deepEqual(kinds(p.json(`dailyMissions('${day}', 0)`)), want, day);
  // Not 3716220926, the exact product's remainder (that would give play1, spheres).
  assert.equal(p.json('__seeds')[0], 3716220928);
  // Targets and gold at both levels, progress 0, nothing claimed.
  assert.deepEqual(p.json("dailyMissions('2026-12-14', 0)"), [
    { k: 'play1', n: 1, p: 0, c: false, r: 30 }, { k: 'score', n: 2000, p: 0, c: false, r: 60 }, { k: 'dailyRun', n: 1, p: 0, c: false, r: 50 }]);
  assert.deepEqual(p.json("dailyMissions('2026-12-14', 1)")[1], { k: 'score', n: 3000, p: 0, c: false, r: 90 });
  assert.equal(p.run("missionText(dailyMissions('2026-12-14', 1)[1])"), 'Bir maçta 3.000 puana ulaş');
});

test('from 20 rounds the day\'s list is hard, fixed when the list is made', () => {
  const storage = makeStorage();
  const clock = fakeClock(at('2026-12-14', 9));
  let p = habitsPage({ storage, clock, before: 'globalThis.life = { rounds: 19 };' });
  assert.equal(p.json('Daily.rec.list')[1].n, 2000);
  p.run('life.rounds = 25');
  assert.equal(p.json('Daily.summary().total'), 3);
  assert.equal(p.json('Daily.rec.list')[1].n, 2000, 'the same day keeps its list');
  p = habitsPage({ storage, clock: fakeClock(at('2026-12-15', 9)), before: 'globalThis.life = { rounds: 20 };' });
  p.run("Daily.rec.day = ''; Daily.ensure();");
  assert.deepEqual(p.json("Daily.rec.list.map((m) => [m.k, m.n, m.r])"), p.json("dailyMissions('2026-12-15', 1).map((m) => [m.k, m.n, m.r])"));
  assert.ok(p.json("Daily.rec.list.some((m) => m.n > MISSIONS[m.k].n[0]) || Daily.rec.list.every((m) => MISSIONS[m.k].n[0] === MISSIONS[m.k].n[1])"));
});

// Every kind at its normal target in one list, so that one feed shows everywhere it goes.
const ALL = "Daily.rec.list = Object.keys(MISSIONS).map((k) => dailyMission(k, 0));";
const progress = (p) => Object.fromEntries(p.json('Daily.rec.list').map((m) => [m.k, m.p]));

test('feeds: placements, ring turns and finished rounds move the missions they name', () => {
  const p = habitsPage({ before: '' });
  p.run(ALL);
  const g = (over) => JSON.stringify({ score: 400, moves: 12, streak: 3, ...over });
  p.run(`Daily.onPlace({ cleared: true, cells: [[0, 1], [0, 2], [0, 3], [0, 4]], broken: [[1, 1], [1, 2]] }, ${g()})`);
  p.run(`Daily.onPlace({ cleared: false, cells: [], broken: [] }, ${g({ score: 450, moves: 13, streak: 0 })})`);
  p.run(`Daily.onRotate([{ cells: [[1, 1], [1, 2], [1, 3]], broken: [[2, 0]], stone: false }, { cells: [[2, 5], [2, 6], [2, 7]], broken: [], stone: true },
    { cells: [[0, 0], [0, 1], [0, 2], [0, 3], [0, 4]], broken: [] }], ${g({ score: 900, moves: 13 })})`);
  p.run(`Daily.onEnd(${g({ score: 2100, moves: 14 })}, false)`);
  p.run(`Daily.onEnd(${g({ score: 500, moves: 60 })}, true)`);
  assert.deepEqual(progress(p), {
    play1: 1, play: 2, score: 2000, spheres: 4 + 3 + 5, combos: 1, stones: 2 + 1, chain: 3, big: 4, rotpop: 2,
    clears: 3, moves: 50, dailyRun: 1, puzzle: 0,
  });
  // Nothing in the tutorial, nothing for 0.
  p.run(ALL);
  p.run(`globalThis.TUT = { i: 0 }; globalThis.inTutorial = () => !!TUT; Daily.onEnd(${g()}, true); Daily.bump('puzzle', 1); TUT = null; Daily.bump('clears', 0); Daily.bump('clears', -2);`);
  assert.ok(Object.values(progress(p)).every((v) => v === 0));
  p.run("Daily.bump('puzzle', 1)");
  assert.equal(progress(p).puzzle, 1);
});

test('claims, the bonus and the toasts', () => {
  const clock = fakeClock(at('2026-12-14', 9));
  const storage = makeStorage();
  const p = habitsPage({ storage, clock });
  assert.deepEqual(kinds(p.json('Daily.rec.list')), ['play1', 'score', 'dailyRun']);
  assert.equal(p.run('Daily.claim(0)'), 0, 'not complete yet');
  p.run("Daily.onEnd({ score: 2500, moves: 30 }, false)");
  assert.deepEqual([p.run('Daily.pending()'), p.run('Daily.canBonus()'), p.run('Daily.claimBonus()')], [2, false, false]);
  clock.run(600);
  assert.deepEqual(p.json('__notes'), ['Görev tamam: Bir maç tamamla · ödülünü al', 'Görev tamam: Bir maçta 2.000 puana ulaş · ödülünü al']);
  assert.deepEqual(p.json('__buzz'), [[15, 40, 15], [15, 40, 15]]);
  assert.deepEqual([p.run('Daily.claim(1)'), p.run('Daily.claim(1)'), p.run('Daily.claim(7)'), p.run("Daily.claim('x')")], [60, 0, 0, 0]);
  p.run("Daily.bump('dailyRun', 1)");
  assert.deepEqual(p.json('[Daily.pending(), Daily.canBonus(), Daily.summary()]'), [3, true, { done: 3, total: 3, streak: 1 }]);
  assert.equal(p.run('Daily.claim(0)') + p.run('Daily.claim(2)'), 30 + 50);
  assert.deepEqual([p.run('Daily.claimBonus()'), p.run('Daily.claimBonus()'), p.run('Daily.pending()')], [true, false, 0]);
  const w = p.json('Wallet.st');
  assert.equal(w.gold, 140);
  assert.deepEqual(w.boxes.map((b) => [b.type, b.src]), [['bronze', 'bonus']]);
  assert.deepEqual(Object.keys(w.done).sort(), ['bonus:2026-12-14', 'mis:2026-12-14:0:play1', 'mis:2026-12-14:1:score', 'mis:2026-12-14:2:dailyRun']);
  clock.run(2000);
  assert.equal(p.json('__notes').at(-1), 'Bugünün görevleri tamam! Seri: 1 gün');
  // A claimed mission stays claimed across a reload, and its key would not pay again anyway.
  const again = habitsPage({ storage, clock });
  assert.deepEqual(again.json('Daily.rec.list.map((m) => m.c)'), [true, true, true]);
  again.run("Daily.rec.list[0].c = false");
  assert.equal(again.run('Daily.claim(0)'), 0);
});

test('the mission streak: seven days in a row pay one legend box; a gap resets it at the first use', () => {
  const storage = makeStorage();
  let day = '2026-03-01';
  const doAll = (p) => p.run("for (const m of Daily.rec.list) Daily.bump(m.k, m.n)");
  let p;
  for (let i = 1; i <= 7; i++) {
    p = habitsPage({ storage, clock: fakeClock(at(day, 20)) });
    doAll(p);
    assert.equal(p.run('Daily.rec.streak'), i);
    assert.equal(p.run('Daily.specialCount()'), i);
    day = dayAfter(day);
  }
  assert.deepEqual(p.json("Wallet.st.boxes.map((b) => [b.type, b.src])"), [['legend', 'mstreak']]);
  p.clock.run(4000);
  assert.ok(p.json('__notes').includes('Özel görev tamam: Efsanevi kutu'));
  // Again the same day: nothing changes.
  p.run("for (const m of Daily.rec.list) m.p = 0;");
  doAll(p);
  assert.deepEqual([p.run('Daily.rec.streak'), p.run('Wallet.st.boxes.length')], [7, 1]);
  // A day off, then the next use resets the streak.
  p = habitsPage({ storage, clock: fakeClock(at(dayAfter(day), 9)) });
  assert.deepEqual(p.json('[Daily.rec.streak, Daily.rec.best, Daily.specialCount()]'), [0, 7, 0]);
  // The day after a completed one keeps it.
  const s2 = makeStorage();
  p = habitsPage({ storage: s2, clock: fakeClock(at('2026-05-01', 22)) });
  doAll(p);
  p = habitsPage({ storage: s2, clock: fakeClock(at('2026-05-02', 7)) });
  assert.equal(p.run('Daily.rec.streak'), 1);
  assert.equal(p.run('Daily.specialCount()'), 1);
});

test('stored mission records: old gold doubled, missing gold by level, unknown kinds keep their slot', () => {
  const day = '2026-03-10';
  const load = (rec) => {
    const p = habitsPage({ storage: makeStorage({ 'zuvra.daily': typeof rec === 'string' ? rec : JSON.stringify(rec) }), clock: fakeClock(at(day, 9)) });
    return [p, p.json('Daily.rec')];
  };
  let [p, r] = load({ v: 1, day, rv: 1, streak: 2, best: 1, last: '2026-03-09', bonus: false, list: [
    { k: 'play1', n: 1, p: 1, c: false, r: 15 }, { k: 'clears', n: 40, p: 12.7, c: true }, { k: 'wins', n: 5, p: 2, c: false, r: 20 }] });
  assert.deepEqual(r.list, [
    { k: 'play1', n: 1, p: 1, c: false, r: 30 }, { k: 'clears', n: 40, p: 12, c: true, r: 70 }, { k: 'play1', n: 1, p: 1, c: false, r: 40 }]);
  assert.deepEqual([r.rv, r.streak, r.best, r.day], [2, 2, 2, day]);
  assert.equal(JSON.parse(p.storage.getItem('zuvra.daily')).rv, 2, 'the carried-over record is saved');
  assert.equal(p.run('Daily.pending()'), 2, 'the unknown kind reads as the one-round mission, complete');
  // Already at the current scale: kept as stored.
  [, r] = load({ v: 1, day, rv: 2, list: [{ k: 'play', n: 5, p: 1, c: false }, { k: 'score', n: 2000, p: 0, c: false, r: 60 }, { k: 'dailyRun', n: 1, p: 0, c: false, r: 50 }] });
  assert.deepEqual(r.list.map((m) => m.r), [90, 60, 50]);
  // Damaged lists and foreign records are made again for today.
  for (const bad of [{ v: 1, day, list: [{ k: 'play', n: 3 }, 5] }, { v: 2, day, list: [] }, 'x', { v: 1, day, list: 'none' }]) {
    [, r] = load(bad);
    assert.deepEqual(r.list.map((m) => m.k), kinds(p.json(`dailyMissions('${day}', 0)`)), JSON.stringify(bad));
    assert.equal(r.day, day);
  }
});
