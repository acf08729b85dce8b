// The equipped look: what the worn set parts do to the board, the menu and the sound, and the
// operations that equip a part, a whole set, or go back to the default look. The board calls the
// drawing hooks (decoration, ring, match particle, burst, aura) at fixed points of its frame.

// The board background of the worn background part {bg, dark, deco, id}, or null (read by the
// board; the palette's setBoard clears it and applyLook derives it again).
let BOARD = null;

// --- Equipped parts ----------------------------------------------------------------------------

// The set whose part is equipped for a kind, or null. While the admin mode is on, a part the
// admin may use counts too; otherwise the part must be unlocked.
function eqPart(kind) {
  let id;
  try {
    id = typeof tro !== 'undefined' && tro && tro.equip ? tro.equip[kind] : undefined;
  } catch (e) {
    return null;
  }
  if (typeof id !== 'string' || !id || id === 'off' || partKind(id) !== kind) return null;
  const set = PART_SET.get(id);
  if (!set) return null;
  if (setTroUnlocked(id)) return set;
  return cosAdmin() && partOpen(id) ? set : null;
}

// The worn look of a kind (its id), or null: the board reads the looks it draws through here.
function lookWorn(kind) {
  return eq(kind) || null;
}

// The interface theme in force: its record once themes exist, else what the document says.
function lookUI() {
  try {
    if (typeof curUI !== 'undefined' && curUI && typeof curUI === 'object') return { id: curUI.id || 'light', dark: !!curUI.dark };
  } catch (e) {
    /* no themes yet */
  }
  if (typeof document === 'undefined' || !document.documentElement) return { id: 'light', dark: false };
  const el = document.documentElement;
  return { id: el.getAttribute('data-ui') || 'light', dark: el.classList.contains('ui-dark') };
}

function lookUIPreviewing() {
  try {
    return typeof uiPreview !== 'undefined' && !!uiPreview;
  } catch (e) {
    return false;
  }
}

// Makes the equipped look current: board background and tone, motif, sound pack, menu.
function applyLook() {
  const bgSet = eqPart('bg');
  BOARD = bgSet ? { bg: bgSet.bg.c.slice(), dark: !!bgSet.bg.dark, deco: bgSet.bg.deco, id: bgSet.id } : null;
  const pal = palCurrent();
  MOTIF = pal && pal.motif ? pal.motif : null;
  if (typeof applyUITheme === 'function' && !lookUIPreviewing()) applyUITheme();
  else callOut('setBoardTone');
  callOut('dropCaches');
  const sfxSet = eqPart('sfx');
  if (typeof ZuvraAudio !== 'undefined' && ZuvraAudio && typeof ZuvraAudio.setPack === 'function') callOut(() => ZuvraAudio.setPack(sfxSet ? sfxSet.sfx : null));
  applyMenuLook();
  callOut('invalidate');
}

// --- Menu look ---------------------------------------------------------------------------------

// Pattern tiles: [width, height, shapes]; "@" stands for the pattern colour.
const MENU_TILES = {
  dots: [28, 28, '<circle cx="4" cy="4" r="2" fill="@" opacity=".35"/><circle cx="18" cy="18" r="1.5" fill="@" opacity=".3"/>'],
  stripes: [24, 24, '<path d="M-6 30L30 -6" stroke="@" stroke-width="5" opacity=".18"/>'],
  tiles: [32, 32, '<path d="M16 2l14 14-14 14L2 16z" fill="none" stroke="@" stroke-width="1.2" opacity=".3"/><circle cx="16" cy="16" r="3" fill="@" opacity=".25"/>'],
  checks: [32, 32, '<rect width="16" height="16" fill="@" opacity=".12"/><rect x="16" y="16" width="16" height="16" fill="@" opacity=".12"/>'],
  field: [40, 40, '<rect width="20" height="40" fill="@" opacity=".1"/>'],
  wood: [60, 18, '<path d="M0 17h60M20 0v17" fill="none" stroke="@" opacity=".25"/>'],
  bokeh: [60, 60, '<circle cx="12" cy="14" r="8" fill="@" opacity=".12"/><circle cx="44" cy="40" r="12" fill="@" opacity=".09"/>'],
  grooves: [48, 48, '<circle cx="24" cy="24" r="18" fill="none" stroke="@" opacity=".18"/><circle cx="24" cy="24" r="12" fill="none" stroke="@" opacity=".18"/>'],
  beams: [40, 40, '<path d="M20 0L8 40M20 0L32 40" fill="none" stroke="@" opacity=".15"/>'],
  grid: [26, 26, '<path d="M0 .5H26M.5 0V26" fill="none" stroke="@" opacity=".25"/>'],
  stars: [50, 50, '<path d="M12 6l1.5 4 4 1.5-4 1.5-1.5 4-1.5-4-4-1.5 4-1.5z" fill="@" opacity=".3"/><circle cx="38" cy="34" r="1.6" fill="@" opacity=".35"/>'],
  paws: [44, 44, '<g fill="@" opacity=".22"><ellipse cx="14" cy="18" rx="5" ry="4"/><circle cx="8" cy="11" r="2"/><circle cx="13" cy="8.5" r="2"/><circle cx="19" cy="11" r="2"/></g>'],
  scales: [24, 14, '<path d="M0 14a12 12 0 0 1 24 0" fill="none" stroke="@" opacity=".25"/>'],
  facets: [36, 36, '<path d="M0 18L18 0L36 18L18 36z M18 0V36 M0 18H36" fill="none" stroke="@" opacity=".18"/>'],
  petals: [46, 46, '<ellipse cx="12" cy="12" rx="5" ry="3" transform="rotate(30 12 12)" fill="@" opacity=".22"/><ellipse cx="34" cy="32" rx="4" ry="2.5" transform="rotate(-20 34 32)" fill="@" opacity=".18"/>'],
  leaves: [46, 46, '<path d="M8 30c0-10 8-16 18-16 0 10-8 16-18 16z" fill="@" opacity=".18"/>'],
  snow: [40, 40, '<path d="M12 6v12M6 12h12M8 8l8 8M16 8l-8 8" fill="none" stroke="@" stroke-width="1.2" opacity=".3"/>'],
  waves: [40, 16, '<path d="M0 8q10-8 20 0t20 0" fill="none" stroke="@" opacity=".25"/>'],
  bats: [50, 40, '<path d="M10 20q5-6 8-2q2-4 4 0q3-4 8 2q-5-2-8 3q-2-3-4 0q-3-5-8-3z" fill="@" opacity=".25"/>'],
  confetti: [40, 40, '<rect x="6" y="8" width="6" height="3" transform="rotate(30 9 9)" fill="@" opacity=".25"/><rect x="26" y="26" width="6" height="3" transform="rotate(-25 29 27)" fill="@" opacity=".2"/>'],
  rays: [60, 60, '<path d="M30 30L0 0M30 30L60 0M30 30L60 60M30 30L0 60" fill="none" stroke="@" opacity=".12"/>'],
};

// A CSS image of the pattern's tile in the colour darkened by 18%; an unknown name gives dots.
function menuPattern(name, colour) {
  const t = Object.prototype.hasOwnProperty.call(MENU_TILES, name) ? MENU_TILES[name] : MENU_TILES.dots;
  const c = shade(colour, -0.18);
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${t[0]}" height="${t[1]}" viewBox="0 0 ${t[0]} ${t[1]}">${t[2].split('@').join(c)}</svg>`;
  return `url("data:image/svg+xml,${encodeURIComponent(svg)}")`;
}

// The main menu's background of the equipped menu part, or its own when none is worn.
function applyMenuLook() {
  const el = $('intro');
  if (!el) return;
  const set = eqPart('menu');
  if (!set) {
    el.style.background = '';
    el.classList.remove('themed');
    return;
  }
  const [c0, c1] = set.menu.c;
  const ui = lookUI();
  el.classList.add('themed');
  if (ui.id === 'light') {
    el.style.background = `${menuPattern(set.menu.pat, c1)}, linear-gradient(180deg, ${c0}, ${c1})`;
  } else {
    const tint = `color-mix(in srgb, ${c1} 10%, var(--bg))`;
    el.style.background = `${menuPattern(set.menu.pat, ui.dark ? '#FFFFFF' : c1)}, linear-gradient(180deg, ${tint}, var(--bg))`;
  }
}

// --- Equipping ---------------------------------------------------------------------------------

// Runs fn, a change of what the player wears, so that the device keeps it whole or not at all.
// When it refused a write, the records fn wrote are read back as stored and the look on screen
// follows them: false.
function lookKeep(fn) {
  const r = store.whole(fn);
  if (r.ok) return true;
  lookReread(r.keys);
  return false;
}

// What is worn, as the device holds it: the progression record (through its owner), the palette,
// the ball colours and the interface theme.
function lookReread(keys) {
  if (keys.includes('zuvra.balls')) BALLS = ballLoad();
  if (keys.includes('zuvra.palette')) palId = store.get('zuvra.palette') || 'vivid';
  if (!callOut('progReload', keys) && keys.includes('zuvra.trophy')) trophyLoad();
  palSettle();
  if (keys.includes('zuvra.ui') || keys.includes('zuvra.trophy')) applyUITheme();
  callOut('buildSprites');
  applyLook();
}

// Wears looks through progression, which keeps what is worn.
function lookWear(kinds) {
  troWear(kinds);
}

// Wears a part. False (and nothing changes) when it is not open to the player.
function equipPart(id) {
  const s = String(id == null ? '' : id);
  if (!s || !partOpen(s)) return false;
  if (s.startsWith('pal:')) {
    applyPalette(s.slice(4));
    if (!collReady) applyLook();
    return true;
  }
  const kind = partKind(s);
  lookWear({ [kind]: s });
  if (kind === 'ball') callOut('buildSprites');
  applyLook();
  return true;
}

// Wears every open part of a set; the number worn.
function applySet(set) {
  const s = typeof set === 'string' ? SET_BY_ID.get(set) : set;
  if (!s) return 0;
  let n = 0;
  for (const id of setParts(s)) if (equipPart(id)) n++;
  return n;
}

const LOOK_RESET_KINDS = ['bg', 'ring', 'pop', 'burst', 'aura', 'sfx', 'menu', 'ball'];

// Back to the game's own look: the vivid palette and nothing worn.
function resetLook() {
  lookWear(Object.fromEntries(LOOK_RESET_KINDS.map((k) => [k, 'off'])));
  applyPalette('vivid');
  callOut('buildSprites');
  applyLook();
}

// What progression asks of keeping and applying the worn looks.
if (typeof progLooksAdd === 'function') progLooksAdd({ keep: lookKeep, apply: applyLook });
