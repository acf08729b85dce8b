// The glass theme's two drifting colour blobs look like large discs under a 90-px blur. A live
// blur of a layer that size costs a renderer without a GPU most of every frame, so the blurred
// disc is worked out here instead, once per window size, and painted as a plain radial gradient
// (glass.css) that the compositor moves without painting it again. Blurring is linear: a disc
// whose colour fades along its radius stays round under a Gaussian blur, and its blurred profile
// is an integral over the radius (with the modified Bessel function I0), a sum of a few hundred
// terms per stop.

const BLOB_SIGMA = 90;        // px: the blur's standard deviation
const BLOB_SIDE = 0.7;        // the disc's box, in vmax
const BLOB_FADE = 0.64;       // the gradient's end, as a share of the box's half-diagonal
const BLOB_STOPS = 28;

// e^-x I0(x), x >= 0 (Abramowitz and Stegun 9.8.1, 9.8.2).
function blobI0e(x) {
  if (x <= 3.75) {
    const t = (x / 3.75) ** 2;
    return Math.exp(-x) * (1 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813))))));
  }
  const t = 3.75 / x;
  return (0.39894228 + t * (0.01328592 + t * (0.00225319 + t * (-0.00157565 + t * (0.00916281 + t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377)))))))) / Math.sqrt(x);
}

// The blurred values at radius rho of a radial profile f(r) that is zero beyond rEnd; f gives an
// array of weights (one per colour of the gradient).
function blobBlurAt(f, rEnd, rho, sigma) {
  const s2 = sigma * sigma;
  const steps = 240;
  const dr = rEnd / steps;
  const out = f(0).map(() => 0);
  for (let k = 0; k < steps; k++) {
    const r = (k + 0.5) * dr;
    const w = (r / s2) * Math.exp(-((r - rho) ** 2) / (2 * s2)) * blobI0e((r * rho) / s2) * dr;
    if (w < 1e-9) continue;
    const v = f(r);
    for (let c = 0; c < v.length; c++) out[c] += w * v[c];
  }
  return out;
}

// The stops of the blurred disc's radial gradient for a box of `side` px: at each, its distance
// from the centre (px), the weight of each colour and their sum (the stop's opacity).
// stops: where each colour's share is whole (a share of the gradient's length), the last one
// fading to transparent. The gradient reaches 3 sigma past the disc, where the box of glass.css
// ends.
function blobStops(side, colours, stops, sigma = BLOB_SIGMA) {
  const len = (side / Math.SQRT2) * BLOB_FADE;
  const at = stops.map((s) => s * len);
  // Weight of each colour at radius r: the gradient's linear steps between its stops.
  const f = (r) => {
    const w = colours.map(() => 0);
    if (r >= len) return w;
    for (let k = 0; k < at.length; k++) {
      const next = k + 1 < at.length ? at[k + 1] : len;
      if (r < at[k] || r >= next) continue;
      const u = (r - at[k]) / (next - at[k]);
      w[k] += 1 - u;
      if (k + 1 < at.length) w[k + 1] += u;
      break;
    }
    return w;
  };
  const reach = len + 3 * sigma;
  const out = [];
  for (let i = 0; i <= BLOB_STOPS; i++) {
    const rho = (reach * i) / BLOB_STOPS;
    const w = i === BLOB_STOPS ? colours.map(() => 0) : blobBlurAt(f, len, rho, sigma);
    out.push({ rho, w, alpha: w.reduce((s, x) => s + x, 0) });
  }
  return out;
}

// The same as a CSS radial gradient; its colours are the CSS colours given.
function blobGradient(side, colours, stops, sigma = BLOB_SIGMA) {
  const pct = (x) => `${(Math.min(1, Math.max(0, x)) * 100).toFixed(2)}%`;
  const parts = blobStops(side, colours, stops, sigma).map(({ rho, w, alpha }) => {
    let colour = colours[0];
    // Mixed in premultiplied sRGB, as the gradient and the blur mix: the first two colours by
    // their weights (the blobs have at most two).
    if (colours.length > 1 && alpha > 0) colour = `color-mix(in srgb, ${colours[0]} ${pct(w[0] / alpha)}, ${colours[1]})`;
    return `color-mix(in srgb, ${colour} ${pct(alpha)}, transparent) ${rho.toFixed(1)}px`;
  });
  return `radial-gradient(circle closest-side, ${parts.join(', ')})`;
}

let blobVmax = 0;

// The two blobs for this window, as custom properties of the document element.
function blobApply() {
  if (typeof document === 'undefined' || !document.documentElement) return;
  const vmax = Math.max(window.innerWidth || 0, window.innerHeight || 0);
  if (!vmax || vmax === blobVmax) return;
  blobVmax = vmax;
  const side = BLOB_SIDE * vmax;
  const root = document.documentElement.style;
  root.setProperty('--blob-a', blobGradient(side, ['var(--accent-orange)'], [0]));
  root.setProperty('--blob-b', blobGradient(side, ['#4f6bff', 'var(--accent-cyan)'], [0, 0.3 / BLOB_FADE]));
}

// Where nothing is composited (the class "no-blur") the blobs stand still, and every frame of the
// board paints again what lies under it: the body's gradient with its glows and both blobs, five
// gradients the size of the window. There the backdrop is painted once per window size into one picture
// (#blobStill, glass.css) that a frame only copies. Its geometry is glass.css's: the boxes'
// centres, moved by the transforms they stand still at.
let blobStillKey = '';

function blobHex(text) {
  const m = /^\s*#([0-9a-f]{6})\s*$/i.exec(text || '');
  return m ? [0, 2, 4].map((i) => parseInt(m[1].slice(i, i + 2), 16)) : null;
}

// One blob: its stops from blobStops, scaled by k about the centre, at opacity .26 (glass.css).
// It is painted whole into layer (the picture's size and a pixel more each side) with its centre
// on whole device pixels, then laid on at its opacity and its place between pixels, as a
// compositor draws the blob's layer: so the picture looks as the style sheet's blobs do.
function blobDisc(x, layer, cx, cy, k, stops, colours) {
  const r = stops[stops.length - 1].rho * k;
  const g = x.createRadialGradient(cx, cy, 0, cx, cy, r);
  let last = colours[0];
  for (const { rho, w, alpha } of stops) {
    // A stop without opacity keeps the colour before it: a gradient may mix unpremultiplied.
    if (alpha > 0) last = colours[0].map((_, ch) => colours.reduce((s, c, i) => s + c[ch] * w[i], 0) / alpha);
    const [r8, g8, b8] = last.map((v) => Math.round(Math.min(255, Math.max(0, v))));
    g.addColorStop(Math.min(1, (rho * k) / r), `rgba(${r8},${g8},${b8},${Math.min(1, alpha).toFixed(4)})`);
  }
  const m = x.getTransform();
  const fx = (m.a * cx + m.e) % 1;
  const fy = (m.d * cy + m.f) % 1;
  const l = layer.getContext('2d');
  l.setTransform(1, 0, 0, 1, 0, 0);
  l.clearRect(0, 0, layer.width, layer.height);
  l.setTransform(m.a, 0, 0, m.d, m.e - fx + 1, m.f - fy + 1);
  l.fillStyle = g;
  l.fillRect(cx - r, cy - r, 2 * r, 2 * r);
  x.save();
  x.setTransform(1, 0, 0, 1, 0, 0);
  x.globalAlpha = 0.26;
  x.drawImage(layer, fx - 1, fy - 1);
  x.restore();
}

// The page's glows under the blobs, as glass.css's body has them: centre and radii as shares of
// the window, colour and opacity.
const BLOB_GLOWS = [[0, 0.45, 0.55, 0.35, '110,70,200', 0.22], [1, 0.85, 0.6, 0.35, '255,130,70', 0.16]];

// An elliptical glow fading to nothing at its edge (the colour stays, as CSS mixes it).
function blobGlow(x, gx, gy, rx, ry, rgb, a) {
  x.save();
  x.translate(gx, gy);
  x.scale(1, ry / rx);
  const g = x.createRadialGradient(0, 0, 0, 0, 0, rx);
  g.addColorStop(0, `rgba(${rgb},${a})`);
  g.addColorStop(1, `rgba(${rgb},0)`);
  x.fillStyle = g;
  x.fillRect(-rx, -rx, 2 * rx, 2 * rx);
  x.restore();
}

function blobStillPaint() {
  const root = document.documentElement;
  if (!root || !document.body) return;
  if (!root.classList.contains('no-blur') || root.getAttribute('data-ui') !== 'glass') return;
  const w = window.innerWidth || 0, h = window.innerHeight || 0, d = window.devicePixelRatio || 1;
  const key = `${w}x${h}@${d}`;
  if (!w || !h || key === blobStillKey) return;
  const css = getComputedStyle(root);
  const grad = /^\s*radial-gradient\(\s*120% 80% at 50% 0%\s*,\s*(#[0-9a-f]{6}) 0%\s*,\s*(#[0-9a-f]{6}) 100%\s*\)\s*$/i
    .exec(css.getPropertyValue('--bg-gradient'));
  const main = blobHex(css.getPropertyValue('--bg-main'));
  const orange = blobHex(css.getPropertyValue('--accent-orange'));
  const cyan = blobHex(css.getPropertyValue('--accent-cyan'));
  // Tokens this picture cannot paint: the style sheet's gradients stay.
  if (!grad || !main || !orange || !cyan) {
    root.classList.remove('blob-still');
    return;
  }
  let c = document.getElementById('blobStill');
  if (!c) {
    c = document.createElement('canvas');
    c.id = 'blobStill';
    c.setAttribute('aria-hidden', 'true');
    document.body.insertBefore(c, document.body.firstChild);
  }
  c.width = Math.round(w * d);
  c.height = Math.round(h * d);
  const x = c.getContext('2d', { alpha: false });
  x.setTransform(d, 0, 0, d, 0, 0);
  x.fillStyle = `rgb(${main.join(',')})`;
  x.fillRect(0, 0, w, h);
  // The body's gradient: an ellipse 120% by 80% of the window about its top centre.
  const rx = 1.2 * w, ry = 0.8 * h;
  x.save();
  x.scale(1, ry / rx);
  const g = x.createRadialGradient(w / 2, 0, 0, w / 2, 0, rx);
  g.addColorStop(0, grad[1]);
  g.addColorStop(1, grad[2]);
  x.fillStyle = g;
  x.fillRect(0, 0, w, (h * rx) / ry);
  x.restore();
  for (const [gx, gy, grx, gry, rgb, a] of BLOB_GLOWS) blobGlow(x, gx * w, gy * h, grx * w, gry * h, rgb, a);
  const vmax = Math.max(w, h) / 100;
  const side = BLOB_SIDE * 100 * vmax;
  const layer = document.createElement('canvas');
  layer.width = c.width + 2;
  layer.height = c.height + 2;
  blobDisc(x, layer, 13 * vmax - 8.4 * vmax, 7 * vmax - 5.6 * vmax, 1, blobStops(side, [orange], [0]), [orange]);
  blobDisc(x, layer, w - 9 * vmax + 7 * vmax, h - 5 * vmax + 8.4 * vmax, 1.1,
    blobStops(side, [[0x4f, 0x6b, 0xff], cyan], [0, 0.3 / BLOB_FADE]), [[0x4f, 0x6b, 0xff], cyan]);
  blobStillKey = key;
  root.classList.add('blob-still');
}

if (typeof onBoot === 'function') {
  onBoot(5, () => {
    blobApply();
    window.addEventListener('resize', () => {
      blobApply();
      blobStillPaint();
    });
    // After the first frame: until then the style sheet's gradients show the same picture.
    requestAnimationFrame(() => setTimeout(blobStillPaint, 0));
    // A theme chosen later, and the class surfaces.js sets.
    new MutationObserver(blobStillPaint).observe(document.documentElement, { attributes: true, attributeFilter: ['data-ui', 'class'] });
  });
}
