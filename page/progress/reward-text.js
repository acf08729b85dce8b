// Display texts of rewards shared by the result screen, the road, the shop, the calendar and the
// streaks: names of any reward id, box names and what an outcome paid. No document here.

// The folder's name for the page's whole-number writer, kept for its many callers.
function progNum(n) {
  return i18nInt(n);
}

function progFind(list, id) {
  try {
    return Array.isArray(list) ? list.find((x) => x && x.id === id) || null : null;
  } catch (e) {
    return null;
  }
}

// Metadata {kind, name, desc} of a look (names as Turkish source texts): the cosmetic table of the
// achievements first, then this economy's own looks, then the road.
function progMeta(id) {
  const s = String(id);
  try {
    const m = cosMeta(s);
    if (m && m.name) return m;
  } catch (e) { /* the tables below */ }
  if (Object.prototype.hasOwnProperty.call(ECON_META, s)) return ECON_META[s];
  const fixed = REWARDS_FIXED.find((r) => r.id === s);
  if (fixed) return { kind: fixed.kind, name: fixed.name, desc: fixed.desc };
  const m = /^title_(\d+)$/.exec(s);
  if (m && Number(m[1]) >= 1) {
    const r = rewardAt(Number(m[1]) + REWARDS_FIXED.length - 1);
    return { kind: 'title', name: r.name, desc: 'Unvan', translated: true };
  }
  return null;
}

function rewardName(id) {
  const s = String(id == null ? '' : id);
  if (!s) return '';
  if (s.startsWith('ui:')) {
    const th = PROG_LOOKS.uiThemes ? progFind(PROG_LOOKS.uiThemes(), s.slice(3)) : null;
    if (th) return __t('{0} arayüz teması', [__t(th.name)]);
  }
  if (econIsPart(s) && PROG_LOOKS.partName) {
    try { return String(PROG_LOOKS.partName(s)); } catch (e) { /* by its metadata below */ }
  }
  if (s.startsWith('pal:')) {
    const p = PROG_LOOKS.palettes ? progFind(PROG_LOOKS.palettes(), s.slice(4)) : null;
    if (p) return p.theme ? __t('{0} teması', [__t(p.name)]) : __t('{0} paleti', [__t(p.name)]);
  }
  const meta = progMeta(s);
  if (!meta) return '';
  return meta.translated ? meta.name : __t(meta.name);
}

function rarityName(r) {
  return Object.prototype.hasOwnProperty.call(RARITY, r) ? __t(RARITY[r].name) : '';
}

function boxName(type) {
  return Object.prototype.hasOwnProperty.call(BOXES, type) ? __t(BOXES[type].name) : '';
}

function boxShort(type) {
  return Object.prototype.hasOwnProperty.call(BOXES, type) ? __t(BOXES[type].short) : '';
}

// What an outcome of Economy.grant paid: the item, the gold, the boxes.
function gotText(o) {
  if (!o || typeof o !== 'object') return '';
  const parts = [];
  if (o.id) parts.push(rewardName(o.id));
  if (o.gold > 0) parts.push('+' + progNum(o.gold) + ' ' + __t('altın'));
  if (o.box) parts.push((o.boxes > 1 ? progNum(o.boxes) + '× ' : '') + boxName(o.box));
  return parts.filter(Boolean).join(' · ');
}
