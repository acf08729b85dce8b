// The collection's lists without the screen: counters, category chips, filtered and sorted sets
// and parts, and where a part comes from. Sorting is stable: equals keep the list order.

const COLL_TOTAL = 2400;
const COLL_PAGE = 90;
// Display order of rarities: legend first.
const COLL_RAR = ['legend', 'epic', 'rare', 'common'];
const COLL_GLYPH = { common: '●', rare: '◆', epic: '★', legend: '♛' };

function collRarRank(r) {
  const i = COLL_RAR.indexOf(r);
  return i < 0 ? COLL_RAR.length : i;
}

let collCollator = null;
function collCompare(a, b) {
  if (!collCollator) {
    try {
      collCollator = new Intl.Collator(LOC);
    } catch (e) {
      collCollator = { compare: (x, y) => (x < y ? -1 : x > y ? 1 : 0) };
    }
  }
  return collCollator.compare(a, b);
}

// The part's rarity: the economy's when it knows the id, else its set's.
function collPartRar(id) {
  const set = PART_SET.get(id);
  try {
    if (typeof rarityOf === 'function' && typeof ITEM_RARITY !== 'undefined' && ITEM_RARITY && Object.hasOwn(ITEM_RARITY, id)) return rarityOf(id);
  } catch (e) {
    // the set's rarity
    console.error('collPartRar failed:', e);
  }
  return set ? set.rar : 'common';
}

// The new list as the screen may show it: part ids only.
function collNewSet() {
  return new Set(collNewIds().filter((id) => PART_SET.has(id)));
}

// One pass over the parts counts both: each part belongs to one set, so a set is done when all
// eight of its parts came up open (the menu counts this at every start).
function collCounts() {
  let have = 0;
  const perSet = new Map();
  for (const [id, set] of PART_SET) {
    if (!partOpen(id)) continue;
    have++;
    perSet.set(set, (perSet.get(set) || 0) + 1);
  }
  let done = 0;
  for (const n of perSet.values()) if (n === 8) done++;
  return { have, total: COLL_TOTAL, pct: Math.floor((have * 100) / COLL_TOTAL), done };
}

// "Tümü" first, then every category some set carries, in the fixed order.
function collCats() {
  const used = new Set(SETS.map((s) => s.cat));
  return ['all', ...[...SET_CATS, ...SET_CATS_MORE].filter((c) => used.has(c))];
}

// The sets tab: category, owned switch and sort; each set with its count of open parts.
function collSetRows({ cat = 'all', owned = false, sort = 'rar' } = {}) {
  const rows = SETS.filter((s) => (cat === 'all' || s.cat === cat)).map((s) => ({ set: s, n: setOwned(s) }))
    .filter((r) => !owned || r.n > 0);
  const byRar = (a, b) => collRarRank(a.set.rar) - collRarRank(b.set.rar);
  const byPct = (a, b) => b.n - a.n;
  if (sort === 'name') {
    const names = new Map(rows.map((r) => [r.set, cosT(r.set.name)]));
    rows.sort((a, b) => collCompare(names.get(a.set), names.get(b.set)));
  } else if (sort === 'pct') {
    rows.sort((a, b) => byPct(a, b) || byRar(a, b));
  } else {
    rows.sort((a, b) => byRar(a, b) || byPct(a, b));
  }
  return rows;
}

function collSetList(opts) {
  return collSetRows(opts).map((r) => r.set);
}

// The parts tab: kind, owned switch and sort.
function collPartList({ kind = 'all', owned = false, sort = 'rar' } = {}) {
  const fresh = collNewSet();
  const rows = [];
  for (const id of PART_SET.keys()) {
    if (kind !== 'all' && partKind(id) !== kind) continue;
    const open = partOpen(id);
    if (owned && !open) continue;
    rows.push({ id, open, fresh: fresh.has(id), rar: collRarRank(collPartRar(id)) });
  }
  if (sort === 'name') {
    const names = new Map(rows.map((r) => [r.id, partName(r.id)]));
    rows.sort((a, b) => collCompare(names.get(a.id), names.get(b.id)));
  } else if (sort === 'pct') {
    rows.sort((a, b) => (b.fresh - a.fresh) || (b.open - a.open));
  } else {
    rows.sort((a, b) => (b.open - a.open) || (a.rar - b.rar));
  }
  return rows.map((r) => r.id);
}

// Where a part comes from, for its preview: owned, else the boxes that can give its rarity.
function collSource(id) {
  if (partOpen(id)) return cosT('Sende var');
  const rar = collPartRar(id);
  const boxes = [];
  try {
    for (const type of BOX_TYPES) {
      const odds = BOXES[type] && BOXES[type].odds;
      if (Array.isArray(odds) && odds.some((o) => o[0] === rar)) boxes.push(typeof boxName === 'function' ? boxName(type) : type);
    }
  } catch (e) {
    // no economy tables
    console.error('collSource failed:', e);
  }
  let text = cosT('Kutudan çıkabilir: {0}', [boxes.join(', ')]);
  const champ = CHAMP_SOURCES.find((c) => c.id === id);
  if (champ) text = cosT(champ.text) + ' · ' + text;
  return text;
}

// The equipped parts worth showing: the palette only when a set owns it, the others when worn.
function collUsedIds() {
  const ids = [];
  try {
    if (typeof palId === 'string' && PART_SET.has('pal:' + palId)) ids.push('pal:' + palId);
  } catch (e) {
    /* no palette yet */
  }
  for (const kind of PART_KINDS) {
    if (kind === 'pal') continue;
    const set = eqPart(kind);
    if (set) ids.push(partId(set, kind));
  }
  return ids;
}

function collRarBadge(r) {
  const name = typeof rarityName === 'function' ? rarityName(r) : r;
  return (COLL_GLYPH[r] || COLL_GLYPH.common) + ' ' + name;
}
