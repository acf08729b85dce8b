// Drawing primitives of the board: the canvas and the context drawing goes to (bdCanvasCtx, and
// bdPaintInto while a kept picture is painted), offscreen canvases, the canvas font, and the
// circle, arc, heart and four-pointed star paths. Angles run clockwise from 12 o'clock, as slot
// positions do; the canvas itself counts from 3 o'clock.

let bdCanvas = null;
let bdCtx = null;
// The context the board's drawing hooks paint on while a picture of the board is being built.
let bdTarget = null;

function bdCanvasCtx() {
  if (bdTarget) return bdTarget;
  if (!bdCanvas || !bdCanvas.isConnected) {
    bdCanvas = $('cv');
    // Not opaque: under the glass theme the page's backdrop shows through the board.
    bdCtx = bdCanvas ? bdCanvas.getContext('2d') : null;
  }
  return bdCtx;
}

// Runs fn with the board's hooks painting on x instead of the board canvas.
function bdPaintInto(x, fn) {
  const prev = bdTarget;
  bdTarget = x;
  try {
    return fn();
  } finally {
    bdTarget = prev;
  }
}

function bdOffscreen(w, h, opaque) {
  const c = document.createElement('canvas');
  c.width = Math.max(1, Math.round(w));
  c.height = Math.max(1, Math.round(h));
  if (opaque) c.getContext('2d', { alpha: false });
  return c;
}

function bdFont(weight, px) {
  return `${weight} ${px}px ${TH.font}`;
}

function bdCircle(ctx, x, y, rad) {
  ctx.beginPath();
  ctx.arc(x, y, Math.max(0, rad), 0, TAU);
}

function bdArc(ctx, x, y, rad, from, to) {
  ctx.beginPath();
  ctx.arc(x, y, Math.max(0, rad), from - Math.PI / 2, to - Math.PI / 2);
}

// A heart's path, its point at (x, y + 0.9 s); the looks draw it too.
function bdHeartPath(ctx, x, y, s) {
  ctx.beginPath();
  ctx.moveTo(x, y + s * 0.9);
  ctx.bezierCurveTo(x - s * 1.6, y - s * 0.1, x - s * 0.7, y - s * 1.3, x, y - s * 0.45);
  ctx.bezierCurveTo(x + s * 0.7, y - s * 1.3, x + s * 1.6, y - s * 0.1, x, y + s * 0.9);
  ctx.closePath();
}

// A heart, filled (closing the path changes nothing a fill paints).
function bdHeart(ctx, x, y, s) {
  bdHeartPath(ctx, x, y, s);
  ctx.fill();
}

function bdStar4(ctx, x, y, rOut, rIn, rot) {
  ctx.beginPath();
  for (let k = 0; k < 8; k++) {
    const a = rot + (k * Math.PI) / 4;
    const rad = k % 2 ? rIn : rOut;
    const px = x + Math.sin(a) * rad;
    const py = y - Math.cos(a) * rad;
    if (k) ctx.lineTo(px, py);
    else ctx.moveTo(px, py);
  }
  ctx.closePath();
  ctx.fill();
}
