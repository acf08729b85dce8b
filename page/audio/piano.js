// The piano style: a 118-BPM band (piano, bouncing bass, drums, plucked guitar) playing a fixed
// 32-bar form with variations, one sixteenth at a time. Steps are absolute; the form's step 0
// lies at `origin`, and a round start inserts a four-bar intro before it.
const AU_PIANO = {
  PBPM: 118,
  PC: {
    F: { name: 'Fmaj7', root: 41, pad: [57, 60, 64], tones: [65, 69, 72, 76, 77, 81] },
    G: { name: 'G6', root: 43, pad: [55, 59, 62, 64], tones: [67, 71, 74, 76, 79, 83] },
    Em: { name: 'Em7', root: 40, pad: [55, 59, 62], tones: [64, 67, 71, 74, 76, 79] },
    Am: { name: 'Am7', root: 45, pad: [55, 60, 64], tones: [64, 67, 69, 72, 76, 79] },
    E7: { name: 'E7', root: 40, pad: [56, 59, 62], tones: [64, 68, 71, 74, 76, 80] },
    Dm: { name: 'Dm7', root: 38, pad: [53, 57, 60], tones: [62, 65, 69, 72, 74, 77] },
    C: { name: 'Cmaj7', root: 48, pad: [55, 59, 64], tones: [64, 67, 71, 72, 76, 79] },
  },
  PROG: {
    A: ['F', 'G', 'Em', 'Am'],
    A2: ['F', 'G', 'E7', 'Am'],
    B: ['Dm', 'G', 'C', 'Am'],
    B2: ['Dm', 'G', 'E7', 'E7'],
  },
  // [bar in the block, step in the bar, note, length in steps, velocity]
  MEL: {
    A: [
      [0, 0, 76, 2, 0.8], [0, 3, 79, 3, 0.7], [0, 6, 81, 2, 0.85], [0, 8, 79, 2, 0.7], [0, 10, 76, 2, 0.65], [0, 12, 74, 4, 0.7],
      [1, 0, 74, 2, 0.75], [1, 3, 79, 3, 0.7], [1, 6, 83, 2, 0.8], [1, 8, 81, 2, 0.7], [1, 10, 79, 2, 0.65], [1, 12, 76, 4, 0.7],
      [2, 0, 79, 3, 0.75], [2, 3, 76, 3, 0.7], [2, 6, 74, 2, 0.7], [2, 8, 71, 4, 0.65],
      [3, 0, 72, 2, 0.7], [3, 3, 76, 3, 0.75], [3, 6, 81, 6, 0.8], [3, 14, 79, 2, 0.6],
    ],
    A2: [
      [0, 0, 76, 2, 0.8], [0, 3, 79, 3, 0.7], [0, 6, 81, 2, 0.85], [0, 8, 79, 2, 0.7], [0, 10, 76, 2, 0.65], [0, 12, 74, 4, 0.7],
      [1, 0, 74, 2, 0.75], [1, 3, 79, 3, 0.7], [1, 6, 83, 2, 0.8], [1, 8, 84, 2, 0.75], [1, 10, 83, 2, 0.7], [1, 12, 79, 4, 0.7],
      [2, 0, 80, 3, 0.8], [2, 3, 83, 3, 0.75], [2, 6, 86, 2, 0.85], [2, 8, 83, 2, 0.7], [2, 10, 80, 2, 0.65], [2, 12, 76, 4, 0.7],
      [3, 0, 81, 4, 0.8], [3, 4, 76, 2, 0.65], [3, 6, 72, 2, 0.6], [3, 8, 69, 8, 0.7],
    ],
    B: [
      [0, 0, 77, 2, 0.75], [0, 3, 81, 3, 0.7], [0, 6, 79, 2, 0.75], [0, 8, 77, 2, 0.65], [0, 10, 76, 2, 0.6], [0, 12, 74, 4, 0.7],
      [1, 0, 79, 2, 0.7], [1, 3, 83, 3, 0.75], [1, 6, 81, 2, 0.7], [1, 8, 79, 2, 0.65], [1, 10, 74, 2, 0.6], [1, 12, 71, 4, 0.65],
      [2, 0, 72, 2, 0.7], [2, 3, 76, 3, 0.7], [2, 6, 79, 2, 0.75], [2, 8, 83, 4, 0.8], [2, 12, 79, 4, 0.7],
      [3, 0, 81, 3, 0.75], [3, 3, 79, 3, 0.7], [3, 6, 76, 2, 0.65], [3, 8, 72, 8, 0.7],
    ],
    B2: [
      [0, 0, 77, 2, 0.75], [0, 3, 81, 3, 0.7], [0, 6, 79, 2, 0.75], [0, 8, 77, 2, 0.65], [0, 10, 76, 2, 0.6], [0, 12, 74, 4, 0.7],
      [1, 0, 79, 2, 0.7], [1, 3, 83, 3, 0.75], [1, 6, 86, 2, 0.8], [1, 8, 83, 2, 0.7], [1, 10, 79, 2, 0.65], [1, 12, 74, 4, 0.7],
      [2, 0, 76, 2, 0.7], [2, 3, 80, 3, 0.75], [2, 6, 83, 2, 0.8], [2, 8, 86, 4, 0.85], [2, 12, 83, 4, 0.7],
      [3, 0, 80, 4, 0.75], [3, 4, 76, 2, 0.65], [3, 6, 74, 2, 0.6], [3, 8, 71, 8, 0.7],
    ],
  },
  // [progression, melody, guitar on, lift], one row per four-bar block
  FORM: [
    ['A', 'A', false, 0], ['A2', 'A2', false, 0], ['A', 'A', true, 0], ['A2', 'A2', true, 0],
    ['B', 'B', true, 1], ['B2', 'B2', true, 1], ['A', 'A', true, 0], ['A2', 'A2', true, 2],
  ],
  INTRO: 64,
  INTRO_CHORDS: ['F', 'G', 'Em', 'Am'],
  BASS: { 0: 0, 3: 12, 6: 0, 8: 7, 10: 0, 14: 12 },
  GROOVE_BASS: { 11: 12, 13: 10 },
  TOM_RUN: [57, 53, 50, 45],
};
AU_PIANO.P16 = 60 / AU_PIANO.PBPM / 4;

// The chord of a bar of the form (0-31).
function auFormChord(bar) {
  const row = AU_PIANO.FORM[Math.floor((((bar % 32) + 32) % 32) / 4)];
  return AU_PIANO.PC[AU_PIANO.PROG[row[0]][((bar % 4) + 4) % 4]];
}

// The leading note of step 15: one semitone below the next root when that is higher, above
// when it is lower, none when the root stays.
function auLeadingNote(root, next) {
  if (next > root) return next - 1;
  if (next < root) return next + 1;
  return null;
}

function auPianoStyle(E) {
  const { PC, MEL, FORM, INTRO, INTRO_CHORDS, BASS, GROOVE_BASS, TOM_RUN, P16 } = AU_PIANO;
  const pst = E.pst;
  const v = E.voices;
  const rnd = E.rng;

  function reset(next) {
    pst.step = 0;
    pst.next = next;
    pst.pass = 0;
    pst.origin = 0;
    pst.introAt = -1;
    pst.burst = -1;
    pst.burstEnd = -1;
  }

  function pumpPiano(ahead) {
    const now = E.ctx.currentTime;
    while (pst.next < now + 0.01) {
      pst.next += P16;
      pst.step++;
    }
    const audible = E.audible();
    while (pst.next < now + ahead) {
      if (audible) stepAt(pst.next, pst.step);
      pst.next += P16;
      pst.step++;
    }
  }

  function stepAt(t, abs) {
    if (pst.introAt >= 0 && abs < pst.origin) {
      if (abs >= pst.introAt) introStep(t, abs - pst.introAt);
      return;
    }
    scheduleStep(t, abs);
  }

  function introPiano() {
    pst.introAt = Math.ceil((pst.step + 1) / 16) * 16;
    pst.origin = pst.introAt + INTRO;
    pst.pass = 0;
    pst.burst = -1;
    pst.burstEnd = -1;
  }

  function burstPiano() {
    const s = Math.ceil((pst.step - pst.origin + 2) / 4) * 4 + 4;
    if (s > pst.burstEnd) {
      pst.burst = s;
      pst.burstEnd = s + 32;
    }
  }

  function padChord(chord, t, len, level) {
    chord.pad.forEach((n, i) => v.piano(n, t + 0.006 * i, len * P16, level));
  }

  function melodyBar(t, bar, s, mul) {
    for (const [b, at, note, len, vel] of MEL.A) {
      if (b === bar && at === s) v.piano(note, t, 0.95 * len * P16, vel * mul);
    }
  }

  function introStep(t, k) {
    const bar = Math.floor(k / 16);
    const s = k % 16;
    const chord = PC[INTRO_CHORDS[bar]];
    if (s === 0) E.setChord(t, chord);
    if (bar < 2) {
      if (s % 2 === 0) {
        const list = [chord.root + 12, ...chord.pad, chord.tones[2], chord.tones[3], chord.pad[1] + 12, chord.tones[4]];
        const n = list[s / 2];
        if (n !== undefined) v.piano(n, t, 6 * P16, 0.22 + 0.008 * s);
      }
    } else if (bar === 2) {
      melodyBar(t, 0, s, 1.25);
      if (s === 0) {
        v.bounceBass(chord.root, t, 6 * P16, 0.18);
        padChord(chord, t, 10, 0.16);
      }
      if (s === 8) v.bounceBass(chord.root + 7, t, 4 * P16, 0.14);
    } else {
      melodyBar(t, 1, s, 1.2);
      if (s === 0) {
        v.bounceBass(chord.root, t, 3 * P16, 0.2);
        padChord(chord, t, 8, 0.15);
      }
      if (s === 6 || s === 10) v.bounceBass(chord.root + 19, t, 1.6 * P16, 0.15);
      if (s % 2 === 0 && s < 12) v.hat(t, 0.06 + 0.012 * s, false);
      if (s >= 12) v.snare(t, 0.2 + 0.1 * (s - 12));
      if (s === 14) v.tom(t, 50, 0.35);
    }
  }

  function scheduleStep(t, abs) {
    const step = abs - pst.origin;
    if (step < 0) return;
    const s16 = step % 16;
    const fbar = Math.floor(step / 16) % 32;
    const block = Math.floor(fbar / 4);
    const inBlock = fbar % 4;
    pst.pass = Math.floor(step / 512);
    const pass = pst.pass;
    const [, melName, guitarOn, lift] = FORM[block];
    const chord = auFormChord(fbar);
    if (s16 === 0) E.setChord(t, chord);
    const at = t + (s16 % 2 ? 0.08 * P16 : 0);
    const level = pst.level;
    const bursting = pst.burst <= step && step < pst.burstEnd;
    const groove = level === 'groove' || bursting;
    const drums = level !== 'menu' && level !== 'paused';
    const danger = level === 'danger';

    // Melody, with grace notes from the third pass and octave doubles at the climax.
    for (const [b, s, note, len, vel] of MEL[melName]) {
      if (b !== inBlock || s !== s16) continue;
      if (danger && (inBlock === 1 || inBlock === 3) && s16 >= 8) continue;
      const velocity = vel * (0.9 + 0.15 * rnd()) * 1.35;
      if (pass >= 2 && len >= 2 && rnd() < 0.12) {
        const grace = rnd() < 0.5 ? note - 1 : note + 2;
        v.piano(grace, at - 0.35 * P16, 0.5 * P16, 0.35 * velocity);
      }
      v.piano(note, at, 0.95 * len * P16, velocity);
      if ((lift === 2 && inBlock >= 2) || bursting) v.piano(note + 12, at + 0.004, 0.95 * len * P16, 0.32);
    }

    // Comping.
    const comp = pass % 2 ? [0, 6, 10] : [0, 7, 12];
    if (comp.includes(s16)) {
      chord.pad.forEach((n, i) => {
        const lv = (s16 === 0 ? 0.2 : 0.14) * (0.9 + 0.2 * rnd());
        v.piano(n, at + 0.006 * i, (s16 === 0 ? 5 : 3) * P16, lv);
      });
    }

    // Bass.
    let interval = BASS[s16];
    if (groove && GROOVE_BASS[s16] !== undefined) interval = GROOVE_BASS[s16];
    let bassNote = interval === undefined ? null : chord.root + interval;
    if (groove && s16 === 15) bassNote = auLeadingNote(chord.root, auFormChord(fbar + 1).root);
    let bassLevel = (s16 === 0 ? 0.22 : 0.16) * (level === 'menu' ? 0.7 : 1) * (bursting ? 1.15 : 1);
    if (bassNote !== null) {
      bassLevel *= 0.9 + 0.15 * rnd();
      v.bounceBass(bassNote, at, (s16 === 0 ? 2.4 : 1.6) * P16, bassLevel);
    }
    if (bursting && s16 % 4 === 0) v.bounceBass(chord.root + 12, at, 1.6 * P16, 0.4 * bassLevel);

    if (drums) {
      const dv = 0.9 + 0.15 * rnd();
      const d = pass % 3;
      if (s16 === 0) v.kick(at, 0.8 * dv);
      if (s16 === 10) v.kick(at, 0.6 * dv);
      if (s16 === 7 && groove && d !== 1) v.kick(at, 0.5 * dv);
      if (s16 === 14 && inBlock === 3 && d === 2) v.kick(at, 0.55 * dv);
      if (s16 === 4 || s16 === 12) v.snare(at, 0.62 * dv);
      if (groove && (s16 === 7 || s16 === 15) && rnd() < 0.6) v.snare(at, 0.12 * dv, -0.1);
      const hatStep = groove || s16 % 2 === 0;
      const hatQuiet = danger && (s16 === 2 || s16 === 6 || s16 === 10 || s16 === 14);
      if (hatStep && !hatQuiet) {
        v.hat(at, s16 % 4 === 0 ? 0.3 : s16 % 2 === 0 ? 0.22 : 0.13, groove && s16 === 14 && fbar % 2 === 1);
      }
      if (fbar % 8 === 7 && s16 >= 12 && !bursting) v.snare(at, (0.18 + 0.08 * (s16 - 12)) * dv);
      if (fbar === 31 && s16 === 14) v.tom(at, 50, 0.4);
      // The run into a burst, and its crash.
      const k = step - (pst.burst - 4);
      if (pst.burst >= 0 && k >= 0 && k < 4) {
        v.tom(at, TOM_RUN[k], 0.5 + 0.08 * k);
        if (k >= 2) v.snare(at, 0.3);
      }
      if (step === pst.burst) v.crash(at, 0.16);
      if (block === 4 && inBlock === 0 && s16 === 0) v.crash(at, 0.08);
    }
    if (step === 0 && pst.introAt >= 0) v.crash(at, 0.14);

    // Guitar.
    if (guitarOn && level !== 'danger' && level !== 'menu') {
      const gs = pass % 2 ? [6, 14] : [10];
      if ((inBlock === 1 || inBlock === 3 || groove) && gs.includes(s16)) {
        v.guitar(chord.tones[1], at, 0.16, 0.5);
        v.guitar(chord.tones[2], at + 0.012, 0.13, 0.55);
      }
      if (groove && inBlock === 2 && s16 === 2 && rnd() < 0.5) v.guitar(chord.tones[4], at, 0.14, 0.45);
    }
  }

  // The piano buses' levels for a style.
  function pianoMix(style) {
    const on = style === 'piano';
    return { piano: on ? 1 : 0, pbass: on ? 0.7 : 0, drums: on ? 0.7 : 0, guitar: on ? 0.55 : 0 };
  }

  return { reset, pumpPiano, scheduleStep, introStep, introPiano, burstPiano, pianoMix };
}
