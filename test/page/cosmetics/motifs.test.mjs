// Sphere motifs on a recording context: which replace the marks, the seeded scatter of sprinkle
// and grain, the glow in device pixels, icon motifs of generated palettes, and restored state.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage } from '../../lib/page-vm.mjs';
import { recordingContext, paints } from './record-ctx.mjs';

const FILES = [
  'page/board/color.js', 'page/cosmetics/colors.js', 'page/cosmetics/palettes.js',
  'page/cosmetics/icon-lang.js', 'page/cosmetics/icons.js', 'page/cosmetics/motifs.js',
];
const page = () => loadPage({ scripts: [], files: FILES });

const REPLACING = ['sport', 'note', 'face', 'fastfood', 'istanbul', 'cat', 'pumpkin'];
const DECORATING = ['fruit', 'sprinkle', 'cookie', 'grain', 'stripe', 'disco', 'vinyl', 'leaf', 'snow', 'flower', 'bubble', 'planet', 'pixel', 'scales', 'facet', 'sakura', 'bauble', 'balloon', 'arcade', 'glow'];

function drawOn(p, expr, prep) {
  const ctx = recordingContext();
  if (prep) prep(ctx);
  p.context.rec = ctx;
  const before = ctx.state();
  const result = p.run(expr);
  return { ctx, result, drawn: paints(ctx), before };
}

test('seven pictures replace the marks on every index, twenty decorations keep them; all leave the context as it was', () => {
  const p = page();
  for (const name of [...REPLACING, ...DECORATING]) {
    const pictures = new Set();
    for (let k = 0; k < 6; k++) {
      const { ctx, result, drawn, before } = drawOn(p, `drawMotif(rec, 40, 20, ${k}, "#3D9BF0", ${JSON.stringify(name)})`);
      assert.equal(result, REPLACING.includes(name), `${name} ${k}`);
      assert.ok(drawn.length > 0, `${name} ${k} draws`);
      assert.equal(ctx.depth(), 0, `${name} ${k} restores`);
      assert.deepEqual(ctx.state(), before, `${name} ${k} state`);
      pictures.add(JSON.stringify(drawn.map((d) => [d.style, d.path])));
    }
    // Pictures tell the indices apart; only the seeded scatters change a decoration by index.
    const want = REPLACING.includes(name) ? 6 : name === 'sprinkle' || name === 'grain' ? 6 : 1;
    assert.equal(pictures.size, want, `${name}: ${pictures.size} different pictures`);
  }
  const other = drawOn(p, 'drawMotif(rec, 40, 20, 0, "#3D9BF0", "plaid")');
  assert.deepEqual([other.result, other.drawn.length], [false, 0]);
});

test('icons: motifs draw the palette\'s icon of the index at 0.64 r; a missing palette or icon draws nothing', () => {
  const p = page();
  p.run('PALETTES.push({ id: "t_x", name: "X", colors: [], names: [], icons: ["star", "heart", "nope", "olive", "star", "heart"] })');
  const star = drawOn(p, 'drawMotif(rec, 50, 10, 6, "#3D9BF0", "icons:t_x")');
  assert.equal(star.result, true);
  const pts = star.drawn[0].path.filter((s) => s.pt).map((s) => s.pt);
  assert.ok(Math.abs(pts[0][1] - (50 - 0.78 * 6.4)) < 1e-9, 'index 6 wraps to the star at size 6.4');
  for (const [k, id] of [[2, 't_x'], [0, 't_gone'], [0, '']]) {
    const none = drawOn(p, `drawMotif(rec, 50, 10, ${k}, "#3D9BF0", "icons:${id}")`);
    assert.deepEqual([none.result, none.drawn.length], [false, 0], `${id} ${k}`);
  }
});

test('sprinkle and grain scatter from their seeded sequences', () => {
  const p = page();
  const m = 50;
  const r = 20;
  const sp = drawOn(p, `drawMotif(rec, ${m}, ${r}, 0, "#3D9BF0", "sprinkle")`).drawn;
  assert.equal(sp.length, 9);
  // k 0: x0 5 → 612 (angle 0.612 turn) → 445 (distance 0.35 + 0.55 × 0.445).
  const [a, b] = sp[0].path.map((s) => s.pt);
  const mid = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
  const ang = 0.612 * 2 * Math.PI;
  const dist = (0.35 + 0.55 * 0.445) * r;
  assert.ok(Math.hypot(mid[0] - (m + Math.cos(ang) * dist), mid[1] - (m + Math.sin(ang) * dist)) < 1e-9);
  assert.deepEqual(sp.slice(0, 6).map((d) => d.style), ['rgba(255,255,255,0.95)', '#FFE14D', '#FF6FA3', '#6FD3FF', '#8CF0A0', 'rgba(255,255,255,0.95)']);

  const gr = drawOn(p, `drawMotif(rec, ${m}, ${r}, 0, "#3D9BF0", "grain")`).drawn;
  assert.equal(gr.length, 14);
  // k 0: x0 3 → 144813: angle 0.813 turn, distance (141 mod 1000) / 1000 × 0.95.
  const dot = gr[0].path[0];
  const ga = 0.813 * 2 * Math.PI;
  const gd = 0.141 * 0.95 * r;
  assert.ok(Math.hypot(dot.centre[0] - (m + Math.cos(ga) * gd), dot.centre[1] - (m + Math.sin(ga) * gd)) < 1e-9);
  assert.ok(Math.abs(dot.r - 0.8) < 1e-9);
  assert.ok(gr.every((d) => d.style === 'rgba(255,255,255,0.35)'));
});

test('glow: a rim in the colour lightened 35 %, glowing in the colour with a blur of half a radius in device pixels', () => {
  const p = page();
  const { drawn } = drawOn(p, 'drawMotif(rec, 30, 10, 0, "rgb(61,155,240)", "glow")', (ctx) => ctx.scale(2, 2));
  assert.equal(drawn.length, 1);
  assert.equal(drawn[0].style, p.run('shade("#3D9BF0", 0.35)'));
  assert.deepEqual([drawn[0].shadow.color, drawn[0].shadow.blur, drawn[0].width], ['rgb(61,155,240)', 10, 2]);
  assert.ok(Math.abs(drawn[0].path[0].r - 18.4) < 1e-9);
});
