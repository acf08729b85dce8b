// Colour and easing helpers shared by the page's drawing code.

const TAU = Math.PI * 2;

// "#rrggbb", or the "rgb(r,g,b)" / "rgba(r,g,b,a)" text that shade and rgba write, → [red, green,
// blue]; anything else reads as black so a bad colour never breaks a frame. It reads no
// top-level constant: other subsystems may call it before this file has run.
function hexRgb(hex) {
  const s = String(hex == null ? '' : hex).trim();
  const m = /^#([0-9a-f]{6})$/i.exec(s);
  if (m) {
    const v = parseInt(m[1], 16);
    return [(v >> 16) & 255, (v >> 8) & 255, v & 255];
  }
  const t = /^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*(?:,\s*[\d.]+\s*)?\)$/i.exec(s);
  if (!t) return [0, 0, 0];
  return [t[1], t[2], t[3]].map((x) => Math.max(0, Math.min(255, Math.round(Number(x) || 0))));
}

// Mixes each channel towards white (w > 0) or black (w < 0) by |w|.
function shade(hex, w) {
  const c = hexRgb(hex);
  const f = Math.min(1, Math.abs(Number(w) || 0));
  const to = w > 0 ? 255 : 0;
  const out = c.map((v) => Math.round(v + (to - v) * f));
  return `rgb(${out[0]},${out[1]},${out[2]})`;
}

function rgba(hex, a) {
  const c = hexRgb(hex);
  return `rgba(${c[0]},${c[1]},${c[2]},${a})`;
}

function easeOut(u) {
  return 1 - (1 - u) * (1 - u) * (1 - u);
}

// Back-out curve: overshoots a little before settling at 1.
function settleEase(u) {
  const v = u - 1;
  return v * v * (2.2 * v + 1.2) + 1;
}
