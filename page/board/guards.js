// Reads of neighbouring subsystems for the board. Each owner may be absent (or not loaded yet):
// the board then falls back to its default look and quiet behaviour instead of failing a frame;
// a look's painter that fails is reported (callOut) and the frame goes on without it.

// The looks the board wears are the cosmetics': they register what the board reads of them (the
// palette, the worn looks and parts, the background, the interface theme) and the painters it
// calls in their places (setBoardLooks, at the first start-up step). Until then, or without them,
// the board wears its defaults.
let bdLooks = {};

function setBoardLooks(looks) {
  bdLooks = looks && typeof looks === 'object' ? looks : {};
}

// The vivid palette: the colours the board wears when no palette is in force.
const BD_DEFAULT_COLORS = ['#3D9BF0', '#FF6B5E', '#FFC73A', '#2FCB9A', '#9670F5', '#FF8CC6'];
const BD_STONE = 9;

// The round the board draws is match's, which registers how to read it (setBoardRound): the game
// state, the phase, whether a move is under way, the best shown over the board, and whether the
// round refused the turn the board just reported. Until then there is no round to draw.
let bdRound = {};

function setBoardRound(round) {
  bdRound = round && typeof round === 'object' ? round : {};
}

function bdG() {
  const g = bdRound.game ? bdRound.game() : null;
  return g && g.rings ? g : null;
}

function bdState() {
  const s = bdRound.phase ? bdRound.phase() : '';
  return typeof s === 'string' ? s : '';
}

function bdInPlay() {
  return !!bdG() && bdState() === 'play';
}

function bdBusy() {
  return !!bdRound.busy && !!bdRound.busy();
}

// The best score shown over the board (or a puzzle's label in its place), or null.
function bdBest() {
  const b = bdRound.best ? bdRound.best() : null;
  return typeof b === 'number' || typeof b === 'string' ? b : null;
}

// The rings as the board shows them, one view each: the angle shown (rot), where it is headed
// (target), whether a drag holds it, and its glow. The board's own picture of the round's offsets:
// set from every board laid out, turned by the input, eased by the frame loop.
let views = [];

// The play mode's record of the board laid out (what the round reports with it): a fixed queue's
// core counts the spheres left, a mode's own tray texts, its undo and hint keys.
let bdRoundMode = null;

// Whether the round refused the turn the board just reported (a ring the tutorial's step does
// not let turn).
function bdTurnRefused() {
  return !!callOut(bdRound.refusedTurn);
}

function bdView(r) {
  return views[r] || null;
}

function bdMode() {
  return bdRoundMode || {};
}

function bdLinked() {
  const g = bdG();
  return !!(g && g.cfg && g.cfg.linked);
}

function bdStoneValue() {
  return typeof STONE === 'number' ? STONE : BD_STONE;
}

// Slots per ring: the round's, else the base configuration's, else 12.
function bdN() {
  const g = bdG();
  if (g && g.n > 0) return g.n;
  if (typeof CFG !== 'undefined' && CFG && CFG.cols > 0) return CFG.cols;
  return 12;
}

function bdMod(a, n) {
  return ((a % n) + n) % n;
}

function bdColors() {
  const c = callOut(bdLooks.colors);
  return Array.isArray(c) && c.length ? c : BD_DEFAULT_COLORS;
}

// The palette's colour names (the screen reader says them), or none.
function bdColorNames() {
  const n = callOut(bdLooks.names);
  return Array.isArray(n) ? n : [];
}

// The worn look of a kind, or null (every look counts as none until the looks exist).
function bdEq(kind) {
  if (typeof bdLooks.worn !== 'function') return null;
  try {
    return bdLooks.worn(kind) || null;
  } catch {
    return null;
  }
}

function bdEqPart(kind) {
  if (typeof bdLooks.part !== 'function') return null;
  try {
    return bdLooks.part(kind) || null;
  } catch {
    return null;
  }
}

// The worn background's record ({ id, c, dark, deco }), or null.
function bdBoardLook() {
  const b = callOut(bdLooks.board);
  return b && typeof b === 'object' ? b : null;
}

function bdUI() {
  const ui = callOut(bdLooks.ui);
  if (ui && typeof ui === 'object') return ui;
  if (typeof document === 'undefined') return {};
  const el = document.documentElement;
  return { id: el.getAttribute('data-ui') || '', dark: el.classList.contains('ui-dark') };
}

function bdGlass() {
  return bdUI().id === 'glass';
}

// A theme look is worn (the rings and the core's outline turn gold).
function bdThemeLook() {
  return !!bdEq('theme');
}

// The worn background's id, else the palette's: what the board disc is painted from.
function bdLookId() {
  const b = bdBoardLook();
  if (b && b.id) return String(b.id);
  const pal = callOut(bdLooks.palette);
  return typeof pal === 'string' ? pal : '';
}

// The colours of the round so far (the rules add colours as the moves go on).
function bdColorsInPlay() {
  const g = bdG();
  const cols = bdColors();
  let k = cols.length;
  if (g) k = colorsNow(g) || k;
  return cols.slice(0, Math.max(1, Math.min(k, cols.length)));
}

// The reduced-motion flag of the settings when present; else the system preference, read once.
let bdSysReduced = null;
function bdReduced() {
  if (typeof REDUCED === 'boolean') return REDUCED;
  if (bdSysReduced === null) {
    try {
      bdSysReduced = !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
    } catch {
      bdSysReduced = false;
    }
  }
  return bdSysReduced;
}

function bdSpeed() {
  if (typeof SPEED === 'number' && SPEED > 0) return SPEED;
  return bdReduced() ? 20 : 1;
}

function bdFps() {
  const f = typeof fpsCap === 'number' ? fpsCap : Number(typeof fpsCap === 'string' ? fpsCap : 120);
  return f === 30 || f === 60 || f === 120 ? f : 120;
}

// Translation with {n} placeholders; without the localisation code the Turkish text is filled alone.
// With a count n, the text takes the form for that count where the language has one.
function bdT(text, args, n) {
  if (typeof __t === 'function') {
    try {
      return n !== undefined && typeof i18nCount === 'function' ? i18nCount(n, text, args) : __t(text, args);
    } catch {
      /* falls through to the plain fill */
    }
  }
  if (!args) return text;
  return String(text).replace(/\{(\d+)\}/g, (m, k) => (args[k] === undefined ? m : String(args[k])));
}

// A count or score as the interface language writes it ("12.480", "12,480").
function bdNum(n) {
  if (typeof i18nInt === 'function') return i18nInt(n);
  return String(Math.round(Number(n) || 0));
}

function bdSfx(name, ...args) {
  if (typeof sfx === 'undefined' || !sfx || typeof sfx[name] !== 'function') return;
  callOut(() => sfx[name](...args));
}

function bdBuzz(pattern) {
  callOut('buzz', pattern);
}

function bdHap(name, dflt) {
  const p = typeof HAP !== 'undefined' && HAP && HAP[name] !== undefined ? HAP[name] : dflt;
  bdBuzz(p);
}

function bdAudioStart() {
  if (typeof audioInit === 'function') callOut(audioInit);
  else if (typeof ZuvraAudio !== 'undefined' && ZuvraAudio && typeof ZuvraAudio.start === 'function') callOut(() => ZuvraAudio.start());
}

function bdNote(text) {
  note(text);
}

// Covered: a layer other than the pause and result overlays shows over the board.
function bdCovered() {
  if (typeof curLayer !== 'function') return false;
  const l = callOut(curLayer);
  return !!l && l !== 'pause' && l !== 'over';
}

// Full-board countdown {left, total} while it runs, else null (the round reports it).
function bdFullCountdown() {
  return bdFull;
}

function bdNowMs() {
  return typeof performance !== 'undefined' && performance.now ? performance.now() : Date.now();
}
