// The parts of the board painted on every frame they show, over the kept pictures: the hover
// preview, the puzzle hint, the keyboard ring, the clears (fades, waves and the sparks in the
// worn pop look), the core with its aura, record arc, countdown and figures, the flying stones,
// the score pops and the confetti. Each takes the frame f that draw.js describes, or what it
// needs of it.

// The current sphere, faint, over the empty slot under the mouse.
function bdDrawHover(ctx, f) {
  if (!f.hover) return;
  const p = slotPos(f.hover.r, f.hover.i);
  drawSprite(f.q0, p[0], p[1], 0.92, 0.38);
}

// A pulsing ring on the puzzle's hint slot for 4 s, while the slot stays empty.
function bdDrawHint(ctx, f) {
  const hint = f.hint;
  if (!hint) return;
  const age = f.nowMs - hint.at;
  const ring = f.g.rings[hint.r];
  if (age >= 4000 || !ring || ring.slots[hint.i] !== -1) bdClearHint();
  else if (age >= 0) {
    const k = (Math.sin(age / 160) + 1) / 2;
    const p = slotPos(hint.r, hint.i);
    ctx.save();
    ctx.globalAlpha = Math.min(1, (4000 - age) / 400) * (0.55 + 0.45 * k);
    ctx.lineWidth = 3 + 2 * k;
    ctx.strokeStyle = '#e3a72f';
    bdCircle(ctx, p[0], p[1], sr * (1.05 + 0.35 * k));
    ctx.stroke();
    ctx.restore();
  }
}

// The band along the ring the arrow keys turn, fading out 2.6 s after the last key.
function bdDrawKeyRing(ctx, f) {
  if (!(f.kbAge < 2600)) return;
  ctx.save();
  ctx.globalAlpha = Math.min(1, (2600 - f.kbAge) / 500) * 0.16;
  ctx.lineWidth = Math.max(8, R * 0.14);
  ctx.strokeStyle = boardDark ? '#FFFFFF' : '#292B30';
  bdCircle(ctx, cx, cy, R * RF[kbRing]);
  ctx.stroke();
  ctx.restore();
}

// The slot Enter or Space fills, while the keyboard is in use: a ring around it with the current
// sphere faint inside, or a broken ring when the slot is taken (the key is refused there). It
// fades with the ring's band.
function bdDrawKeySlot(ctx, f) {
  const s = f.keySlot;
  if (!s || !(f.kbAge < 2600)) return;
  const ring = f.g.rings[s.r];
  if (!ring) return;
  const p = slotPos(s.r, s.i);
  const free = ring.slots[s.i] === -1 && cellColor(s.r, s.i) === -1;
  const fade = Math.min(1, (2600 - f.kbAge) / 500);
  if (free && f.q0 !== undefined) drawSprite(f.q0, p[0], p[1], 0.92, 0.38 * fade);
  ctx.save();
  ctx.globalAlpha = fade * 0.9;
  ctx.lineWidth = Math.max(2, sr * 0.16);
  ctx.strokeStyle = boardDark ? '#FFFFFF' : '#292B30';
  if (!free) ctx.setLineDash([sr * 0.28, sr * 0.22]);
  bdCircle(ctx, p[0], p[1], sr * 1.22);
  ctx.stroke();
  ctx.restore();
}

function bdFadeK(f) {
  return Math.min(1, Math.max(0, f.t - 4.5 * (f.delay || 0)));
}

// One spark of a clear, in the equipped pop look: spark holds where it is (x, y), its size s, the
// slot it flies from (sx, sy) and the look.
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
      ctx.save();
      ctx.translate(px, py);
      ctx.rotate(d.ang + d.t * 6);
      ctx.fillStyle = c;
      ctx.fillRect(-1.4 * s, -0.7 * s, 2.8 * s, 1.4 * s);
      ctx.restore();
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

// One record for every spark of a frame, filled in per spark.
const bdSpark = { x: 0, y: 0, s: 0, sx: 0, sy: 0, look: null };

// Fades, then waves, then the sparks, in the worn set's shape or the pop look.
function bdDrawClears(ctx) {
  for (const f of fades) {
    const k = bdFadeK(f);
    const p = slotPos(f.r, f.i);
    drawSprite(f.c, p[0], p[1], 1 - 0.75 * easeOut(k), 1 - k);
  }
  ctx.save();
  for (const w of waves) {
    if (w.t < 0) continue;
    const p = slotPos(w.r, w.i);
    ctx.globalAlpha = Math.max(0, 0.55 * (1 - w.t));
    bdCircle(ctx, p[0], p[1], sr * (0.9 + 1.1 * easeOut(w.t)));
    ctx.strokeStyle = w.c;
    ctx.lineWidth = 2 * (1 - w.t) + 0.5;
    ctx.stroke();
  }
  const setPop = bdEqPart('pop');
  const spark = bdSpark;
  spark.look = bdEq('pop');
  for (const d of dots) {
    if (d.t < 0) continue;
    const p = slotPos(d.r, d.i);
    const dist = sr * (0.8 + 1.6 * easeOut(d.t) * d.sp);
    spark.x = p[0] + Math.sin(d.ang) * dist;
    spark.y = p[1] - Math.cos(d.ang) * dist;
    spark.s = 0.11 * sr * (1 - d.t / 2);
    spark.sx = p[0];
    spark.sy = p[1];
    ctx.globalAlpha = Math.max(0, 0.9 * (1 - d.t));
    if (setPop && bdLooks.popShape) {
      // The shape keeps the canvas state as it found it.
      ctx.globalAlpha = 1;
      callOut(bdLooks.popShape, setPop.pop, spark.x, spark.y, spark.s, d, d.c, setPop);
    } else {
      bdParticle(ctx, d, spark);
    }
  }
  ctx.restore();
}

function bdDrawAura(ctx, t, cr) {
  if (bdLooks.drawSetAura && bdEqPart('aura')) {
    if (callOut(bdLooks.drawSetAura, t, cr) === true) return;
  }
  const aura = bdEq('aura');
  if (!aura) return;
  ctx.save();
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
  ctx.restore();
}

// The core: its kept disc, outline and aura, the record arc, and the figure in it (the full
// board's countdown, the puzzle's spheres left, or the stones planned) with its label.
function bdDrawCore(ctx, t, plan) {
  const cr = R * 0.17;
  const core = bdCoreImage(cr);
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.drawImage(core.img, Math.round((cx - core.side / 2) * dpr), Math.round((cy - core.side / 2) * dpr));
  ctx.restore();
  bdCircle(ctx, cx, cy, cr);
  ctx.lineWidth = 1.5;
  ctx.strokeStyle = bdThemeLook() ? 'rgba(227,167,47,.7)' : TH.coreLine;
  ctx.stroke();
  bdDrawAura(ctx, t, cr);

  const fc = bdFullCountdown();
  const startBest = bdStartBest;
  if (startBest > 0 && !fc) {
    const f = Math.min(1, Math.max(0, shown / startBest));
    if (f > 0) {
      bdArc(ctx, cx, cy, cr + 5, 0, f * TAU);
      ctx.lineWidth = 3;
      ctx.strokeStyle = shown >= startBest ? TH.gold : 'rgba(227,167,47,.5)';
      ctx.stroke();
    }
  }
  let text;
  let label;
  let count;
  let color = plan.length ? TH.ink : TH.muted;
  if (fc) {
    bdArc(ctx, cx, cy, cr + 5, 0, (fc.left / fc.total) * TAU);
    ctx.lineWidth = 4;
    ctx.strokeStyle = TH.bad;
    ctx.stroke();
    count = Math.ceil(fc.left);
    text = String(count);
    label = 'saniye';
    color = TH.bad;
  } else if (bdMode().fixedQueue) {
    const g = bdG();
    const left = g && Array.isArray(g.queue) ? g.queue.length : 0;
    count = left;
    text = String(left);
    label = 'küre';
    color = left ? TH.ink : TH.muted;
  } else {
    count = plan.length;
    text = plan.length ? `+${plan.length}` : '0';
    label = 'taş';
  }
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillStyle = color;
  ctx.font = bdFont(800, Math.round(cr * 0.55));
  ctx.fillText(text, cx, cy - cr * 0.08);
  ctx.fillStyle = TH.muted;
  ctx.font = bdFont(700, Math.round(cr * 0.22));
  ctx.fillText(bdT(label, undefined, count), cx, cy + cr * 0.42);
}

// Stones flying out from the centre to their slots.
function bdDrawFlyers() {
  for (const f of flyers) {
    if (f.done || !(f.t > 0)) continue;
    const e = easeOut(Math.min(1, f.t));
    const p = slotPos(f.r, f.i);
    drawSprite(f.c === undefined ? bdStoneValue() : f.c, cx + (p[0] - cx) * e, cy + (p[1] - cy) * e, 0.55 + 0.45 * e);
  }
}

function bdDrawPops(ctx) {
  ctx.save();
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.lineJoin = 'round';
  for (const p of pops) {
    if (p.t < 0) continue;
    const t = Math.min(1, p.t);
    const y = p.y - R * 0.12 * easeOut(t);
    ctx.globalAlpha = Math.max(0, t < 0.15 ? t / 0.15 : 1 - (t - 0.15) / 0.85);
    const grow = t < 0.15 ? 0.8 + 0.2 * (t / 0.15) : 1;
    ctx.font = bdFont(800, Math.round(sr * (p.strong ? 1.1 : 0.92) * grow));
    ctx.lineWidth = 5;
    ctx.strokeStyle = TH.paper;
    ctx.strokeText(p.text, p.x, y);
    ctx.fillStyle = p.strong ? TH.accent : TH.ink;
    ctx.fillText(p.text, p.x, y);
    if (p.sub) {
      ctx.font = bdFont(800, Math.round(sr * 0.6));
      ctx.fillStyle = TH.ink;
      ctx.fillText(p.sub, p.x, y + sr * 0.95);
    }
  }
  ctx.restore();
}

function bdDrawConfetti(ctx) {
  if (!confetti.length) return;
  ctx.save();
  for (const c of confetti) {
    ctx.globalAlpha = Math.max(0, Math.min(1, 2 * c.life));
    ctx.fillStyle = c.c;
    ctx.save();
    ctx.translate(c.x, c.y);
    ctx.rotate(c.ph);
    ctx.fillRect(-c.s / 2, -c.s / 4, c.s, c.s / 2);
    ctx.restore();
  }
  ctx.restore();
}
