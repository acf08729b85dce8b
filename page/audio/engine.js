// ZuvraAudio: the audio context, the fixed graph of buses and effects, the look-ahead pump that
// feeds the music styles, the mix that follows the game state, and the preferences.
// `build(context, {rng})` makes a whole engine on a given context and starts no pump timer,
// so tests can drive it on a recording or offline context.
const AU_MIX = {
  menu: { pad: 0.85, bass: 0, mel: 0.45, rhy: 0, cut: 850 },
  paused: { pad: 0.7, bass: 0.4, mel: 0.25, rhy: 0, cut: 750 },
  danger: { pad: 0.9, bass: 0.85, mel: 0.3, rhy: 0, cut: 700 },
};
const AU_AHEAD = 0.45;

// The mode, layer targets and piano level for one game report.
function auGameMix(g) {
  const state = g && typeof g.state === 'string' ? g.state : 'menu';
  const fill = g && Number.isFinite(g.fill) ? g.fill : 0;
  const streak = g && Number.isFinite(g.streak) ? g.streak : 0;
  const moves = g && Number.isFinite(g.moves) ? g.moves : 0;
  let mode = state === 'play' ? 'play' : state === 'paused' ? 'paused' : 'menu';
  if (mode === 'play' && (fill >= 0.85 || (g && g.danger))) mode = 'danger';
  const target = mode === 'play'
    ? { pad: 0.8, bass: 0.8, mel: 0.7, rhy: streak >= 2 ? 0.85 : moves > 25 ? 0.45 : 0, cut: 1050 + Math.min(400, 120 * Math.max(0, streak)) }
    : { ...AU_MIX[mode] };
  const level = mode === 'play' ? (streak >= 2 || moves > 40 ? 'groove' : 'normal') : mode;
  return { mode, target, level, key: `${mode}|${target.rhy}|${target.cut}|${level}` };
}

// The reverb's impulse: two channels of low-passed noise under a decaying envelope, computed
// 8192 samples per task so start-up never stalls. Answers a promise of the buffer.
function auImpulse(ctx, rng, later) {
  const sr = ctx.sampleRate;
  const len = Math.floor(sr * 1.8);
  const buf = ctx.createBuffer(2, len, sr);
  const ch = [buf.getChannelData(0), buf.getChannelData(1)];
  const y = [0, 0];
  const rise = 0.012 * sr;
  const env = (i) => {
    const k = Math.floor(i / 64);
    const e = (j) => Math.pow(Math.max(0, 1 - (64 * j) / len), 3.2);
    const a = e(k);
    return a + (e(k + 1) - a) * ((i - 64 * k) / 64);
  };
  return new Promise((done, fail) => {
    let i = 0;
    const chunk = () => {
      try {
        work();
      } catch (e) {
        fail(e);
      }
    };
    const work = () => {
      const end = Math.min(len, i + 8192);
      for (; i < end; i++) {
        const g = 0.9 * env(i) * Math.min(1, i / rise);
        for (let c = 0; c < 2; c++) {
          y[c] += 0.35 * (rng() * 2 - 1 - y[c]);
          ch[c][i] = y[c] * g;
        }
      }
      if (i < len) later(chunk, 0);
      else done(buf);
    };
    later(chunk, 0);
  });
}

// The fixed graph of one engine.
function auGraph(ctx, k, rng) {
  const N = {};
  N.master = k.gain(0);
  N.master.connect(ctx.destination);
  N.comp = ctx.createDynamicsCompressor();
  N.comp.threshold.value = -16;
  N.comp.knee.value = 12;
  N.comp.ratio.value = 3;
  N.comp.attack.value = 0.008;
  N.comp.release.value = 0.25;
  N.comp.connect(N.master);
  N.music = k.gain(0);
  N.musicLp = k.filter('lowpass', 18000, 0.5);
  k.chain(N.music, N.musicLp, N.comp);
  N.sfx = k.gain(0);
  N.sfx.connect(N.comp);

  N.reverb = ctx.createConvolver();
  N.reverbOut = k.gain(0.55);
  k.chain(N.reverb, N.reverbOut, N.comp);
  N.musicSend = k.gain(0.5);
  k.chain(N.musicLp, N.musicSend, N.reverb);
  N.sfxSend = k.gain(0.28);
  k.chain(N.sfx, N.sfxSend, N.reverb);

  // Ping-pong delay of 0.75 beat at 84 BPM.
  const dt = 0.75 * 60 / 84;
  N.delayIn = k.gain(1);
  N.delayLp = k.filter('lowpass', 2600);
  N.delayL = ctx.createDelay(2);
  N.delayR = ctx.createDelay(2);
  N.delayL.delayTime.value = dt;
  N.delayR.delayTime.value = dt;
  N.fbL = k.gain(0.38);
  N.fbR = k.gain(0.38);
  N.merge = ctx.createChannelMerger(2);
  N.delayOut = k.gain(0.32);
  k.chain(N.delayIn, N.delayLp, N.delayL);
  N.delayL.connect(N.merge, 0, 0);
  k.chain(N.delayL, N.fbL, N.delayR);
  N.delayR.connect(N.merge, 0, 1);
  k.chain(N.delayR, N.fbR, N.delayL);
  k.chain(N.merge, N.delayOut, N.comp);
  N.delayOut.connect(N.musicSend);

  for (const name of ['pad', 'bass', 'mel', 'rhy']) {
    N[name] = k.gain(0);
    N[name].connect(N.music);
  }
  N.mel.connect(N.delayIn);
  N.lfo = k.osc('sine', 0.06);
  N.lfoDepth = k.gain(180);
  N.lfo.connect(N.lfoDepth);
  N.lfo.start();

  for (const name of ['piano', 'pbass', 'drums', 'guitar']) {
    N[name] = k.gain(0);
    N[name].connect(N.music);
  }
  N.roomSend = k.gain(0.12);
  k.chain(N.drums, N.roomSend, N.reverb);
  N.guitar.connect(N.delayIn);
  N.track = k.gain(0);
  N.track.connect(N.music);

  const sr = ctx.sampleRate;
  N.noise = ctx.createBuffer(1, sr, sr);
  const d = N.noise.getChannelData(0);
  for (let i = 0; i < d.length; i++) d[i] = rng() * 2 - 1;
  return N;
}

const ZuvraAudio = (() => {
  const prefs = auPrefsLoad();

  function build(ctx, opts = {}) {
    const rng = opts && typeof opts.rng === 'function' ? opts.rng : Math.random;
    const later = opts && typeof opts.later === 'function' ? opts.later : (fn, ms) => setTimeout(fn, ms);
    const k = auKit(ctx);
    const st = {
      started: false, style: prefs.style, mode: 'menu', target: { ...AU_MIX.menu }, cutoff: AU_MIX.menu.cut, lift: 0, key: '',
      beat: 0, next: 0, section: 'A', sectionRun: 1, chordIdx: -1, chord: null, timeline: [], motifBusyUntil: 0,
      lastMotif: -1, bar: 0,
    };
    const pst = { step: 0, next: 0, pass: 0, burst: -1, burstEnd: -1, level: 'menu', origin: 0, introAt: -1 };
    const E = { ctx, rng, k, st, pst, prefs, pack: null, hidden: false };
    E.N = auGraph(ctx, k, rng);
    E.voices = auVoices(E);

    // Until a style has played its first chord, effects tune to the chord it begins with.
    const firstChord = () => (st.style === 'ambient' ? AU_AMB.CHORDS.Dm9 : st.style === 'zuvra' ? AU_FX.ZUVRA_CH : AU_PIANO.PC.F);
    E.setChord = (t, chord) => {
      st.chord = chord;
      st.timeline.push({ t, c: chord });
      if (st.timeline.length > 6) st.timeline.shift();
    };
    E.chordAt = (t) => {
      for (let i = st.timeline.length - 1; i >= 0; i--) if (st.timeline[i].t <= t) return st.timeline[i].c;
      return st.chord || firstChord();
    };
    E.audible = () => prefs.music > 0.001 && !prefs.muted && prefs.musicOn !== false;
    E.sfxAllowed = () => ctx.state === 'running' && !prefs.muted && prefs.sfxOn !== false;

    const amb = auAmbient(E);
    const pia = auPianoStyle(E);
    E.piano = pia;
    const fx = auEffects(E);
    const trk = auTrack(E);

    const glide = (param, v, tc) => param.setTargetAtTime(v, ctx.currentTime, tc);

    function applyMix() {
      const now = ctx.currentTime;
      glide(E.N.master.gain, prefs.muted || E.hidden ? 0 : prefs.master, E.hidden ? 0.12 : 0.6);
      glide(E.N.music.gain, prefs.musicOn === false ? 0 : prefs.music, 0.3);
      glide(E.N.sfx.gain, prefs.sfxOn === false ? 0 : prefs.sfx, 0.1);
      const T = st.target;
      glide(E.N.musicLp.frequency, st.mode === 'paused' ? 900 : 18000, 0.8);
      st.cutoff = T.cut;
      if (prefs.style !== st.style) {
        st.style = prefs.style;
        amb.reset();
        st.next = now + 0.1;
        pia.reset(now + 0.1);
      }
      const ambient = st.style === 'ambient';
      for (const name of ['pad', 'bass', 'mel', 'rhy']) glide(E.N[name].gain, ambient ? T[name] : 0, ambient ? 2.2 : 0.8);
      const pm = pia.pianoMix(st.style);
      for (const name of ['piano', 'pbass', 'drums', 'guitar']) glide(E.N[name].gain, pm[name], 1.2);
      trk.trackSync();
    }

    function pump() {
      const now = ctx.currentTime;
      if (!st.started) {
        st.started = true;
        st.next = now + 0.1;
        pst.next = now + 0.1;
        applyMix();
      }
      if (st.style === 'ambient') {
        const beat = AU_AMB.BEAT;
        while (st.next < now + 0.01) {
          st.next += beat;
          st.beat++;
        }
        const audible = E.audible();
        while (st.next < now + AU_AHEAD) {
          if (audible) amb.scheduleBeat(st.next, st.beat);
          st.next += beat;
          st.beat++;
        }
      } else if (st.style === 'piano') {
        pia.pumpPiano(AU_AHEAD);
      } else {
        trk.trackSync();
      }
      st.lift = Math.max(0, st.lift - 0.01);
    }

    function setGame(g) {
      const m = auGameMix(g);
      if (m.key === st.key) return;
      st.key = m.key;
      st.mode = m.mode;
      st.target = m.target;
      pst.level = m.level;
      applyMix();
    }

    function setPref(name, value) {
      const v = auPrefValue(name, value);
      if (v === undefined) return;
      prefs[name] = v;
      auPrefsSave(prefs);
      applyMix();
    }

    const copy = (o) => JSON.parse(JSON.stringify(o));
    // The reverb's impulse, 400 ms after the build; until it is done the reverb is silent.
    const ready = new Promise((done) => {
      later(() => {
        auImpulse(ctx, rng, later).then((buf) => {
          try { E.N.reverb.buffer = buf; } catch (e) { /* the reverb stays silent */ }
          done(true);
        }, () => done(false));
      }, 400);
    });

    return {
      pump,
      setGame,
      setPref,
      applyMix,
      setPack(p) { E.pack = auPack(p); },
      roundStart() { pia.introPiano(); },
      setHidden(h) {
        E.hidden = !!h;
        applyMix();
      },
      sfx: fx.sfx,
      get track() { return trk.state(); },
      get st() { return copy(st); },
      get pst() { return { ...pst }; },
      get pack() { return E.pack ? { ...E.pack } : null; },
      ready,
      nodes: E.N,
      voices: E.voices,
      chordAt: (t) => E.chordAt(t),
    };
  }

  // The page's own engine, made on the first start.
  let ctx = null;
  let live = null;
  let lastGame = null;
  let lastPack = null;
  let introWanted = false;
  let hideTimer = null;

  function bootEngine() {
    try {
      live = build(ctx);
      if (lastGame) live.setGame(lastGame);
      live.setPack(lastPack);
      if (typeof document !== 'undefined' && document.hidden) live.setHidden(true);
      if (ctx.state === 'running') live.pump();
      if (introWanted) {
        introWanted = false;
        live.roundStart();
      }
      setInterval(() => {
        try { if (ctx.state === 'running') live.pump(); } catch (e) { /* next pump */ }
      }, 120);
    } catch (e) {
      live = null;
    }
  }

  function start() {
    try {
      if (!ctx) {
        const AC = typeof window !== 'undefined' ? window.AudioContext || window.webkitAudioContext : null;
        if (!AC) return;
        ctx = new AC({ latencyHint: 'balanced' });
        setTimeout(bootEngine, 0);
      }
      if (ctx.state === 'suspended' || ctx.state === 'interrupted') {
        const p = ctx.resume();
        if (p && typeof p.catch === 'function') p.catch(() => {});
      }
    } catch (e) { /* the game runs silent */ }
  }

  // Hidden: the master fades at once and the context sleeps if the page stays hidden.
  function onVisibility() {
    try {
      clearTimeout(hideTimer);
      if (!ctx) return;
      if (document.hidden) {
        if (live) live.setHidden(true);
        hideTimer = setTimeout(() => {
          try { if (document.hidden && ctx.state === 'running') ctx.suspend().catch(() => {}); } catch (e) { /* ignored */ }
        }, 450);
      } else {
        const back = () => { if (live && !document.hidden) live.setHidden(false); };
        const p = ctx.state === 'running' ? null : ctx.resume();
        if (p && typeof p.then === 'function') p.then(back, back);
        else back();
      }
    } catch (e) { /* ignored */ }
  }
  try {
    if (typeof document !== 'undefined' && document.addEventListener) document.addEventListener('visibilitychange', onVisibility);
  } catch (e) { /* no document */ }

  const sfx = auSilent(Object.fromEntries(AU_FX.EVENTS.map((name) => [name, (...args) => {
    try { if (live) live.sfx[name](...args); } catch (e) { /* silent */ }
  }])));

  return {
    start,
    sfx,
    prefs,
    build,
    roundStart() {
      if (live) live.roundStart();
      else introWanted = true;
    },
    setGame(g) {
      lastGame = g;
      if (live) live.setGame(g);
    },
    setPref(name, value) {
      if (live) { live.setPref(name, value); return; }
      const v = auPrefValue(name, value);
      if (v === undefined) return;
      prefs[name] = v;
      auPrefsSave(prefs);
    },
    setPack(p) {
      lastPack = p || null;
      if (live) live.setPack(p);
    },
    get track() { return live ? live.track : undefined; },
  };
})();
