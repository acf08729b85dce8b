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
