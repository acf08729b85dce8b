// Trophies: the table that turns a round into a trophy change, the trophy road, and the
// progression record `tro` that also holds every unlocked look and what is equipped per kind.
// No document here: the page loads this before its main script, and Node tests it as it is.

const TROPHY = {
  SCORE_TABLE: [[10000, 11], [7500, 9], [5000, 7], [3000, 4], [2000, 2], [1000, -2], [500, -4], [0, -6]],
  TIME_TABLE: [[360, 4], [240, 3], [120, 2], [60, 1], [0, 0]],
  BONUS_MIN_SCORE: 2000,
  NET_MIN: -8,
  NET_MAX: 15,
  MOVE_SECONDS: 15,
  WARN_SECONDS: 5,
  TICK_SECONDS: 3,
  IDLE_LIMIT_S: 10,
  SUSPEND_GAP_S: 2,
};

// Names and descriptions are Turkish source texts, translated when a reward is asked for.
const REWARDS_FIXED = [
  { at: 100, id: 'ball_pearl', kind: 'ball', name: 'İnci küreler', desc: 'Yeni top görünümü' },
  { at: 250, id: 'pop_stars', kind: 'pop', name: 'Yıldız kıvılcımı', desc: 'Eşleşme efekti' },
  { at: 500, id: 'ring_dotted', kind: 'ring', name: 'Nokta halkalar', desc: 'Yeni halka teması' },
  { at: 1000, id: 'theme_gold', kind: 'theme', name: 'Altın ZÜVRA', desc: 'Altın tema' },
  { at: 2500, id: 'frame_gold', kind: 'frame', name: 'Altın çerçeve', desc: 'Profil çerçevesi' },
  { at: 5000, id: 'aura_zuvra', kind: 'aura', name: 'Dolanga halesi', desc: 'Nadir görsel efekt' },
  { at: 10000, id: 'trophy_fx', kind: 'trophy', name: 'Kupa ışıltısı', desc: 'Özel kupa animasyonu' },
];

const ENDLESS = { START: 15000, FIRST_GAP: 5000, GAP_GROWTH: 1000 };

// Every walk along the road stops after this many rewards, whatever the total says.
const ROAD_WALK_MAX = 500;

const TRO_KEY = 'zuvra.trophy';
const TRO_SETTLED_MAX = 30;
const TRO_HISTORY_MAX = 20;
const TRO_PROTECTED_MAX = 30;

function troText(s, args) {
  return __t(s, args);
}

function baseTrophies(score) {
  const s = Number(score) || 0;
  for (const [at, v] of TROPHY.SCORE_TABLE) if (at <= s) return v;
  return TROPHY.SCORE_TABLE[TROPHY.SCORE_TABLE.length - 1][1];
}

// The bonus reads the active seconds as they are: 359.9 s is not yet 360.
function timeBonus(score, activeS) {
  if ((Number(score) || 0) < TROPHY.BONUS_MIN_SCORE) return 0;
  const t = Number(activeS) || 0;
  for (const [at, v] of TROPHY.TIME_TABLE) if (at <= t) return v;
  return 0;
}

function matchTrophies(score, activeS) {
  const base = baseTrophies(score);
  const bonus = timeBonus(score, activeS);
  const net = Math.min(TROPHY.NET_MAX, Math.max(TROPHY.NET_MIN, base + bonus));
  return { base, bonus, net };
}

const ROMAN_STEPS = [[10, 'X'], [9, 'IX'], [5, 'V'], [4, 'IV'], [1, 'I']];

function ROMAN(n) {
  let v = Math.max(0, Math.min(39, Math.floor(Number(n) || 0)));
  let out = '';
  for (const [k, s] of ROMAN_STEPS) {
    while (v >= k) {
      out += s;
      v -= k;
    }
  }
  return out;
}

// Threshold of the k-th title (k from 0): START + sum of the growing gaps before it.
function troEndlessAt(k) {
  return ENDLESS.START + ENDLESS.FIRST_GAP * k + (ENDLESS.GAP_GROWTH / 2) * k * (k - 1);
}

function rewardAt(index) {
  const i = Math.max(0, Math.floor(Number(index) || 0));
  if (i < REWARDS_FIXED.length) {
    const r = REWARDS_FIXED[i];
    return { at: r.at, id: r.id, kind: r.kind, name: troText(r.name), desc: troText(r.desc) };
  }
  const k = i - REWARDS_FIXED.length;
  let name = troText('Dolanga Ustası') + ' ' + ROMAN(Math.min(k + 1, 39));
  if (k >= 39) name += ' +' + (k - 38);
  return { at: troEndlessAt(k), id: 'title_' + (k + 1), kind: 'title', name, desc: troText('Unvan') };
}

// The reached rewards in road order, at most ROAD_WALK_MAX of them.
function rewardsUpTo(total) {
  const t = Number(total) || 0;
  const out = [];
  for (let i = 0; i < ROAD_WALK_MAX; i++) {
    const r = rewardAt(i);
    if (r.at > t) break;
    out.push(r);
  }
  return out;
}

// Index of the first reward above the total, in closed form for the endless part (a corrupted
// total of 1e300 must not turn this into a walk); the float answer is checked a step each way.
function troNextIndex(total) {
  const t = Number(total) || 0;
  for (let i = 0; i < REWARDS_FIXED.length; i++) if (REWARDS_FIXED[i].at > t) return i;
  if (!Number.isFinite(t)) return Number.MAX_VALUE;
  // at(k) > t  ⇔  g/2·k² + (F − g/2)·k + (S − t) > 0
  const a = ENDLESS.GAP_GROWTH / 2;
  const b = ENDLESS.FIRST_GAP - a;
  const c = ENDLESS.START - t;
  let k = Math.max(0, Math.ceil((-b + Math.sqrt(b * b - 4 * a * c)) / (2 * a)));
  for (let n = 0; n < 3 && k > 0 && troEndlessAt(k - 1) > t; n++) k--;
  for (let n = 0; n < 3 && troEndlessAt(k) <= t; n++) k++;
  return REWARDS_FIXED.length + k;
}

function nextReward(total) {
  const index = troNextIndex(total);
  const reward = rewardAt(index);
  return { reward, remaining: Math.max(0, reward.at - (Number(total) || 0)), index };
}

// Progress towards the next reward in per cent (bar of the result box, road, profile, menu).
function troProgress(total) {
  const t = Math.max(0, Number(total) || 0);
  const nx = nextReward(t);
  const prevAt = nx.index === 0 ? 0 : rewardAt(nx.index - 1).at;
  const span = nx.reward.at - prevAt;
  const pct = span > 0 ? (100 * (t - prevAt)) / span : 100;
  return { nx, prevAt, pct: Math.min(100, Math.max(0, pct)) };
}

// Name of the equipped title: "title_N" is the reward at index N + 6.
function troTitleName(id) {
  const m = /^title_(\d+)$/.exec(String(id || ''));
  if (!m || Number(m[1]) < 1) return '';
  return rewardAt(Number(m[1]) + REWARDS_FIXED.length - 1).name;
}

function trophyDefault() {
  return { v: 1, total: 0, unlocked: {}, equip: {}, settled: [], history: [], protected: [] };
}

function troPlain(o) {
  return !!o && typeof o === 'object' && !Array.isArray(o);
}

function troTail(list, n) {
  return Array.isArray(list) ? list.slice(-n) : [];
}

function trophyValidate(p) {
  if (!troPlain(p) || p.v !== 1) return trophyDefault();
  const n = typeof p.total === 'number' || typeof p.total === 'string' ? Number(p.total) : NaN;
  const total = Number.isFinite(n) ? Math.max(0, Math.floor(n)) : 0;
  const out = {
    v: 1,
    total,
    unlocked: troPlain(p.unlocked) ? Object.assign({}, p.unlocked) : {},
    equip: troPlain(p.equip) ? Object.assign({}, p.equip) : {},
    settled: troTail(p.settled, TRO_SETTLED_MAX),
    history: troTail(p.history, TRO_HISTORY_MAX),
    protected: troTail(p.protected, TRO_PROTECTED_MAX),
  };
  // A reached reward stays open; nothing is equipped here and nothing is locked again.
  for (const r of rewardsUpTo(total)) out.unlocked[r.id] = true;
  return out;
}

function settleMatch(profile, matchId, score, activeS, reason) {
  const id = String(matchId);
  if (troPlain(profile) && Array.isArray(profile.settled) && profile.settled.includes(id)) return null;
  const p = trophyValidate(JSON.parse(JSON.stringify(profile || null)));
  const { base, bonus, net } = matchTrophies(score, activeS);
  const before = p.total;
  p.total = Math.max(0, p.total + net);
  const newly = [];
  for (const r of rewardsUpTo(p.total)) {
    if (p.unlocked[r.id]) continue;
    p.unlocked[r.id] = true;
    newly.push(r);
    // A title always takes over; any other kind only when the player never chose one.
    if (r.kind === 'title' || !Object.prototype.hasOwnProperty.call(p.equip, r.kind)) p.equip[r.kind] = r.id;
  }
  // trophyValidate above unlocked what the old total had reached, so newly is only this round's.
  p.settled.push(id);
  while (p.settled.length > TRO_SETTLED_MAX) p.settled.shift();
  p.history.push({
    score: Number(score) || 0, activeS: Math.round(Number(activeS) || 0), base, bonus, net, total: p.total, reason: reason || 'end',
  });
  while (p.history.length > TRO_HISTORY_MAX) p.history.shift();
  return { profile: p, base, bonus, net, before, after: p.total, applied: p.total - before, newly, next: nextReward(p.total) };
}

let tro = trophyDefault();

function trophyLoad() {
  tro = trophyValidate(store.json(TRO_KEY));
  return tro;
}

// True when the record is stored.
function saveTro() {
  return store.setJson(TRO_KEY, tro);
}

// The trophy profile changes only through progression's own functions; the looks, the collection
// and the round call these. Each stores the profile unless the caller stores it later itself.

// Wears each kind's look id of kinds ({kind: id}; 'off' wears nothing of the kind).
function troWear(kinds, later) {
  if (!troPlain(tro.equip)) tro.equip = {};
  for (const k of Object.keys(kinds)) tro.equip[k] = kinds[k];
  if (!later) saveTro();
}

// Opens one look id or a list of them for the player.
function troUnlock(ids, later) {
  if (!troPlain(tro.unlocked)) tro.unlocked = {};
  for (const id of [].concat(ids)) tro.unlocked[id] = true;
  if (!later) saveTro();
}

// A finished or abandoned round's trophies, settled once per match id; the settlement (null when
// the id was settled already).
function troSettle(id, score, activeS, reason, later) {
  const res = settleMatch(tro, id, score, activeS, reason);
  if (res && res.profile) {
    tro = res.profile;
    if (!later) saveTro();
  }
  return res || null;
}

// The id in use in a kind: set, not switched off, and open.
function eq(kind) {
  const p = tro;
  if (!p || !troPlain(p.equip) || !troPlain(p.unlocked)) return undefined;
  const id = p.equip[kind];
  if (!Object.hasOwn(p.equip, kind)) return undefined;
  if (typeof id !== 'string' || !id || id === 'off' || !Object.hasOwn(p.unlocked, id) || !p.unlocked[id]) return undefined;
  return id;
}
