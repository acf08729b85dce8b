// The page's side of sound and vibration: the effect entry, the vibration patterns of frequent
// events, and the audio start that every pointer press makes (board input listens for it).
const HAP = Object.freeze({
  place: 14,
  tick: 6,
  ui: 8,
  blocked: Object.freeze([20, 40, 20]),
  land: 18,
  grab: 6,
});

const sfx = ZuvraAudio ? ZuvraAudio.sfx : null;

function audioInit() {
  if (ZuvraAudio) ZuvraAudio.start();
}

// Vibrates with a pattern (milliseconds, or a list alternating vibration and pause) when the
// player allows it and the platform can.
function buzz(pattern) {
  try {
    if (typeof vibOn !== 'undefined' && !vibOn) return;
    if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return;
    navigator.vibrate(Array.isArray(pattern) ? pattern.slice() : pattern);
  } catch (e) { /* no vibration here */ }
}

// The interface's sounds and vibration, for the element kit below (navSound, navBuzz).
setUiFeedback({
  sound(name, ...args) {
    if (sfx && typeof sfx[name] === 'function') sfx[name](...args);
  },
  buzz(pattern) {
    const p = typeof pattern === 'string' ? HAP[pattern] : pattern;
    if (p !== undefined) buzz(p);
  },
  start: audioInit,
});
