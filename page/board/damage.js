// Where nothing is composited (the document's class "no-blur": WebKitGTK without a GPU) a frame
// costs by the pixels the page hands the web view, and a canvas hands it the box its drawing
// touched: the whole board, every frame, though from one frame to the next only a sphere or two,
// a pop and the core change (a tenth of the board in a round, measured). There the frame is drawn
// whole, as always, into a picture of its own through a recorder (BdDamageCtx) that keeps a key
// and a device-pixel box of every drawing call; the calls of this frame and the last are matched
// in order (an edit script, bdDamageDiff), and only the box of the calls that differ is copied onto
// the board's canvas. A pixel outside that box is painted by the same calls in the same order in
// both frames, from the same cleared start, so it did not change.

// The shortest edit script between two lists of keys (Myers): marks the entries of a that are
// gone and of b that are new; everything unmarked is matched in order. Null when more than maxD
// edits are needed (the caller then counts the whole list as changed).
function bdDamageDiff(a, b, maxD) {
  let lo = 0;
  let ha = a.length;
  let hb = b.length;
  while (lo < ha && lo < hb && a[lo] === b[lo]) lo++;
  while (ha > lo && hb > lo && a[ha - 1] === b[hb - 1]) {
    ha--;
    hb--;
  }
  const gone = new Uint8Array(a.length);
  const added = new Uint8Array(b.length);
  const n = ha - lo;
  const m = hb - lo;
  if (!n || !m) {
    gone.fill(1, lo, ha);
    added.fill(1, lo, hb);
    return n + m > maxD ? null : { gone, added };
  }
  // v[k] is the furthest x on diagonal k; each round keeps only the diagonals it reached.
  maxD = Math.min(maxD, n + m);
  const off = maxD + 1;
  const v = new Int32Array(2 * maxD + 3);
  const trace = [];
  let found = -1;
  for (let d = 0; d <= maxD && found < 0; d++) {
    trace.push(v.slice(off - d - 1, off + d + 2));
    for (let k = -d; k <= d; k += 2) {
      let x = k === -d || (k !== d && v[off + k - 1] < v[off + k + 1]) ? v[off + k + 1] : v[off + k - 1] + 1;
      let y = x - k;
      while (x < n && y < m && a[lo + x] === b[lo + y]) {
        x++;
        y++;
      }
      v[off + k] = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
  }
  if (found < 0) return null;
  let x = n;
  let y = m;
  for (let d = found; d > 0; d--) {
    const pv = trace[d];
    const at = (k) => pv[k + d + 1];
    const k = x - y;
    const down = k === -d || (k !== d && at(k - 1) < at(k + 1));
    const pk = down ? k + 1 : k - 1;
    const px = at(pk);
    const py = px - pk;
    if (down) added[lo + py] = 1;
    else gone[lo + px] = 1;
    x = px;
    y = py;
  }
  return { gone, added };
}

// The context properties a drawing call reads; any of them changing changes the calls after it.
const BD_DAMAGE_PROPS = [
  'globalAlpha', 'globalCompositeOperation', 'fillStyle', 'strokeStyle', 'lineWidth', 'lineCap',
  'lineJoin', 'miterLimit', 'lineDashOffset', 'shadowOffsetX', 'shadowOffsetY', 'shadowBlur',
  'shadowColor', 'font', 'textAlign', 'textBaseline', 'direction', 'letterSpacing', 'wordSpacing',
  'fontKerning', 'fontStretch', 'fontVariantCaps', 'textRendering', 'imageSmoothingEnabled',
  'imageSmoothingQuality', 'filter',
];
// Modes that change pixels outside what is drawn: a call in one of them touches the whole canvas.
const BD_DAMAGE_UNBOUNDED = new Set(['source-in', 'source-out', 'destination-in', 'destination-atop', 'copy']);

// Keys of objects a call can name (pictures, gradients, paths), and of canvases the version of
// their pixels: a canvas counts as repainted whenever its context is asked for, which every
// painter of a kept picture does before it paints.
const bdDamageIds = new WeakMap();
const bdDamageVersions = new WeakMap();
const bdDamageGradients = new WeakMap();
let bdDamageNextId = 1;

function bdDamageId(o) {
  let id = bdDamageIds.get(o);
  if (!id) {
    id = bdDamageNextId++;
    bdDamageIds.set(o, id);
  }
  return id;
}

function bdDamageWatchCanvases(win) {
  const C = win && win.HTMLCanvasElement;
  if (!C || C.prototype.getContext.bdDamageWatched) return;
  const getContext = C.prototype.getContext;
  const watched = function (...args) {
    bdDamageVersions.set(this, (bdDamageVersions.get(this) || 0) + 1);
    return getContext.apply(this, args);
  };
  watched.bdDamageWatched = true;
  C.prototype.getContext = watched;
}

function bdDamageImageKey(img) {
  if (!img || typeof img !== 'object') return '?';
  const id = bdDamageId(img);
  if ('naturalWidth' in img) return `i${id}:${img.currentSrc || img.src}:${img.naturalWidth}x${img.naturalHeight}`;
  return `c${id}.${bdDamageVersions.get(img) || 0}:${img.width}x${img.height}`;
}

function bdDamageStyleKey(s) {
  if (typeof s !== 'object' || !s) return String(s);
  const g = bdDamageGradients.get(s);
  return g ? `${g.kind}(${g.args})${g.stops.join(',')}` : `o${bdDamageId(s)}`;
}

// The recorder: a 2D context that draws on ctx and notes, per drawing call, its key (what it
// draws with what state) and its box in device pixels, padded for anti-aliasing, line widths,
// joins, caps and shadows. A call it cannot bound (a Path2D, a filter, a mode that clears outside
// what it draws, pixels put in) gets the whole canvas.
class BdDamageCtx {
  constructor(ctx) {
    this.x = ctx;
    this.m = [1, 0, 0, 1, 0, 0];
    this.mk = '';
    this.clipKey = '';
    this.stack = [];
    this.vals = {};
    this.dash = '';
    this.readState();
    this.stateKey = '';
    this.stateIds = new Map();
    this.stateSeq = 0;
    this.unbounded = false;
    this.shadow = null;
    this.keys = [];
    this.boxes = [];
    this.beginPath();
  }

  get canvas() {
    return this.x.canvas;
  }

  // A new frame: the same state as the last one ended with, no calls yet.
  begin() {
    this.keys = [];
    this.boxes = [];
    this.stateKey = '';
  }

  dirty() {
    this.stateKey = '';
  }

  // The transform changed: with the state, its text (which every path command's key reads).
  moved() {
    this.mk = '';
    this.stateKey = '';
  }

  mKey() {
    if (!this.mk) this.mk = this.m.join(',');
    return this.mk;
  }

  // The state as the context holds it (it drops values it does not take), kept here so that a
  // call's key does not ask the context for every property.
  readState() {
    for (const p of BD_DAMAGE_PROPS) this.vals[p] = this.x[p];
    this.dash = this.x.getLineDash().join(',');
  }

  // The key of the state a call draws with: a number, the same for the same state in every frame
  // (numbers are never given twice, so a forgotten state cannot pass for another). With it, what
  // the state adds to a call's box: its shadow, or the whole canvas.
  state() {
    if (this.stateKey) return this.stateKey;
    const x = this.vals;
    let s = `${this.mKey()}|${this.clipKey}|${this.dash}`;
    for (const p of BD_DAMAGE_PROPS) s += `|${bdDamageStyleKey(x[p])}`;
    let id = this.stateIds.get(s);
    if (!id) {
      if (this.stateIds.size > 1024) this.stateIds.clear();
      id = `#${++this.stateSeq}`;
      this.stateIds.set(s, id);
    }
    this.stateKey = id;
    this.unbounded = BD_DAMAGE_UNBOUNDED.has(x.globalCompositeOperation) || (!!x.filter && x.filter !== 'none');
    const blur = x.shadowBlur;
    const ox = x.shadowOffsetX;
    const oy = x.shadowOffsetY;
    this.shadow = (blur > 0 || ox || oy) && !/,\s*0\)$/.test(x.shadowColor) ? [2 * blur + 2, ox, oy] : null;
    return id;
  }

  pt(x, y, b) {
    const m = this.m;
    const dx = m[0] * x + m[2] * y + m[4];
    const dy = m[1] * x + m[3] * y + m[5];
    if (dx < b[0]) b[0] = dx;
    if (dy < b[1]) b[1] = dy;
    if (dx > b[2]) b[2] = dx;
    if (dy > b[3]) b[3] = dy;
  }

  rectBox(x, y, w, h, b) {
    this.pt(x, y, b);
    this.pt(x + w, y, b);
    this.pt(x, y + h, b);
    this.pt(x + w, y + h, b);
  }

  // The longest a user-space unit gets in device pixels under the transform: the longer axis
  // when the axes stay square (scales, turns), else a bound on it.
  scaleMax() {
    const m = this.m;
    const a = Math.hypot(m[0], m[1]);
    const b = Math.hypot(m[2], m[3]);
    return Math.abs(m[0] * m[2] + m[1] * m[3]) < 1e-9 * (a * b + 1) ? Math.max(a, b) : Math.hypot(a, b);
  }

  // Notes a call: its key and its box, padded by pad device pixels and by the shadow it casts.
  note(key, b, pad) {
    const st = this.state();
    let box;
    if (!b || this.unbounded) box = null;
    else if (!(b[2] >= b[0]) || !(b[3] >= b[1])) box = [0, 0, 0, 0];
    else {
      const p = (pad || 0) + 2;
      box = [b[0] - p, b[1] - p, b[2] + p, b[3] + p];
      const sh = this.shadow;
      if (sh) {
        box[0] = Math.min(box[0], box[0] + sh[1] - sh[0]);
        box[1] = Math.min(box[1], box[1] + sh[2] - sh[0]);
        box[2] = Math.max(box[2], box[2] + sh[1] + sh[0]);
        box[3] = Math.max(box[3], box[3] + sh[2] + sh[0]);
      }
    }
    this.keys.push(key + st);
    this.boxes.push(box);
  }

  strokePad() {
    const x = this.vals;
    const half = (x.lineWidth / 2) * this.scaleMax();
    const joins = x.lineJoin === 'miter' ? Math.max(1, x.miterLimit) : 1;
    return half * Math.max(joins, x.lineCap === 'square' ? Math.SQRT2 : 1);
  }

  // --- state --------------------------------------------------------------------------------
  save() {
    this.stack.push({ m: this.m.slice(), clipKey: this.clipKey, vals: { ...this.vals }, dash: this.dash });
    this.x.save();
  }

  restore() {
    const s = this.stack.pop();
    this.x.restore();
    if (s) {
      this.m = s.m;
      this.clipKey = s.clipKey;
      this.vals = s.vals;
      this.dash = s.dash;
    }
    this.moved();
  }

  reset() {
    this.x.reset();
    this.m = [1, 0, 0, 1, 0, 0];
    this.clipKey = '';
    this.stack = [];
    this.readState();
    this.beginPath();
    this.moved();
  }

  setTransform(a, b, c, d, e, f) {
    if (typeof a === 'object' && a) {
      this.x.setTransform(a);
      const t = this.x.getTransform();
      this.m = [t.a, t.b, t.c, t.d, t.e, t.f];
    } else if (a === undefined) {
      this.x.setTransform();
      this.m = [1, 0, 0, 1, 0, 0];
    } else {
      this.x.setTransform(a, b, c, d, e, f);
      this.m = [a, b, c, d, e, f].map(Number);
    }
    this.moved();
  }

  resetTransform() {
    this.setTransform(1, 0, 0, 1, 0, 0);
  }

  transform(a, b, c, d, e, f) {
    this.x.transform(a, b, c, d, e, f);
    const m = this.m;
    this.m = [
      m[0] * a + m[2] * b,
      m[1] * a + m[3] * b,
      m[0] * c + m[2] * d,
      m[1] * c + m[3] * d,
      m[0] * e + m[2] * f + m[4],
      m[1] * e + m[3] * f + m[5],
    ];
    this.moved();
  }

  translate(tx, ty) {
    this.x.translate(tx, ty);
    const m = this.m;
    m[4] += m[0] * tx + m[2] * ty;
    m[5] += m[1] * tx + m[3] * ty;
    this.moved();
  }

  scale(sx, sy) {
    this.x.scale(sx, sy);
    const m = this.m;
    m[0] *= sx;
    m[1] *= sx;
    m[2] *= sy;
    m[3] *= sy;
    this.moved();
  }

  rotate(a) {
    this.x.rotate(a);
    const c = Math.cos(a);
    const s = Math.sin(a);
    const m = this.m;
    this.m = [m[0] * c + m[2] * s, m[1] * c + m[3] * s, m[2] * c - m[0] * s, m[3] * c - m[1] * s, m[4], m[5]];
    this.moved();
  }

  getTransform() {
    return this.x.getTransform();
  }

  setLineDash(d) {
    this.x.setLineDash(d);
    this.dash = this.x.getLineDash().join(',');
    this.dirty();
  }

  getLineDash() {
    return this.x.getLineDash();
  }

  // --- paths --------------------------------------------------------------------------------
  // The path's key holds its commands in user space with the transform they were given under.
  pathCmd(s) {
    const m = this.mKey();
    if (m !== this.pathM) {
      this.pathM = m;
      this.path += `T${m}`;
    }
    this.path += s;
  }

  beginPath() {
    if (this.x) this.x.beginPath();
    this.path = '';
    this.pathM = '';
    this.pathBox = [Infinity, Infinity, -Infinity, -Infinity];
  }

  closePath() {
    this.x.closePath();
    this.path += 'Z';
  }

  moveTo(x, y) {
    this.x.moveTo(x, y);
    this.pathCmd(`M${x},${y}`);
    this.pt(x, y, this.pathBox);
  }

  lineTo(x, y) {
    this.x.lineTo(x, y);
    this.pathCmd(`L${x},${y}`);
    this.pt(x, y, this.pathBox);
  }

  quadraticCurveTo(x1, y1, x, y) {
    this.x.quadraticCurveTo(x1, y1, x, y);
    this.pathCmd(`Q${x1},${y1},${x},${y}`);
    this.pt(x1, y1, this.pathBox);
    this.pt(x, y, this.pathBox);
  }

  bezierCurveTo(x1, y1, x2, y2, x, y) {
    this.x.bezierCurveTo(x1, y1, x2, y2, x, y);
    this.pathCmd(`C${x1},${y1},${x2},${y2},${x},${y}`);
    this.pt(x1, y1, this.pathBox);
    this.pt(x2, y2, this.pathBox);
    this.pt(x, y, this.pathBox);
  }

  // The arc lies in the triangle of the current point and the two points given.
  arcTo(x1, y1, x2, y2, r) {
    this.x.arcTo(x1, y1, x2, y2, r);
    this.pathCmd(`A${x1},${y1},${x2},${y2},${r}`);
    this.pt(x1, y1, this.pathBox);
    this.pt(x2, y2, this.pathBox);
  }

  arc(x, y, r, a0, a1, ccw) {
    this.x.arc(x, y, r, a0, a1, ccw);
    this.pathCmd(`a${x},${y},${r},${a0},${a1},${!!ccw}`);
    this.rectBox(x - r, y - r, 2 * r, 2 * r, this.pathBox);
  }

  ellipse(x, y, rx, ry, rot, a0, a1, ccw) {
    this.x.ellipse(x, y, rx, ry, rot, a0, a1, ccw);
    this.pathCmd(`e${x},${y},${rx},${ry},${rot},${a0},${a1},${!!ccw}`);
    const r = Math.max(rx, ry);
    this.rectBox(x - r, y - r, 2 * r, 2 * r, this.pathBox);
  }

  rect(x, y, w, h) {
    this.x.rect(x, y, w, h);
    this.pathCmd(`R${x},${y},${w},${h}`);
    this.rectBox(x, y, w, h, this.pathBox);
  }

  roundRect(x, y, w, h, radii) {
    this.x.roundRect(x, y, w, h, radii);
    this.pathCmd(`r${x},${y},${w},${h},${JSON.stringify(radii === undefined ? 0 : radii)}`);
    this.rectBox(x, y, w, h, this.pathBox);
  }

  // A Path2D given to a call: its own key, and no box (the whole canvas).
  pathArg(p) {
    return p && typeof p === 'object' ? `P${bdDamageId(p)}` : '';
  }

  fill(a, b) {
    if (arguments.length > 1) this.x.fill(a, b);
    else if (arguments.length) this.x.fill(a);
    else this.x.fill();
    const p = this.pathArg(a);
    this.note(`f${p || this.path}:${p ? b : a}`, p ? null : this.pathBox, 0);
  }

  stroke(p) {
    if (p) this.x.stroke(p);
    else this.x.stroke();
    const k = this.pathArg(p);
    this.note(`s${k || this.path}`, k ? null : this.pathBox, this.strokePad());
  }

  clip(a, b) {
    if (arguments.length > 1) this.x.clip(a, b);
    else if (arguments.length) this.x.clip(a);
    else this.x.clip();
    const p = this.pathArg(a);
    this.clipKey += `[${p || this.path}:${p ? b : a}]`;
    this.dirty();
  }

  isPointInPath(...args) {
    return this.x.isPointInPath(...args);
  }

  isPointInStroke(...args) {
    return this.x.isPointInStroke(...args);
  }

  // --- drawing ------------------------------------------------------------------------------
  box() {
    return [Infinity, Infinity, -Infinity, -Infinity];
  }

  rectCall(tag, x, y, w, h, pad) {
    const b = this.box();
    this.rectBox(x, y, w, h, b);
    this.note(`${tag}${x},${y},${w},${h}`, b, pad);
  }

  fillRect(x, y, w, h) {
    this.x.fillRect(x, y, w, h);
    this.rectCall('F', x, y, w, h, 0);
  }

  strokeRect(x, y, w, h) {
    this.x.strokeRect(x, y, w, h);
    this.rectCall('S', x, y, w, h, this.strokePad());
  }

  clearRect(x, y, w, h) {
    this.x.clearRect(x, y, w, h);
    this.rectCall('X', x, y, w, h, 0);
  }

  textBox(text, x, y, pad) {
    const t = this.x.measureText(text);
    const em = (t.fontBoundingBoxAscent || 0) + (t.fontBoundingBoxDescent || 0);
    const spacing = parseFloat(this.x.letterSpacing) || 0;
    const slack = Math.max(2, em * 0.25) + Math.abs(spacing) * String(text).length + pad;
    const b = this.box();
    this.rectBox(
      x - t.actualBoundingBoxLeft - slack,
      y - t.actualBoundingBoxAscent - slack,
      t.actualBoundingBoxLeft + t.actualBoundingBoxRight + 2 * slack,
      t.actualBoundingBoxAscent + t.actualBoundingBoxDescent + 2 * slack,
      b,
    );
    return b;
  }

  fillText(text, x, y, maxWidth) {
    if (maxWidth === undefined) this.x.fillText(text, x, y);
    else this.x.fillText(text, x, y, maxWidth);
    this.note(`t${JSON.stringify(String(text))}@${x},${y},${maxWidth}`, this.textBox(text, x, y, 0), 0);
  }

  strokeText(text, x, y, maxWidth) {
    if (maxWidth === undefined) this.x.strokeText(text, x, y);
    else this.x.strokeText(text, x, y, maxWidth);
    this.note(`T${JSON.stringify(String(text))}@${x},${y},${maxWidth}`, this.textBox(text, x, y, this.x.lineWidth), this.strokePad());
  }

  measureText(text) {
    return this.x.measureText(text);
  }

  drawImage(img, ...a) {
    this.x.drawImage(img, ...a);
    const b = this.box();
    if (a.length >= 8) this.rectBox(a[4], a[5], a[6], a[7], b);
    else if (a.length >= 4) this.rectBox(a[0], a[1], a[2], a[3], b);
    else {
      const w = img.naturalWidth || img.videoWidth || img.width || 0;
      const h = img.naturalHeight || img.videoHeight || img.height || 0;
      this.rectBox(a[0], a[1], w, h, b);
    }
    this.note(`I${bdDamageImageKey(img)}@${a.join(',')}`, b, 1);
  }

  putImageData(data, ...a) {
    this.x.putImageData(data, ...a);
    this.keys.push(`D${bdDamageNextId++}`);
    this.boxes.push(null);
  }

  getImageData(...a) {
    return this.x.getImageData(...a);
  }

  createImageData(...a) {
    return this.x.createImageData(...a);
  }

  // Gradients made here remember what they are, so that the same gradient made again next frame
  // has the same key.
  gradient(g, kind, args) {
    const rec = { kind, args: args.join(','), stops: [] };
    bdDamageGradients.set(g, rec);
    const add = g.addColorStop;
    g.addColorStop = function (o, c) {
      add.call(g, o, c);
      rec.stops.push(`${o}:${c}`);
    };
    return g;
  }

  createLinearGradient(...a) {
    return this.gradient(this.x.createLinearGradient(...a), 'L', a);
  }

  createRadialGradient(...a) {
    return this.gradient(this.x.createRadialGradient(...a), 'R', a);
  }

  createConicGradient(...a) {
    return this.gradient(this.x.createConicGradient(...a), 'C', a);
  }

  createPattern(img, rep) {
    const p = this.x.createPattern(img, rep);
    if (p) bdDamageGradients.set(p, { kind: 'P', args: `${bdDamageImageKey(img)},${rep}`, stops: [] });
    return p;
  }

  getContextAttributes() {
    return this.x.getContextAttributes();
  }

  isContextLost() {
    return typeof this.x.isContextLost === 'function' ? this.x.isContextLost() : false;
  }
}

for (const p of BD_DAMAGE_PROPS) {
  Object.defineProperty(BdDamageCtx.prototype, p, {
    get() {
      return this.vals[p];
    },
    set(v) {
      this.x[p] = v;
      this.vals[p] = this.x[p];
      this.dirty();
    },
  });
}

// The box in device pixels, clamped to w x h, that the calls differing between two frames touch;
// null for the whole canvas.
function bdDamageBox(prev, cur, w, h) {
  if (!prev) return null;
  const diff = bdDamageDiff(prev.keys, cur.keys, 400);
  if (!diff) return null;
  const b = [Infinity, Infinity, -Infinity, -Infinity];
  const add = (box) => {
    if (!box) return false;
    if (box[2] <= box[0] || box[3] <= box[1]) return true;
    if (box[0] < b[0]) b[0] = box[0];
    if (box[1] < b[1]) b[1] = box[1];
    if (box[2] > b[2]) b[2] = box[2];
    if (box[3] > b[3]) b[3] = box[3];
    return true;
  };
  for (let i = 0; i < prev.keys.length; i++) if (diff.gone[i] && !add(prev.boxes[i])) return null;
  for (let i = 0; i < cur.keys.length; i++) if (diff.added[i] && !add(cur.boxes[i])) return null;
  if (!(b[2] > b[0])) return [0, 0, 0, 0];
  const x0 = Math.max(0, Math.floor(b[0]));
  const y0 = Math.max(0, Math.floor(b[1]));
  const x1 = Math.min(w, Math.ceil(b[2]));
  const y1 = Math.min(h, Math.ceil(b[3]));
  return x1 > x0 && y1 > y0 ? [x0, y0, x1 - x0, y1 - y0] : [0, 0, 0, 0];
}
