// The palette in force: its id, the colours and names the spheres wear, its motif. Chosen at load
// from storage (before the progression record exists), settled again at the end of start-up, and
// changed by applyPalette.

// Admin mode opens every look.
function cosAdmin() {
  try {
    return typeof adminAll !== 'undefined' && !!adminAll;
  } catch (e) {
    return false;
  }
}

// Whether the stored progression record unlocks an item; read directly, a bad record owns nothing.
function palStoredItem(item) {
  const t = store.json('zuvra.trophy');
  return !!(t && t.unlocked && typeof t.unlocked === 'object' && t.unlocked[item] === true);
}

// The item is unlocked: in the live record once it exists, else in the stored one.
function palItemOwned(item) {
  try {
    if (typeof tro !== 'undefined' && tro && tro.unlocked && typeof tro.unlocked === 'object') return tro.unlocked[item] === true;
  } catch (e) {
    /* not loaded yet */
  }
  return palStoredItem(item);
}

function palAchEarned(id) {
  try {
    return !!(typeof life !== 'undefined' && life && life.ach && typeof life.ach === 'object' && Object.hasOwn(life.ach, id) && life.ach[id]);
  } catch (e) {
    return false;
  }
}

// The one open rule: no unlock and no lock is always open; an item-locked palette needs its item;
// an achievement palette needs the achievement or its item (boxes hold these too). Admins see all.
function palOpen(pal) {
  const p = typeof pal === 'string' ? palById(pal) : pal;
  if (!p || typeof p.id !== 'string') return false;
  try {
    if (typeof adminAll !== 'undefined' && adminAll) return true;
  } catch (e) {
    /* no admin mode here */
  }
  if (!p.unlock && !p.lock) return true;
  if (palItemOwned(`pal:${p.id}`)) return true;
  return !!p.unlock && palAchEarned(p.unlock);
}

// Start-up choice, before the progression record is loaded. The first start of this version moves
// players off the old default "pastel" (and those with nothing stored) to "vivid", once.
function palStartId() {
  let id = store.get('zuvra.palette') || null;
  // Read and marked directly: a storage that cannot keep the mark moves nobody.
  const first = store.local.get('zuvra.palV2') === null && store.local.set('zuvra.palV2', '1');
  if (first && (!id || id === 'pastel')) {
    id = 'vivid';
    store.set('zuvra.palette', 'vivid');
  }
  if (!id) return 'vivid';
  const p = PALETTES.slice(0, PAL_LITERAL).find((x) => x.id === id);
  if (p && p.lock === 'inv' && !palStoredItem(`pal:${id}`)) return 'vivid';
  return id;
}

let palId = palStartId();
// A generated palette's id stays chosen; its colours come once the sets have made it.
const PAL_START = PALETTES.slice(0, PAL_LITERAL).find((x) => x.id === palId) || PALETTES[0];
const COLORS = PAL_START.colors.slice();
const COLOR_NAMES = PAL_START.names.slice();
let MOTIF = PAL_START.motif || null;

// In place, so every holder of the arrays sees the colours in play.
function palSetColors(e) {
  COLORS.splice(0, COLORS.length, ...e.colors);
  COLOR_NAMES.splice(0, COLOR_NAMES.length, ...e.names);
}

function palCurrent() {
  return palById(palId) || PALETTES[0];
}

function palName() {
  return palCurrent().name;
}

// The palette's motif for the spheres; the board's background is derived again by the look.
function setBoard(pal) {
  MOTIF = pal && pal.motif ? pal.motif : null;
  try {
    if (typeof BOARD !== 'undefined') BOARD = null;
  } catch (e) {
    /* the look owns the board record */
  }
  try {
    if (typeof TH !== 'undefined' && TH && typeof setBoardTone === 'function') setBoardTone();
  } catch (e) {
    // no board yet
    console.error('setBoard failed:', e);
  }
}

function palRedraw() {
  callOut('buildSprites');
  callOut('dropCaches');
  callOut('invalidate');
}

function palLookReady() {
  try {
    return typeof collReady !== 'undefined' && !!collReady;
  } catch (e) {
    return false;
  }
}

// Wears palette p and the ball colours over it, without storing anything.
function palShow(p) {
  palId = p.id;
  palSetColors(effColors(p));
  setBoard(p);
  palRedraw();
  if (palLookReady()) applyLook();
  callOut('updateHUD');
}

// Makes a palette current (the first one for an unknown id) and stores the choice; true when the
// device kept it.
function applyPalette(id) {
  const p = palById(id) || PALETTES[0];
  palShow(p);
  return store.set('zuvra.palette', p.id);
}

// A changed ball-colour setting takes effect at once, on the palette in force (whose choice is
// stored already).
function ballApplyNow() {
  palShow(palCurrent());
}

// Start-up step 5: the ball colours and the palette's look, before the canvas draws its sprites.
function palBoot() {
  BALLS = ballLoad();
  const p = palCurrent();
  palSetColors(effColors(p));
  setBoard(p);
}

// End of start-up: the generated palettes and the progression record exist now.
function palSettle() {
  let p = palById(palId);
  if (!p || (p.lock === 'inv' && !palItemOwned(`pal:${p.id}`))) {
    palId = 'vivid';
    p = palById('vivid') || PALETTES[0];
  }
  palSetColors(effColors(p));
  setBoard(p);
  palRedraw();
}

if (typeof onBoot === 'function') {
  onBoot(5, palBoot);
  onBoot('14.1', palSettle);
}

// What progression asks of the palette in force.
if (typeof progLooksAdd === 'function') progLooksAdd({ colors: () => COLORS, palOpen, palWorn: () => palId, wearPalette: applyPalette });
