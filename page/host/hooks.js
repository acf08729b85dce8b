// Start-up hooks. A subsystem whose start-up work has no fixed name registers it here from its
// own file (onBoot(6, bindInput)); the start-up sequence, the last file of the page, runs each
// step's hooks in registration order. Declared in the first folder of the main script, so every
// later file can register. A failing hook is reported as an error and start-up goes on.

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
  for (const fn of BOOT_HOOKS.get(String(step)) || []) callOut(fn, ...args);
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
// subscription; an event nobody subscribed to simply goes unheard. A subscriber that fails is
// reported as an error while the others still hear the event; of a strict event (the steps of
// the settlement, which land whole or not at all) the failure then reaches the emitter.
//
// Every event the page has, with its kind and the folders that hear it; a name that is not here
// is refused, at build and at run time, and so is a subscriber from a folder its entry does not
// name or an entry naming a folder that does not subscribe, at build time. A move's facts come in
// steps, so that who hears what runs in the round's order: the move's logs (:log), its effects
// and what it counts for (:counted, :cleared).
const EVENTS = Object.freeze({
  // What the player did, from the board.
  tap: { kind: 'intent', hearers: ['match'] },
  grab: { kind: 'intent', hearers: ['match'] },
  follow: { kind: 'intent', hearers: ['match'] },
  turn: { kind: 'intent', hearers: ['match'] },
  stonesLanded: { kind: 'intent', hearers: ['match'] },
  undo: { kind: 'intent', hearers: ['match'] },
  hint: { kind: 'intent', hearers: ['match'] },
  frame: { kind: 'intent', hearers: ['match'] },
  // What came of it, from the round.
  round: { kind: 'fact', hearers: ['board', 'cosmetics'] },
  started: { kind: 'fact', hearers: ['audio', 'progress'] },
  countdown: { kind: 'fact', hearers: ['board'] },
  scored: { kind: 'fact', hearers: ['board'] },
  revived: { kind: 'fact', hearers: ['board'] },
  settled: { kind: 'fact', hearers: ['board'] },
  cleared: { kind: 'fact', hearers: ['board'] },
  missed: { kind: 'fact', hearers: ['board'] },
  'placed:log': { kind: 'fact', hearers: ['puzzles', 'versus'] },
  placed: { kind: 'fact', hearers: ['board'] },
  'placed:counted': { kind: 'fact', hearers: ['progress', 'screens/tours'] },
  'turned:log': { kind: 'fact', hearers: ['puzzles', 'versus'] },
  turned: { kind: 'fact', hearers: ['progress', 'screens/tours'] },
  'turned:cleared': { kind: 'fact', hearers: ['board', 'progress'] },
  // The display was refreshed: what shows with it refreshes too.
  hud: { kind: 'fact', hearers: ['board', 'cloud', 'progress', 'puzzles'] },
  // The settlement's steps, in their order; set rewards come after it has landed.
  ended: { kind: 'strict', hearers: ['board', 'progress'] },
  'ended:trophies': { kind: 'strict', hearers: ['progress'] },
  'ended:rewards': { kind: 'strict', hearers: ['progress'] },
  'ended:sets': { kind: 'fact', hearers: ['cosmetics'] },
  // The result box of a trophy or daily round; the device refused the settlement, and the result
  // says nothing was kept.
  'ended:box': { kind: 'fact', hearers: ['progress'] },
  'ended:unsaved': { kind: 'fact', hearers: ['progress'] },
  // A saved round that cannot be resumed is settled as abandoned.
  abandoned: { kind: 'fact', hearers: ['progress'] },
  // A round's writes the device refused were put back: their owners read them again (the keys).
  putBack: { kind: 'fact', hearers: ['progress'] },
  // Progression's counts changed (gold, boxes, badges, the day's tasks): the menu draws them again
  // (with true: only when it shows).
  progress: { kind: 'fact', hearers: ['screens'] },
  // The active profile was made or its name or picture changed: what shows it draws again.
  profile: { kind: 'fact', hearers: ['progress', 'screens'] },
  // A new player made the first profile (no tutorial done, no round played).
  welcome: { kind: 'fact', hearers: ['screens/tours'] },
  // A dialog over the menu (the update offer) opened (true) or went (false).
  dialog: { kind: 'fact', hearers: ['screens/tours'] },
  // The ball designer closed: the lists of the worn looks paint them again.
  looks: { kind: 'fact', hearers: ['screens/settings'] },
  // Navigation: the layer shown is about to change, and has changed (its id, null for none).
  'layer:leave': { kind: 'fact', hearers: ['screens'] },
  layer: { kind: 'fact', hearers: ['board', 'screens', 'screens/settings', 'screens/tours'] },
});

const EVENT_SUBS = new Map();

function eventName(name, what) {
  const key = String(name);
  if (!Object.hasOwn(EVENTS, key)) throw new TypeError(`${what}(${key}): no such event`);
  return key;
}

function subscribe(name, fn) {
  const key = eventName(name, 'subscribe');
  if (typeof fn !== 'function') throw new TypeError(`subscribe(${key}): not a function`);
  const list = EVENT_SUBS.get(key);
  if (list) list.push(fn);
  else EVENT_SUBS.set(key, [fn]);
}

// Answers whether every subscriber heard it without failing. One that subscribes while the event
// is out hears the next one. A strict event throws the first failure once all have heard it.
function emit(name, ...args) {
  const key = eventName(name, 'emit');
  const list = EVENT_SUBS.get(key);
  if (!list) return true;
  const n = list.length;
  let failure = null;
  for (let k = 0; k < n; k++) {
    try {
      list[k](...args);
    } catch (e) {
      if (!failure) failure = { e };
      console.error(`event ${key}:`, e);
    }
  }
  if (failure && EVENTS[key].kind === 'strict') throw failure.e;
  return !failure;
}
