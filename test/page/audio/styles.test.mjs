// The two generated styles, heard through recorders put in place of the voices: chords and
// their timing, section rules over thousands of bars, the breath bars, and how the piano band
// follows the game's level.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { engine, run, spyVoices } from './helpers.mjs';

const BEAT = 60 / 84;
const P16 = 60 / 118 / 4;
const J = (x) => JSON.parse(JSON.stringify(x));
const near = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-6, `${what}: ${a} is not ${b}`);

function ambient(game, seed = 7) {
  const { ctx, eng, page } = engine({ style: 'ambient', seed });
  if (game) eng.setGame(game);
  const calls = spyVoices(eng);
  ctx.currentTime = 1;
  eng.pump();
  return { ctx, eng, calls, page, t0: 1.1 };
}

test('ambient: the first chord is Dm9 for 8 beats, then section A in order, each chord on the timeline', () => {
  const { ctx, eng, calls, t0 } = ambient();
  run(ctx, eng, 24, 0.4);
  const pads = calls.filter((c) => c.name === 'padVoice');
  const starts = [...new Set(pads.map((c) => c.args[1]))];
  starts.slice(0, 4).forEach((t, i) => near(t, t0 + 8 * BEAT * i, `chord ${i + 1}`));
  const first = pads.filter((c) => c.args[1] === starts[0]);
  assert.deepEqual(first.map((c) => c.args[0]), [53, 57, 60, 64], 'Dm9 pads');
  near(first[0].args[2] - first[0].args[1], 8 * BEAT, 'two bars long');
  assert.deepEqual(first.map((c) => c.args[3]), [-0.75, 0.3, -0.3, 0.75]);
  assert.ok(first.every((c, i) => Math.abs(c.args[4] - 850 * (0.9 + 0.07 * i)) < 1e-9), 'menu cutoff 850 across the voices');
  assert.deepEqual(J(eng.st.timeline).slice(0, 4).map((e) => e.c.name), ['Dm9', 'B♭maj7♯11', 'Fmaj9', 'Csus2']);
});

test('ambient sections over thousands of bars: whole sections, allowed successors, never three of one in a row', () => {
  const { ctx, eng, calls } = ambient({ state: 'play', fill: 0.3, streak: 0, moves: 5 }, 11);
  run(ctx, eng, 4000 * 4 * BEAT, 0.4);
  const byPad = { '53,57,60,64': 'Dm9', '53,57,62,64': 'Bbmaj7', '52,57,60,67': 'Fmaj9', '50,55,60,64': 'Csus2', '53,58,62,69': 'Gm9', '52,55,60,64': 'Am7', '53,55,60,64': 'Dm11', '52,57,59,64': 'Fmaj7s11', '52,55,59,62': 'Cmaj9' };
  const chords = [];
  let key = null;
  let notes = [];
  for (const c of calls) {
    if (c.name !== 'padVoice') continue;
    if (c.args[1] !== key) { if (notes.length) chords.push(byPad[notes.join()]); key = c.args[1]; notes = []; }
    notes.push(c.args[0]);
  }
  assert.ok(chords.length >= 1990, `${chords.length} chords`);
  const SECTIONS = { A: 'Dm9 Bbmaj7 Fmaj9 Csus2', B: 'Gm9 Am7 Bbmaj7 Dm11', C: 'Fmaj7s11 Cmaj9 Dm9 Csus2' };
  const sections = [];
  for (let i = 0; i + 4 <= chords.length; i += 4) {
    const name = Object.keys(SECTIONS).find((s) => SECTIONS[s] === chords.slice(i, i + 4).join(' '));
    assert.ok(name, `chords ${i}-${i + 3} form a section: ${chords.slice(i, i + 4)}`);
    sections.push(name);
  }
  assert.equal(sections[0], 'A');
  const pairs = {};
  for (let i = 1; i < sections.length; i++) {
    pairs[sections[i - 1] + sections[i]] = (pairs[sections[i - 1] + sections[i]] || 0) + 1;
    if (i >= 2) assert.ok(!(sections[i] === sections[i - 1] && sections[i - 1] === sections[i - 2]), `three ${sections[i]} in a row at ${i}`);
  }
  assert.equal(pairs.CC, undefined, 'C never follows itself');
  for (const p of ['AA', 'AB', 'AC', 'BA', 'BB', 'BC', 'CA', 'CB']) assert.ok(pairs[p] > 0, `${p} happens`);
  assert.ok(pairs.BA > pairs.BB * 1.5, 'weights: after B, A (3) far more often than B (1)');
});

test('ambient breath: bars 36-39 of every 40 carry pads and bass but no motif or rhythm', () => {
  const { ctx, eng, calls, t0 } = ambient({ state: 'play', fill: 0.3, streak: 3, moves: 30 });
  run(ctx, eng, 120 * 4 * BEAT, 0.4);
  // Beats may sound up to 4 ms early.
  const bar = (t) => Math.floor((t - t0 + 0.006) / (4 * BEAT));
  const rhy = eng.nodes.rhy;
  const kinds = { pad: new Set(), bass: new Set(), motif: new Set(), rhythm: new Set() };
  for (const c of calls) {
    if (c.name === 'padVoice') kinds.pad.add(bar(c.args[1]));
    else if (c.name === 'bassNote') kinds.bass.add(bar(c.args[1]));
    else if (c.name === 'bell') kinds.motif.add(bar(c.args[1]));
    else if ((c.name === 'noiseHit' && c.args[5] === rhy) || c.name === 'softPulse') kinds.rhythm.add(bar(c.args[0]));
  }
  const breath = (b) => b % 40 >= 36;
  for (const b of [36, 38, 76, 78]) assert.ok(kinds.pad.has(b) && kinds.bass.has(b), `bar ${b} keeps pads and bass`);
  for (const b of [...kinds.rhythm]) assert.ok(!breath(b), `rhythm in breath bar ${b}`);
  for (const b of [...kinds.motif]) assert.ok(!breath(b), `motif in breath bar ${b}`);
  assert.ok(kinds.rhythm.size > 80 && kinds.motif.size > 10, 'rhythm and motifs otherwise');
  assert.ok(calls.filter((c) => c.name === 'bell').every((c) => c.args[5] === eng.nodes.mel), 'motifs on the melody bus');
});

test('ambient in the menu: no bass and no rhythm; in play the rhythm layer follows the streak', () => {
  const menu = ambient({ state: 'intro' });
  run(menu.ctx, menu.eng, 80 * BEAT, 0.4);
  const names = new Set(menu.calls.map((c) => c.name));
  assert.ok(names.has('padVoice') && !names.has('bassNote') && !names.has('softPulse'));
  assert.ok(!menu.calls.some((c) => c.name === 'noiseHit' && c.args[5] === menu.eng.nodes.rhy));
  const calm = ambient({ state: 'play', fill: 0.2, streak: 0, moves: 2 });
  run(calm.ctx, calm.eng, 80 * BEAT, 0.4);
  assert.ok(calm.calls.some((c) => c.name === 'bassNote') && !calm.calls.some((c) => c.name === 'softPulse'), 'bass, no rhythm before 25 moves');
});

function piano(game, seed = 5) {
  const { ctx, eng, page } = engine({ style: 'piano', seed });
  if (game) eng.setGame(game);
  const calls = spyVoices(eng);
  ctx.currentTime = 1;
  eng.pump();
  return { ctx, eng, calls, page, t0: 1.1 };
}
const stepOf = (t, t0) => Math.round((t - t0) / P16);

test('piano: the form starts with F, G, Em, Am one bar each, then A2; chords enter the timeline on the bar', () => {
  const { ctx, eng, calls, t0 } = piano({ state: 'play', fill: 0.2, streak: 0, moves: 3 });
  run(ctx, eng, 8 * 16 * P16 - 0.5, 0.3);
  const tl = J(eng.st.timeline).map((e) => [e.c.name, Math.round((e.t - t0) / P16)]);
  assert.deepEqual(tl, [['Em7', 32], ['Am7', 48], ['Fmaj7', 64], ['G6', 80], ['E7', 96], ['Am7', 112]]);
  const first = calls.filter((c) => c.name === 'piano' && c.args[0] >= 67 && stepOf(c.args[1], t0) < 16).map((c) => [stepOf(c.args[1], t0), c.args[0]]);
  assert.deepEqual(first, [[0, 76], [3, 79], [6, 81], [8, 79], [10, 76], [12, 74]], 'the first bar of melody A');
  const kicks = calls.filter((c) => c.name === 'kick').map((c) => stepOf(c.args[0], t0) % 16);
  assert.deepEqual([...new Set(kicks)].sort((a, b) => a - b), [0, 10], 'normal level: kick on 0 and 10');
});

test('piano levels: menu has no drums or guitar and a softer bass; paused may pluck but never drums', () => {
  const form = 32 * 16 * P16;
  const menu = piano({ state: 'intro' });
  run(menu.ctx, menu.eng, form, 0.4);
  const names = (calls) => new Set(calls.map((c) => c.name));
  const m = names(menu.calls);
  assert.ok(m.has('piano') && m.has('bounceBass'));
  for (const d of ['kick', 'snare', 'hat', 'tom', 'crash', 'guitar']) assert.ok(!m.has(d), `no ${d} in the menu`);
  const bar0 = menu.calls.find((c) => c.name === 'bounceBass');
  assert.ok(bar0.args[3] <= 0.22 * 0.7 * 1.05 + 1e-9, 'bass at 0.7 in the menu');
  const paused = piano({ state: 'paused' });
  run(paused.ctx, paused.eng, form, 0.4);
  const p = names(paused.calls);
  assert.ok(p.has('guitar'), 'the guitar may play while paused');
  for (const d of ['kick', 'snare', 'hat']) assert.ok(!p.has(d), `no ${d} while paused`);
  const danger = piano({ state: 'play', fill: 0.9 });
  run(danger.ctx, danger.eng, form, 0.4);
  assert.ok(!names(danger.calls).has('guitar'), 'no guitar in danger');
  const hats = danger.calls.filter((c) => c.name === 'hat').map((c) => stepOf(c.args[0], danger.t0) % 16);
  assert.ok(!hats.some((s) => [2, 6, 10, 14].includes(s)), 'danger thins the hats');
  const late = danger.calls.filter((c) => c.name === 'piano' && c.args[0] >= 67).map((c) => stepOf(c.args[1], danger.t0))
    .filter((s) => { const bib = Math.floor(s / 16) % 4; return (bib === 1 || bib === 3) && s % 16 >= 8; });
  assert.deepEqual(late, [], 'danger leaves out the second half of every other bar of melody');
});

test('piano passes: no grace notes on the first two passes; comping on 0, 7, 12 then 0, 6, 10', () => {
  const { ctx, eng, calls, t0 } = piano({ state: 'play', fill: 0.3, streak: 0, moves: 3 }, 9);
  run(ctx, eng, 3 * 512 * P16 + 0.3, 0.4);
  const pass = (s) => Math.floor(s / 512);
  const grace = calls.filter((c) => c.name === 'piano' && Math.abs(c.args[2] - 0.5 * P16) < 1e-9).map((c) => pass(stepOf(c.args[1], t0) + 1));
  assert.ok(grace.length > 0 && grace.every((p) => p >= 2), `grace notes only from the third pass: ${grace}`);
  const comp = (p) => [...new Set(calls.filter((c) => c.name === 'piano' && c.args[0] < 67 && [3, 5].some((n) => Math.abs(c.args[2] - n * P16) < 1e-9))
    .map((c) => stepOf(c.args[1], t0)).filter((s) => pass(s) === p).map((s) => s % 16))].sort((a, b) => a - b);
  assert.deepEqual(comp(0), [0, 7, 12]);
  assert.deepEqual(comp(1), [0, 6, 10]);
  assert.deepEqual(comp(2), [0, 7, 12]);
  assert.equal(eng.pst.pass, 3);
});

test('piano bursts: a burst asked during a longer one is ignored; one asked after it starts two new bars', () => {
  const { ctx, eng, calls, t0 } = piano({ state: 'play', fill: 0.3, streak: 0, moves: 3 });
  run(ctx, eng, 20 * P16, 0.3);
  eng.sfx.chord(2, 0);
  const a = eng.pst;
  assert.equal(a.burstEnd - a.burst, 32);
  assert.equal(a.burst % 4, 0);
  assert.ok(a.burst > a.step - a.origin, 'on a later four-step boundary');
  eng.sfx.record();
  assert.deepEqual([eng.pst.burst, eng.pst.burstEnd], [a.burst, a.burstEnd], 'ignored while the first one runs');
  run(ctx, eng, 40 * P16, 0.3);
  eng.sfx.chord(3, 0.1);
  assert.ok(eng.pst.burst > a.burstEnd, 'asked after the first ends: a new two bars');
  run(ctx, eng, 20 * P16, 0.3);
  const crash = calls.filter((c) => c.name === 'crash').map((c) => stepOf(c.args[0], t0));
  assert.ok(crash.includes(a.burst), 'the burst begins with a crash');
  const toms = calls.filter((c) => c.name === 'tom').map((c) => [stepOf(c.args[0], t0) - a.burst, c.args[1]]).filter(([d]) => d < 0 && d >= -4);
  assert.deepEqual(toms, [[-4, 57], [-3, 53], [-2, 50], [-1, 45]], 'a tom run leads into it');
});

test('a round start mid-form: silence to the next bar line, the four-bar intro, then block 1 with a crash', () => {
  const { ctx, eng, calls, t0 } = piano({ state: 'play', fill: 0.3, streak: 0, moves: 3 });
  run(ctx, eng, 37 * P16, 0.3);
  const scheduled = eng.pst.step;
  eng.roundStart();
  const { introAt, origin } = eng.pst;
  assert.equal(introAt, Math.ceil((scheduled + 1) / 16) * 16);
  assert.equal(origin, introAt + 64);
  const mark = calls.length;
  run(ctx, eng, (origin - scheduled + 20) * P16, 0.3);
  const after = calls.slice(mark).map((c) => ({ ...c, s: stepOf(c.name === 'kick' || c.name === 'hat' || c.name === 'snare' || c.name === 'crash' || c.name === 'tom' ? c.args[0] : c.args[1], t0) }));
  assert.ok(after.every((c) => c.s >= introAt), 'silent up to the bar line');
  const arp = after.filter((c) => c.name === 'piano' && c.s < introAt + 32);
  assert.deepEqual(arp.slice(0, 8).map((c) => c.args[0]), [53, 57, 60, 64, 72, 76, 72, 77], 'the F arpeggio');
  assert.ok(after.some((c) => c.name === 'crash' && c.s === origin), 'block 1 starts with a crash');
  assert.deepEqual(J(eng.st.timeline).filter((e) => Math.round((e.t - t0) / P16) >= introAt).map((e) => e.c.name).slice(0, 5),
    ['Fmaj7', 'G6', 'Em7', 'Am7', 'Fmaj7']);
  assert.equal(eng.pst.pass, 0);
});

test('the groove bass leads into the next bar\'s root by a semitone', () => {
  const { page } = engine();
  const lead = (a, b) => page.run(`auLeadingNote(${a}, ${b})`);
  assert.deepEqual([lead(41, 43), lead(45, 41), lead(40, 40)], [42, 42, null]);
  const { ctx, eng, calls, t0 } = piano({ state: 'play', fill: 0.3, streak: 3, moves: 3 });
  run(ctx, eng, 16 * 16 * P16, 0.4);
  const at15 = calls.filter((c) => c.name === 'bounceBass' && stepOf(c.args[1], t0) % 16 === 15).map((c) => [Math.floor(stepOf(c.args[1], t0) / 16), c.args[0]]);
  // F(41) → G(43): 42; G → Em(40): 41; Em → Am(45): 44; Am → F (next block): 42.
  assert.deepEqual(at15.slice(0, 4), [[0, 42], [1, 41], [2, 44], [3, 42]]);
  assert.ok(calls.some((c) => c.name === 'kick' && stepOf(c.args[0], t0) % 16 === 7), 'groove kicks on 7');
});
