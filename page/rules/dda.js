// Personal difficulty: a skill estimate 0..100 and a level 0..12. Each level is the base rules with
// the first L single-setting steps applied, so a level change always changes exactly one rule.

const DDA = {
  TARGET_MOVES: 70,
  TARGET_CLEAR: 0.30,
  TARGET_FILL: 0.55,
  EMA: 0.35,
  GAIN: 0.60,
  STEP_CAP: 6,
  HYST: 2,
  MIN_MOVES: 12,
  START_SKILL: 45,
  WINDOW: 20,
  W_SURV: 0.65,
  W_CLEAR: 0.20,
  W_FILL: 0.15,
};

const DDA_BASE = {
  startSpheres: 4,
  colorsStart: 4,
  colorsMax: 6,
  colorEvery: 90,
  spawnBase: 1,
  spawnEvery: 140,
  spawnMax: 3,
  drought: [0],
};

// Texts are Turkish source texts; callers translate them (__t) when shown.
const DDA_STEPS = [
  { key: 'drought', value: [0, 0, 0, 0, 1], text: 'Art arda boş hamle cezası başlar' },
  { key: 'spawnEvery', value: 115, text: 'Taş artışı hızlanır' },
  { key: 'colorEvery', value: 75, text: 'Yeni renkler daha erken gelir' },
  { key: 'startSpheres', value: 5, text: 'Tur daha dolu başlar' },
  { key: 'drought', value: [0, 0, 0, 1, 1, 2], text: 'Boş hamle cezası artar' },
  { key: 'spawnEvery', value: 90, text: 'Taş artışı hızlanır' },
  { key: 'colorEvery', value: 60, text: 'Yeni renkler daha erken gelir' },
  { key: 'startSpheres', value: 6, text: 'Tur daha dolu başlar' },
  { key: 'spawnEvery', value: 75, text: 'Taş artışı hızlanır' },
  { key: 'colorEvery', value: 50, text: 'Yeni renkler daha erken gelir' },
  { key: 'drought', value: [0, 0, 1, 1, 2, 3], text: 'Boş hamle cezası sertleşir' },
  { key: 'spawnMax', value: 4, text: 'Tek hamlede gelebilecek taş sınırı artar' },
];

const DDA_MAX = DDA_STEPS.length;

const DDA_LIMITS = {
  startSpheres: [0, 12],
  colorsStart: [2, 6],
  colorsMax: [2, 6],
  colorEvery: [20, 300],
  spawnBase: [0, 4],
  spawnEvery: [30, 400],
  spawnMax: [1, 6],
};

function ddaClamp(x, lo, hi) {
  return Math.min(hi, Math.max(lo, x));
}

function levelParams(level) {
  const L = typeof level === 'number' && !Number.isNaN(level) ? ddaClamp(level, 0, DDA_MAX) : 0;
  const p = rulesCopy(DDA_BASE);
  for (let k = 1; k <= L; k++) p[DDA_STEPS[k - 1].key] = rulesCopy(DDA_STEPS[k - 1].value);
  for (const k of Object.keys(DDA_LIMITS)) p[k] = ddaClamp(p[k], DDA_LIMITS[k][0], DDA_LIMITS[k][1]);
  if (p.colorsMax < p.colorsStart) p.colorsMax = p.colorsStart;
  if (p.spawnMax < p.spawnBase) p.spawnMax = p.spawnBase;
  return p;
}

function ddaDefaultProfile() {
  return {
    v: 1,
    enabled: true,
    skill: DDA.START_SKILL,
    level: Math.round((DDA.START_SKILL / 100) * DDA_MAX),
    perfEma: null,
    rounds: 0,
    history: [],
  };
}

// The profile in force; replaced by loadDda at start-up and after every counted round.
let dda = ddaDefaultProfile();

// The stored profile, repaired field by field, or the default one. Also sets `dda`.
function loadDda() {
  dda = ddaParse(store.get('zuvra.dda'));
  return dda;
}

function ddaParse(text) {
  let rec = null;
  try {
    rec = typeof text === 'string' ? JSON.parse(text) : null;
  } catch (e) {
    rec = null;
  }
  if (!rulesIsRecord(rec) || rec.v !== 1 || typeof rec.skill !== 'number' || !Number.isFinite(rec.skill)) {
    return ddaDefaultProfile();
  }
  const fin = (x) => typeof x === 'number' && Number.isFinite(x);
  const rows = Array.isArray(rec.history) ? rec.history.filter(rulesIsRecord) : [];
  return {
    v: 1,
    enabled: rec.enabled !== false,
    skill: ddaClamp(rec.skill, 0, 100),
    level: fin(rec.level) ? ddaClamp(Math.round(rec.level), 0, DDA_MAX) : 0,
    perfEma: fin(rec.perfEma) ? rec.perfEma : null,
    rounds: fin(rec.rounds) ? rec.rounds : 0,
    history: rulesCopy(rows.slice(-12)),
  };
}

function saveDda() {
  store.setJson('zuvra.dda', dda);
}
