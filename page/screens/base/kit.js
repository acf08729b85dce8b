// Small guarded helpers shared by the settings, tours and balance-panel code. Every call into
// another subsystem goes through here, so a missing one is simply skipped; sounds and vibration
// are the ones the audio registers with the element kit.
const uiKit = {
  fill(text, args) {
    return String(text).replace(/\{(\d+)\}/g, (m, n) => (args && n < args.length ? String(args[n]) : m));
  },
  // With a count n, the text takes the form for that count where the language has one.
  t(text, args, n) {
    if (n !== undefined && typeof i18nCount === 'function') return i18nCount(n, text, args);
    if (typeof __t === 'function') return args === undefined ? __t(text) : __t(text, args);
    return args === undefined ? text : uiKit.fill(text, args);
  },
  lang() {
    return typeof LANG !== 'undefined' ? LANG : 'tr';
  },
  esc(s) {
    if (typeof esc === 'function') return esc(s);
    return String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
  },
  call(name, ...args) {
    try {
      const f = globalThis[name];
      if (typeof f === 'function') return f(...args);
    } catch (e) { /* an absent or failing neighbour leaves the screen working */ }
    return undefined;
  },
  has(name) {
    return typeof globalThis[name] === 'function';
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
    try {
      if (typeof note === 'function') { note(text); return; }
    } catch (e) { /* fall through */ }
  },
  go(id) {
    if (typeof go === 'function') { go(id); return; }
    uiKit.showOnly(id);
  },
  back() {
    if (typeof back === 'function') { back(); return; }
    uiKit.showOnly(null);
  },
  reset(id) {
    if (typeof resetNav === 'function') { resetNav(id); return; }
    uiKit.showOnly(id);
  },
  // Only while navigation has not landed: show one layer by its hidden attribute.
  showOnly(id) {
    const layers = document.querySelectorAll('#app > .screen, #app > .ov');
    layers.forEach((e) => { e.hidden = e.id !== id; });
  },
  current() {
    try {
      if (typeof curLayer === 'function') return curLayer();
    } catch (e) { /* fall through */ }
    const shown = document.querySelector('#app > .screen:not([hidden]), #app > .ov:not([hidden])');
    return shown ? shown.id : null;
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
