// A 2-D canvas context that records what is drawn: path calls with their points mapped through the
// current transform (device units), each fill and stroke with the style, line width and shadow in
// force, and the state stack, so tests can check pictures without pixels.
const STATE = ['fillStyle', 'strokeStyle', 'lineWidth', 'lineCap', 'lineJoin', 'shadowColor', 'shadowBlur', 'shadowOffsetX', 'shadowOffsetY', 'globalAlpha'];

export function recordingContext({ roundRect = true } = {}) {
  const st = {
    fillStyle: '#000000', strokeStyle: '#000000', lineWidth: 1, lineCap: 'butt', lineJoin: 'miter',
    shadowColor: 'rgba(0, 0, 0, 0)', shadowBlur: 0, shadowOffsetX: 0, shadowOffsetY: 0, globalAlpha: 1,
  };
  let m = [1, 0, 0, 1, 0, 0];
  const stack = [];
  const calls = [];
  let path = [];
  const map = (x, y) => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
  const scale = () => Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]));
  const ctx = {
    calls,
    depth: () => stack.length,
    state: () => Object.fromEntries(STATE.map((k) => [k, st[k]]).concat([['transform', m.slice()]])),
    save() { stack.push({ ...st, m: m.slice() }); calls.push({ op: 'save' }); },
    restore() {
      const s = stack.pop();
      if (!s) return;
      m = s.m;
      for (const k of STATE) st[k] = s[k];
      calls.push({ op: 'restore' });
    },
    translate(x, y) { m = [m[0], m[1], m[2], m[3], m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]]; },
    scale(sx, sy) { m = [m[0] * sx, m[1] * sx, m[2] * sy, m[3] * sy, m[4], m[5]]; },
    setTransform(a, b, c, d, e, f) { m = [a, b, c, d, e, f]; },
    getTransform() { return { a: m[0], b: m[1], c: m[2], d: m[3], e: m[4], f: m[5] }; },
    beginPath() { path = []; },
    closePath() { path.push({ op: 'closePath' }); },
    moveTo(x, y) { path.push({ op: 'moveTo', pt: map(x, y) }); },
    lineTo(x, y) { path.push({ op: 'lineTo', pt: map(x, y) }); },
    quadraticCurveTo(cx, cy, x, y) { path.push({ op: 'quadraticCurveTo', ctrl: map(cx, cy), pt: map(x, y) }); },
    arc(x, y, r, a0, a1, ccw) { path.push({ op: 'arc', centre: map(x, y), r: r * scale(), a0, a1, ccw: !!ccw }); },
    ellipse(x, y, rx, ry, rot, a0, a1) { path.push({ op: 'ellipse', centre: map(x, y), rx: rx * scale(), ry: ry * scale(), rot, a0, a1 }); },
    clip() { calls.push({ op: 'clip', path }); },
    fillRect(x, y, w, h) { calls.push({ op: 'fill', style: st.fillStyle, path: [{ op: 'rect', corner: map(x, y), w: w * scale(), h: h * scale() }], shadow: shadowNow() }); },
    strokeRect(x, y, w, h) { calls.push({ op: 'stroke', style: st.strokeStyle, width: st.lineWidth * scale(), path: [{ op: 'rect', corner: map(x, y), w: w * scale(), h: h * scale() }], shadow: shadowNow() }); },
    rect(x, y, w, h) { path.push({ op: 'rect', corner: map(x, y), w: w * scale(), h: h * scale() }); },
    fill() { calls.push({ op: 'fill', style: st.fillStyle, path, shadow: shadowNow() }); },
    stroke() { calls.push({ op: 'stroke', style: st.strokeStyle, width: st.lineWidth * scale(), cap: st.lineCap, join: st.lineJoin, path, shadow: shadowNow() }); },
  };
  if (roundRect) ctx.roundRect = (x, y, w, h, r) => { path.push({ op: 'roundRect', corner: map(x, y), w: w * scale(), h: h * scale(), r: r * scale() }); };
  function shadowNow() {
    return { color: st.shadowColor, blur: st.shadowBlur, x: st.shadowOffsetX, y: st.shadowOffsetY };
  }
  for (const k of STATE) {
    Object.defineProperty(ctx, k, { get: () => st[k], set: (v) => { st[k] = v; }, enumerable: true });
  }
  return ctx;
}

export const paints = (ctx) => ctx.calls.filter((c) => c.op === 'fill' || c.op === 'stroke');
