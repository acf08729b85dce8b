// The event channel: subscribers hear an event in the order they subscribed, one that throws
// does not silence the rest, and an event nobody listens to is simply not heard.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage } from '../../lib/page-vm.mjs';

const page = () => {
  const warnings = [];
  const p = loadPage({ scripts: [], files: ['page/host/hooks.js'], globals: { console: { warn: (...a) => warnings.push(a.map(String).join(' ')) } } });
  return { p, warnings };
};

test('subscribers hear each event in subscription order, with its arguments', () => {
  const { p } = page();
  p.run(`
    globalThis.heard = [];
    subscribe('placed', (f, n) => heard.push('a:' + f.r + n));
    subscribe('turned', (f) => heard.push('t:' + f.r));
    subscribe('placed', (f) => heard.push('b:' + f.r));
  `);
  assert.equal(p.run("emit('placed', { r: 2 }, 7)"), 2);
  assert.equal(p.run("emit('turned', { r: 1 })"), 1);
  assert.deepEqual(p.json('heard'), ['a:27', 'b:2', 't:1']);
});

test('an event nobody subscribed to is not heard and fails nothing', () => {
  const { p, warnings } = page();
  assert.equal(p.run("emit('ended', { score: 3 })"), 0);
  assert.deepEqual(warnings, []);
});

test('a failing subscriber is logged and the later ones still hear the event', () => {
  const { p, warnings } = page();
  p.run(`
    globalThis.heard = [];
    subscribe('cleared', () => { throw new Error('broken effect'); });
    subscribe('cleared', (f) => heard.push(f.gain));
  `);
  assert.equal(p.run("emit('cleared', { gain: 30 })"), 2);
  assert.deepEqual(p.json('heard'), [30]);
  assert.equal(warnings.length, 1);
  assert.match(warnings[0], /event cleared:.*broken effect/);
});

test('one that subscribes while the event is out hears the next one; a non-function is refused', () => {
  const { p } = page();
  p.run(`
    globalThis.heard = [];
    subscribe('scored', () => { heard.push('first'); if (heard.length === 1) subscribe('scored', () => heard.push('late')); });
  `);
  p.run("emit('scored')");
  assert.deepEqual(p.json('heard'), ['first']);
  p.run("emit('scored')");
  assert.deepEqual(p.json('heard'), ['first', 'first', 'late']);
  assert.throws(() => p.run("subscribe('scored', 'nope')"), /subscribe\(scored\): not a function/);
});
