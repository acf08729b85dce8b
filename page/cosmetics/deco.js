// Drawing helpers of the look (one angle mapping for every scattered item) and the board
// decorations, drawn into the cached board image, the set covers and the collection previews.

// --- Shared drawing helpers --------------------------------------------------------------------

// Angles run clockwise from 12 o'clock, as on the board: one mapping for every scattered item.
function lookAt(x, y, ang, dist) {
  return [x + Math.sin(ang) * dist, y - Math.cos(ang) * dist];
}

function lookDisc(ctx, x, y, rad) {
  ctx.beginPath();
  ctx.arc(x, y, Math.max(0, rad), 0, TAU);
}

function lookEllipse(ctx, x, y, rx, ry, rot) {
  ctx.beginPath();
  ctx.ellipse(x, y, Math.max(0, rx), Math.max(0, ry), rot || 0, 0, TAU);
}

function lookStar(ctx, x, y, n, outer, inner, rot) {
  ctx.beginPath();
  for (let i = 0; i < 2 * n; i++) {
    const p = lookAt(x, y, (rot || 0) + (i * Math.PI) / n, i % 2 ? inner : outer);
    if (i) ctx.lineTo(p[0], p[1]);
    else ctx.moveTo(p[0], p[1]);
  }
  ctx.closePath();
}

function lookPoly(ctx, pts) {
  ctx.beginPath();
  pts.forEach((p, i) => (i ? ctx.lineTo(p[0], p[1]) : ctx.moveTo(p[0], p[1])));
  ctx.closePath();
}

// A flame of height `up` above and `down` below (x, y), `w` wide.
function lookFlame(ctx, x, y, up, down, w) {
  ctx.beginPath();
  ctx.moveTo(x, y - up);
  ctx.quadraticCurveTo(x + w * 0.75, y - up * 0.2, x, y + down);
  ctx.quadraticCurveTo(x - w * 0.75, y - up * 0.2, x, y - up);
  ctx.closePath();
}

function lookCross(ctx, x, y, half, rot) {
  ctx.beginPath();
  for (let k = 0; k < 3; k++) {
    const a = (rot || 0) + (k * Math.PI) / 3;
    const p = lookAt(x, y, a, half);
    const q = lookAt(x, y, a + Math.PI, half);
    ctx.moveTo(p[0], p[1]);
    ctx.lineTo(q[0], q[1]);
  }
}

function lookAlpha(ctx, a) {
  ctx.globalAlpha = Math.max(0, Math.min(1, a));
}

function lookFill(ctx, colour, a) {
  lookAlpha(ctx, a);
  ctx.fillStyle = colour;
  ctx.fill();
}

function lookStroke(ctx, colour, a, w) {
  lookAlpha(ctx, a);
  ctx.strokeStyle = colour;
  if (w !== undefined) ctx.lineWidth = w;
  ctx.stroke();
}

// The board's own drawing state, when the board exists.
function lookBoard() {
  if (typeof bdCanvasCtx !== 'function') return null;
  const ctx = bdCanvasCtx();
  if (!ctx || !(R > 0)) return null;
  return ctx;
}

// --- Decorations -------------------------------------------------------------------------------

// Park-Miller in exact integers: the same decoration looks the same at every redraw.
function decoRandom(name) {
  let x = String(name).length * 977 + 13;
  return () => {
    x = (x * 16807) % 2147483647;
    return x / 2147483647;
  };
}

// n scattered items: angle, distance, size value from the generator, in that order.
function decoScatter(rnd, n, rr, X, Y, fn) {
  for (let i = 0; i < n; i++) {
    const ang = rnd() * TAU;
    const dist = Math.sqrt(rnd()) * rr;
    const r = rnd();
    const p = lookAt(X, Y, ang, dist);
    fn(p[0], p[1], r, i);
  }
}

const DECO_CONFETTI = ['rgb(255,107,94)', 'rgb(255,199,58)', 'rgb(61,155,240)', 'rgb(47,203,154)', 'rgb(150,112,245)'];
const DECO_BEAMS = ['rgb(120,180,255)', 'rgb(255,90,140)', 'rgb(120,255,200)', 'rgb(255,220,120)', 'rgb(190,140,255)'];

function decoGrid(ctx, X, Y, rr, cell, fn) {
  const n = Math.ceil((2 * rr) / cell);
  for (let row = 0; row < n; row++) for (let col = 0; col < n; col++) fn(X - rr + col * cell, Y - rr + row * cell, col, row);
}

const DECO_DRAW = {
  dots: (c, o) => decoScatter(o.rnd, 70, o.rr, o.X, o.Y, (x, y, r) => { lookDisc(c, x, y, 1 + 2.2 * r); lookFill(c, o.ink, 0.07); }),
  crumbs: (c, o) => decoScatter(o.rnd, 70, o.rr, o.X, o.Y, (x, y, r) => { lookDisc(c, x, y, 1 + 3 * r); lookFill(c, o.ink, 0.12); }),
  stripes(c, o) {
    c.lineWidth = 0.08 * o.rr;
    c.beginPath();
    for (let x = -2 * o.rr; x < 2 * o.rr - 1e-9; x += 0.2 * o.rr) {
      c.moveTo(o.X + x, o.Y - o.rr);
      c.lineTo(o.X + x + o.rr, o.Y + o.rr);
    }
    lookStroke(c, o.ink, 0.05);
  },
  tiles(c, o) {
    const s = 0.22 * o.rr;
    c.lineWidth = 1;
    c.beginPath();
    decoGrid(c, o.X, o.Y, o.rr, s, (x, y) => {
      c.moveTo(x + s / 2, y);
      c.lineTo(x + s, y + s / 2);
      c.lineTo(x + s / 2, y + s);
      c.lineTo(x, y + s / 2);
      c.closePath();
    });
    lookStroke(c, o.ink, 0.08);
  },
  checks(c, o) {
    const s = 0.18 * o.rr;
    c.beginPath();
    decoGrid(c, o.X, o.Y, o.rr, s, (x, y, col, row) => { if ((col + row) % 2) c.rect(x, y, s, s); });
    lookFill(c, o.ink, 0.045);
  },
  field(c, o) {
    const w = 0.25 * o.rr;
    c.beginPath();
    for (let col = 1; col * w < 2 * o.rr; col += 2) c.rect(o.X - o.rr + col * w, o.Y - o.rr, w, 2 * o.rr);
    lookFill(c, '#FFFFFF', 0.06);
    c.lineWidth = 2;
    c.beginPath();
    c.moveTo(o.X - o.rr, o.Y);
    c.lineTo(o.X + o.rr, o.Y);
    lookStroke(c, '#FFFFFF', 0.4);
    lookDisc(c, o.X, o.Y, 0.3 * o.rr);
    lookStroke(c, '#FFFFFF', 0.4);
  },
  wood(c, o) {
    const h = 0.16 * o.rr;
    c.lineWidth = 1;
    c.beginPath();
    for (let row = 0; row * h < 2 * o.rr; row++) {
      const y = o.Y - o.rr + row * h;
      c.moveTo(o.X - o.rr, y);
      c.lineTo(o.X + o.rr, y);
      for (let x = o.X - o.rr + (row % 3) * 0.4 * o.rr; x < o.X + o.rr; x += 1.1 * o.rr) {
        c.moveTo(x, y);
        c.lineTo(x, y + h);
      }
    }
    lookStroke(c, 'rgb(90,50,20)', 0.16);
    lookDisc(c, o.X, o.Y, 0.32 * o.rr);
    lookStroke(c, '#FFFFFF', 0.35, 2);
  },
  bokeh: (c, o) => decoScatter(o.rnd, 26, o.rr, o.X, o.Y, (x, y, r) => {
    lookDisc(c, x, y, (0.03 + 0.08 * r) * o.rr);
    lookFill(c, `rgb(255,${Math.floor(180 + 70 * r)},${Math.floor(120 + 120 * r)})`, 0.05 + 0.07 * r);
  }),
  grooves(c, o) {
    c.lineWidth = 1;
    c.beginPath();
    for (let k = 0; 0.25 + 0.035 * k < 1 - 1e-9; k++) {
      const rad = (0.25 + 0.035 * k) * o.rr;
      c.moveTo(o.X + rad, o.Y);
      c.arc(o.X, o.Y, rad, 0, TAU);
    }
    lookStroke(c, o.ink, 0.07);
  },
  beams(c, o) {
    for (let i = 0; i < 5; i++) {
      const a = -Math.PI / 2 + (i - 2) * 0.32;
      lookPoly(c, [
        [o.X + Math.cos(a) * 0.1 * o.rr, o.Y - o.rr],
        [o.X + Math.cos(a - 0.12) * 1.6 * o.rr, o.Y + o.rr],
        [o.X + Math.cos(a + 0.12) * 1.6 * o.rr, o.Y + o.rr],
      ]);
      lookFill(c, DECO_BEAMS[i], 0.07);
    }
  },
  grid(c, o) {
    const s = 0.12 * o.rr;
    c.lineWidth = 1;
    c.beginPath();
    for (let k = 0; k * s <= 2 * o.rr; k++) {
      c.moveTo(o.X - o.rr + k * s, o.Y - o.rr);
      c.lineTo(o.X - o.rr + k * s, o.Y + o.rr);
      c.moveTo(o.X - o.rr, o.Y - o.rr + k * s);
      c.lineTo(o.X + o.rr, o.Y - o.rr + k * s);
    }
    lookStroke(c, o.ink, 0.07);
  },
  nebula(c, o) {
    const glows = [[0, '180,120,255', 0.12], [2.1, '90,180,255', 0.1], [4.2, '255,110,160', 0.08]];
    lookAlpha(c, 1);
    for (const [a, rgb, al] of glows) {
      const [x, y] = lookAt(o.X, o.Y, a, 0.4 * o.rr);
      const g = c.createRadialGradient(x, y, 0, x, y, 0.7 * o.rr);
      g.addColorStop(0, `rgba(${rgb},${al})`);
      g.addColorStop(1, `rgba(${rgb},0)`);
      c.fillStyle = g;
      lookDisc(c, x, y, 0.7 * o.rr);
      c.fill();
    }
  },
  paws(c, o) {
    const s = 0.035 * o.rr;
    decoScatter(o.rnd, 14, o.rr, o.X, o.Y, (x, y) => {
      lookEllipse(c, x, y, 1.3 * s, s, 0);
      for (const [dx, dy] of [[-1.1, -1.3], [0, -1.8], [1.1, -1.3]]) {
        c.moveTo(x + dx * s + 0.45 * s, y + dy * s);
        c.arc(x + dx * s, y + dy * s, 0.45 * s, 0, TAU);
      }
      lookFill(c, o.ink, 0.06);
    });
  },
  embers: (c, o) => decoScatter(o.rnd, 40, o.rr, o.X, o.Y, (x, y, r) => {
    lookDisc(c, x, y, 0.8 + 2 * r);
    lookFill(c, `rgb(255,${Math.floor(120 + 100 * r)},40)`, 0.15 + 0.35 * r);
  }),
  petals: (c, o) => decoScatter(o.rnd, 22, o.rr, o.X, o.Y, (x, y, r) => {
    lookEllipse(c, x, y, 0.035 * o.rr, 0.018 * o.rr, 6 * r);
    lookFill(c, 'rgb(240,120,150)', 0.07 + 0.07 * r);
  }),
  leaves: (c, o) => decoScatter(o.rnd, 22, o.rr, o.X, o.Y, (x, y, r) => {
    lookEllipse(c, x, y, 0.035 * o.rr, 0.018 * o.rr, 6 * r);
    lookFill(c, 'rgb(200,90,40)', 0.06 + 0.06 * r);
  }),
  snow(c, o) {
    c.lineWidth = 1;
    decoScatter(o.rnd, 18, o.rr, o.X, o.Y, (x, y, r) => {
      const half = (0.015 + 0.02 * r) * o.rr;
      c.beginPath();
      for (let k = 0; k < 3; k++) {
        const a = (k * Math.PI) / 3;
        c.moveTo(x - Math.cos(a) * half, y - Math.sin(a) * half);
        c.lineTo(x + Math.cos(a) * half, y + Math.sin(a) * half);
      }
      lookStroke(c, o.ink, 0.1);
    });
  },
  waves(c, o) {
    c.lineWidth = 2;
    c.beginPath();
    for (let y = o.Y - o.rr; y <= o.Y + o.rr; y += 0.14 * o.rr) {
      for (let x = o.X - o.rr, k = 0; x <= o.X + o.rr + 6; x += 6, k++) {
        const py = y + 5 * Math.sin(0.05 * x);
        if (k) c.lineTo(x, py);
        else c.moveTo(x, py);
      }
    }
    lookStroke(c, '#FFFFFF', 0.07);
  },
  bats(c, o) {
    const s = 0.03 * o.rr;
    decoScatter(o.rnd, 10, o.rr, o.X, o.Y, (x, y) => {
      lookBat(c, x, y, 4 * s);
      lookFill(c, '#000000', 0.25);
    });
    const mx = o.X + 0.5 * o.rr;
    const my = o.Y - 0.5 * o.rr;
    const g = c.createRadialGradient(mx, my, 0, mx, my, 0.25 * o.rr);
    g.addColorStop(0, 'rgba(255,230,160,0.35)');
    g.addColorStop(1, 'rgba(255,230,160,0)');
    lookAlpha(c, 1);
    c.fillStyle = g;
    lookDisc(c, mx, my, 0.25 * o.rr);
    c.fill();
  },
  confetti: (c, o) => decoScatter(o.rnd, 40, o.rr, o.X, o.Y, (x, y, r, i) => {
    const w = 0.04 * o.rr;
    const h = 0.016 * o.rr;
    c.save();
    c.translate(x, y);
    c.rotate(6 * r);
    c.beginPath();
    c.rect(-w / 2, -h / 2, w, h);
    lookFill(c, DECO_CONFETTI[i % 5], 0.22);
    c.restore();
  }),
  rays(c, o) {
    for (let k = 0; k < 16; k++) {
      c.beginPath();
      c.moveTo(o.X, o.Y);
      c.arc(o.X, o.Y, o.rr, (k / 16) * TAU - Math.PI / 2, ((k + 1) / 16) * TAU - Math.PI / 2);
      c.closePath();
      if (k % 2) lookFill(c, '#FFFFFF', 0.18);
      else lookFill(c, 'rgb(227,167,47)', 0.08);
    }
  },
};
DECO_DRAW.facets = DECO_DRAW.tiles;

const DECO_NAMES = Object.keys(DECO_DRAW);

// A bat of the given wing span, wings spread from its body at (x, y).
function lookBat(ctx, x, y, span) {
  const h = span / 2;
  ctx.beginPath();
  ctx.moveTo(x, y - 0.12 * h);
  ctx.quadraticCurveTo(x - 0.45 * h, y - 0.55 * h, x - h, y - 0.2 * h);
  ctx.quadraticCurveTo(x - 0.7 * h, y - 0.05 * h, x - 0.62 * h, y + 0.22 * h);
  ctx.quadraticCurveTo(x - 0.35 * h, y + 0.02 * h, x, y + 0.3 * h);
  ctx.quadraticCurveTo(x + 0.35 * h, y + 0.02 * h, x + 0.62 * h, y + 0.22 * h);
  ctx.quadraticCurveTo(x + 0.7 * h, y - 0.05 * h, x + h, y - 0.2 * h);
  ctx.quadraticCurveTo(x + 0.45 * h, y - 0.55 * h, x, y - 0.12 * h);
  ctx.closePath();
}

// Draws decoration `deco` clipped to the disc of radius rr around (X, Y) (the board centre by
// default). Ink is white on a dark background, else near black.
function drawBoardDeco(ctx, deco, rr, dark, X, Y) {
  if (!ctx || !(rr > 0) || !Object.prototype.hasOwnProperty.call(DECO_DRAW, deco)) return false;
  const x0 = X === undefined ? cx : X;
  const y0 = Y === undefined ? cy : Y;
  ctx.save();
  try {
    lookDisc(ctx, x0, y0, rr);
    ctx.clip();
    ctx.lineCap = 'butt';
    DECO_DRAW[deco](ctx, { rnd: decoRandom(deco), rr, X: x0, Y: y0, ink: dark ? '#FFFFFF' : 'rgb(41,43,48)' });
  } finally {
    ctx.restore();
  }
  return true;
}

