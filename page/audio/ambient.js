// The ambient style: slow pads in D dorian, a soft bass, bell motifs and a light rhythm, one
// beat at a time. Sections of four chords follow each other by weighted draws.
const AU_AMB = {
  BPM: 84,
  SCALE: [62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 86],
  CHORDS: {
    Dm9: { name: 'Dm9', root: 38, pad: [53, 57, 60, 64], tones: [62, 65, 69, 72, 74, 76] },
    Bbmaj7: { name: 'B♭maj7♯11', root: 46, pad: [53, 57, 62, 64], tones: [58, 62, 65, 69, 72, 76] },
    Fmaj9: { name: 'Fmaj9', root: 41, pad: [52, 57, 60, 67], tones: [60, 64, 65, 69, 72, 77] },
    Csus2: { name: 'Csus2', root: 36, pad: [50, 55, 60, 64], tones: [60, 62, 67, 72, 74, 79] },
    Gm9: { name: 'Gm9', root: 43, pad: [53, 58, 62, 69], tones: [62, 65, 67, 70, 74, 77] },
    Am7: { name: 'Am7', root: 45, pad: [52, 55, 60, 64], tones: [64, 67, 69, 72, 76, 79] },
    Dm11: { name: 'Dm11', root: 38, pad: [53, 55, 60, 64], tones: [62, 65, 67, 69, 72, 74] },
    Fmaj7s11: { name: 'Fmaj7♯11', root: 41, pad: [52, 57, 59, 64], tones: [60, 64, 65, 69, 71, 76] },
    Cmaj9: { name: 'Cmaj9', root: 36, pad: [52, 55, 59, 62], tones: [59, 62, 64, 67, 71, 74] },
  },
  SECTIONS: {
    A: ['Dm9', 'Bbmaj7', 'Fmaj9', 'Csus2'],
    B: ['Gm9', 'Am7', 'Bbmaj7', 'Dm11'],
    C: ['Fmaj7s11', 'Cmaj9', 'Dm9', 'Csus2'],
  },
  NEXT: {
    A: [['A', 2], ['B', 3], ['C', 2]],
    B: [['A', 3], ['C', 2], ['B', 1]],
    C: [['A', 3], ['B', 2]],
  },
  // [beat offset, scale step, length in beats]
  MOTIFS: [
    [[0, 0, 1], [1, 2, 1], [2, 1, 0.5], [2.5, -1, 1.5]],
    [[0, 4, 0.5], [0.5, 2, 0.5], [1, 0, 2], [3, 1, 1]],
    [[0, 0, 0.5], [1, -1, 0.5], [1.5, 1, 1], [3, 3, 1], [4, 2, 2]],
    [[0, 2, 1.5], [1.5, 1, 0.5], [2, -2, 2]],
    [[0, 0, 0.5], [0.5, 4, 0.5], [1, 3, 1], [2.5, 1, 1.5]],
    [[0, 3, 2], [2, 2, 1], [3, 0, 3]],
  ],
  PAD_PANS: [-0.75, 0.3, -0.3, 0.75],
};
AU_AMB.BEAT = 60 / AU_AMB.BPM;

// A weighted draw among the section's successors; a section that has run twice in a row is not
// a candidate for a third time.
function auNextSection(cur, run, r) {
  const list = AU_AMB.NEXT[cur].filter(([s]) => !(s === cur && run >= 2));
  let x = r * list.reduce((a, [, w]) => a + w, 0);
  for (const [s, w] of list) {
    x -= w;
    if (x <= 0) return s;
  }
  return list[0][0];
}

// The nearest note whose pitch class is the chord's root or a pad note, trying each distance
// up first, then down, up to 5 semitones.
function auSnapToChord(n, chord) {
  const pcs = new Set([chord.root, ...chord.pad].map((x) => ((x % 12) + 12) % 12));
  for (let d = 0; d <= 5; d++) {
    if (pcs.has((((n + d) % 12) + 12) % 12)) return n + d;
    if (pcs.has((((n - d) % 12) + 12) % 12)) return n - d;
  }
  return n;
}

// Index of the scale note nearest to a pitch (the lower index on a tie).
function auNearestStep(n) {
  const sc = AU_AMB.SCALE;
  let best = 0;
  for (let i = 1; i < sc.length; i++) if (Math.abs(sc[i] - n) < Math.abs(sc[best] - n)) best = i;
  return best;
}

function auAmbient(E) {
  const { SCALE, CHORDS, SECTIONS, MOTIFS, BEAT, PAD_PANS } = AU_AMB;
  const BAR = 4;
  const st = E.st;
  const v = E.voices;
  const rnd = E.rng;

  function reset() {
    st.beat = 0;
    st.chordIdx = -1;
    st.motifBusyUntil = 0;
    st.bar = 0;
  }

  function playMotif(t, chord) {
    let i = Math.floor(rnd() * (st.lastMotif >= 0 ? MOTIFS.length - 1 : MOTIFS.length));
    if (st.lastMotif >= 0 && i >= st.lastMotif) i++;
    st.lastMotif = i;
    let notes = MOTIFS[i].map((n) => n.slice());
    if (rnd() < 0.25) notes.forEach((n) => { n[1] = -n[1]; });
    if (rnd() < 0.3) notes.forEach((n) => { n[0] += 0.5; });
    if (rnd() < 0.2 && notes.length > 3) notes = notes.slice(0, -1);
    const near = chord.tones.filter((n) => n >= 69 && n <= 79);
    const anchor = near.length ? near[Math.floor(rnd() * near.length)] : 74;
    const base = auNearestStep(anchor);
    const oct = rnd() < 0.15 ? -12 : 0;
    let last = t;
    notes.forEach(([off, step, len], k) => {
      let n = SCALE[auClamp(base + step, 0, SCALE.length - 1)] + oct;
      const at = t + off * BEAT;
      if (off % 2 === 0) n = auSnapToChord(n, E.chordAt(at));
      const level = 0.22 * (0.85 + 0.3 * rnd()) * (k === 0 ? 1.1 : 1);
      v.bell(n, at, Math.max(1.2, len * BEAT * 2.2), level, k % 2 ? 0.25 : -0.2, E.N.mel, 0.9);
      last = Math.max(last, at + len * BEAT);
    });
    st.motifBusyUntil = last + (rnd() < 0.5 ? 1 : 2) * BAR * BEAT;
  }

  function scheduleBeat(t, beat) {
    const bar = Math.floor(beat / BAR);
    const inBar = beat % BAR;
    const breath = bar % 40 >= 36;
    const T = st.target;
    st.bar = bar;
    if (inBar === 0 && bar % 2 === 0) {
      st.chordIdx++;
      if (st.chordIdx > 3) {
        st.chordIdx = 0;
        const next = auNextSection(st.section, st.sectionRun, rnd());
        st.sectionRun = next === st.section ? st.sectionRun + 1 : 1;
        st.section = next;
      }
      const chord = CHORDS[SECTIONS[st.section][st.chordIdx]];
      E.setChord(t, chord);
      const c = st.cutoff * (1 + 0.8 * st.lift);
      chord.pad.forEach((n, i) => v.padVoice(n, t, t + 2 * BAR * BEAT, PAD_PANS[i], c * (0.9 + 0.07 * i), 0.075));
    }
    const chord = E.chordAt(t);
    if (inBar === 0) {
      if (T.bass > 0.01) v.bassNote(chord.root, t, 2.6 * BEAT, 0.12);
      if (!breath && T.mel > 0.05 && bar % 2 === 0 && t >= st.motifBusyUntil) {
        const p = st.mode === 'play' ? 0.6 : st.mode === 'danger' ? 0.3 : 0.4;
        if (rnd() < p) playMotif(t + (rnd() < 0.5 ? 0 : BEAT), chord);
      }
    }
    if (inBar === 2 && T.bass > 0.01 && rnd() < 0.35) v.bassNote(chord.root + 7, t + 0.5 * BEAT, 1.2 * BEAT, 0.075);
    if (!breath && T.rhy > 0.02) {
      const accent = inBar === 1 || inBar === 3 ? 1.15 : 1;
      for (const half of [0, 1]) {
        const at = t + (half ? 0.54 * BEAT : 0) + (rnd() * 2 - 1) * 0.004;
        const level = (half ? 0.07 : 0.1) * (0.7 + 0.6 * rnd()) * accent;
        v.noiseHit(at, 5200 + 1800 * rnd(), 0.8, 0.06, level, E.N.rhy, half ? 0.45 : -0.45);
      }
      if (inBar === 0 || (inBar === 2 && rnd() < 0.5)) v.softPulse(t, 0.4, E.N.rhy);
      if (inBar === 3 && bar % 2 === 1) v.noiseHit(t + 0.5 * BEAT, 1800, 4, 0.03, 0.03, E.N.rhy, 0.1);
    }
  }

  return { scheduleBeat, playMotif, reset };
}
