// Whether a look is open, whether it is in use, and switching it on or off: shared by the road,
// the achievement list, the shop's inventory and the box reveal. No document here; the board,
// the look and the menu follow through guarded calls.

function eqCall(name, ...args) {
  const fn = globalThis[name];
  if (typeof fn !== 'function') return undefined;
  try {
    return fn(...args);
  } catch (e) {
    if (typeof console !== 'undefined') console.warn(`looks: ${name}:`, e && e.message ? e.message : e);
    return undefined;
  }
}

function eqAdmin() {
  return typeof adminAll !== 'undefined' && !!adminAll;
}

function eqPalette(id) {
  try {
    if (typeof palById === 'function') return palById(id);
    if (typeof PALETTES !== 'undefined' && Array.isArray(PALETTES)) return PALETTES.find((p) => p && p.id === id) || null;
  } catch (e) { /* no palette table */ }
  return null;
}

// The kind a look is equipped in: palettes and themes by their prefix, others by their metadata,
// a set part by its kind, else the text before the first "_".
function itemKind(id) {
  const s = String(id);
  if (s.startsWith('pal:')) return 'pal';
  if (s.startsWith('ui:')) return 'ui';
  const m = cosMeta(s);
  if (m && m.kind) return m.kind;
  if (econIsPart(s) && typeof partKind === 'function') {
    try { return String(partKind(s)); } catch (e) { /* by its name below */ }
  }
  if (/^title_\d+$/.test(s)) return 'title';
  const at = s.indexOf('_');
  return at > 0 ? s.slice(0, at) : '';
}

function rewardOpen(id) {
  const s = String(id);
  if (eqAdmin() && (s.startsWith('pal:') || econIsPart(s))) return true;
  if (s.startsWith('pal:')) {
    const p = eqPalette(s.slice(4));
    if (p && typeof palOpen === 'function') return !!palOpen(p);
    if (econUnlocked(s)) return true;
    const a = achOfReward(s);
    return !!a && achEarned(a.id);
  }
  if (s.startsWith('ui:') && typeof uiOpen === 'function') {
    try { return !!uiOpen(s.slice(3)); } catch (e) { /* the trophy record decides */ }
  }
  return econUnlocked(s);
}

function eqUiChosen() {
  try {
    if (typeof uiChosen === 'function') return String(uiChosen());
    if (typeof curUI !== 'undefined' && curUI) return String(curUI.id);
  } catch (e) { /* no theme chosen */ }
  return '';
}

function rewardOn(id) {
  const s = String(id);
  if (s.startsWith('ui:')) return eqUiChosen() === s.slice(3);
  if (s.startsWith('pal:')) return typeof palId !== 'undefined' && palId === s.slice(4);
  const kind = itemKind(s);
  return !!kind && typeof tro !== 'undefined' && !!tro && !!tro.equip && tro.equip[kind] === s;
}

// Whether the device refused the last look put on or off (nothing changed then).
let rewardRefused = false;

// Puts an open look in use, or takes the one in use off (a theme gives way to "light", a palette
// to "vivid", anything else to "off"). A closed look does nothing. True when something changed;
// false with rewardRefused when the device kept none of it (what it holds is in force again).
function useReward(id) {
  const s = String(id);
  rewardRefused = false;
  if (!rewardOpen(s)) return false;
  let changed = false;
  const wear = () => { changed = rewardWear(s); };
  if (typeof lookKeep === 'function') rewardRefused = !lookKeep(wear);
  else wear();
  if (rewardRefused) changed = false;
  eqCall('updateHUD');
  eqCall('renderMenuBadge');
  return changed;
}

function rewardWear(s) {
  const on = rewardOn(s);
  if (s.startsWith('ui:')) {
    if (eqCall('setUITheme', on ? 'light' : s.slice(3)) === false) return false;
  } else if (s.startsWith('pal:')) {
    if (typeof applyPalette !== 'function') return false;
    eqCall('applyPalette', on ? 'vivid' : s.slice(4));
  } else {
    const kind = itemKind(s);
    if (!kind || typeof tro === 'undefined' || !tro) return false;
    if (!tro.equip || typeof tro.equip !== 'object') tro.equip = {};
    tro.equip[kind] = on ? 'off' : s;
    saveTro();
    if (kind === 'ball') eqCall('buildSprites');
    if (typeof collReady !== 'undefined' && collReady) eqCall('applyLook');
    eqCall('invalidate');
  }
  return true;
}
