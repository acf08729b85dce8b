import { test } from 'node:test';
import assert from 'node:assert/strict';
import { matchPage, makeStorage } from './helpers.mjs';

test('dayKey is the Istanbul calendar date, whatever the device zone', () => {
  const p = matchPage();
  const cases = [
    ['2026-03-10T20:59:59Z', '2026-03-10'],
    ['2026-03-10T21:00:00Z', '2026-03-11'],
    ['2026-12-31T21:30:00Z', '2027-01-01'],
    ['2026-07-01T00:00:00Z', '2026-07-01'],
  ];
  for (const [at, want] of cases) assert.equal(p.run(`dayKey(Date.parse('${at}'))`), want, at);
  assert.equal(p.run(`daySeed('2026-03-11')`), 20260311);
  assert.equal(p.run(`daySeed(dayKey(Date.parse('2026-12-31T21:30:00Z')))`), 20270101);
});

test('dayKey falls back to the UTC date when the time zone cannot be used', () => {
  const broken = { DateTimeFormat() { throw new RangeError('Invalid time zone specified: Europe/Istanbul'); } };
  const p = matchPage({ globals: { Intl: broken } });
  assert.equal(p.run(`dayKey(Date.parse('2026-03-10T22:00:00Z'))`), '2026-03-10');
});

test('the daily round is the cross preset at level 4 and the same board for the same day', () => {
  const p = matchPage();
  const cfg = p.json('dailyCfg()');
  const lv = p.json('levelParams(4)');
  const cross = p.json("presetFor('cross')");
  assert.equal(cfg.mode, 'cross');
  for (const k of Object.keys(lv)) assert.deepEqual(cfg[k], lv[k], k);
  assert.equal(cfg.stoneCap, cross.stoneCap);
  const board = (day) => p.json(`(() => { const g = newGameState(dailyCfg(), makeRng(daySeed('${day}'))); delete g.rng; return g; })()`);
  assert.deepEqual(board('2026-03-11'), board('2026-03-11'));
  assert.notDeepEqual(board('2026-03-11'), board('2026-03-12'));
});

test('best scores are kept under the key of the mode in force', () => {
  const p = matchPage({ storage: makeStorage() });
  const key = (setup) => p.run(`(() => { ${setup}; return bestKey(); })()`);
  const today = p.run('dayKey()');
  assert.equal(key("BLITZ = true; MODE = 'normal'"), 'zuvra.best.blitz');
  assert.equal(key("BLITZ = false; MODE = 'daily'"), 'zuvra.dailyBest.' + today);
  assert.equal(key("MODE = 'normal'; dda.enabled = true"), 'zuvra.best.dda.cross');
  const off = key("MODE = 'normal'; dda.enabled = false");
  const text = p.run('JSON.stringify(CFG)');
  const want = 'zuvra.best4.' + Buffer.from(text).toString('base64').replace(/[^A-Za-z0-9]/g, '').slice(-48);
  assert.equal(off, want);
  // Two configurations whose JSON texts end alike (same length, other start) share a best.
  assert.equal(p.run("cfgKey(Object.assign({}, CFG, { mode: 'crosz' }))"), off);
});

test('matchId is time in base 36 and up to five random base-36 characters', () => {
  const p = matchPage();
  const ids = p.json('Array.from({ length: 50 }, newMatchId)');
  const stamp = Date.now().toString(36);
  for (const id of ids) {
    assert.match(id, /^[0-9a-z]+$/);
    assert.ok(id.length >= stamp.length && id.length <= stamp.length + 5, id);
  }
  assert.ok(new Set(ids).size > 45);
});
