// Where nothing is composited (the document's class "no-blur": WebKitGTK without a GPU) a frame
// costs by the pixels the page hands the web view, and a canvas hands it the box its drawing
// touched: the whole board, though from one frame to the next only a sphere or two, a pop and the
// core change (a tenth of the board in a round, measured). There the board keeps its frame in a
// picture of its own (bdDamage.fb) and paints again only what changed. Every part of a frame
// (draw.js) comes with the keys of what it shows and their boxes in device pixels; a key that one
// of two frames has and the other lacks marks its box as changed. The parts that reach into the
// changed boxes are painted there again in their order from a cleared start, and only those boxes
// are copied onto the board's canvas: a pixel outside them is painted by the same things as in the
// last frame. A part outside them is not painted at all.

// The parts of one frame in the order they are painted: a painter each, whether it may be cut to
// a box (pictures copied on whole pixels), and the keys and boxes ([x0, y0, x1, y1] in device pixels,
// null for the whole canvas) of what it shows. under, slots and live are where the picture under
// the spheres, the links and spheres, and the live parts start. clear: the frame is not opaque
// (the glass backdrop is the page's).
class BdParts {
  constructor(clear) {
    this.clear = !!clear;
    this.paints = [];
    this.cuts = [];
    this.ends = [];
    this.keys = [];
    this.boxes = [];
    this.under = 0;
    this.slots = 0;
    this.live = 0;
  }

  add(paint, key, box, cut = false) {
    this.paints.push(paint);
    this.cuts.push(cut);
    this.keys.push(key);
    this.boxes.push(box);
    this.ends.push(this.keys.length);
  }

  // Another thing the last part shows.
  more(key, box) {
    this.keys.push(key);
    this.boxes.push(box);
    this.ends[this.ends.length - 1] = this.keys.length;
  }
}

// The device box of the CSS points (ax, ay) and (bx, by) grown by rx across and ry down, with two
// pixels for the edges' anti-aliasing.
function bdBoxOf(ax, ay, bx, by, rx, ry = rx) {
  return [(Math.min(ax, bx) - rx) * dpr - 2, (Math.min(ay, by) - ry) * dpr - 2, (Math.max(ax, bx) + rx) * dpr + 2, (Math.max(ay, by) + ry) * dpr + 2];
}

function bdDiscBox(x, y, rad) {
  return bdBoxOf(x, y, x, y, rad);
}

// Box a grown to hold box b.
function bdBoxAdd(a, b) {
  a[0] = Math.min(a[0], b[0]);
  a[1] = Math.min(a[1], b[1]);
  a[2] = Math.max(a[2], b[2]);
  a[3] = Math.max(a[3], b[3]);
  return a;
}

// Copying a box costs a little beyond its pixels: boxes are merged while the pixels that adds are
// fewer than a box of 64 x 64 would cost, and down to at most four.
const BD_DAMAGE_SLACK = 4096;
const BD_DAMAGE_MAX = 4;

const bdArea = (b) => (b[2] - b[0]) * (b[3] - b[1]);

// The pixels that merging a and b adds to what they hold.
function bdMergeCost(a, b) {
  const u = (Math.max(a[2], b[2]) - Math.min(a[0], b[0])) * (Math.max(a[3], b[3]) - Math.min(a[1], b[1]));
  const ow = Math.min(a[2], b[2]) - Math.max(a[0], b[0]);
  const oh = Math.min(a[3], b[3]) - Math.max(a[1], b[1]);
  return u - bdArea(a) - bdArea(b) + (ow > 0 && oh > 0 ? ow * oh : 0);
}

// The boxes on whole pixels, clamped to w x h, merged into a few.
function bdDamageMerge(boxes, w, h) {
  const out = [];
  for (const b of boxes) {
    let r = [Math.max(0, Math.floor(b[0])), Math.max(0, Math.floor(b[1])), Math.min(w, Math.ceil(b[2])), Math.min(h, Math.ceil(b[3]))];
    if (r[2] <= r[0] || r[3] <= r[1]) continue;
    for (let k = 0; k < out.length;) {
      if (bdMergeCost(r, out[k]) > BD_DAMAGE_SLACK) k++;
      else {
        r = bdBoxAdd(r, out[k]);
        out.splice(k, 1);
        k = 0;
      }
    }
    out.push(r);
  }
  while (out.length > BD_DAMAGE_MAX) {
    let best = Infinity;
    let bi = 0;
    let bj = 1;
    for (let i = 0; i < out.length; i++) {
      for (let j = i + 1; j < out.length; j++) {
        const c = bdMergeCost(out[i], out[j]);
        if (c < best) {
          best = c;
          bi = i;
          bj = j;
        }
      }
    }
    bdBoxAdd(out[bi], out[bj]);
    out.splice(bj, 1);
  }
  return out;
}

// The boxes of what one of two frames' parts shows and the other's do not, on whole pixels within
// w x h and merged into a few; null for the whole canvas (no frame before, or a thing without a
// box). Things are matched by their keys, as many times as each key comes.
function bdDamageRects(prev, cur, w, h) {
  if (!prev) return null;
  const left = new Map();
  for (const k of prev.keys) left.set(k, (left.get(k) || 0) + 1);
  const boxes = [];
  for (let i = 0; i < cur.keys.length; i++) {
    const n = left.get(cur.keys[i]);
    if (n) left.set(cur.keys[i], n - 1);
    else if (!cur.boxes[i]) return null;
    else boxes.push(cur.boxes[i]);
  }
  for (let i = 0; i < prev.keys.length; i++) {
    const n = left.get(prev.keys[i]);
    if (!n) continue;
    left.set(prev.keys[i], n - 1);
    if (!prev.boxes[i]) return null;
    boxes.push(prev.boxes[i]);
  }
  return bdDamageMerge(boxes, w, h);
}

// Whether part i shows anything within one of the boxes.
function bdPartMeets(P, i, rects) {
  for (let k = i ? P.ends[i - 1] : 0; k < P.ends[i]; k++) {
    const b = P.boxes[k];
    if (!b) return true;
    for (const r of rects) if (b[0] < r[2] && b[2] > r[0] && b[1] < r[3] && b[3] > r[1]) return true;
  }
  return false;
}

// Each box grows until it holds whole every part that it meets but the pictures copied on whole
// pixels, and boxes that then meet are merged.
function bdDamageHold(P, rects, w, h) {
  for (let grown = true; grown;) {
    grown = false;
    for (const r of rects) {
      for (let i = 0; i < P.paints.length; i++) {
        if (P.cuts[i] || !bdPartMeets(P, i, [r])) continue;
        for (let k = i ? P.ends[i - 1] : 0; k < P.ends[i]; k++) {
          const b = P.boxes[k] || [0, 0, w, h];
          const x0 = Math.max(0, Math.floor(b[0]));
          const y0 = Math.max(0, Math.floor(b[1]));
          const x1 = Math.min(w, Math.ceil(b[2]));
          const y1 = Math.min(h, Math.ceil(b[3]));
          if (x0 >= r[0] && y0 >= r[1] && x1 <= r[2] && y1 <= r[3]) continue;
          bdBoxAdd(r, [x0, y0, x1, y1]);
          grown = true;
        }
      }
    }
    if (grown) rects = bdDamageMerge(rects, w, h);
  }
  return rects;
}

const bdDamage = { fb: null, vis: null, last: null };

function bdDamageOn() {
  return typeof document !== 'undefined' && !!document.documentElement && document.documentElement.classList.contains('no-blur');
}

// The board's canvas was cleared or replaced, or a font has come (a text drawn alike looks
// otherwise): the next frame copies all of it.
function bdDamageForget() {
  bdDamage.last = null;
}

// The frame of parts P painted into the kept frame where it changed, and those boxes copied onto
// the board's canvas through its context vis.
function bdDamagePaint(vis, P) {
  const D = bdDamage;
  const w = vis.canvas.width;
  const h = vis.canvas.height;
  if (!D.fb || D.fb.width !== w || D.fb.height !== h) {
    if (!D.fb && document.fonts && typeof document.fonts.addEventListener === 'function') {
      document.fonts.addEventListener('loadingdone', bdDamageForget);
    }
    D.fb = bdOffscreen(w, h);
    D.last = null;
  }
  if (D.vis !== vis.canvas) {
    D.vis = vis.canvas;
    D.last = null;
    // A canvas whose pixels the browser dropped comes back blank.
    D.vis.addEventListener('contextrestored', bdDamageForget);
  }
  const rects = bdDamageHold(P, bdDamageRects(D.last, P, w, h) || [[0, 0, w, h]], w, h);
  D.last = P;
  if (!rects.length) return;
  // One box at a time, cleared and painted again. No clip: a stroke, a fill or a scaled picture
  // cut by one is anti-aliased or filtered a level otherwise along the cut, so each box holds whole
  // every part that it meets but the pictures, which copy only what falls within it. A part over
  // two boxes is painted in both, each time over its box cleared.
  const x = D.fb.getContext('2d');
  bdPaintInto(x, () => {
    for (const r of rects) {
      x.setTransform(1, 0, 0, 1, 0, 0);
      x.clearRect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
      for (let i = 0; i < P.paints.length; i++) if (bdPartMeets(P, i, [r])) bdPaintParts(x, P, i, i + 1, 0, 0, r);
    }
  });
  vis.save();
  vis.setTransform(1, 0, 0, 1, 0, 0);
  vis.globalAlpha = 1;
  vis.globalCompositeOperation = 'source-over';
  for (const r of rects) {
    const rw = r[2] - r[0];
    const rh = r[3] - r[1];
    if (P.clear) vis.clearRect(r[0], r[1], rw, rh);
    vis.drawImage(D.fb, r[0], r[1], rw, rh, r[0], r[1], rw, rh);
  }
  vis.restore();
}
