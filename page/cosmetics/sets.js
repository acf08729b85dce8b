// The collection: 300 sets of eight parts (a ball palette, board background, ring, match effect,
// burst, aura, sound pack and menu look). 29 sets are written here, 271 are expanded from the
// theme tuples at start-up. Part ids, the part-to-set map, registration into the box pools,
// champion parts, set completion and the tracking of newly owned parts. No document here.

const PART_KINDS = ['pal', 'bg', 'ring', 'pop', 'burst', 'aura', 'sfx', 'menu'];
const PART_LABEL = {
  pal: 'Top görünümü', bg: 'Arka plan', ring: 'Halka', pop: 'Eşleşme efekti',
  burst: 'Patlama efekti', aura: 'Özel animasyon', sfx: 'Ses paketi', menu: 'Menü görünümü',
};
const KIND_SUFFIX = {
  pal: 'topları', bg: 'arka planı', ring: 'halkası', pop: 'eşleşme efekti',
  burst: 'patlaması', aura: 'animasyonu', sfx: 'sesleri', menu: 'menüsü',
};
const SET_CATS = ['Yemek', 'Spor', 'Müzik', 'Oyun', 'Uzay', 'Hayvanlar', 'Şehirler', 'Doğa', 'Gizem', 'Fantastik', 'Özel günler', 'Özel'];
// The categories the generated themes add, in their order of first appearance.
const SET_CATS_MORE = ['Araçlar', 'Moda', 'Sinema', 'Sıra Dışı'];
const RAR_GOLD = { common: 300, rare: 500, epic: 800, legend: 1500 };

// id|name|category|rarity|palette|decoration|dark|ring style and colour|pop|burst|aura|percussion
// and shift|menu pattern and colours|gold. An aura "zuvra g c" circles glyphs of kind g.
const SET_ROWS = [
  'fruit|Meyve Bahçesi|Yemek|common|th_fruit|dots|0|dash #E2A13A|leaf|splash|zuvra leaf #5DBB4A|crunch 0|dots #FFF7E8 #FDE7C4|300',
  'bakery|Pastane|Yemek|common|th_bakery|stripes|0|beads #F2667E|sprinkle|confetti|zuvra cherry #F2667E|crunch 2|stripes #FFF3F6 #FBDDE5|300',
  'cookie|Kurabiye|Yemek|common|th_cookie|crumbs|0|thick #B98552|crumb|splash|zuvra chip #7A4E2D|crunch -3|dots #F8EEE1 #EAD9C2|300',
  'spice|Baharat Çarşısı|Yemek|rare|th_spice|tiles|0|double #C0392B|grain|rays|sparkle #E1A73A|drum -2|tiles #FCF1DF #F1DCBA|500',
  'fastfood|Fast Food|Yemek|epic|th_fastfood|checks|0|thick #E8443A|fry|splash|zuvra burger #C47A2C|crunch 4|checks #FFF5DC #FBE3AE|800',
  'jersey|Formalar|Spor|common|th_jersey|stripes|0|dash #2F6FDE|star|rays|twin #2F6FDE|thud 0|stripes #F3F6FA #E2E9F2|300',
  'stadium|Stadyum|Spor|rare|th_stadium|field|1|thick #FFFFFF|confetto|goal|pulse #FFFFFF|thud -2|field #EEF8EA #D6EFCF|500',
  'court|Basketbol Sahası|Spor|rare|th_court|wood|0|thick #7A4520|star|shock|zuvra ball #EE7F2D|thud 3|wood #FBF0E2 #F1D9B8|500',
  'disco|Disko|Müzik|epic|th_disco|bokeh|1|neon #FF4F8B|spark|rays|rays #FFE14D|drum 5|bokeh #F6EEFF #E7D8FF|800',
  'vinyl|Plak|Müzik|rare|th_vinyl|grooves|0|double #3A3A40|note|shock|spin #3A3A40|drum -5|grooves #F5EEE4 #E7DBCB|500',
  'concert|Konser|Müzik|epic|th_concert|beams|1|neon #3FA9F5|note|flash|eq #69F0AE|drum 7|beams #EEF2FB #DCE3F4|800',
  'jazz|Caz Kulübü|Müzik|epic|th_jazz|bokeh|1|double #E8B84A|note|shock|zuvra note #E8B84A|chime -7|bokeh #F8EFE6 #ECDACB|800',
  'retro|Retro Oyun|Oyun|epic|th_retro|grid|1|neon #22C55E|coin|stars|zuvra coin #FACC15|coin 0|grid #EEF2F7 #DCE3EC|800',
  'faces|Suratlar|Oyun|rare|th_faces|dots|0|beads #F7B731|heart|confetti|twin #F79A4F|coin -4|dots #FFF9E8 #FCEEC4|500',
  'galaxy|Galaksi|Uzay|legend|th_galaxy|nebula|1|neon #B48BFF|star|cosmic|galaxy|zap 0|stars #F1EEFF #DEDAF8|1500',
  'cats|Kediler|Hayvanlar|rare|th_cats|paws|0|dash #E59A5C|paw|splash|zuvra fish #5AA5F0|chime 5|paws #FFF6EE #F8E4D3|500',
  'dragon|Ejderha Krallığı|Fantastik|legend|th_dragon|embers|1|neon #FF7A2E|flame|fire|zuvra flame #FF9A3D|thud -9|scales #FFF1E8 #F9DCCB|1500',
  'crystal|Kristal|Özel|epic|th_crystal|facets|0|double #8FB8F0|shard|stars|sparkle #8FB8F0|chime 0|facets #F1F7FF #DDEAFB|800',
  'istanbul|İstanbul|Şehirler|epic|th_istanbul|tiles|0|double #1F5FA8|tulip|petals|zuvra gull #FFFFFF|bell -2|tiles #F0F6FC #DCE8F5|800',
  'sakura|Kiraz Çiçeği Bahçesi|Şehirler|rare|th_sakura|petals|0|dash #E58AA5|petal|petals|zuvra petal #F4A7BB|chime 3|petals #FFF5F8 #FBE3EA|500',
  'autumn|Sonbahar|Doğa|common|th_autumn|leaves|0|dash #C8452F|leaf|petals|zuvra leaf #E07B2E|drop -3|leaves #F9EFE0 #EFDBBF|300',
  'winter|Kış|Doğa|rare|th_winter|snow|0|beads #9CC3E8|snow|stars|zuvra snow #9CC3E8|bell 0|snow #F2F8FD #DFEBF6|500',
  'garden|Çiçek Bahçesi|Doğa|common|th_garden|petals|0|dash #6CCB7A|petal|petals|zuvra petal #F06A86|chime -2|petals #F4FAEF #E1F0D8|300',
  'deep|Okyanus Derinliği|Doğa|epic|th_deep|waves|1|neon #4FB3FF|bubble|shock|zuvra fishb #FFD166|drop 0|waves #EEF6FC #D8E9F6|800',
  'halloween|Cadılar Bayramı|Gizem|epic|th_halloween|bats|1|neon #FF8A1F|ghost|flash|zuvra bat #2A1B33|spooky 0|bats #F6F0FA #E6DAEF|800',
  'newyear|Yılbaşı|Özel günler|rare|th_newyear|snow|0|beads #D8433D|star|confetti|zuvra star #F2C94C|bell 4|snow #F5F9FC #E1EBF5|500',
  'birthday|Doğum Günü|Özel günler|common|th_birthday|confetti|0|beads #9B6BEA|confetto|confetti|zuvra candle #FFB547|coin 2|confetti #FFF8F1 #FCE7D8|300',
  'neon|Neon Şehir|Özel|legend|th_neon|grid|1|neon #22D3EE|spark|rays|rays #F43F5E|zap -5|grid #F0F2FF #DEE1FA|1500',
  'champ|Şampiyonluk Kupaları|Spor|legend|streak|rays|0|double #E3A72F|cup|goal|zuvra cup #E3A72F|bell 7|rays #FFF8E3 #F9E7B4|2000',
];
const SET_CHAMP_BG = ['#FFF6DA', '#F2D98A'];

// Filled once at start-up (setsBuild): the sets in list order, sets by id, every part id to its set.
const SETS = [];
const SET_BY_ID = new Map();
const PART_SET = new Map();
// Metadata of every part {kind, name, desc, set}: Turkish source texts (partName translates).
const PART_META = new Map();

function setFromRow(line) {
  const f = line.split('|');
  const [rs, rc] = f[7].split(' ');
  const au = f[10].split(' ');
  const [perc, shift] = f[11].split(' ');
  const [pat, m0, m1] = f[12].split(' ');
  const s = {
    id: f[0], cat: f[2], name: f[1], rar: f[3], pal: f[4],
    bg: { c: null, deco: f[5], dark: f[6] === '1' },
    ring: { st: rs, c: rc }, pop: f[8], burst: f[9],
    aura: au[0] === 'zuvra' ? { t: 'zuvra', g: au[1], c: au[2] } : au[1] ? { t: au[0], c: au[1] } : { t: au[0] },
    sfx: Number(shift) ? { perc, shift: Number(shift) } : { perc },
    menu: { c: [m0, m1], pat }, reward: { gold: Number(f[13]) },
  };
  if (s.id === 'champ') {
    s.exclusive = true;
    s.bg.c = SET_CHAMP_BG.slice();
  } else {
    const p = palById(s.pal);
    s.bg.c = p && p.board && Array.isArray(p.board.bg) ? p.board.bg.slice() : ['#FFFFFF', '#EEE8DC'];
  }
  return s;
}

// One generated theme at its list position: its palette is appended to the palettes, its set to
// the sets. Ring and aura colours come from the palette's colours, chosen by the position.
function setFromTheme(t, index) {
  const [id, cat, name, rar, icons, mood, bg, deco, dark, ring, burst, perc, pat] = t;
  const colors = themeColors(mood);
  const palIdT = 't_' + id;
  if (!palById(palIdT)) {
    PALETTES.push({
      id: palIdT, name, colors, names: ['Mavi', 'Kırmızı', 'Sarı', 'Yeşil', 'Mor', 'Turuncu'], lock: 'inv',
      theme: cat, board: { bg: bg.slice() }, motif: 'icons:' + palIdT, icons: icons.slice(),
    });
  }
  const h = Number(mood && mood.h) || 0;
  const menu = dark
    ? [hslHex(212 + h, 0.4, 0.97), hslHex(212 + h, 0.35, 0.9)]
    : [shade(bg[0], 0.3), bg[1]];
  const rc = colors[(index + 1) % 6];
  return {
    id, cat, name, rar, pal: palIdT, icons: icons.slice(),
    bg: { c: bg.slice(), deco, dark: !!dark },
    ring: { st: ring, c: dark ? rc : shade(rc, -0.1) },
    pop: 'icon', burst,
    aura: { t: 'icon', c: colors[index % 6] },
    sfx: { perc, shift: ((index * 5) % 13) - 6 },
    menu: { c: menu, pat },
    reward: { gold: RAR_GOLD[rar] || 0 },
  };
}

function partId(set, kind) {
  return kind === 'pal' ? 'pal:' + set.pal : kind + '_' + set.id;
}

function setParts(set) {
  return PART_KINDS.map((k) => partId(set, k));
}

function partKind(id) {
  const s = String(id);
  if (s.startsWith('pal:')) return 'pal';
  const i = s.indexOf('_');
  return i < 0 ? s : s.slice(0, i);
}

function isSetPart(id) {
  const s = String(id);
  return !s.startsWith('pal:') && PART_SET.has(s);
}

function setT(text) {
  return __t(text);
}

// A look that had its own name before sets existed keeps it (aura_galaxy is a box item too).
function setOwnMeta(id) {
  try {
    if (typeof ECON_META !== 'undefined' && ECON_META && Object.prototype.hasOwnProperty.call(ECON_META, id)) return ECON_META[id];
  } catch (e) {
    /* no economy tables */
  }
  return null;
}

function partName(id) {
  const s = String(id);
  const set = PART_SET.get(s);
  if (!set) return s;
  const own = setOwnMeta(s);
  if (own && own.name) return setT(own.name);
  return setT(set.name) + ' ' + setT(KIND_SUFFIX[partKind(s)]);
}

// Built once, at start-up step 11: the literal sets, the generated ones (with their palettes),
// the set and part maps and the part metadata.
function setsBuild() {
  if (SETS.length) return SETS;
  const seen = new Set();
  for (const row of SET_ROWS) {
    const s = setFromRow(row);
    seen.add(s.id);
    SETS.push(s);
  }
  THEMES2.forEach((t, index) => {
    if (!t || seen.has(t[0])) return;
    seen.add(t[0]);
    SETS.push(setFromTheme(t, index));
  });
  for (const s of SETS) {
    SET_BY_ID.set(s.id, s);
    for (const k of PART_KINDS) {
      const id = partId(s, k);
      PART_SET.set(id, s);
      const own = setOwnMeta(id);
      PART_META.set(id, own
        ? { kind: k, name: own.name, desc: own.desc, set: s.id }
        : { kind: k, name: s.name + ' ' + KIND_SUFFIX[k], desc: PART_LABEL[k], set: s.id });
    }
  }
  return SETS;
}

// Every part joins the box pool of its set's rarity (the exclusive set's join with the extras);
// a set's palette keeps a rarity it already has. One call, so the pools are rebuilt once.
function registerParts() {
  const entries = [];
  for (const s of SETS) {
    for (const k of PART_KINDS) entries.push({ id: partId(s, k), rar: s.rar, keep: k === 'pal', pool: !s.exclusive });
  }
  if (typeof Economy !== 'undefined' && Economy && typeof Economy.register === 'function') callOut(() => Economy.register(entries));
  // The achievements' look table, when it exists, learns the parts it does not already name.
  try {
    if (typeof achAddLooks === 'function') achAddLooks(PART_META);
  } catch (e) {
    // names come from partName
    console.error('registerParts failed:', e);
  }
  return entries.length;
}

// --- Ownership ---------------------------------------------------------------------------------

function setTroUnlocked(id) {
  try {
    return typeof tro !== 'undefined' && !!tro && !!tro.unlocked && tro.unlocked[id] === true;
  } catch (e) {
    return false;
  }
}

// Really owned, whatever the admin mode says: an unlocked item, or a palette its own rule opens.
function partHas(id) {
  const s = String(id);
  if (s.startsWith('pal:')) {
    const p = palById(s.slice(4));
    if (!p) return false;
    if (!p.unlock && !p.lock) return true;
    if (setTroUnlocked(s)) return true;
    return !!p.unlock && palAchEarned(p.unlock);
  }
  return setTroUnlocked(s);
}

// Open for use: the look rule of the achievements when it exists; admins see every part open.
function partOpen(id) {
  const s = String(id);
  if (typeof rewardOpen === 'function') {
    try {
      return !!rewardOpen(s);
    } catch (e) {
      // the rule below
      console.error('partOpen failed:', e);
    }
  }
  if (cosAdmin() && (s.startsWith('pal:') || PART_SET.has(s))) return true;
  return partHas(s);
}

function setOwned(set) {
  return set ? setParts(set).filter(partOpen).length : 0;
}

// n: the set's open parts, when the caller has counted them.
function setPct(set, n = setOwned(set)) {
  return Math.round((n * 100) / 8);
}

function setComplete(set) {
  return !!set && setParts(set).every(partHas);
}

// --- Champion parts ----------------------------------------------------------------------------

function setLife(field) {
  try {
    return typeof life !== 'undefined' && life ? Number(life[field]) || 0 : 0;
  } catch (e) {
    return 0;
  }
}

function setAch(id) {
  try {
    return typeof life !== 'undefined' && !!life && !!life.ach && Object.hasOwn(life.ach, id) && !!life.ach[id];
  } catch (e) {
    return false;
  }
}

function setTrophies() {
  try {
    return typeof tro !== 'undefined' && tro ? Number(tro.total) || 0 : 0;
  } catch (e) {
    return 0;
  }
}

// The longer of a stored record's best and current streak; an unreadable record counts 0.
function setStreakOf(key) {
  const rec = store.json(key);
  if (!rec || typeof rec !== 'object') return 0;
  const n = (v) => (Number.isFinite(Number(v)) ? Number(v) : 0);
  return Math.max(n(rec.best), n(rec.streak));
}

const CHAMP_SOURCES = [
  { id: 'pal:streak', text: '10 maçlık başarı serisi', met: () => setTroUnlocked('pal:streak') },
  { id: 'bg_champ', text: '"Rekor Kırıcı" başarımı (tek maçta 10.000 puan)', met: () => setAch('score10000') },
  { id: 'ring_champ', text: '"Kupa Avcısı" seviyesi: 1.000 kupa', met: () => setTrophies() >= 1000 || setAch('tro1000') },
  { id: 'pop_champ', text: '500 maç oyna', met: () => setLife('rounds') >= 500 },
  { id: 'burst_champ', text: '500 taş kır', met: () => setLife('stonesTotal') >= 500 },
  { id: 'aura_champ', text: 'Kupa Yolu: 15.000 kupa (sonsuz yolun ilk basamağı)', met: () => setTrophies() >= 15000 },
  { id: 'sfx_champ', text: '14 günlük giriş serisi', met: () => setStreakOf('zuvra.login') >= 14 },
  { id: 'menu_champ', text: '7 gün üst üste bütün günlük görevler', met: () => setStreakOf('zuvra.daily') >= 7 },
];

function setGrant(key, reward, why) {
  if (typeof Economy === 'undefined' || !Economy || typeof Economy.grant !== 'function') return null;
  const res = callOut(() => Economy.grant(key, reward, why));
  return res === undefined ? null : res;
}

// Each champion part whose condition holds is granted once (the palette comes from the win streak).
function champSync() {
  const got = [];
  for (const c of CHAMP_SOURCES) {
    if (c.id.startsWith('pal:') || setTroUnlocked(c.id)) continue;
    let ok = false;
    try {
      ok = !!c.met();
    } catch (e) {
      ok = false;
    }
    if (ok && setGrant('champ:' + c.id, { item: c.id }, 'champ')) got.push(c.id);
  }
  return got;
}

// --- New parts ---------------------------------------------------------------------------------

const COLL_NEW_MAX = 200;

function collList(key) {
  const v = store.json(key);
  return Array.isArray(v) ? v.filter((x) => typeof x === 'string') : [];
}

// Part ids that became owned since the last look at them, oldest first.
function collNewIds() {
  return collList('zuvra.collNew');
}

// The player has looked at these parts: they are no longer new.
function collSeen(ids) {
  const drop = new Set((Array.isArray(ids) ? ids : [ids]).map(String));
  const list = collNewIds();
  const left = list.filter((x) => !drop.has(x));
  if (left.length !== list.length) store.setJson('zuvra.collNew', left);
  return left.length;
}

// Compares what is owned with what was owned at the last check. The first check only remembers.
function collTrack() {
  const all = [];
  for (const id of PART_SET.keys()) if (partHas(id)) all.push(id);
  if (store.get('zuvra.collKnown') === null) {
    store.setJson('zuvra.collKnown', all);
    return [];
  }
  const known = new Set(collList('zuvra.collKnown'));
  const added = all.filter((id) => !known.has(id));
  if (added.length) {
    const list = collNewIds();
    const have = new Set(list);
    for (const id of added) if (!have.has(id)) { list.push(id); have.add(id); }
    store.setJson('zuvra.collNew', list.slice(-COLL_NEW_MAX));
    store.setJson('zuvra.collKnown', all);
  }
  return added;
}

// Once: owners of a themed palette get its set's background, equipped when that palette is worn
// and no background is.
function collMigrate() {
  if (store.get('zuvra.collV1')) return false;
  if (typeof tro === 'undefined' || !tro || !tro.unlocked) return false;
  for (const s of SETS) {
    if (s.exclusive || tro.unlocked['pal:' + s.pal] !== true) continue;
    troUnlock('bg_' + s.id, true);
    const cur = tro.equip ? tro.equip.bg : undefined;
    if (typeof palId !== 'undefined' && palId === s.pal && (!cur || cur === 'off')) troWear({ bg: 'bg_' + s.id }, true);
  }
  saveTro();
  store.set('zuvra.collV1', '1');
  return true;
}

// --- Set completion ----------------------------------------------------------------------------

let collReady = false;
const SET_DONE_QUEUE = [];

// A payment redraws the menu, and the menu checks the sets again: that inner check must wait, or
// it would pay later sets before the one being paid and queue their overlays out of order.
let setsChecking = false;

// Champion parts, new parts, then every set just completed pays once and queues its overlay.
// A settled round's set rewards, once the collection is ready.
subscribe('ended:sets', () => {
  if (collReady) checkSets();
});

function checkSets() {
  if (!collReady || setsChecking) return [];
  setsChecking = true;
  try {
    return setsCheckNow();
  } finally {
    setsChecking = false;
  }
}

function setsCheckNow() {
  champSync();
  collTrack();
  const paid = [];
  for (const s of SETS) {
    if (!setComplete(s)) continue;
    const res = setGrant('set:' + s.id, s.reward, 'set');
    if (res) {
      SET_DONE_QUEUE.push({ set: s, result: res });
      paid.push(s.id);
    }
  }
  if (SET_DONE_QUEUE.length) {
    callOut('setDoneSoon');
  }
  return paid;
}

function setsBoot() {
  setsBuild();
  registerParts();
  collMigrate();
}

function setsReady() {
  collReady = true;
  applyLook();
}

if (typeof onBoot === 'function') {
  onBoot(11, setsBoot);
  onBoot('14.2', setsReady);
}

// What progression asks of the sets and their parts.
if (typeof progLooksAdd === 'function') progLooksAdd({
  isPart: isSetPart, partSet: (id) => PART_SET.get(id), partName, partKind, setOwned, checkSets, ready: () => collReady,
});
