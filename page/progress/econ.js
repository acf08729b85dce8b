// The economy's tables: rarities, boxes, the item pools of the boxes and each item's rarity, and
// what every paying event pays. No document here (Node tests it as it is).

const RARITY = {
  common: { name: 'Yaygın', color: '#7D8A97' },
  rare: { name: 'Nadir', color: '#3D9BF0' },
  epic: { name: 'Epik', color: '#9670F5' },
  legend: { name: 'Efsanevi', color: '#E39A1F' },
};
const RARITY_ORDER = ['common', 'rare', 'epic', 'legend'];

const BOX_TYPES = ['bronze', 'silver', 'gold', 'legend'];
const BOXES = {
  bronze: { name: 'Bronz kutu', short: 'Bronz', price: 250, shop: true, lid: '#D29A5E', body: '#A86B33', odds: [['common', 100]] },
  silver: { name: 'Gümüş kutu', short: 'Gümüş', price: 600, shop: true, lid: '#C5CED8', body: '#8C99A6', odds: [['rare', 100]] },
  gold: { name: 'Altın kutu', short: 'Altın', price: 1200, shop: true, lid: '#FFD36A', body: '#E3A72F', odds: [['epic', 75], ['legend', 25]] },
  legend: { name: 'Efsanevi kutu', short: 'Efsanevi', price: 0, shop: false, lid: '#B49BFA', body: '#7A52E0', odds: [['epic', 40], ['legend', 60]] },
};

const ECON = {
  match: { per: 15, minMoves: 5, cap: 0, dayFull: 0, after: 0.25 },
  login: [{ gold: 40 }, { gold: 60 }, { gold: 80 }, { box: 'bronze' }, { gold: 120 }, { gold: 160 }, { special: 1 }],
  specialDup: { box: 'silver' },
  mission: {
    play1: [30, 30], play: [60, 90], score: [60, 90], spheres: [50, 80], combos: [60, 90], stones: [50, 80],
    chain: [50, 80], big: [50, 80], rotpop: [60, 90], clears: [40, 70], moves: [60, 90], dailyRun: [50, 50], puzzle: [50, 50],
  },
  missionBonus: { box: 'bronze' },
  missionStreak: { box: 'legend' },
  // Win streak by place in its cycle; 5 and 10 are what the streak's items pay when already owned.
  streak: { 2: { gold: 50 }, 5: { gold: 100 }, 7: { box: 'silver' }, 10: { box: 'silver' } },
  road: [{ gold: 100 }, { box: 'bronze' }, { box: 'silver' }, { box: 'gold' }, { box: 'legend' }, { box: 'legend' }, { box: 'legend' }],
  roadEndless: { box: 'gold' },
  ach: { base: 60, cosmetic: 120, legendBox: ['score25000', 'rounds500', 'stones500', 'tro1000'] },
  dup: { common: 40, rare: 100, epic: 250, legend: 600 },
};

const SPECIAL_POOL = ['pal:golden', 'badge_sun', 'badge_rocket'];

// The pools as written; the live pools (BOX_ITEMS) grow from these at start-up.
const ECON_BASE_POOLS = {
  common: ['pal:icecream', 'pal:ocean', 'pal:citrus', 'pal:berry', 'badge_heart', 'badge_bolt', 'badge_leaf', 'badge_moon',
    'ball_candy', 'ring_beads', 'pop_bubbles', 'pal:th_fruit', 'pal:th_bakery', 'pal:th_cookie', 'pal:th_jersey',
    'pal:th_autumn', 'pal:th_garden'],
  rare: ['ball_neon', 'ring_glow', 'pop_hearts', 'aura_pulse', 'pal:th_spice', 'pal:th_stadium', 'pal:th_court',
    'pal:th_vinyl', 'pal:th_winter', 'pal:th_faces'],
  epic: ['ball_planet', 'ring_rainbow', 'pop_sparkle', 'aura_comet', 'pal:th_disco', 'pal:th_concert', 'pal:th_jazz',
    'pal:th_deep', 'pal:th_retro'],
  legend: ['ball_gem', 'pop_fireworks', 'aura_galaxy', 'pal:th_galaxy', 'pal:th_neon'],
};

const ECON_FIXED_RARITY = {
  ball_pearl: 'common', pop_stars: 'common', ring_dotted: 'rare', theme_gold: 'epic', frame_gold: 'epic',
  aura_zuvra: 'legend', trophy_fx: 'legend', ball_glass: 'rare', ball_matte: 'rare', ring_double: 'epic',
  ring_dash: 'rare', pop_rings: 'rare', pop_confetti: 'epic', badge_star: 'common', badge_shield: 'rare',
  badge_flame: 'rare', badge_gem: 'epic', badge_crown: 'legend', badge_trophy: 'epic', badge_puzzle: 'epic',
  'pal:golden': 'epic', badge_sun: 'epic', badge_rocket: 'epic', pop_flame: 'epic', 'pal:streak': 'legend',
  'pal:forest': 'common', 'pal:sea': 'common', 'pal:sunset': 'rare', 'pal:night': 'rare', 'pal:candy': 'epic',
};

// Looks that join the pools last, so that every look of the game can come out of a box. The paid
// interface themes and the parts kept out of the pools by their registration (the exclusive set's)
// are added to these when the pools are built.
const BOX_EXTRA = [
  'ball_pearl', 'pop_stars', 'ring_dotted', 'theme_gold', 'frame_gold', 'aura_zuvra', 'trophy_fx',
  'ball_glass', 'ball_matte', 'ring_double', 'ring_dash', 'pop_rings', 'pop_confetti', 'pop_flame',
  'badge_star', 'badge_shield', 'badge_flame', 'badge_gem', 'badge_crown', 'badge_trophy', 'badge_puzzle',
  'pal:forest', 'pal:sea', 'pal:sunset', 'pal:night', 'pal:candy', 'pal:golden', 'badge_sun', 'badge_rocket',
];

// Names, descriptions and kinds of the box and badge looks of this table (Turkish source texts).
const ECON_META = {
  badge_heart: { kind: 'badge', name: 'Kalp rozeti', desc: 'Adının yanında rozet' },
  badge_bolt: { kind: 'badge', name: 'Şimşek rozeti', desc: 'Adının yanında rozet' },
  badge_leaf: { kind: 'badge', name: 'Yaprak rozeti', desc: 'Adının yanında rozet' },
  badge_moon: { kind: 'badge', name: 'Ay rozeti', desc: 'Adının yanında rozet' },
  badge_sun: { kind: 'badge', name: 'Güneş rozeti', desc: 'Özel günlük ödül rozeti' },
  badge_rocket: { kind: 'badge', name: 'Roket rozeti', desc: 'Özel günlük ödül rozeti' },
  ball_candy: { kind: 'ball', name: 'Şeker küreler', desc: 'Çizgili küre görünümü' },
  ball_neon: { kind: 'ball', name: 'Neon küreler', desc: 'Parlak kenarlı koyu küreler' },
  ball_planet: { kind: 'ball', name: 'Gezegen küreler', desc: 'Halkalı gezegen görünümü' },
  ball_gem: { kind: 'ball', name: 'Mücevher küreler', desc: 'Kesme taş görünümü' },
  ring_beads: { kind: 'ring', name: 'Boncuk halkalar', desc: 'İri boncuklu halkalar' },
  ring_glow: { kind: 'ring', name: 'Işıltılı halkalar', desc: 'Hafif parlayan halkalar' },
  ring_rainbow: { kind: 'ring', name: 'Gökkuşağı halkalar', desc: 'Renk geçişli halkalar' },
  pop_bubbles: { kind: 'pop', name: 'Baloncuk', desc: 'Patlamada baloncuklar' },
  pop_hearts: { kind: 'pop', name: 'Kalpler', desc: 'Patlamada küçük kalpler' },
  pop_sparkle: { kind: 'pop', name: 'Pırıltı', desc: 'Patlamada parlayan pırıltılar' },
  pop_fireworks: { kind: 'pop', name: 'Havai fişek', desc: 'Patlamada izli havai fişekler' },
  aura_pulse: { kind: 'aura', name: 'Nabız', desc: 'Merkezden yayılan halka animasyonu' },
  aura_comet: { kind: 'aura', name: 'Kuyruklu yıldız', desc: 'Merkezin çevresinde dönen kuyruklu yıldız' },
  aura_galaxy: { kind: 'aura', name: 'Galaksi', desc: 'Merkezde dönen renkli sarmal' },
};

// The live pools: filled by econBuildPools, mutated in place so that every reader keeps its handle.
const BOX_ITEMS = { common: [], rare: [], epic: [], legend: [] };
const BOX_POOL = [];
const ITEM_RARITY = {};

// Registered items, in call order: {id, rar, keep, pool}.
const econRegs = [];

function econRarity(r) {
  return Object.prototype.hasOwnProperty.call(RARITY, r) ? r : null;
}

// The paid interface themes, when their table has landed.
function econUiThemes() {
  try {
    const themes = PROG_LOOKS.uiThemes ? PROG_LOOKS.uiThemes() : null;
    if (!Array.isArray(themes)) return [];
    return themes.filter((t) => t && t.id && !t.free && !t.auto);
  } catch (e) {
    return [];
  }
}

// Rebuilds the pools and rarities from scratch, always in the same order: the written pools (an
// id takes the rarity of the pool it is listed in), the registered items (sets), the fixed
// rarities, the paid themes' rarities, then the extras by their rarity. Each id is pooled once.
function econBuildPools() {
  for (const r of RARITY_ORDER) BOX_ITEMS[r].length = 0;
  BOX_POOL.length = 0;
  for (const k of Object.keys(ITEM_RARITY)) delete ITEM_RARITY[k];
  const pooled = new Set();
  const add = (id, r) => {
    if (pooled.has(id) || !econRarity(r)) return;
    pooled.add(id);
    BOX_ITEMS[r].push(id);
    BOX_POOL.push(id);
  };
  for (const r of RARITY_ORDER) {
    for (const id of ECON_BASE_POOLS[r]) {
      if (!Object.hasOwn(ITEM_RARITY, id)) ITEM_RARITY[id] = r;
      add(id, r);
    }
  }
  const outside = [];
  for (const e of econRegs) {
    if (!(e.keep && Object.hasOwn(ITEM_RARITY, e.id))) ITEM_RARITY[e.id] = e.rar;
    if (e.pool) add(e.id, e.rar);
    else outside.push(e.id);
  }
  Object.assign(ITEM_RARITY, ECON_FIXED_RARITY);
  const themes = econUiThemes();
  for (const t of themes) if (econRarity(t.rar)) ITEM_RARITY['ui:' + t.id] = t.rar;
  const extra = BOX_EXTRA.concat(themes.map((t) => 'ui:' + t.id), outside);
  for (const id of extra) add(id, rarityOf(id));
}

// Registration of further looks (the sets' parts): each entry {id, rar, keep, pool}; keep leaves
// a rarity the id already has (a set's palette), pool false keeps it out of the box pools until
// the extras join (the exclusive set's parts). The pools are rebuilt once per call.
function econRegister(entries) {
  const list = Array.isArray(entries) ? entries : [entries];
  for (const e of list) {
    if (!e || typeof e.id !== 'string' || !e.id || !econRarity(e.rar)) continue;
    econRegs.push({ id: e.id, rar: e.rar, keep: !!e.keep, pool: e.pool !== false });
  }
  econBuildPools();
}

function rarityOf(id) {
  const s = String(id);
  if (Object.prototype.hasOwnProperty.call(ITEM_RARITY, s)) return ITEM_RARITY[s];
  return s.startsWith('pal:') ? 'rare' : 'common';
}

econBuildPools();
