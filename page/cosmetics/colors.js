// Colour arithmetic of the cosmetics: names of colours, CIELAB distances with simulated red-green
// colour blindness, and the colour rule of generated palettes. Pure functions; every colour input
// may be "#rrggbb" or the rgb() text that shade writes (hexRgb reads both).

function hexOk(text) {
  return typeof text === 'string' && /^#[0-9a-fA-F]{6}$/.test(text);
}

function cosLin(v) {
  const c = v / 255;
  return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
}

function cosLabF(t) {
  return t > 0.008856 ? Math.cbrt(t) : 7.787 * t + 16 / 116;
}

// sRGB → CIELAB under a D65 white.
function hexLab(color) {
  const [r8, g8, b8] = hexRgb(color);
  const R = cosLin(r8);
  const G = cosLin(g8);
  const B = cosLin(b8);
  const X = (0.4124 * R + 0.3576 * G + 0.1805 * B) / 0.95047;
  const Y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
  const Z = (0.0193 * R + 0.1192 * G + 0.9505 * B) / 1.08883;
  const fx = cosLabF(X);
  const fy = cosLabF(Y);
  const fz = cosLabF(Z);
  return [116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)];
}

// ΔE 1976: the straight distance of two colours in CIELAB.
function labDist(a, b) {
  const p = hexLab(a);
  const q = hexLab(b);
  return Math.hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// Simulation matrices on the plain (not linearised) channels: protanopia and deuteranopia.
const CVD_MATRIX = {
  p: [[0.567, 0.433, 0], [0.558, 0.442, 0], [0, 0.242, 0.758]],
  d: [[0.625, 0.375, 0], [0.7, 0.3, 0], [0, 0.3, 0.7]],
};

// Two hex digits per channel value, made once: start-up writes some 5,000 of them for the
// generated palettes, and formatting each number anew cost more than the rest of the colour rule.
const COS_HEX2 = Array.from({ length: 256 }, (_, v) => v.toString(16).padStart(2, '0'));

function cosHex2(v) {
  const c = Math.max(0, Math.min(255, v));
  return COS_HEX2[c] ?? c.toString(16).padStart(2, '0');
}

// The colour as a protanope ("p") or deuteranope ("d") would see it, as lower-case "#rrggbb".
function cvdHex(color, type) {
  const m = CVD_MATRIX[type];
  if (!m) throw new TypeError(`cvdHex: unknown type ${JSON.stringify(type)}`);
  const c = hexRgb(color).map((v) => v / 255);
  const out = m.map((row) => Math.round(Math.min(1, row[0] * c[0] + row[1] * c[1] + row[2] * c[2]) * 255));
  return `#${out.map(cosHex2).join('')}`;
}

// Distinctness of a colour list: the closest pair seen normally and under either simulation.
// Ties keep the earlier pair (i outer, j inner).
function ballCheck(list) {
  const cols = Array.isArray(list) ? list : [];
  let min = 1e9;
  let pair = null;
  let cvd = 1e9;
  let cpair = null;
  const dd = cols.map((c) => cvdHex(c, 'd'));
  const pp = cols.map((c) => cvdHex(c, 'p'));
  for (let i = 0; i < cols.length; i++) {
    for (let j = i + 1; j < cols.length; j++) {
      const d = labDist(cols[i], cols[j]);
      if (d < min) {
        min = d;
        pair = [i, j];
      }
      const dc = Math.min(labDist(dd[i], dd[j]), labDist(pp[i], pp[j]));
      if (dc < cvd) {
        cvd = dc;
        cpair = [i, j];
      }
    }
  }
  return { min, pair, cvd, cpair, same: min < 6, close: min < 18, cvdClose: cvd < 10 };
}

// A Turkish name for any colour. The eight hue names are translated when made; "Beyaz", "Siyah",
// "Gri" and "Kahverengi" stay Turkish here and are translated where they are shown.
function colorName(color) {
  const [r8, g8, b8] = hexRgb(color);
  const r = r8 / 255;
  const g = g8 / 255;
  const b = b8 / 255;
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  const d = max - min;
  if (d < 0.08) return l > 0.85 ? 'Beyaz' : l < 0.18 ? 'Siyah' : 'Gri';
  let h;
  if (max === r) h = ((g - b) / d) % 6;
  else if (max === g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  h = (h * 60 + 360) % 360;
  if (l < 0.42 && h > 15 && h < 50) return 'Kahverengi';
  const tr = typeof __t === 'function' ? __t : (s) => s;
  if (h < 15 || h >= 345) return tr('Kırmızı');
  if (h < 40) return tr('Turuncu');
  if (h < 65) return tr('Sarı');
  if (h < 160) return tr('Yeşil');
  if (h < 195) return tr('Turkuaz');
  if (h < 255) return tr('Mavi');
  if (h < 290) return tr('Mor');
  return tr('Pembe');
}

// HSL (degrees, 0..1, 0..1) → lower-case "#rrggbb".
function hslHex(h, s, l) {
  const hh = (((Number(h) || 0) % 360) + 360) % 360;
  const a = s * Math.min(l, 1 - l);
  const ch = (n) => {
    const k = (n + hh / 30) % 12;
    const v = l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1));
    return cosHex2(Math.round(v * 255));
  };
  return `#${ch(0)}${ch(8)}${ch(4)}`;
}

const THEME_HUES = [212, 356, 50, 140, 275, 24];
const THEME_LIGHT = [-0.04, 0, 0.07, -0.02, -0.04, 0];

function cosClamp(v, lo, hi) {
  return Math.max(lo, Math.min(hi, v));
}

// The six colours of a generated palette from its mood {h, s, l}: fixed hues, shifted a little,
// never duller than 0.6 and kept in a lightness band that reads on light and dark boards.
function themeColors(mood) {
  const m = mood && typeof mood === 'object' ? mood : {};
  const S = Math.max(0.6, Number(m.s) || 0);
  const L = cosClamp(Number(m.l) || 0, 0.47, 0.6);
  const shift = cosClamp(Number(m.h) || 0, -60, 60) * 0.3;
  return THEME_HUES.map((hue, i) => hslHex(hue + shift, i === 2 ? Math.min(1, S + 0.15) : S, L + THEME_LIGHT[i]));
}
