// Small helpers of the round code. Other subsystems may not be loaded (or may fail); the round
// goes on without them, and a failure of theirs is reported (callOut).

// Method call on an object that may be absent.
function mSend(obj, name, ...args) {
  if (!obj || typeof obj[name] !== 'function') return undefined;
  return callOut(obj[name].bind(obj), ...args);
}

function mSfx(name, ...args) {
  if (typeof sfx === 'undefined' || !sfx) return;
  mSend(sfx, name, ...args);
}

function mBuzz(pattern) {
  callOut('buzz', pattern);
}

// A named vibration pattern of the audio subsystem, with its documented value when absent.
function mHap(name, dflt) {
  const p = typeof HAP !== 'undefined' && HAP && HAP[name] !== undefined ? HAP[name] : dflt;
  mBuzz(p);
}

function mText(id, text) {
  const el = $(id);
  if (el) el.textContent = text;
  return el;
}

function mShow(id, on) {
  const el = $(id);
  if (el) el.hidden = !on;
  return el;
}

// Seconds as minutes:two-digit seconds.
function mClock(sec) {
  const s = Math.max(0, Math.round(Number(sec) || 0));
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}

// The round's timer constants are fields of the trophy table, progression's (a folder above): it
// tells the round of the table as the page starts (setRoundTimes); until then, and without it,
// each constant is its documented value.
let roundTimes = null;

function setRoundTimes(table) {
  roundTimes = table;
}

// A timer constant of the trophy table, or its documented value.
function mConst(name, dflt) {
  if (roundTimes && typeof roundTimes[name] === 'number') return roundTimes[name];
  return dflt;
}

function mRedraw() {
  callOut('invalidate');
}

function mHud() {
  if (typeof updateHUD === 'function') callOut(updateHUD);
  else mRedraw();
}

function mNow() {
  return typeof performance !== 'undefined' && performance.now ? performance.now() : Date.now();
}

function mHidden() {
  return typeof document !== 'undefined' && document.visibilityState === 'hidden';
}
