// The voices of the music and the effects, each time-stamped on the audio clock. E is the
// engine record (context, random source, graph nodes N, kit k).
const AU_PIANO_HARMONICS = [0, 1, 0.42, 0.22, 0.12, 0.07, 0.035, 0.018];

function auVoices(E) {
  const { ctx, k, N } = E;
  const rnd = E.rng;
  let pianoWave = null;
  const strings = new Map();

  // The shared noise through a band-pass, from a random point of its first 0.8 s.
  function noiseHit(t, centre, q, dur, level, dest, pan) {
    const s = k.strip('noise', dest, pan, () => {
      const bp = k.filter('bandpass', centre, q);
      const g = k.gain(0);
      bp.connect(g);
      return { bp, g, head: g, nodes: [bp, g], params: [[g.gain, 0]] };
    });
    s.bp.frequency.value = centre;
    s.bp.Q.value = q;
    const src = ctx.createBufferSource();
    src.buffer = N.noise;
    src.connect(s.bp);
    k.perc(s.g.gain, t, level, 0.004, dur);
    src.start(t, rnd() * 0.8);
    src.stop(t + dur + 0.02);
    k.lend(s, [src]);
  }

  function padVoice(note, start, end, pan, cutoff, level) {
    const f = mtof(note);
    const saw = k.osc('sawtooth', f, -7 + 3 * rnd());
    const tri = k.osc('triangle', f, 6 + 3 * rnd());
    const sub = k.osc('sine', f / 2);
    const subG = k.gain(0.35);
    const lp = k.filter('lowpass', cutoff, 0.7);
    const g = k.gain(0);
    const nodes = [saw, tri, sub, subG, lp, g];
    saw.connect(lp);
    tri.connect(lp);
    k.chain(sub, subG, lp);
    lp.connect(g);
    N.lfoDepth.connect(lp.frequency);
    k.out(g, pan, N.pad, nodes);
    g.gain.setValueAtTime(0, start);
    g.gain.linearRampToValueAtTime(level, start + 2.4);
    g.gain.setValueAtTime(level, Math.max(end, start + 2.4));
    g.gain.linearRampToValueAtTime(0, Math.max(end, start + 2.4) + 2.8);
    const stop = Math.max(end, start + 2.4) + 2.9;
    for (const o of [saw, tri, sub]) { o.start(start); o.stop(stop); }
    saw.onended = () => {
      try { N.lfoDepth.disconnect(lp.frequency); } catch (e) { /* gone */ }
      for (const n of nodes) { try { n.disconnect(); } catch (e) { /* gone */ } }
    };
  }

  function bassNote(note, t, len, level) {
    const f = mtof(note);
    const sine = k.osc('sine', f);
    const tri = k.osc('triangle', f * 2);
    const triG = k.gain(0.55);
    const lp = k.filter('lowpass', 420, 0.7);
    const g = k.gain(0);
    sine.connect(lp);
    k.chain(tri, triG, lp);
    k.chain(lp, g, N.bass);
    g.gain.setValueAtTime(0, t);
    g.gain.linearRampToValueAtTime(level, t + 0.05);
    g.gain.setTargetAtTime(0.65 * level, t + 0.05, 0.4);
    g.gain.setTargetAtTime(0, t + len, 0.18);
    k.play([sine, tri], t, t + len + 1, [sine, tri, triG, lp, g]);
  }

  // A frequency-modulated bell.
  function bell(note, t, len, level, pan, dest, bright = 1) {
    const f = mtof(note);
    const car = k.osc('sine', f);
    const mod = k.osc('sine', 2 * f);
    const depth = k.gain(0);
    const lp = k.filter('lowpass', 3600);
    const g = k.gain(0);
    const nodes = [car, mod, depth, lp, g];
    k.chain(mod, depth, car.frequency);
    k.glide(depth.gain, t, Math.max(1, 1.1 * f * bright), 0.05 * f, 0.9);
    k.chain(car, lp, g);
    k.out(g, pan, dest, nodes);
    k.perc(g.gain, t, level, 0.008, len);
    k.play([car, mod], t, t + len + 0.05, nodes);
  }

  function softPulse(t, level, dest) {
    const o = k.osc('sine', 72);
    const lp = k.filter('lowpass', 140);
    const g = k.gain(0);
    k.chain(o, lp, g, dest);
    k.glide(o.frequency, t, 72, 44, 0.2);
    k.perc(g.gain, t, level, 0.012, 0.38);
    k.play([o], t, t + 0.4, [o, lp, g]);
  }

  function piano(note, t, length, vel, dest = N.piano) {
    if (!pianoWave) {
      const imag = new Float32Array(AU_PIANO_HARMONICS);
      pianoWave = ctx.createPeriodicWave(new Float32Array(imag.length), imag);
    }
    const f = mtof(note);
    const d = Math.max(0.7, 4.2 - 0.06 * (note - 48));
    // The strip: the low-pass, the envelope, a release (at 1 unless the note is cut short) and
    // the second string's level, which stays silent without a second string.
    const s = k.strip('piano', dest, auClamp((note - 62) / 22, -0.6, 0.6), () => {
      const lp = k.filter('lowpass', 1000, 0.4);
      const g = k.gain(0);
      const rel = k.gain(1);
      const g2 = k.gain(0.35);
      k.chain(g2, lp, g, rel);
      return { lp, g, rel, g2, head: rel, nodes: [lp, g, rel, g2], params: [[lp.frequency, 1000], [g.gain, 0], [rel.gain, 1]] };
    });
    const o = k.osc(pianoWave, f, rnd() * 4 - 2);
    const sources = [o];
    o.connect(s.lp);
    k.glide(s.lp.frequency, t, Math.min(9000, 2 * f + 1400 + 4200 * vel), Math.max(1.3 * f, 600 + 900 * vel), Math.min(1.2, d / 2));
    const a = Math.max(0.0002, 0.22 * vel);
    const g = s.g.gain;
    g.setValueAtTime(0.0001, t);
    g.linearRampToValueAtTime(a, t + 0.003);
    g.exponentialRampToValueAtTime(0.4 * a, t + 0.3 * d);
    g.exponentialRampToValueAtTime(0.0001, t + 1.6 * d);
    const stop = t + Math.min(1.6 * d, length + 0.45);
    if (stop < t + 1.6 * d) {
      // Cut short: a 40-ms release instead of a click.
      s.rel.gain.setValueAtTime(1, Math.max(t + 0.004, stop - 0.04));
      s.rel.gain.linearRampToValueAtTime(0, stop);
    }
    if (vel > 0.45 && dest === N.piano) {
      const o2 = k.osc(pianoWave, f, (o.detune.value || 0) + 5);
      o2.connect(s.g2);
      sources.push(o2);
      noiseHit(t, 3000, 0.7, 0.015, 0.025 * vel, dest, 0);
    }
    k.playStrip(s, sources, t, stop);
  }

  function bounceBass(note, t, len, level) {
    const f = mtof(note);
    const sine = k.osc('sine', f);
    const sq = k.osc('square', f);
    const sqG = k.gain(0.32);
    const lp = k.filter('lowpass', 1300, 2.2);
    const g = k.gain(0);
    sine.connect(lp);
    k.chain(sq, sqG, lp);
    k.chain(lp, g, N.pbass);
    for (const o of [sine, sq]) k.glide(o.frequency, t, 1.06 * f, f, 0.03);
    k.glide(lp.frequency, t, 1300, 380, 0.13);
    g.gain.setValueAtTime(0, t);
    g.gain.linearRampToValueAtTime(level, t + 0.006);
    g.gain.setTargetAtTime(0.6 * level, t + 0.006, 0.08);
    g.gain.setTargetAtTime(0, t + len, 0.03);
    k.play([sine, sq], t, t + len + 0.2, [sine, sq, sqG, lp, g]);
  }

  function kick(t, level) {
    const o = k.osc('sine', 150);
    const g = k.gain(0);
    k.chain(o, g, N.drums);
    k.glide(o.frequency, t, 150, 52, 0.08);
    k.perc(g.gain, t, level, 0.003, 0.32);
    k.play([o], t, t + 0.33, [o, g]);
    noiseHit(t, 3500, 1, 0.012, 0.12 * level, N.drums, 0);
  }

  function snare(t, level, pan = 0.05) {
    noiseHit(t, 1900, 0.6, 0.16, 0.55 * level, N.drums, pan);
    const o = k.osc('triangle', 205);
    const g = k.gain(0);
    const nodes = [o, g];
    o.connect(g);
    k.out(g, pan, N.drums, nodes);
    k.glide(o.frequency, t, 205, 175, 0.06);
    k.perc(g.gain, t, 0.5 * level, 0.002, 0.1);
    k.play([o], t, t + 0.11, nodes);
  }

  function hat(t, level, open) {
    const src = ctx.createBufferSource();
    src.buffer = N.noise;
    const hp = k.filter('highpass', 7000);
    const lp = k.filter('lowpass', 10500);
    const g = k.gain(0);
    const nodes = [src, hp, lp, g];
    k.chain(src, hp, lp, g);
    k.out(g, 0.28, N.drums, nodes);
    const end = open ? 0.28 : 0.04;
    k.perc(g.gain, t, level, 0.002, end);
    src.start(t, rnd() * 0.8);
    src.stop(t + end + 0.02);
    k.done(src, nodes);
  }

  function tom(t, note, level) {
    const f = mtof(note);
    const o = k.osc('sine', f);
    const g = k.gain(0);
    const nodes = [o, g];
    o.connect(g);
    k.out(g, (note - 50) / 30, N.drums, nodes);
    k.glide(o.frequency, t, 1.4 * f, f, 0.06);
    k.perc(g.gain, t, level, 0.003, 0.3);
    k.play([o], t, t + 0.31, nodes);
  }

  function crash(t, level) {
    const src = ctx.createBufferSource();
    src.buffer = N.noise;
    src.loop = true;
    const hp = k.filter('highpass', 4500);
    const lp = k.filter('lowpass', 9000);
    const g = k.gain(0);
    k.chain(src, hp, lp, g, N.drums);
    k.perc(g.gain, t, level, 0.004, 1.4);
    src.start(t, rnd() * 0.8);
    src.stop(t + 1.42);
    k.done(src, [src, hp, lp, g]);
  }

  // A plucked string (Karplus-Strong), one cached buffer per note.
  function stringBuffer(note) {
    let b = strings.get(note);
    if (b) return b;
    const sr = ctx.sampleRate;
    const len = Math.floor(sr * 1.5);
    b = ctx.createBuffer(1, len, sr);
    const s = b.getChannelData(0);
    const n = Math.max(2, Math.round(sr / mtof(note)));
    let y = 0;
    for (let i = 0; i < n && i < len; i++) {
      y = 0.55 * y + 0.45 * (rnd() * 2 - 1);
      s[i] = y;
    }
    for (let i = n; i < len; i++) s[i] = 0.4985 * (s[i - n] + s[i - n + 1]);
    strings.set(note, b);
    return b;
  }

  function guitar(note, t, level, pan = 0.5) {
    const src = ctx.createBufferSource();
    src.buffer = stringBuffer(note);
    const hp = k.filter('highpass', 160);
    const lp = k.filter('lowpass', 3800);
    const g = k.gain(level);
    const nodes = [src, hp, lp, g];
    k.chain(src, hp, lp, g);
    k.out(g, pan, N.guitar, nodes);
    g.gain.setValueAtTime(level, t);
    g.gain.setTargetAtTime(0, t + 0.9, 0.15);
    src.start(t);
    src.stop(t + 1.4);
    k.done(src, nodes);
  }

  // Effect voices.
  function mallet(note, t, len, level, pan, dest = N.sfx, bright = 1) {
    const f = mtof(note);
    const d = auClamp(len, 0.12, 0.25 + 260 / f);
    const cut = Math.min(9000, 2200 + 2.2 * f * bright);
    // The three partials' levels into the low-pass, and the voice's level after it.
    const s = k.strip('mallet', dest, pan, () => {
      const lp = k.filter('lowpass', cut, 0.3);
      const g = k.gain(level);
      const pg = [k.gain(0), k.gain(0), k.gain(0)];
      for (const x of pg) x.connect(lp);
      lp.connect(g);
      return { lp, g, pg, head: g, nodes: [lp, g, ...pg], params: pg.map((x) => [x.gain, 0]) };
    });
    s.lp.frequency.value = cut;
    s.g.gain.value = level;
    const sources = [];
    const parts = [[1, 1, d], [3.98, 0.22 * bright, 0.35 * d], [9.9, 0.06 * bright, 0.045]];
    parts.forEach(([mul, lv, dec], i) => {
      if (f * mul > 12000 || lv <= 0) return;
      const o = k.osc('sine', f * mul);
      o.connect(s.pg[i]);
      k.perc(s.pg[i].gain, t, lv, 0.004, dec);
      o.start(t);
      o.stop(t + dec + 0.02);
      sources.push(o);
    });
    // The fundamental lasts longest; its end frees the voice.
    k.lend(s, sources);
  }

  function bubble(note, t, level, pan, dest = N.sfx) {
    const f = mtof(note);
    const s = k.strip('bubble', dest, pan, () => {
      const g = k.gain(0);
      return { g, head: g, nodes: [g], params: [[g.gain, 0]] };
    });
    const o = k.osc('sine', f);
    o.connect(s.g);
    k.glide(o.frequency, t, 0.55 * f, f, 0.05);
    k.perc(s.g.gain, t, level, 0.006, 0.11);
    k.playStrip(s, [o], t, t + 0.12);
  }

  function thump(note, t, level, dest = N.sfx) {
    const f = mtof(note);
    const s = k.strip('thump', dest, 0, () => {
      const lp = k.filter('lowpass', 1400);
      const g = k.gain(0);
      lp.connect(g);
      return { lp, g, head: g, nodes: [lp, g], params: [[g.gain, 0]] };
    });
    const o = k.osc('triangle', f);
    o.connect(s.lp);
    k.glide(o.frequency, t, 1.5 * f, f, 0.03);
    k.perc(s.g.gain, t, level, 0.005, 0.28);
    k.playStrip(s, [o], t, t + 0.29);
  }

  return {
    noiseHit, padVoice, bassNote, bell, softPulse, piano, bounceBass, kick, snare, hat, tom, crash, guitar,
    mallet, bubble, thump,
  };
}
