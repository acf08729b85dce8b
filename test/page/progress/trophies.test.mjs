import { test } from 'node:test';
import assert from 'node:assert/strict';
import { progressPage, makeStorage, CORE_FILES, fill } from './helpers.mjs';
import { loadPage } from '../../lib/page-vm.mjs';

const page = () => progressPage({ boot: false });

test('the trophy change of a round: every score band, the time bonus and the clamp', () => {
  const p = page();
  const cases = [
    // score, active seconds, base, bonus, net
    [0, 0, -6, 0, -6], [0, 9999, -6, 0, -6], [499, 0, -6, 0, -6], [500, 0, -4, 0, -4], [999, 0, -4, 0, -4],
    [1000, 0, -2, 0, -2], [1999, 400, -2, 0, -2], [2000, 0, 2, 0, 2], [2000, 59.99, 2, 0, 2], [2000, 60, 2, 1, 3],
    [2999, 120, 2, 2, 4], [3000, 239.9, 4, 2, 6], [4999, 240, 4, 3, 7], [5000, 0, 7, 0, 7], [7499, 359.9, 7, 3, 10],
    [7500, 360, 9, 4, 13], [9999, 360, 9, 4, 13], [10000, 0, 11, 0, 11], [10000, 360, 11, 4, 15],
    [2000, 359.9, 2, 3, 5], [2000, 360, 2, 4, 6], [1e9, 1e9, 11, 4, 15],
  ];
  for (const [score, secs, base, bonus, net] of cases) {
    assert.deepEqual(p.json(`matchTrophies(${score}, ${secs})`), { base, bonus, net }, `${score} in ${secs} s`);
  }
  // The clamp at both ends, with a table that would go past them.
  p.run('TROPHY.SCORE_TABLE[0][1] = 40; TROPHY.SCORE_TABLE[7][1] = -30');
  assert.equal(p.run('matchTrophies(10000, 0).net'), 15);
  assert.equal(p.run('matchTrophies(0, 0).net'), -8);
});

test('the road: fixed rewards, endless titles with their numerals, and the next reward in closed form', () => {
  const p = page();
  assert.deepEqual(p.json('[0, 6].map(rewardAt)'), [
    { at: 100, id: 'ball_pearl', kind: 'ball', name: 'İnci küreler', desc: 'Yeni top görünümü' },
    { at: 10000, id: 'trophy_fx', kind: 'trophy', name: 'Kupa ışıltısı', desc: 'Özel kupa animasyonu' },
  ]);
  assert.deepEqual(p.json('[7, 8, 9, 10, 11, 12].map((i) => rewardAt(i).at)'), [15000, 20000, 26000, 33000, 41000, 50000]);
  assert.deepEqual(p.json('[7, 8, 10, 45, 46, 47].map((i) => [rewardAt(i).id, rewardAt(i).name, rewardAt(i).kind])'), [
    ['title_1', 'Dolanga Ustası I', 'title'], ['title_2', 'Dolanga Ustası II', 'title'], ['title_4', 'Dolanga Ustası IV', 'title'],
    ['title_39', 'Dolanga Ustası XXXIX', 'title'], ['title_40', 'Dolanga Ustası XXXIX +1', 'title'], ['title_41', 'Dolanga Ustası XXXIX +2', 'title'],
  ]);
  assert.equal(p.run('rewardAt(45).at'), 908000);
  assert.equal(p.run('rewardAt(46).at'), 951000);
  assert.deepEqual(p.json('[1, 4, 9, 14, 19, 24, 29, 38, 39].map(ROMAN)'), ['I', 'IV', 'IX', 'XIV', 'XIX', 'XXIV', 'XXIX', 'XXXVIII', 'XXXIX']);
  assert.equal(p.run("troTitleName('title_2')"), 'Dolanga Ustası II');

  // nextReward against a walk of the road, around every threshold up to the 300th reward.
  const bad = p.json(`(() => {
    const out = [];
    const walk = (t) => { let i = 0; while (rewardAt(i).at <= t) i++; return i; };
    const probes = [0, 1, 99];
    for (let i = 0; i < 300; i++) { const a = rewardAt(i).at; probes.push(a - 1, a, a + 1); }
    for (const t of probes) {
      const nx = nextReward(t);
      const w = walk(t);
      if (nx.index !== w || nx.reward.at !== rewardAt(w).at || nx.remaining !== rewardAt(w).at - t) out.push([t, nx.index, w]);
    }
    return out;
  })()`);
  assert.deepEqual(bad, []);
  assert.deepEqual(p.json('nextReward(26000)'), { reward: p.json('rewardAt(10)'), remaining: 7000, index: 10 });
  assert.equal(p.run('rewardsUpTo(99).length'), 0);
  assert.deepEqual(p.json('rewardsUpTo(20005).map((r) => r.id)'), ['ball_pearl', 'pop_stars', 'ring_dotted', 'theme_gold', 'frame_gold', 'aura_zuvra', 'trophy_fx', 'title_1', 'title_2']);
});

test('a corrupted total of 1e300 is kept and nothing walks the road without end', () => {
  const storage = makeStorage({ 'zuvra.trophy': JSON.stringify({ v: 1, total: 1e300 }) });
  const p = progressPage({ storage });
  assert.equal(p.run('tro.total'), 1e300);
  assert.equal(p.run('rewardsUpTo(tro.total).length'), 500);
  const nx = p.json('nextReward(1e300)');
  assert.ok(nx.index > 1e140 && nx.reward.at >= 1e300 * 0.999999, JSON.stringify(nx));
  assert.ok(p.run('settleMatch(tro, "m1", 5000, 100).after') === 1e300);
  assert.equal(p.run('Economy.syncRoad().length + Object.keys(Wallet.st.done).filter((k) => k.startsWith("road:")).length'), 500);
  assert.ok(p.run('troProgress(1e300).pct') >= 0);
});

test('trophyValidate cleans a damaged record field by field', () => {
  const p = page();
  const def = p.json('trophyDefault()');
  for (const raw of ['null', '7', '"x"', '[]', '{}', '{ v: 2, total: 500 }', '{ v: "1", total: 500 }']) {
    assert.deepEqual(p.json(`trophyValidate(${raw})`), def, raw);
  }
  const r = p.json(`trophyValidate({ v: 1, total: 520.7, unlocked: [1], equip: 'x', settled: Array.from({ length: 40 }, (_, i) => 'm' + i),
    history: Array.from({ length: 25 }, (_, i) => ({ score: i })), protected: 'p' })`);
  assert.equal(r.total, 520);
  assert.deepEqual(r.unlocked, { ball_pearl: true, pop_stars: true, ring_dotted: true });
  assert.deepEqual(r.equip, {});
  assert.equal(r.settled.length, 30);
  assert.equal(r.settled[0], 'm10');
  assert.equal(r.history.length, 20);
  assert.equal(r.history[0].score, 5);
  assert.deepEqual(r.protected, []);
  for (const [total, want] of [['"abc"', 0], ['-40', 0], ['null', 0], ['"300"', 300], ['Infinity', 0], ['NaN', 0], ['true', 0]]) {
    assert.equal(p.run(`trophyValidate({ v: 1, total: ${total} }).total`), want, total);
  }
  // Kept entries stay; the input is not changed.
  const keep = p.json(`(() => { const rec = { v: 1, total: 10, unlocked: { ball_gem: true }, equip: { ball: 'off' } };
    const out = trophyValidate(rec); out.unlocked.x = true; return [rec, out.equip]; })()`);
  assert.deepEqual(keep, [{ v: 1, total: 10, unlocked: { ball_gem: true }, equip: { ball: 'off' } }, { ball: 'off' }]);
});

test('an unreadable stored record starts fresh; a good one loads at start-up', () => {
  for (const [text, total] of [['{not json', 0], [JSON.stringify({ v: 1, total: 260 }), 260], [JSON.stringify({ v: 3, total: 260 }), 0]]) {
    const p = progressPage({ storage: makeStorage({ 'zuvra.trophy': text }) });
    assert.equal(p.run('tro.total'), total, text);
  }
});

test('settleMatch: floor at 0, new rewards and their equipping, once per match, argument untouched', () => {
  const p = page();
  // Total 4 and a loss of 6.
  let r = p.json("settleMatch(Object.assign(trophyDefault(), { total: 4 }), 'a', 0, 10, 'quit')");
  assert.deepEqual([r.before, r.after, r.net, r.applied, r.base, r.bonus], [4, 0, -6, -4, -6, 0]);
  assert.deepEqual(r.profile.history, [{ score: 0, activeS: 10, base: -6, bonus: 0, net: -6, total: 0, reason: 'quit' }]);

  // 95 + 7: the pearl balls, equipped only where the kind was never chosen.
  r = p.json("settleMatch(Object.assign(trophyDefault(), { total: 95 }), 'b', 5000, 10.4)");
  assert.deepEqual([r.after, r.newly.map((x) => x.name), r.profile.equip, r.profile.history[0].activeS, r.profile.history[0].reason],
    [102, ['İnci küreler'], { ball: 'ball_pearl' }, 10, 'end']);
  r = p.json("settleMatch(Object.assign(trophyDefault(), { total: 95, equip: { ball: 'off' } }), 'b', 5000, 10)");
  assert.deepEqual(r.profile.equip, { ball: 'off' });
  assert.equal(r.profile.unlocked.ball_pearl, true);
  assert.deepEqual(r.next, p.json('nextReward(102)'));

  // 19990 → 20005: the second title takes over from the first.
  r = p.json(`settleMatch(trophyValidate({ v: 1, total: 19990, equip: { title: 'title_1' } }), 'c', 5000, 30)`);
  assert.deepEqual([r.after, r.newly.map((x) => x.id), r.profile.equip.title], [19997, [], 'title_1']);
  r = p.json(`settleMatch(trophyValidate({ v: 1, total: 19994, equip: { title: 'title_1' } }), 'c', 10000, 30)`);
  assert.deepEqual([r.after, r.newly.map((x) => x.id), r.profile.equip.title], [20005, ['title_2'], 'title_2']);

  // 520 → 495 keeps the dotted rings open and usable.
  r = p.json(`settleMatch(trophyValidate({ v: 1, total: 520, equip: { ring: 'ring_dotted' } }), 'd', 0, 0)`);
  p.run(`tro = ${JSON.stringify(r.profile)}`);
  assert.deepEqual([r.after, p.run("eq('ring')")], [514, 'ring_dotted']);

  // Once per match id; the caller's record is never changed; only 30 ids kept.
  const same = p.json(`(() => { const rec = trophyValidate({ v: 1, total: 50 }); const copy = JSON.stringify(rec);
    const a = settleMatch(rec, 'x', 3000, 100); const b = settleMatch(a.profile, 'x', 3000, 100);
    let q = a.profile; for (let i = 0; i < 35; i++) q = settleMatch(q, 'n' + i, 3000, 0).profile;
    return [b, JSON.stringify(rec) === copy, q.settled.length, q.settled[0], q.history.length, !!settleMatch(q, 'x', 0, 0)]; })()`);
  assert.deepEqual(same, [null, true, 30, 'n5', 20, true]);
});

test('eq gives an equipped look only when it is set, not off, and open', () => {
  const p = page();
  p.run(`tro = trophyValidate({ v: 1, total: 300, unlocked: { ball_gem: true }, equip: { ball: 'ball_gem', pop: 'off', ring: 'ring_glow', aura: 5 } })`);
  assert.deepEqual(p.json("['ball', 'pop', 'ring', 'aura', 'frame'].map((k) => eq(k) || null)"), ['ball_gem', null, null, null, null]);
});

test('what is worn and owned changes through troWear, troUnlock and troSettle, each stored unless told to wait', () => {
  const storage = makeStorage();
  const p = progressPage({ boot: false, storage });
  const stored = () => JSON.parse(storage.getItem('zuvra.trophy') || 'null');
  p.run("tro = trophyValidate({ v: 1, total: 50, unlocked: { ball_neon: true }, equip: [] }); tro.equip = 'broken'");
  p.run("troWear({ ball: 'ball_neon', ring: 'off' })");
  assert.deepEqual(stored().equip, { ball: 'ball_neon', ring: 'off' }, 'a record that is no object is started afresh');
  p.run("troUnlock(['ring_glow', 'pop_flame'], true); troWear({ ring: 'ring_glow' }, true)");
  assert.equal(stored().equip.ring, 'off', 'nothing is stored while the caller waits');
  assert.deepEqual(p.json('[eq("ring"), eq("pop")]'), ['ring_glow', null]);
  p.run('saveTro()');
  assert.deepEqual([stored().unlocked.pop_flame, stored().equip.ring], [true, 'ring_glow']);
  // A settlement happens once per match id and replaces the profile.
  const first = p.json("troSettle('m1', 2000, 60, 'end')");
  assert.equal(first.net, 3);
  assert.deepEqual([p.run('tro.total'), stored().total], [53, 53]);
  assert.equal(p.run("troSettle('m1', 2000, 60, 'end')"), null);
  assert.equal(p.run('tro.total'), 53);
  p.run("troSettle('m2', 0, 0, 'abandon', true)");
  assert.deepEqual([p.run('tro.total'), stored().total], [47, 53], 'stored later by the caller');
});

// The round tells progression of a saved round that cannot be resumed; progression settles it
// as abandoned, once per round, stores the trophies and pays the road rewards they reach.
test('an abandoned round the round reports is settled once, stored, and the road follows', () => {
  const storage = makeStorage({ 'zuvra.trophy': JSON.stringify({ v: 1, total: 95 }) });
  const p = loadPage({
    scripts: ['settings', 'trophies'], storage,
    files: ['page/host/hooks.js', ...CORE_FILES.map((f) => `page/progress/${f}`), 'page/progress/rounds.js'],
    globals: { __t: fill, LOC: 'tr-TR' },
  });
  p.run('runBootHooks(4); runBootHooks(9); globalThis.gold0 = Wallet.st.gold');
  const settle = () => p.json("(() => { const s = { id: 'a', score: 3000, activeS: 100, settled: null }; emit('abandoned', s); return s.settled && [s.settled.net, s.settled.profile.history[0].reason]; })()");
  assert.deepEqual(settle(), [5, 'abandon']);
  assert.deepEqual(p.json("[tro.total, JSON.parse(localStorage.getItem('zuvra.trophy')).total, Economy.roadBuf.map((x) => x.r.id), Wallet.st.gold > gold0]"), [100, 100, ['ball_pearl'], true]);
  assert.equal(settle(), null, 'the same round again changes nothing');
  assert.equal(p.run('tro.total'), 100);
});
