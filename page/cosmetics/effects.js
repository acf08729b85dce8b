// The worn parts on the board, drawn every frame: ring strokes, match particles, bursts and the
// aura around the core. Particles fade with the canvas opacity, so any colour text works.

// --- Rings -------------------------------------------------------------------------------------

// A glowing ring costs a blur per frame; it is drawn once per ring, size, place and pixel ratio
// into an image and copied at the frame's opacity (the glow fades with the stroke, so the copy is
// exact). The image is laid on whole device pixels and copied unscaled: a scaled or shifted copy
// of a picture this large is filtered, several times the cost of a plain one.
const RING_GLOW_CACHE = new Map();

function ringGlowImage(set, rad, w) {
  if (typeof document === 'undefined' || typeof dpr !== 'number') return null;
  const key = `${set.id}|${rad.toFixed(2)}|${cx},${cy}@${dpr}`;
  if (RING_GLOW_CACHE.has(key)) return RING_GLOW_CACHE.get(key);
  if (RING_GLOW_CACHE.size > 12) RING_GLOW_CACHE.clear();
  const half = rad + 3 * w + 12;
  const x0 = Math.floor((cx - half) * dpr);
  const y0 = Math.floor((cy - half) * dpr);
  const c = document.createElement('canvas');
  c.width = Math.ceil((cx + half) * dpr) - x0;
  c.height = Math.ceil((cy + half) * dpr) - y0;
  const x = c.getContext('2d');
  if (!x) return null;
  x.setTransform(dpr, 0, 0, dpr, -x0, -y0);
  x.lineCap = 'round';
  x.lineWidth = w;
  x.strokeStyle = set.ring.c;
  x.shadowColor = set.ring.c;
  x.shadowBlur = 10;
  lookDisc(x, cx, cy, rad);
  x.stroke();
  const img = { c, x0, y0 };
  RING_GLOW_CACHE.set(key, img);
  return img;
}

// Ring r in the equipped ring part's style; true when it drew (the board then draws nothing else).
function ringStyle(r, glow) {
  const set = eqPart('ring');
  if (!set) return false;
  const ctx = lookBoard();
  if (!ctx) return false;
  const g = Math.max(0, Math.min(1, Number(glow) || 0));
  const rad = R * RF[r];
  const st = set.ring.st;
  if (st === 'neon') {
    const img = ringGlowImage(set, rad, 2.6);
    if (img) {
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      lookAlpha(ctx, 0.75 + 0.25 * g);
      ctx.drawImage(img.c, img.x0, img.y0);
      ctx.restore();
      return true;
    }
  }
  ctx.save();
  ctx.lineCap = 'round';
  ctx.strokeStyle = set.ring.c;
  let a = 0.55 + 0.35 * g;
  let radii = [rad];
  ctx.lineWidth = 2;
  if (st === 'dash') {
    ctx.lineWidth = 2.4;
    ctx.setLineDash([8, 7]);
  } else if (st === 'beads') {
    ctx.lineWidth = 5;
    ctx.setLineDash([0.1, 11]);
  } else if (st === 'double') {
    ctx.lineWidth = 1.4;
    radii = [rad - 3, rad + 3];
  } else if (st === 'thick') {
    ctx.lineWidth = 4;
    a = 0.35 + 0.35 * g;
  } else if (st === 'neon') {
    ctx.lineWidth = 2.6;
    a = 0.75 + 0.25 * g;
    ctx.shadowColor = set.ring.c;
    ctx.shadowBlur = 10;
  }
  lookAlpha(ctx, a);
  for (const q of radii) {
    lookDisc(ctx, cx, cy, q);
    ctx.stroke();
  }
  ctx.restore();
  return true;
}

// --- Match particles ---------------------------------------------------------------------------

// One spark d of a clear at (px, py), base size s and colour c, in the pop part's shape.
function popShape(shape, px, py, s, d, c, set) {
  const ctx = lookBoard();
  if (!ctx || !d) return;
  const t = Math.max(0, Math.min(1, Number(d.t) || 0));
  const ang = Number(d.ang) || 0;
  const k = 1.6 * s;
  const f = 1 - t;
  const sph = typeof sr === 'number' ? sr : 10;
  if (shape === 'icon') {
    // Many icons a frame, each a copied bitmap that changes nothing but the opacity: no state
    // saved for it (saving the canvas state costs more than the copy).
    const icons = set && Array.isArray(set.icons) ? set.icons : [];
    const name = icons[Math.floor(Math.abs(7 * ang)) % 6];
    const was = ctx.globalAlpha;
    lookAlpha(ctx, f);
    if (name) drawIcon(ctx, name, px, py - 0.3 * t * sph, 1.5 * k, c);
    ctx.globalAlpha = was;
    return;
  }
  ctx.save();
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  switch (shape) {
    case 'leaf':
    case 'petal':
    case 'tulip':
      lookEllipse(ctx, px, py, 1.2 * k, 0.55 * k, 2 * ang + 3 * t);
      lookFill(ctx, shape === 'leaf' ? 'rgb(110,190,80)' : shape === 'petal' ? 'rgb(244,167,187)' : c, 0.9 * f);
      break;
    case 'note':
      lookEllipse(ctx, px, py, 0.7 * k, 0.5 * k, -0.4);
      lookFill(ctx, c, 0.95 * f);
      ctx.beginPath();
      ctx.moveTo(px + 0.6 * k, py);
      ctx.lineTo(px + 0.6 * k, py - 2 * k);
      ctx.lineTo(px + 1.3 * k, py - 1.5 * k);
      lookStroke(ctx, c, 0.95 * f, Math.max(1, 0.4 * s));
      break;
    case 'star':
    case 'cup':
      lookStar(ctx, px, py, 5, 1.3 * k, 0.5 * k, 0);
      lookFill(ctx, shape === 'cup' ? 'rgb(227,167,47)' : c, 0.95 * f);
      break;
    case 'crumb':
    case 'grain':
    case 'fry':
      ctx.translate(px, py);
      ctx.rotate(3 * ang);
      if (shape === 'fry') {
        ctx.beginPath();
        ctx.rect(-0.3 * k, -1.2 * k, 0.6 * k, 2.4 * k);
        lookFill(ctx, 'rgb(245,195,70)', 0.95 * f);
      } else {
        lookPoly(ctx, [[-0.7 * k, -0.3 * k], [0.5 * k, -0.6 * k], [0.7 * k, 0.4 * k], [-0.4 * k, 0.6 * k]]);
        lookFill(ctx, shape === 'grain' ? c : 'rgb(180,125,70)', 0.9 * f);
      }
      break;
    case 'sprinkle':
    case 'confetto': {
      const cols = typeof COLORS !== 'undefined' && COLORS.length ? COLORS : [c];
      ctx.translate(px, py);
      ctx.rotate(4 * ang + 8 * t);
      ctx.beginPath();
      ctx.rect(-0.9 * k, -0.3 * k, 1.8 * k, 0.6 * k);
      lookFill(ctx, cols[Math.floor(5 * ang) % 6] || c, 0.95 * f);
      break;
    }
    case 'spark': {
      const b = lookAt(px, py, ang + Math.PI, 1.6 * k);
      ctx.beginPath();
      ctx.moveTo(b[0], b[1]);
      ctx.lineTo(px, py);
      lookStroke(ctx, c, 0.95 * f, Math.max(1.2, 0.5 * s));
      break;
    }
    case 'coin':
      lookEllipse(ctx, px, py, k * Math.abs(Math.cos(8 * t)) + 0.5, k, 0);
      lookFill(ctx, 'rgb(250,204,21)', 0.95 * f);
      break;
    case 'heart':
      bdHeartPath(ctx, px, py, 0.95 * k);
      lookFill(ctx, 'rgb(242,96,107)', 0.95 * f);
      break;
    case 'snow':
    case 'shard':
      lookCross(ctx, px, py, k, t);
      lookStroke(ctx, shape === 'snow' ? 'rgb(170,205,235)' : 'rgb(170,205,250)', 0.95 * f, Math.max(1, 0.4 * s));
      break;
    case 'bubble':
      lookDisc(ctx, px, py - 0.6 * t * sph, k * (0.7 + t));
      lookStroke(ctx, '#FFFFFF', 0.8 * f, Math.max(1, 0.3 * s));
      break;
    case 'paw':
      lookEllipse(ctx, px, py, 0.7 * k, 0.55 * k, 0);
      for (const [dx, dy] of [[-0.8, -0.9], [0, -1.25], [0.8, -0.9]]) {
        ctx.moveTo(px + dx * k + 0.3 * k, py + dy * k);
        ctx.arc(px + dx * k, py + dy * k, 0.3 * k, 0, TAU);
      }
      lookFill(ctx, c, 0.9 * f);
      break;
    case 'flame': {
      const y = py - 0.7 * t * sph;
      lookFlame(ctx, px, y, 1.5 * k, 0.8 * k, k);
      lookFill(ctx, Math.floor(7 * ang) % 2 ? 'rgb(255,110,40)' : 'rgb(255,200,60)', 0.95 * f);
      break;
    }
    case 'ghost': {
      const y = py - 0.5 * t * sph;
      const b = 0.8 * k;
      ctx.beginPath();
      ctx.arc(px, y, b, Math.PI, 0);
      ctx.lineTo(px + b, y + k);
      ctx.lineTo(px + b / 3, y + 0.7 * k);
      ctx.lineTo(px, y + k);
      ctx.lineTo(px - b / 3, y + 0.7 * k);
      ctx.lineTo(px - b, y + k);
      ctx.closePath();
      lookFill(ctx, 'rgb(245,240,255)', 0.9 * f);
      ctx.beginPath();
      for (const dx of [-0.28, 0.28]) {
        ctx.moveTo(px + dx * k + 0.13 * k, y - 0.1 * k);
        ctx.arc(px + dx * k, y - 0.1 * k, 0.13 * k, 0, TAU);
      }
      lookFill(ctx, 'rgb(40,20,50)', 0.9 * f);
      break;
    }
    default:
      lookDisc(ctx, px, py, s);
      lookFill(ctx, c, 0.9 * f);
  }
  ctx.restore();
}

// --- Bursts ------------------------------------------------------------------------------------

let bursts = [];

function fxClearBursts() {
  bursts.length = 0;
}

// A board laid out starts without the worn bursts of the last one.
subscribe('round', fxClearBursts);

function lookReduced() {
  try {
    if (typeof REDUCED === 'boolean') return REDUCED;
    if (typeof bdReduced === 'function') return !!bdReduced();
  } catch (e) {
    // motion allowed
    console.error('lookReduced failed:', e);
  }
  return false;
}

// A burst at the centre of the cleared slots, when a burst part is worn and motion is allowed.
// Its angle comes from Math.random, never from the round's own random source.
function addBurst(cells, colour) {
  const set = eqPart('burst');
  if (!set || lookReduced() || !Array.isArray(cells) || !cells.length || typeof slotPos !== 'function') return false;
  let x = 0;
  let y = 0;
  let n = 0;
  for (const cell of cells) {
    if (!Array.isArray(cell)) continue;
    const p = slotPos(cell[0], cell[1]);
    x += p[0];
    y += p[1];
    n++;
  }
  if (!n) return false;
  bursts.push({ x: x / n, y: y / n, t: 0, type: set.burst, c: colour || '#FFFFFF', seed: Math.random() * TAU });
  callOut('wake');
  return true;
}

// A burst lasts 0.625 s in real time (not slowed or sped by the animation speed).
function updateBursts(dt) {
  const d = Number(dt) > 0 ? Number(dt) : 0;
  let w = 0;
  for (const b of bursts) {
    b.t += 1.6 * d;
    if (b.t < 1) bursts[w++] = b;
  }
  bursts.length = w;
}

function lookColors() {
  return typeof COLORS !== 'undefined' && COLORS.length ? COLORS : ['#3D9BF0', '#FF6B5E', '#FFC73A', '#2FCB9A', '#9670F5', '#FF8CC6'];
}

function drawBurst(ctx, b, sph) {
  const t = Math.max(0, Math.min(1, b.t));
  const e = 1 - (1 - t) ** 3;
  const a = 1 - t;
  const R0 = sph * (1.4 + 3.2 * e);
  const cols = lookColors();
  const type = b.type;
  ctx.lineCap = 'round';
  if (type === 'rays' || type === 'goal' || type === 'cosmic') {
    if (type === 'cosmic') {
      const g = ctx.createRadialGradient(b.x, b.y, 0, b.x, b.y, 0.6 * R0);
      g.addColorStop(0, `rgba(255,255,255,${0.6 * a})`);
      g.addColorStop(1, 'rgba(255,255,255,0)');
      lookAlpha(ctx, 1);
      ctx.fillStyle = g;
      lookDisc(ctx, b.x, b.y, 0.6 * R0);
      ctx.fill();
    }
    for (let i = 0; i < 12; i++) {
      const ang = b.seed + (i / 12) * TAU;
      const p = lookAt(b.x, b.y, ang, 0.45 * R0);
      const q = lookAt(b.x, b.y, ang, R0);
      ctx.beginPath();
      ctx.moveTo(p[0], p[1]);
      ctx.lineTo(q[0], q[1]);
      if (type === 'rays') lookStroke(ctx, b.c, 0.8 * a, 2.2);
      else if (type === 'goal') lookStroke(ctx, '#FFFFFF', 0.85 * a, 3);
      else lookStroke(ctx, cols[i % 6], 0.85 * a, 2.2);
    }
    if (type === 'goal') {
      const font = typeof TH !== 'undefined' && TH && TH.font ? TH.font : 'sans-serif';
      ctx.font = `800 ${Math.round(1.1 * sph)}px ${font}`;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.lineJoin = 'round';
      const word = __t('GOL!');
      lookAlpha(ctx, 0.8 * a);
      ctx.lineWidth = 4;
      ctx.strokeStyle = 'rgb(30,90,40)';
      ctx.strokeText(word, b.x, b.y - 0.4 * R0);
      lookAlpha(ctx, a);
      ctx.fillStyle = '#FFFFFF';
      ctx.fillText(word, b.x, b.y - 0.4 * R0);
    }
    return;
  }
  if (type === 'shock') {
    lookDisc(ctx, b.x, b.y, R0);
    lookStroke(ctx, b.c, 0.7 * a, 3);
    lookDisc(ctx, b.x, b.y, 0.7 * R0);
    lookStroke(ctx, b.c, 0.7 * a, 2);
    return;
  }
  if (type === 'flash') {
    const g = ctx.createRadialGradient(b.x, b.y, 0, b.x, b.y, R0);
    g.addColorStop(0, `rgba(255,255,255,${0.7 * a})`);
    g.addColorStop(0.5, rgba(b.c, 0.35 * a));
    g.addColorStop(1, rgba(b.c, 0));
    lookAlpha(ctx, 1);
    ctx.fillStyle = g;
    lookDisc(ctx, b.x, b.y, R0);
    ctx.fill();
    return;
  }
  const s = 0.16 * sph * (1 - 0.4 * t);
  for (let i = 0; i < 14; i++) {
    const ang = b.seed + (i / 14) * TAU + (i % 2 ? 0.2 : 0);
    const p = lookAt(b.x, b.y, ang, R0 * (0.5 + 0.2 * (i % 3)));
    const x = p[0];
    const y = p[1] + (type === 'fire' ? -e * sph : 0.6 * e * sph);
    ctx.save();
    if (type === 'confetti') {
      ctx.translate(x, y);
      ctx.rotate(3 * ang + 6 * t);
      ctx.beginPath();
      ctx.rect(-1.2 * s, -0.5 * s, 2.4 * s, s);
      lookFill(ctx, cols[i % 6], 0.9 * a);
    } else if (type === 'stars') {
      lookStar(ctx, x, y, 8, 1.6 * s, 0.5 * s, 0);
      lookFill(ctx, 'rgb(255,230,120)', 0.95 * a);
    } else if (type === 'petals') {
      lookEllipse(ctx, x, y, 1.4 * s, 0.6 * s, ang + 4 * t);
      lookFill(ctx, 'rgb(244,150,175)', 0.85 * a);
    } else if (type === 'fire') {
      lookFlame(ctx, x, y, 1.3 * s, 0.7 * s, 1.2 * s);
      lookFill(ctx, i % 2 ? 'rgb(255,210,70)' : 'rgb(255,110,40)', 0.9 * a);
    } else {
      lookEllipse(ctx, x, y, 0.8 * s, 1.3 * s, ang);
      lookFill(ctx, b.c, 0.85 * a);
    }
    ctx.restore();
  }
}

function drawBursts() {
  if (!bursts.length) return;
  const ctx = lookBoard();
  if (!ctx) return;
  const sph = typeof sr === 'number' && sr > 0 ? sr : 10;
  for (const b of bursts) {
    ctx.save();
    drawBurst(ctx, b, sph);
    ctx.restore();
  }
}

// --- Aura --------------------------------------------------------------------------------------

// A glyph of the circling aura, of kind g and size s, centred at (x, y).
function lookGlyph(ctx, g, x, y, s, c) {
  ctx.lineCap = 'round';
  ctx.lineWidth = Math.max(1.2, 0.25 * s);
  ctx.fillStyle = c;
  ctx.strokeStyle = c;
  switch (g) {
    case 'leaf':
    case 'petal':
      lookEllipse(ctx, x, y, s, 0.5 * s, 0.6);
      ctx.fill();
      break;
    case 'note':
      lookEllipse(ctx, x, y, 0.6 * s, 0.45 * s, -0.4);
      ctx.fill();
      ctx.beginPath();
      ctx.moveTo(x + 0.5 * s, y);
      ctx.lineTo(x + 0.5 * s, y - 1.6 * s);
      ctx.stroke();
      break;
    case 'star':
    case 'cup':
      lookStar(ctx, x, y, 5, s, 0.45 * s, 0);
      ctx.fill();
      break;
    case 'coin':
      lookDisc(ctx, x, y, 0.8 * s);
      ctx.fill();
      break;
    case 'candle':
      ctx.beginPath();
      ctx.rect(x - 0.25 * s, y - 0.4 * s, 0.5 * s, 1.2 * s);
      ctx.fill();
      lookFlame(ctx, x, y - 0.55 * s, 0.55 * s, 0.2 * s, 0.4 * s);
      ctx.fillStyle = '#FF8A1F';
      ctx.fill();
      break;
    case 'snow':
      lookCross(ctx, x, y, s, 0);
      ctx.stroke();
      break;
    case 'flame':
      lookFlame(ctx, x, y, 0.8 * s, 0.5 * s, 0.8 * s);
      ctx.fill();
      break;
    case 'bat':
    case 'gull':
      if (g === 'bat') {
        lookBat(ctx, x, y, 2.8 * s);
        ctx.fill();
      } else {
        ctx.beginPath();
        ctx.moveTo(x - 1.4 * s, y);
        ctx.quadraticCurveTo(x - 0.7 * s, y - 0.7 * s, x, y);
        ctx.quadraticCurveTo(x + 0.7 * s, y - 0.7 * s, x + 1.4 * s, y);
        ctx.stroke();
      }
      break;
    case 'fish':
    case 'fishb':
      lookEllipse(ctx, x, y, s, 0.55 * s, 0);
      ctx.fill();
      lookPoly(ctx, [[x - 0.8 * s, y], [x - 1.5 * s, y - 0.5 * s], [x - 1.5 * s, y + 0.5 * s]]);
      ctx.fill();
      break;
    case 'cherry':
      lookDisc(ctx, x, y + 0.2 * s, 0.6 * s);
      ctx.fill();
      ctx.beginPath();
      ctx.moveTo(x, y - 0.3 * s);
      ctx.quadraticCurveTo(x + 0.2 * s, y - 1.1 * s, x + 0.8 * s, y - 1.2 * s);
      ctx.stroke();
      break;
    case 'chip':
      lookPoly(ctx, [[x, y - 0.7 * s], [x + 0.7 * s, y + 0.5 * s], [x - 0.7 * s, y + 0.5 * s]]);
      ctx.fill();
      break;
    case 'burger':
      ctx.beginPath();
      ctx.ellipse(x, y, 0.9 * s, 0.7 * s, 0, Math.PI, 0);
      ctx.closePath();
      ctx.fill();
      ctx.beginPath();
      ctx.rect(x - 0.9 * s, y + 0.2 * s, 1.8 * s, 0.4 * s);
      ctx.fill();
      break;
    case 'ball':
      lookDisc(ctx, x, y, 0.8 * s);
      ctx.fill();
      ctx.beginPath();
      ctx.moveTo(x - 0.8 * s, y);
      ctx.lineTo(x + 0.8 * s, y);
      ctx.moveTo(x, y - 0.8 * s);
      ctx.lineTo(x, y + 0.8 * s);
      ctx.globalAlpha *= 0.45;
      ctx.lineWidth = 1;
      ctx.strokeStyle = '#000000';
      ctx.stroke();
      break;
    default:
      lookDisc(ctx, x, y, 0.6 * s);
      ctx.fill();
  }
}

// The worn aura around the board's core of radius cr; true when an aura part is worn (the board
// then skips its own, even for a type that draws nothing).
function drawSetAura(t, cr) {
  const set = eqPart('aura');
  if (!set) return false;
  const ctx = lookBoard();
  if (!ctx) return true;
  const au = set.aura || {};
  const c = au.c || '#FFFFFF';
  const cols = lookColors();
  const turn = TAU;
  ctx.save();
  ctx.lineCap = 'round';
  switch (au.t) {
    case 'icon':
      for (let k = 0; k < 3; k++) {
        const p = lookAt(cx, cy, 0.6 * t + (k / 3) * turn, cr + 15);
        const icons = Array.isArray(set.icons) ? set.icons : [];
        if (icons[2 * k]) drawIcon(ctx, icons[2 * k], p[0], p[1], 6.5, cols[2 * k]);
      }
      break;
    case 'zuvra':
      for (let k = 0; k < 3; k++) {
        const p = lookAt(cx, cy, 0.7 * t + (k / 3) * turn, cr + 14);
        ctx.save();
        lookGlyph(ctx, au.g, p[0], p[1], 4.2, c);
        ctx.restore();
      }
      break;
    case 'twin':
      for (let k = 0; k < 2; k++) {
        const p = lookAt(cx, cy, 1.4 * t + k * Math.PI, cr + 12);
        lookDisc(ctx, p[0], p[1], 3.4);
        lookFill(ctx, c, k ? 1 : 0.5);
      }
      break;
    case 'pulse':
      for (let k = 0; k < 2; k++) {
        const p = (0.6 * t + 0.5 * k) % 1;
        lookDisc(ctx, cx, cy, cr + 4 + 26 * p);
        lookStroke(ctx, c, 0.6 * (1 - p), 2.2 * (1 - p) + 0.4);
      }
      break;
    case 'rays':
      for (let k = 0; k < 12; k++) {
        const a = 0.5 * t + (k / 12) * turn;
        const p = lookAt(cx, cy, a, cr + 5);
        const q = lookAt(cx, cy, a, cr + 5 + 6 + 3 * Math.sin(3 * t + k));
        ctx.beginPath();
        ctx.moveTo(p[0], p[1]);
        ctx.lineTo(q[0], q[1]);
        lookStroke(ctx, k % 2 ? c : cols[k % 6], 0.7, 2);
      }
      break;
    case 'sparkle':
      for (let k = 0; k < 6; k++) {
        const p = lookAt(cx, cy, (k / 6) * turn + 0.2 * t, cr + 12);
        const q = (Math.sin(2.4 * t + 1.7 * k) + 1) / 2;
        const size = 1.5 + 3 * q;
        lookStar(ctx, p[0], p[1], 4, size, 0.3 * size, 0);
        lookFill(ctx, c, 0.4 + 0.6 * q);
      }
      break;
    case 'spin':
      for (let k = 0; k < 3; k++) {
        const a0 = 1.2 * t + (k / 3) * turn;
        ctx.beginPath();
        ctx.arc(cx, cy, cr + 8, a0 - Math.PI / 2, a0 + 0.7 - Math.PI / 2);
        lookStroke(ctx, c, 0.55, 2);
      }
      break;
    case 'eq':
      ctx.lineCap = 'butt';
      for (let k = 0; k < 16; k++) {
        const a = (k / 16) * turn;
        const p = lookAt(cx, cy, a, cr + 5);
        const q = lookAt(cx, cy, a, cr + 5 + 3 + 7 * Math.abs(Math.sin(4 * t + 1.3 * k)));
        ctx.beginPath();
        ctx.moveTo(p[0], p[1]);
        ctx.lineTo(q[0], q[1]);
        lookStroke(ctx, k % 2 ? c : '#3FA9F5', 0.75, 2.4);
      }
      break;
    case 'galaxy':
      for (let arm = 0; arm < 3; arm++) {
        for (let k = 0; k < 8; k++) {
          const p = lookAt(cx, cy, 0.8 * t + (arm / 3) * turn + 0.38 * k, cr + 5 + 3.2 * k);
          lookDisc(ctx, p[0], p[1], 2.6 - 0.2 * k);
          lookFill(ctx, cols[(k + 2 * arm) % 6], 0.9 - 0.08 * k);
        }
      }
      break;
    default:
      break;
  }
  ctx.restore();
  return true;
}

