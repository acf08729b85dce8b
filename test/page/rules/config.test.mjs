import { test } from 'node:test';
import assert from 'node:assert/strict';
import { engine, makeStorage, refXorshift } from './engine-helpers.mjs';

const CROSS_TEXT =
  '{"mode":"cross","linked":false,"cols":12,"startSpheres":6,"colorsStart":4,"colorsMax":6,"colorEvery":60,' +
  '"spawnBase":1,"spawnEvery":90,"spawnMax":3,"drought":[0,0,0,1,1,2],"stoneCap":2,"shieldOn":false,"shieldMax":3,' +
  '"stoneMatch":false,"stoneGroup":3,"score":{"3":30,"4":60,"5":100,"extra":50,"stone":10},"comboMax":5,"fullTimer":5}';
const RING_TEXT =
  '{"mode":"ring","linked":false,"cols":12,"startSpheres":4,"colorsStart":4,"colorsMax":6,"colorEvery":80,' +
  '"spawnBase":1,"spawnEvery":120,"spawnMax":3,"drought":[0],"stoneCap":2,"shieldOn":false,"shieldMax":3,' +
  '"stoneMatch":false,"stoneGroup":3,"score":{"3":30,"4":60,"5":100,"extra":50,"stone":10},"comboMax":5,"fullTimer":5}';

test('makeRng follows xorshift32 (13, 17, 5) from seed 1', () => {
  const p = engine();
  const states = p.json('(() => { const r = makeRng(1); return [r(), r(), r()].map((x) => x * 4294967296); })()');
  assert.deepEqual(states, [270369, 67634689, 2647435461]);
});

test('makeRng matches an independent xorshift32 for many seeds and draws, always inside (0, 1)', () => {
  const p = engine();
  for (const seed of [1, 2, 7, 12345, 0x7fffffff, 0x80000000, 4294967295, 20261214]) {
    const got = p.json(`(() => { const r = makeRng(${seed}); return Array.from({ length: 2000 }, r); })()`);
    const ref = refXorshift(seed);
    const want = Array.from({ length: 2000 }, ref);
    assert.deepEqual(got, want, `seed ${seed}`);
    assert.ok(got.every((x) => x > 0 && x < 1), `seed ${seed} stays in (0, 1)`);
  }
});

test('seeds convert as unsigned 32-bit integers', () => {
  const p = engine();
  const first = (expr) => p.json(`(() => { const r = makeRng(${expr}); return [r(), r()]; })()`);
  const one = first('1');
  // [seed expression, seed whose sequence it must give]
  const cases = [
    ['0', 1], ['4294967297', 1], ['"1"', 1], ['1.9', 1], ['NaN', 1], ['undefined', 1], ['"abc"', 1], ['({})', 1],
    ['null', 1], ['-1', 4294967295], ['-4294967295', 1], ['"123"', 123], ['2 ** 40 + 5', 5],
  ];
  for (const [expr, same] of cases) assert.deepEqual(first(expr), first(String(same)), expr);
  assert.deepEqual(first('0'), one);
  // Seed -1 starts from the state 4294967295.
  assert.deepEqual(first('-1'), [refXorshift(4294967295)(), (() => { const r = refXorshift(4294967295); r(); return r(); })()]);
  // A product beyond 2^53 reduces through its double value, not the exact integer.
  const big = 20261214 * 2654435761;
  assert.equal(big % 2 ** 32, 3716220928);
  assert.deepEqual(first(String(big)), first('3716220928'));
  assert.doesNotThrow(() => p.run('makeRng(Symbol("s"))()'));
});

test('presetFor gives the presets as compact JSON in the storage key order', () => {
  const p = engine();
  assert.equal(p.run('JSON.stringify(presetFor("cross"))'), CROSS_TEXT);
  assert.equal(p.run('JSON.stringify(presetFor("ring"))'), RING_TEXT);
  assert.equal(p.run('JSON.stringify(DEFAULTS)'), RING_TEXT);
  assert.equal(p.run('JSON.stringify(presetFor("spiral"))'), RING_TEXT.replace('"mode":"ring"', '"mode":"spiral"'));
  // The base configuration before start-up is the "cross" preset too.
  assert.equal(p.run('JSON.stringify(CFG)'), CROSS_TEXT);
});

test('presetFor returns deep copies: nothing shared with other calls or the tables', () => {
  const p = engine();
  assert.equal(p.run('(() => { const a = presetFor("cross"), b = presetFor("cross"); return a.drought !== b.drought && a.score !== b.score; })()'), true);
  p.run('(() => { const a = presetFor("cross"); a.drought.push(7); a.score[3] = 1; const b = presetFor("ring"); b.drought.push(7); })()');
  assert.equal(p.run('JSON.stringify(presetFor("cross"))'), CROSS_TEXT);
  assert.equal(p.run('JSON.stringify(DEFAULTS)'), RING_TEXT);
  assert.deepEqual(p.json('PRESETS.cross.drought'), [0, 0, 0, 1, 1, 2]);
});

function loaded(stored, dev = '1') {
  const init = {};
  if (dev !== null) init['zuvrad.dev'] = dev;
  if (stored !== undefined) init['zuvra.cfg7'] = typeof stored === 'string' ? stored : JSON.stringify(stored);
  const p = engine({ storage: makeStorage(init) });
  const text = p.run('JSON.stringify(loadCfg())');
  assert.equal(p.run('JSON.stringify(CFG)'), text, 'loadCfg sets CFG');
  return JSON.parse(text);
}

const RING = JSON.parse(RING_TEXT);
const CROSS = JSON.parse(CROSS_TEXT);
const ring = (over) => ({ ...structuredClone(RING), ...over });

test('loadCfg: developer mode, stored record and fallbacks', () => {
  const cases = [
    ['developer mode off ignores the stored record', { cols: 9 }, '0', CROSS],
    ['developer mode key missing', { cols: 9 }, null, CROSS],
    ['nothing stored', undefined, '1', CROSS],
    ['unparsable text', '{"cols":', '1', CROSS],
    ['a list', '[1,2]', '1', CROSS],
    ['null', 'null', '1', CROSS],
    ['a number', '5', '1', CROSS],
    ['empty record gets the "ring" defaults', {}, '1', RING],
    ['3 starting colours are raised once and marked', { colorsStart: 3 }, '1', { ...ring({ colorsStart: 4 }), c4: 1 }],
    ['a marked record keeps 3 colours', { colorsStart: 3, c4: 1 }, '1', { ...ring({ colorsStart: 3 }), c4: 1 }],
    ['score keys are laid over one by one', { score: { 3: 40 } }, '1', ring({ score: { 3: 40, 4: 60, 5: 100, extra: 50, stone: 10 } })],
    ['a stored preset loads as stored', CROSS, '1', CROSS],
  ];
  for (const [name, stored, dev, want] of cases) assert.deepEqual(loaded(stored, dev), want, name);
});

test('loadCfg cleans a stored record field by field', () => {
  const cases = [
    ['numbers are rounded', { cols: 10.4, colorEvery: 62.5, comboMax: 2.49 }, { cols: 10, colorEvery: 63, comboMax: 2 }],
    ['numbers are clamped to the panel ranges',
      { cols: 40, startSpheres: -3, fullTimer: 99, colorEvery: 7, spawnEvery: 5000, spawnBase: 9, spawnMax: 0, comboMax: 0 },
      { cols: 16, startSpheres: 0, fullTimer: 30, colorEvery: 10, spawnEvery: 400, spawnBase: 5, spawnMax: 5, comboMax: 1 }],
    ['wrong types take the defaults',
      { mode: 5, linked: 'yes', cols: '12', spawnEvery: 'fast', shieldOn: 1, stoneMatch: null, fullTimer: true, stoneCap: [] },
      {}],
    ['keys without a panel row are only made whole and non-negative', { stoneCap: -2, stoneGroup: 4.6, shieldMax: 1e6 }, { stoneCap: 0, stoneGroup: 5, shieldMax: 1e6 }],
    ['an empty drought list', { drought: [] }, {}],
    ['a drought list with a fraction', { drought: [0, 1.5] }, {}],
    ['a drought list with a negative entry', { drought: [0, -1] }, {}],
    ['a drought list with a text entry', { drought: [0, '1'] }, {}],
    ['a drought text', { drought: '0,1' }, {}],
    ['a valid drought list is kept', { drought: [0, 0, 1, 1, 2, 3] }, { drought: [0, 0, 1, 1, 2, 3] }],
    ['colorsMax is raised to colorsStart', { colorsStart: 6, colorsMax: 3 }, { colorsStart: 6, colorsMax: 6 }],
    ['spawnMax is raised to spawnBase', { spawnBase: 4, spawnMax: 2 }, { spawnBase: 4, spawnMax: 4 }],
    ['a score that is not a record', { score: 'lots' }, {}],
    ['score entries are cleaned', { score: { 3: 9999, 4: -5, extra: 'x', stone: 12.5 } },
      { score: { 3: 500, 4: 0, 5: 100, extra: 50, stone: 13 } }],
    ['an other mode text is kept', { mode: 'spiral' }, { mode: 'spiral' }],
  ];
  for (const [name, stored, changes] of cases) assert.deepEqual(loaded(stored), ring(changes), name);
});

test('loadCfg keeps the key order: defaults first, then unknown keys as stored', () => {
  const out = loaded('{"zz":1,"mode":"cross","aa":[2],"cols":"bad","c4":1}');
  assert.deepEqual(Object.keys(out), [...Object.keys(RING), 'zz', 'aa', 'c4']);
  assert.equal(out.mode, 'cross');
  assert.equal(out.cols, 12);
  assert.deepEqual(out.aa, [2]);
});

test('every record the balance panel can write loads unchanged', () => {
  // The panel starts from a preset and moves values only within its ranges and steps.
  const rows = {
    cols: [8, 16, 1], startSpheres: [0, 20, 1], fullTimer: [0, 30, 1], colorsStart: [2, 6, 1], colorsMax: [2, 6, 1],
    colorEvery: [10, 300, 5], spawnBase: [0, 5, 1], spawnEvery: [10, 400, 10], spawnMax: [1, 6, 1], comboMax: [1, 10, 1],
  };
  const scoreRows = { 3: [0, 500, 5], 4: [0, 800, 5], 5: [0, 1200, 5], extra: [0, 500, 5], stone: [0, 200, 5] };
  const droughts = [[0], [0, 0, 0, 0, 1], [0, 0, 0, 1, 1, 2], [0, 0, 1, 1, 2, 3]];
  let seed = 5;
  const rand = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const pick = ([lo, hi, step]) => lo + step * Math.floor(rand() * (Math.floor((hi - lo) / step) + 1));
  const p = engine({ storage: makeStorage({ 'zuvrad.dev': '1' }) });
  for (let k = 0; k < 300; k++) {
    const cfg = structuredClone(rand() < 0.5 ? CROSS : RING);
    for (const [key, range] of Object.entries(rows)) if (rand() < 0.7) cfg[key] = pick(range);
    for (const [key, range] of Object.entries(scoreRows)) if (rand() < 0.5) cfg.score[key] = pick(range);
    if (cfg.colorsMax < cfg.colorsStart) cfg.colorsMax = cfg.colorsStart;
    if (cfg.spawnMax < cfg.spawnBase) cfg.spawnMax = cfg.spawnBase;
    cfg.drought = droughts[Math.floor(rand() * 4)];
    cfg.linked = rand() < 0.5;
    cfg.stoneMatch = rand() < 0.5;
    cfg.shieldOn = rand() < 0.5;
    if (cfg.colorsStart === 3) cfg.c4 = 1; // a record applied after the raise carries its mark
    const text = JSON.stringify(cfg);
    p.storage.setItem('zuvra.cfg7', text);
    assert.equal(p.run('JSON.stringify(loadCfg())'), text);
  }
});

test('loadCfg falls back to the "cross" preset when storage fails', () => {
  const storage = makeStorage({ 'zuvrad.dev': '1', 'zuvra.cfg7': '{"cols":9}' });
  storage.failing = true;
  const p = engine({ storage });
  assert.equal(p.run('JSON.stringify(loadCfg())'), CROSS_TEXT);
  assert.equal(p.run('devOk()'), false);
});

test('roundCfg lays the personal difficulty level over CFG, or is CFG itself when off', () => {
  const p = engine();
  const cfg = p.json('(() => { dda = ddaDefaultProfile(); dda.level = 0; CFG = presetFor("cross"); return roundCfg(); })()');
  assert.equal(cfg.mode, 'cross');
  assert.equal(cfg.startSpheres, 4);
  assert.equal(cfg.colorEvery, 90);
  assert.equal(cfg.spawnEvery, 140);
  assert.deepEqual(cfg.drought, [0]);
  assert.deepEqual(Object.keys(cfg), Object.keys(CROSS));
  assert.equal(p.run('roundCfg() !== CFG && roundCfg().score !== CFG.score'), true);
  assert.equal(p.run('JSON.stringify(CFG)'), CROSS_TEXT, 'CFG itself is not changed');
  assert.equal(p.run('(() => { dda.level = 8; const c = roundCfg(); return JSON.stringify(c) === JSON.stringify(CFG); })()'), true,
    'level 8 is the "cross" preset');
  assert.equal(p.run('(() => { dda.enabled = false; return roundCfg() === CFG; })()'), true);
});
