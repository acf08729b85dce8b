// The audio script in a Node context, with a recording context, a seeded random source and
// timers moved by hand.
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { FakeAudioContext, makeTimers, seeded } from '../../lib/fake-audio.mjs';

export function loadAudio({ stored = {}, storage = makeStorage(stored), globals = {}, files = [], scripts = ['audio'] } = {}) {
  const timers = makeTimers();
  const page = loadPage({
    scripts,
    files: ['page/screens/base/dom.js', ...files],
    storage,
    globals: {
      atob,
      setTimeout: timers.setTimeout,
      clearTimeout: timers.clearTimeout,
      setInterval: timers.setInterval,
      clearInterval: timers.clearInterval,
      ...globals,
    },
  });
  return { ...page, timers };
}

// A fresh engine on a recording context. `ctx` options go to FakeAudioContext.
export function engine({ page = loadAudio(), seed = 7, ctx: ctxOpts = {}, style } = {}) {
  const ctx = new FakeAudioContext({ sampleRate: 8000, ...ctxOpts });
  page.context.__build = { ctx, rng: seeded(seed), later: page.timers.setTimeout };
  if (style) page.run(`ZuvraAudio.prefs.style = ${JSON.stringify(style)}`);
  const eng = page.run('ZuvraAudio.build(__build.ctx, { rng: __build.rng, later: __build.later })');
  return { page, ctx, eng };
}

// Pumps as the page's timer would, moving the audio clock by `step` seconds each time.
export function run(ctx, eng, seconds, step = 0.12) {
  const end = ctx.currentTime + seconds;
  while (ctx.currentTime < end - 1e-9) {
    eng.pump();
    ctx.currentTime = Math.min(end, ctx.currentTime + step);
  }
  eng.pump();
}

// Replaces the engine's voices with recorders (the real voice still plays unless `silent`).
export function spyVoices(eng, { silent = true } = {}) {
  const calls = [];
  for (const name of Object.keys(eng.voices)) {
    const real = eng.voices[name];
    eng.voices[name] = (...args) => {
      calls.push({ name, args });
      if (!silent) return real(...args);
      return undefined;
    };
  }
  return calls;
}

export const makeStore = makeStorage;
