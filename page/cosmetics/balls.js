// The ball-colour setting: the palette's own colours, a ready-made set or a personal palette,
// laid over the chosen palette (which keeps its motif and backdrop). Stored as JSON in zuvra.balls.

function ballDefaults() {
  return { v: 1, mode: 'theme', id: null, marks: 'on', pals: [] };
}

let BALLS = ballDefaults();

// A text of the cosmetics screens in the interface language; with a count n, in the form for it.
function cosT(text, args, n) {
  if (n !== undefined) return i18nCount(n, text, args);
  return typeof __t === 'function' ? __t(text, args) : text;
}

function cosCut(text, n) {
  return Array.from(String(text)).slice(0, n).join('');
}

// One stored personal palette, cleaned, or null when it cannot be used.
function ballCleanPal(p) {
  if (!p || typeof p !== 'object' || typeof p.id !== 'string' || !p.id) return null;
  if (!Array.isArray(p.colors) || p.colors.length !== BALL_N || !p.colors.every(hexOk)) return null;
  const name = typeof p.name === 'string' ? cosCut(p.name, 24) : '';
  return { id: cosCut(p.id, 24), name: name || 'Paletim', colors: p.colors.map((c) => c.toUpperCase()) };
}

// The stored setting, cleaned field by field; anything unreadable gives the defaults.
function ballLoad() {
  const o = store.json('zuvra.balls');
  if (!o || typeof o !== 'object' || o.v !== 1) return ballDefaults();
  const pals = [];
  for (const p of Array.isArray(o.pals) ? o.pals : []) {
    const c = ballCleanPal(p);
    if (c) pals.push(c);
    if (pals.length >= BALL_MAX_PALS) break;
  }
  return {
    v: 1,
    mode: o.mode === 'preset' || o.mode === 'custom' ? o.mode : 'theme',
    id: typeof o.id === 'string' ? o.id : null,
    marks: o.marks === 'off' ? 'off' : 'on',
    pals,
  };
}

// True when the device kept it.
function ballSave() {
  return store.setJson('zuvra.balls', BALLS);
}

// The colours a setting lays over the palette, or null when the palette's own are in force.
function ballSource(b) {
  const s = b === undefined ? BALLS : b;
  if (!s || typeof s !== 'object') return null;
  if (s.mode === 'preset') {
    const p = BALL_PRESETS.find((x) => x.id === s.id);
    return p ? { colors: p.colors.slice(), names: p.names.slice(), label: p.name } : null;
  }
  if (s.mode === 'custom' && Array.isArray(s.pals)) {
    const p = s.pals.find((x) => x && x.id === s.id);
    if (!p || !Array.isArray(p.colors)) return null;
    return { colors: p.colors.slice(), names: p.colors.map(colorName), label: p.name, custom: true };
  }
  return null;
}

// The colours and names the spheres wear under a palette.
function effColors(pal) {
  const s = ballSource();
  if (s) return { colors: s.colors, names: s.names };
  const p = pal && Array.isArray(pal.colors) ? pal : PALETTES[0];
  return { colors: p.colors.slice(), names: (p.names || []).slice() };
}

// Colour-index marks: on unless switched off, and forced on when two colours in play are the same.
let ballSameKey = null;
let ballSameVal = false;
function ballMarksOn() {
  if (!BALLS || BALLS.marks !== 'off') return true;
  const cols = typeof COLORS !== 'undefined' && Array.isArray(COLORS) ? COLORS : [];
  const key = cols.join('|');
  if (key !== ballSameKey) {
    ballSameKey = key;
    ballSameVal = ballCheck(cols).same;
  }
  return ballSameVal;
}
