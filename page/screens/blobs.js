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

// A radial gradient of the blurred disc for a box of `side` px: its colours are the CSS colours
// given, each stop a mix of them. stops: [[colour, at (share of the gradient's length)], ...],
// the last one fading to transparent. The gradient reaches 3 sigma past the disc, where the box of
// glass.css ends.
function blobGradient(side, colours, stops, sigma = BLOB_SIGMA) {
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
  const parts = [];
  for (let i = 0; i <= BLOB_STOPS; i++) {
    const rho = (reach * i) / BLOB_STOPS;
    const w = i === BLOB_STOPS ? colours.map(() => 0) : blobBlurAt(f, len, rho, sigma);
    const alpha = w.reduce((s, x) => s + x, 0);
    const pct = (x) => `${(Math.min(1, Math.max(0, x)) * 100).toFixed(2)}%`;
    let colour = colours[0];
    // Mixed in premultiplied sRGB, as the gradient and the blur mix: the first two colours by
    // their weights (the blobs have at most two).
    if (colours.length > 1 && alpha > 0) colour = `color-mix(in srgb, ${colours[0]} ${pct(w[0] / alpha)}, ${colours[1]})`;
    parts.push(`color-mix(in srgb, ${colour} ${pct(alpha)}, transparent) ${rho.toFixed(1)}px`);
  }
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

if (typeof onBoot === 'function') {
  onBoot(5, () => {
    blobApply();
    window.addEventListener('resize', blobApply);
  });
}
