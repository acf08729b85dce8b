// The recording context of the icon tests, grown with what the look draws with: turns, dashes,
// gradients, texts and the canvas opacity of every paint.
import { recordingContext } from './record-ctx.mjs';

export function lookContext() {
  const ctx = recordingContext();
  let dash = [];
  const dashes = [];
  const save = ctx.save;
  const restore = ctx.restore;
  ctx.save = () => { dashes.push(dash); save(); };
  ctx.restore = () => { if (dashes.length) dash = dashes.pop(); restore(); };
  ctx.setLineDash = (d) => { dash = d.slice(); };
  ctx.getLineDash = () => dash.slice();
  for (const op of ['fill', 'stroke']) {
    const f = ctx[op];
    ctx[op] = () => {
      f();
      const c = ctx.calls[ctx.calls.length - 1];
      c.alpha = ctx.globalAlpha;
      c.dash = dash.slice();
    };
  }
  ctx.rotate = (a) => {
    const t = ctx.getTransform();
    const co = Math.cos(a);
    const si = Math.sin(a);
    ctx.setTransform(t.a * co + t.c * si, t.b * co + t.d * si, -t.a * si + t.c * co, -t.b * si + t.d * co, t.e, t.f);
  };
  // Curves are recorded by their end points only.
  ctx.bezierCurveTo = (c1x, c1y, c2x, c2y, x, y) => ctx.lineTo(x, y);
  const gradient = (type, args) => ({ type, args, stops: [], addColorStop(o, c) { this.stops.push([o, c]); } });
  ctx.createRadialGradient = (...args) => gradient('radial', args);
  ctx.createLinearGradient = (...args) => gradient('linear', args);
  const text = (op) => (s, x, y) => {
    const t = ctx.getTransform();
    ctx.calls.push({ op, text: s, at: [t.a * x + t.c * y + t.e, t.b * x + t.d * y + t.f], font: ctx.font, alpha: ctx.globalAlpha, style: op === 'fillText' ? ctx.fillStyle : ctx.strokeStyle, width: ctx.lineWidth });
  };
  ctx.fillText = text('fillText');
  ctx.strokeText = text('strokeText');
  ctx.drawImage = () => {};
  return ctx;
}
