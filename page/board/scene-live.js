// The parts of the board painted on every frame they show, over the kept pictures: the hover
// preview, the puzzle hint, the keyboard ring, the clears (fades, waves and the sparks in the
// worn pop look), the bursts, the core with its aura, record arc, countdown and figures, the
// flying stones, the score pops, the confetti and the tutorial's marks. Each adds its parts to the
// frame's list P (draw.js): a painter with the key and box of what it shows. A painter draws
// with what was worked out when it was added, so it paints the same on every call.

// The current sphere, faint, over the empty slot under the mouse.
function bdPartHover(P, f) {
  if (!f.hover) return;
  const [x, y] = slotPos(f.hover.r, f.hover.i);
  P.add(() => drawSprite(f.q0, x, y, 0.92, 0.38), `h${f.q0},${x},${y}`, bdDiscBox(x, y, spriteSize * 0.46));
}

// A pulsing ring on the puzzle's hint slot for 4 s, while the slot stays empty.
function bdPartHint(P, f) {
  const hint = f.hint;
  const age = hint ? f.nowMs - hint.at : -1;
  if (age < 0) return;
  const k = (Math.sin(age / 160) + 1) / 2;
  const [x, y] = slotPos(hint.r, hint.i);
  const a = Math.min(1, (4000 - age) / 400) * (0.55 + 0.45 * k);
  const lw = 3 + 2 * k;
  const rad = sr * (1.05 + 0.35 * k);
  P.add((ctx) => {
    ctx.globalAlpha = a;
    ctx.lineWidth = lw;
    ctx.strokeStyle = '#e3a72f';
    bdCircle(ctx, x, y, rad);
    ctx.stroke();
  }, `n${x},${y},${a},${lw},${rad}`, bdDiscBox(x, y, rad + lw / 2));
}

// The band along the ring the arrow keys turn, fading out 2.6 s after the last key.
function bdPartKeyRing(P, f) {
  if (!(f.kbAge < 2600)) return;
  const a = Math.min(1, (2600 - f.kbAge) / 500) * 0.16;
  const lw = Math.max(8, R * 0.14);
  const rr = R * RF[kbRing];
  P.add((ctx) => {
    ctx.globalAlpha = a;
    ctx.lineWidth = lw;
    ctx.strokeStyle = boardDark ? '#FFFFFF' : '#292B30';
    bdCircle(ctx, cx, cy, rr);
    ctx.stroke();
  }, `k${rr},${a}`, bdDiscBox(cx, cy, rr + lw / 2));
}

// The slot Enter or Space fills, while the keyboard is in use: a ring around it with the current
// sphere faint inside, or a broken ring when the slot is taken (the key is refused there). It
// fades with the ring's band.
function bdPartKeySlot(P, f) {
  const s = f.keySlot;
  if (!s || !(f.kbAge < 2600)) return;
  const ring = f.g.rings[s.r];
  if (!ring) return;
  const [x, y] = slotPos(s.r, s.i);
  const free = ring.slots[s.i] === -1 && cellColor(s.r, s.i) === -1;
  const fade = Math.min(1, (2600 - f.kbAge) / 500);
  const q0 = free ? f.q0 : undefined;
  const lw = Math.max(2, sr * 0.16);
  P.add((ctx) => {
    if (q0 !== undefined) drawSprite(q0, x, y, 0.92, 0.38 * fade);
    ctx.globalAlpha = fade * 0.9;
    ctx.lineWidth = lw;
    ctx.strokeStyle = boardDark ? '#FFFFFF' : '#292B30';
    if (!free) ctx.setLineDash([sr * 0.28, sr * 0.22]);
    bdCircle(ctx, x, y, sr * 1.22);
    ctx.stroke();
  }, `K${x},${y},${free},${q0},${fade}`, bdDiscBox(x, y, Math.max(sr * 1.22 + lw / 2, spriteSize * 0.46)));
}

function bdFadeK(f) {
  return Math.min(1, Math.max(0, f.t - 4.5 * (f.delay || 0)));
}

// One spark d ({c, ang, t}) of a clear, in the pop look: spark holds where it is (x, y), its
// size s, the slot it flies from (sx, sy) and the look.
function bdParticle(ctx, d, spark) {
  const { x: px, y: py, s } = spark;
  const c = d.c;
  switch (spark.look) {
    case 'pop_rings':
      bdCircle(ctx, px, py, 1.8 * s);
      ctx.strokeStyle = c;
      ctx.lineWidth = Math.max(1, s * 0.6);
      ctx.stroke();
      return;
    case 'pop_confetti':
      ctx.translate(px, py);
      ctx.rotate(d.ang + d.t * 6);
      ctx.fillStyle = c;
      ctx.fillRect(-1.4 * s, -0.7 * s, 2.8 * s, 1.4 * s);
      return;
    case 'pop_bubbles': {
      const by = py - d.t * sr * 0.6;
      const br = s * (1 + d.t * 1.5);
      bdCircle(ctx, px, by, br);
      ctx.fillStyle = rgba('#FFFFFF', 0.18);
      ctx.fill();
      ctx.strokeStyle = c;
      ctx.lineWidth = Math.max(1, s * 0.4);
      ctx.stroke();
      return;
    }
    case 'pop_hearts':
      ctx.fillStyle = c;
      bdHeart(ctx, px, py, 1.5 * s);
      return;
    case 'pop_sparkle': {
      const k = 1 - d.t * 0.6;
      ctx.fillStyle = c;
      bdStar4(ctx, px, py, 2.4 * s * k, 0.7 * s * k, d.t * 3);
      ctx.fillStyle = '#FFFFFF';
      bdCircle(ctx, px, py, 0.5 * s * k);
      ctx.fill();
      return;
    }
    case 'pop_fireworks': {
      const { sx, sy } = spark;
      const hue = Math.floor(((d.ang % TAU) + TAU) % TAU / TAU * 360);
      const col = `hsl(${hue},90%,60%)`;
      ctx.strokeStyle = col;
      ctx.lineWidth = Math.max(1, s * 0.6);
      ctx.lineCap = 'round';
      ctx.beginPath();
      ctx.moveTo(sx + (px - sx) * 0.55, sy + (py - sy) * 0.55);
      ctx.lineTo(px, py);
      ctx.stroke();
      ctx.fillStyle = col;
      bdCircle(ctx, px, py, s);
      ctx.fill();
      return;
    }
    case 'pop_flame': {
      const fy = py - d.t * sr * 0.7;
      ctx.fillStyle = Math.floor(d.ang * 7) % 2 ? '#FF6E28' : '#FFC83C';
      ctx.beginPath();
      ctx.moveTo(px, fy - 2 * s);
      ctx.quadraticCurveTo(px + s * 1.1, fy, px, fy + s);
      ctx.quadraticCurveTo(px - s * 1.1, fy, px, fy - 2 * s);
      ctx.fill();
      return;
    }
    case 'pop_stars':
      ctx.fillStyle = c;
      bdStar4(ctx, px, py, 2.2 * s, 0.8 * s, 0);
      return;
    default:
      ctx.fillStyle = c;
      bdCircle(ctx, px, py, s);
      ctx.fill();
  }
}

// How far a spark of size s reaches from where it is, in the worn set's shapes (which draw up to
// 4 × 1.6 s out) or the pop looks (2.4 s), with its line; a spark also rises by up to 0.7 sr.
const BD_SPARK_REACH = { set: 6.4, look: 3 };

// Fades, then waves, then the sparks, in the worn set's shape or the pop look.
function bdPartsClears(P) {
  for (const fd of fades) {
    const k = bdFadeK(fd);
    const [x, y] = slotPos(fd.r, fd.i);
    const s = 1 - 0.75 * easeOut(k);
    const a = 1 - k;
    const c = fd.c;
    P.add(() => drawSprite(c, x, y, s, a), `F${c},${x},${y},${s},${a}`, bdDiscBox(x, y, (spriteSize * s) / 2));
  }
  for (const w of waves) {
    if (w.t < 0) continue;
    const [x, y] = slotPos(w.r, w.i);
    const a = Math.max(0, 0.55 * (1 - w.t));
    const rad = sr * (0.9 + 1.1 * easeOut(w.t));
    const lw = 2 * (1 - w.t) + 0.5;
    const c = w.c;
    P.add((ctx) => {
      ctx.globalAlpha = a;
      bdCircle(ctx, x, y, rad);
      ctx.strokeStyle = c;
      ctx.lineWidth = lw;
      ctx.stroke();
    }, `W${c},${x},${y},${a},${rad},${lw}`, bdDiscBox(x, y, rad + lw / 2));
  }
  const setPop = bdLooks.popShape ? bdEqPart('pop') : null;
  const look = bdEq('pop');
  for (const dot of dots) {
    if (dot.t < 0) continue;
    const [sx, sy] = slotPos(dot.r, dot.i);
    const dist = sr * (0.8 + 1.6 * easeOut(dot.t) * dot.sp);
    const d = { c: dot.c, ang: dot.ang, t: dot.t };
    const spark = { x: sx + Math.sin(d.ang) * dist, y: sy - Math.cos(d.ang) * dist, s: 0.11 * sr * (1 - d.t / 2), sx, sy, look };
    const a = Math.max(0, 0.9 * (1 - d.t));
    const paint = setPop
      // The shape keeps the canvas state as it found it, and fades by itself.
      ? () => callOut(bdLooks.popShape, setPop.pop, spark.x, spark.y, spark.s, d, d.c, setPop)
      : (ctx) => {
        ctx.globalAlpha = a;
        bdParticle(ctx, d, spark);
      };
    const out = (setPop ? BD_SPARK_REACH.set : BD_SPARK_REACH.look) * spark.s + 2;
    const rise = 0.7 * sr * d.t;
    const box = bdBoxOf(spark.x, spark.y - rise, spark.x, spark.y, out);
    // A firework's streak starts back towards its slot.
    bdBoxAdd(box, bdBoxOf(sx + (spark.x - sx) * 0.55, sy + (spark.y - sy) * 0.55, spark.x, spark.y, out));
    P.add(paint, `D${d.c},${d.ang},${d.t},${spark.x},${spark.y},${spark.s}`, box);
  }
}

// The worn bursts, one part: the looks draw them all at once.
function bdPartBursts(P) {
  const list = bdLooks.drawBursts ? callOut(bdLooks.bursts) : null;
  if (!Array.isArray(list) || !list.length) return;
  let first = true;
  for (const b of list) {
    const t = Math.max(0, Math.min(1, b.t));
    // A burst reaches its ring's radius R0 and, with its pieces and its word, up to 1.5 sr more.
    const r0 = sr * (1.4 + 3.2 * easeOut(t));
    const key = `B${b.type},${b.x},${b.y},${b.t},${b.c},${b.seed}`;
    const box = bdDiscBox(b.x, b.y, r0 + 1.5 * sr + 4);
    if (first) P.add(() => callOut(bdLooks.drawBursts), key, box);
    else P.more(key, box);
    first = false;
  }
}

// The aura's colours and shapes come from the worn look: it is one of the frame's looks (the
// epoch, draw.js); its frame time is what it shows. The board's own and the worn sets' auras
// reach at most 34 px beyond the core.
const BD_AURA_REACH = 34;

function bdDrawAura(ctx, t, cr) {
  if (bdLooks.drawSetAura && bdEqPart('aura')) {
    if (callOut(bdLooks.drawSetAura, t, cr) === true) return;
  }
  const aura = bdEq('aura');
  if (!aura) return;
  if (aura === 'aura_pulse') {
    for (let k = 0; k < 2; k++) {
      const p = (t * 0.6 + 0.5 * k) % 1;
      bdCircle(ctx, cx, cy, cr + 4 + 26 * p);
      ctx.strokeStyle = `rgba(255,122,69,${0.6 * (1 - p)})`;
      ctx.lineWidth = 2.2 * (1 - p) + 0.4;
      ctx.stroke();
    }
  } else if (aura === 'aura_comet') {
    for (let k = 0; k < 9; k++) {
      const a = t * 1.6 - k * 0.13;
      ctx.fillStyle = `rgba(61,155,240,${0.9 * (1 - k / 9)})`;
      bdCircle(ctx, cx + Math.sin(a) * (cr + 13), cy - Math.cos(a) * (cr + 13), 3.2 * (1 - k / 11));
      ctx.fill();
    }
  } else if (aura === 'aura_galaxy') {
    const cols = bdColorsInPlay();
    for (let arm = 0; arm < 2; arm++) {
      for (let k = 0; k < 7; k++) {
        const a = t * 0.8 + arm * Math.PI + 0.42 * k;
        const rad = cr + 5 + 3.4 * k;
        ctx.fillStyle = cols[(k + arm) % cols.length];
        ctx.globalAlpha = 0.9 - 0.08 * k;
        bdCircle(ctx, cx + Math.sin(a) * rad, cy - Math.cos(a) * rad, 2.6 - 0.2 * k);
        ctx.fill();
      }
    }
  } else {
    ctx.fillStyle = TH.gold;
    for (let k = 0; k < 3; k++) {
      const a = t * 0.6 + (k * TAU) / 3;
      bdCircle(ctx, cx + Math.sin(a) * (cr + 12), cy - Math.cos(a) * (cr + 12), 2.4);
      ctx.fill();
    }
  }
}

// The width of a text in a font, measured once.
const bdTextWidths = new Map();
let bdMeasureCtx = null;

function bdTextWidth(font, text) {
  const key = `${font}|${text}`;
  let w = bdTextWidths.get(key);
  if (w !== undefined) return w;
  if (!bdMeasureCtx) bdMeasureCtx = bdOffscreen(1, 1).getContext('2d');
  bdMeasureCtx.font = font;
  w = bdMeasureCtx.measureText(text).width;
  if (bdTextWidths.size > 256) bdTextWidths.clear();
  bdTextWidths.set(key, w);
  return w;
}

// The box of a text centred on (x, y) in a font of px pixels, with its outline's half width.
function bdTextBox(font, px, text, x, y, line) {
  return bdBoxOf(x, y, x, y, bdTextWidth(font, text) / 2 + line + 2, 0.75 * px + line + 2);
}

// The core: its kept disc, outline and aura, the record arc, and the figure in it (the full
// board's countdown, the puzzle's spheres left, or the stones planned) with its label.
function bdPartsCore(P, f) {
  const { t, plan } = f;
  const cr = R * 0.17;
  const core = bdCoreImage(cr);
  const X = Math.round((cx - core.side / 2) * dpr);
  const Y = Math.round((cy - core.side / 2) * dpr);
  const line = bdThemeLook() ? 'rgba(227,167,47,.7)' : TH.coreLine;
  const disc = [X, Y, X + core.img.width, Y + core.img.height];
  bdBoxAdd(disc, bdDiscBox(cx, cy, cr + 1));
  P.add((ctx, ox, oy) => {
    ctx.setTransform(1, 0, 0, 1, -ox, -oy);
    ctx.drawImage(core.img, X, Y);
    ctx.setTransform(dpr, 0, 0, dpr, -ox, -oy);
    bdCircle(ctx, cx, cy, cr);
    ctx.lineWidth = 1.5;
    ctx.strokeStyle = line;
    ctx.stroke();
  }, `o${X},${Y},${line}`, disc);
  if ((bdLooks.drawSetAura && bdEqPart('aura')) || bdEq('aura')) {
    P.add((ctx) => bdDrawAura(ctx, t, cr), `a${t}`, bdDiscBox(cx, cy, cr + BD_AURA_REACH));
  }

  const fc = bdFullCountdown();
  const startBest = bdStartBest;
  if (startBest > 0 && !fc) {
    const part = Math.min(1, Math.max(0, shown / startBest));
    const col = shown >= startBest ? TH.gold : 'rgba(227,167,47,.5)';
    if (part > 0) {
      P.add((ctx) => {
        bdArc(ctx, cx, cy, cr + 5, 0, part * TAU);
        ctx.lineWidth = 3;
        ctx.strokeStyle = col;
        ctx.stroke();
      }, `r${part},${col}`, bdDiscBox(cx, cy, cr + 6.5));
    }
  }
  let text;
  let label;
  let count;
  let color = plan.length ? TH.ink : TH.muted;
  if (fc) {
    const part = fc.left / fc.total;
    P.add((ctx) => {
      bdArc(ctx, cx, cy, cr + 5, 0, part * TAU);
      ctx.lineWidth = 4;
      ctx.strokeStyle = TH.bad;
      ctx.stroke();
    }, `q${part}`, bdDiscBox(cx, cy, cr + 7));
    count = Math.ceil(fc.left);
    text = String(count);
    label = 'saniye';
    color = TH.bad;
  } else if (bdMode().fixedQueue) {
    const left = Array.isArray(f.g.queue) ? f.g.queue.length : 0;
    count = left;
    text = String(left);
    label = 'küre';
    color = left ? TH.ink : TH.muted;
  } else {
    count = plan.length;
    text = plan.length ? `+${plan.length}` : '0';
    label = 'taş';
  }
  const sub = bdT(label, undefined, count);
  const big = Math.round(cr * 0.55);
  const small = Math.round(cr * 0.22);
  const fonts = [bdFont(800, big), bdFont(700, small)];
  const box = bdTextBox(fonts[0], big, text, cx, cy - cr * 0.08, 0);
  bdBoxAdd(box, bdTextBox(fonts[1], small, sub, cx, cy + cr * 0.42, 0));
  P.add((ctx) => {
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillStyle = color;
    ctx.font = fonts[0];
    ctx.fillText(text, cx, cy - cr * 0.08);
    ctx.fillStyle = TH.muted;
    ctx.font = fonts[1];
    ctx.fillText(sub, cx, cy + cr * 0.42);
  }, `T${text},${color},${sub}`, box);
}

// Stones flying out from the centre to their slots.
function bdPartsFlyers(P) {
  for (const fl of flyers) {
    if (fl.done || !(fl.t > 0)) continue;
    const e = easeOut(Math.min(1, fl.t));
    const p = slotPos(fl.r, fl.i);
    const c = fl.c === undefined ? bdStoneValue() : fl.c;
    const x = cx + (p[0] - cx) * e;
    const y = cy + (p[1] - cy) * e;
    const s = 0.55 + 0.45 * e;
    P.add(() => drawSprite(c, x, y, s), `Y${c},${x},${y},${s}`, bdDiscBox(x, y, (spriteSize * s) / 2));
  }
}

function bdPartsPops(P) {
  for (const p of pops) {
    if (p.t < 0) continue;
    const t = Math.min(1, p.t);
    const { x, text, sub, strong } = p;
    const y = p.y - R * 0.12 * easeOut(t);
    const a = Math.max(0, t < 0.15 ? t / 0.15 : 1 - (t - 0.15) / 0.85);
    const grow = t < 0.15 ? 0.8 + 0.2 * (t / 0.15) : 1;
    const big = Math.round(sr * (strong ? 1.1 : 0.92) * grow);
    const small = Math.round(sr * 0.6);
    const fonts = [bdFont(800, big), bdFont(800, small)];
    const box = bdTextBox(fonts[0], big, text, x, y, 2.5);
    if (sub) bdBoxAdd(box, bdTextBox(fonts[1], small, sub, x, y + sr * 0.95, 0));
    P.add((ctx) => {
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.lineJoin = 'round';
      ctx.globalAlpha = a;
      ctx.font = fonts[0];
      ctx.lineWidth = 5;
      ctx.strokeStyle = TH.paper;
      ctx.strokeText(text, x, y);
      ctx.fillStyle = strong ? TH.accent : TH.ink;
      ctx.fillText(text, x, y);
      if (sub) {
        ctx.font = fonts[1];
        ctx.fillStyle = TH.ink;
        ctx.fillText(sub, x, y + sr * 0.95);
      }
    }, `P${text},${sub},${x},${y},${a},${big},${strong}`, box);
  }
}

function bdPartsConfetti(P) {
  for (const c of confetti) {
    const a = Math.max(0, Math.min(1, 2 * c.life));
    const { x, y, ph, s } = c;
    const col = c.c;
    P.add((ctx) => {
      ctx.globalAlpha = a;
      ctx.fillStyle = col;
      ctx.translate(x, y);
      ctx.rotate(ph);
      ctx.fillRect(-s / 2, -s / 4, s, s / 2);
    }, `Q${col},${x},${y},${ph},${s},${a}`, bdDiscBox(x, y, s * 0.56));
  }
}

// The tutorial's marks: what they show is theirs to know, so each frame of them is new, over the
// whole board.
let bdOverlayFrames = 0;

function bdPartOverlay(P, t) {
  if (!bdOverlay) return;
  const paint = bdOverlay;
  P.add(() => callOut(paint, t), `O${++bdOverlayFrames}`, null);
}
