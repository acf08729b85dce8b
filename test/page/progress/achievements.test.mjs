import { test } from 'node:test';
import assert from 'node:assert/strict';
import { looksPage, makeStorage } from './looks-kit.mjs';
import { sourceFile } from '../../lib/page-vm.mjs';

// How each statistic is given a value in the page: a line of code, or storage records.
const SET = {
  matches: (v) => `life.rounds = ${v}`,
  bestScore: (v) => `life.bestScore = ${v}`,
  clears: (v) => `life.clearsTotal = ${v}`,
  bestBig: (v) => `life.bestBig = ${v}`,
  bestCombo: (v) => `life.bestCombo = ${v}`,
  bestMulti: (v) => `life.bestMulti = ${v}`,
  rotClears: (v) => `life.rotTotal = ${v}`,
  stones: (v) => `life.stonesTotal = ${v}`,
  roundStones: (v) => `globalThis.G = { score: 0, clears: 0, biggest: 0, maxStreak: 0, stonesBroken: ${v}, moves: 1 }; globalThis.matchEnded = false`,
  minutes: (v) => `life.activeTotal = ${v * 60}`,
  longest: (v) => `life.longest = ${v}`,
  dailyRuns: (v) => `life.dailyRuns = ${v}`,
  streak: (v) => `localStorage.setItem('zuvra.daily', JSON.stringify({ v: 1, streak: 0, best: ${v} }))`,
  trophies: (v) => `tro.total = ${v}`,
  puzDone: (v) => `localStorage.setItem('zuvra.puz', JSON.stringify({ done: Object.fromEntries(Array.from({ length: ${v} }, (_, i) => [i + 1, 1])) }))`,
  puzStreak: (v) => `setProgPuzzles({ dayStreak: () => ${v} })`,
  puzMade: (v) => `localStorage.setItem('zuvra.puzMine', JSON.stringify(Array.from({ length: ${v} }, (_, i) => ({ code: 'c' + i, at: i }))))`,
};
const RESET = `life = lifeClean({}); lifeMigrate(life, 0, 0); tro = trophyDefault(); localStorage.clear();
  delete globalThis.G; setProgPuzzles(null); delete globalThis.matchEnded; Wallet.load(); newAch.length = 0;`;

test('every achievement is reached at its target and not one below it', () => {
  const p = looksPage();
  const defs = p.json('ACH_DEFS');
  assert.equal(defs.length, 39);
  assert.deepEqual(Object.keys(SET).sort(), [...new Set(defs.map((a) => a.stat))].sort(), 'a setter for every statistic');
  for (const a of defs) {
    p.run(RESET);
    // Just below: a minute short is 59 seconds short.
    p.run(a.stat === 'minutes' ? `life.activeTotal = ${a.target * 60 - 1}` : SET[a.stat](a.target - 1));
    p.run('checkAch(true)');
    assert.equal(p.run(`!!life.ach[${JSON.stringify(a.id)}]`), false, `${a.id} below ${a.target}`);
    assert.equal(p.run(`achProgress(ACH_BY_ID[${JSON.stringify(a.id)}])`), a.target - 1, `${a.id} progress`);
    p.run(SET[a.stat](a.target));
    p.run('checkAch(true)');
    assert.equal(p.run(`!!life.ach[${JSON.stringify(a.id)}]`), true, `${a.id} at ${a.target}`);
    assert.equal(p.run(`achProgress(ACH_BY_ID[${JSON.stringify(a.id)}])`), a.target);
  }
  // The most trophies ever count as well as the total now.
  p.run(RESET);
  p.run('life.maxTrophies = 500; tro.total = 20; checkAch(true)');
  assert.deepEqual(p.json("['tro100', 'tro500', 'tro1000'].map((id) => !!life.ach[id])"), [true, true, false]);
});

test('one move clearing 10 spheres: four achievements in table order, each paid once, toasts queued, the look opened', () => {
  const storage = makeStorage();
  const p = looksPage({ storage });
  p.run('globalThis.__toasts = []; globalThis.achToastPush = (a) => __toasts.push(a.id);');
  p.run('globalThis.G = { score: 150, clears: 1, biggest: 10, maxStreak: 1, stonesBroken: 0, moves: 1 }; globalThis.matchEnded = false;');
  assert.deepEqual(p.json('checkAch().map((a) => a.id)'), ['first', 'big4', 'big5', 'big6', 'big10']);
  assert.deepEqual(p.json('__toasts'), ['first', 'big4', 'big5', 'big6', 'big10']);
  assert.deepEqual(p.json('newAch'), ['İlk Eşleşme', 'Dörtlü', 'Renk Patlaması', 'Dev Patlama', 'Büyük Temizlik']);
  // 60 gold each, 120 for the one with a look, which is open now.
  assert.equal(p.run('Wallet.st.gold'), 4 * 60 + 120);
  assert.equal(p.run('tro.unlocked.pop_confetti'), true);
  assert.equal(JSON.parse(storage.getItem('zuvra.trophy')).unlocked.pop_confetti, true);
  assert.deepEqual(JSON.parse(storage.getItem('zuvra.life')).ach, { first: true, big4: true, big5: true, big6: true, big10: true });
  // Again: nothing new, no second payment, no toast.
  assert.deepEqual(p.json('checkAch()'), []);
  assert.equal(p.run('Wallet.st.gold'), 360);
  assert.equal(p.run('__toasts.length'), 5);

  // Silent checks queue no toast; a failing payment does not stop the award.
  p.run("Economy.onAch = () => { throw new Error('offline'); }; life.bestScore = 25000;");
  assert.deepEqual(p.json('checkAch(true).map((a) => a.id)'), ['score1000', 'score3000', 'score5000', 'score10000', 'score25000']);
  assert.equal(p.run('__toasts.length'), 5);
  // A palette reward is opened by the achievement, never put into the unlocked map.
  assert.equal(p.run("tro.unlocked['pal:sunset']"), undefined);
  assert.deepEqual(p.json("['ball_glass', 'ring_double', 'badge_crown'].map((id) => tro.unlocked[id])"), [true, true, true]);

  // A reload pays what the failing grants did not: 60 + 120 × 4 (pal:sunset, the glass balls …) and a legend box.
  const q = looksPage({ storage });
  assert.equal(q.run('Wallet.st.gold'), 360 + 120 + 60 + 120 + 120 + 120);
  assert.deepEqual(q.json("Wallet.st.boxes.map((b) => [b.type, b.src])"), [['legend', 'ach']]);
  assert.deepEqual(q.json('[Wallet.st.retro.gold, Wallet.st.retro.boxes]'), [540, 1]);
  const r = looksPage({ storage });
  assert.equal(r.run('Wallet.st.gold'), 900, 'paid exactly once');
  assert.equal(r.run('Wallet.st.boxes.length'), 1);
});

test('a long-standing record is paid its gold and legend boxes once at start-up', () => {
  const storage = makeStorage({
    'zuvra.life': JSON.stringify({ rounds: 640, bestCombo: 5, longest: 90, ach: { firstmatch: true, rounds10: true, rounds100: true, rounds500: true, tro1000: true } }),
    'zuvra.trophy': JSON.stringify({ v: 1, total: 0 }),
  });
  const p = looksPage({ storage });
  // 120 + 60 + 120 + 120 + 120 gold, legend boxes for 500 rounds and 1,000 trophies.
  assert.equal(p.run('Wallet.st.gold'), 540);
  assert.deepEqual(p.json('Wallet.st.boxes.map((b) => b.type)'), ['legend', 'legend']);
  assert.deepEqual(p.json('[Wallet.st.retro.gold, Wallet.st.retro.boxes]'), [540, 2]);
  for (let i = 0; i < 2; i++) {
    const again = looksPage({ storage });
    assert.deepEqual(again.json('[Wallet.st.gold, Wallet.st.boxes.length, Wallet.st.retro.gold]'), [540, 2, 540]);
  }
});

test('during a puzzle only puzzle achievements are reached, during the tutorial none', () => {
  const p = looksPage();
  // The round's play-mode records, as the page has them, say what the round in play counts for.
  p.run(sourceFile('page/match/modes.js'));
  p.run('globalThis.inTutorial = () => false; globalThis.BLITZ = false;');
  p.run(`life.rounds = 3; ${SET.puzDone(1)}; globalThis.MODE = 'puzzle'; globalThis.G = { score: 9000, clears: 5, biggest: 5, maxStreak: 2, stonesBroken: 0, moves: 9 };`);
  assert.deepEqual(p.json('checkAch(true).map((a) => a.id)'), ['puz1']);
  // A puzzle round never counts into the lifetime statistics either.
  assert.equal(p.run("achStat('bestScore')"), 0);
  p.run("globalThis.inTutorial = () => true; globalThis.MODE = 'normal';");
  assert.deepEqual(p.json('checkAch(true)'), []);
  assert.equal(p.run("achStat('bestScore')"), 0, 'the tutorial round does not count');
  p.run('globalThis.inTutorial = () => false;');
  assert.deepEqual(p.json('checkAch(true).map((a) => a.id)'), ['firstmatch', 'score1000', 'score3000', 'score5000', 'first', 'big4', 'big5']);
});

test('live statistics count the round in play until it ends', () => {
  const p = looksPage();
  p.run(`Object.assign(life, { clearsTotal: 98, rotTotal: 20, stonesTotal: 7, activeTotal: 3590, longest: 30, bestScore: 800 });
    globalThis.G = { score: 1200, clears: 3, biggest: 4, maxStreak: 3, stonesBroken: 4, moves: 45 };
    globalThis.Rec = { rotPops: 5 }; globalThis.activeS = 10.4; globalThis.matchEnded = false;`);
  const live = p.json("['bestScore', 'clears', 'rotClears', 'stones', 'roundStones', 'minutes', 'longest', 'bestCombo'].map(achStat)");
  assert.deepEqual(live, [1200, 101, 25, 11, 4, 60, 45, 3]);
  p.run('globalThis.matchEnded = true;');
  assert.deepEqual(p.json("['bestScore', 'clears', 'rotClears', 'stones', 'roundStones', 'minutes', 'longest'].map(achStat)"), [800, 98, 20, 7, 0, 59, 30]);
  // A statistic that cannot be read counts as 0.
  p.run("setProgPuzzles({ dayStreak() { throw new Error('x'); } }); localStorage.setItem('zuvra.puz', '{bad'); localStorage.setItem('zuvra.daily', 'null');");
  assert.deepEqual(p.json("['puzStreak', 'puzDone', 'streak', 'nonsense'].map(achStat)"), [0, 0, 0, 0]);
});

test('the lifetime record is cleaned field by field when it loads', () => {
  const cases = [
    [null, { rounds: 0, bestCombo: 0, longest: 0 }],
    ['not json', { rounds: 0, bestCombo: 0, longest: 0 }],
    ['[1,2]', { rounds: 0, bestCombo: 0, longest: 0 }],
    [JSON.stringify({ rounds: -4, bestCombo: 2.9, longest: 'x', stonesTotal: 1e400, activeTotal: '125.6', bestScore: null, ach: [1], note: 'kept' }),
      { rounds: 0, bestCombo: 2, longest: 0, stonesTotal: 0, activeTotal: 125, bestScore: 0, ach: {}, note: 'kept' }],
    [JSON.stringify({ rounds: 7, bestCombo: true, longest: {}, ach: { big4: 1, big5: 0, first: 'yes' }, clearsTotal: -0.5 }),
      { rounds: 7, bestCombo: 0, longest: 0, ach: { big4: true, first: true }, clearsTotal: 0 }],
  ];
  for (const [text, want] of cases) {
    const storage = makeStorage(text === null ? {} : { 'zuvra.life': text });
    const p = looksPage({ storage, boot: false });
    assert.deepEqual(p.json('life'), want, String(text));
  }
});

test('start-up migration fills what an older record lacks, after the trophy record has loaded', () => {
  const storage = makeStorage({
    'zuvra.life': JSON.stringify({ rounds: 12, bestCombo: 3, longest: 40, ach: { big4: true, big5: true } }),
    'zuvra.trophy': JSON.stringify({ v: 1, total: 350 }),
    'zuvra.best4.abc': '4200', 'zuvra.best.blitz': '900', 'zuvra.best.dda.cross': 'junk', 'zuvra.dailyBest.2026-03-01': '99999',
  });
  const p = looksPage({ storage });
  assert.deepEqual(p.json('life'), {
    rounds: 12, bestCombo: 3, longest: 40, ach: { big4: true, big5: true }, stonesTotal: 0, activeTotal: 0, statsFrom: 12,
    bestBig: 5, clearsTotal: 0, rotTotal: 0, bestMulti: 0, dailyRuns: 0, achFrom: 12, maxTrophies: 350, bestScore: 4200,
  });
  assert.deepEqual(JSON.parse(storage.getItem('zuvra.life')), p.json('life'));
  // A complete record is left as it is and not written again.
  const writes = storage.writes.length;
  const q = looksPage({ storage });
  assert.equal(storage.writes.filter(([k]) => k === 'zuvra.life').length, storage.writes.slice(0, writes).filter(([k]) => k === 'zuvra.life').length);
  assert.equal(q.run('life.maxTrophies'), 350);
  // Migration before the trophy record would read 0 trophies: the hooks run at step 7, after step 4.
  assert.deepEqual(p.json("[BOOT_HOOKS.get('4').length > 0, BOOT_HOOKS.get('7').includes(lifeBoot)]"), [true, true]);
});

test('the writers of game over and ring turns', () => {
  const storage = makeStorage();
  const p = looksPage({ storage });
  p.run("globalThis.Rec = { rotPops: 3 }; achEndMatch({ clears: 9, biggest: 6, score: 2400 }, true); achEndMatch({ clears: 1, biggest: 3, score: 100 }, false);");
  assert.deepEqual(p.json('[life.clearsTotal, life.rotTotal, life.bestBig, life.bestScore, life.dailyRuns]'), [10, 6, 6, 2400, 1]);
  const lifeWrites = () => storage.writes.filter(([k]) => k === 'zuvra.life').length;
  let n = lifeWrites();
  p.run('tro.total = 40; achTrophies(); achTrophies();');
  assert.deepEqual([p.run('life.maxTrophies'), lifeWrites() - n], [40, 1], 'saved only when it rises');
  n = lifeWrites();
  p.run('achMulti([{ stone: false }, { stone: true }, { stone: false }]); achMulti([{ stone: false }]); achMulti(null);');
  assert.deepEqual([p.run('life.bestMulti'), lifeWrites() - n], [2, 1]);
});

test('open, in use and switching a look: palettes, balls, badges, themes and the admin mode', () => {
  const p = looksPage({ palettes: true });
  const open = (ids) => p.json(`${JSON.stringify(ids)}.map(rewardOpen)`);
  p.run('palId = "vivid";');
  assert.deepEqual(open(['pal:vivid', 'pal:pastel', 'pal:sunset', 'pal:icecream', 'ball_glass', 'ring_double']), [true, true, false, false, false, false]);
  p.run("life.ach.score1000 = true; tro.unlocked['pal:icecream'] = true; tro.unlocked.ball_glass = true;");
  assert.deepEqual(open(['pal:sunset', 'pal:icecream', 'ball_glass', 'pal:sea']), [true, true, true, false]);
  // A palette an achievement gives opens by its item too (boxes hold them).
  p.run("tro.unlocked['pal:sea'] = true;");
  assert.equal(p.run("rewardOpen('pal:sea')"), true);

  // Balls switch between the look and "off"; a closed look does nothing.
  assert.equal(p.run("useReward('ball_glass')"), true);
  assert.equal(p.run('tro.equip.ball'), 'ball_glass');
  assert.equal(p.run("rewardOn('ball_glass')"), true);
  p.run("useReward('ball_glass')");
  assert.equal(p.run('tro.equip.ball'), 'off');
  assert.equal(p.run("useReward('ring_double')"), false);
  assert.equal(p.run('tro.equip.ring'), undefined);
  // Palettes: applied, and the one in use gives way to "vivid".
  p.run("useReward('pal:sunset')");
  assert.deepEqual(p.json("[palId, rewardOn('pal:sunset'), localStorage.getItem('zuvra.palette')]"), ['sunset', true, 'sunset']);
  p.run("useReward('pal:sunset')");
  assert.equal(p.run('palId'), 'vivid');
  // Interface themes go through their owner; the one in use gives way to "light".
  p.run("globalThis.__ui = []; progLooksAdd({ uiOpen: (id) => id !== 'gold', uiWorn: () => 'glass', wearUI: (id) => { __ui.push(id); return true; } });");
  p.run("useReward('ui:sand'); useReward('ui:glass'); useReward('ui:gold')");
  assert.deepEqual(p.json('__ui'), ['sand', 'light']);
  // Admin: every palette and set part is open.
  p.run("progLooksAdd({ isPart: (id) => id === 'bg_fruit' }); adminAll = true;");
  assert.deepEqual(open(['pal:th_neon', 'bg_fruit', 'badge_gem']), [true, true, false]);
});

test('hm and the score chart', () => {
  const p = looksPage();
  assert.deepEqual(p.json('[hm(0), hm(59.6), hm(125), hm(3599), hm(3600), hm(7384), hm(-5)]'),
    ['0 dk 0 sn', '1 dk 0 sn', '2 dk 5 sn', '59 dk 59 sn', '1 sa 0 dk', '2 sa 3 dk', '0 dk 0 sn']);
  assert.match(p.run('scoreChart([{ score: 100 }])'), /Grafik için en az 2 maç oyna\./);
  // Twenty rounds of 0: bars 2 high with radius 2, the average 0; twenty bars fill the width.
  const zero = p.run('scoreChart(Array.from({ length: 20 }, () => ({ score: 0 })))');
  const bars = [...zero.matchAll(/<path d="M([\d.]+) 106V([\d.]+)A([\d.]+)/g)].map((m) => [Number(m[1]), Number(m[2]), Number(m[3])]);
  assert.equal(bars.length, 20);
  assert.deepEqual(bars[0], [0, 104 + 2, 2], 'x 0, top 104 plus the radius 2');
  assert.equal(bars[19][0], 305.9, '(320 - 38) / 20 = 14.1 wide, 2 apart');
  assert.match(zero, /aria-label="Son 20 maçın skoru"/);
  assert.match(zero, /Ort\. 0</);
  // The first highest bar is the best one, its score written above it; tooltips number the matches.
  const s = p.run("scoreChart([{ score: 300 }, { score: 1200 }, { score: 1200 }, { score: 'x' }])");
  assert.equal((s.match(/class="cbar best"/g) || []).length, 1);
  assert.match(s, /<g class="cbar"><title>1\. maç: 300 puan<\/title>.*<g class="cbar best"><title>2\. maç: 1\.200 puan<\/title>/);
  assert.match(s, /Ort\. 675</);
  assert.match(s, />1\.200<\/text>/);
  // 4 bars of 22 with gaps of 2: 94 wide, from x 113; the best bar's top is y 26.
  assert.match(s, /<rect class="hit" x="113" y="0" width="22" height="124"/);
  assert.match(s, /M137 106V30A4 4 0 0 1 141 26H155/);
});

test('the inventory lists the looks by kind, open first then by rarity, with where each comes from', () => {
  const p = looksPage({ palettes: true });
  // Two registered set parts of listed kinds (and one that is not).
  p.run(`progLooksAdd({ isPart: (id) => /_(fruit|neon)$/.test(id), partKind: (id) => id.split('_')[0] });
    Economy.register([{ id: 'ring_fruit', rar: 'common' }, { id: 'aura_neon', rar: 'legend', pool: false }, { id: 'bg_fruit', rar: 'common' }]);
    tro.unlocked.ring_dash = true; tro.unlocked.ring_beads = true; tro.equip.ring = 'ring_beads'; life.ach.chain5 = true;`);
  const inv = p.json('shopInventory()');
  const kinds = Object.fromEntries(inv.kinds.map((k) => [k.kind, k]));
  assert.deepEqual(inv.kinds.map((k) => k.kind), ['ball', 'ring', 'pop', 'aura', 'pal', 'badge']);
  assert.equal(inv.all, inv.kinds.reduce((s, k) => s + k.all, 0));
  assert.deepEqual(kinds.ring.items.map((x) => [x.id, x.open, x.on]).slice(0, 3), [['ring_beads', true, true], ['ring_dash', true, false], ['ring_fruit', false, false]]);
  assert.deepEqual(kinds.ring.items.map((x) => x.rar).slice(2), ['common', 'rare', 'rare', 'epic', 'epic']);
  assert.ok(!inv.kinds.some((k) => k.items.some((x) => x.id === 'bg_fruit' || x.id === 'theme_gold')), 'kinds outside the inventory stay out');
  const src = (id) => inv.kinds.flatMap((k) => k.items).find((x) => x.id === id).src;
  assert.deepEqual(['ring_fruit', 'ball_candy', 'badge_sun', 'pop_flame', 'pal:streak', 'ball_pearl', 'ring_double', 'aura_neon', 'pal:sea'].map(src), [
    'Kutulardan çıkar', 'Kutulardan çıkar', 'Günlük ödülün 7. günü', '5 maçlık başarı serisiyle açılır', '10 maçlık başarı serisiyle açılır',
    'Kupa yolu: 100 kupa', 'Başarım: Rekor Kırıcı', 'Kutulardan çıkar', 'Başarım: Kombo Ustası']);
  assert.equal(kinds.pal.items[0].id, 'pal:sea', 'the earned palette is open');
  assert.ok(kinds.badge.items.length === 13);

  // A box's odds and contents; owned and pending items are ticked.
  assert.deepEqual(p.json("boxOdds('gold')"), { rows: [{ rar: 'epic', weight: 75, pool: p.run('BOX_ITEMS.epic.length') }, { rar: 'legend', weight: 25, pool: p.run('BOX_ITEMS.legend.length') }], total: 100 });
  p.run("Wallet.st.pend.push('ball_gem')");
  const c = p.json("boxContents('gold')");
  assert.deepEqual(c.map((x) => x.rar), ['epic', 'legend']);
  assert.equal(c[1].items.find((x) => x.id === 'ball_gem').owned, true);
  assert.equal(c[0].left + c[1].left, p.run("Economy.boxLeft('gold')"));
  assert.deepEqual(p.json("boxOdds('tin')"), { rows: [], total: 0 });
});

test('item icons draw every listed look; badges and boxes have their pictures', () => {
  const p = looksPage({ palettes: true });
  const ids = p.json('shopInventory().kinds.flatMap((k) => k.items.map((x) => x.id))');
  for (const id of [...ids, 'theme_gold', 'frame_gold', 'trophy_fx', 'title_2', 'ui:sand', 'something']) {
    const svg = p.run(`itemIcon(${JSON.stringify(id)}, 32)`);
    assert.match(svg, /^<(svg|span)[^>]*>.*<\/(svg|span)>$/s, id);
    assert.doesNotMatch(svg, /undefined|NaN/, id);
  }
  assert.equal(p.run("badgeHTML('badge_nope')"), '');
  assert.match(p.run("badgeHTML('badge_gem')"), /data-badge="badge_gem"/);
  for (const t of ['bronze', 'silver', 'gold', 'legend']) assert.match(p.run(`boxIcon('${t}', 40)`), new RegExp(p.run(`BOXES.${t}.body`)));
});

test('every text of the achievement and look tables has its English', async () => {
  const { dictionary } = await import('./helpers.mjs');
  const p = looksPage({ boot: false });
  const texts = p.json(`[
    ...ACH_DEFS.flatMap((a) => [a.name, a.desc]), ...Object.values(ACH_CAT_NAME),
    ...Object.values(ACH_REWARDS).flatMap((m) => [m.name, m.desc]), ...COS_KINDS.map((k) => k[1]),
  ]`);
  const dict = dictionary();
  assert.deepEqual(texts.filter((s) => !Object.prototype.hasOwnProperty.call(dict, s)), []);
  assert.equal(p.run('ACH_DEFS.length'), 39);
  assert.equal(new Set(p.json('ACH_DEFS.map((a) => a.id)')).size, 39);
  assert.deepEqual(p.json("ACH_DEFS.filter((a) => a.reward && !a.reward.startsWith('pal:') && !cosMeta(a.reward)).map((a) => a.id)"), [], 'every look has its metadata');
  assert.deepEqual(p.json("Object.keys(ACH_REWARDS).filter((id) => id.startsWith('badge_') && !BADGES[id])"), [], 'every badge has its picture');
});
