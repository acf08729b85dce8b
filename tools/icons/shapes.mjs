// Shape helpers for authoring icons: each returns one operation of the icon language as text.
// Numbers are written with at most two decimals and no leading zero, so icons stay short.

export function num(v) {
  if (!Number.isFinite(v)) throw new Error(`not a number: ${v}`);
  let t = String(Math.round(v * 100) / 100);
  if (t === '-0') t = '0';
  if (t.startsWith('0.')) t = t.slice(1);
  else if (t.startsWith('-0.')) t = `-${t.slice(2)}`;
  return t;
}

export function op(letter, code, ...nums) {
  const head = code && code !== 'w' ? `${letter}@${code}` : letter;
  return `${head}:${nums.flat(Infinity).map(num).join(',')}`;
}

export const c = (k, x, y, rad) => op('c', k, x, y, rad);
export const C = (k, x, y, rad, w) => op('C', k, x, y, rad, w);
export const e = (k, x, y, rx, ry, rot = 0) => (rot ? op('e', k, x, y, rx, ry, rot) : op('e', k, x, y, rx, ry));
// Rectangle centred on (x, y).
export const r = (k, x, y, w, h, rr = 0) => (rr ? op('r', k, x, y, w, h, rr) : op('r', k, x, y, w, h));
export const p = (k, ...pts) => op('p', k, ...pts);
// Polyline and curves take their width first here, for readability; the language wants it last.
export const l = (k, w, ...pts) => op('l', k, ...pts, w);
export const a = (k, x, y, rad, from, to, w) => op('a', k, x, y, rad, from, to, w);
export const q = (k, w, x0, y0, cx, cy, x1, y1) => op('q', k, x0, y0, cx, cy, x1, y1, w);
export const s = (k, x, y, rad, n, ratio) => op('s', k, x, y, rad, n, ratio);

export const D = Math.PI / 180;

// The point at distance d from (x, y) in direction deg (canvas angles).
export const at = (x, y, d, deg) => [x + Math.cos(deg * D) * d, y + Math.sin(deg * D) * d];

// A left-right symmetric outline from its right half (x >= 0), top to bottom.
export function mirror(pts) {
  const out = [...pts];
  for (let i = pts.length - 2; i >= 0; i -= 2) if (pts[i] !== 0) out.push(-pts[i], pts[i + 1]);
  return out;
}

// Points along an ellipse from `from` to `to` degrees (canvas angles: 0° right, clockwise).
export function arcPts(x, y, rx, ry, from, to, n = 10) {
  const out = [];
  for (let i = 0; i <= n; i++) {
    const t = (from + ((to - from) * i) / n) * D;
    out.push([x + Math.cos(t) * rx, y + Math.sin(t) * ry]);
  }
  return out;
}

// Upper half of an ellipse standing on the line y = baseY.
export const dome = (k, x, baseY, rx, ry, n = 10) => p(k, arcPts(x, baseY, rx, ry, 180, 360, n));
// Lower half of an ellipse hanging from the line y = topY.
export const bowl = (k, x, topY, rx, ry, n = 10) => p(k, arcPts(x, topY, rx, ry, 0, 180, n));

// Regular polygon; the first corner at `start` degrees (−90: straight up).
export function ngon(k, x, y, rad, n, start = -90) {
  const pts = [];
  for (let i = 0; i < n; i++) {
    const t = (start + (360 * i) / n) * D;
    pts.push([x + Math.cos(t) * rad, y + Math.sin(t) * rad]);
  }
  return p(k, pts);
}

// Rectangle of w × h centred on (x, y), turned by deg degrees.
export function rot(k, x, y, w, h, deg) {
  const t = deg * D;
  const cs = Math.cos(t);
  const sn = Math.sin(t);
  const corners = [[-w / 2, -h / 2], [w / 2, -h / 2], [w / 2, h / 2], [-w / 2, h / 2]];
  return p(k, corners.map(([u, v]) => [x + u * cs - v * sn, y + u * sn + v * cs]));
}

// A polygon given in a unit frame, scaled by sc and moved to (x, y), optionally turned.
export function shape(k, pts, x = 0, y = 0, sc = 1, deg = 0) {
  const t = deg * D;
  const cs = Math.cos(t);
  const sn = Math.sin(t);
  const flat = [];
  for (let i = 0; i < pts.length; i += 2) {
    const u = pts[i] * sc;
    const v = pts[i + 1] * sc;
    flat.push(x + u * cs - v * sn, y + u * sn + v * cs);
  }
  return p(k, flat);
}

// A drop: round at the bottom, pointed at the top; (x, y) is the centre of the round part.
export function drop(k, x, y, rad) {
  const pts = arcPts(x, y, rad, rad, -20, 200, 12);
  pts.push([x, y - rad * 1.9]);
  return p(k, pts);
}

export const HEART = [0, 0.8, -0.75, 0, -0.75, -0.4, -0.4, -0.7, 0, -0.4, 0.4, -0.7, 0.75, -0.4, 0.75, 0];
export const heart = (k, x, y, sc) => shape(k, HEART, x, y, sc);

// A line of small circles (sprinkles, seeds, studs).
export const dots = (k, rad, ...pts) => {
  const out = [];
  for (let i = 0; i < pts.length; i += 2) out.push(c(k, pts[i], pts[i + 1], rad));
  return out;
};

// Spokes around (x, y) from radius r0 to r1.
export function rays(k, w, x, y, r0, r1, n, start = -90) {
  const out = [];
  for (let i = 0; i < n; i++) {
    const t = (start + (360 * i) / n) * D;
    out.push(l(k, w, x + Math.cos(t) * r0, y + Math.sin(t) * r0, x + Math.cos(t) * r1, y + Math.sin(t) * r1));
  }
  return out;
}

// A spiral from radius r0 to r1 over `turns` turns, as a polyline of width w.
export function spiral(k, w, x, y, r0, r1, turns, start = 0, n = 28) {
  const pts = [];
  for (let i = 0; i <= n; i++) {
    const u = i / n;
    const t = (start + 360 * turns * u) * D;
    const rad = r0 + (r1 - r0) * u;
    pts.push([x + Math.cos(t) * rad, y + Math.sin(t) * rad]);
  }
  return l(k, w, pts);
}

// A smooth wave through points, as a polyline (use for hair, noodles, water).
export function wave(k, w, x0, x1, y, amp, waves, n = 16) {
  const pts = [];
  for (let i = 0; i <= n; i++) {
    const u = i / n;
    pts.push([x0 + (x1 - x0) * u, y + Math.sin(u * waves * 2 * Math.PI) * amp]);
  }
  return l(k, w, pts);
}

// A polyline given in a unit frame, scaled, moved and turned like `shape`.
export function lshape(k, w, pts, x = 0, y = 0, sc = 1, deg = 0) {
  const t = deg * D;
  const cs = Math.cos(t);
  const sn = Math.sin(t);
  const flat = [];
  for (let i = 0; i < pts.length; i += 2) {
    const u = pts[i] * sc;
    const v = pts[i + 1] * sc;
    flat.push(x + u * cs - v * sn, y + u * sn + v * cs);
  }
  return l(k, w, flat);
}

// A leaf pointing up (unit frame), with its vein.
export const LEAF = [0, -1, 0.45, -0.55, 0.52, 0.05, 0.25, 0.6, 0, 0.8, -0.25, 0.6, -0.52, 0.05, -0.45, -0.55];
export const leaf = (k, x, y, sc, deg = 0, vein = 'w') => [shape(k, LEAF, x, y, sc, deg), lshape(vein, 0.07 * sc * 1.4, [0, 0.75, 0, -0.6], x, y, sc, deg)];

// Points of a ring of n dots around (x, y).
export function ring(k, rad, x, y, dist, n, start = -90) {
  const out = [];
  for (let i = 0; i < n; i++) {
    const t = (start + (360 * i) / n) * D;
    out.push(c(k, x + Math.cos(t) * dist, y + Math.sin(t) * dist, rad));
  }
  return out;
}

// An ellipse outline (the language draws circle outlines only), as a closed polyline.
export const oval = (k, w, x, y, rx, ry, deg = 0) => lshape(k, w, arcPts(0, 0, rx, ry, 0, 360, 16).flat(), x, y, 1, deg);
