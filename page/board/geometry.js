// Board geometry: the sizes read from the stage box (W, H, dpr, the centre, R, ring radii, sphere
// and sprite sizes, the slot angle) and the hold on them during start-up (resize, bdMeasure), slot
// positions and hit tests (slotPos, angleAt, ringAt, cellColor), the drawing colours TH with the
// canvas colour and the board's tone, and the per-slot grow-in scale and hidden slots.

let W = 0;
let H = 0;
let dpr = 1;
let cx = 0;
let cy = 0;
let R = 0;
const RF = [0.44, 0.68, 0.92];
let sr = 0;
let spriteSize = 0;
let step = TAU / 12;

// Drawing colours; the UI theme replaces all but slot, ghost and font, the font setting replaces font.
const TH = {
  ink: '#292B30',
  muted: '#777873',
  slot: 'rgba(41,43,48,.14)',
  ghost: 'rgba(41,43,48,.45)',
  core: '#FFFFFF',
  coreLine: 'rgba(41,43,48,.10)',
  accent: '#FF7A45',
  bad: '#E5484D',
  gold: '#E3A72F',
  paper: 'rgba(248,246,240,.92)',
  font: "'Nunito Sans', ui-rounded, system-ui, sans-serif",
};
let CANVAS_BG = '#F8F6F0';
let boardDark = false;

// Grow-in factor per slot (three lists of n) and the slots whose content is still in flight.
let scale = [[], [], []];
let hidden = new Set();

// Every slot of a board of n slots per ring at full size.
function bdResetScale(n) {
  for (let r = 0; r < 3; r++) scale[r] = new Array(n).fill(1);
}

// The UI theme and the font setting change the drawing colours here: the named fields of TH, and
// bg for the canvas behind the board. Fields not given keep their value.
function setBoardLook(look) {
  if (!look || typeof look !== 'object') return;
  for (const k of Object.keys(TH)) if (typeof look[k] === 'string') TH[k] = look[k];
  if (typeof look.bg === 'string') CANVAS_BG = look.bg;
}

// A dark board: the equipped background says so, else (none equipped) the UI theme does.
function setBoardTone() {
  const b = bdBoardLook();
  boardDark = b ? !!b.dark : !!bdUI().dark;
  TH.slot = boardDark ? 'rgba(255,255,255,.26)' : 'rgba(41,43,48,.14)';
  TH.ghost = boardDark ? 'rgba(255,255,255,.6)' : 'rgba(41,43,48,.45)';
}

// Sphere radius and slot angle depend on the slots per ring of the round.
function bdSizes() {
  const n = bdN();
  step = TAU / n;
  sr = Math.min(R * 0.085, (TAU * 0.44 * R) / n * 0.4, R * (0.68 - 0.44) * 0.42);
  spriteSize = sr * 2 * 1.4;
}

// The board's size is read when it is first needed (its first draw, a press, the end of start-up),
// not while the page starts: reading it at the canvas's set-up would lay the whole page out before
// start-up has put its font, theme and classes in place, and then again after them.
let bdSizeDue = false;
// From the canvas's set-up to the end of start-up the board is held: a resize only marks the size
// due and a draw only marks the picture due. Start-up's rounds, looks and menu would otherwise each
// lay out a page still being put together, rebuild the sprites and draw a picture nobody sees
// before the next; released, the board reads its size once and draws once.
let bdHeld = false;
let bdDrawDue = false;

function bdSized() {
  if (!bdSizeDue) return;
  bdSizeDue = false;
  bdMeasure();
}

function bdBootHold() {
  bdHeld = true;
}

function bdBootRelease() {
  if (!bdHeld) return;
  bdHeld = false;
  bdSized();
  if (!bdDrawDue) return;
  bdDrawDue = false;
  bdDrawNow();
}

// One picture of the board now, outside the frame loop.
function bdDrawNow() {
  const now = performance.now();
  draw(now / 1000);
  lastIdleDraw = now;
}

// A layer that leaves the board in sight shows it drawn at once, so no stale picture flashes (the
// canvas is opaque: one never drawn since a resize is black).
subscribe('layer', (id) => {
  if (!boardInSight(id)) return;
  const cv = $('cv');
  if (bdG() && cv && cv.width > 0) bdDrawNow();
  wake();
});

function resize() {
  if (bdHeld) {
    bdSizeDue = true;
    invalidate();
    return;
  }
  bdMeasure();
  // The resize cleared the canvas. Around an overlay's card and through the glass screens the
  // board stays in sight while its loop rests (covered), so it is drawn again now or it shows
  // black there.
  if (bdCovered() && bdG() && W > 0) bdDrawNow();
}

function bdMeasure() {
  bdSizeDue = false;
  const stage = $('stage');
  const cv = $('cv');
  const box = stage ? stage.getBoundingClientRect() : { width: 0, height: 0, top: 0 };
  W = Math.max(0, box.width);
  H = Math.max(0, box.height);
  const ratio = typeof window !== 'undefined' && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
  dpr = Math.min(2, ratio);
  if (cv) {
    cv.width = Math.max(1, Math.round(W * dpr));
    cv.height = Math.max(1, Math.round(H * dpr));
    cv.style.width = `${W}px`;
    cv.style.height = `${H}px`;
    bdDamageForget();
  }
  cx = W / 2;
  cy = H / 2;
  R = (Math.min(W, H) / 2) * 0.95;
  bdSizes();
  setBoardTone();
  buildSprites();
  dropCaches();
  invalidate();
}

function bdRot(r) {
  const v = bdView(r);
  if (v && Number.isFinite(v.rot)) return v.rot;
  const g = bdG();
  return g && g.offs ? g.offs[r] * step : 0;
}

function slotPos(r, i) {
  const a = i * step + bdRot(r);
  const rr = R * RF[r];
  return [cx + rr * Math.sin(a), cy - rr * Math.cos(a)];
}

function angleAt(x, y) {
  return Math.atan2(x - cx, -(y - cy));
}

function ringAt(x, y) {
  if (!(R > 0)) return -1;
  const d = Math.hypot(x - cx, y - cy) / R;
  if (d < 0.3) return -1;
  if (d < 0.56) return 0;
  if (d < 0.8) return 1;
  if (d < 1.15) return 2;
  return -1;
}

function cellColor(r, i) {
  if (hidden.has(r * 100 + i)) return -1;
  const g = bdG();
  const ring = g && g.rings[r];
  const v = ring ? ring.slots[i] : -1;
  return v === undefined ? -1 : v;
}
