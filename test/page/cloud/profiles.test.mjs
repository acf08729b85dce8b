// Local profiles on their own: the registry, stash and load of progress keys, names under Turkish
// rules, and the picture helpers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { turkish } from './client-kit.mjs';

// `shared`: the storage of another page (two tabs on one storage).
function make(initial = {}, shared = null) {
  const reloads = [];
  const timers = [];
  const leaving = [];
  const storage = shared || makeStorage(Object.fromEntries(Object.entries(initial).map(([k, v]) => [k, typeof v === 'string' ? v : JSON.stringify(v)])));
  const page = loadPage({
    scripts: ['settings'],
    files: ['page/cloud/profiles.js'],
    storage,
    globals: {
      __t: turkish,
      HOST_LOC: { reload: () => reloads.push(1) },
      setTimeout: (fn, ms) => timers.push({ fn, ms }),
      addEventListener: (type, fn) => leaving.push([type, fn]),
    },
  });
  const P = page.run('Profiles');
  const plain = (v) => (v === undefined ? v : JSON.parse(JSON.stringify(v)));
  const api = new Proxy(P, { get: (o, k) => (typeof o[k] === 'function' ? (...a) => plain(o[k](...a)) : plain(o[k])) });
  return {
    page, storage, P: api, reloads, timers, leaving,
    fire: () => { while (timers.length) timers.shift().fn(); },
    dump: () => storage.dump(),
  };
}

const JPEG = `data:image/jpeg;base64,${'A'.repeat(400)}`;

test('a broken registry is an empty list; bad entries are dropped and the active id falls back', () => {
  for (const list of ['not json', '{"id":"p1"}', '7']) {
    const { P } = make({ 'zuvrap.list': list, 'zuvrap.active': 'p1' });
    assert.deepEqual([P.list.length, P.activeId, P.active()], [0, '', null]);
  }
  const { P } = make({
    'zuvrap.list': [{ id: 'p1', name: 'Ada', av: 11, created: 5, photo: 'data:image/png;base64,AAAA', photoPub: true }, { id: 2, name: 'x' }, { name: 'y' }, { id: 'p3', name: 'Can', av: 'z' }],
    'zuvrap.active': 'gone',
  });
  assert.deepEqual(P.list, [{ id: 'p1', name: 'Ada', av: 3, created: 5 }, { id: 'p3', name: 'Can', av: 0, created: 0 }]);
  assert.equal(P.activeId, 'p1');
});

// The list is damaged while the active id and the player's progress are intact: the player is not
// new, so their entry comes back (default name and avatar) rather than the first-profile form.
test('an unreadable profile list with an active id and progress rebuilds that profile', () => {
  const progress = { 'zuvra.trophy': '{"v":1,"total":120}', 'zuvra.best4.x': '900', 'zuvra.audio': 'A0' };
  const lists = {
    'not a list': '{"id":"p1","name":"Ada"}',
    'null': 'null',
    'a huge number': '1e300',
    'a 5 MB string': JSON.stringify('x'.repeat(5 * 1024 * 1024)),
    'no valid entry': '[{"id":2,"name":"x"},{"name":"y"},null,"p1"]',
    'an empty list': '[]',
    'no text at all': '{oops',
  };
  for (const [what, list] of Object.entries(lists)) {
    const t = make({ 'zuvrap.list': list, 'zuvrap.active': 'p1', ...progress });
    assert.deepEqual([t.P.activeId, t.P.active()], ['p1', { id: 'p1', name: 'Oyuncu', av: 0, created: 0 }], what);
    assert.deepEqual(JSON.parse(t.dump()['zuvrap.list']), [{ id: 'p1', name: 'Oyuncu', av: 0, created: 0 }], `${what}: written back`);
    assert.deepEqual(t.P.stats('p1'), { tro: 120, rounds: 0, best: 900 }, `${what}: the progress is the profile's`);
  }
  // Nothing to rebuild from: no active id, an active id without progress (the device keys do not
  // count), or one that is no id of ours.
  for (const [what, stored] of [
    ['no active id', { ...progress, 'zuvrap.active': '' }],
    ['no progress', { 'zuvrap.active': 'p1', 'zuvra.audio': 'A0', 'zuvrad.lang': 'tr' }],
    ['an id of 5 MB', { ...progress, 'zuvrap.active': 'p'.repeat(5 * 1024 * 1024) }],
  ]) {
    const t = make({ 'zuvrap.list': 'null', ...stored });
    assert.deepEqual([t.P.list.length, t.P.activeId, t.dump()['zuvrap.list']], [0, '', 'null'], what);
  }
});

test('names: cleaning and the check under Turkish lower-casing', () => {
  const { P } = make({ 'zuvrap.list': [{ id: 'p1', name: 'IRMAK', av: 0 }], 'zuvrap.active': 'p1' });
  const cases = [
    ['<<>>', 'Ad en az 2 karakter olmalı.'],
    [' <b> ', 'Ad en az 2 karakter olmalı.'],
    ['ırmak', 'Bu cihazda bu adla bir profil var.'],
    ['Irmak', 'Bu cihazda bu adla bir profil var.'],
    ['irmak', ''],
    ['İRMAK', ''],
    ['Su', ''],
  ];
  for (const [name, want] of cases) assert.equal(P.check(name), want, name);
  assert.equal(P.check('ırmak', 'p1'), '', 'the edited profile itself does not count');
  assert.equal(P.clean('  Deniz \t\n  Ak  '), 'Deniz Ak');
  assert.equal(P.clean('<Ayşe>   Yılmaz-Öztürk-Çelik'), 'Ayşe Yılmaz-Öztü');
  assert.equal(P.clean('😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀'), '😀'.repeat(16), 'characters, not halves of them');
});

test('switching stashes the active profile, keeps device keys and restores every key on the way back', () => {
  const a = { 'zuvra.trophy': '{"total":120}', 'zuvra.__sess': '{"t":1}', 'zuvra.__q': '[{"id":"m1"}]', 'zuvra.best4.x': '900', 'zuvra.match': '{"id":"r"}' };
  const t = make({
    'zuvrap.list': [{ id: 'pa', name: 'Ada', av: 1 }, { id: 'pb', name: 'Bora', av: 2 }],
    'zuvrap.active': 'pa',
    'zuvrap.data.pb': { 'zuvra.trophy': '{"total":7}', 'zuvra.life': '{"rounds":3}' },
    ...a,
    'zuvra.audio': 'A0', 'zuvra.vib': '1', 'zuvra.upd': 'u0', 'zuvrad.lang': 'tr', 'zuvralog.q': '[]',
  });
  assert.deepEqual(t.P.stats('pa'), { tro: 120, rounds: 0, best: 900 });
  assert.deepEqual(t.P.stats('pb'), { tro: 7, rounds: 3, best: 0 });
  assert.equal(t.P.switchTo('pa'), false, 'the active one');
  assert.equal(t.P.switchTo('nope'), false);
  assert.equal(t.timers.length, 0);

  assert.equal(t.P.switchTo('pb'), true);
  let d = t.dump();
  assert.equal(d['zuvrap.active'], 'pb');
  assert.equal(d['zuvra.trophy'], '{"total":7}');
  for (const k of Object.keys(a)) if (k !== 'zuvra.trophy') assert.equal(d[k], undefined, `${k} went into the stash`);
  assert.deepEqual(JSON.parse(d['zuvrap.data.pa']), a);
  assert.equal(d['zuvrap.data.pb'], undefined, 'a loaded stash is removed');
  assert.deepEqual([t.timers.length, t.timers[0].ms], [1, 60]);
  // On the way out the round is saved and the stamp written again: into B's keys, which are put back.
  const loadedB = t.dump();
  t.storage.setItem('zuvra.match', '{"id":"r","later":1}');
  t.storage.setItem('zuvra.__at', '99');
  t.storage.setItem('zuvra.trophy', '{"total":120}');
  t.storage.setItem('zuvrad.x', 'device');
  assert.deepEqual(t.leaving.map(([type]) => type), ['visibilitychange', 'pagehide']);
  for (const [, fn] of t.leaving) fn();
  assert.deepEqual(t.dump(), { ...loadedB, 'zuvrad.x': 'device' });
  t.fire();
  assert.equal(t.reloads.length, 1);

  // The device keys change while B plays; A gets them back as they are now.
  t.storage.setItem('zuvra.audio', 'A1');
  t.storage.setItem('zuvra.upd', 'u1');
  t.storage.setItem('zuvra.life', '{"rounds":4}');
  const t2 = make(t.dump());
  assert.equal(t2.P.activeId, 'pb');
  assert.equal(t2.P.switchTo('pa'), true);
  d = t2.dump();
  const own = Object.fromEntries(Object.entries(d).filter(([k]) => k.startsWith('zuvra.') && !['zuvra.audio', 'zuvra.vib', 'zuvra.upd'].includes(k)));
  assert.deepEqual(own, a, 'A exactly as it was');
  assert.deepEqual([d['zuvra.audio'], d['zuvra.vib'], d['zuvra.upd'], d['zuvrad.lang'], d['zuvralog.q']], ['A1', '1', 'u1', 'tr', '[]']);
  assert.deepEqual(JSON.parse(d['zuvrap.data.pb']), { 'zuvra.trophy': '{"total":7}', 'zuvra.life': '{"rounds":4}' });
});

test('a broken stash loads as empty progress', () => {
  const t = make({ 'zuvrap.list': [{ id: 'pa', name: 'Ada' }, { id: 'pb', name: 'Bora' }], 'zuvrap.active': 'pa', 'zuvrap.data.pb': '{bad', 'zuvra.x': '1' });
  assert.deepEqual(t.P.stats('pb'), { tro: 0, rounds: 0, best: 0 });
  t.P.switchTo('pb');
  const d = t.dump();
  assert.equal(d['zuvra.x'], undefined);
  assert.equal(d['zuvrap.data.pb'], undefined);
  assert.equal(d['zuvrap.data.pa'], '{"zuvra.x":"1"}');
});

test('the first profile takes the keys there are; a new one starts from nothing', () => {
  const t = make({ 'zuvra.trophy': '{"total":40}', 'zuvra.audio': 'A' });
  assert.equal(t.P.active(), null);
  assert.equal(t.P.createFirst('x'), null, 'a bad name makes nothing');
  const first = t.P.createFirst('  Deniz  ', 9, JPEG);
  assert.deepEqual([first.name, first.av, first.photo === JPEG], ['Deniz', 1, true]);
  assert.match(first.id, /^p[0-9a-z]+$/);
  assert.equal(t.timers.length, 0, 'no reload');
  assert.equal(t.dump()['zuvra.trophy'], '{"total":40}');
  assert.equal(t.P.create('deniz'), null, 'the same name');
  const second = t.P.create('Ece', 3, 'data:image/png;base64,AAAA');
  assert.equal(second.photo, undefined, 'only a valid photo is kept');
  const d = t.dump();
  assert.equal(d['zuvra.trophy'], undefined);
  assert.equal(d['zuvra.audio'], 'A');
  assert.deepEqual(JSON.parse(d[`zuvrap.data.${first.id}`]), { 'zuvra.trophy': '{"total":40}' });
  assert.deepEqual(JSON.parse(d['zuvrap.list']).map((p) => p.name), ['Deniz', 'Ece']);
  assert.equal(d['zuvrap.active'], second.id);
  assert.equal(t.timers[0].ms, 60);
});

// A device that says no in the middle of a move: what was live stays live, and no profile's keys
// are left only in a record the device refused.
test('a move the device refuses leaves every profile as it was, and says that it did not hold', () => {
  const a = { 'zuvra.trophy': '{"total":120}', 'zuvra.best4.x': '900' };
  const b = { 'zuvra.trophy': '{"total":7}', 'zuvra.life': '{"rounds":3}' };
  const seed = { 'zuvrap.list': [{ id: 'pa', name: 'Ada' }, { id: 'pb', name: 'Bora' }], 'zuvrap.active': 'pa', 'zuvrap.data.pb': b, ...a };
  const cases = [
    // [what refuses, the move]
    ['the stash of the active one', (k) => k === 'zuvrap.data.pa', (P) => P.switchTo('pb')],
    ['a key of the one loaded', (k) => k === 'zuvra.life', (P) => P.switchTo('pb')],
    ['the stash, for a new profile', (k) => k === 'zuvrap.data.pa', (P) => P.create('Ece', 1)],
  ];
  for (const [what, refuse, move] of cases) {
    const t = make(seed);
    const before = t.dump();
    t.storage.refuse = refuse;
    assert.ok(!move(t.P), what);
    assert.deepEqual(t.dump(), before, `${what}: every key as it was`);
    assert.deepEqual([t.P.activeId, t.timers.length, t.page.run('store.refused')], ['pa', 0, true], `${what}: no reload into a half-moved profile`);
  }
  // The first profile on a device that keeps no registry lives this visit, and says so.
  const t = make({ 'zuvra.trophy': '{"total":40}' });
  assert.equal(t.P.kept, true);
  t.storage.refuse = (k) => k.startsWith('zuvrap.');
  const p = t.P.createFirst('Ece', 2);
  assert.deepEqual([p.name, t.P.activeId === p.id, t.P.kept, t.dump()['zuvrap.list']], ['Ece', true, false, undefined]);
  t.storage.refuse = null;
  assert.equal(t.P.setPub(p.id, false), true);
  assert.equal(t.P.kept, true, 'a later write that held');
});

test('update, the public mark and removal', () => {
  const t = make({ 'zuvrap.list': [{ id: 'pa', name: 'Ada', av: 1 }, { id: 'pb', name: 'Bora', av: 2 }], 'zuvrap.active': 'pa', 'zuvrap.data.pb': '{"zuvra.x":"1"}', 'zuvrap.data.pc': '{}' });
  t.P.update('pa', ' Ada  Su ', 12, JPEG);
  assert.deepEqual(t.P.active(), { id: 'pa', name: 'Ada Su', av: 4, created: 0, photo: JPEG });
  t.P.setPub('pa', true);
  assert.equal(t.P.active().photoPub, true);
  t.P.update('pa', '<>', 2);
  assert.deepEqual([t.P.active().name, t.P.active().av, t.P.active().photo === JPEG], ['Ada Su', 2, true], 'no photo argument keeps the photo; an empty name keeps the name');
  t.P.update('pa', 'Ada', 2, 'data:image/jpeg;base64,' + 'A'.repeat(200000));
  assert.equal(t.P.active().photo, undefined, 'a photo of 200,000 characters is refused and removes the old one');
  assert.equal(t.P.active().photoPub, undefined);
  t.P.setPub('pa', true);
  assert.equal(t.P.active().photoPub, undefined, 'no photo, no public mark');

  assert.equal(t.P.remove('pa'), false, 'the active profile stays');
  assert.equal(t.P.remove('pb'), true);
  const d = t.dump();
  assert.deepEqual(JSON.parse(d['zuvrap.list']).map((p) => p.id), ['pa']);
  assert.equal(d['zuvrap.data.pb'], undefined);
  assert.equal(d['zuvrap.data.pc'], '{}', 'only its own stash goes');
});

test('two tabs on one storage: a profile deleted in one stays deleted when the other writes the registry, and a rename in one is the name in the other', () => {
  const a = make({ 'zuvrap.list': [{ id: 'pa', name: 'Ada', av: 1 }, { id: 'pb', name: 'Bora', av: 2 }], 'zuvrap.active': 'pa', 'zuvrap.data.pb': '{"zuvra.x":"1"}' });
  const b = make({}, a.storage);
  assert.deepEqual(b.P.list.map((p) => p.id), ['pa', 'pb']);
  assert.equal(a.P.remove('pb'), true);
  // The other tab changes the active profile's picture from what it loaded.
  assert.equal(b.P.update('pa', 'Ada', 5), true);
  assert.deepEqual(JSON.parse(a.dump()['zuvrap.list']).map((p) => [p.id, p.av]), [['pa', 5]], 'Bora stays deleted');
  assert.equal(b.P.check('Bora'), '', 'the name is free in the other tab too');
  assert.equal(b.P.stats('pb').tro, 0);
  a.P.update('pa', 'Ada Su');
  assert.deepEqual([b.P.active().name, b.P.active().av], ['Ada Su', 5]);
  assert.equal(b.P.check('ada su', 'px'), 'Bu cihazda bu adla bir profil var.');
  // A registry the other tab cannot read leaves this one's as it was.
  a.storage.setItem('zuvrap.list', '{broken');
  assert.deepEqual(b.P.list.map((p) => p.name), ['Ada Su']);
});

test('pictures: only valid photos reach a src; avatars by index modulo 8', () => {
  const { page } = make();
  const run = (code) => page.run(code);
  assert.equal(run(`okPhoto(${JSON.stringify(JPEG)})`), true);
  for (const bad of ['data:image/png;base64,AAAA', 'data:image/jpeg;base64,AA"><script>', 'javascript:alert(1)', 'data:image/jpeg;base64,' + 'A'.repeat(199977), 7, null]) {
    assert.equal(run(`okPhoto(${JSON.stringify(bad)})`), false, String(bad).slice(0, 40));
  }
  assert.equal(run(`okBg("data:image/jpeg;base64," + "A".repeat(300000))`), true);
  assert.equal(run(`okBg("data:image/jpeg;base64," + "A".repeat(1200000))`), false);

  assert.equal(run('avatarHTML(9, 24)'), run('avatarHTML(1, 24)'));
  assert.equal(run('avatarHTML(-1)'), run('avatarHTML(7)'));
  assert.match(run('avatarHTML(4, 50)'), /width:50px;height:50px/);
  assert.match(run('avatarHTML(4, 50)'), /width="23"/, 'the shape at 46 %');
  assert.match(run('avatarHTML(5)'), /<circle cx="12" cy="12" r="4" fill="none"/, 'avatar 6 is a ring');
  assert.doesNotMatch(run('otherAv("x\\" onerror=\\"alert(1)", 2, 32)'), /onerror|<img/);
  assert.match(run(`otherAv(${JSON.stringify(JPEG)}, 2, 32)`), /<img alt="" src="data:image\/jpeg/);
  assert.doesNotMatch(run(`meHTML({ av: 3, photo: 'data:image/png;base64,AAAA' })`), /<img/);
  assert.equal(run('meHTML(null, 20)'), run('avatarHTML(0, 20)'));
});
