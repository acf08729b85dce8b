// The updater's page core: versions, the manifest test, newer and mandatory, formats, the
// settings record, and the backup kept across an install.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';

const SHA = 'a'.repeat(64);

function core({ storage = makeStorage(), lang = 'tr' } = {}) {
  const timers = [];
  const reloads = [];
  const p = loadPage({
    scripts: [],
    files: ['page/update/restore.js', 'page/update/update-core.js'],
    storage,
    globals: {
      APP_VERSION: '4.1.0',
      LANG: lang,
      setTimeout: (fn, ms) => timers.push({ fn, ms }),
    },
  });
  p.run('window.location = { reload() { window.__reloads = (window.__reloads || 0) + 1; } }');
  return { ...p, timers, reloads: () => p.run('window.__reloads || 0') };
}

test('versions compare part by part, a missing or unreadable part counting as 0', () => {
  const p = core();
  const cases = [
    ['4.10', '4.9', 1], ['4.1', '4.1.0', 0], ['4.1.0', '4.1.1', -1], ['', '0', 0], ['', '0.0.1', -1],
    ['5', '4.99.99', 1], ['4.x.1', '4.0.1', 0], ['10.0.0', '9.9.9', 1],
  ];
  for (const [a, b, want] of cases) assert.equal(p.run(`verCmp(${JSON.stringify(a)}, ${JSON.stringify(b)})`), want, `${a} vs ${b}`);
});

test('a manifest is valid only with schema 1 and a full latest entry', () => {
  const p = core();
  const good = { schema: 1, latest: { version: '4.2.0', code: 60, url: 'https://h.test/a.exe', sha256: SHA } };
  const variants = [
    [good, true],
    [{ ...good, schema: '1' }, false],
    [{ ...good, schema: 2 }, false],
    [{ ...good, latest: [] }, false],
    [{ ...good, latest: { ...good.latest, version: 42 } }, false],
    [{ ...good, latest: { ...good.latest, code: 60.5 } }, false],
    [{ ...good, latest: { ...good.latest, code: '60' } }, false],
    [{ ...good, latest: { ...good.latest, url: 'http://h.test/a.exe' } }, false],
    [{ ...good, latest: { ...good.latest, sha256: SHA.toUpperCase() } }, false],
    [{ ...good, latest: { ...good.latest, sha256: SHA.slice(1) } }, false],
    [[good], false],
    [null, false],
  ];
  for (const [m, want] of variants) assert.equal(p.run(`updValid(${JSON.stringify(m)})`), want, JSON.stringify(m));
});

test('newer and mandatory: the build codes decide when the installed one is known', () => {
  const p = core();
  const at = (code, latest) => p.json(`(UPD.code = ${code}, UPD.man = { schema: 1, latest: ${JSON.stringify(latest)} }, [updNewer(), updMandatory()])`);
  assert.deepEqual(at(50, { version: '9.0.0', code: 50 }), [false, false], 'the same code is not newer, whatever the version');
  assert.deepEqual(at(50, { version: '4.0.0', code: 51 }), [true, false], 'a higher code is newer, whatever the version');
  assert.deepEqual(at(50, { version: '4.2.0', code: 51, minCode: 52 }), [true, true], 'below minCode: mandatory');
  assert.deepEqual(at(50, { version: '4.2.0', code: 51, minCode: 50 }), [true, false]);
  assert.deepEqual(at(50, { version: '4.2.0', code: 51, minCode: '99' }), [true, false], 'a minCode that is no integer counts for nothing');
  assert.deepEqual(at(50, { version: '4.2.0', code: 51, mandatory: 1 }), [true, true]);
  assert.deepEqual(at(50, { version: '4.2.0', code: 40, mandatory: true }), [false, false], 'not newer: never mandatory');
  assert.deepEqual(at(0, { version: '4.1.1', code: 0 }), [true, false], 'no code known: the versions decide');
  assert.deepEqual(at(0, { version: '4.1.1', code: 0, minCode: 1 }), [true, true], 'and an unknown code is below any minCode');
  assert.deepEqual(at(0, { version: '4.1.0', code: 99 }), [false, false]);
  assert.equal(p.run('UPD.man = null; updNewer()'), false);
});

test('sizes and dates in the language of the page', () => {
  const tr = core();
  const en = core({ lang: 'en' });
  const sizes = [[1048576, '1,0 MB', '1.0 MB'], [5 * 1048576 + 524288, '5,5 MB', '5.5 MB'], [1048575, '1024 KB', '1024 KB'],
    [2048, '2 KB', '2 KB'], [100, '1 KB', '1 KB'], [0, '1 KB', '1 KB']];
  for (const [b, t, e] of sizes) {
    assert.equal(tr.run(`updFmtSize(${b})`), t);
    assert.equal(en.run(`updFmtSize(${b})`), e);
  }
  assert.equal(tr.run('updFmtDate(0)'), '—');
  assert.equal(tr.run('updFmtDate(NaN)'), '—');
  const ms = Date.UTC(2025, 2, 7, 9, 5);
  const want = (loc) => new Date(ms).toLocaleString(loc, { day: 'numeric', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' });
  assert.equal(tr.run(`updFmtDate(${ms})`), want('tr-TR'));
  assert.equal(en.run(`updFmtDate(${ms})`), want('en-GB'));
});

test('the settings record reads with its defaults and is written whole', () => {
  for (const stored of [undefined, 'not json', '[1]', '"x"', 'null']) {
    const storage = makeStorage(stored === undefined ? {} : { 'zuvra.upd': stored });
    assert.deepEqual(core({ storage }).json('updLoad()'), { notify: true, lastCheck: 0, lastUpdate: 0, lastVer: null, later: {} }, String(stored));
  }
  const storage = makeStorage({ 'zuvra.upd': JSON.stringify({ notify: false, lastCheck: 5, lastVer: '4.0.9', later: { '4.2.0': 9, bad: 'x' }, extra: 1 }) });
  const p = core({ storage });
  assert.deepEqual(p.json('updLoad()'), { notify: false, lastCheck: 5, lastUpdate: 0, lastVer: '4.0.9', later: { '4.2.0': 9 } });
  p.run('UPD.st.notify = true; updSave()');
  assert.equal(JSON.parse(storage.dump()['zuvra.upd']).notify, true);
});

// Another profile's stash, with the account records it rests with.
const STASH = JSON.stringify({ 'zuvra.best': '7', 'zuvra.__sess': '{"refresh_token":"r2"}', 'zuvra.__uid': 'u2' });
const STASH_KEPT = JSON.stringify({ 'zuvra.best': '7' });

test('the backup copies the game keys under its size limit, never account records or device keys', () => {
  const storage = makeStorage({
    'zuvra.best': '120', 'zuvrap.list': '[]', 'zuvralog.q': '[1]', zuvrabak: 'old', other: 'x',
    'zuvra.__sess': '{"refresh_token":"r1"}', 'zuvra.__link': '{}', 'zuvra.__guest': '{}',
    'zuvrad.lang': 'en', 'zuvrad.dev': '1', 'zuvrad.lockFails': '3', 'zuvrap.data.p2': STASH, 'zuvrap.data.p3': '{broken',
  });
  const p = core({ storage });
  assert.equal(p.run('updBackup()'), true);
  const rec = JSON.parse(storage.dump().zuvrabak);
  assert.equal(rec.v, 1);
  assert.equal(rec.from, '4.1.0');
  assert.ok(Math.abs(rec.t - Date.now()) < 5000);
  assert.deepEqual(rec.data, { 'zuvra.best': '120', 'zuvrap.list': '[]', 'zuvralog.q': '[1]', 'zuvrap.data.p2': STASH_KEPT, 'zuvrap.data.p3': '{broken' });

  // A copy that would reach 2,000,000 characters is not written: the old backup stays.
  const big = makeStorage({ 'zuvra.big': 'x'.repeat(1999950), zuvrabak: 'old' });
  assert.equal(core({ storage: big }).run('updBackup()'), false);
  assert.equal(big.dump().zuvrabak, 'old');
  const fits = makeStorage({ 'zuvra.big': 'x'.repeat(1999900) });
  assert.equal(core({ storage: fits }).run('updBackup()'), true);
  assert.ok(fits.dump().zuvrabak.length < 2000000);

  const broken = makeStorage({ 'zuvra.best': '1' });
  const q = core({ storage: broken });
  broken.failing = true;
  broken.failOn = new Set(['setItem']);
  assert.equal(q.run('updBackup()'), false, 'a full storage gives false');
});

test('after a version change the lost keys come back once, never the account records or device keys', () => {
  // A backup of an older version that kept everything.
  const data = {
    'zuvra.best': '120', 'zuvra.tro': '{"t":5}', 'zuvra.kept': 'old', 'zuvrap.data.p2': STASH,
    'zuvra.__sess': '{"access_token":"a"}', 'zuvra.__link': '{"x":1}', 'zuvra.__uid': 'u1', 'zuvra.n': 5,
    'zuvrad.lang': 'en', 'zuvrad.dev': '1', 'zuvrad.lockFails': '3',
  };
  const storage = makeStorage({
    'zuvra.upd': JSON.stringify({ lastVer: '4.0.9' }),
    'zuvra.kept': 'new',
    zuvrabak: JSON.stringify({ v: 1, t: 1, from: '4.0.9', data }),
  });
  const p = core({ storage });
  p.run('UPD.st = updLoad(); updAfterBoot()');
  const after = storage.dump();
  assert.equal(after['zuvra.best'], '120');
  assert.equal(after['zuvra.tro'], '{"t":5}');
  assert.equal(after['zuvra.kept'], 'new', 'a present key is never overwritten');
  assert.equal(after['zuvrap.data.p2'], STASH_KEPT, 'a stash comes back without its account records');
  for (const k of ['zuvra.__sess', 'zuvra.__link', 'zuvra.__uid', 'zuvrad.lang', 'zuvrad.dev', 'zuvrad.lockFails']) assert.equal(after[k], undefined, `${k} is not brought back`);
  assert.equal(after['zuvra.n'], undefined, 'only stored texts are written back');
  assert.ok(after.zuvrabak, 'the backup is kept');
  const st = JSON.parse(after['zuvra.upd']);
  assert.equal(st.lastVer, '4.1.0');
  assert.ok(st.lastUpdate > 0);
  assert.deepEqual(p.timers.map((t) => t.ms), [50]);
  p.timers[0].fn();
  assert.equal(p.reloads(), 1);

  // The reloaded page restores nothing again.
  storage.writes.length = 0;
  const again = core({ storage });
  again.run('UPD.st = updLoad(); updAfterBoot()');
  assert.deepEqual(storage.writes.map(([k]) => k), ['zuvra.upd']);
  assert.equal(again.timers.length, 0);
});

test('no reload when nothing was missing, the first run, or a broken backup', () => {
  const cases = [
    [{ 'zuvra.upd': JSON.stringify({ lastVer: '4.0.9' }), 'zuvra.best': '1', zuvrabak: JSON.stringify({ v: 1, data: { 'zuvra.best': '9' } }) }, true],
    [{ zuvrabak: JSON.stringify({ v: 1, data: { 'zuvra.best': '9' } }) }, false],
    [{ 'zuvra.upd': JSON.stringify({ lastVer: '4.0.9' }), zuvrabak: '{broken' }, true],
    [{ 'zuvra.upd': JSON.stringify({ lastVer: '4.0.9' }), zuvrabak: JSON.stringify({ v: 2, data: { 'zuvra.best': '9' } }) }, true],
    [{ 'zuvra.upd': JSON.stringify({ lastVer: '4.1.0' }), zuvrabak: JSON.stringify({ v: 1, data: { 'zuvra.best': '9' } }) }, false],
  ];
  for (const [init, changed] of cases) {
    const storage = makeStorage(init);
    const p = core({ storage });
    p.run('UPD.st = updLoad(); updAfterBoot()');
    assert.equal(p.timers.length, 0, JSON.stringify(init));
    const st = JSON.parse(storage.dump()['zuvra.upd']);
    assert.equal(st.lastVer, '4.1.0');
    assert.equal(st.lastUpdate > 0, changed, JSON.stringify(init));
  }
});

test('a key the full storage refuses does not stop the others from coming back, nor the reload', () => {
  const storage = makeStorage({
    'zuvra.upd': JSON.stringify({ lastVer: '4.0.9' }),
    zuvrabak: JSON.stringify({ v: 1, data: { 'zuvra.a': '1', 'zuvra.big': 'x'.repeat(50), 'zuvra.c': '3' } }),
  });
  const setItem = storage.setItem;
  storage.setItem = (k, v) => {
    if (k === 'zuvra.big') throw new Error('quota');
    setItem(k, v);
  };
  const p = core({ storage });
  p.run('UPD.st = updLoad(); updAfterBoot()');
  const after = storage.dump();
  assert.deepEqual([after['zuvra.a'], after['zuvra.big'], after['zuvra.c']], ['1', undefined, '3']);
  assert.deepEqual(p.timers.map((t) => t.ms), [50]);
});
