// The sound events. Each takes its notes from the chord in force now (the fixed C chord under
// the track, whose chords are unknown), so effects always fit the music.
const AU_FX = {
  ZUVRA_CH: { name: 'C', root: 48, pad: [60, 64, 67], tones: [60, 62, 64, 67, 69, 72, 74, 76] },
  PERC: ['crunch', 'thud', 'drum', 'bell', 'zap', 'drop', 'chime', 'spooky', 'coin'],
  EVENTS: ['place', 'pops', 'chord', 'record', 'unlock', 'newColor', 'tick', 'grab', 'land', 'stone', 'blocked',
    'ui', 'toggle', 'open', 'close', 'alarm', 'count', 'end'],
};

// A sound pack as the equipped set gives it: a known percussion kind and a shift in semitones.
function auPack(p) {
  if (!p || typeof p !== 'object') return null;
  const perc = AU_FX.PERC.includes(p.perc) ? p.perc : null;
  const shift = Number.isFinite(p.shift) ? auClamp(Math.round(p.shift), -12, 12) : 0;
  return { perc, shift };
}

// The pops ladder: the chord's tones, then the same tones an octave up.
function auLadder(chord) {
  return [...chord.tones, ...chord.tones.map((n) => n + 12)];
}

// The rung of the first sphere of a clear: higher for longer chains, low enough for the count.
function auFirstRung(count, chain, ladderLength) {
  return Math.max(0, Math.min(2 * (chain - 1), ladderLength - count - 1));
}

function auEffects(E) {
  const { SCALE } = AU_AMB;
  const st = E.st;
  const v = E.voices;
  const rnd = E.rng;
  const bus = () => E.N.sfx;
  let placed = 0;

  const now = () => E.ctx.currentTime;
  const S = (x) => now() + 0.005 + x;
  const chord = () => (st.style === 'zuvra' ? AU_FX.ZUVRA_CH : E.chordAt(now()));
  const tone = (c, i) => c.tones[auClamp(i, 1, c.tones.length) - 1];
  const num = (x, d) => (Number.isFinite(x) ? x : d);

  // The tonal voice: the piano in the piano style, else the mallet.
  function lead(note, t, len, level, pan, bright = 1) {
    if (st.style === 'piano') v.piano(note, t, Math.min(len, 0.9), 3.2 * level, bus());
    else v.mallet(note, t, len, 1.7 * level, pan, bus(), bright);
  }

  function packHit(kind, count, gap) {
    const r = chord().root;
    const m = Math.min(count, 4);
    for (let k = 0; k < m; k++) {
      const t = S(k * gap);
      switch (kind) {
        case 'crunch': v.noiseHit(t, 2400 + 900 * rnd(), 1.4, 0.05, 0.06, bus(), (rnd() * 2 - 1) * 0.25); break;
        case 'thud': v.thump(r + 7, t, 0.16, bus()); v.noiseHit(t, 500, 1, 0.06, 0.05, bus(), 0); break;
        case 'drum':
          v.thump(r, t, 0.2, bus());
          if (k % 2 === 1) v.noiseHit(t, 6000, 0.7, 0.04, 0.05, bus(), 0);
          break;
        case 'bell': lead(r + 36 + 5 * k, t, 0.8, 0.04, 0, 1.2); break;
        case 'zap': lead(r + 43 - 3 * k, t, 0.25, 0.04, k % 2 ? 0.4 : -0.4, 1.4); break;
        case 'drop': v.noiseHit(t, 1200 + 300 * k, 6, 0.05, 0.05, bus(), 0); break;
        case 'chime': lead(r + 31 + 4 * (k % 3), t, 1.2, 0.035, (k - 1.5) * 0.3, 0.8); break;
        case 'spooky': lead(r + 18 - k, t, 1.4, 0.03, 0, 0.3); break;
        case 'coin': lead(r + 40, t, 0.12, 0.05, 0, 1.5); lead(r + 45, t + 0.06, 0.2, 0.05, 0, 1.5); break;
        default: return;
      }
    }
  }

  const ev = {
    place(colour) {
      const c = chord();
      const notes = [c.root + 24, c.root + 19, c.pad[1], c.root + 31];
      const i = ((((placed + Math.trunc(num(colour, 0))) % 4) + 4) % 4);
      placed++;
      v.thump(notes[i], S(0), 0.34, bus());
      lead(notes[i] + 24, S(0.01), 0.35, 0.05, 0, 0.5);
    },
    pops(count, chain, gap) {
      const n = auClamp(Math.trunc(num(count, 3)), 0, 36);
      const g = auClamp(num(gap, 0.03), 0, 1);
      const c = chord();
      const ladder = auLadder(c);
      const first = auFirstRung(n, Math.trunc(num(chain, 1)), ladder.length);
      const pack = E.pack;
      for (let k = 0; k < n; k++) {
        const note = ladder[Math.min(first + k, ladder.length - 1)] + (pack ? pack.shift : 0);
        const pan = k % 2 ? 0.3 : -0.3;
        lead(note, S(k * g), 1.1, 0.13, pan);
        if (!pack && st.style !== 'piano') v.bubble(note + 12, S(k * g), 0.05, pan, bus());
      }
      if (pack && pack.perc) packHit(pack.perc, n, g);
    },
    chord(level, delay) {
      if (st.style === 'piano') E.piano.burstPiano();
      const c = chord();
      const d = auClamp(num(delay, 0), 0, 2);
      [c.root + 24, tone(c, 2), tone(c, 3), tone(c, 4)].forEach((n, i) => {
        lead(n, S(d + 0.07 * i), 2.2, 0.07, -0.375 + 0.25 * i, 0.6);
      });
    },
    record() {
      st.lift = 1;
      if (st.style === 'piano') E.piano.burstPiano();
      const t1 = tone(chord(), 1);
      let i0 = SCALE.findIndex((n) => n >= t1);
      if (i0 < 0) i0 = SCALE.length - 1;
      [0, 1, 2, 4, 7].forEach((s, k) => {
        lead(SCALE[Math.min(i0 + s, SCALE.length - 1)], S(0.13 * k), 1.8, 0.1, -0.4 + 0.2 * k, 0.8);
      });
    },
    unlock() {
      const c = chord();
      [3, 4, 5, 6].forEach((i, k) => lead(tone(c, i) + 12, S(0.08 * k), 1.2, 0.06, 0, 0.6));
    },
    newColor() {
      const c = chord();
      [1, 2, 3].forEach((i, k) => lead(tone(c, i) + 12, S(0.09 * k), 1, 0.06, 0));
    },
    tick() {
      if (E.pack || st.style === 'piano') v.noiseHit(S(0), 1400 + 1200 * rnd(), 3, 0.035, 0.05, bus(), (rnd() * 2 - 1) * 0.3);
      else v.mallet(rnd() < 0.5 ? 91 : 93, S(0), 0.05, 0.022, (rnd() * 2 - 1) * 0.25, bus(), 0.4);
    },
    grab() {
      v.noiseHit(S(0), 900, 1.2, 0.12, 0.03, bus(), 0);
    },
    land() {
      v.thump(chord().root + 12, S(0), 0.26, bus());
      v.noiseHit(S(0), 300, 1, 0.12, 0.05, bus(), 0);
    },
    stone() {
      v.noiseHit(S(0), 900 + 300 * rnd(), 2, 0.09, 0.1, bus(), 0);
      v.thump(chord().root + 12, S(0.01), 0.15, bus());
    },
    blocked() {
      const r = chord().root;
      v.thump(r + 12, S(0), 0.22, bus());
      v.thump(r + 7, S(0.09), 0.16, bus());
    },
    ui() {
      const c = chord();
      lead(c.tones[Math.floor(rnd() * c.tones.length)] + 12, S(0), 0.3, 0.035, 0, 0.4);
    },
    toggle(on) {
      lead(tone(chord(), on ? 4 : 2) + 12, S(0), 0.35, 0.05, 0, 0.5);
    },
    open() {
      const c = chord();
      lead(tone(c, 3), S(0), 0.6, 0.05, -0.2, 0.4);
      lead(tone(c, 5), S(0.06), 0.6, 0.04, 0.2, 0.4);
    },
    close() {
      const c = chord();
      lead(tone(c, 5), S(0), 0.6, 0.04, 0.2, 0.4);
      lead(tone(c, 3), S(0.06), 0.6, 0.05, -0.2, 0.4);
    },
    alarm() {
      const c = chord();
      lead(tone(c, 5), S(0), 0.9, 0.09, 0, 0.7);
      lead(tone(c, 3), S(0.18), 0.9, 0.08, 0, 0.7);
    },
    count(n) {
      const x = Math.trunc(num(n, 3));
      lead(tone(chord(), x + 1) + 12, S(0), 0.4, x <= 2 ? 0.08 : 0.05, 0, 0.5);
    },
    end() {
      const c = chord();
      [5, 3, 1].forEach((i, k) => lead(tone(c, i), S(0.22 * k), 2.4, 0.07, 0, 0.5));
    },
  };

  // Every event plays only while it may (context running, effects on) and never throws.
  const sfx = {};
  for (const name of AU_FX.EVENTS) {
    sfx[name] = (...args) => {
      try {
        if (E.sfxAllowed()) ev[name](...args);
      } catch (e) { /* an effect never stops the game */ }
    };
  }
  return { sfx: auSilent(sfx), packHit, lead };
}

// An event table that answers every other name with a silent function.
function auSilent(table) {
  const quiet = () => {};
  return new Proxy(table, {
    get(obj, name) {
      if (Object.hasOwn(obj, name) || typeof name !== 'string') return obj[name];
      return name === 'then' || name === 'toJSON' ? undefined : quiet;
    },
  });
}
