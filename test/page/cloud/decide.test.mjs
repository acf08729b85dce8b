// The cloud copy's decision on its own: what a device does with what it knows, as a table. Each
// rule of the binding step is a row, and so is each way it went wrong before (a change that was
// none, a stamp ahead of the clock, a copy the device had no room for, ...).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage } from '../../lib/page-vm.mjs';

const page = loadPage({ scripts: ['settings'], files: ['page/cloud/decide.js'] });
const decide = (k) => page.json(`syncDecide(${JSON.stringify(k)})`);
const sum = (data) => page.run(`syncSum(${JSON.stringify(data)}, (k) => k.startsWith('zuvra.') && !k.startsWith('zuvra.__'))`);

const A = sum({ 'zuvra.best4.n': '10' });
const B = sum({ 'zuvra.best4.n': '20' });
const C = sum({ 'zuvra.best4.n': '30' });
const same = (more) => ({ when: 'link', user: true, bound: 'same', sent: [], ...more });

test('the binding step, rule by rule, and the faults it had', () => {
  // [row, what the device knows, act, keep, reload, tell]
  const rows = [
    // The same account.
    ['no cloud copy yet: the progress here goes up', same({ local: { sum: A }, base: { sum: A, at: 5, own: true }, cloud: null }), 'upload', null, false],
    ['the cloud copy is another device\'s and nothing changed here: it is taken',
      same({ local: { sum: A, at: 5 }, base: { sum: A, at: 5, own: false }, cloud: { sum: B, at: 9 } }), 'adopt', null, true],
    ['another device\'s copy over changes made here: they are kept, then it is taken',
      same({ local: { sum: C, at: 8 }, base: { sum: A, at: 5 }, cloud: { sum: B, at: 9 } }), 'adopt', 'cloud', true],
    ['the cloud copy is the last one this device knows and the progress here changed: it goes up',
      same({ local: { sum: C, at: 8 }, base: { sum: A, at: 5 }, cloud: { sum: A, at: 5 } }), 'upload', null, false],
    ['the cloud copy is the progress here: nothing to do (no upload of the same again)',
      same({ local: { sum: A, at: 5 }, base: { sum: A, at: 5 }, cloud: { sum: A, at: 5 } }), 'none', null, false],
    // Stamps of a device that knew only them (the stamp of its last upload): as the rule was.
    ['stamps only: a cloud copy newer than the last upload is taken', same({ local: { sum: C, at: 0 }, base: { sum: '', at: 700 }, cloud: { sum: B, at: 900 } }), 'adopt', null, true],
    ['stamps only: a cloud copy as new as the last upload: the progress here goes up', same({ local: { sum: C, at: 0 }, base: { sum: '', at: 700 }, cloud: { sum: B, at: 700 } }), 'upload', null, false],
    ['stamps only: changes stamped after the last upload are kept', same({ local: { sum: C, at: 800 }, base: { sum: '', at: 700 }, cloud: { sum: B, at: 900 } }), 'adopt', 'cloud', true],
    // Such a device found with no change after its last upload knows that copy by its sum.
    ['stamps only, found as last uploaded: the round saved again at start is no change',
      same({ local: { sum: A, at: 99999 }, base: { sum: A, at: 700, legacy: true }, cloud: { sum: B, at: 900 } }), 'adopt', null, true],
    ['stamps only, found as last uploaded: a change since goes up over a copy as new as that upload',
      same({ local: { sum: C, at: 99999 }, base: { sum: A, at: 700, legacy: true }, cloud: { sum: B, at: 700 } }), 'upload', null, false],

    // A change that is none: the saved round written again at start, or a stamp, changes no sum.
    ['the round saved again at start is no change: another device\'s newer copy is taken, nothing kept or said',
      same({ local: { sum: A, at: 99999 }, base: { sum: A, at: 5 }, cloud: { sum: B, at: 9 } }), 'adopt', null, true],
    ['this device\'s own upload whose answer never came back is no other device\'s copy',
      same({ local: { sum: C, at: 12 }, base: { sum: A, at: 5 }, sent: [B], cloud: { sum: B, at: 9 } }), 'upload', null, false],
    ['its own upload, landed with no answer, and nothing changed since: nothing to do',
      same({ local: { sum: B, at: 9 }, base: { sum: A, at: 5 }, sent: [B], cloud: { sum: B, at: 9 } }), 'none', null, false],
    ['its own upload that landed with no answer, and another device built on it: taken, nothing kept (the copy holds every change made here)',
      same({ local: { sum: C, at: 12 }, base: { sum: A, at: 5 }, sent: [C], cloud: { sum: B, at: 20 }, held: true }), 'adopt', null, true],
    ['its own older upload that landed late: the progress here goes up again',
      same({ local: { sum: C, at: 12 }, base: { sum: C, at: 12, own: true }, sent: [B, C], cloud: { sum: B, at: 9 } }), 'upload', null, false],

    // Stamps that say nothing of the order of copies.
    ['a third device\'s copy stamped before this device\'s last upload (its clock runs slow) is taken, not overwritten',
      same({ local: { sum: A, at: 5e12 }, base: { sum: A, at: 5e12, own: true }, cloud: { sum: B, at: 1e12 } }), 'adopt', null, true],
    ['a cloud stamp of 400 digits is no stamp: the copy is told by its sum, taken once',
      same({ local: { sum: A, at: 5 }, base: { sum: A, at: 5 }, cloud: { sum: B, at: 0 } }), 'adopt', null, true],
    ['the copy the page took as it started is not taken a second time',
      same({ local: { sum: A, at: 5 }, base: { sum: A, at: 5 }, cloud: { sum: B, at: 9 }, again: true }), 'refuse', null, false, 'again'],

    // An upload of this page on its way: wait for it, then read the cloud copy again.
    ['an upload under way: wait for its answer', same({ local: { sum: C }, base: { sum: A }, cloud: { sum: B, at: 9 }, uploading: true }), 'wait', null, false],

    // Writes the device refused: nothing is taken half, and nothing goes up over the cloud copy.
    ['a cloud copy the device has no room for: refused, told, nothing sent over it',
      same({ local: { sum: A }, base: { sum: A }, cloud: { sum: B, at: 9 }, refused: 'adopt' }), 'refuse', null, false, 'room'],

    // Progress bound to another account.
    ['another account with a cloud copy: it replaces the progress, the other account\'s unsent changes kept',
      { when: 'link', user: true, bound: 'other', local: { sum: C, at: 8 }, base: { sum: A, at: 5 }, cloud: { sum: B, at: 9 } }, 'adopt', 'account', true],
    ['another account without one: the progress is emptied and goes up, the page starts again',
      { when: 'link', user: true, bound: 'other', local: { sum: A, at: 5 }, base: { sum: A, at: 5 }, cloud: null }, 'upload', null, true],
    ['another account\'s copy the device has no room for', { when: 'link', user: true, bound: 'other', local: { sum: A }, base: null, cloud: { sum: B }, refused: 'adopt' }, 'refuse', null, false, 'room'],

    // Guest progress.
    ['a guest signs in to an account with a copy: the guest progress is set aside, the copy taken',
      { when: 'link', user: true, bound: 'guest', local: { sum: A }, base: null, cloud: { sum: B, at: 9 } }, 'adopt', null, true],
    ['a guest signs in to a new account: the guest progress is set aside and becomes its first copy',
      { when: 'link', user: true, bound: 'guest', local: { sum: A }, base: null, cloud: null }, 'upload', null, false],
    ['a guest whose progress the device cannot set aside: nothing is replaced',
      { when: 'link', user: true, bound: 'guest', local: { sum: A }, base: null, cloud: { sum: B }, refused: 'guest' }, 'refuse', null, false, 'guestRoom'],

    // Signed out or deleted.
    ['signed out with progress bound: the guest progress comes back', { when: 'link', user: false, bound: 'same', local: { sum: A } }, 'restore', null, true],
    ['signed out with guest progress: nothing', { when: 'link', user: false, bound: 'guest', local: { sum: A } }, 'none', null, false],
    ['signed out, and no room to bring the guest progress back', { when: 'link', user: false, bound: 'same', local: { sum: A }, refused: 'restore' }, 'refuse', null, false, 'restoreRoom'],
  ];
  for (const [row, k, act, keep, reload, tell = null] of rows) {
    const d = decide(k);
    assert.deepEqual([d.act, d.keep, d.reload, d.tell], [act, keep, reload, tell], row);
    assert.equal(typeof d.row, 'string', row);
  }
  // The guest progress is set aside whenever a guest's progress is bound; only another account's
  // is emptied.
  assert.equal(decide({ when: 'link', user: true, bound: 'guest', local: { sum: A }, cloud: null }).guest, true);
  assert.equal(decide({ when: 'link', user: true, bound: 'other', local: { sum: A }, cloud: null }).wipe, true);
  assert.equal(decide(same({ local: { sum: A }, cloud: null })).guest, false);
});

test('whether an upload may go', () => {
  const up = (more) => ({ when: 'upload', user: true, bound: 'same', decided: true, local: { sum: C, at: 8 }, base: { sum: A, at: 5 }, ...more });
  const rows = [
    ['changed since the last copy: it goes', up(), 'upload'],
    ['before the start-up link has decided: that link first (the saved round written at start sent nothing before)', up({ decided: false }), 'decide'],
    ['nothing changed since the last copy (a write of the page\'s own): nothing goes', up({ local: { sum: A, at: 99 } }), 'none', true],
    ['after a cloud copy the device had no room for: nothing goes over it', up({ blocked: true }), 'none'],
    ['signed out: nothing', up({ user: false }), 'none'],
    ['bound to another account: nothing', up({ bound: 'other' }), 'none'],
    ['a device that knew only stamps: it goes, as it always did', up({ base: { sum: '', at: 5 }, local: { sum: C, at: 5 } }), 'upload'],
  ];
  for (const [row, k, act, same = false] of rows) assert.deepEqual([decide(k).act, decide(k).same], [act, same], row);
});

test('stamps from outside: numbers in a sane range; the next change is never older than the copy it was made on', () => {
  const stamp = (v) => page.run(`syncStamp(${JSON.stringify(v)})`);
  const cases = [
    ['1700000000000', 1700000000000], [1700000000000, 1700000000000], ['9'.repeat(400), 0], ['Infinity', 0], [Infinity, 0],
    ['-5', 0], [-5, 0], ['1.5', 0], [1.5, 0], ['', 0], [null, 0], ['1e13', 0], ['0x10', 0], [' 42 ', 42], [1e14, 0], [99999999999999, 99999999999999],
  ];
  for (const [v, want] of cases) assert.equal(stamp(v), want, String(v).slice(0, 20));
  const next = (now, base) => page.run(`syncNextAt(${JSON.stringify(now)}, ${JSON.stringify(base)})`);
  const day = 86400000;
  assert.equal(next(1000, 500), 1000, 'the clock when it is ahead of the copy');
  assert.equal(next(1000, 1000 + day), 1001 + day, 'after a copy stamped a day ahead');
  assert.equal(next(1000, '9'.repeat(400)), 1000, 'a stamp that is none counts as none');
  assert.equal(next(0, 0), 1);
});

test('whether a copy holds every change of the progress here: by key and value, the saved round by which round and how far', () => {
  const prog = (k) => k.startsWith('zuvra.') && !k.startsWith('zuvra.__');
  const w = (a, b) => page.run(`syncWithin(${JSON.stringify(a)}, ${JSON.stringify(b)}, ${prog.toString()})`);
  const round = (o) => JSON.stringify({ id: 'r1', score: 40, activeS: 12.5, moves: 3, st: { v: 1, g: {} }, ...o });
  const cases = [
    ['more in the copy', { 'zuvra.a': '1' }, { 'zuvra.a': '1', 'zuvra.b': '2' }, true],
    ['a key the copy lacks', { 'zuvra.a': '1', 'zuvra.c': '3' }, { 'zuvra.a': '1' }, false],
    ['another value', { 'zuvra.a': '1' }, { 'zuvra.a': '2' }, false],
    ['records of the page\'s own do not count', { 'zuvra.a': '1', 'zuvra.__at': '9' }, { 'zuvra.a': '1' }, true],
    ['the round saved again with more time', { 'zuvra.match': round({ activeS: 40 }) }, { 'zuvra.match': round() }, true],
    ['a round further on', { 'zuvra.match': round({ moves: 4 }) }, { 'zuvra.match': round() }, false],
    ['no round here: nothing of a round to lose', { 'zuvra.match': '' }, { 'zuvra.match': round() }, true],
    ['no round here, none there', { 'zuvra.match': '' }, {}, true],
  ];
  for (const [name, a, b, want] of cases) assert.equal(w(a, b), want, name);
});

test('sums: the same progress gives the same sum in any order; the saved round counts by which round and how far', () => {
  const prog = (k) => k.startsWith('zuvra.') && !k.startsWith('zuvra.__');
  const s = (d) => page.run(`syncSum(${JSON.stringify(d)}, ${prog.toString()})`);
  const round = (o) => JSON.stringify({ id: 'r1', score: 40, activeS: 12.5, moves: 3, st: { v: 1, g: {} }, ...o });
  assert.equal(s({ 'zuvra.a': '1', 'zuvra.b': '2' }), s({ 'zuvra.b': '2', 'zuvra.a': '1' }));
  assert.notEqual(s({ 'zuvra.a': '1' }), s({ 'zuvra.a': '2' }));
  assert.notEqual(s({ 'zuvra.a': '1' }), s({ 'zuvra.b': '1' }));
  assert.notEqual(s({ 'zuvra.ab': '' }), s({ 'zuvra.a': 'b' }), 'keys and values do not run together');
  assert.equal(s({ 'zuvra.a': '1', 'zuvra.__at': '5', 'zuvra.__base': 'x' }), s({ 'zuvra.a': '1' }), 'records of the page\'s own are no progress');
  const cases = [
    ['saved again with more time played', round({ activeS: 30 }), true],
    ['a round without a placement is no round', round({ moves: 0 }), false],
    ['another placement', round({ moves: 4 }), false],
    ['another score', round({ score: 41 }), false],
    ['another round', round({ id: 'r2' }), false],
    ['held for a later start', round({ st: { v: 1, over: true } }), false],
  ];
  for (const [name, text, alike] of cases) assert.equal(s({ 'zuvra.match': text }) === s({ 'zuvra.match': round() }), alike, name);
  assert.equal(s({ 'zuvra.match': round({ moves: 0 }) }), s({ 'zuvra.match': '' }), 'an empty round is the empty record');
  assert.equal(s({ 'zuvra.a': '1', 'zuvra.match': '' }), s({ 'zuvra.a': '1' }), 'and the empty record is no round saved');
});
