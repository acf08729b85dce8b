import { test } from 'node:test';
import assert from 'node:assert/strict';
import { engine, makeStorage } from './engine-helpers.mjs';

const near = (a, b, msg) => assert.ok(Math.abs(a - b) < 1e-9, `${msg}: ${a} is not ${b}`);
const LEVEL_KEYS = ['startSpheres', 'colorsStart', 'colorsMax', 'colorEvery', 'spawnBase', 'spawnEvery', 'spawnMax', 'drought'];

test('levelParams: level 0, 8 and 12, and one rule changed per level', () => {
  const p = engine();
  const lv = (L) => p.json(`levelParams(${L})`);
  assert.deepEqual(lv(0), { startSpheres: 4, colorsStart: 4, colorsMax: 6, colorEvery: 90, spawnBase: 1, spawnEvery: 140, spawnMax: 3, drought: [0] });
  assert.deepEqual([0, 8, 12].map((L) => lv(L).spawnEvery), [140, 90, 75]);
  assert.deepEqual([0, 8, 12].map((L) => lv(L).spawnMax), [3, 3, 4]);
  assert.deepEqual(lv(12), { startSpheres: 6, colorsStart: 4, colorsMax: 6, colorEvery: 50, spawnBase: 1, spawnEvery: 75, spawnMax: 4, drought: [0, 0, 1, 1, 2, 3] });
  // Level 8 is the "cross" preset.
  const cross = p.json('presetFor("cross")');
  assert.deepEqual(lv(8), Object.fromEntries(LEVEL_KEYS.map((k) => [k, cross[k]])));
  const steps = p.json('DDA_STEPS');
  assert.equal(steps.length, 12);
  assert.equal(p.run('DDA_MAX'), 12);
  for (let L = 1; L <= 12; L++) {
    const a = lv(L - 1);
    const b = lv(L);
    const changed = LEVEL_KEYS.filter((k) => JSON.stringify(a[k]) !== JSON.stringify(b[k]));
    assert.deepEqual(changed, [steps[L - 1].key], `level ${L}`);
    assert.deepEqual(Object.keys(b), LEVEL_KEYS);
  }
  assert.deepEqual(lv(20), lv(12));
  assert.deepEqual(lv(-3), lv(0));
  assert.deepEqual(lv('NaN'), lv(0));
  assert.equal(p.run('(() => { const a = levelParams(5); a.drought.push(9); return levelParams(5).drought.length; })()'), 6, 'deep copies');
  assert.equal(p.run('DDA_STEPS[11].text'), 'Tek hamlede gelebilecek taş sınırı artar');
});

test('round metrics from the placement log', () => {
  const p = engine();
  const log = [
    { cleared: 3, chain: false, fill: 0.5 },
    { cleared: 0, chain: false, fill: 0.6 },
    { cleared: 4, chain: true, fill: 0.4 },
    { cleared: 0, chain: false, fill: 0.7 },
  ];
  const m = p.json(`roundMetrics({ moves: 4, score: 123, rotCleared: 2, log: ${JSON.stringify(log)} })`);
  assert.deepEqual(m, { moves: 4, score: 123, clearRate: 0.5, recentClearRate: 0.5, perMove: 2.25, avgGroup: 3.5, chainRate: 0.5, avgFill: 0.55 });
  // The recent rate looks at the last 20 rows only.
  const long = [...Array(5).fill({ cleared: 3, chain: false, fill: 0 }), ...Array(20).fill({ cleared: 0, chain: false, fill: 0 })];
  const m2 = p.json(`roundMetrics({ moves: 25, score: 0, rotCleared: 0, log: ${JSON.stringify(long)} })`);
  assert.equal(m2.clearRate, 0.2);
  assert.equal(m2.recentClearRate, 0);
  assert.deepEqual(p.json('roundMetrics({ moves: 0, score: 0, rotCleared: 0, log: [] })'),
    { moves: 0, score: 0, clearRate: 0, recentClearRate: 0, perMove: 0, avgGroup: 0, chainRate: 0, avgFill: 0 });
  assert.doesNotThrow(() => p.run('roundMetrics(null); roundMetrics({ log: 5 })'));
});

test('performance from survival, clearing and fill', () => {
  const p = engine();
  const perf = (moves, clearRate, avgFill) => p.json(`roundPerformance({ moves: ${moves}, clearRate: ${clearRate}, avgFill: ${avgFill} })`);
  near(perf(140, 0.45, 0.30).perf, 100, '140 moves at 0.45 and 0.30');
  near(perf(35, 0.30, 0.55).perf, 17.5, '35 moves at the targets');
  near(perf(70, 0.30, 0.55).perf, 50, 'all targets met');
  near(perf(0, 0, 1).perf, 0, 'the worst round');
  near(perf(100000, 1, 0).perf, 100, 'parts are clamped');
  const parts = perf(35, 0.375, 0.4875);
  near(parts.surv, -1, 'surv');
  near(parts.clr, 0.5, 'clr');
  near(parts.fill, 0.25, 'fill');
});

// A finished round whose log gives the wanted metrics.
function roundOf(moves, clears, fill) {
  const log = Array.from({ length: moves }, (_, k) => ({ cleared: k < clears ? 3 : 0, chain: false, fill }));
  return `({ moves: ${moves}, score: ${clears * 30}, rotCleared: 0, log: ${JSON.stringify(log)} })`;
}
const GOOD = roundOf(140, 70, 0.25); // perf 100
const POOR = roundOf(17, 0, 1); // perf 0

test('the difficulty over a sequence of rounds: warm-up, capped steps, hysteresis, one level a round', () => {
  const p = engine();
  p.run('var prof = ddaDefaultProfile(); var seen = [];');
  // A round of 11 placements is skipped and changes nothing.
  const short = p.json(`(() => { const r = ddaEndRound(prof, ${roundOf(11, 5, 0.3)}); return { same: JSON.stringify(r.profile) === JSON.stringify(prof), changed: r.changed, skipped: r.skipped }; })()`);
  assert.deepEqual(short, { same: true, changed: 0, skipped: true });
  // [round, perf, rounds, perfEma, skill, level, changed]
  const want = [
    [GOOD, 100, 1, 100, 45, 5, 0], // first two counted rounds never move the skill
    [GOOD, 100, 2, 100, 45, 5, 0],
    [GOOD, 100, 3, 100, 51, 6, 1], // +6 at most; 51 is above 47.83
    [GOOD, 100, 4, 100, 57, 7, 1],
    [GOOD, 100, 5, 100, 63, 7, 0], // 63 is inside level 7's band (up at 64.5)
    [GOOD, 100, 6, 100, 69, 8, 1],
    [POOR, 0, 7, 65, 75, 9, 1], // the smoothed performance is still above 50
    [POOR, 0, 8, 42.25, 70.35, 9, 0], // 70.35 stays above level 9's lower edge, 68.83
    [POOR, 0, 9, 27.4625, 64.35, 8, -1], // -13.5 capped at -6
  ];
  for (const [round, perf, rounds, ema, skill, level, changed] of want) {
    const r = p.json(`(() => { const before = JSON.stringify(prof); const r = ddaEndRound(prof, ${round});
      r.untouched = JSON.stringify(prof) === before; prof = r.profile; return r; })()`);
    const tag = `round ${rounds}`;
    assert.equal(r.untouched, true, `${tag}: the given profile is not changed`);
    assert.equal(r.skipped, false);
    near(r.perf, perf, `${tag} perf`);
    assert.equal(r.profile.rounds, rounds, tag);
    near(r.profile.perfEma, ema, `${tag} perfEma`);
    near(r.profile.skill, skill, `${tag} skill`);
    assert.equal(r.profile.level, level, tag);
    assert.equal(r.changed, changed, tag);
  }
  const hist = p.json('prof.history');
  assert.equal(hist.length, 9);
  assert.deepEqual(hist[2], { moves: 140, score: 2100, perf: 100, skill: 51, level: 6, clear: 0.5, fill: 0.25 });
  assert.deepEqual(hist[8], { moves: 17, score: 0, perf: 0, skill: 64, level: 8, clear: 0, fill: 1 });
});

test('levels stop at 0 and 12; the history keeps the last 12 rounds', () => {
  const p = engine();
  const top = p.json(`(() => { const pr = Object.assign(ddaDefaultProfile(), { skill: 100, level: 12, rounds: 5, perfEma: 100 }); return ddaEndRound(pr, ${GOOD}); })()`);
  assert.deepEqual([top.profile.level, top.changed, top.profile.skill], [12, 0, 100]);
  const bottom = p.json(`(() => { const pr = Object.assign(ddaDefaultProfile(), { skill: 0, level: 0, rounds: 5, perfEma: 0 }); return ddaEndRound(pr, ${POOR}); })()`);
  assert.deepEqual([bottom.profile.level, bottom.changed, bottom.profile.skill], [0, 0, 0]);
  // At level 5 a skill of 36 does not lower the level (the lower edge is 35.5).
  const mid = p.json(`(() => { const pr = Object.assign(ddaDefaultProfile(), { skill: 36, level: 5, rounds: 1 }); return ddaEndRound(pr, ${roundOf(70, 21, 0.55)}); })()`);
  assert.deepEqual([mid.profile.level, mid.changed], [5, 0]);
  const full = p.json(`(() => { const pr = ddaDefaultProfile(); pr.history = Array.from({ length: 12 }, (_, k) => ({ moves: k })); return ddaEndRound(pr, ${GOOD}).profile.history; })()`);
  assert.equal(full.length, 12);
  assert.equal(full[0].moves, 1, 'the oldest row is dropped');
  assert.equal(full[11].moves, 140);
});

test('ddaTrend is the slope of perf over the last five rounds', () => {
  const p = engine();
  const trend = (perfs) => p.run(`ddaTrend({ history: ${JSON.stringify(perfs.map((perf) => ({ perf })))} })`);
  assert.equal(trend([10, 20, 30]), 10);
  assert.equal(trend([50, 40, 45]), -2.5);
  assert.equal(trend([0, 0, 10, 20, 30, 40, 50]), 10, 'only the last five');
  assert.equal(trend([10, 90]), 0);
  assert.equal(trend([]), 0);
  assert.equal(p.run('ddaTrend(null)'), 0);
});

function loadedDda(text) {
  const storage = makeStorage(text === undefined ? {} : { 'zuvra.dda': text });
  const p = engine({ storage });
  const out = p.json('loadDda()');
  assert.deepEqual(p.json('dda'), out, 'loadDda sets dda');
  return out;
}

test('loadDda repairs a stored profile field by field', () => {
  const def = { v: 1, enabled: true, skill: 45, level: 5, perfEma: null, rounds: 0, history: [] };
  const ok = { v: 1, enabled: true, skill: 50, level: 6, perfEma: 55.5, rounds: 4, history: [{ moves: 30 }] };
  const js = (o) => JSON.stringify(o);
  const cases = [
    ['nothing stored', undefined, def],
    ['unparsable', '{"v":', def],
    ['not a record', '[1]', def],
    ['another version', js({ ...ok, v: 2 }), def],
    ['skill missing', js({ ...ok, skill: undefined }), def],
    ['skill as text', js({ ...ok, skill: '50' }), def],
    ['a valid profile', js(ok), ok],
    ['skill clamped high', js({ ...ok, skill: 150 }), { ...ok, skill: 100 }],
    ['skill clamped low', js({ ...ok, skill: -5 }), { ...ok, skill: 0 }],
    ['level 20', js({ ...ok, level: 20 }), { ...ok, level: 12 }],
    ['level rounded', js({ ...ok, level: 4.6 }), { ...ok, level: 5 }],
    ['level missing', js({ ...ok, level: undefined }), { ...ok, level: 0 }],
    ['level as text counts as missing', js({ ...ok, level: '7' }), { ...ok, level: 0 }],
    ['level null counts as missing', js({ ...ok, level: null }), { ...ok, level: 0 }],
    ['switched off', js({ ...ok, enabled: false }), { ...ok, enabled: false }],
    ['enabled as text is on', js({ ...ok, enabled: 'no' }), ok],
    ['perfEma not a number', js({ ...ok, perfEma: 'x' }), { ...ok, perfEma: null }],
    ['rounds missing', js({ ...ok, rounds: undefined }), { ...ok, rounds: 0 }],
    ['history not a list', js({ ...ok, history: 'x' }), { ...ok, history: [] }],
    ['rows that are not records are dropped', js({ ...ok, history: [1, null, 'x', [], { moves: 2 }] }), { ...ok, history: [{ moves: 2 }] }],
    ['the last 12 rows', js({ ...ok, history: Array.from({ length: 15 }, (_, k) => ({ moves: k })) }),
      { ...ok, history: Array.from({ length: 12 }, (_, k) => ({ moves: k + 3 })) }],
  ];
  for (const [name, text, want] of cases) assert.deepEqual(loadedDda(text), want, name);
  const storage = makeStorage({ 'zuvra.dda': js(ok) });
  storage.failing = true;
  assert.deepEqual(engine({ storage }).json('loadDda()'), def, 'a failing storage');
});

test('saveDda stores the profile in force through store and marks progress', () => {
  const p = engine();
  // The store tells its change hearers (the cloud copy) of every profile write.
  p.run('var tTouched = 0; store.onChange(() => { tTouched += 1; });');
  p.run('dda = ddaDefaultProfile(); dda.level = 3; saveDda();');
  assert.deepEqual(JSON.parse(p.storage.getItem('zuvra.dda')), { v: 1, enabled: true, skill: 45, level: 3, perfEma: null, rounds: 0, history: [] });
  const touched = p.json('tTouched');
  assert.equal(touched, 1);
  p.storage.failing = true;
  assert.doesNotThrow(() => p.run('saveDda()'));
});
