// Start-up hooks. A subsystem whose start-up work has no fixed name registers it here from its
// own file (onBoot(6, bindInput)); the start-up sequence, the last file of the page, runs each
// step's hooks in registration order. Declared in the first folder of the main script, so every
// later file can register. A failing hook is logged and start-up goes on.

// The main script runs: the markup under the splash takes part in style and layout from here
// on (page/screens/style/base.css keeps it out until then).
try { document.documentElement.classList.add('page-main'); } catch (e) { /* no document */ }

const BOOT_HOOKS = new Map();

function onBoot(step, fn) {
  const key = String(step);
  if (typeof fn !== 'function') throw new TypeError(`onBoot(${key}): not a function`);
  if (!BOOT_HOOKS.has(key)) BOOT_HOOKS.set(key, []);
  BOOT_HOOKS.get(key).push(fn);
}

function runBootHooks(step, ...args) {
  for (const fn of BOOT_HOOKS.get(String(step)) || []) {
    try {
      fn(...args);
    } catch (e) {
      console.warn(`start-up step ${step}:`, e);
    }
  }
}

// A start-up mark on the page's performance timeline (bench/desktop reads them back).
function bootMark(name) {
  try {
    performance.mark(`zuvra:${name}`);
  } catch (e) { /* no timeline */ }
}

// The page's event channel. The board reports what the player did (a tap, a ring turn, stones
// landed), match answers with what came of it (placed, turned, cleared, missed, scored, ended),
// and whoever cares subscribes where it lives. Delivery is synchronous, in the order of
// subscription; an event nobody subscribed to simply goes unheard, and a subscriber that fails is
// logged while the others still hear the event.
const EVENT_SUBS = new Map();

function subscribe(name, fn) {
  const key = String(name);
  if (typeof fn !== 'function') throw new TypeError(`subscribe(${key}): not a function`);
  const list = EVENT_SUBS.get(key);
  if (list) list.push(fn);
  else EVENT_SUBS.set(key, [fn]);
}

// Answers how many subscribers heard it. One that subscribes while the event is out hears the
// next one.
function emit(name, ...args) {
  const list = EVENT_SUBS.get(name);
  if (!list) return 0;
  const n = list.length;
  for (let k = 0; k < n; k++) {
    try {
      list[k](...args);
    } catch (e) {
      console.warn(`event ${name}:`, e);
    }
  }
  return n;
}
