import { test } from 'node:test';
import assert from 'node:assert/strict';
import { progressPage, makeStorage, seedRandom } from './helpers.mjs';

const DAY = 86400000;
const wallet = (p) => p.json('Wallet.st');
const stored = (storage) => JSON.parse(storage.getItem('zuvra.wallet'));

test('a grant key pays once, across a second call, a reload and the start-up re-run', () => {
  const storage = makeStorage();
  let p = progressPage({ storage });
  assert.deepEqual(p.json("Economy.grant('login:2026-03-10', { gold: 40 }, 'login')"), { gold: 40 });
  assert.equal(p.run("Economy.grant('login:2026-03-10', { gold: 40 }, 'login')"), null);
  assert.deepEqual(p.json("Economy.grant('x:empty', {})"), {}, 'an empty reward is still paid');
  assert.equal(p.run("Economy.given('x:empty')"), true);
  assert.equal(p.run("Economy.grant('', { gold: 5 })"), null);
  assert.equal(p.run('Wallet.st.gold'), 40);
  assert.deepEqual(p.json('Wallet.st.log.map((e) => [e.why, e.gold])'), [['login', 40]]);

  // Reload: the same storage, a fresh page; boot grants run again and pay nothing new.
  p = progressPage({ storage });
  assert.equal(p.run("Economy.grant('login:2026-03-10', { gold: 40 })"), null);
  assert.equal(p.run('Wallet.st.gold'), 40);
  assert.equal(stored(storage).gold, 40);
});

test('grants before the wallet has loaded do nothing; start-up pays the road and the achievements then', () => {
  const storage = makeStorage({ 'zuvra.trophy': JSON.stringify({ v: 1, total: 1200 }) });
  const p = progressPage({ storage, boot: false });
  p.run('runBootHooks(4)');
  // Step 8 settles a saved round before the wallet exists.
  assert.deepEqual(p.json("[Economy.grant('m:early', { gold: 9 }), Economy.syncRoad(), Economy.onMatch('early', 3000, 9)]"), [null, [], null]);
  p.run(`globalThis.ACH_DEFS = [{ id: 'firstmatch', reward: 'badge_star' }, { id: 'score3000' }, { id: 'tro1000', reward: 'badge_trophy' }, { id: 'rounds10' }];
    globalThis.life = { ach: { firstmatch: true, score3000: true, tro1000: true } };`);
  p.run('runBootHooks(9)');
  const w = wallet(p);
  // Achievements first, then road 0-3: 100 gold, bronze, silver, gold box; achievements 120 + 60 + 120 gold and a legend box.
  assert.equal(w.gold, 100 + 120 + 60 + 120);
  assert.deepEqual(w.boxes.map((b) => [b.type, b.src]), [['legend', 'ach'], ['bronze', 'road'], ['silver', 'road'], ['gold', 'road']]);
  assert.deepEqual(Object.keys(w.done).sort(), ['ach:firstmatch', 'ach:score3000', 'ach:tro1000', 'road:ball_pearl', 'road:pop_stars', 'road:ring_dotted', 'road:theme_gold']);
  assert.deepEqual([w.retro.gold, w.retro.boxes], [400, 4]);
  assert.equal(p.run('Economy.booting'), false);
  assert.deepEqual(p.json('Economy.roadBuf'), []);
  // The next start pays nothing again and leaves the note as it is.
  const again = progressPage({ storage });
  assert.equal(again.run('Wallet.st.gold'), 400);
  assert.equal(again.run('Wallet.st.retro.gold'), 400);
});

test('pruning forgets day and match keys after 120 days and keeps the four lasting families', () => {
  const now = Date.now();
  const old = now - 200 * DAY;
  const recent = now - 119 * DAY;
  const done = {
    'ach:first': old, 'road:ball_pearl': old, 'puz:3': old, 'set:fruit': old,
    'm:abc': old, 'login:2025-01-01': old, 'mis:2025-01-01:0:play': old, 'champ:bg_champ': old, 'ws:abc': old,
    'm:recent': recent, 'bonus:x': 'garbage',
  };
  const storage = makeStorage({ 'zuvra.wallet': JSON.stringify({ v: 2, gold: 5, done }) });
  const p = progressPage({ storage });
  assert.deepEqual(Object.keys(p.json('Wallet.st.done')).sort(), ['ach:first', 'm:recent', 'puz:3', 'road:ball_pearl', 'set:fruit']);
  assert.deepEqual(Object.keys(stored(storage).done).sort(), ['ach:first', 'm:recent', 'puz:3', 'road:ball_pearl', 'set:fruit']);
});

test('match gold: per 15 points from 5 moves, once per match, the day record kept', () => {
  const p = progressPage();
  const cases = [[1499, 5, 99], [100000, 4, 0], [10, 5, 0], [-50, 9, 0], [15, 5, 1]];
  for (const [score, moves, gold] of cases) assert.equal(p.run(`Economy.matchGold(${score}, ${moves}).gold`), gold, `${score}/${moves}`);
  assert.deepEqual(p.json("Economy.onMatch('m1', 1499, 5)"), { gold: 99, base: 99, full: 99, reduced: false, score: 1499, moves: 5 });
  assert.equal(p.run("Economy.onMatch('m1', 1499, 5)"), null);
  assert.deepEqual(p.json("Economy.onMatch('m2', 100000, 4)"), { gold: 0, base: 0, full: 0, reduced: false, score: 100000, moves: 4 });
  assert.equal(p.run("Economy.given('m:m2')"), true, 'a round without gold still marks its key');
  assert.equal(p.run('Wallet.st.gold'), 99);
  assert.equal(p.run('Wallet.st.day.mg'), 99);
  // A daily allowance, when switched on, pays a quarter beyond it.
  p.run('ECON.match.dayFull = 120');
  assert.deepEqual(p.json("Economy.onMatch('m3', 1500, 5)"), { gold: 21 + Math.floor(79 * 0.25), base: 100, full: 21, reduced: true, score: 1500, moves: 5 });
});

test('item rewards: pending, then owned; an owned one pays its rarity or the record\'s compensation', () => {
  const p = progressPage();
  assert.deepEqual(p.json("Economy.grant('t:1', { item: 'ball_gem' }, 'test')"), { id: 'ball_gem' });
  assert.equal(p.run("tro.unlocked.ball_gem"), true, 'moved into the trophy record at once');
  assert.deepEqual(p.json('Wallet.st.pend'), []);
  assert.deepEqual(p.json("Economy.grant('t:2', { item: 'ball_gem' }, 'test')"), { gold: 600, dupOf: 'ball_gem' });
  assert.deepEqual(p.json("Economy.grant('t:3', { item: 'ball_gem', dup: { box: 'silver' } }, 'test')"), { box: 'silver', boxes: 1, dupOf: 'ball_gem' });
  // An owned epic item: 250 gold under the reason with "-dup".
  p.run("tro.unlocked.ball_planet = true");
  assert.deepEqual(p.json("Economy.grant('t:4', { item: 'ball_planet' }, 'streak')"), { gold: 250, dupOf: 'ball_planet' });
  assert.equal(p.run('Wallet.st.log.at(-1).why'), 'streak-dup');
  // Several boxes at once; gold and box together.
  assert.deepEqual(p.json("Economy.grant('t:5', { gold: 10, box: 'bronze', n: 3 })"), { gold: 10, box: 'bronze', boxes: 3 });
  assert.equal(p.run("Wallet.count('bronze')"), 3);
  assert.equal(p.run('Wallet.count()'), 4);
  const ids = p.json('Wallet.st.boxes.map((b) => b.id)');
  assert.equal(new Set(ids).size, 4);
  for (const id of ids) assert.match(id, /^[0-9a-z]+-\d+-[0-9a-z]{4}$/);
});

test('the special reward: the first special item neither owned nor pending, else a silver box', () => {
  const p = progressPage();
  p.run("tro.unlocked['pal:golden'] = true; Wallet.st.pend.push('badge_sun')");
  assert.deepEqual(p.json("Economy.grant('login:d7', { special: 1 }, 'login')"), { id: 'badge_rocket' });
  assert.deepEqual(p.json("Economy.grant('login:d14', { special: 1 }, 'login')"), { box: 'silver', boxes: 1 });
  assert.equal(p.run('tro.unlocked.badge_sun && tro.unlocked.badge_rocket'), true);
});

test('pools grow in their written order: base pools, sets, fixed rarities, extras; each id once', () => {
  // The interface themes as their owner tells progression of them (the pools take them in anew).
  const themes = "[{ id: 'light', free: true, rar: 'common' }, { id: 'auto', free: true, auto: true }, { id: 'lavender', price: 1200, rar: 'rare' }, { id: 'gold', price: 5000, rar: 'legend' }]";
  const p = progressPage({ before: `progLooksAdd({ uiThemes: () => ${themes} }); econBuildPools();` });
  const before = p.json('BOX_ITEMS');
  assert.equal(before.common[0], 'pal:icecream');
  assert.equal(before.legend.at(-1), 'ui:gold');
  assert.ok(before.rare.includes('ui:lavender') && !p.json('BOX_POOL').includes('ui:light'));
  // A set registers its parts: the palette keeps the rarity it has, the rest take the set's; an
  // exclusive set's parts stay out until the extras join (legend, by their rarity).
  p.run(`Economy.register([
    { id: 'pal:th_fruit', rar: 'rare', keep: true }, { id: 'bg_fruit', rar: 'rare', keep: false }, { id: 'ring_fruit', rar: 'rare' },
    { id: 'pal:t_burger', rar: 'epic', keep: true }, { id: 'bg_burger', rar: 'epic' }, { id: 'ball_gem', rar: 'common' },
    { id: 'pal:sunset', rar: 'legend', keep: true }, { id: 'pal:streak', rar: 'legend', keep: true, pool: false },
    { id: 'bg_champ', rar: 'legend', pool: false },
  ])`);
  const r = p.json("['pal:th_fruit', 'bg_fruit', 'pal:t_burger', 'ball_gem', 'pal:sunset', 'pal:streak', 'bg_champ', 'ui:gold', 'ball_pearl', 'pal:unknown', 'zz'].map(rarityOf)");
  assert.deepEqual(r, ['common', 'rare', 'epic', 'common', 'rare', 'legend', 'legend', 'legend', 'common', 'rare', 'common']);
  const pools = p.json('BOX_ITEMS');
  const all = p.json('BOX_POOL');
  assert.equal(all.length, new Set(all).size, 'each id once');
  assert.deepEqual(Object.values(pools).flat().sort(), all.slice().sort());
  const where = (id) => Object.keys(pools).filter((k) => pools[k].includes(id));
  assert.deepEqual(['pal:th_fruit', 'bg_fruit', 'pal:t_burger', 'ball_gem', 'pal:sunset', 'pal:streak', 'bg_champ', 'ball_pearl', 'aura_zuvra'].map(where),
    [['common'], ['rare'], ['epic'], ['legend'], ['legend'], ['legend'], ['legend'], ['common'], ['legend']]);
  // Sets come after the written pools and before the extras.
  assert.ok(pools.rare.indexOf('bg_fruit') > pools.rare.indexOf('pal:th_faces'));
  assert.ok(pools.rare.indexOf('bg_fruit') < pools.rare.indexOf('ring_dotted'));
  assert.ok(pools.legend.indexOf('pal:sunset') < pools.legend.indexOf('pal:streak'), 'pooled sets first, exclusive parts with the extras');
  // A second registration call keeps the order as if all had come at once.
  p.run("Economy.register({ id: 'bg_late', rar: 'common' })");
  const c = p.json('BOX_ITEMS.common');
  assert.ok(c.indexOf('bg_late') < c.indexOf('ball_pearl') && c.indexOf('bg_late') > c.indexOf('pal:th_garden'));
});

test('box rolls follow the odds over many openings, skip used-up rarities, and pay by the rolled rarity', () => {
  const p = progressPage();
  seedRandom(p, 99);
  // Gold box: epic 75, legend 25, without opening (no item is taken).
  const counts = p.json(`(() => { const c = { epic: 0, legend: 0 }; for (let i = 0; i < 8000; i++) c[Economy.roll('gold').tier]++; return c; })()`);
  assert.ok(Math.abs(counts.epic / 8000 - 0.75) < 0.02, JSON.stringify(counts));
  const legend = p.json(`(() => { const c = { epic: 0, legend: 0 }; for (let i = 0; i < 8000; i++) c[Economy.roll('legend').tier]++; return c; })()`);
  assert.ok(Math.abs(legend.legend / 8000 - 0.6) < 0.02, JSON.stringify(legend));
  // Items of a rarity come with equal chance.
  const spread = p.json(`(() => { const c = {}; for (let i = 0; i < 10000; i++) { const r = Economy.roll('bronze'); c[r.id] = (c[r.id] || 0) + 1; } return c; })()`);
  const n = p.run('BOX_ITEMS.common.length');
  assert.equal(Object.keys(spread).length, n);
  for (const v of Object.values(spread)) assert.ok(Math.abs(v / 10000 - 1 / n) < 0.35 / n, JSON.stringify(spread));

  // Every legend item owned or pending: a gold box yields epic items only.
  p.run("const L = BOX_ITEMS.legend; L.forEach((id, i) => { if (i % 2) tro.unlocked[id] = true; else Wallet.st.pend.push(id); })");
  assert.equal(p.run(`(() => { for (let i = 0; i < 300; i++) if (Economy.roll('gold').tier !== 'epic') return false; return true; })()`), true);
  assert.equal(p.run("Economy.boxLeft('gold')"), p.run("Economy.free('epic').length"));
  p.run('Wallet.flushPend()');

  // Every epic and legend item owned: opening still works, pays the rolled rarity's compensation.
  p.run("BOX_ITEMS.epic.forEach((id) => { tro.unlocked[id] = true; })");
  assert.equal(p.run("Economy.boxLeft('gold')"), 0);
  p.run("Economy.grant('t:boxes', { box: 'gold', n: 40 })");
  const res = p.json(`(() => { const out = []; for (const b of Wallet.st.boxes.slice()) out.push(Economy.open(b.id)); return out; })()`);
  const g0 = 0;
  for (const r of res) {
    assert.equal(r.dup, true);
    assert.equal(r.gold, r.tier === 'epic' ? 250 : 600);
    assert.equal(r.type, 'gold');
  }
  assert.equal(p.run('Wallet.st.gold'), g0 + res.reduce((s, r) => s + r.gold, 0));
  assert.equal(p.run('Wallet.st.opened.length'), 30);
  assert.equal(p.run('Wallet.st.opens'), 40);
  assert.equal(p.run("Economy.open('no-such-box')"), null);
});

test('the two compensation paths stay apart: open pays by its roll, apply by the item\'s own rarity', () => {
  const p = progressPage();
  // An id pooled as common whose own rarity is legend (a fixed rarity set later).
  p.run("BOX_ITEMS.common.length = 0; BOX_ITEMS.common.push('badge_heart'); ITEM_RARITY.badge_heart = 'legend'; tro.unlocked.badge_heart = true");
  p.run("Economy.grant('t:b', { box: 'bronze' })");
  const r = p.json('Economy.open(Wallet.st.boxes[0].id)');
  assert.deepEqual([r.id, r.tier, r.dup, r.gold], ['badge_heart', 'common', true, 40]);
  assert.deepEqual(p.json("Economy.grant('t:i', { item: 'badge_heart' })"), { gold: 600, dupOf: 'badge_heart' });
});

test('opening a box with a free item puts it into the trophy record and logs it', () => {
  const p = progressPage();
  seedRandom(p, 3);
  p.run("Economy.grant('t:b', { box: 'silver' })");
  const id = p.run('Wallet.st.boxes[0].id');
  const r = p.json(`Economy.open('${id}')`);
  assert.equal(r.dup, false);
  assert.equal(r.tier, 'rare');
  assert.equal(r.box, id);
  assert.equal(p.run(`tro.unlocked['${r.id}']`), true);
  assert.deepEqual(p.json('Wallet.st.log.at(-1)').item, r.id);
  assert.equal(p.json('Wallet.st.log.at(-1)').why, 'open:silver');
  assert.equal(p.run('Wallet.count()'), 0);
});

test('buying: shop boxes only, with enough gold', () => {
  const p = progressPage();
  assert.equal(p.run("Economy.buy('bronze')"), null);
  p.run("Economy.grant('t:g', { gold: 1300 })");
  assert.equal(p.run("Economy.buy('legend')"), null);
  assert.equal(p.run("Economy.buy('nope')"), null);
  assert.match(p.run("Economy.buy('gold')"), /-\d+-/);
  assert.equal(p.run("Economy.buy('gold')"), null);
  assert.deepEqual(p.json('[Wallet.st.gold, Wallet.st.spent, Wallet.st.earned, Wallet.st.boxes[0].src, Wallet.st.log.at(-1).gold]'), [100, 1200, 1300, 'buy', -1200]);
});

test('loading the wallet: format 1, damaged fields, unreadable text', () => {
  const now = Date.now();
  let page;
  const load = (raw) => {
    page = progressPage({ storage: makeStorage({ 'zuvra.wallet': typeof raw === 'string' ? raw : JSON.stringify(raw) }) });
    return page.json('Wallet.st');
  };
  let w = load({ v: 1, stars: 120, earned: 300, boxes: 2, opened: 7 });
  assert.deepEqual([w.gold, w.earned, w.opens, w.spent], [240, 600, 7, 0]);
  assert.deepEqual(w.boxes.map((b) => [b.id, b.type, b.src]), [['v1-0', 'bronze', 'eski kutu'], ['v1-1', 'bronze', 'eski kutu']]);
  assert.ok(w.migrated >= now && w.boxes[0].t === w.migrated);
  // A damaged box count: its whole part, at most 1,000.
  assert.equal(load({ v: 1, stars: 1, boxes: 3.9 }).boxes.length, 3);
  assert.equal(load({ v: 1, stars: 1, boxes: 1e12 }).boxes.length, 1000);
  assert.equal(load({ v: 1, stars: -4, boxes: -2, earned: 'x' }).gold, 0);

  w = load({ v: 2, gold: -7.5, earned: '5', spent: 3, boxes: [{ id: 'a', type: 'gold' }, { type: 'gold' }, { id: 'b', type: 'tin' }, null],
    opened: {}, done: [], day: 4, pend: ['x', 3], seen: 'y', log: Array.from({ length: 70 }, (_, i) => ({ t: i })), seq: 4 });
  assert.deepEqual([w.gold, w.earned, w.spent, w.seq], [0, 0, 3, 4]);
  assert.deepEqual(w.boxes.map((b) => b.id), ['a']);
  assert.deepEqual([w.opened, w.done, w.day, w.pend, w.seen], [[], {}, { d: '', mg: 0 }, [], {}]);
  assert.deepEqual([w.log.length, w.log[0].t], [60, 10]);
  assert.equal(page.run('tro.unlocked.x'), true, 'the good pending id moved into the trophy record at start-up');
  assert.equal(load({ v: 2, gold: 12.9 }).gold, 12);
  for (const bad of ['{bad', '[]', '"x"', JSON.stringify({ v: 3, gold: 500 })]) {
    w = load(bad);
    assert.deepEqual([w.v, w.gold, w.boxes], [2, 0, []], bad);
  }
});

test('admin wallet: gold shows as "∞" and tops up; ending restores the gold of before', () => {
  const p = progressPage();
  p.run("Economy.grant('t:g', { gold: 700 })");
  p.run('econSetAdmin(true)');
  assert.deepEqual(p.json('[Wallet.st.gold, Wallet.st.admin, adminAll, goldShow(5)]'), [999999999, { real: 700 }, true, '∞']);
  assert.equal(p.run("goldShow(BOXES.gold.price, 'price')"), '1.200', 'prices never read as infinite');
  assert.match(p.run("Economy.buy('gold')"), /-/);
  assert.equal(p.run('Wallet.st.gold'), 999999999);
  assert.equal(p.run("owned('pal:th_neon')"), true, 'every palette counts as owned');
  p.run('econSetAdmin(false)');
  assert.deepEqual(p.json('[Wallet.st.gold, Wallet.st.admin === undefined, adminAll, goldShow(1200)]'), [700, true, false, '1.200']);
});

test('a stored admin entry ends at start-up without a back-end, and holds with one', () => {
  const rec = JSON.stringify({ v: 2, gold: 999999999, admin: { real: 350 } });
  const off = makeStorage({ 'zuvra.wallet': rec });
  const p = progressPage({ storage: off, before: "window.ZUVRA_CLOUD = { url: '', key: '' }" });
  assert.deepEqual(p.json('[Wallet.st.gold, Wallet.st.admin === undefined, adminAll]'), [350, true, false]);
  assert.equal(stored(off).admin, undefined);
  assert.equal(stored(off).gold, 350);

  const on = makeStorage({ 'zuvra.wallet': rec });
  const q = progressPage({ storage: on });
  assert.deepEqual(q.json('[Wallet.st.gold, Wallet.st.admin, adminAll]'), [999999999, { real: 350 }, true]);
});

test('the admin check asks the back-end once per user and follows its answer', async () => {
  const p = progressPage({ before: 'globalThis.__answers = []' });
  p.run(`globalThis.Bridge = { enabled: true, signed: true, user: { id: 'u1' }, calls: 0,
    isAdmin() { this.calls++; return __answers.length ? __answers.shift() : Promise.resolve(false); } }`);
  p.run("Economy.grant('t:g', { gold: 80 }); __answers.push(Promise.resolve(true)); checkAdmin()");
  await new Promise((r) => setTimeout(r, 10));
  assert.deepEqual(p.json('[Wallet.st.gold, !!Wallet.st.admin, Bridge.calls]'), [999999999, true, 1]);
  p.run('checkAdmin()');
  assert.equal(p.run('Bridge.calls'), 1, 'same user: no second question');
  // A failed call forgets the id, so the next change asks again; signing out ends the mode.
  p.run("Bridge.user = { id: 'u2' }; __answers.push(Promise.reject(new Error('net'))); checkAdmin()");
  await new Promise((r) => setTimeout(r, 10));
  assert.deepEqual(p.json('[!!Wallet.st.admin, adminCheckedId]'), [true, null]);
  p.run('Bridge.signed = false; checkAdmin()');
  assert.deepEqual(p.json('[Wallet.st.gold, !!Wallet.st.admin]'), [80, false]);
});

test('ownership: trophy record, themes and palettes through their owners when present', () => {
  const p = progressPage();
  p.run("tro.unlocked.ball_neon = true; tro.unlocked['ui:sand'] = true");
  assert.deepEqual(p.json("['ball_neon', 'ball_gem', 'ui:sand', 'pal:th_fruit'].map(owned)"), [true, false, true, false]);
  p.run("progLooksAdd({ uiOpen: (id) => id === 'light' }); globalThis.rewardOpen = (id) => id === 'pal:sunset'");
  assert.deepEqual(p.json("['ui:sand', 'ui:light', 'pal:sunset', 'pal:sea'].map(owned)"), [false, true, true, false]);
});

test('two tabs on one storage: a key pays once, and each payment or purchase adds to what the other stored', () => {
  // No storage events here: only the stored ledger keeps tab B from paying again.
  const storage = makeStorage({ 'zuvra.wallet': JSON.stringify({ v: 2, gold: 300 }) });
  const a = progressPage({ storage });
  const b = progressPage({ storage });
  assert.deepEqual(a.json("Economy.grant('login:2026-03-10', { gold: 40 }, 'login')"), { gold: 40 });
  assert.equal(b.run("Economy.grant('login:2026-03-10', { gold: 40 }, 'login')"), null, 'paid in the other tab');
  assert.equal(b.run('Wallet.st.gold'), 340, 'and the other tab\'s wallet taken');
  assert.equal(typeof b.run("Economy.buy('bronze')"), 'string');
  // A pays another key and opens nothing of B's: B's purchase stays.
  assert.deepEqual(a.json("Economy.onMatch('m1', 1500, 9)"), { gold: 100, base: 100, full: 100, reduced: false, score: 1500, moves: 9 });
  const w = stored(storage);
  assert.equal(w.gold, 300 + 40 - 250 + 100);
  assert.deepEqual(w.boxes.map((x) => [x.type, x.src]), [['bronze', 'buy']]);
  assert.deepEqual(Object.keys(w.done).sort(), ['login:2026-03-10', 'm:m1']);
  // A box bought in one tab is opened in the other once.
  const id = w.boxes[0].id;
  assert.equal(a.json(`Economy.open(${JSON.stringify(id)})`).box, id);
  assert.equal(b.run(`Economy.open(${JSON.stringify(id)})`), null);

  // A write that fails (full storage) is no change of another tab's: what this tab holds stays.
  const full = makeStorage();
  const c = progressPage({ storage: full });
  full.failing = true;
  full.failOn = new Set(['setItem']);
  c.run('Wallet.st.gold += 12; Wallet.save()');
  assert.equal(c.run('Wallet.sync()'), false);
  assert.equal(c.run('Wallet.st.gold'), 12);
  // A payment the device refused is not made at all, here either: the wallet is read again.
  assert.equal(c.run("Economy.grant('x:1', { gold: 5 })"), null);
  assert.deepEqual(c.json('[Wallet.st.gold, Economy.given("x:1"), Economy.refused]'), [0, false, true]);
});

// The device refuses part of an operation: the wallet's write (a full storage, a tiny quota left),
// the trophy record's write only, or every write. Each operation lands whole or not at all, and
// this page then holds what the device holds.
test('a box opening, a purchase and a paid item land whole or not at all when the device refuses a write', () => {
  const refusals = [
    ['the wallet (storage nearly full)', true, (s) => { s.quota = s.used() + 60; }],
    ['the trophy record only', false, (s) => { s.refuse = (k) => k === 'zuvra.trophy'; }],
    ['every write', true, (s) => { s.failing = true; s.failOn = new Set(['setItem']); }],
  ];
  for (const [name, walletRefused, refuse] of refusals) {
    const storage = makeStorage({ 'zuvra.wallet': JSON.stringify({ v: 2, gold: 600 }) });
    let p = progressPage({ storage });
    seedRandom(p, 3);
    p.run("Economy.grant('t:b', { box: 'silver' })");
    const box = p.run('Wallet.st.boxes[0].id');
    const opened = p.json('Object.keys(tro.unlocked).length');
    const held = (q) => q.json(`[Wallet.count(), Wallet.st.pend.length, Object.keys(tro.unlocked).length, Wallet.st.gold]`);
    const before = { wallet: storage.getItem('zuvra.wallet'), tro: storage.getItem('zuvra.trophy') };
    refuse(storage);

    assert.equal(p.run(`Economy.open('${box}')`), null, name);
    assert.equal(p.run('Economy.refused'), true, name);
    assert.deepEqual([storage.getItem('zuvra.wallet'), storage.getItem('zuvra.trophy')], [before.wallet, before.tro], name);
    assert.deepEqual(held(p), [1, 0, opened, 600], `${name}: this page shows what is stored`);
    // An item paid by a grant moves into the trophy record the same way.
    assert.equal(p.run("Economy.grant('t:item', { item: 'ball_neon' })"), null, name);
    assert.deepEqual([p.run("Economy.given('t:item')"), p.run("owned('ball_neon') || Wallet.st.pend.includes('ball_neon')")], [false, false], name);
    // The price and the box are one write: refused with the wallet's.
    assert.equal(p.run("Economy.buy('bronze') === null"), walletRefused, name);
    assert.equal(p.run('Economy.refused'), walletRefused, name);
    assert.deepEqual(held(p), walletRefused ? [1, 0, opened, 600] : [2, 0, opened, 350], name);

    // The next start finds what this page showed; with room again the same opening lands whole.
    storage.quota = null;
    storage.refuse = null;
    storage.failing = false;
    p = progressPage({ storage });
    assert.deepEqual(held(p), walletRefused ? [1, 0, opened, 600] : [2, 0, opened, 350], `${name}: after a reload`);
    const r = p.json(`Economy.open('${box}')`);
    assert.equal(p.run('Economy.refused'), false);
    p = progressPage({ storage });
    assert.deepEqual(p.json(`[Wallet.st.boxes.some((b) => b.id === '${box}'), Wallet.st.pend.length, tro.unlocked['${r.id}'] === true]`), [false, 0, true], name);
  }
});

test('items won leave the wallet only once the trophy record holding them is stored', () => {
  const storage = makeStorage({ 'zuvra.wallet': JSON.stringify({ v: 2, gold: 0, pend: ['ball_neon'] }) });
  storage.refuse = (k) => k === 'zuvra.trophy';
  let p = progressPage({ storage });
  // Start-up flushed the pending item; the trophy record was refused, so the wallet still holds it.
  assert.deepEqual(JSON.parse(storage.getItem('zuvra.wallet')).pend, ['ball_neon']);
  assert.equal(storage.getItem('zuvra.trophy'), null);
  storage.refuse = null;
  p = progressPage({ storage });
  assert.deepEqual([JSON.parse(storage.getItem('zuvra.wallet')).pend, JSON.parse(storage.getItem('zuvra.trophy')).unlocked.ball_neon], [[], true]);
  assert.equal(p.run('owned("ball_neon")'), true);
});
