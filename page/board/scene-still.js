// The parts of the board that hold still between frames, which the kept pictures (pictures.js)
// are painted from: the backdrop (the glass theme's or the canvas colour), the board disc (the
// glass disc or the worn background with its decoration and stars), the rings in their look at a
// glow each, the rainbow of moving rings, and the links, spheres, slot dots and landing plan.

// The glass backdrop at device pixels: a fill of "#0b0e14" and three soft glows placed in
// viewport coordinates, shifted by the canvas's top edge.
function bdPaintGlass(x, w, h) {
  const top = bdTop;
  const vw = window.innerWidth || W;
  const vh = window.innerHeight || H;
  x.fillStyle = '#0b0e14';
  x.fillRect(0, 0, w, h);
  const glow = (gx, gy, rx, ry, col) => {
    x.save();
    x.translate(gx * dpr, (gy - top) * dpr);
    x.scale(1, ry / rx);
    const g = x.createRadialGradient(0, 0, 0, 0, 0, rx * dpr);
    g.addColorStop(0, col);
    g.addColorStop(1, 'rgba(0,0,0,0)');
    x.fillStyle = g;
    x.fillRect(-rx * dpr, -rx * dpr, 2 * rx * dpr, 2 * rx * dpr);
    x.restore();
  };
  // The page's own backdrop: a blue-grey radial gradient from the top middle (120 % × 80 %).
  glow(vw * 0.5, 0, vw * 1.2, vh * 0.8, 'rgba(27,33,48,1)');
  glow(0, vh * 0.45, vw * 0.55, vh * 0.35, 'rgba(110,70,200,.22)');
  glow(vw, vh * 0.85, vw * 0.6, vh * 0.35, 'rgba(255,130,70,.16)');
}

function bdGlassKey() {
  return `${Math.round(bdTop)}|${window.innerWidth || W}x${window.innerHeight || H}`;
}

// The backdrop alone, at device pixels: what the canvas shows without a round.
function bdPaintBackdrop(x, glass, w, h) {
  if (glass) bdPaintGlass(x, w, h);
  else {
    x.fillStyle = CANVAS_BG;
    x.fillRect(0, 0, w, h);
  }
}

// The faint disc of the glass look without a board look, in CSS pixels.
function bdPaintGlassDisc(x) {
  const rr = R * 1.04;
  const lg = x.createLinearGradient(cx - rr, cy - rr, cx + rr, cy + rr);
  lg.addColorStop(0, 'rgba(255,255,255,.075)');
  lg.addColorStop(1, 'rgba(255,255,255,.025)');
  bdCircle(x, cx, cy, rr);
  x.fillStyle = lg;
  x.fill();
  x.lineWidth = 1;
  x.strokeStyle = 'rgba(255,255,255,.12)';
  x.stroke();
}

// The equipped background, in CSS pixels: gradient disc, its decoration and, for some, a field of
// faint stars.
function bdPaintBoard(x, look) {
  const rr = R * 1.04;
  const bg = Array.isArray(look.bg) ? look.bg : ['#FFFFFF', '#EEEEEE'];
  const g = x.createRadialGradient(cx - rr * 0.35, cy - rr * 0.35, rr * 0.05, cx, cy, rr);
  g.addColorStop(0, bg[0] || '#FFFFFF');
  g.addColorStop(1, bg[1] || bg[0] || '#EEEEEE');
  x.save();
  x.shadowColor = 'rgba(41,43,48,.18)';
  x.shadowBlur = 18 * dpr;
  x.shadowOffsetY = 6 * dpr;
  bdCircle(x, cx, cy, rr);
  x.fillStyle = g;
  x.fill();
  x.restore();
  if (look.deco && bdLooks.drawBoardDeco) {
    x.save();
    callOut(bdLooks.drawBoardDeco, x, look.deco, rr, !!look.dark, cx, cy);
    x.restore();
  }
  if (look.deco === 'nebula' || look.deco === 'grid' || look.deco === 'bats') {
    let v = 7;
    const next = () => {
      v = (v * 9301 + 49297) % 233280;
      return v;
    };
    x.fillStyle = '#FFFFFF';
    for (let i = 0; i < 46; i++) {
      const ang = (next() / 233280) * TAU;
      const dist = Math.sqrt(next() / 233280) * 0.98 * rr;
      x.globalAlpha = 0.25 + (i % 5) * 0.12;
      bdCircle(x, cx + Math.sin(ang) * dist, cy - Math.cos(ang) * dist, i % 7 === 0 ? 1.4 : 0.8);
      x.fill();
    }
    x.globalAlpha = 1;
  }
}

// The rainbow of a ring of radius rr: a conic gradient through the colours in play turning with
// t × 0.25, or a linear one across the ring where conic gradients are missing. k scales the
// coordinates (the device pixels of a fill under a plain transform).
function bdRainbow(ctx, t, rr, k) {
  const cols = bdColorsInPlay();
  let g;
  if (typeof ctx.createConicGradient === 'function') {
    g = ctx.createConicGradient(t * 0.25, cx * k, cy * k);
    cols.forEach((c, j) => g.addColorStop(j / cols.length, c));
    g.addColorStop(1, cols[0]);
  } else {
    g = ctx.createLinearGradient((cx - rr) * k, cy * k, (cx + rr) * k, cy * k);
    cols.forEach((c, j) => g.addColorStop(cols.length > 1 ? j / (cols.length - 1) : 0, c));
  }
  return g;
}

// The rings at the given glow of each (0 to 1). A blurred stroke is its shadow's picture copied
// at the stroke's opacity, then the stroke without a shadow.
function bdDrawRings(ctx, glows) {
  const ringLook = bdEq('ring');
  const themeLook = bdThemeLook();
  const glassRing = bdGlass() && !themeLook && !ringLook;
  for (let r = 0; r < 3; r++) {
    const glow = glows ? glows[r] : bdGlowStep(bdView(r) ? bdView(r).glow : 0);
    const rr = R * RF[r];
    if (callOut(bdLooks.ringStyle, r, glow) === true) continue;
    ctx.save();
    if (glassRing) {
      bdCircle(ctx, cx, cy, rr);
      ctx.lineWidth = 10;
      ctx.strokeStyle = `rgba(255,255,255,${0.035 + 0.04 * glow})`;
      ctx.stroke();
      const line = 0.5 + 0.35 * glow;
      bdDrawShadow(ctx, bdRingShadow(rr, 2, 8, '120,170,255'), (0.45 + 0.3 * glow) * line);
      bdCircle(ctx, cx, cy, rr);
      ctx.lineWidth = 2;
      ctx.strokeStyle = `rgba(210,228,255,${line})`;
      ctx.stroke();
      ctx.lineWidth = 1;
      bdCircle(ctx, cx, cy, rr + 5.5);
      ctx.strokeStyle = `rgba(255,255,255,${0.06 + 0.05 * glow})`;
      ctx.stroke();
      bdCircle(ctx, cx, cy, rr - 5.5);
      ctx.strokeStyle = `rgba(0,0,0,${0.3 + 0.1 * glow})`;
      ctx.stroke();
      ctx.restore();
      continue;
    }
    let rgb = boardDark ? '255,255,255' : '41,43,48';
    let a = (boardDark ? 0.22 : 0.13) + 0.2 * glow;
    if (themeLook) {
      rgb = '227,167,47';
      a = 0.45 + 0.35 * glow;
    }
    ctx.lineWidth = 2;
    let radii = [rr];
    if (ringLook === 'ring_dotted') {
      ctx.lineWidth = 2.4;
      ctx.setLineDash([1.5, 6]);
      ctx.lineCap = 'round';
    } else if (ringLook === 'ring_double') {
      ctx.lineWidth = 1.3;
      radii = [rr - 3, rr + 3];
    } else if (ringLook === 'ring_beads') {
      ctx.lineWidth = 5;
      ctx.setLineDash([0.1, 11]);
      ctx.lineCap = 'round';
      a = 0.2 + 0.2 * glow;
    } else if (ringLook === 'ring_glow') {
      rgb = '61,155,240';
      a = 0.5 + 0.3 * glow;
      bdDrawShadow(ctx, bdRingShadow(rr, 2, 9, rgb), 0.8 * a);
    } else if (ringLook === 'ring_dash') {
      ctx.setLineDash([10, 7]);
      ctx.lineCap = 'round';
    }
    if (ringLook === 'ring_rainbow') {
      // Cut out at the stroke's opacity: its colours are filled in under the picture per frame
      // (bdFillCutRings), which gives the stroke over what lies under it.
      ctx.lineWidth = 2.6;
      ctx.globalCompositeOperation = 'destination-out';
      ctx.strokeStyle = '#000000';
      ctx.globalAlpha = 0.55 + 0.35 * glow;
    } else {
      ctx.strokeStyle = `rgba(${rgb},${a})`;
    }
    for (const rad of radii) {
      bdCircle(ctx, cx, cy, rad);
      ctx.stroke();
    }
    ctx.restore();
  }
}

// Links of one colour go into one path and one stroke. They overlap only at the slot centres,
// which the spheres cover.
function bdDrawLinks(ctx, g, n) {
  const cols = bdColors();
  const stone = bdStoneValue();
  const cross = g.cfg && g.cfg.mode === 'cross';
  ctx.save();
  ctx.lineCap = 'round';
  ctx.lineWidth = Math.max(2, sr * 0.28);
  for (let c = 0; c < cols.length; c++) {
    let any = false;
    for (let r = 0; r < 3; r++) {
      const rr = R * RF[r];
      const rot = bdRot(r);
      for (let i = 0; i < n; i++) {
        if (cellColor(r, i) !== c || c === stone) continue;
        if (cellColor(r, (i + 1) % n) === c) {
          if (!any) ctx.beginPath();
          any = true;
          const a0 = i * step + rot + 0.02 - Math.PI / 2;
          ctx.moveTo(cx + rr * Math.cos(a0), cy + rr * Math.sin(a0));
          ctx.arc(cx, cy, rr, a0, a0 + step - 0.04);
        }
        if (cross && r < 2) {
          const j = bdMod(i + g.offs[r] - g.offs[r + 1], n);
          if (cellColor(r + 1, j) === c) {
            if (!any) ctx.beginPath();
            any = true;
            const p = slotPos(r, i);
            const q = slotPos(r + 1, j);
            ctx.moveTo(p[0], p[1]);
            ctx.lineTo(q[0], q[1]);
          }
        }
      }
    }
    if (any) {
      ctx.strokeStyle = rgba(cols[c], 0.55);
      ctx.stroke();
    }
  }
  ctx.restore();
}

// The links, the spheres and slot dots, and the landing plan of the frame f (draw.js); (ox, oy)
// is the device pixel of the board canvas at the context's origin.
function bdDrawSlots(ctx, f, ox = 0, oy = 0) {
  const { g, n, plan, fading } = f;
  bdDrawLinks(ctx, g, n);
  ctx.fillStyle = TH.slot;
  const dotR = Math.max(2.2, sr * 0.17);
  // Spheres at rest are copied as drawSprite copies them, onto whole device pixels, but under one
  // plain transform for the run of them: a change of transform costs about what a copy does.
  const half = (spriteSize * dpr) / 2;
  let plain = false;
  for (let r = 0; r < 3; r++) {
    const sc = scale[r] || [];
    for (let i = 0; i < n; i++) {
      const c = cellColor(r, i);
      const p = slotPos(r, i);
      const s = c === -1 || sc[i] === undefined ? 1 : Math.max(0, Math.min(1, sc[i]));
      const img = c !== -1 && s === 1 ? bdSpriteOf(c) : null;
      if (img) {
        if (!plain) ctx.setTransform(1, 0, 0, 1, -ox, -oy);
        plain = true;
        ctx.drawImage(img, Math.round(dpr * p[0] - half), Math.round(dpr * p[1] - half));
        continue;
      }
      if (plain) ctx.setTransform(dpr, 0, 0, dpr, -ox, -oy);
      plain = false;
      if (c === -1) {
        if (fading.has(r * 100 + i)) continue;
        ctx.fillStyle = TH.slot;
        bdCircle(ctx, p[0], p[1], dotR);
        ctx.fill();
      } else {
        drawSprite(c, p[0], p[1], 0.7 + 0.3 * settleEase(s));
      }
    }
  }
  if (plain) ctx.setTransform(dpr, 0, 0, dpr, -ox, -oy);
  if (plan.length) {
    ctx.save();
    ctx.setLineDash([3, 4]);
    ctx.lineWidth = 1.6;
    ctx.strokeStyle = TH.ghost;
    for (const e of plan) {
      const p = slotPos(e.r, e.i);
      bdCircle(ctx, p[0], p[1], sr * 0.92);
      ctx.stroke();
    }
    ctx.restore();
  }
}
