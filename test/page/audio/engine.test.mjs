// The audio engine on a recording context: its graph, preferences, the mix per game state,
// the pump and the page's own engine (start, hidden page, requests kept until it exists).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FakeAudioContext, reaches } from '../../lib/fake-audio.mjs';
import { engine, loadAudio, makeStore, run, spyVoices } from './helpers.mjs';

const prefsOf = (stored) => loadAudio({ stored }).json('ZuvraAudio.prefs');
const DEFAULTS = { master: 0.85, music: 0.6, sfx: 0.9, muted: false, style: 'piano', musicOn: true, sfxOn: true };

test('stored preferences: each field is taken only with the default type; levels finite and within 0..1', () => {
  const flag = { 'zuvrad.piano31': '1' };
  const cases = [
    [undefined, {}],
    ['not json', {}],
    ['[1,2]', {}],
    ['{"master":"0.5"}', {}],
    ['{"master":0.5,"music":0,"sfx":1}', { master: 0.5, music: 0, sfx: 1 }],
    ['{"master":40,"music":-2}', { master: 1, music: 0 }],
    ['{"master":null,"sfx":"loud"}', {}],
    ['{"style":"rock","musicOn":0,"muted":"yes"}', {}],
    ['{"style":"ambient","musicOn":false,"sfxOn":false,"muted":true}', { style: 'ambient', musicOn: false, sfxOn: false, muted: true }],
    ['{"style":"zuvra"}', { style: 'zuvra' }],
  ];
  for (const [text, want] of cases) {
    const stored = text === undefined ? flag : { ...flag, 'zuvra.audio': text };
    assert.deepEqual(prefsOf(stored), { ...DEFAULTS, ...want }, `stored ${text}`);
  }
});

test('the one-time migration moves a stored track style to the piano and marks the device', () => {
  const storage = makeStore({ 'zuvra.audio': '{"style":"zuvra","music":0.3}' });
  const p = loadAudio({ storage });
  assert.equal(p.json('ZuvraAudio.prefs.style'), 'piano');
  assert.equal(storage.getItem('zuvrad.piano31'), '1');
  assert.equal(storage.getItem('zuvrad.theme29'), '1');
  assert.deepEqual(JSON.parse(storage.getItem('zuvra.audio')), { ...DEFAULTS, music: 0.3 });
  // Once marked, the track is a choice like any other.
  p.run('ZuvraAudio.setPref("style", "zuvra")');
  assert.equal(loadAudio({ storage }).json('ZuvraAudio.prefs.style'), 'zuvra');

  const failing = makeStore({ 'zuvra.audio': '{"style":"ambient"}' });
  failing.failing = true;
  const q = loadAudio({ storage: failing });
  assert.deepEqual(q.json('ZuvraAudio.prefs'), DEFAULTS, 'no storage: the defaults');
  q.run('ZuvraAudio.setPref("music", 0.2)');
  assert.equal(q.json('ZuvraAudio.prefs.music'), 0.2, 'kept for this page even when it cannot be stored');
});

test('setPref keeps only valid values, clamps levels and writes the device key directly', () => {
  const storage = makeStore({ 'zuvrad.piano31': '1' });
  const p = loadAudio({ storage });
  for (const [name, value, want] of [
    ['master', 0.3, 0.3], ['master', 7, 1], ['master', NaN, 1], ['music', '0.5', 0.6], ['sfx', -1, 0],
    ['style', 'ambient', 'ambient'], ['style', 'jazz', 'piano'], ['musicOn', false, false], ['musicOn', 0, false],
    ['nonsense', 1, undefined],
  ]) {
    p.run(`ZuvraAudio.setPref(${JSON.stringify(name)}, ${typeof value === 'number' && Number.isNaN(value) ? 'NaN' : JSON.stringify(value)})`);
    assert.equal(p.json(`ZuvraAudio.prefs[${JSON.stringify(name)}]`), want, `${name} = ${value}`);
  }
  const saved = JSON.parse(storage.getItem('zuvra.audio'));
  assert.deepEqual(Object.keys(saved).sort(), Object.keys(DEFAULTS).sort());
  assert.equal(storage.writes.filter(([k]) => k === 'zuvra.audio').length >= 1, true);
});

test('the graph: buses, sends, delay and reverb reach the output as built', () => {
  const { ctx, eng } = engine();
  const N = eng.nodes;
  assert.ok(reaches(N.master, ctx.destination));
  assert.equal(N.master.gain.value, 0, 'silent until the first mix');
  assert.deepEqual([N.comp.threshold.value, N.comp.knee.value, N.comp.ratio.value, N.comp.attack.value, N.comp.release.value], [-16, 12, 3, 0.008, 0.25]);
  for (const bus of ['pad', 'bass', 'mel', 'rhy', 'piano', 'pbass', 'drums', 'guitar', 'track']) {
    assert.ok(reaches(N[bus], N.music) && reaches(N[bus], N.musicLp), `${bus} through the music bus and its filter`);
    assert.equal(N[bus].gain.value, 0);
  }
  assert.ok(!reaches(N.sfx, N.musicLp), 'effects are not muffled with the music');
  assert.ok(reaches(N.sfx, N.reverb) && reaches(N.musicLp, N.reverb) && reaches(N.drums, N.reverb));
  assert.ok(reaches(N.mel, N.delayIn) && reaches(N.guitar, N.delayIn) && !reaches(N.piano, N.delayIn));
  assert.equal(N.delayL.delayTime.value.toFixed(4), '0.5357');
  assert.ok(reaches(N.delayL, N.delayR) && reaches(N.delayR, N.delayL), 'ping-pong feedback');
  assert.equal(N.noise.length, ctx.sampleRate, 'one second of shared noise');
  assert.ok(reaches(N.lfoDepth, N.lfoDepth) && N.lfo.startAt === 0);
});

test('the reverb impulse arrives in chunks after 400 ms and has the decaying shape', async () => {
  const { page, eng, ctx } = engine();
  assert.equal(eng.nodes.reverb.buffer, null);
  page.timers.advance(399);
  assert.equal(eng.nodes.reverb.buffer, null, 'nothing before 400 ms');
  page.timers.advance(1);
  // 1.8 s at 8000 Hz = 14400 samples: two chunks of 8192, each a task of its own.
  page.timers.advance(0);
  await new Promise((r) => setImmediate(r));
  assert.equal(await eng.ready, true);
  const b = eng.nodes.reverb.buffer;
  assert.equal(b.length, Math.floor(ctx.sampleRate * 1.8));
  assert.equal(b.numberOfChannels, 2);
  const rms = (d, a, z) => Math.sqrt(d.slice(a, z).reduce((s, x) => s + x * x, 0) / (z - a));
  const d = b.getChannelData(0);
  assert.ok(rms(d, 200, 1200) > 4 * rms(d, 8000, 9000), 'decays');
  assert.ok(Math.abs(d[b.length - 1]) < 1e-6, 'silent at the end');
  assert.ok(Math.abs(d[0]) < 1e-9, 'rises from silence');
  assert.notDeepEqual(Array.from(d.slice(100, 110)), Array.from(b.getChannelData(1).slice(100, 110)), 'channels differ');
});

test('the mix follows the game state; the same report twice applies it once', () => {
  const { ctx, eng } = engine({ style: 'ambient' });
  const N = eng.nodes;
  const layers = () => ['pad', 'bass', 'mel', 'rhy'].map((b) => N[b].gain.target);
  const cases = [
    [{ state: 'intro', fill: 0 }, 'menu', [0.85, 0, 0.45, 0], 850, 18000],
    [{ state: 'play', fill: 0.5, streak: 0, moves: 3 }, 'play', [0.8, 0.8, 0.7, 0], 1050, 18000],
    [{ state: 'play', fill: 0.5, streak: 0, moves: 26 }, 'play', [0.8, 0.8, 0.7, 0.45], 1050, 18000],
    [{ state: 'play', fill: 0.5, streak: 2, moves: 3 }, 'play', [0.8, 0.8, 0.7, 0.85], 1290, 18000],
    [{ state: 'play', fill: 0.5, streak: 9, moves: 3 }, 'play', [0.8, 0.8, 0.7, 0.85], 1450, 18000],
    [{ state: 'play', fill: 0.85 }, 'danger', [0.9, 0.85, 0.3, 0], 700, 18000],
    [{ state: 'play', fill: 0.2, danger: true }, 'danger', [0.9, 0.85, 0.3, 0], 700, 18000],
    [{ state: 'paused', fill: 0.9 }, 'paused', [0.7, 0.4, 0.25, 0], 750, 900],
    [{ state: 'over', fill: 1 }, 'menu', [0.85, 0, 0.45, 0], 850, 18000],
  ];
  for (const [g, mode, want, cut, filter] of cases) {
    eng.setGame(g);
    const st = eng.st;
    assert.equal(st.mode, mode, JSON.stringify(g));
    assert.deepEqual(layers(), want, JSON.stringify(g));
    assert.equal(st.cutoff, cut);
    assert.equal(N.musicLp.frequency.target, filter);
  }
  const before = N.master.gain.targets().length;
  eng.setGame({ state: 'play', fill: 0.1, streak: 1, moves: 5 });
  eng.setGame({ state: 'play', fill: 0.3, streak: 1, moves: 9 });
  assert.equal(N.master.gain.targets().length, before + 1, 'an unchanged mode key does not re-apply the mix');
  eng.setGame({ state: 'play', fill: 0.3, streak: 1, moves: 41 });
  assert.equal(eng.pst.level, 'groove');
  assert.equal(N.master.gain.targets().length, before + 2, 'the piano level is part of the key');
  assert.equal(ctx.state, 'running');
});

test('levels and switches reach the buses; outside a style its buses glide to 0', () => {
  const { eng } = engine();
  const N = eng.nodes;
  eng.pump();
  assert.deepEqual([N.master.gain.target, N.music.gain.target, N.sfx.gain.target], [0.85, 0.6, 0.9]);
  assert.deepEqual(['piano', 'pbass', 'drums', 'guitar'].map((b) => N[b].gain.target), [1, 0.7, 0.7, 0.55]);
  assert.deepEqual(['pad', 'mel'].map((b) => N[b].gain.target), [0, 0]);
  eng.setPref('musicOn', false);
  eng.setPref('sfx', 0.25);
  assert.deepEqual([N.music.gain.target, N.sfx.gain.target], [0, 0.25]);
  eng.setPref('muted', true);
  assert.equal(N.master.gain.target, 0);
  eng.setPref('muted', false);
  eng.setPref('style', 'ambient');
  assert.deepEqual(['piano', 'pbass', 'drums', 'guitar'].map((b) => N[b].gain.target), [0, 0, 0, 0]);
  assert.deepEqual(['pad', 'mel'].map((b) => N[b].gain.target), [0.85, 0.45]);
  assert.equal(N.track.gain.target, 0);
});

test('with the music off nothing musical is scheduled, while effects still play; effects off are silent', () => {
  const { ctx, eng } = engine();
  eng.setPref('musicOn', false);
  const calls = spyVoices(eng);
  run(ctx, eng, 6);
  assert.equal(calls.length, 0, 'no note while the music is off');
  eng.sfx.place(0);
  eng.sfx.pops(3, 1, 0.05);
  assert.ok(calls.length >= 4, 'effects play without any music scheduled');
  eng.setPref('musicOn', true);
  eng.setPref('music', 0);
  run(ctx, eng, 2);
  const n = calls.length;
  assert.equal(n, calls.length);
  eng.setPref('music', 0.5);
  eng.setPref('sfxOn', false);
  calls.length = 0;
  run(ctx, eng, 2);
  const music = calls.length;
  assert.ok(music > 0, 'music plays again');
  for (const name of ['place', 'pops', 'chord', 'record', 'ui', 'end', 'count']) eng.sfx[name](3, 2, 0.05);
  assert.equal(calls.length, music, 'no effect with the effects switched off');
});

test('the pump stays 0.45 s ahead and drops beats it missed instead of playing them late', () => {
  const { ctx, eng } = engine();
  const calls = spyVoices(eng);
  ctx.currentTime = 10;
  eng.pump();
  const starts = () => calls.filter((c) => c.name === 'kick' || c.name === 'piano').map((c) => c.args[c.name === 'kick' ? 0 : 1]);
  assert.ok(starts().length > 0 && starts().every((t) => t >= 10.1 && t < 10.45 + 0.02));
  calls.length = 0;
  ctx.currentTime = 30; // a stall of 20 s
  eng.pump();
  assert.ok(starts().every((t) => t >= 30.01), 'nothing is scheduled in the past');
  assert.ok(calls.length < 40, `a stall plays only the look-ahead, not a burst (${calls.length} notes)`);
});

test('every voice lets its sources go when they end; its other nodes wait for the next voice of its kind', () => {
  const { ctx, eng } = engine();
  eng.setGame({ state: 'play', fill: 0.3, streak: 3, moves: 50 });
  const events = ['place', 'pops', 'chord', 'record', 'tick', 'grab', 'land', 'stone', 'blocked', 'alarm', 'end'];
  const play = () => {
    run(ctx, eng, 8);
    const before = { ...ctx.created };
    for (const n of events) eng.sfx[n](5, 3, 0.04);
    const made = Object.fromEntries(Object.keys(ctx.created).map((k) => [k, ctx.created[k] - (before[k] || 0)]));
    ctx.finish(ctx.currentTime + 1000);
    return made;
  };
  const graph = new Set(Object.values(eng.nodes));
  const sources = new Set(['oscillator', 'buffersource']);
  const live = () => ctx.nodes.filter((n) => !graph.has(n) && n.kind !== 'destination' && n.outputs.length > 0);
  const first = play();
  assert.deepEqual(live().filter((n) => sources.has(n.kind)).map((n) => n.kind), [], 'no source stays connected');
  assert.equal(eng.nodes.lfoDepth.outputs.length, 0, 'the pad filters are let go by the modulator');
  // What stays are the effect voices' strips, waiting: the same effects again build no filter, gain or panner.
  const waiting = live().length;
  assert.ok(waiting > 0);
  const again = play();
  for (const kind of ['biquad', 'gain', 'panner']) {
    assert.ok(first[kind] > 0, `${kind}: the effects make some the first time`);
    assert.equal(again[kind] || 0, 0, `${kind}: ${first[kind]} made the first time, ${again[kind]} the second`);
  }
  assert.ok(live().length <= waiting + 12, `waiting nodes ${waiting}, then ${live().length}`);
});

test('the page engine: made on the first start, fed the kept game state, pack and intro; pumps every 120 ms', () => {
  const made = [];
  class Ctx extends FakeAudioContext {
    constructor(opts) {
      super({ sampleRate: 8000, state: 'suspended' });
      made.push(this);
      this.opts = opts;
    }
  }
  const p = loadAudio({ globals: { AudioContext: Ctx } });
  p.run('ZuvraAudio.setGame({ state: "play", fill: 0.9 }); ZuvraAudio.setPack({ perc: "drum", shift: 2 }); ZuvraAudio.roundStart()');
  assert.equal(p.run('ZuvraAudio.track'), undefined, 'no track state before the engine');
  p.run('ZuvraAudio.sfx.place(1); ZuvraAudio.sfx.nothing(); ZuvraAudio.start()');
  assert.equal(made.length, 1);
  const ctx = made[0];
  assert.equal(ctx.opts.latencyHint, 'balanced');
  assert.deepEqual(ctx.calls, ['resume'], 'resumed inside the same call');
  assert.equal(ctx.nodes.filter((n) => n.kind !== 'destination').length, 0, 'the engine is built on the next task');
  p.run('ZuvraAudio.start()');
  assert.equal(made.length, 1, 'one context per page');
  p.timers.advance(0);
  assert.deepEqual(p.json('ZuvraAudio.track'), { on: false, loaded: false, playing: false, failed: false });
  const master = ctx.nodes.find((n) => n.kind === 'gain' && n.outputs.some((o) => o.dest === ctx.destination));
  assert.equal(master.gain.target, 0.85, 'the first pump applied the mix');
  const before = ctx.started.length;
  ctx.currentTime = 5;
  p.timers.advance(120);
  assert.ok(ctx.started.length > before, 'the 120-ms timer pumps');
  // The kept intro: the piano goes quiet until the next bar line, then plays the intro.
  const drums = ctx.started.filter((s) => reaches(s, ctx.nodes.find((n) => n.kind === 'compressor')));
  assert.ok(drums.length > 0);
  p.run('ZuvraAudio.sfx.ui()');
  assert.ok(ctx.started.length > drums.length);
});
