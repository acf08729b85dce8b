// Small helpers shared by the settings, tours and balance-panel code: texts, navigation, elements;
// sounds and vibration are the ones the audio registers with the element kit. A call into another
// folder goes through callOut.
const uiKit = {
  fill(text, args) {
    return String(text).replace(/\{(\d+)\}/g, (m, n) => (args && n < args.length ? String(args[n]) : m));
  },
  // With a count n, the text takes the form for that count where the language has one.
  t(text, args, n) {
    if (n !== undefined) return i18nCount(n, text, args);
    return args === undefined ? __t(text) : __t(text, args);
    return args === undefined ? text : uiKit.fill(text, args);
  },
  lang() {
    return LANG;
  },
  esc(s) {
    return esc(s);
    return String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
  },
  snd(name, ...args) {
    navSound(name, ...args);
  },
  hap(pattern) {
    navBuzz(pattern);
  },
  hapName(name) {
    navBuzz(name);
  },
  audioStart() {
    navAudioStart();
  },
  toast(text) {
    note(text);
  },
  go(id) {
    go(id);
  },
  back() {
    back();
  },
  reset(id) {
    resetNav(id);
  },
  current() {
    return curLayer();
  },
  pressed(el, on) {
    if (el) el.setAttribute('aria-pressed', on ? 'true' : 'false');
  },
  on(id, type, fn) {
    const e = typeof id === 'string' ? $(id) : id;
    if (e) e.addEventListener(type, fn);
    return e;
  },
};

// Copies a text to the clipboard (the platform's, else a selected field's copy command). Answers
// a promise of whether it was copied.
function copyText(text) {
  const fallback = () => {
    let ok = false;
    try {
      const ta = document.createElement('textarea');
      ta.value = text;
      ta.setAttribute('readonly', '');
      ta.style.position = 'fixed';
      ta.style.opacity = '0';
      document.body.appendChild(ta);
      ta.select();
      ok = document.execCommand('copy');
      ta.remove();
    } catch (e) { ok = false; }
    return ok;
  };
  try {
    if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
      return navigator.clipboard.writeText(text).then(() => true, () => fallback());
    }
  } catch (e) { /* fall back */ }
  return Promise.resolve(fallback());
}
