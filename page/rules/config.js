// Rules configuration: every rule of a round that can vary is a key of one plain record.
// Key order matters: the compact JSON of a configuration keys its best scores, so copies keep it.

const DEFAULTS = {
  mode: 'ring',
  linked: false,
  cols: 12,
  startSpheres: 4,
  colorsStart: 4,
  colorsMax: 6,
  colorEvery: 80,
  spawnBase: 1,
  spawnEvery: 120,
  spawnMax: 3,
  drought: [0],
  stoneCap: 2,
  shieldOn: false,
  shieldMax: 3,
  stoneMatch: false,
  stoneGroup: 3,
  score: { 3: 30, 4: 60, 5: 100, extra: 50, stone: 10 },
  comboMax: 5,
  fullTimer: 5,
};

const PRESETS = {
  ring: {},
  cross: { startSpheres: 6, colorEvery: 60, spawnEvery: 90, drought: [0, 0, 0, 1, 1, 2], linked: false },
};

// Deep copy of plain JSON-like data; key order is kept (integer-like keys such as score's 3, 4, 5
// sort first in any JS object, which is also their place in the table).
function rulesCopy(v) {
  if (Array.isArray(v)) return v.map(rulesCopy);
  if (v && typeof v === 'object') {
    const out = {};
    for (const k of Object.keys(v)) out[k] = rulesCopy(v[k]);
    return out;
  }
  return v;
}

function rulesIsRecord(v) {
  return !!v && typeof v === 'object' && !Array.isArray(v);
}

function presetFor(mode) {
  const name = typeof mode === 'string' ? mode : DEFAULTS.mode;
  const cfg = rulesCopy(DEFAULTS);
  const over = Object.hasOwn(PRESETS, name) ? PRESETS[name] : {};
  for (const k of Object.keys(over)) cfg[k] = rulesCopy(over[k]);
  cfg.mode = name;
  return cfg;
}

// The base configuration of normal rounds; replaced (never edited in place) by loadCfg and the
// balance panel, so a running round keeps the rules it started with.
let CFG = presetFor('cross');

function devOk() {
  return store.local.get('zuvrad.dev') === '1';
}

// Ranges of the balance panel's steppers. The custom configuration travels with the cloud copy,
// so a stored value outside them (or of the wrong type) must not reach a round.
const RULES_RANGES = {
  cols: [8, 16],
  startSpheres: [0, 20],
  fullTimer: [0, 30],
  colorsStart: [2, 6],
  colorsMax: [2, 6],
  colorEvery: [10, 300],
  spawnBase: [0, 5],
  spawnEvery: [10, 400],
  spawnMax: [1, 6],
  comboMax: [1, 10],
  // No panel row: kept as stored, only made whole and non-negative.
  stoneCap: [0, Infinity],
  stoneGroup: [0, Infinity],
  shieldMax: [0, Infinity],
};
const RULES_SCORE_RANGES = { 3: [0, 500], 4: [0, 800], 5: [0, 1200], extra: [0, 500], stone: [0, 200] };

function rulesCleanNumber(v, fallback, range) {
  if (typeof v !== 'number' || !Number.isFinite(v)) return fallback;
  return Math.min(range[1], Math.max(range[0], Math.round(v)));
}

function rulesCleanDrought(v) {
  const ok = Array.isArray(v) && v.length > 0 && v.every((x) => Number.isInteger(x) && x >= 0);
  return ok ? v : rulesCopy(DEFAULTS.drought);
}

// Cleans a configuration built from a stored record, in place, field by field.
function rulesCleanCfg(cfg) {
  for (const k of Object.keys(RULES_RANGES)) cfg[k] = rulesCleanNumber(cfg[k], DEFAULTS[k], RULES_RANGES[k]);
  if (typeof cfg.mode !== 'string') cfg.mode = DEFAULTS.mode;
  for (const k of ['linked', 'shieldOn', 'stoneMatch']) if (typeof cfg[k] !== 'boolean') cfg[k] = DEFAULTS[k];
  cfg.drought = rulesCleanDrought(cfg.drought);
  if (!rulesIsRecord(cfg.score)) cfg.score = rulesCopy(DEFAULTS.score);
  for (const k of Object.keys(RULES_SCORE_RANGES)) {
    cfg.score[k] = rulesCleanNumber(cfg.score[k], DEFAULTS.score[k], RULES_SCORE_RANGES[k]);
  }
  if (cfg.colorsMax < cfg.colorsStart) cfg.colorsMax = cfg.colorsStart;
  if (cfg.spawnMax < cfg.spawnBase) cfg.spawnMax = cfg.spawnBase;
  return cfg;
}

// Returns the configuration for CFG and sets CFG to it.
function loadCfg() {
  CFG = rulesLoadCustom() || presetFor('cross');
  return CFG;
}

function rulesLoadCustom() {
  if (!devOk()) return null;
  const stored = store.json('zuvra.cfg7');
  if (!rulesIsRecord(stored)) return null;
  // Older custom configurations started with 3 colours; they are raised once and marked.
  if (stored.colorsStart === 3 && !Object.hasOwn(stored, 'c4')) {
    stored.colorsStart = 4;
    stored.c4 = 1;
  }
  const cfg = rulesCopy(DEFAULTS);
  for (const k of Object.keys(stored)) {
    if (k === 'score' && rulesIsRecord(stored.score)) {
      for (const s of Object.keys(stored.score)) cfg.score[s] = rulesCopy(stored.score[s]);
    } else {
      cfg[k] = rulesCopy(stored[k]);
    }
  }
  return rulesCleanCfg(cfg);
}

// The configuration of a new normal round: the personal difficulty level's keys over CFG.
function roundCfg() {
  const on = typeof dda !== 'undefined' && !!dda && dda.enabled !== false && typeof levelParams === 'function';
  if (!on) return CFG;
  const cfg = rulesCopy(CFG);
  const lv = levelParams(dda.level);
  for (const k of Object.keys(lv)) cfg[k] = lv[k];
  return cfg;
}
