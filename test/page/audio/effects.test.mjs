// The sound events and packs: the chord they tune to, the pops ladder, the percussion of a
// pack, and the gates that keep an effect from ever failing the game.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { engine, run, spyVoices } from './helpers.mjs';

const EVENTS = ['place', 'pops', 'chord', 'record', 'unlock', 'newColor', 'tick', 'grab', 'land', 'stone', 'blocked',
  'ui', 'toggle', 'open', 'close', 'alarm', 'count', 'end'];
const notes = (calls) => calls.filter((c) => ['piano', 'mallet', 'thump', 'bubble'].includes(c.name)).map((c) => c.args[0]);

function setup(style, { music = true } = {}) {
  const { ctx, eng } = engine({ style });
  if (!music) eng.setPref('musicOn', false);
  ctx.currentTime = 2;
  eng.pump();
  const calls = spyVoices(eng);
  return { ctx, eng, calls };
}

test('each of the 18 events plays on the effect bus in every style; unknown names are silent', () => {
  for (const style of ['piano', 'ambient', 'zuvra']) {
    const { eng, calls } = setup(style);
    for (const name of EVENTS) {
      calls.length = 0;
      eng.sfx[name](4, 2, 0.05);
      assert.ok(calls.length > 0, `${style}: ${name} plays`);
      for (const c of calls) {
        const dest = c.args.find((a) => a === eng.nodes.sfx);
        assert.ok(dest || c.name === 'piano' && c.args[4] === eng.nodes.sfx, `${style}: ${name} uses the effect bus (${c.name})`);
      }
    }
    calls.length = 0;
    assert.doesNotThrow(() => { eng.sfx.tap(); eng.sfx.coin(3); eng.sfx[''](); });
    assert.equal(calls.length, 0);
  }
});

test('effects play real voices without errors, also with odd arguments and before any chord', () => {
  const { ctx, eng } = engine({ style: 'ambient' });
  eng.setPref('musicOn', false);
  const before = ctx.started.length;
  for (const name of EVENTS) for (const args of [[], [NaN, -3, Infinity], [99, 99, 99], ['x', null, undefined]]) eng.sfx[name](...args);
  assert.ok(ctx.started.length - before > 60, 'sources started');
  assert.ok(ctx.started.filter((s) => s !== eng.nodes.lfo).every((s) => Number.isFinite(s.startAt) && Number.isFinite(s.stopAt)));
  // With the music off the timeline stays empty: the effects use the chord the style begins with.
  const { eng: e2, calls } = setup('ambient', { music: false });
  e2.sfx.blocked();
  assert.deepEqual(notes(calls), [50, 45], 'Dm9 root 38 + 12, then a fourth lower');
});

test('effects read the chord in force now, not the one scheduled ahead', () => {
  const { ctx, eng } = engine({ style: 'piano' });
  const P16 = 60 / 118 / 4;
  ctx.currentTime = 1;
  eng.pump();
  // Just before the second bar: G (root 43) is on the timeline but F (41) still sounds.
  run(ctx, eng, 16 * P16 - 0.2, 0.1);
  const tl = JSON.parse(JSON.stringify(eng.st.timeline));
  assert.equal(tl.at(-1).c.name, 'G6');
  assert.ok(tl.at(-1).t > ctx.currentTime);
  const calls = spyVoices(eng);
  eng.sfx.land();
  assert.deepEqual(notes(calls), [53], 'F root 41 + 12');
  ctx.currentTime = tl.at(-1).t + 0.01;
  calls.length = 0;
  eng.sfx.land();
  assert.deepEqual(notes(calls), [55], 'then G root 43 + 12');
});

test('in the track style place, pops and count use the C chord whatever played before', () => {
  const { ctx, eng } = engine({ style: 'ambient' });
  ctx.currentTime = 1;
  run(ctx, eng, 5, 0.3);
  eng.setPref('style', 'zuvra');
  const calls = spyVoices(eng);
  eng.sfx.place(0);
  eng.sfx.place(0);
  eng.sfx.place(1);
  // The counter plus the colour picks root + 24, root + 19, the second pad note, root + 31 in turn.
  assert.deepEqual(notes(calls), [72, 96, 67, 91, 79, 103]);
  calls.length = 0;
  eng.sfx.pops(3, 1, 0.05);
  assert.deepEqual(notes(calls).filter((n, i) => i % 2 === 0), [60, 62, 64], 'leads from the lowest rung');
  assert.deepEqual(notes(calls).filter((n, i) => i % 2 === 1), [72, 74, 76], 'each with a bubble an octave up');
  calls.length = 0;
  eng.sfx.count(2);
  eng.sfx.count(30);
  assert.deepEqual(notes(calls), [64 + 12, 76 + 12], 'tone n + 1, clamped to the chord');
});

test('the pops ladder: the first rung grows with the chain and leaves room for the count', () => {
  const { eng, calls } = setup('piano', { music: false });
  // Fmaj7 tones 65 69 72 76 77 81, then an octave up: 12 rungs.
  const ladder = [65, 69, 72, 76, 77, 81, 77, 81, 84, 88, 89, 93];
  const cases = [
    [3, 1, [0, 1, 2]],
    [3, 4, [6, 7, 8]],
    [3, 9, [8, 9, 10]],
    [5, 0, [0, 1, 2, 3, 4]],
    [13, 3, [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11]],
  ];
  for (const [count, chain, rungs] of cases) {
    calls.length = 0;
    eng.sfx.pops(count, chain, 0.04);
    assert.deepEqual(notes(calls), rungs.map((r) => ladder[r]), `pops(${count}, ${chain})`);
    const times = calls.map((c) => c.args[1]);
    assert.ok(times.every((t, k) => Math.abs(t - times[0] - 0.04 * k) < 1e-9), 'staggered by the gap');
  }
  calls.length = 0;
  eng.sfx.pops(2, 1, 0);
  assert.deepEqual(calls.map((c) => c.args[3].toFixed(3)), ['0.416', '0.416'], 'the piano lead at 3.2 x 0.13');
});

test('a drum pack shifted by 2: five leads two semitones up, no bubbles, four drum hits', () => {
  const { eng, calls } = setup('ambient', { music: false });
  eng.setPack({ perc: 'drum', shift: 2 });
  eng.sfx.pops(5, 1, 0.05);
  const leads = calls.filter((c) => c.name === 'mallet').map((c) => c.args[0]);
  assert.deepEqual(leads, [62, 65, 69, 72, 74].map((n) => n + 2));
  assert.equal(calls.filter((c) => c.name === 'bubble').length, 0);
  const thumps = calls.filter((c) => c.name === 'thump');
  assert.equal(thumps.length, 4);
  assert.ok(thumps.every((c) => c.args[0] === 38 && c.args[2] === 0.2), 'on the root at 0.2');
  assert.equal(calls.filter((c) => c.name === 'noiseHit').length, 2, 'noise on the odd hits');
  calls.length = 0;
  eng.sfx.tick();
  assert.deepEqual(calls.map((c) => c.name), ['noiseHit'], 'with a pack the tick is a noise tick');
  for (const [pack, want] of [[{ perc: 'gong', shift: 3 }, { perc: null, shift: 3 }], [{ perc: 'zap' }, { perc: 'zap', shift: 0 }], [null, null], ['drum', null]]) {
    eng.setPack(pack);
    assert.deepEqual(JSON.parse(JSON.stringify(eng.pack)), want, JSON.stringify(pack));
  }
});

test('every percussion kind plays up to four hits; the record lifts the ambient pads', () => {
  const { eng, calls } = setup('ambient', { music: false });
  for (const perc of ['crunch', 'thud', 'drum', 'bell', 'zap', 'drop', 'chime', 'spooky', 'coin']) {
    eng.setPack({ perc });
    calls.length = 0;
    eng.sfx.pops(6, 1, 0.05);
    const hits = calls.slice(6);
    assert.ok(hits.length >= 4, `${perc}: ${hits.length} voices`);
    const last = Math.max(...hits.map((c) => (c.name === 'noiseHit' ? c.args[0] : c.args[1])));
    const first = Math.min(...hits.map((c) => (c.name === 'noiseHit' ? c.args[0] : c.args[1])));
    assert.ok(last - first < 3 * 0.05 + 0.07, `${perc}: four hits at most`);
  }
  assert.equal(eng.st.lift, 0);
  eng.sfx.record();
  assert.equal(eng.st.lift, 1);
});

// What a source sounds like: its own settings and every node on its way to the engine's graph,
// each parameter as its value and the automation since it was last cleared.
function sound(src, graph) {
  const param = (p) => {
    const from = p.events.map((e) => e.type).lastIndexOf('cancel') + 1;
    return [p.value, p.events.slice(from)];
  };
  const node = (n) => {
    if (graph.has(n)) return graph.get(n);
    if (!n.outputs) return `${graph.get(n.owner) || n.owner.kind}: ${n.name}`;
    const params = Object.keys(n).filter((k) => n[k] && n[k].events).sort().map((k) => [k, param(n[k])]);
    return { kind: n.kind, type: n.type, buffer: n.buffer && 'buffer', params, to: n.outputs.map((o) => node(o.dest)) };
  };
  return { ...node(src), start: src.startAt, stop: src.stopAt, offset: src.offset, wave: src.wave };
}

test('a voice on the nodes of an ended one sounds as one on new nodes, in every style and pack', () => {
  for (const style of ['piano', 'ambient', 'zuvra']) {
    for (const perc of [null, 'drum', 'crunch', 'bell', 'coin']) {
      // The same seed and the same calls: in the one, sources never end, so every voice builds
      // its own nodes; in the other they end as the clock passes, and the next voices reuse theirs.
      const fresh = engine({ style });
      const reused = engine({ style });
      // Each source is heard as it starts: an ended one is let go.
      const play = ({ ctx, eng }, ends) => {
        const heard = [];
        const graph = new Map(Object.entries(eng.nodes).map(([k, n]) => [n, k]));
        const listen = () => {
          for (const src of ctx.started.slice(heard.length)) heard.push(sound(src, graph));
        };
        eng.setPack(perc && { perc });
        eng.setGame({ state: 'play', fill: 0.4, streak: 2, moves: 30 });
        for (let round = 0; round < 3; round++) {
          for (const name of EVENTS) {
            eng.sfx[name](3, 2, 0.04);
            eng.pump();
            listen();
            const t = ctx.currentTime + 0.7;
            if (ends) ctx.finish(t);
            else ctx.currentTime = t;
          }
        }
        return heard;
      };
      const a = play(fresh, false);
      const b = play(reused, true);
      const made = (ctx) => (ctx.created.gain || 0) + (ctx.created.biquad || 0);
      assert.ok(made(reused.ctx) < made(fresh.ctx) / 2, `${style}/${perc}: reused ${made(reused.ctx)} of ${made(fresh.ctx)} nodes`);
      assert.equal(b.length, a.length);
      a.forEach((want, i) => assert.deepEqual(b[i], want, `${style}/${perc}: source ${i} (${want.kind})`));
    }
  }
});
