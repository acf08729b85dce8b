// The page's one element lookup and one element maker, its HTML escaping, the toast and the small
// shared button helpers. Part of the first script, so every script of the page can use them. Without a document
// (the page's logic run on its own) a lookup finds nothing.

function $(id) {
  return typeof document === 'undefined' ? null : document.getElementById(id);
}

// Every user or server text placed into markup passes through here.
function esc(s) {
  if (s === null || s === undefined) return '';
  return String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
}

// A new element with its class and its text, either one left out.
function mkEl(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined && text !== null) e.textContent = text;
  return e;
}

// The interface's sounds and vibration are the audio's: it registers them here (sound by name,
// buzz by pattern or by the name of one, start on a press) and until it has, they do nothing.
let uiFeedback = null;

function setUiFeedback(feedback) {
  uiFeedback = feedback && typeof feedback === 'object' ? feedback : null;
}

function navSound(name, ...args) {
  try {
    if (uiFeedback) uiFeedback.sound(name, ...args);
  } catch (e) { /* sound is decoration */ }
}

function navBuzz(pattern = 'ui') {
  try {
    if (uiFeedback) uiFeedback.buzz(pattern);
  } catch (e) { /* vibration is decoration */ }
}

function navAudioStart() {
  try {
    if (uiFeedback) uiFeedback.start();
  } catch (e) { /* sound is decoration */ }
}

const NOTE_MS = 1800;
let noteTimer = 0;

// Callers pass translated text (and, for a longer word, its time). A newer toast replaces the
// text and gets its own full time.
function note(text, ms) {
  const el = $('note');
  if (!el) return;
  el.textContent = text;
  el.classList.add('on');
  clearTimeout(noteTimer);
  noteTimer = setTimeout(() => {
    noteTimer = 0;
    el.classList.remove('on');
  }, ms > 0 ? ms : NOTE_MS);
}

// Two-press buttons: the first press arms the button with a question ("Emin misin? …"), the
// second acts. Returns true when the press should act.
function confirmPress(id, question) {
  const b = $(id);
  if (!b) return false;
  if (b.dataset.arm === '1') return true;
  b.dataset.arm = '1';
  b.classList.add('confirm');
  b.textContent = __t(question);
  return false;
}

function disarm(id, text) {
  const b = $(id);
  if (!b) return;
  delete b.dataset.arm;
  b.classList.remove('confirm');
  b.textContent = __t(text);
}

// Presses a button that another part wired, if it is there.
function pressBtn(id) {
  const b = $(id);
  if (!b) return false;
  b.click();
  return true;
}

function isShown(id) {
  const el = $(id);
  return !!el && !el.hidden;
}
