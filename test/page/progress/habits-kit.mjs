// The login calendar, win streak and daily missions in node:vm with the trophy record and the
// economy, a clock that moves only when the test says (the device's zone is the process's TZ), and
// timers that fire when the test runs them.
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { fill, CORE_FILES } from './helpers.mjs';
import { fakeDate } from '../../lib/fake-date.mjs';

export { makeStorage };

export const HABIT_FILES = ['login.js', 'winstreak.js', 'missions.js', 'habits-boot.js'];

export function fakeClock(start) {
  let now = typeof start === 'number' ? start : Date.parse(start);
  const timers = [];
  return {
    Date: fakeDate(() => now),
    now: () => now,
    set(t) { now = typeof t === 'number' ? t : Date.parse(t); },
    add(ms) { now += ms; },
    setTimeout(fn, ms = 0) { timers.push({ at: now + (Number(ms) || 0), fn }); return timers.length; },
    // Runs every timer due within ms from now, in time order.
    run(ms = 1e9) {
      const end = now + ms;
      for (;;) {
        timers.sort((a, b) => a.at - b.at);
        const i = timers.findIndex((t) => t.at <= end);
        if (i < 0) break;
        const [t] = timers.splice(i, 1);
        t.fn();
      }
    },
    pending: () => timers.length,
  };
}

// A page with trophies, the economy and the three habits. `boot` runs start-up steps 4 and 9.
// Records of the page: p.json('Login.rec'), ...; spies: p.json('__notes'), '__sounds', '__buzz'.
export function habitsPage({ storage = makeStorage(), clock = fakeClock('2026-03-10T12:00:00Z'), globals = {}, boot = true, before = '' } = {}) {
  const files = ['page/host/hooks.js', ...CORE_FILES.map((f) => `page/progress/${f}`), 'page/progress/ui.js', 'page/match/daily.js',
    ...HABIT_FILES.map((f) => `page/progress/${f}`)];
  const p = loadPage({
    scripts: ['settings', 'engine', 'trophies'],
    storage,
    files,
    globals: {
      __t: fill,
      LOC: 'tr-TR',
      Date: clock.Date,
      setTimeout: clock.setTimeout,
      ...globals,
    },
  });
  p.run(`globalThis.__notes = []; globalThis.__sounds = []; globalThis.__buzz = [];
    if (typeof note === 'undefined') globalThis.note = (t) => __notes.push(t);
    if (typeof sfx === 'undefined') globalThis.sfx = { unlock: () => __sounds.push('unlock') };
    if (typeof buzz === 'undefined') globalThis.buzz = (x) => __buzz.push(x);`);
  if (before) p.run(before);
  if (boot) p.run('runBootHooks(4); runBootHooks(9);');
  p.clock = clock;
  return p;
}

// A local-time moment of the process's zone: at('2026-03-10', 9) is 09:00 that day.
export function at(day, hour = 12, min = 0) {
  const [y, m, d] = day.split('-').map(Number);
  return new Date(y, m - 1, d, hour, min).getTime();
}

export function dayAfter(day, n = 1) {
  const [y, m, d] = day.split('-').map(Number);
  const t = new Date(y, m - 1, d + n, 12);
  return `${t.getFullYear()}-${String(t.getMonth() + 1).padStart(2, '0')}-${String(t.getDate()).padStart(2, '0')}`;
}
