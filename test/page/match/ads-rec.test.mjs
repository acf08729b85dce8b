import { test } from 'node:test';
import assert from 'node:assert/strict';
import { matchPage, makeStorage } from './helpers.mjs';

test('the interstitial interval is never below 3; missing or non-numeric reads as 3', () => {
  const cases = [[1, 3], [2, 3], [0, 3], [3, 3], [5, 5], [7.9, 7], ['6', 6], ['x', 3], [null, 3], [undefined, 3], [NaN, 3], [Infinity, 3], [-4, 3]];
  for (const [value, want] of cases) {
    const p = matchPage();
    p.run(`ADS_CFG.interstitialEvery = ${value === undefined ? 'undefined' : JSON.stringify(value) ?? 'NaN'}`);
    if (Number.isNaN(value)) p.run('ADS_CFG.interstitialEvery = NaN');
    if (value === Infinity) p.run('ADS_CFG.interstitialEvery = Infinity');
    assert.equal(p.run('adEvery()'), want, String(value));
  }
  const p = matchPage();
  p.run('delete ADS_CFG.interstitialEvery');
  assert.equal(p.run('adEvery()'), 3, 'absent');
});

test('without the Android host the ad status is off and every request answers false at once', () => {
  const p = matchPage();
  assert.deepEqual(p.json('Ads.status()'), { mode: 'off' });
  assert.equal(p.run('(() => { let got = null; Ads.show("rewarded", "m1", (ok) => { got = ok; }); return got; })()'), false);
  assert.equal(p.run('(() => { let ran = false; Ads.afterMatch(() => { ran = true; }); return ran; })()'), true);
  for (const bad of ['"{oops"', '"{}"', '"{\\"mode\\":\\"\\"}"', 'null', '(() => { throw new Error("x"); })()']) {
    const q = matchPage();
    q.run(`window.ZuvraNative = { adsStatus: () => ${bad} }`);
    assert.equal(q.json('Ads.status()').mode, 'off', bad);
  }
});

test('an ad answer counts only for the pending type and, when rewarded, its own match', () => {
  const p = matchPage();
  p.run(`window.__shown = []; window.ZuvraNative = {
    adsStatus: () => JSON.stringify({ mode: 'test', rewarded: true, interstitial: true }),
    showRewarded: (id) => __shown.push(['rewarded', id]),
    showInterstitial: () => __shown.push(['interstitial']),
  }; window.__got = []; adsInstall();`);
  p.run('Ads.show("rewarded", "m1", (ok) => __got.push(ok))');
  assert.deepEqual(p.json('__shown'), [['rewarded', 'm1']]);
  p.run('Ads.show("interstitial", "", (ok) => __got.push("second:" + ok))');
  assert.deepEqual(p.json('__got'), ['second:false'], 'one request at a time');
  p.run('window.zuvraAdResult({ type: "interstitial", ok: true })');
  p.run('window.zuvraAdResult({ type: "rewarded", ok: true, matchId: "other" })');
  assert.deepEqual(p.json('__got'), ['second:false', false], 'another match never grants');
  p.run('window.zuvraAdResult({ type: "rewarded", ok: true, matchId: "m1" })');
  assert.deepEqual(p.json('__got'), ['second:false', false], 'answered exactly once');
  p.run('Ads.show("rewarded", "m2", (ok) => __got.push(ok)); window.zuvraAdResult({ type: "rewarded", ok: true, matchId: "m2" })');
  assert.deepEqual(p.json('__got'), ['second:false', false, true]);
});

test('an ad host that never answers ends as not shown after 120 s; a throwing host at once', () => {
  const timers = [];
  const p = matchPage({ globals: { setTimeout: (fn, ms) => { timers.push([fn, ms]); return timers.length; }, clearTimeout: () => {} } });
  p.run(`window.__got = []; window.ZuvraNative = { adsStatus: () => '{"mode":"live","rewarded":true}', showRewarded: () => {} }`);
  p.run('Ads.show("rewarded", "m1", (ok) => __got.push(ok))');
  assert.equal(timers[0][1], 120000);
  timers[0][0]();
  assert.deepEqual(p.json('__got'), [false]);
  assert.equal(p.run('Ads.pending'), null);
  p.run(`window.ZuvraNative.showRewarded = () => { throw new Error('no'); }`);
  p.run('Ads.show("rewarded", "m2", (ok) => __got.push(ok))');
  assert.deepEqual(p.json('__got'), [false, false]);
});

test('the interstitial rule counts rounds on the device and resets only when one is shown', () => {
  const storage = makeStorage();
  const p = matchPage({ storage });
  p.run(`window.__shown = 0; window.ZuvraNative = {
    adsStatus: () => '{"mode":"live","interstitial":true,"rewarded":true}',
    showInterstitial: () => { __shown++; setTimeout(() => window.zuvraAdResult({ type: 'interstitial', ok: true }), 0); },
  }; adsInstall(); window.__runs = 0;`);
  for (let k = 0; k < 2; k++) p.run('Ads.countMatch(); Ads.afterMatch(() => __runs++)');
  assert.equal(p.run('__shown'), 0);
  assert.equal(storage.getItem('zuvrad.adMatches'), '2');
  p.run('Ads.countMatch(); Ads.usedThisMatch = true; Ads.afterMatch(() => __runs++)');
  assert.equal(p.run('__shown'), 0, 'a revived round shows no interstitial');
  p.run('Ads.usedThisMatch = false; Ads.afterMatch(() => __runs++)');
  assert.equal(p.run('__shown'), 1);
  assert.equal(storage.getItem('zuvrad.adMatches'), '0');
});

test('the recorder logs placements as rows of ten numbers, at most 2000', () => {
  const p = matchPage();
  p.run(`Rec.start(); MODE = 'normal'; matchId = 'id1';
    globalThis.__g = newGameState(presetFor('cross'), makeRng(3));`);
  const rows = p.json(`(() => {
    let n = 0;
    for (let r = 0; r < 3 && n < 6; r++) for (let i = 0; i < 12 && n < 6; i++) {
      if (__g.rings[r].slots[i] !== -1 || __g.over) continue;
      const res = placeSphere(__g, r, i);
      if (!res) continue;
      if (n === 1) { Rec.rot(false); Rec.rot(true); }
      Rec.move(r, i, res, __g); n++;
    }
    return Rec.moves;
  })()`);
  assert.equal(rows.length, 6);
  for (const row of rows) {
    assert.equal(row.length, 10);
    assert.ok(row.every(Number.isInteger));
  }
  assert.equal(rows[1][7], 2, 'turns since the previous placement');
  assert.equal(rows[2][7], 0);
  assert.deepEqual(p.json('[Rec.rotsTotal, Rec.rotPops]'), [2, 1]);
  p.run('for (let k = 0; k < 2100; k++) Rec.move(0, 0, { color: 1 }, __g)');
  assert.equal(p.run('Rec.moves.length'), 2000);
  const rec = p.json('Rec.build(__g, { trophyNet: -3 })');
  assert.equal(rec.v, 1);
  assert.equal(rec.match_id, 'id1');
  assert.equal(rec.app_version, '4.1.0');
  assert.equal(rec.platform, 'web');
  assert.equal(rec.end_reason, 'full');
  assert.equal(rec.stats.trophyNet, -3);
  assert.deepEqual(Object.keys(rec.cfg), ['mode', 'cols', 'colorsStart', 'linked']);
  assert.equal(rec.log.length, 2000);
  p.run("endReason = ''; timedOut = true");
  assert.equal(p.json('Rec.build(__g, {})').end_reason, 'timer');
  p.run("endReason = 'time'");
  assert.equal(p.json('Rec.build(__g, {})').end_reason, 'time');
  p.run('window.ZuvraNative = {}');
  assert.equal(p.json('Rec.build(__g, {})').platform, 'android');
});

test('without the back-end client the game log waits in the device queue, one per match, at most 30', () => {
  const storage = makeStorage();
  const p = matchPage({ storage });
  for (let k = 0; k < 35; k++) p.run(`recSubmit({ v: 1, match_id: 'm${k}', score: ${k} })`);
  p.run(`recSubmit({ v: 1, match_id: 'm34', score: 99 })`);
  const q = JSON.parse(storage.getItem('zuvralog.q'));
  assert.equal(q.length, 30);
  assert.equal(q[0].match_id, 'm5');
  assert.deepEqual(q.at(-1), { v: 1, match_id: 'm34', score: 99, device_id: storage.getItem('zuvralog.dev') });
  assert.match(storage.getItem('zuvralog.dev'), /^d[0-9a-z]+$/);
  assert.equal(q.filter((r) => r.match_id === 'm34').length, 1);
  storage.setItem('zuvralog.off', '1');
  p.run(`recSubmit({ v: 1, match_id: 'x', score: 1 })`);
  assert.equal(JSON.parse(storage.getItem('zuvralog.q')).some((r) => r.match_id === 'x'), false, 'sharing off');
  // With the client present it takes the record itself.
  const seen = [];
  const p2 = matchPage({ storage: makeStorage(), globals: { Bridge: { logGame: (r) => seen.push(r.match_id) } } });
  p2.run(`recSubmit({ v: 1, match_id: 'y' })`);
  assert.deepEqual(seen, ['y']);
  assert.equal(p2.storage.getItem('zuvralog.q'), null);
});
