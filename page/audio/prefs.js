// Audio preferences: one JSON record under the device key zuvra.audio, written to local storage
// directly (store.local), so it stays with the device and never travels with a profile.
const AU_PREF_KEY = 'zuvra.audio';
const AU_PREF_DEFAULTS = Object.freeze({
  master: 0.85, music: 0.6, sfx: 0.9, muted: false, style: 'piano', musicOn: true, sfxOn: true,
});
const AU_STYLES = ['piano', 'ambient', 'zuvra'];

// One field as it may be kept: the default's type only; a level must be finite and is held
// within 0..1 (a damaged 40 would clip the output); an unknown style plays the piano.
function auPrefValue(name, v) {
  if (!Object.hasOwn(AU_PREF_DEFAULTS, name)) return undefined;
  const d = AU_PREF_DEFAULTS[name];
  if (typeof v !== typeof d) return undefined;
  if (typeof d === 'number') return Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : undefined;
  if (name === 'style') return AU_STYLES.includes(v) ? v : 'piano';
  return v;
}

// The stored text read field by field; anything unreadable keeps its default.
function auPrefsParse(text) {
  const out = { ...AU_PREF_DEFAULTS };
  let o = null;
  try { o = JSON.parse(text); } catch (e) { o = null; }
  if (o && typeof o === 'object' && !Array.isArray(o)) {
    for (const k of Object.keys(AU_PREF_DEFAULTS)) {
      const v = auPrefValue(k, o[k]);
      if (v !== undefined) out[k] = v;
    }
  }
  return out;
}

function auPrefsSave(p) {
  store.local.setJson(AU_PREF_KEY, p);
}

// Loaded once, before the main script reads it. Devices from before the piano style had the
// track as their style: they move to the piano once, marked by zuvrad.piano31.
function auPrefsLoad() {
  const p = auPrefsParse(store.local.get(AU_PREF_KEY));
  if (store.local.get('zuvrad.piano31') === null) {
    if (p.style === 'zuvra') p.style = 'piano';
    store.local.set('zuvrad.piano31', '1');
    store.local.set('zuvrad.theme29', '1');
    auPrefsSave(p);
  }
  return p;
}
