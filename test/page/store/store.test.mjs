import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as acorn from 'acorn';
import { loadPage, makeStorage, testPage, pageScripts } from '../../lib/page-vm.mjs';

// `bridge`: a stand-in of the cloud copy, whose touch hears the store's changes as the cloud's
// does (store.onChange); errors its hearer reports are collected in `errors`.
function page({ storage = makeStorage(), bridge, errors = [] } = {}) {
  const p = loadPage({ scripts: ['settings'], storage, globals: { console: { ...console, error: (...a) => errors.push(a) } } });
  if (bridge && typeof bridge.touch === 'function') {
    p.context.__hear = () => bridge.touch();
    p.run('store.onChange(() => __hear())');
  }
  return p;
}

test('store.get gives the stored text, or null when absent or when storage fails', () => {
  const storage = makeStorage({ 'zuvra.a': 'x', 'zuvra.e': '' });
  const p = page({ storage });
  assert.deepEqual(p.json('[store.get("zuvra.a"), store.get("zuvra.e"), store.get("zuvra.none")]'), ['x', '', null]);
  storage.failing = true;
  assert.equal(p.run('store.get("zuvra.a")'), null);
});

test('store.set writes, then marks progress as changed for any key', () => {
  let touched = 0;
  const storage = makeStorage();
  const p = page({ storage, bridge: { touch: () => { touched += 1; } } });
  p.run('store.set("zuvra.a", "1"); store.set("zuvrad.x", "2"); store.set("other", "3")');
  assert.deepEqual(storage.dump(), { 'zuvra.a': '1', 'zuvrad.x': '2', other: '3' });
  assert.equal(touched, 3);
  // A refused write is reported to the caller, never thrown, and still counts as a change.
  storage.failing = true;
  storage.failOn = new Set(['setItem']);
  assert.equal(p.run('store.set("zuvra.b", "4")'), false);
  assert.equal(touched, 4);
  assert.equal(p.run('store.get("zuvra.a")'), '1');
});

test('store.set works without a change hearer, and when the hearer throws (reported, never thrown at the writer)', () => {
  for (const bridge of [undefined, null, {}, { touch: 5 }, { touch() { throw new Error('offline'); } }]) {
    const storage = makeStorage();
    const errors = [];
    const p = page({ storage, bridge, errors });
    assert.doesNotThrow(() => p.run('store.set("zuvra.k", "v")'), String(bridge));
    assert.equal(storage.getItem('zuvra.k'), 'v');
    assert.equal(errors.length, bridge && typeof bridge.touch === 'function' ? 1 : 0);
  }
});

test('profile writes and removals mark progress; local ones never do', () => {
  let touched = 0;
  const storage = makeStorage({ 'zuvra.gone': 'x', 'zuvrad.gone': 'y' });
  const p = page({ storage, bridge: { touch: () => { touched += 1; } } });
  const cases = [
    ['store.set("zuvra.a", "1")', 1],
    ['store.setJson("zuvra.j", { n: 1 })', 1],
    ['store.remove("zuvra.gone")', 1],
    ['store.local.set("zuvrad.a", "2")', 0],
    ['store.local.setJson("zuvrad.j", [1])', 0],
    ['store.local.remove("zuvrad.gone")', 0],
  ];
  for (const [code, marks] of cases) {
    const before = touched;
    p.run(code);
    assert.equal(touched - before, marks, code);
  }
  assert.deepEqual(storage.dump(), { 'zuvra.a': '1', 'zuvra.j': '{"n":1}', 'zuvrad.a': '2', 'zuvrad.j': '[1]' });
});

test('json reads give the parsed record, or null when absent, unreadable or failing', () => {
  const storage = makeStorage({ ok: '{"a":[1,2]}', num: '7', bad: '{oops', empty: '' });
  const p = page({ storage });
  for (const side of ['store', 'store.local']) {
    assert.deepEqual(p.json(`["ok", "num", "bad", "empty", "none"].map((k) => ${side}.json(k))`), [{ a: [1, 2] }, 7, null, null, null], side);
  }
  storage.failing = true;
  assert.equal(p.run('store.json("ok")'), null);
});

test('local writes tell whether they held; a failing storage never throws', () => {
  const storage = makeStorage({ k: 'v' });
  const p = page({ storage });
  assert.deepEqual(p.json('[store.local.set("a", "1"), store.local.remove("a"), store.local.setJson("b", {})]'), [true, true, true]);
  storage.failing = true;
  for (const code of ['store.local.set("a", "1")', 'store.local.remove("k")', 'store.local.setJson("b", 1)']) {
    assert.equal(p.run(code), false, code);
  }
  for (const code of ['store.set("a", "1")', 'store.remove("k")', 'store.setJson("b", 1)', 'store.local.get("k")']) {
    assert.doesNotThrow(() => p.run(code), code);
  }
  assert.deepEqual(p.json('store.keys()'), []);
  storage.failing = false;
  assert.deepEqual(storage.dump(), { k: 'v', b: '{}' });
});

test('keys lists every key as a copy that survives removals while walking it', () => {
  const storage = makeStorage({ 'zuvra.a': '1', 'zuvrad.b': '2', other: '3' });
  const p = page({ storage });
  assert.deepEqual(p.json('store.keys().sort()'), ['other', 'zuvra.a', 'zuvrad.b']);
  p.run('for (const k of store.keys()) store.local.remove(k)');
  assert.deepEqual(storage.dump(), {});
});

test('the storage owner is the first page file of the document', () => {
  const { names } = testPage();
  assert.equal(names.store, 'page/store/store.js');
  // The settings and the dictionary are data; the first script built from page files opens with it.
  const first = acorn.parse(pageScripts().i18n, { ecmaVersion: 'latest', sourceType: 'script' }).body[0];
  assert.equal(first.type, 'VariableDeclaration');
  assert.equal(first.declarations[0].id.name, 'store');
});

// An operation on several records through store.whole: its writes are staged and stored when it
// returns, those that shrink or remove first, so that on a nearly full storage what fits is kept.
test('an operation lands whole or not at all: a refused write puts back every record it wrote', () => {
  const storage = makeStorage({ 'zuvra.a': 'x'.repeat(10), 'zuvra.b': 'y', 'zuvra.gone': 'g' });
  storage.quota = storage.used() + 6;
  const p = page({ storage });
  const before = storage.dump();
  const run = `store.whole(() => {
    globalThis.said = [store.set('zuvra.a', 'x'), store.set('zuvra.b', 'y'.repeat(10)), store.remove('zuvra.gone'),
      store.set('zuvra.new', 'n'), store.set('zuvra.c', 'z'.repeat(40)), store.set('zuvra.late', '1')];
    globalThis.seen = [store.get('zuvra.b'), store.get('zuvra.gone'), store.json('zuvra.late'), store.keys().sort()];
  })`;
  const r = p.json(run);
  assert.deepEqual(p.json('said'), [true, true, true, true, true, true], 'staged: the operation answers');
  // Inside it, its own writes read back as written; nothing was stored yet.
  assert.deepEqual(p.json('seen'), ['y'.repeat(10), null, 1, ['zuvra.a', 'zuvra.b', 'zuvra.c', 'zuvra.late', 'zuvra.new']]);
  assert.equal(r.ok, false);
  assert.deepEqual(r.keys.sort(), ['zuvra.a', 'zuvra.b', 'zuvra.c', 'zuvra.gone', 'zuvra.late', 'zuvra.new']);
  // What had been stored when the 40 characters were refused went back: the grown records first,
  // so that the shrunk one found its room again.
  assert.deepEqual(storage.dump(), before);
  assert.equal(storage.writes.some(([k]) => k === 'zuvra.c'), false);

  // With room, the same operation lands, and an operation inside it is part of it.
  storage.quota = null;
  assert.deepEqual(p.json("store.whole(() => { store.set('zuvra.a', '1'); globalThis.inner = store.whole(() => store.set('zuvra.b', '2')); })"), { ok: true, keys: [] });
  assert.deepEqual(p.json('inner'), { ok: true, keys: [] });
  assert.deepEqual([storage.getItem('zuvra.a'), storage.getItem('zuvra.b')], ['1', '2']);
});

// A settlement on a device with no room left: its records grow, and the saved round it clears
// frees more than they take. Stored in the order written, the first growth is refused.
test('on a full storage an operation that frees more than it grows lands, in any order of its writes', () => {
  const seed = { 'zuvra.match': 'm'.repeat(120), 'zuvra.life': 'l', 'zuvra.trophy': 't'.repeat(30) };
  for (const order of ['grow first', 'free first']) {
    const storage = makeStorage(seed);
    storage.quota = storage.used();
    const p = page({ storage });
    const steps = ["store.set('zuvra.life', 'l'.repeat(60))", "store.set('zuvra.trophy', 't'.repeat(40))", "store.set('zuvra.daily', 'd')", "store.set('zuvra.match', '')"];
    if (order === 'free first') steps.reverse();
    assert.deepEqual(p.json(`store.whole(() => { ${steps.join('; ')}; })`), { ok: true, keys: [] }, order);
    assert.deepEqual(storage.dump(), { 'zuvra.match': '', 'zuvra.life': 'l'.repeat(60), 'zuvra.trophy': 't'.repeat(40), 'zuvra.daily': 'd' }, order);
    assert.equal(storage.writes[0][0], 'zuvra.match', `${order}: the freeing write goes first`);
  }
  // One that grows more than it frees is refused whole, and the device is told once.
  const storage = makeStorage(seed);
  storage.quota = storage.used();
  const p = page({ storage });
  p.run('globalThis.told = 0; store.onRefused(() => { told++; })');
  const r = p.json("store.whole(() => { store.set('zuvra.life', 'l'.repeat(200)); store.set('zuvra.match', ''); })");
  assert.deepEqual([r.ok, r.keys.sort(), p.run('told')], [false, ['zuvra.life', 'zuvra.match'], 1]);
  assert.deepEqual(storage.dump(), seed);
});

test('an inner operation is part of the outer one; a throw stores nothing and passes on', () => {
  const storage = makeStorage({ 'zuvra.a': 'a0', 'zuvra.b': 'b0' });
  storage.refuse = (k) => k === 'zuvra.b';
  const p = page({ storage });
  const r = p.json(`store.whole(() => {
    store.set('zuvra.a', 'a1');
    globalThis.inner = store.whole(() => store.set('zuvra.b', 'b1'));
    globalThis.afterInner = store.set('zuvra.c', 'c1');
  })`);
  // The inner one cannot know yet: the outer one's answer tells for both.
  assert.deepEqual([p.json('inner.ok'), p.json('afterInner'), r.ok], [true, true, false]);
  assert.deepEqual(storage.dump(), { 'zuvra.a': 'a0', 'zuvra.b': 'b0' });

  storage.refuse = null;
  const writes = storage.writes.length;
  assert.throws(() => p.run("store.whole(() => { store.set('zuvra.a', 'a2'); store.remove('zuvra.b'); throw new Error('bug'); })"), /bug/);
  assert.deepEqual(storage.dump(), { 'zuvra.a': 'a0', 'zuvra.b': 'b0' });
  assert.equal(storage.writes.length, writes, 'nothing of it was tried');
  // The store is out of the operation: a plain write lands at once again.
  assert.equal(p.run("store.set('zuvra.a', 'a3'); localStorage.getItem('zuvra.a')"), 'a3');
});

test('what an operation promises the player runs once it has landed, never when it was put back or called off', () => {
  const storage = makeStorage({ 'zuvra.a': 'a0' });
  const errors = [];
  const p = loadPage({ scripts: ['settings'], storage, globals: { console: { error: (...a) => errors.push(a.map(String).join(' ')), warn() {}, log() {} } } });
  p.run(`globalThis.ran = [];
    globalThis.r1 = store.whole(() => {
      store.set('zuvra.a', 'a1');
      store.onLanded(() => ran.push('toast:' + localStorage.getItem('zuvra.a')));
      store.onLanded(() => { throw new Error('broken toast'); });
      store.onLanded(() => ran.push('sound'));
      ran.push('inside');
    });`);
  assert.deepEqual(p.json('[ran, r1.ok]'), [['inside', 'toast:a1', 'sound'], true], 'after the writes are stored, each on its own');
  assert.equal(errors.length, 1);
  assert.match(errors[0], /broken toast/);

  storage.refuse = (k) => k === 'zuvra.a';
  p.run("ran.length = 0; globalThis.r2 = store.whole(() => { store.set('zuvra.a', 'a2'); store.onLanded(() => ran.push('toast')); })");
  assert.deepEqual(p.json('[ran, r2.ok]'), [[], false], 'put back: nothing of it is said');
  storage.refuse = null;
  // Called off by the operation itself: nothing stored, nothing said, and the device was not the cause.
  p.run("globalThis.r3 = store.whole(() => { store.set('zuvra.a', 'a3'); store.onLanded(() => ran.push('toast')); store.cancel(); })");
  assert.deepEqual(p.json('[ran, r3, localStorage.getItem("zuvra.a")]'), [[], { ok: false, keys: ['zuvra.a'] }, 'a1']);
  // Outside an operation it runs at once, and a cancel there does nothing.
  p.run("store.cancel(); store.onLanded(() => ran.push('now'))");
  assert.deepEqual(p.json('ran'), ['now']);
  assert.equal(p.run("store.set('zuvra.a', 'a4'); localStorage.getItem('zuvra.a')"), 'a4');
});

test('the first refused profile write is told once; a copy kept only when it fits is not; a failing hearer is reported', () => {
  const storage = makeStorage();
  const errors = [];
  const p = page({ storage, errors });
  p.run("globalThis.told = 0; store.onRefused(() => { told++; }); store.onRefused(() => { throw new Error('listener'); })");
  storage.failing = true;
  storage.failOn = new Set(['setItem']);
  assert.equal(p.run("store.local.ifRoom('zuvrabak', 'big copy')"), false);
  assert.deepEqual(p.json('[told, store.refused]'), [0, false]);
  assert.equal(p.run("store.setJson('zuvra.wallet', { gold: 1 })"), false);
  assert.equal(p.run("store.set('zuvra.life', '{}'); store.whole(() => store.set('zuvra.x', '1')).ok"), false);
  assert.deepEqual(p.json('[told, store.refused]'), [1, true]);
  // The throwing hearer left the other hearing, and its fault is an error.
  assert.deepEqual(errors.map((a) => [a[0], a[1] && a[1].message]), [['store: refusal hearer:', 'listener']]);
  // A listener that comes later hears of it at once; one that throws then is reported too.
  p.run('store.onRefused(() => { told += 10; })');
  assert.equal(p.run('told'), 11);
  p.run("store.onRefused(() => { throw new Error('late'); })");
  assert.deepEqual(errors.slice(1).map((a) => a[1] && a[1].message), ['late']);
});

test('the key families: a profile\'s own keys and its progress, the device\'s settings apart', () => {
  const p = page();
  const cases = [
    // [key, moves with the profile, goes up with its progress]
    ['zuvra.trophy', true, true],
    ['zuvra.best4.abc', true, true],
    ['zuvra.__sess', true, false],
    ['zuvra.audio', false, false],
    ['zuvra.vib', false, false],
    ['zuvra.upd', false, false],
    ['zuvra.audio.old', true, true],
    ['zuvrad.lang', false, false],
    ['zuvrap.list', false, false],
    ['zuvralog.q', false, false],
    ['zuvrabak', false, false],
    [null, false, false],
    [7, false, false],
  ];
  for (const [key, own, progress] of cases) {
    assert.deepEqual(p.json(`[store.isOwn(${JSON.stringify(key)}), store.isProgress(${JSON.stringify(key)})]`), [own, progress], String(key));
  }
});

test('once held, profile writes are not made and an operation lands nothing, untold; local writes go on', () => {
  const storage = makeStorage({ 'zuvra.a': '1' });
  const p = page({ storage });
  p.run('store.hold()');
  assert.deepEqual(p.json('[store.set("zuvra.a", "2"), store.remove("zuvra.a"), store.setJson("zuvra.b", {})]'), [false, false, false]);
  assert.deepEqual(p.json('store.whole(() => { store.set("zuvra.c", "3"); })'), { ok: false, keys: [] });
  assert.equal(p.run('store.refused'), false, 'no word of a full device');
  assert.equal(p.run('store.local.set("zuvrad.x", "4")'), true);
  assert.deepEqual(storage.dump(), { 'zuvra.a': '1', 'zuvrad.x': '4' });
});

// Whoever writes, the refusal is read in one place: device keys, account records and the profile
// registry (written past the profile wrapper) as much as progress.
test('every way to write reads its refusal: store.refused turns true and the device is told once a visit', () => {
  const cases = [
    ['store.set("zuvra.a", "1")', ['setItem']],
    ['store.setJson("zuvra.a", {})', ['setItem']],
    ['store.remove("zuvra.k")', ['removeItem']],
    ['store.local.set("zuvrad.lang", "tr")', ['setItem']],
    ['store.local.setJson("zuvrap.list", [])', ['setItem']],
    ['store.local.remove("zuvrad.k")', ['removeItem']],
    ['store.whole(() => store.set("zuvra.a", String(Math.random()))).ok', ['setItem']],
  ];
  for (const [code, fails] of cases) {
    const storage = makeStorage({ 'zuvra.k': 'v', 'zuvrad.k': 'v' });
    const p = page({ storage });
    p.run('globalThis.told = []; store.onRefused((text) => told.push(text === undefined ? "-" : text))');
    assert.equal(p.run(code), true, `${code}: writes while the device takes them`);
    assert.deepEqual(p.json('[told, store.refused]'), [[], false], code);
    storage.failing = true;
    storage.failOn = new Set(fails);
    assert.equal(p.run(code), false, code);
    assert.equal(p.run(code), false, code);
    assert.deepEqual(p.json('[told, store.refused]'), [['-'], true], `${code}: told once however often it is refused`);
  }
});

test('a refused write the player asked to keep is told again, in its caller\'s words; a kept one and a held store say nothing', () => {
  const storage = makeStorage();
  const p = page({ storage });
  p.run('globalThis.told = []; store.onRefused((text) => told.push(text === undefined ? "-" : text))');
  assert.deepEqual(p.json('[store.kept(store.local.set("zuvrad.lang", "tr"), "Dil"), store.kept(store.whole(() => store.set("zuvra.a", "1")))]'), [true, true]);
  assert.deepEqual(p.json('told'), []);
  storage.failing = true;
  storage.failOn = new Set(['setItem']);
  // The first refusal of the visit, then the caller's own word for it.
  assert.equal(p.run('store.kept(store.local.set("zuvrad.lang", "en"), "Dil seçimi kaydedilemedi")'), false);
  assert.equal(p.run('store.set("zuvra.b", "2")'), false);
  assert.equal(p.run('store.kept(store.whole(() => store.set("zuvra.a", "2")))'), false);
  assert.equal(p.run('store.kept(store.whole(() => store.set("zuvra.a", "2")), "")'), false);
  assert.deepEqual(p.json('told'), ['-', 'Dil seçimi kaydedilemedi', '-', '-']);
  // Anything but a yes is a no: a missing answer, an operation's refusal.
  for (const answer of ['undefined', 'null', 'false', '{ ok: false, keys: [] }', '"yes"', '1']) {
    assert.equal(p.run(`store.kept(${answer})`), false, answer);
  }
  assert.equal(p.json('told').length, 10);
  // The page is starting again over keys that are not its own: nothing it asked for is said.
  p.run('store.hold(); told.length = 0');
  assert.equal(p.run('store.kept(store.set("zuvra.a", "3"), "x")'), false);
  assert.deepEqual(p.json('told'), []);
});
