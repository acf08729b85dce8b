// The parts of the board that hold still between frames, which the kept pictures (pictures.js)
// are painted from: the backdrop (the canvas colour, or none under glass), the board disc (the
// glass disc or the worn background with its decoration and stars), the rings in their look at a
// glow each, the rainbow of moving rings, and the parts (draw.js) of the links, spheres, slot dots
// and landing plan.

// The backdrop alone, at device pixels: what the canvas shows without a round. The glass theme
// paints none: the page's backdrop shows through, which holds the glows of the board too
// (blobs.js), so that board and page are one picture.
function bdPaintBackdrop(x, glass, box) {
  const [x0, y0, x1, y1] = box;
  if (glass) x.clearRect(x0, y0, x1 - x0, y1 - y0);
  else {
    x.fillStyle = CANVAS_BG;
    x.fillRect(x0, y0, x1 - x0, y1 - y0);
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
// at the stroke's opacity, then the stroke without a shadow. Rings whose colours turn are, by
// moving: "cut" out of the picture, left "out" of it, or stroked "live" at the frame time t.
function bdDrawRings(ctx, glows, moving, t) {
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
      if (moving === 'out') {
        ctx.restore();
        continue;
      }
      // Cut out at the stroke's opacity: its colours are filled in under the picture per frame
      // (bdFillCutRings), which gives the stroke over what lies under it.
      ctx.lineWidth = 2.6;
      ctx.globalAlpha = 0.55 + 0.35 * glow;
      if (moving === 'live') ctx.strokeStyle = bdRainbow(ctx, t, rr, 1);
      else {
        ctx.globalCompositeOperation = 'destination-out';
        ctx.strokeStyle = '#000000';
      }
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

// The links, a part each: an arc along the ring to the next slot of the same colour, and in
// "cross" mode a line to the slot of the next ring outwards. They overlap only at the slot centres,
// which the spheres cover.
function bdPartsLinks(P, f) {
  const { g, n } = f;
  const cols = bdColors();
  const stone = bdStoneValue();
  const cross = g.cfg && g.cfg.mode === 'cross';
  const lw = Math.max(2, sr * 0.28);
  const span = step - 0.04;
  const link = (col, path) => (ctx) => {
    ctx.lineCap = 'round';
    ctx.lineWidth = lw;
    ctx.beginPath();
    path(ctx);
    ctx.strokeStyle = col;
    ctx.stroke();
  };
  for (let c = 0; c < cols.length; c++) {
    if (c === stone) continue;
    const col = rgba(cols[c], 0.55);
    for (let r = 0; r < 3; r++) {
      const rr = R * RF[r];
      const rot = bdRot(r);
      // Every point of an arc lies within its chord to the middle of the arc.
      const reach = 2 * rr * Math.sin(span / 4) + lw / 2;
      for (let i = 0; i < n; i++) {
        if (cellColor(r, i) !== c) continue;
        if (cellColor(r, (i + 1) % n) === c) {
          const a0 = i * step + rot + 0.02 - Math.PI / 2;
          const am = a0 + span / 2;
          P.add(link(col, (ctx) => {
            ctx.moveTo(cx + rr * Math.cos(a0), cy + rr * Math.sin(a0));
            ctx.arc(cx, cy, rr, a0, a0 + step - 0.04);
          }), `l${c},${r},${a0}`, bdDiscBox(cx + rr * Math.cos(am), cy + rr * Math.sin(am), reach));
        }
        if (cross && r < 2) {
          const j = bdMod(i + g.offs[r] - g.offs[r + 1], n);
          if (cellColor(r + 1, j) === c) {
            const p = slotPos(r, i);
            const q = slotPos(r + 1, j);
            P.add(link(col, (ctx) => {
              ctx.moveTo(p[0], p[1]);
              ctx.lineTo(q[0], q[1]);
            }), `x${c},${p},${q}`, bdBoxOf(p[0], p[1], q[0], q[1], lw / 2));
          }
        }
      }
    }
  }
}

// The spheres and slot dots, a part each, and the landing plan's circles.
function bdPartsSlots(P, f) {
  const { n, plan, fading } = f;
  const dotR = Math.max(2.2, sr * 0.17);
  // A sphere at rest is copied pixel for pixel onto whole device pixels, as drawSprite copies it.
  const half = (spriteSize * dpr) / 2;
  for (let r = 0; r < 3; r++) {
    const sc = scale[r] || [];
    for (let i = 0; i < n; i++) {
      const c = cellColor(r, i);
      const [x, y] = slotPos(r, i);
      const s = c === -1 || sc[i] === undefined ? 1 : Math.max(0, Math.min(1, sc[i]));
      const img = c !== -1 && s === 1 ? bdSpriteOf(c) : null;
      if (img) {
        const X = Math.round(dpr * x - half);
        const Y = Math.round(dpr * y - half);
        P.add((ctx, ox, oy, box) => {
          ctx.setTransform(1, 0, 0, 1, -ox, -oy);
          bdCopyIn(ctx, img, X, Y, box);
        }, `s${c},${X},${Y}`, [X, Y, X + img.width, Y + img.height], true);
      } else if (c === -1) {
        if (fading.has(r * 100 + i)) continue;
        P.add((ctx) => {
          ctx.fillStyle = TH.slot;
          bdCircle(ctx, x, y, dotR);
          ctx.fill();
        }, `d${x},${y}`, bdDiscBox(x, y, dotR));
      } else {
        const k = 0.7 + 0.3 * settleEase(s);
        P.add(() => drawSprite(c, x, y, k), `g${c},${x},${y},${k}`, bdDiscBox(x, y, (spriteSize * k) / 2));
      }
    }
  }
  for (const e of plan) {
    const [x, y] = slotPos(e.r, e.i);
    P.add((ctx) => {
      ctx.setLineDash([3, 4]);
      ctx.lineWidth = 1.6;
      ctx.strokeStyle = TH.ghost;
      bdCircle(ctx, x, y, sr * 0.92);
      ctx.stroke();
    }, `p${x},${y}`, bdDiscBox(x, y, sr * 0.92 + 0.8));
  }
}
