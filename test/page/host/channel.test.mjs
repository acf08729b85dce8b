// The event channel: subscribers hear an event in the order they subscribed; one that throws is
// reported as an error and does not silence the rest; of a strict event (the settlement's steps)
// the failure then reaches the emitter; an event nobody listens to is simply not heard, and a name
// the channel does not have is refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage } from '../../lib/page-vm.mjs';

const page = () => {
  const said = [];
  const say = (kind) => (...a) => said.push(`${kind}: ${a.map((x) => (x && typeof x === "object" && "message" in x ? x.message : String(x))).join(' ')}`);
  const p = loadPage({ scripts: [], files: ['page/host/hooks.js'], globals: { console: { warn: say('warn'), error: say('error'), log() {} } } });
  return { p, said };
};

test('subscribers hear each event in subscription order, with its arguments', () => {
  const { p } = page();
  p.run(`
    globalThis.heard = [];
    subscribe('placed', (f, n) => heard.push('a:' + f.r + n));
    subscribe('turned', (f) => heard.push('t:' + f.r));
    subscribe('placed', (f) => heard.push('b:' + f.r));
  `);
  assert.equal(p.run("emit('placed', { r: 2 }, 7)"), true);
  assert.equal(p.run("emit('turned', { r: 1 })"), true);
  assert.deepEqual(p.json('heard'), ['a:27', 'b:2', 't:1']);
});

test('an event nobody subscribed to is not heard and fails nothing', () => {
  const { p, said } = page();
  assert.equal(p.run("emit('ended', { score: 3 })"), true);
  assert.deepEqual(said, []);
});

test('a failing subscriber is reported as an error; the later ones still hear the event, and the emitter learns it', () => {
  const { p, said } = page();
  p.run(`
    globalThis.heard = [];
    subscribe('cleared', () => { throw new Error('broken effect'); });
    subscribe('cleared', (f) => heard.push(f.gain));
  `);
  assert.equal(p.run("emit('cleared', { gain: 30 })"), false);
  assert.deepEqual(p.json('heard'), [30]);
  assert.deepEqual(said, ['error: event cleared: broken effect']);
});

test('a strict event: every subscriber hears it, then the first failure reaches the emitter', () => {
  const { p, said } = page();
  p.run(`
    globalThis.heard = [];
    subscribe('ended:rewards', () => heard.push('missions'));
    subscribe('ended:rewards', () => { throw new Error('broken streak'); });
    subscribe('ended:rewards', () => heard.push('gold'));
    subscribe('ended:rewards', () => { throw new Error('broken road'); });
  `);
  assert.throws(() => p.run("emit('ended:rewards', {})"), /broken streak/);
  assert.deepEqual(p.json('heard'), ['missions', 'gold']);
  assert.deepEqual(said, ['error: event ended:rewards: broken streak', 'error: event ended:rewards: broken road']);
  // The same failure on an event that is not strict stays with the channel.
  p.run("subscribe('ended:sets', () => { throw new Error('broken sets'); })");
  assert.equal(p.run("emit('ended:sets', {})"), false);
});

test('one that subscribes while the event is out hears the next one; a non-function and an unknown name are refused', () => {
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
  // A misspelt name would be a listener that never hears, or a fact nobody hears.
  for (const code of ["subscribe('scoredd', () => {})", "emit('placd', {})", "emit('toString')", "subscribe('__proto__', () => {})"]) {
    assert.throws(() => p.run(code), /no such event/, code);
  }
});
