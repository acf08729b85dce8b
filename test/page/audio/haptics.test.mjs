// Vibration patterns, the effect entry of the page, and the hidden page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FakeAudioContext } from '../../lib/fake-audio.mjs';
import { loadAudio } from './helpers.mjs';

function withVibration({ vib, vibrate = true } = {}) {
  const calls = [];
  const navigator = vibrate ? { vibrate: (p) => { calls.push(p); return true; } } : {};
  const stored = vib === undefined ? {} : { 'zuvra.vib': vib };
  const p = loadAudio({
    stored,
    globals: { navigator },
    scripts: ['settings', 'audio'],
    files: ['page/screens/base/kit.js', 'page/screens/base/prefs.js', 'page/audio/haptics.js'],
  });
  return { p, calls };
}

test('buzz vibrates the patterns while vibration is on, and never otherwise', () => {
  const { p, calls } = withVibration();
  assert.deepEqual(p.json('HAP'), { place: 14, tick: 6, ui: 8, blocked: [20, 40, 20], land: 18, grab: 6 });
  p.run('buzz(HAP.place); buzz(HAP.blocked); buzz([15, 40, 15])');
  assert.deepEqual(JSON.parse(JSON.stringify(calls)), [14, [20, 40, 20], [15, 40, 15]]);
  p.run('vibOn = false; buzz(HAP.ui)');
  assert.equal(calls.length, 3, 'switched off in the settings');

  const off = withVibration({ vib: '0' });
  off.p.run('buzz(HAP.place); buzz([40, 60, 40])');
  assert.deepEqual(off.calls, [], 'zuvra.vib = "0": no pattern vibrates');

  const none = withVibration({ vibrate: false });
  assert.doesNotThrow(() => none.p.run('buzz(HAP.land)'), 'no vibration call on this platform');
  const broken = loadAudio({ globals: { navigator: { vibrate: () => { throw new Error('denied'); } } }, files: ['page/audio/haptics.js'] });
  assert.doesNotThrow(() => broken.run('buzz(12)'));
});

test('the page entry sfx answers every name and never throws, before and after the engine', () => {
  const p = loadAudio({ files: ['page/audio/haptics.js'] });
  assert.equal(p.run('sfx === ZuvraAudio.sfx'), true);
  assert.doesNotThrow(() => p.run('sfx.tap(); sfx.coin(1); sfx.place(2); sfx.pops(3, 1, 0.05)'));
  assert.equal(p.run('typeof sfx.whatever'), 'function');
  assert.equal(p.run('sfx.then'), undefined, 'not mistaken for a promise');
  // A caller may wrap an event (tests count sounds that way).
  p.run('const seen = []; const f = sfx.open; sfx.open = () => { seen.push(1); f(); }; sfx.open(); globalThis.__seen = seen');
  assert.equal(p.json('__seen.length'), 1);
  assert.doesNotThrow(() => p.run('audioInit()'), 'no audio platform: silent');
});

test('a hidden page fades at once and sleeps after 450 ms; a short hide only dips the level', () => {
  const doc = { hidden: false, readyState: 'complete', handlers: {}, addEventListener(n, f) { this.handlers[n] = f; }, getElementById: () => null };
  let ctx;
  class Ctx extends FakeAudioContext {
    constructor() { super({ sampleRate: 8000 }); ctx = this; }
  }
  const p = loadAudio({ globals: { AudioContext: Ctx, document: doc } });
  p.run('ZuvraAudio.start()');
  p.timers.advance(0);
  const master = ctx.nodes.find((n) => n.kind === 'gain' && n.outputs.some((o) => o.dest === ctx.destination));
  assert.equal(master.gain.target, 0.85);
  const flip = (hidden) => { doc.hidden = hidden; doc.handlers.visibilitychange(); };

  flip(true);
  const dip = master.gain.targets().at(-1);
  assert.deepEqual([dip.v, dip.tc], [0, 0.12]);
  p.timers.advance(300);
  flip(false);
  p.timers.advance(1000);
  assert.equal(ctx.state, 'running', 'hidden for 300 ms: still running');
  assert.ok(!ctx.calls.includes('suspend'));
  flip(true);
  p.timers.advance(1000);
  assert.equal(ctx.state, 'suspended', 'hidden for a second: suspended');
  flip(false);
  return Promise.resolve().then(() => {
    assert.equal(ctx.state, 'running');
    assert.equal(master.gain.target, 0.85, 'visible again: the mix is back');
  });
});


test('the element kit plays the interface sounds and vibration that the audio registers, and nothing before', () => {
  const calls = [];
  const navigator = { vibrate: (p) => { calls.push(p); return true; } };
  const bare = loadAudio({ globals: { navigator }, scripts: ['settings'] });
  assert.doesNotThrow(() => bare.run("navSound('open'); navBuzz(); navAudioStart()"), 'no audio yet: silent');
  assert.deepEqual(calls, []);

  const { p, calls: buzzed } = withVibration();
  p.run("globalThis.__heard = []; sfx.toggle = (...a) => __heard.push(['toggle', ...a]); sfx.open = () => __heard.push(['open'])");
  p.run("navSound('open'); uiKit.snd('toggle', true); navSound('noSuchSound')");
  assert.deepEqual(p.json('__heard'), [['open'], ['toggle', true]]);
  p.run("navBuzz(); uiKit.hapName('blocked'); uiKit.hapName('noSuchPattern'); navBuzz([5, 5])");
  assert.deepEqual(JSON.parse(JSON.stringify(buzzed)), [8, [20, 40, 20], [5, 5]], 'the press pattern, one by name, none for an unknown name, one as given');
});
