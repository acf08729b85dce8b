// Sphere and stone sprites, rendered once per size, palette or look and copied once per slot and
// frame: the sprite canvases (sprites per colour index, stoneSprite), the stone (bdDrawStone), a
// sphere's body in the worn ball look (bdBall) with its highlight and rim, the palette's motif or
// the mark that tells colours apart without colour vision (bdMark), and the copy onto the board
// (drawSprite, onto whole device pixels for a sphere at rest).

let sprites = [];
let stoneSprite = null;

const BD_STONE_PTS = [[0, -1], [0.78, -0.62], [0.98, 0.12], [0.62, 0.84], [-0.1, 0.98], [-0.82, 0.6], [-0.96, -0.18], [-0.6, -0.8]];

function bdSpriteCanvas() {
  const side = Math.max(1, Math.ceil(spriteSize * dpr));
  const c = document.createElement('canvas');
  c.width = side;
  c.height = side;
  const x = c.getContext('2d');
  x.scale(dpr, dpr);
  return [c, x];
}

function bdBodyShadow(x) {
  x.shadowColor = 'rgba(41,43,48,.22)';
  x.shadowBlur = sr * 0.32 * dpr;
  x.shadowOffsetX = 0;
  x.shadowOffsetY = sr * 0.13 * dpr;
}

function bdNoShadow(x) {
  x.shadowColor = 'rgba(0,0,0,0)';
  x.shadowBlur = 0;
  x.shadowOffsetX = 0;
  x.shadowOffsetY = 0;
}

function bdPoly(x, pts, m, k) {
  x.beginPath();
  pts.forEach(([px, py], j) => (j ? x.lineTo(m + px * k, m + py * k) : x.moveTo(m + px * k, m + py * k)));
  x.closePath();
}

function bdDrawStone(x, m) {
  bdBodyShadow(x);
  bdPoly(x, BD_STONE_PTS, m, sr * 0.9);
  x.fillStyle = '#A29F97';
  x.fill();
  bdNoShadow(x);
  bdPoly(x, [[0, -0.9], [0.7, -0.56], [0.1, -0.05], [-0.54, -0.72]], m, sr);
  x.fillStyle = 'rgba(255,255,255,.22)';
  x.fill();
  x.strokeStyle = 'rgba(41,43,48,.38)';
  x.lineWidth = sr * 0.09;
  x.lineCap = 'round';
  x.lineJoin = 'round';
  x.beginPath();
  x.moveTo(m - 0.44 * sr, m - 0.12 * sr);
  x.lineTo(m - 0.02 * sr, m + 0.1 * sr);
  x.lineTo(m - 0.16 * sr, m + 0.5 * sr);
  x.moveTo(m - 0.02 * sr, m + 0.1 * sr);
  x.lineTo(m + 0.42 * sr, m - 0.08 * sr);
  x.stroke();
}

function bdHighlight(x, m, ox, oy, rx, ry, rot, a) {
  x.save();
  x.translate(m + ox * sr, m + oy * sr);
  x.rotate(rot);
  x.beginPath();
  x.ellipse(0, 0, rx * sr, ry * sr, 0, 0, TAU);
  x.fillStyle = `rgba(255,255,255,${a})`;
  x.fill();
  x.restore();
}

function bdRimArc(x, m, rad, width, from, to, a) {
  x.beginPath();
  x.arc(m, m, rad * sr, from, to);
  x.strokeStyle = `rgba(255,255,255,${a})`;
  x.lineWidth = width * sr;
  x.lineCap = 'round';
  x.stroke();
}

function bdDisc(x, m, rad) {
  x.beginPath();
  x.arc(m, m, rad, 0, TAU);
}

function bdBall(x, m, c, look) {
  if (look === 'ball_neon') {
    bdBodyShadow(x);
    const g = x.createRadialGradient(m, m, 0.1 * sr, m, m, sr);
    g.addColorStop(0, shade(c, -0.2));
    g.addColorStop(1, shade(c, -0.62));
    bdDisc(x, m, sr);
    x.fillStyle = g;
    x.fill();
    x.shadowColor = c;
    x.shadowBlur = 0.45 * sr * dpr;
    x.shadowOffsetY = 0;
    bdDisc(x, m, 0.86 * sr);
    x.strokeStyle = shade(c, 0.25);
    x.lineWidth = 0.16 * sr;
    x.stroke();
    bdNoShadow(x);
    return;
  }
  if (look === 'ball_gem') {
    bdBodyShadow(x);
    const pts = [];
    for (let i = 0; i < 8; i++) {
      const a = ((i * 45 - 22.5) * Math.PI) / 180;
      pts.push([m + Math.cos(a) * 1.02 * sr, m + Math.sin(a) * 1.02 * sr]);
    }
    x.beginPath();
    pts.forEach(([px, py], j) => (j ? x.lineTo(px, py) : x.moveTo(px, py)));
    x.closePath();
    x.fillStyle = c;
    x.fill();
    bdNoShadow(x);
    for (let i = 0; i < 8; i++) {
      const p = pts[i];
      const q = pts[(i + 1) % 8];
      x.beginPath();
      x.moveTo(m, m);
      x.lineTo(p[0], p[1]);
      x.lineTo(q[0], q[1]);
      x.closePath();
      x.fillStyle = i % 2 ? `rgba(255,255,255,${0.12 + 0.05 * i})` : `rgba(0,0,0,${0.05 + 0.02 * i})`;
      x.fill();
    }
    bdPoly(x, [[-0.45, -0.25], [-0.05, -0.62], [0.12, -0.4], [-0.3, -0.05]], m, sr);
    x.fillStyle = 'rgba(255,255,255,.55)';
    x.fill();
    return;
  }
  if (look === 'ball_matte') {
    bdBodyShadow(x);
    bdDisc(x, m, sr);
    x.fillStyle = c;
    x.fill();
    bdNoShadow(x);
    x.beginPath();
    x.arc(m, m + 0.08 * sr, 0.92 * sr, 0, Math.PI);
    x.closePath();
    x.fillStyle = 'rgba(0,0,0,.08)';
    x.fill();
    return;
  }
  if (!look && bdGlass()) {
    x.shadowColor = shade(c, 0.1);
    x.shadowBlur = 0.55 * sr * dpr;
    x.shadowOffsetX = 0;
    x.shadowOffsetY = 0;
    const g = x.createRadialGradient(m - 0.32 * sr, m - 0.4 * sr, 0.05 * sr, m, m, 1.02 * sr);
    g.addColorStop(0, shade(c, 0.62));
    g.addColorStop(0.38, c);
    g.addColorStop(1, shade(c, -0.42));
    bdDisc(x, m, sr);
    x.fillStyle = g;
    x.fill();
    bdNoShadow(x);
    const inner = x.createRadialGradient(m, m + 0.35 * sr, 0, m, m + 0.35 * sr, sr * 1.1);
    inner.addColorStop(0, 'rgba(0,0,0,0)');
    inner.addColorStop(1, 'rgba(0,0,0,.28)');
    x.save();
    bdDisc(x, m, sr);
    x.clip();
    x.fillStyle = inner;
    x.fillRect(m - sr, m - sr, 2 * sr, 2 * sr);
    x.restore();
    bdHighlight(x, m, -0.3, -0.44, 0.3, 0.16, -0.55, 0.85);
    bdRimArc(x, m, 0.88, 0.06, 0.5, 2.7, 0.35);
    return;
  }
  const glass = look === 'ball_glass';
  bdBodyShadow(x);
  const g = x.createRadialGradient(m - 0.34 * sr, m - 0.38 * sr, 0.08 * sr, m, m, 1.02 * sr);
  g.addColorStop(0, shade(c, glass ? 0.55 : 0.32));
  g.addColorStop(glass ? 0.42 : 0.5, c);
  g.addColorStop(1, shade(c, glass ? -0.22 : -0.12));
  bdDisc(x, m, sr);
  x.fillStyle = g;
  x.fill();
  bdNoShadow(x);
  if (look === 'ball_candy') {
    x.save();
    bdDisc(x, m, sr);
    x.clip();
    x.strokeStyle = 'rgba(255,255,255,.55)';
    x.lineWidth = 0.24 * sr;
    for (const o of [-0.8, 0, 0.8]) {
      x.beginPath();
      x.moveTo(m + (o - 1) * sr, m - sr);
      x.lineTo(m + (o + 1) * sr, m + sr);
      x.stroke();
    }
    x.restore();
  }
  if (look === 'ball_planet') {
    x.save();
    x.translate(m, m);
    x.rotate(-0.35);
    x.beginPath();
    x.ellipse(0, 0, 1.32 * sr, 0.36 * sr, 0, 1.04 * Math.PI, 1.96 * Math.PI, false);
    x.strokeStyle = shade(c, -0.35);
    x.lineWidth = 0.15 * sr;
    x.stroke();
    x.strokeStyle = 'rgba(255,255,255,.75)';
    x.lineWidth = 0.06 * sr;
    x.stroke();
    x.restore();
  }
  if (glass) bdHighlight(x, m, -0.34, -0.42, 0.34, 0.2, -0.6, 0.8);
  else bdHighlight(x, m, -0.34, -0.42, 0.26, 0.15, -0.6, 0.5);
  if (glass) bdRimArc(x, m, 0.9, 0.07, 0.6, 2.6, 0.45);
  if (look === 'ball_pearl') {
    bdDisc(x, m, 0.84 * sr);
    x.strokeStyle = 'rgba(255,255,255,.7)';
    x.lineWidth = 0.09 * sr;
    x.stroke();
  }
}

// The small mark that tells colour indexes apart without colour vision.
function bdMark(x, m, k, c) {
  const s = 0.3 * sr;
  x.save();
  x.globalAlpha = 0.62;
  x.fillStyle = shade(c, -0.5);
  x.strokeStyle = shade(c, -0.5);
  x.lineWidth = 0.13 * sr;
  x.lineCap = 'round';
  x.beginPath();
  if (k === 0) {
    x.arc(m, m, 0.5 * s, 0, TAU);
    x.fill();
  } else if (k === 1) {
    bdPoly(x, [[0, -1], [0.95, 0.7], [-0.95, 0.7]], m, s);
    x.fill();
  } else if (k === 2) {
    bdPoly(x, [[0, -1], [1, 0], [0, 1], [-1, 0]], m, s);
    x.fill();
  } else if (k === 3) {
    x.rect(m - 0.72 * s, m - 0.72 * s, 1.44 * s, 1.44 * s);
    x.fill();
  } else if (k === 4) {
    x.moveTo(m - s, m);
    x.lineTo(m + s, m);
    x.moveTo(m, m - s);
    x.lineTo(m, m + s);
    x.stroke();
  } else {
    x.arc(m, m, 0.75 * s, 0, TAU);
    x.stroke();
  }
  x.restore();
}

function makeSprite(k) {
  const [c, x] = bdSpriteCanvas();
  const m = spriteSize / 2;
  if (k === bdStoneValue()) {
    bdDrawStone(x, m);
    return c;
  }
  const col = bdColors()[k];
  const look = bdEq('ball');
  bdBall(x, m, col, look);
  const motif = callOut(bdLooks.motif);
  if (motif && callOut(bdLooks.drawMotif, x, m, sr, k, col, motif)) return c;
  const marks = bdLooks.ballMarks ? callOut(bdLooks.ballMarks) !== false : true;
  if (marks) bdMark(x, m, k, col);
  return c;
}

function buildSprites() {
  sprites = [];
  stoneSprite = null;
  if (!(sr > 0) || typeof document === 'undefined') return;
  const cols = bdColors();
  for (let k = 0; k < cols.length; k++) sprites[k] = makeSprite(k);
  stoneSprite = makeSprite(bdStoneValue());
}

// The sprite of colour index k (the stone's for the stone value); null for an index without one
// (an unknown index from a stored round).
function bdSpriteOf(k) {
  return (k === bdStoneValue() ? stoneSprite : Number.isInteger(k) && k >= 0 ? sprites[k] : null) || null;
}

// A colour index without a sprite draws nothing.
function drawSprite(k, x, y, s, a) {
  const alpha = a === undefined ? 1 : a;
  if (!(s > 0) || !(alpha > 0)) return;
  const img = bdSpriteOf(k);
  const ctx = bdCanvasCtx();
  if (!img || !ctx) return;
  const side = spriteSize * s;
  const prev = ctx.globalAlpha;
  if (alpha !== 1) ctx.globalAlpha = prev * Math.min(1, alpha);
  const m = s === 1 ? ctx.getTransform() : null;
  if (m && m.a === dpr && m.d === dpr && m.b === 0 && m.c === 0) {
    // A sphere at rest is copied pixel for pixel onto whole device pixels: a plain copy, where a
    // scaled one would be filtered.
    const half = (spriteSize * dpr) / 2;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(img, Math.round(m.a * x + m.e - half), Math.round(m.d * y + m.f - half));
    ctx.setTransform(m.a, m.b, m.c, m.d, m.e, m.f);
  } else {
    ctx.drawImage(img, x - side / 2, y - side / 2, side, side);
  }
  ctx.globalAlpha = prev;
}
