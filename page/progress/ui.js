// Small shared helpers of the progress screens: guarded sound and vibration, icons.

function progSfx(name) {
  try {
    if (typeof sfx !== 'undefined' && sfx && typeof sfx[name] === 'function') sfx[name]();
  } catch (e) { console.error('progSfx failed:', e); /* sound is decoration */ }
}

function progBuzz(pattern) {
  callOut('buzz', pattern);
}

function progReduced() {
  return typeof REDUCED !== 'undefined' && !!REDUCED;
}

// A look the device did not keep, said after the device's own word (which comes once, at the first
// refusal, and would take the toast).
function progUseRefused() {
  setTimeout(() => {
    note(__t('Kullanılamadı: bu cihaz kaydı kabul etmedi. Görünümün olduğu gibi kaldı.'));
  }, 0);
}

function progHud() {
  callOut('updateHUD');
}

function progEsc(s) {
  return String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

// A whole number with its sign (+ for positive).
function progSigned(n) {
  const v = Math.round(Number(n) || 0);
  return (v > 0 ? '+' : '') + progNum(v);
}

function progClock(sec) {
  const s = Math.max(0, Math.round(Number(sec) || 0));
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}

const PROG_ICONS = {
  cup: '<path d="M7 4h10v4a5 5 0 0 1-10 0z"/><path d="M7 6H4.5a2.5 2.5 0 0 0 2.5 4M17 6h2.5a2.5 2.5 0 0 1-2.5 4"/><path d="M12 13v4M8.5 20h7M9.5 17h5v3h-5z"/>',
  gift: '<rect x="4" y="9" width="16" height="11" rx="2"/><path d="M3 9h18M12 9v11M12 9c-1.5-3-5-4-5-1.5S10 9 12 9zM12 9c1.5-3 5-4 5-1.5S14 9 12 9z"/>',
  lock: '<rect x="5" y="11" width="14" height="10" rx="2.5"/><path d="M8 11V8a4 4 0 0 1 8 0v3"/><circle cx="12" cy="16" r="1.3"/>',
  coin: '<circle cx="12" cy="12" r="8.5"/><path d="M12 7.5l1.4 2.9 3.1.4-2.3 2.2.6 3.1-2.8-1.5-2.8 1.5.6-3.1-2.3-2.2 3.1-.4z"/>',
};

function progIcon(name, cls) {
  return `<svg class="${cls || 'pico'}" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${PROG_ICONS[name] || ''}</svg>`;
}

// A short text that rises from an element and fades (rewards, claims); nothing with reduced motion.
function flyText(el, text) {
  if (progReduced() || !el || typeof document === 'undefined' || !text) return;
  try {
    const host = $('app') || document.body;
    const r = el.getBoundingClientRect();
    const h = host.getBoundingClientRect();
    const f = mkEl('div', 'fly-text', String(text));
    f.style.left = (r.left - h.left + r.width / 2) + 'px';
    f.style.top = (r.top - h.top) + 'px';
    host.appendChild(f);
    setTimeout(() => f.remove(), 1200);
  } catch (e) { /* decoration only */ }
}
