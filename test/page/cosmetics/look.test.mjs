// The look's drawing, recorded without pixels: the decoration source and its first items, ring
// styles, match particles, bursts and their clock, auras, menu patterns and part icons.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { lookContext } from './look-ctx.mjs';
import { paints } from './record-ctx.mjs';
import { setsPage, makeStorage, troWith } from './sets-kit.mjs';

// A page with a recording board context in place of the canvas: R 190 around (200, 350).
function lookPage(owned = [], equip = {}) {
  const p = setsPage({ storage: makeStorage({ 'zuvra.collV1': '1', 'zuvra.trophy': troWith(owned, { equip }) }) });
  const ctx = lookContext();
  p.context.REC = ctx;
  p.run(`var WAKES = 0; function wake() { WAKES++; } var R = 190, cx = 200, cy = 350, sr = 16.15; const RF = [0.44, 0.68, 0.92];
    var TH = { font: 'Board' }; var REDUCED = false; function bdCanvasCtx() { return REC; }
    function slotPos(r, i) { const a = i * Math.PI / 6; return [cx + R * RF[r] * Math.sin(a), cy - R * RF[r] * Math.cos(a)]; }`);
  return { p, ctx, fresh: () => { ctx.calls.length = 0; } };
}
const near = (a, b, eps = 1e-6) => Math.abs(a - b) <= eps;

test('decorations: one Park-Miller source per call, seeded by the name length', () => {
  const { p } = lookPage();
  assert.deepEqual(p.json('(() => { const r = decoRandom("dots"); return [r(), r(), r()].map((v) => +v.toFixed(6)); })()'), [0.030687, 0.759667, 0.728468]);
  // Names of one length share a source; another length starts elsewhere.
  const firsts = p.json('["dots", "snow", "wood", "bats", "rays", "grid"].map((n) => decoRandom(n)())');
  assert.equal(new Set(firsts.slice(0, 5)).size, 1);
  assert.equal(firsts[5], firsts[0]);
  assert.notEqual(p.json('decoRandom("waves")()'), firsts[0]);
  assert.equal(p.json('DECO_NAMES.length'), 22);
});

test('decorations draw the same picture at every call, clipped, and leave the context as found', () => {
  const { p, ctx, fresh } = lookPage();
  // The first dot of "dots": angle 0.030687 of a turn, distance √0.759667 rr, size 1 + 2.2 × 0.728468.
  fresh();
  p.run('drawBoardDeco(REC, "dots", 100, false, 50, 60)');
  const dot = paints(ctx)[0];
  const a = 0.03068696 * 2 * Math.PI;
  const d = Math.sqrt(0.759667) * 100;
  assert.ok(near(dot.path[0].centre[0], 50 + Math.sin(a) * d, 1e-3) && near(dot.path[0].centre[1], 60 - Math.cos(a) * d, 1e-3));
  assert.ok(near(dot.path[0].r, 1 + 2.2 * 0.728468, 1e-5));
  assert.deepEqual([dot.style, dot.alpha, paints(ctx).length], ['rgb(41,43,48)', 0.07, 70]);
  assert.equal(ctx.calls[0].op, 'save');
  assert.equal(ctx.calls.find((c) => c.op === 'clip').path[0].r, 100);
  for (const name of p.json('DECO_NAMES')) {
    fresh();
    const first = p.run(`drawBoardDeco(REC, ${JSON.stringify(name)}, 80, true, 100, 100)`);
    const once = JSON.stringify(ctx.calls);
    fresh();
    p.run(`drawBoardDeco(REC, ${JSON.stringify(name)}, 80, true, 100, 100)`);
    assert.equal(first, true);
    assert.ok(paints(ctx).length > 0, name);
    assert.equal(JSON.stringify(ctx.calls), once, name);
    assert.equal(ctx.depth(), 0, name);
    assert.equal(ctx.globalAlpha, 1, name);
  }
  fresh();
  assert.equal(p.run('drawBoardDeco(REC, "sparkles", 80, true)'), false);
  assert.equal(ctx.calls.length, 0);
  // On a dark board the ink is white.
  fresh();
  p.run('drawBoardDeco(REC, "grid", 80, true, 0, 0)');
  assert.equal(paints(ctx)[0].style, '#FFFFFF');
});

test('ring styles: widths, dashes, opacity with the glow, neon glow; nothing worn draws nothing', () => {
  const sets = { dash: 'fruit', beads: 'bakery', double: 'spice', thick: 'cookie', neon: 'disco', dots: 'ladybugs' };
  const { p, ctx, fresh } = lookPage(Object.values(sets).map((s) => `ring_${s}`));
  assert.equal(p.run('ringStyle(0, 0)'), false);
  const want = {
    dash: { width: 2.4, dash: [8, 7], alpha: 0.55 + 0.35 * 0.5, radii: [83.6] },
    beads: { width: 5, dash: [0.1, 11], alpha: 0.55 + 0.35 * 0.5, radii: [83.6] },
    double: { width: 1.4, dash: [], alpha: 0.55 + 0.35 * 0.5, radii: [80.6, 86.6] },
    thick: { width: 4, dash: [], alpha: 0.35 + 0.35 * 0.5, radii: [83.6] },
    neon: { width: 2.6, dash: [], alpha: 0.75 + 0.25 * 0.5, radii: [83.6], blur: 10 },
    dots: { width: 2, dash: [], alpha: 0.55 + 0.35 * 0.5, radii: [83.6] },
  };
  for (const [st, set] of Object.entries(sets)) {
    p.run(`tro.equip.ring = "ring_${set}"`);
    fresh();
    assert.equal(p.run('ringStyle(0, 0.5)'), true);
    const s = paints(ctx);
    const w = want[st];
    assert.deepEqual(s.map((x) => +x.path[0].r.toFixed(3)), w.radii, st);
    for (const x of s) {
      assert.equal(x.op, 'stroke');
      assert.ok(near(x.width, w.width) && near(x.alpha, w.alpha), `${st}: ${x.width} ${x.alpha}`);
      assert.deepEqual([[...x.dash], x.cap, x.style], [w.dash, 'round', p.run(`SET_BY_ID.get("${set}").ring.c`)], st);
      assert.equal(x.shadow.blur, w.blur || 0, st);
    }
    assert.equal(ctx.depth(), 0);
  }
  // A generated ring in rgb() text is stroked as it stands.
  p.run('tro.unlocked.ring_burger = true; tro.equip.ring = "ring_burger"');
  fresh();
  p.run('ringStyle(2, 1)');
  assert.equal(paints(ctx)[0].style, 'rgb(194,59,63)');
});

test('match particles fade with the canvas opacity; icons come from the set at the particle angle', () => {
  const { p, ctx, fresh } = lookPage();
  const draw = (shape, d, c = '#3D9BF0', set = 'null') => { fresh(); p.run(`popShape(${JSON.stringify(shape)}, 100, 100, 2, ${JSON.stringify(d)}, ${JSON.stringify(c)}, ${set})`); return paints(ctx); };
  const star = draw('star', { ang: 1, t: 0.25 });
  assert.equal(star.length, 1);
  assert.ok(near(star[0].alpha, 0.95 * 0.75));
  const pts = star[0].path.filter((x) => x.pt).map((x) => x.pt);
  assert.ok(near(pts[0][0], 100) && near(pts[0][1], 100 - 1.3 * 3.2), 'first point straight up at 1.3 k');
  assert.ok(near(Math.hypot(pts[1][0] - 100, pts[1][1] - 100), 0.5 * 3.2));
  assert.deepEqual(draw('cup', { ang: 0, t: 0 }).map((x) => x.style), ['rgb(227,167,47)']);
  const leaf = draw('leaf', { ang: 0.5, t: 0.5 });
  assert.deepEqual([leaf[0].style, +leaf[0].alpha.toFixed(4), +leaf[0].path[0].rot.toFixed(4), +leaf[0].path[0].rx.toFixed(4)], ['rgb(110,190,80)', 0.45, 2.5, 3.84]);
  const bubble = draw('bubble', { ang: 0, t: 0.5 });
  assert.deepEqual([bubble[0].style, +bubble[0].alpha.toFixed(4), +bubble[0].path[0].centre[1].toFixed(3), +bubble[0].path[0].r.toFixed(3)], ['#FFFFFF', 0.4, +(100 - 0.6 * 0.5 * 16.15).toFixed(3), 3.84]);
  // Sprinkles take the colour in play picked by the angle.
  assert.equal(draw('sprinkle', { ang: 0.9, t: 0 })[0].style, p.run('COLORS[4]'));
  // Colours given as rgb() text work alike, the fade is the canvas opacity.
  const dot = draw('unknown', { ang: 0, t: 0.5 }, 'rgb(10,20,30)');
  assert.deepEqual([dot[0].style, dot[0].alpha, dot[0].path[0].r], ['rgb(10,20,30)', 0.45, 2]);
  // The icon shape draws the set's icon at (whole part of |7 ang|) mod 6, rising with t.
  const calls = [];
  p.context.__icon = (...a) => calls.push(a.slice(1));
  p.run('var __draw = drawIcon; drawIcon = (ctx, ...a) => { __icon(ctx, ...a); return true; }');
  draw('icon', { ang: 1, t: 0.5 }, '#FF0000', 'SET_BY_ID.get("burger")');
  p.run('drawIcon = __draw');
  assert.deepEqual(calls, [['cheese', 100, 100 - 0.3 * 0.5 * 16.15, 1.5 * 3.2, '#FF0000']]);
  assert.equal(ctx.depth(), 0);
});

test('bursts: only with a burst part and motion on, 0.625 s long at any speed, drawn by type', () => {
  const { p, ctx, fresh } = lookPage(['burst_stadium', 'burst_vinyl', 'burst_galaxy', 'burst_fruit']);
  const cells = '[[1, 0], [1, 3]]';
  assert.equal(p.run(`addBurst(${cells}, "#FF0000")`), false);
  p.run('tro.equip.burst = "burst_stadium"; REDUCED = true');
  assert.equal(p.run(`addBurst(${cells}, "#FF0000")`), false);
  p.run('REDUCED = false; Math.random = () => 0.25');
  assert.equal(p.run(`addBurst(${cells}, "#FF0000")`), true);
  assert.equal(p.run(`addBurst([], "#FF0000")`), false);
  const b = p.json('bursts[0]');
  assert.deepEqual([+b.x.toFixed(3), +b.y.toFixed(3), b.t, b.type, b.c, +b.seed.toFixed(6), p.run('WAKES')],
    [+(200 + 0.5 * 129.2).toFixed(3), +(350 - 0.5 * 129.2).toFixed(3), 0, 'goal', '#FF0000', +(0.25 * 2 * Math.PI).toFixed(6), 1]);
  // A burst started before reduced motion came on finishes; it lasts 0.625 s of real time.
  p.run('REDUCED = true; updateBursts(0.3)');
  assert.ok(near(p.run('bursts[0].t'), 0.48));
  fresh();
  p.run('drawBursts()');
  const spokes = paints(ctx);
  assert.equal(spokes.length, 12);
  const t = 0.48;
  const e = 1 - (1 - t) ** 3;
  const R0 = 16.15 * (1.4 + 3.2 * e);
  const [from, to] = [spokes[0].path[0].pt, spokes[0].path[1].pt];
  assert.ok(near(Math.hypot(from[0] - b.x, from[1] - b.y), 0.45 * R0, 1e-6) && near(Math.hypot(to[0] - b.x, to[1] - b.y), R0, 1e-6));
  assert.deepEqual([spokes[0].style, spokes[0].width, +spokes[0].alpha.toFixed(4)], ['#FFFFFF', 3, +(0.85 * (1 - t)).toFixed(4)]);
  const words = ctx.calls.filter((c) => c.op === 'fillText' || c.op === 'strokeText');
  assert.deepEqual(words.map((w) => [w.op, w.text, w.font, +w.at[1].toFixed(3), +w.alpha.toFixed(4)]),
    [['strokeText', 'GOL!', '800 18px Board', +(b.y - 0.4 * R0).toFixed(3), +(0.8 * (1 - t)).toFixed(4)], ['fillText', 'GOL!', '800 18px Board', +(b.y - 0.4 * R0).toFixed(3), +(1 - t).toFixed(4)]]);
  p.run('updateBursts(0.325)');
  assert.equal(p.run('bursts.length'), 0);
  // Shock rings, cosmic colours, a splash of 14 drops, each burst its own type.
  p.run('REDUCED = false');
  for (const [id, type, n] of [['vinyl', 'shock', 2], ['galaxy', 'cosmic', 13], ['fruit', 'splash', 14]]) {
    p.run(`bursts.length = 0; tro.equip.burst = "burst_${id}"; addBurst([[0, 0]], "#00AA00"); updateBursts(0.1)`);
    fresh();
    p.run('drawBursts()');
    assert.equal(p.run('bursts[0].type'), type);
    assert.equal(paints(ctx).length, n, type);
    assert.equal(ctx.depth(), 0);
  }
});

test('auras: each type around the core at its radius and turn; a worn aura keeps the board\'s own off', () => {
  const { p, ctx, fresh } = lookPage(['aura_galaxy', 'aura_stadium', 'aura_fruit', 'aura_burger', 'aura_concert']);
  assert.equal(p.run('drawSetAura(1, 32.3)'), false);
  const run = (id, t = 1) => { p.run(`tro.equip.aura = "aura_${id}"`); fresh(); assert.equal(p.run(`drawSetAura(${t}, 32.3)`), true); return paints(ctx); };
  const gal = run('galaxy', 0);
  assert.equal(gal.length, 24);
  // Arm 0, dot 0 at 12 o'clock, cr + 5, radius 2.6, colour 0 at 0.9.
  assert.deepEqual([+gal[0].path[0].centre[0].toFixed(6), +gal[0].path[0].centre[1].toFixed(6), +gal[0].path[0].r.toFixed(6), gal[0].style, gal[0].alpha], [200, +(350 - 37.3).toFixed(6), 2.6, p.run('COLORS[0]'), 0.9]);
  const pulse = run('stadium', 0.5);
  assert.deepEqual(pulse.map((x) => [+x.path[0].r.toFixed(4), +x.alpha.toFixed(4), +x.width.toFixed(4)]),
    [[+(32.3 + 4 + 26 * 0.3).toFixed(4), +(0.6 * 0.7).toFixed(4), +(2.2 * 0.7 + 0.4).toFixed(4)], [+(32.3 + 4 + 26 * 0.8).toFixed(4), +(0.6 * 0.2).toFixed(4), +(2.2 * 0.2 + 0.4).toFixed(4)]]);
  const glyphs = run('fruit', 0);
  assert.equal(glyphs.length, 3);
  assert.deepEqual([+glyphs[0].path[0].centre[1].toFixed(4), glyphs[0].style, +glyphs[0].path[0].rx.toFixed(4)], [+(350 - 46.3).toFixed(4), '#5DBB4A', 4.2]);
  assert.equal(run('concert').length, 16);
  // Generated sets circle three of their own icons.
  const calls = [];
  p.context.__icon = (...a) => calls.push(a.slice(1));
  p.run('var __draw = drawIcon; drawIcon = (ctx, ...a) => { __icon(ctx, ...a); return true; }');
  run('burger', 0);
  p.run('drawIcon = __draw');
  assert.deepEqual(calls.map((c) => [c[0], +c[1].toFixed(4), +c[2].toFixed(4), c[3], c[4]]), [
    ['burger', 200, +(350 - 47.3).toFixed(4), 6.5, p.run('COLORS[0]')],
    ['tomato', +(200 + Math.sin(2 * Math.PI / 3) * 47.3).toFixed(4), +(350 - Math.cos(2 * Math.PI / 3) * 47.3).toFixed(4), 6.5, p.run('COLORS[2]')],
    ['ketchup', +(200 + Math.sin(4 * Math.PI / 3) * 47.3).toFixed(4), +(350 - Math.cos(4 * Math.PI / 3) * 47.3).toFixed(4), 6.5, p.run('COLORS[4]')],
  ]);
  assert.equal(ctx.depth(), 0);
});

test('menu patterns and part icons', () => {
  const { p } = lookPage();
  const url = p.run('menuPattern("snow", "#FFFFFF")');
  assert.match(url, /^url\("data:image\/svg\+xml,/);
  const svg = decodeURIComponent(url.slice(url.indexOf(',') + 1, -2));
  assert.match(svg, /width="40" height="40"/);
  assert.match(svg, /d="M12 6v12M6 12h12M8 8l8 8M16 8l-8 8" fill="none" stroke="rgb\(209,209,209\)" stroke-width="1.2" opacity=".3"/);
  assert.equal(p.run('menuPattern("nothing", "#000")'), p.run('menuPattern("dots", "#000")'));
  assert.match(p.run('partIcon("ring_bakery", 36)'), /width="36".*r="8.5" fill="none" stroke="#F2667E" stroke-width="3.4" stroke-dasharray=".1 4.5" stroke-linecap="round"/);
  assert.match(p.run('partIcon("ring_spice", 24)'), /r="5.5" fill="none" stroke="#C0392B" stroke-width="1.6"/);
  assert.match(p.run('partIcon("bg_jazz", 24)'), /<radialGradient id="gbg_jazz" cx="40%" cy="35%"><stop offset="0" stop-color="#5A3B2A"\/><stop offset="1" stop-color="#2E1E15"\/>.*fill="url\(#gbg_jazz\)"/);
  assert.match(p.run('partIcon("menu_burger", 24)'), /id="mmenu_burger".*stop-color="rgb\(255,247,233\)"/);
  assert.match(p.run('partIcon("pal:th_fruit", 24)'), /r="11.5" fill="#F3E8D2".*cx="8" cy="8" r="5.2" fill="#4F7FE0" stroke="#fff"/);
  assert.match(p.run('partIcon("aura_galaxy", 24)'), /stroke="#B36BFF" stroke-dasharray="2 2".*r="2.2" fill="#B36BFF".*r="1.6" fill="#FF5470"/);
  const pop = p.run('partIcon("pop_fruit", 24)');
  assert.match(pop, /cx="12.00" cy="5.50" r="2.2" fill="#4F7FE0"/);
  assert.equal((pop.match(/<circle/g) || []).length, 6);
  assert.equal((p.run('partIcon("burst_fruit", 24)').match(/<path/g) || []).length, 8);
  assert.deepEqual(p.json('[partIcon("ring_glow", 24), partIcon("nope", 24), partIcon("pal:none", 24)]'), ['', '', '']);
});
