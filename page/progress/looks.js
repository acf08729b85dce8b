// What the shop and the box screen list: the inventory of looks by kind with where each comes from,
// a box's odds and its contents. No document here.

// Box items as the pools were written and as the sets registered them: the looks whose own way in
// is a box. (Every other look joins the pools too, so that anything can come out of a box; those
// are described by their own source.)
function looksBoxOwn() {
  const own = new Set();
  for (const r of RARITY_ORDER) for (const id of ECON_BASE_POOLS[r]) own.add(id);
  for (const e of econRegs) if (e.pool) own.add(e.id);
  return own;
}

function looksSource(id, own, pool) {
  if (own.has(id)) return __t('Kutulardan çıkar');
  if (SPECIAL_POOL.includes(id)) return __t('Günlük ödülün 7. günü');
  if (id === 'pop_flame') return __t('{0} maçlık başarı serisiyle açılır', [5]);
  if (id === 'pal:streak') return __t('{0} maçlık başarı serisiyle açılır', [10]);
  const road = REWARDS_FIXED.find((r) => r.id === id);
  if (road) return __t('Kupa yolu: {0} kupa', [progNum(road.at)]);
  const a = achOfReward(id);
  if (a) return __t('Başarım: {0}', [__t(a.name)]);
  return pool.has(id) ? __t('Kutulardan çıkar') : '';
}

// Every look of the inventory's kinds, in the order its sources are listed, each id once.
function looksIds() {
  const kinds = new Set(COS_KINDS.map((k) => k[0]));
  const seen = new Set();
  const out = [];
  const add = (id) => {
    if (typeof id !== 'string' || !id || seen.has(id)) return;
    seen.add(id);
    const kind = itemKind(id);
    if (!kinds.has(kind)) return;
    if (kind === 'pal' && !eqPalette(id.slice(4))) return;
    out.push({ id, kind });
  };
  BOX_POOL.forEach(add);
  SPECIAL_POOL.forEach(add);
  add('pop_flame');
  add('pal:streak');
  REWARDS_FIXED.forEach((r) => add(r.id));
  ACH_DEFS.forEach((a) => add(a.reward));
  Object.keys(BADGES).forEach(add);
  return out;
}

// The inventory: per kind its open and total counts and its items, open ones first, then by
// rarity (common first); the order of the sources otherwise.
function shopInventory() {
  const own = looksBoxOwn();
  const pool = new Set(BOX_POOL);
  const rank = Object.fromEntries(RARITY_ORDER.map((r, i) => [r, i]));
  const byKind = new Map(COS_KINDS.map(([k, label]) => [k, { kind: k, label, open: 0, all: 0, items: [] }]));
  let open = 0;
  let all = 0;
  for (const { id, kind } of looksIds()) {
    const g = byKind.get(kind);
    const isOpen = rewardOpen(id);
    const rar = rarityOf(id);
    g.items.push({ id, open: isOpen, on: isOpen && rewardOn(id), rar, src: looksSource(id, own, pool), n: g.items.length });
    g.all++;
    all++;
    if (isOpen) {
      g.open++;
      open++;
    }
  }
  for (const g of byKind.values()) {
    g.items.sort((a, b) => (b.open - a.open) || ((rank[a.rar] ?? 9) - (rank[b.rar] ?? 9)) || (a.n - b.n));
  }
  return { open, all, kinds: [...byKind.values()] };
}

// A box's odds: one row per rarity with its pool size and weight, and the sum of the weights.
function boxOdds(type) {
  const b = Object.prototype.hasOwnProperty.call(BOXES, type) ? BOXES[type] : null;
  if (!b) return { rows: [], total: 0 };
  const rows = b.odds.map(([rar, weight]) => ({ rar, weight, pool: (BOX_ITEMS[rar] || []).length }));
  return { rows, total: rows.reduce((s, r) => s + r.weight, 0) };
}

// A box's contents by rarity: the whole pool with what is owned, and how many are left.
function boxContents(type) {
  const b = Object.prototype.hasOwnProperty.call(BOXES, type) ? BOXES[type] : null;
  if (!b) return [];
  return b.odds.map(([rar]) => {
    const items = (BOX_ITEMS[rar] || []).map((id) => ({ id, owned: owned(id) || econPending(id) }));
    return { rar, left: items.filter((x) => !x.owned).length, items };
  });
}
