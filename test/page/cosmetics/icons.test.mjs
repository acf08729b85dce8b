// The icon language and its library: the validator of all 526 icons, the parser's errors and cache,
// and drawIcon's geometry, colour rules, shadows and restored state on a recording context.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as acorn from 'acorn';
import { loadPage } from '../../lib/page-vm.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { libraryText, iconEntries, packIcon } from '../../../tools/make-icons.mjs';
import { recordingContext, paints } from './record-ctx.mjs';

const FILES = ['page/board/color.js', 'page/cosmetics/icon-lang.js', 'page/cosmetics/icons.js'];
const page = (globals) => loadPage({ scripts: [], files: FILES, globals });
const NAMES = readFileSync(join(ROOT, 'test/page/cosmetics/icon-names.txt'), 'utf8').trim().split('\n');
const SOURCE = readFileSync(join(ROOT, 'page/cosmetics/icons.js'), 'utf8');

// How far an operation reaches from the icon's centre along either axis, in icon units.
function reach({ letter, nums: n }) {
  const box = (x, y, rx, ry) => Math.max(Math.abs(x) + rx, Math.abs(y) + ry);
  const pts = (list, pad = 0) => Math.max(...list.map((v) => Math.abs(v) + pad));
  switch (letter) {
    case 'c': return box(n[0], n[1], Math.abs(n[2]), Math.abs(n[2]));
    case 'C': return box(n[0], n[1], Math.abs(n[2]) + n[3] / 2, Math.abs(n[2]) + n[3] / 2);
    case 'e': {
      const [rx, ry] = n[4] ? [Math.max(n[2], n[3]), Math.max(n[2], n[3])] : [n[2], n[3]];
      return box(n[0], n[1], Math.abs(rx), Math.abs(ry));
    }
    case 'r': return box(n[0], n[1], Math.abs(n[2]) / 2, Math.abs(n[3]) / 2);
    case 'p': return pts(n);
    case 'l': return pts(n.slice(0, -1), n[n.length - 1] / 2);
    case 'a': {
      const out = [];
      for (let i = 0; i <= 32; i++) {
        const t = ((n[3] + ((n[4] - n[3]) * i) / 32) * Math.PI) / 180;
        out.push(n[0] + Math.cos(t) * n[2], n[1] + Math.sin(t) * n[2]);
      }
      return pts(out, n[5] / 2);
    }
    case 'q': return pts(n.slice(0, 6), n[6] / 2);
    case 's': return box(n[0], n[1], Math.abs(n[2]), Math.abs(n[2]));
    default: return Infinity;
  }
}

test('the library: all 526 names in order, none doubled, each parses within about −1..1, and matches its pictures', () => {
  const p = page();
  assert.equal(NAMES.length, 526);
  assert.deepEqual(p.json('Object.keys(ICONS)'), NAMES);
  // An object literal keeps the last of two equal keys silently: count them in the source.
  const keys = [];
  acorn.parse(SOURCE, { ecmaVersion: 'latest' }).body[0].declarations[0].init.properties.forEach((pr) => keys.push(pr.key.name));
  assert.equal(keys.length, 526);
  assert.deepEqual(keys.filter((k, i) => keys.indexOf(k) !== i), []);

  const bad = [];
  const far = [];
  for (const name of NAMES) {
    let ops;
    try {
      ops = p.json(`parseIcon(ICONS[${JSON.stringify(name)}])`);
    } catch (e) {
      bad.push(`${name}: ${e.message}`);
      continue;
    }
    if (!ops.length) bad.push(`${name}: empty`);
    const thin = ops.filter(({ letter, nums }) => 'ClaqC'.includes(letter) && !(nums[nums.length - 1] > 0));
    if (thin.length) bad.push(`${name}: a line without a width`);
    const most = Math.max(...ops.map(reach));
    if (most > 1.15) far.push(`${name} reaches ${most.toFixed(2)}`);
  }
  assert.deepEqual(bad, []);
  assert.deepEqual(far, []);
  assert.equal(SOURCE, libraryText(), 'page/cosmetics/icons.js is what tools/make-icons.mjs writes');
});

test('the icons written out in full keep their text', () => {
  const p = page();
  const given = {
    olive: 'C@k:0,0,.5,.32',
    star: 's@y:0,0,.78,5,.45',
    naruto: 'c:0,0,.75|a@p:0,0,.45,0,300,.13|a@p:0,0,.18,180,470,.12',
    lollyStar: 's@y:0,-.2,.65,5,.45|l@s:0,.4,0,.95,.14',
    heart: 'p@r:0,.8,-.75,0,-.75,-.4,-.4,-.7,0,-.4,.4,-.7,.75,-.4,.75,0',
    donutBite: 'c@p:0,0,.82|c@L:0,0,.3|c@d:.75,-.55,.38',
    chili: 'q@r:-.6,-.4,.2,.9,.6,.35,.32|l@g:-.62,-.42,-.75,-.75,.12',
  };
  for (const [name, src] of Object.entries(given)) assert.equal(p.run(`ICONS.${name}`), src, name);
});

test('the library ships packed and reads as the pictures\' texts: every icon, every kind of number, and what is written over it', () => {
  const p = page();
  const all = iconEntries();
  assert.deepEqual(p.json(`[${all.map((e) => `ICONS[${JSON.stringify(e.name)}]`).join(',')}]`), all.map((e) => e.src));
  assert.ok(SOURCE.length < all.reduce((n, e) => n + e.src.length, 0) * 0.7, 'the packed library is smaller by more than a fourth');
  // Common numbers, hundredths within reach of two characters, whole numbers beyond it, and the rest as written.
  const mid = p.run('ICON_PACK_MID');
  const edge = String(mid / 100);
  const numbers = ['0', '.05', '-.05', '.9', '1', '-1', edge, `-${edge}`, String((mid + 1) / 100), '40', '-470', String(mid), String(mid + 1), '.125', '-12.345', '1e-7'];
  for (const n of numbers) {
    const src = `l@Lk:${n},${n},-.82,470,.1`;
    const packed = packIcon(src);
    assert.ok(!/[',\\]/.test(packed.replace(/~~[^,]*,/g, '')), `${n}: no comma, quote or backslash outside a number as written`);
    assert.equal(p.run(`iconUnpack(${JSON.stringify(packed)})`), src, n);
  }
  // A head or a number the library writes often is one character; any other head is written out between colons.
  assert.match(packIcon('c:.125,0,1'), /^.~~\.125,.{3}$/, 'a common head and 0 in one character each, 1 in two, thousandths as written');
  assert.match(packIcon('c@zz:0,0,1'), /^:c@zz:.{4}$/);
  assert.equal(p.run(`iconUnpack(${JSON.stringify(packIcon('c@zz:0,0,1|C@L:.1,.2,.3,.04'))})`), 'c@zz:0,0,1|C@L:.1,.2,.3,.04');
  assert.throws(() => packIcon('c:0.50,0,1'), /cannot pack/, 'a number written otherwise than the unpacker writes it is refused');
  // Read once, an icon is a plain text; written over, it is what was written; the names keep their order.
  assert.equal(p.run('ICONS.burger === ICONS.burger && typeof ICONS.burger'), 'string');
  p.run('ICONS.olive = "c:0,0,.5"; ICONS.fish = "c:0,0,.4"');
  assert.deepEqual(p.json('[ICONS.olive, ICONS.fish, Object.keys(ICONS).indexOf("olive"), Object.keys(ICONS).length]'), ['c:0,0,.5', 'c:0,0,.4', NAMES.indexOf('olive'), 526]);
  assert.equal(p.json('JSON.parse(JSON.stringify(ICONS)).star'), all.find((e) => e.name === 'star').src);
});

test('parseIcon reads heads, codes and numbers, caches by text, and names what is wrong', () => {
  const p = page();
  assert.deepEqual(p.json('parseIcon("c:0,.5,-.18|r@k:1,2,3,4|e@L:0,0,1,.5,-1.5")'), [
    { letter: 'c', code: 'w', nums: [0, 0.5, -0.18] },
    { letter: 'r', code: 'k', nums: [1, 2, 3, 4] },
    { letter: 'e', code: 'L', nums: [0, 0, 1, 0.5, -1.5] },
  ]);
  assert.equal(p.run('parseIcon(ICONS.burger) === parseIcon(ICONS.burger)'), true, 'parsed once');
  assert.equal(p.run('Object.isFrozen(parseIcon(ICONS.burger)[0].nums)'), true);
  const errors = [
    ['c:0,0', /2 numbers do not fit "c"/],
    ['C:0,0,1', /3 numbers/],
    ['p:0,0,1,1,2', /5 numbers/],
    ['p:0,0,1,1', /4 numbers/],
    ['l:0,0,1,1', /4 numbers/],
    ['a:0,0,1,0,90', /5 numbers/],
    ['z:1,2,3', /unknown operation "z"/],
    ['cc:1,2,3', /unknown operation "cc"/],
    ['c0,0,1', /no ":"/],
    ['c:0,0,x', /"x" is not a number/],
    ['c:0,,1', /"" is not a number/],
    ['c:1e2,0,1', /"1e2" is not a number/],
    ['c@:0,0,1', /bad colour code/],
    ['c@(1):0,0,1', /bad colour code/],
    ['c:0,0,1|', /operation 2/],
  ];
  for (const [src, re] of errors) {
    assert.throws(() => p.run(`parseIcon(${JSON.stringify(src)})`), re, src);
    assert.throws(() => p.run(`parseIcon(${JSON.stringify(src)})`), re, `${src}, from the cache`);
  }
});

function draw(expr, globals = {}, ctxOpts) {
  const ctx = recordingContext(ctxOpts);
  const p = page({ rec: ctx, ...globals });
  const result = p.run(expr);
  return { ctx, p, result, drawn: paints(ctx) };
}

const close = (a, b, eps = 1e-9) => Math.abs(a - b) < eps;

test('star at (50, 50), size 10: ten corners, the first straight up, radii 7.8 and 3.51', () => {
  const { drawn, result } = draw('drawIcon(rec, "star", 50, 50, 10, "#3D9BF0")');
  assert.equal(result, true);
  assert.equal(drawn.length, 1);
  const pts = drawn[0].path.filter((s) => s.pt).map((s) => s.pt);
  assert.equal(pts.length, 10);
  assert.ok(close(pts[0][0], 50) && close(pts[0][1], 42.2), `first corner ${pts[0]}`);
  pts.forEach(([x, y], i) => {
    const rad = Math.hypot(x - 50, y - 50);
    assert.ok(close(rad, i % 2 ? 3.51 : 7.8, 1e-6), `corner ${i} at ${rad}`);
  });
  assert.equal(drawn[0].style, '#FFD54A');
});

test('naruto: its inner arc runs clockwise from 180° to 470°; widths scale with the size', () => {
  const { drawn } = draw('drawIcon(rec, "naruto", 0, 0, 20, "#3D9BF0")');
  const arcs = drawn.filter((d) => d.op === 'stroke').map((d) => [d.path[0], d.width]);
  assert.equal(arcs.length, 2);
  const [inner, w] = arcs[1];
  assert.ok(close(inner.a0, Math.PI) && close(inner.a1, (470 * Math.PI) / 180) && inner.ccw === false);
  assert.ok(close(inner.r, 3.6) && close(w, 2.4));
  assert.deepEqual([drawn[1].cap, drawn[1].join], ['round', 'round']);
});

test('colour rules: k and w never change, a near fixed colour turns into the base lightened, d and L follow the base', () => {
  // olive's k on a black sphere stays k.
  assert.equal(draw('drawIcon(rec, "olive", 0, 0, 10, "#000000")').drawn[0].style, '#2B2B30');
  // tomato on its own red: the red body becomes the base lightened 72 %; white stays white.
  const tomato = draw('drawIcon(rec, "tomato", 0, 0, 10, "#E8443A")');
  const lifted = tomato.p.run('shade("#E8443A", 0.72)');
  assert.deepEqual(tomato.drawn.map((d) => d.style), [lifted, '#5DBB4A', '#5DBB4A', '#FFFFFF']);
  // The same base given as rgb() text gives the same picture.
  const viaRgb = draw('drawIcon(rec, "tomato", 0, 0, 10, "rgb(232,68,58)")');
  assert.deepEqual(viaRgb.drawn.map((d) => d.style), tomato.drawn.map((d) => d.style));
  // donutBite: L and d come from the base whatever it is, even next to the pink that moves.
  for (const base of ['#3D9BF0', '#FF8FB1', '#202020']) {
    const { drawn, p } = draw(`drawIcon(rec, "donutBite", 0, 0, 10, ${JSON.stringify(base)})`);
    const pink = base === '#FF8FB1' ? p.run(`shade(${JSON.stringify(base)}, 0.72)`) : '#FF8FB1';
    assert.deepEqual(drawn.map((d) => d.style), [pink, p.run(`shade(${JSON.stringify(base)}, 0.55)`), p.run(`shade(${JSON.stringify(base)}, -0.45)`)], base);
  }
  // An unknown code draws white, and white is never moved, even on a white sphere.
  const odd = draw('ICONS.__odd = "c@zz:0,0,.5"; drawIcon(rec, "__odd", 0, 0, 10, "#FFFFFF")');
  assert.equal(odd.drawn[0].style, '#FFFFFF');
});

test('shadows in device pixels, rectangles centred, and the context left as it was', () => {
  const ctx = recordingContext();
  ctx.scale(2, 2);
  ctx.fillStyle = '#123456';
  ctx.lineWidth = 3;
  const before = ctx.state();
  const p = page({ rec: ctx });
  p.run('ICONS.__box = "r@k:.5,0,1,.5,.1|r:0,0,.4,.2"; drawIcon(rec, "__box", 10, 10, 10, "#3D9BF0")');
  const drawn = paints(ctx);
  assert.deepEqual(drawn[0].shadow, { color: 'rgba(0,0,0,0.18)', blur: 1.6, x: 0, y: 0.6 });
  assert.deepEqual(drawn[0].path[0], { op: 'roundRect', corner: [20, 15], w: 20, h: 10, r: 2 });
  assert.deepEqual(drawn[1].path[0], { op: 'rect', corner: [16, 18], w: 8, h: 4 }, 'no corner: a plain rectangle');
  assert.deepEqual(ctx.state(), before);
  assert.equal(ctx.depth(), 0);

  // Without rounded rectangles the rounded one is plain.
  const flat = draw('ICONS.__box = "r:0,0,1,.5,.1"; drawIcon(rec, "__box", 0, 0, 10, "#3D9BF0")', {}, { roundRect: false });
  assert.equal(flat.drawn[0].path[0].op, 'rect');
});

test('an unknown name draws nothing and gives false; a known one at size 0 draws nothing and gives true', () => {
  for (const name of ['nope', 'constructor', '__proto__', 'toString', '']) {
    const { result, ctx } = draw(`drawIcon(rec, ${JSON.stringify(name)}, 0, 0, 10, "#3D9BF0")`);
    assert.equal(result, false, name);
    assert.equal(ctx.calls.length, 0, name);
  }
  const zero = draw('drawIcon(rec, "star", 0, 0, 0, "#3D9BF0")');
  assert.equal(zero.result, true);
  assert.equal(zero.ctx.calls.length, 0);
});
