// One frame of the board, painted in a fixed order. Images are copied at device pixels; everything
// else is drawn in CSS pixels under the pixel-ratio scale.

function bdFont(weight, px) {
  return `${weight} ${px}px ${TH.font}`;
}

function bdCircle(ctx, x, y, rad) {
  ctx.beginPath();
  ctx.arc(x, y, Math.max(0, rad), 0, TAU);
}

// Angles here run clockwise from 12 o'clock; the canvas counts from 3 o'clock.
function bdArc(ctx, x, y, rad, from, to) {
  ctx.beginPath();
  ctx.arc(x, y, Math.max(0, rad), from - Math.PI / 2, to - Math.PI / 2);
}

function bdLookId() {
  const b = typeof BOARD !== 'undefined' ? BOARD : null;
  if (b && b.id) return String(b.id);
  return typeof palId === 'string' ? palId : '';
}

function bdOffscreen(w, h, opaque) {
  const c = document.createElement('canvas');
  c.width = Math.max(1, Math.round(w));
  c.height = Math.max(1, Math.round(h));
  if (opaque) c.getContext('2d', { alpha: false });
  return c;
}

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
  if (look.deco && typeof drawBoardDeco === 'function') {
    x.save();
    bdTry(drawBoardDeco, x, look.deco, rr, !!look.dark, cx, cy);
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

// Runs fn with the board's hooks painting on x instead of the board canvas.
function bdPaintInto(x, fn) {
  const prev = bdTarget;
  bdTarget = x;
  try {
    return fn();
  } finally {
    bdTarget = prev;
  }
}

// The background and the board disc: they change only with the size, the theme or the look.
function bdUnderBase(glass, look, key) {
  if (underBase && underBase.key === key) return underBase;
  const img = bdOffscreen(W * dpr, H * dpr, true);
  const x = img.getContext('2d', { alpha: false });
  if (glass) bdPaintGlass(x, img.width, img.height);
  else {
    x.fillStyle = CANVAS_BG;
    x.fillRect(0, 0, img.width, img.height);
  }
  x.setTransform(dpr, 0, 0, dpr, 0, 0);
  if (look) bdPaintBoard(x, look);
  else if (glass) bdPaintGlassDisc(x);
  underBase = { key, img };
  return underBase;
}

// A dragged ring's glow is drawn in steps of 1/64, so the picture under the spheres is painted
// again when a step changes rather than on every frame of the easing.
function bdGlowStep(glow) {
  return glow > 0 ? Math.min(1, Math.round(glow * 64) / 64) : 0;
}

// Everything that decides how the rings look, but their glow.
function bdRingKey(glass) {
  const set = bdEqPart('ring');
  return `${glass ? 'g' : ''}${boardDark ? 'd' : ''}|${bdEq('ring') || ''}|${bdThemeLook() ? 't' : ''}|${set && set.id ? set.id : ''}|${R}`;
}

// Rings whose colours turn with the frame time are cut out of the pictures, which then hold from
// frame to frame, and their colours are filled in under the picture on every frame.
function bdRingsMove() {
  return bdEq('ring') === 'ring_rainbow' && !bdEqPart('ring');
}

// The background and the board disc with the rings at the given glows over them (cut out of it
// when they move), painted into img, or into a new picture when img is missing or of another
// size. A picture with rings cut out is not opaque, and img is one of its kind.
function bdRingsOver(img, base, glows, cut) {
  const same = img && img.width === base.img.width && img.height === base.img.height;
  const out = same ? img : bdOffscreen(base.img.width, base.img.height, !cut);
  const x = out.getContext('2d', { alpha: !!cut });
  x.setTransform(1, 0, 0, 1, 0, 0);
  x.globalAlpha = 1;
  if (cut && same) x.clearRect(0, 0, out.width, out.height);
  x.drawImage(base.img, 0, 0);
  x.setTransform(dpr, 0, 0, dpr, 0, 0);
  x.save();
  bdPaintInto(x, () => bdDrawRings(x, glows));
  x.restore();
  return out;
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

// Per ring, rows of whole device pixels 8 high that cover its rainbow stroke (width 2.6) and the
// pixels its edges touch. Filled with a gradient they shade in long runs: along the stroke's own
// anti-aliased edges a gradient is shaded a few pixels at a time, which cost about twice the
// fill of these rows.
function bdCutRows() {
  const key = `${cx},${cy},${R}@${dpr}`;
  if (cutRows && cutRows.key === key) return cutRows.paths;
  const ox = cx * dpr;
  const oy = cy * dpr;
  const paths = RF.map((f) => {
    const p = new Path2D();
    const ro = (R * f + 1.3) * dpr + 2;
    const ri = Math.max(0, (R * f - 1.3) * dpr - 2);
    for (let y = Math.floor(oy - ro); y < oy + ro; y += 8) {
      const near = y <= oy && y + 8 >= oy ? 0 : Math.min(Math.abs(y - oy), Math.abs(y + 8 - oy));
      const far = Math.max(Math.abs(y - oy), Math.abs(y + 8 - oy));
      if (near >= ro) continue;
      const wo = Math.sqrt(ro * ro - near * near);
      const wi = far < ri ? Math.sqrt(ri * ri - far * far) : 0;
      const x0 = Math.floor(ox - wo);
      const x1 = Math.ceil(ox + wo);
      const i0 = Math.ceil(ox - wi);
      const i1 = Math.floor(ox + wi);
      if (i1 - i0 < 2) p.rect(x0, y, x1 - x0, 8);
      else {
        p.rect(x0, y, i0 - x0, 8);
        p.rect(i1, y, x1 - i1, 8);
      }
    }
    return p;
  });
  cutRows = { key, paths };
  return paths;
}

// The colours of the rings cut out of the picture, filled in before the picture is laid over them.
function bdFillCutRings(ctx, t) {
  const rows = bdCutRows();
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  for (let r = 0; r < 3; r++) {
    ctx.fillStyle = bdRainbow(ctx, t, R * RF[r], dpr);
    ctx.fill(rows[r]);
  }
  ctx.restore();
}

// The rings of the list (in order) at full glow with the background under them, cut to their
// bands: halfway to the next ring on either side, past the outer ring as far as any ring look
// draws. Bands of different rings do not overlap; the bands of neighbouring rings are one.
function bdRingBand(rings, base, key) {
  const id = rings.join('');
  const have = underBands[id];
  if (have && have.key === key) return have;
  const rin = (r) => (r > 0 ? (R * (RF[r - 1] + RF[r])) / 2 : 0);
  const rout = (r) => (r < 2 ? (R * (RF[r] + RF[r + 1])) / 2 : R * RF[r] + Math.max(0.12 * R, 24));
  const top = rout(rings[rings.length - 1]);
  const x0 = Math.max(0, Math.floor((cx - top) * dpr));
  const y0 = Math.max(0, Math.floor((cy - top) * dpr));
  const w = Math.min(base.img.width, Math.ceil((cx + top) * dpr)) - x0;
  const h = Math.min(base.img.height, Math.ceil((cy + top) * dpr)) - y0;
  const full = bdRingsOver(null, base, [0, 1, 2].map((k) => (rings.includes(k) ? 1 : 0)), false);
  const img = bdOffscreen(w, h);
  const x = img.getContext('2d');
  x.drawImage(full, x0, y0, img.width, img.height, 0, 0, img.width, img.height);
  x.globalCompositeOperation = 'destination-in';
  x.setTransform(dpr, 0, 0, dpr, -x0, -y0);
  x.beginPath();
  for (let k = 0; k < rings.length; k++) {
    let j = k;
    while (j + 1 < rings.length && rings[j + 1] === rings[j] + 1) j++;
    x.moveTo(cx + rout(rings[j]), cy);
    x.arc(cx, cy, rout(rings[j]), 0, TAU);
    if (rin(rings[k]) > 0) {
      x.moveTo(cx + rin(rings[k]), cy);
      x.arc(cx, cy, rin(rings[k]), 0, TAU);
    }
    k = j;
  }
  x.fill('evenodd');
  const band = { key, img, x0, y0 };
  // One band of several rings at a time, beside each ring's own.
  if (rings.length > 1) for (const other of Object.keys(underBands)) if (other.length > 1) delete underBands[other];
  underBands[id] = band;
  return band;
}

// Rings with a blurred glow: painting them costs more than copying their bands.
function bdRingsDear(glass) {
  const set = bdEqPart('ring');
  if (set) return !!(set.ring && set.ring.st === 'neon');
  const ringLook = bdEq('ring');
  return ringLook === 'ring_glow' || (glass && !ringLook && !bdThemeLook());
}

// The keys of the pictures under the spheres: the background with the board disc, that with the
// rings at rest, and with the rings at their glows.
function bdUnderKeys(glass, look, glows) {
  const base = `${W}x${H}@${dpr}|${glass ? bdGlassKey() : CANVAS_BG}|${look ? bdLookId() : glass ? 'disc' : ''}`;
  const ringKey = `${base}|${bdRingKey(glass)}`;
  return { base, ringKey, key: `${ringKey}|${glows.join(',')}` };
}

// What lies under the spheres and does not move between frames: the background, the board disc
// and the rings at their glow, painted into one picture and copied once per frame. A glow step
// gets a picture of its own when it holds for a second frame. While the glow of blurred rings
// eases, painting them at every step would cost more than the whole frame: the rings at rest are
// copied instead, and each glowing ring's band at full glow over them at the glow's opacity. A
// ring's strokes are nearly linear in its glow, so this is the picture at that step within a few
// levels, and exact at rest and at full glow. Rings cut out are cut at their glows.
function bdPaintUnder(ctx, glass, look, glows, cut, keys) {
  const { ringKey, key } = keys;
  const base = bdUnderBase(glass, look, keys.base);
  const asked = underAsked;
  underAsked = key;
  if (cut) {
    if (!underCut || underCut.key !== key) underCut = { key, img: bdRingsOver(underCut && underCut.img, base, glows, true) };
    ctx.drawImage(underCut.img, 0, 0);
    return;
  }
  const resting = !glows.some((g) => g > 0);
  if (!resting && underImg && underImg.key === key) {
    ctx.drawImage(underImg.img, 0, 0);
    return;
  }
  if (!resting && (key === asked || !bdRingsDear(glass))) {
    underImg = { key, img: bdRingsOver(underImg && underImg.img, base, glows, false) };
    ctx.drawImage(underImg.img, 0, 0);
    return;
  }
  if (!underRest || underRest.key !== ringKey) {
    underRest = { key: ringKey, img: bdRingsOver(underRest && underRest.img, base, [0, 0, 0], false) };
  }
  ctx.drawImage(underRest.img, 0, 0);
  if (resting) return;
  // Rings glowing alike are copied as one picture of their bands: a copy at an opacity costs by
  // the picture's box, and the outer band's box holds the inner ones.
  const lit = [0, 1, 2].filter((r) => glows[r] > 0);
  const alike = lit.every((r) => glows[r] === glows[lit[0]]);
  for (const rings of alike ? [lit] : lit.map((r) => [r])) {
    const band = bdRingBand(rings, base, ringKey);
    ctx.globalAlpha = glows[rings[0]];
    ctx.drawImage(band.img, band.x0, band.y0);
  }
  ctx.globalAlpha = 1;
}

// The blurred glow of a ring stroke, drawn once per ring, size and blur at full strength, without
// the stroke itself (it is stroked far outside the picture and only its shadow falls inside), and
// copied at the stroke's opacity times the glow colour's: the copy equals the stroke's own shadow.
function bdRingShadow(rr, width, blur, rgb) {
  const key = `${rr}|${width}|${blur}|${rgb}|${cx},${cy}@${dpr}`;
  let s = ringShadows.get(key);
  if (s) return s;
  const ext = rr + width / 2 + (1.5 * blur) / dpr + 2;
  const x0 = Math.floor((cx - ext) * dpr);
  const y0 = Math.floor((cy - ext) * dpr);
  const img = bdOffscreen(Math.ceil((cx + ext) * dpr) - x0, Math.ceil((cy + ext) * dpr) - y0);
  const x = img.getContext('2d');
  const away = 4 * (img.width + img.height);
  x.setTransform(dpr, 0, 0, dpr, -x0 - away, -y0);
  x.shadowColor = `rgb(${rgb})`;
  x.shadowBlur = blur;
  x.shadowOffsetX = away;
  x.lineWidth = width;
  x.strokeStyle = '#000000';
  bdCircle(x, cx, cy, rr);
  x.stroke();
  s = { img, x0, y0 };
  if (ringShadows.size > 12) ringShadows.clear();
  ringShadows.set(key, s);
  return s;
}

function bdDrawShadow(ctx, s, a) {
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = a;
  ctx.drawImage(s.img, s.x0, s.y0);
  ctx.restore();
}

function bdCoreImage(cr) {
  const key = `${cr.toFixed(2)}@${dpr}|${TH.core}`;
  if (coreImg && coreImg.key === key) return coreImg;
  const pad = 20;
  const side = (cr + pad) * 2;
  const img = bdOffscreen(side * dpr, side * dpr);
  const x = img.getContext('2d');
  x.scale(dpr, dpr);
  x.shadowColor = 'rgba(41,43,48,.10)';
  x.shadowBlur = 12 * dpr;
  x.shadowOffsetY = 3 * dpr;
  bdCircle(x, side / 2, side / 2, cr);
  x.fillStyle = TH.core;
  x.fill();
  coreImg = { key, img, side };
  return coreImg;
}

function bdColorsInPlay() {
  const g = bdG();
  const cols = bdColors();
  let k = cols.length;
  if (g && typeof colorsNow === 'function') k = bdTry(colorsNow, g) || k;
  return cols.slice(0, Math.max(1, Math.min(k, cols.length)));
}

function bdThemeLook() {
  return !!bdEq('theme');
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
    if (typeof ringStyle === 'function' && bdTry(ringStyle, r, glow) === true) continue;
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

function bdFadeK(f) {
  return Math.min(1, Math.max(0, f.t - 4.5 * (f.delay || 0)));
}

function bdHeart(ctx, x, y, s) {
  ctx.beginPath();
  ctx.moveTo(x, y + s * 0.9);
  ctx.bezierCurveTo(x - s * 1.6, y - s * 0.1, x - s * 0.7, y - s * 1.3, x, y - s * 0.45);
  ctx.bezierCurveTo(x + s * 0.7, y - s * 1.3, x + s * 1.6, y - s * 0.1, x, y + s * 0.9);
  ctx.fill();
}

function bdStar4(ctx, x, y, rOut, rIn, rot) {
  ctx.beginPath();
  for (let k = 0; k < 8; k++) {
    const a = rot + (k * Math.PI) / 4;
    const rad = k % 2 ? rIn : rOut;
    const px = x + Math.sin(a) * rad;
    const py = y - Math.cos(a) * rad;
    if (k) ctx.lineTo(px, py);
    else ctx.moveTo(px, py);
  }
  ctx.closePath();
  ctx.fill();
}

// One spark of a clear, in the equipped pop look.
function bdParticle(ctx, d, px, py, s, sx, sy, popLook) {
  const c = d.c;
  switch (popLook) {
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
  const popLook = bdEq('pop');
  for (const d of dots) {
    if (d.t < 0) continue;
    const p = slotPos(d.r, d.i);
    const dist = sr * (0.8 + 1.6 * easeOut(d.t) * d.sp);
    const px = p[0] + Math.sin(d.ang) * dist;
    const py = p[1] - Math.cos(d.ang) * dist;
    const s = 0.11 * sr * (1 - d.t / 2);
    ctx.globalAlpha = Math.max(0, 0.9 * (1 - d.t));
    if (setPop && typeof popShape === 'function') {
      // The shape keeps the canvas state as it found it.
      ctx.globalAlpha = 1;
      bdTry(popShape, setPop.pop, px, py, s, d, d.c, setPop);
    } else {
      bdParticle(ctx, d, px, py, s, p[0], p[1], popLook);
    }
  }
  ctx.restore();
}

function bdDrawAura(ctx, t, cr) {
  if (typeof drawSetAura === 'function' && bdEqPart('aura')) {
    if (bdTry(drawSetAura, t, cr) === true) return;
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
  const startBest = typeof bestAtStart === 'number' ? bestAtStart : 0;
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
  } else if (bdPuzzle()) {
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

// The links, the spheres and slot dots, and the landing plan; (ox, oy) is the device pixel of the
// board canvas at the context's origin.
function bdDrawStill(ctx, g, n, plan, fading, ox = 0, oy = 0) {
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

// The links, the slots and the landing plan follow from this key (with the sprites, compared as
// they are): the board's size, the slots' contents and sizes, the rings' turns, the fading slots,
// the plan and the colours of links and dots. With the key of the picture under them it is the
// key of everything the frame paints from the background to the landing plan.
function bdOverKey(g, n, plan, fading) {
  const cols = bdColors();
  const parts = [`${W}x${H}@${dpr}`, n, sr, spriteSize, TH.slot, TH.ghost, bdStoneValue(), cols.join(','), g.cfg && g.cfg.mode, g.offs ? g.offs.join(',') : ''];
  for (let r = 0; r < 3; r++) {
    const sc = scale[r] || [];
    parts.push(bdRot(r));
    for (let i = 0; i < n; i++) parts.push(cellColor(r, i), sc[i]);
  }
  for (const e of plan) parts.push(`p${e.r},${e.i}`);
  for (const f of fading) parts.push(`f${f}`);
  return parts.join('|');
}

// Frames a key must have held before this one for its picture to be painted: painting it costs a
// copy more than the frame, which an easing glow's steps of two frames would not win back.
const BD_STILL_AFTER = 2;

function bdStillHas(key) {
  return !!stillImg && stillImg.key === key && stillImg.sprites === sprites && stillImg.stone === stoneSprite;
}

// The links, the slots and the landing plan on a layer of their own, over a box around the outer
// ring: while the picture under them changes from frame to frame (a glow easing in, moving rings)
// and they do not, the frame copies them.
function bdOverLayer(key, g, n, plan, fading) {
  if (overImg && overImg.key === key && overImg.sprites === sprites && overImg.stone === stoneSprite) return overImg;
  const ext = R * RF[2] + spriteSize / 2 + 2;
  const x0 = Math.max(0, Math.floor((cx - ext) * dpr));
  const y0 = Math.max(0, Math.floor((cy - ext) * dpr));
  const w = Math.min(bdCanvas.width, Math.ceil((cx + ext) * dpr)) - x0;
  const h = Math.min(bdCanvas.height, Math.ceil((cy + ext) * dpr)) - y0;
  const have = overImg && overImg.img;
  const img = have && have.width === w && have.height === h ? have : bdOffscreen(w, h);
  const x = img.getContext('2d');
  x.setTransform(1, 0, 0, 1, 0, 0);
  x.globalAlpha = 1;
  x.setLineDash([]);
  x.clearRect(0, 0, img.width, img.height);
  x.setTransform(dpr, 0, 0, dpr, -x0, -y0);
  bdPaintInto(x, () => bdDrawStill(x, g, n, plan, fading, x0, y0));
  overImg = { key, img, x0, y0, sprites, stone: stoneSprite };
  return overImg;
}

// The links, the slots and the plan: copied from their layer, or painted.
function bdDrawOver(ctx, layered, overKey, g, n, plan, fading) {
  if (!layered) {
    bdDrawStill(ctx, g, n, plan, fading);
    return;
  }
  const o = bdOverLayer(overKey, g, n, plan, fading);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.drawImage(o.img, o.x0, o.y0);
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
}

// The frame up to the landing plan painted into the still picture, as the frame itself paints it;
// with the rings cut out of it when they move.
function bdStillPaint(key, glass, look, glows, cut, keys, layered, overKey, g, n, plan, fading) {
  const have = stillImg && stillImg.img;
  const same = have && have.width === bdCanvas.width && have.height === bdCanvas.height && stillImg.cut === cut;
  const img = same ? have : bdOffscreen(bdCanvas.width, bdCanvas.height, !cut);
  const x = img.getContext('2d', { alpha: cut });
  x.setTransform(1, 0, 0, 1, 0, 0);
  x.globalAlpha = 1;
  x.setLineDash([]);
  if (cut && same) x.clearRect(0, 0, img.width, img.height);
  bdPaintInto(x, () => {
    bdPaintUnder(x, glass, look, glows, cut, keys);
    x.setTransform(dpr, 0, 0, dpr, 0, 0);
    bdDrawOver(x, layered, overKey, g, n, plan, fading);
  });
  x.setTransform(1, 0, 0, 1, 0, 0);
  stillImg = { key, img, cut, sprites, stone: stoneSprite };
}

function draw(t) {
  if (bdHeld) {
    bdDrawDue = true;
    return;
  }
  bdSized();
  const ctx = bdCanvasCtx();
  if (!ctx || !bdCanvas) return;
  const g = bdG();
  if (g && g.n > 0 && Math.abs(step - TAU / g.n) > 1e-12) {
    bdSizes();
    buildSprites();
  }
  const nowMs = bdNowMs();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.setLineDash([]);
  const glass = bdGlass();
  if (!g || !(R > 0)) {
    if (glass) bdPaintGlass(ctx, bdCanvas.width, bdCanvas.height);
    else {
      ctx.fillStyle = CANVAS_BG;
      ctx.fillRect(0, 0, bdCanvas.width, bdCanvas.height);
    }
    return;
  }
  const n = g.n;
  const look = typeof BOARD !== 'undefined' && BOARD ? BOARD : null;
  const glows = [0, 1, 2].map((r) => bdGlowStep(bdView(r) ? bdView(r).glow : 0));
  const cut = bdRingsMove();
  const keys = bdUnderKeys(glass, look, glows);

  const inPlay = bdInPlay();
  const q0 = g.queue ? g.queue[0] : undefined;
  const hover = inPlay && !ptr && q0 !== undefined && hoverSlot && cellColor(hoverSlot.r, hoverSlot.i) === -1;
  const hint = bdHintTarget();
  const kbAge = kbRing >= 0 && kbRing <= 2 ? nowMs - kbAt : Infinity;
  const fading = new Set();
  for (const f of fades) fading.add(f.r * 100 + f.i);
  let plan = [];
  if (inPlay && !flyers.length && typeof landingPlan === 'function' && typeof pendingCount === 'function') {
    plan = bdTry(() => landingPlan(g, pendingCount(g))) || [];
  }
  const overKey = bdOverKey(g, n, plan, fading);
  overHeld = overKey === overAsked ? overHeld + 1 : 0;
  overAsked = overKey;
  const layerDue = (!!overImg && overImg.key === overKey) || overHeld >= BD_STILL_AFTER;
  const stillKey = hover || hint || kbAge < 2600 ? '' : `${keys.key}#${overKey}`;
  const held = stillKey && stillKey === stillAsked ? stillHeld + 1 : 0;
  stillAsked = stillKey;
  stillHeld = held;
  // Every frame of one still key is painted one way, layer or not, as its first frame was: the
  // still picture then shows what the frames before it showed.
  if (!held) stillLayered = layerDue;
  const layered = stillKey ? stillLayered : layerDue;
  if (cut) bdFillCutRings(ctx, t);
  // With the rings cut out, every frame shows the picture under them: a picture of the frame
  // costs one copy more than painting the frame, and saves painting on the frames after it.
  if (stillKey && (bdStillHas(stillKey) || held >= BD_STILL_AFTER || cut)) {
    if (!bdStillHas(stillKey)) bdStillPaint(stillKey, glass, look, glows, cut, keys, layered, overKey, g, n, plan, fading);
    ctx.drawImage(stillImg.img, 0, 0);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  } else {
    bdPaintUnder(ctx, glass, look, glows, cut, keys);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    if (hover) {
      const p = slotPos(hoverSlot.r, hoverSlot.i);
      drawSprite(q0, p[0], p[1], 0.92, 0.38);
    }
    if (hint) {
      const age = nowMs - hint.at;
      const ring = g.rings[hint.r];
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
    if (kbAge < 2600) {
      ctx.save();
      ctx.globalAlpha = Math.min(1, (2600 - kbAge) / 500) * 0.16;
      ctx.lineWidth = Math.max(8, R * 0.14);
      ctx.strokeStyle = boardDark ? '#FFFFFF' : '#292B30';
      bdCircle(ctx, cx, cy, R * RF[kbRing]);
      ctx.stroke();
      ctx.restore();
    }
    bdDrawOver(ctx, layered, overKey, g, n, plan, fading);
  }

  bdDrawClears(ctx);
  if (typeof drawBursts === 'function') {
    ctx.save();
    bdTry(drawBursts);
    ctx.restore();
  }
  bdDrawCore(ctx, t, plan);

  for (const f of flyers) {
    if (f.done || !(f.t > 0)) continue;
    const e = easeOut(Math.min(1, f.t));
    const p = slotPos(f.r, f.i);
    drawSprite(f.c === undefined ? bdStoneValue() : f.c, cx + (p[0] - cx) * e, cy + (p[1] - cy) * e, 0.55 + 0.45 * e);
  }

  bdDrawPops(ctx);

  if (confetti.length) {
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

  if (bdTutorial() && typeof tutDraw === 'function') {
    ctx.save();
    bdTry(tutDraw, t);
    ctx.restore();
  }
}
