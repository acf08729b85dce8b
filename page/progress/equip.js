// Whether a look is open, whether it is in use, and switching it on or off: shared by the road,
// the achievement list, the shop's inventory and the box reveal. No document here; the board,
// the look and the menu follow through guarded calls.

function eqAdmin() {
  return typeof adminAll !== 'undefined' && !!adminAll;
}

function eqPalette(id) {
  try {
    if (PROG_LOOKS.palette) return PROG_LOOKS.palette(id);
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
  if (econIsPart(s) && PROG_LOOKS.partKind) {
    try { return String(PROG_LOOKS.partKind(s)); } catch (e) { /* by its name below */ }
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
    if (p && PROG_LOOKS.palOpen) return !!PROG_LOOKS.palOpen(p);
    if (econUnlocked(s)) return true;
    const a = achOfReward(s);
    return !!a && achEarned(a.id);
  }
  if (s.startsWith('ui:') && PROG_LOOKS.uiOpen) {
    try { return !!PROG_LOOKS.uiOpen(s.slice(3)); } catch (e) { /* the trophy record decides */ }
  }
  return econUnlocked(s);
}

function eqUiChosen() {
  try {
    if (PROG_LOOKS.uiWorn) return String(PROG_LOOKS.uiWorn());
  } catch (e) { /* no theme chosen */ }
  return '';
}

function rewardOn(id) {
  const s = String(id);
  if (s.startsWith('ui:')) return eqUiChosen() === s.slice(3);
  if (s.startsWith('pal:')) return !!PROG_LOOKS.palWorn && PROG_LOOKS.palWorn() === s.slice(4);
  const kind = itemKind(s);
  return !!kind && !!tro && !!tro.equip && tro.equip[kind] === s;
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
  if (PROG_LOOKS.keep) rewardRefused = !PROG_LOOKS.keep(wear);
  else wear();
  if (rewardRefused) changed = false;
  callOut('updateHUD');
  callOut('renderMenuBadge');
  return changed;
}

function rewardWear(s) {
  const on = rewardOn(s);
  if (s.startsWith('ui:')) {
    if (callOut(PROG_LOOKS.wearUI, on ? 'light' : s.slice(3)) === false) return false;
  } else if (s.startsWith('pal:')) {
    if (!PROG_LOOKS.wearPalette) return false;
    callOut(PROG_LOOKS.wearPalette, on ? 'vivid' : s.slice(4));
  } else {
    const kind = itemKind(s);
    if (!kind || !tro) return false;
    if (!tro.equip || typeof tro.equip !== 'object') tro.equip = {};
    tro.equip[kind] = on ? 'off' : s;
    saveTro();
    if (kind === 'ball') callOut('buildSprites');
    if (PROG_LOOKS.ready && PROG_LOOKS.ready()) callOut(PROG_LOOKS.apply);
    callOut('invalidate');
  }
  return true;
}
