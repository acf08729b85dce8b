// The board's kept pictures, painted once and copied per frame while what they show holds:
// - the picture under the spheres: the backdrop with the board disc (base), that with the rings
//   at rest (rest) or at the frame's glows (under), the bands of rings at full glow copied over
//   the resting rings while a blurred ring's glow eases (bands), and with moving rings the picture
//   with them cut out (cut) and the rows their colours are filled into per frame (rows);
// - the layer of links, slots and landing plan (over), copied while the picture under it changes
//   from frame to frame;
// - the still picture: the whole frame up to the landing plan (still), copied while nothing in it
//   changes;
// - the core disc (core) and the blurred glow of each ring stroke (shadows).
// Each picture carries the key of what it shows; the *Asked keys and *Held counts say what the last
// frames asked for, so a picture is painted only for a key that holds. Everything here reads the
// frame f and its parts P that draw.js describes. The over and still pictures serve a frame painted
// whole; a frame painted where it changed (damage.js) paints its parts instead.

const bdPics = {
  base: null,
  rest: null,
  under: null,
  bands: {},
  cut: null,
  rows: null,
  underAsked: '',
  over: null,
  overAsked: '',
  overHeld: 0,
  still: null,
  stillAsked: '',
  stillHeld: 0,
  // Whether the frames of the still key copy the layer of links, slots and plan.
  stillLayered: false,
  core: null,
  shadows: new Map(),
};

// Size, theme and look changes make every picture again.
function dropCaches() {
  const P = bdPics;
  P.base = null;
  P.rest = null;
  P.under = null;
  P.bands = {};
  P.cut = null;
  P.rows = null;
  P.over = null;
  P.still = null;
  P.core = null;
  P.shadows.clear();
}

// Frames a key must have held before this one for its picture to be painted: painting it costs a
// copy more than the frame, which an easing glow's steps of two frames would not win back.
const BD_STILL_AFTER = 2;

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
// frame to frame, and their colours are filled in under the picture on every frame; over the
// glass backdrop, which the page's shows through, they are stroked over the picture instead.
function bdRingsMove() {
  return bdEq('ring') === 'ring_rainbow' && !bdEqPart('ring');
}

// Rings with a blurred glow: painting them costs more than copying their bands.
function bdRingsDear(glass) {
  const set = bdEqPart('ring');
  if (set) return !!(set.ring && set.ring.st === 'neon');
  const ringLook = bdEq('ring');
  return ringLook === 'ring_glow' || (glass && !ringLook && !bdThemeLook());
}

// The keys of the pictures under the spheres: the backdrop with the board disc, that with the
// rings at rest, and with the rings at their glows.
function bdUnderKeys(glass, look, glows) {
  const base = `${W}x${H}@${dpr}|${glass ? 'glass' : CANVAS_BG}|${look ? bdLookId() : glass ? 'disc' : ''}`;
  const ringKey = `${base}|${bdRingKey(glass)}`;
  return { base, ringKey, key: `${ringKey}|${glows.join(',')}` };
}

// The backdrop and the board disc: they change only with the size, the theme or the look.
function bdUnderBase(f) {
  const P = bdPics;
  if (P.base && P.base.key === f.keys.base) return P.base;
  // Glass leaves the page's backdrop showing through.
  const opaque = !f.glass;
  const img = bdOffscreen(W * dpr, H * dpr, opaque);
  const x = img.getContext('2d', { alpha: !opaque });
  bdPaintBackdrop(x, f.glass, [0, 0, img.width, img.height]);
  x.setTransform(dpr, 0, 0, dpr, 0, 0);
  if (f.look) bdPaintBoard(x, f.look);
  else if (f.glass) bdPaintGlassDisc(x);
  P.base = { key: f.keys.base, img, opaque };
  return P.base;
}

// The backdrop and the board disc with the rings at the given glows over them (cut out of it
// when they move over an opaque backdrop, left out over the glass one), painted into img, or into
// a new picture when img is missing or of another size. A picture with rings cut out is not
// opaque, and img is one of its kind.
function bdRingsOver(img, base, glows, cut) {
  const opaque = base.opaque && !cut;
  const same = img && img.width === base.img.width && img.height === base.img.height;
  const out = same ? img : bdOffscreen(base.img.width, base.img.height, opaque);
  const x = out.getContext('2d', { alpha: !opaque });
  x.setTransform(1, 0, 0, 1, 0, 0);
  x.globalAlpha = 1;
  if (!opaque && same) x.clearRect(0, 0, out.width, out.height);
  x.drawImage(base.img, 0, 0);
  x.setTransform(dpr, 0, 0, dpr, 0, 0);
  x.save();
  bdPaintInto(x, () => bdDrawRings(x, glows, base.opaque ? 'cut' : 'out'));
  x.restore();
  return out;
}

// Per ring, rows of whole device pixels 8 high that cover its rainbow stroke (width 2.6) and the
// pixels its edges touch. Filled with a gradient they shade in long runs: along the stroke's own
// anti-aliased edges a gradient is shaded a few pixels at a time, which cost about twice the
// fill of these rows.
function bdCutRows() {
  const P = bdPics;
  const key = `${cx},${cy},${R}@${dpr}`;
  if (P.rows && P.rows.key === key) return P.rows.paths;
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
  P.rows = { key, paths };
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
  const P = bdPics;
  const id = rings.join('');
  const have = P.bands[id];
  if (have && have.key === key) return have;
  const rin = (r) => (r > 0 ? (R * (RF[r - 1] + RF[r])) / 2 : 0);
  const rout = (r) => (r < 2 ? (R * (RF[r] + RF[r + 1])) / 2 : R * RF[r] + Math.max(0.12 * R, 24));
  const top = rout(rings[rings.length - 1]);
  const x0 = Math.max(0, Math.floor((cx - top) * dpr));
  const y0 = Math.max(0, Math.floor((cy - top) * dpr));
  const w = Math.min(base.img.width, Math.ceil((cx + top) * dpr)) - x0;
  const h = Math.min(base.img.height, Math.ceil((cy + top) * dpr)) - y0;
  const full = bdRingsOver(null, base, [0, 1, 2].map((k) => (rings.includes(k) ? 1 : 0)), false);
  const bands = (x) => {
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
  };
  const img = bdOffscreen(w, h);
  const x = img.getContext('2d');
  x.drawImage(full, x0, y0, img.width, img.height, 0, 0, img.width, img.height);
  x.globalCompositeOperation = 'destination-in';
  bands(x);
  // Over a backdrop that lets the page through, copying the band over the picture at rest would
  // show that picture's rings through it: the band's place is cleared by the glow first (mask).
  let mask = null;
  if (!base.opaque) {
    mask = bdOffscreen(w, h);
    bands(mask.getContext('2d'));
  }
  const band = { key, img, mask, x0, y0 };
  // One band of several rings at a time, beside each ring's own.
  if (rings.length > 1) for (const other of Object.keys(P.bands)) if (other.length > 1) delete P.bands[other];
  P.bands[id] = band;
  return band;
}

// What lies under the spheres and does not move between frames: the backdrop, the board disc
// and the rings at their glow, painted into one picture and copied once per frame. A glow step
// gets a picture of its own when it holds for a second frame. While the glow of blurred rings
// eases, painting them at every step would cost more than the whole frame: the rings at rest are
// copied instead, and each glowing ring's band at full glow over them at the glow's opacity. A
// ring's strokes are nearly linear in its glow, so this is the picture at that step within a few
// levels, and exact at rest and at full glow. Rings cut out are cut at their glows.
// Answers the copies ([picture, x, y, opacity, compositing], at device pixels) and a word for how
// they show it.
function bdUnderPlan(f) {
  const P = bdPics;
  const { glows, cut } = f;
  const { ringKey, key } = f.keys;
  const base = bdUnderBase(f);
  const asked = P.underAsked;
  P.underAsked = key;
  if (cut) {
    if (!P.cut || P.cut.key !== key) P.cut = { key, img: bdRingsOver(P.cut && P.cut.img, base, glows, true) };
    return { how: 'cut', copies: [[P.cut.img, 0, 0, 1]] };
  }
  const resting = !glows.some((g) => g > 0);
  if (!resting && P.under && P.under.key === key) return { how: 'step', copies: [[P.under.img, 0, 0, 1]] };
  if (!resting && (key === asked || !bdRingsDear(f.glass))) {
    P.under = { key, img: bdRingsOver(P.under && P.under.img, base, glows, false) };
    return { how: 'step', copies: [[P.under.img, 0, 0, 1]] };
  }
  if (!P.rest || P.rest.key !== ringKey) {
    P.rest = { key: ringKey, img: bdRingsOver(P.rest && P.rest.img, base, [0, 0, 0], false) };
  }
  const copies = [[P.rest.img, 0, 0, 1]];
  if (resting) return { how: 'rest', copies };
  // Rings glowing alike are copied as one picture of their bands: a copy at an opacity costs by
  // the picture's box, and the outer band's box holds the inner ones.
  const lit = [0, 1, 2].filter((r) => glows[r] > 0);
  const alike = lit.every((r) => glows[r] === glows[lit[0]]);
  for (const rings of alike ? [lit] : lit.map((r) => [r])) {
    const band = bdRingBand(rings, base, ringKey);
    const g = glows[rings[0]];
    if (!band.mask) copies.push([band.img, band.x0, band.y0, g]);
    else copies.push([band.mask, band.x0, band.y0, g, 'destination-out'], [band.img, band.x0, band.y0, g, 'lighter']);
  }
  return { how: 'bands', copies };
}

// A picture copied onto whole device pixels at (x, y); with a box, only what falls in it.
function bdCopyIn(ctx, img, x, y, box) {
  if (!box) {
    ctx.drawImage(img, x, y);
    return;
  }
  const x0 = Math.max(x, box[0]);
  const y0 = Math.max(y, box[1]);
  const x1 = Math.min(x + img.width, box[2]);
  const y1 = Math.min(y + img.height, box[3]);
  if (x1 > x0 && y1 > y0) ctx.drawImage(img, x0 - x, y0 - y, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
}

function bdPaintCopies(ctx, copies, box) {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  for (const [img, x, y, a, op] of copies) {
    ctx.globalAlpha = a;
    ctx.globalCompositeOperation = op || 'source-over';
    bdCopyIn(ctx, img, x, y, box);
  }
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
}

function bdPaintUnder(ctx, f) {
  bdPaintCopies(ctx, bdUnderPlan(f).copies);
}

// The blurred glow of a ring stroke, drawn once per ring, size and blur at full strength, without
// the stroke itself (it is stroked far outside the picture and only its shadow falls inside), and
// copied at the stroke's opacity times the glow colour's: the copy equals the stroke's own shadow.
function bdRingShadow(rr, width, blur, rgb) {
  const shadows = bdPics.shadows;
  const key = `${rr}|${width}|${blur}|${rgb}|${cx},${cy}@${dpr}`;
  let s = shadows.get(key);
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
  if (shadows.size > 12) shadows.clear();
  shadows.set(key, s);
  return s;
}

function bdDrawShadow(ctx, s, a) {
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = a;
  ctx.drawImage(s.img, s.x0, s.y0);
  ctx.restore();
}

// The core disc of radius cr with its soft shadow.
function bdCoreImage(cr) {
  const P = bdPics;
  const key = `${cr.toFixed(2)}@${dpr}|${TH.core}`;
  if (P.core && P.core.key === key) return P.core;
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
  P.core = { key, img, side };
  return P.core;
}

// The key of the links, the slots and the landing plan (with the sprites, compared as they are):
// what their parts show. With the key of the picture under them it is the key of everything the
// frame paints from the background to the landing plan.
function bdOverKey(f, P) {
  return `${f.looks}#${P.keys.slice(P.ends[P.slots - 1], P.ends[P.live - 1]).join('|')}`;
}

// A picture of the sprites in use (they are compared as they are).
const bdPicFresh = (pic, key) => !!pic && pic.key === key && pic.sprites === sprites && pic.stone === stoneSprite;

// What the frame asks of the kept pictures. The layer of links, slots and plan is due when it
// holds the frame's key or that key held for BD_STILL_AFTER frames; every frame of one still key
// is painted one way, layer or not, as its first frame was, so the still picture shows what the
// frames before it showed. Sets f.layered; answers whether the frame is copied from the still
// picture: with the rings cut out every frame is, since a picture of the frame costs one copy
// more than painting it and saves painting on the frames after it.
function bdAskPictures(f) {
  const P = bdPics;
  P.overHeld = f.overKey === P.overAsked ? P.overHeld + 1 : 0;
  P.overAsked = f.overKey;
  const layerDue = (!!P.over && P.over.key === f.overKey) || P.overHeld >= BD_STILL_AFTER;
  const held = f.stillKey && f.stillKey === P.stillAsked ? P.stillHeld + 1 : 0;
  P.stillAsked = f.stillKey;
  P.stillHeld = held;
  if (!held) P.stillLayered = layerDue;
  f.layered = f.stillKey ? P.stillLayered : layerDue;
  return !!f.stillKey && (bdPicFresh(P.still, f.stillKey) || held >= BD_STILL_AFTER || f.cut);
}

// The links, the slots and the landing plan on a layer of their own, over a box around the outer
// ring: while the picture under them changes from frame to frame (a glow easing in, moving rings)
// and they do not, the frame copies them.
function bdOverLayer(f) {
  const P = bdPics;
  if (bdPicFresh(P.over, f.overKey)) return P.over;
  const ext = R * RF[2] + spriteSize / 2 + 2;
  const x0 = Math.max(0, Math.floor((cx - ext) * dpr));
  const y0 = Math.max(0, Math.floor((cy - ext) * dpr));
  const w = Math.min(bdCanvas.width, Math.ceil((cx + ext) * dpr)) - x0;
  const h = Math.min(bdCanvas.height, Math.ceil((cy + ext) * dpr)) - y0;
  const have = P.over && P.over.img;
  const img = have && have.width === w && have.height === h ? have : bdOffscreen(w, h);
  const x = img.getContext('2d');
  x.setTransform(1, 0, 0, 1, 0, 0);
  x.globalAlpha = 1;
  x.setLineDash([]);
  x.clearRect(0, 0, img.width, img.height);
  x.setTransform(dpr, 0, 0, dpr, -x0, -y0);
  bdPaintInto(x, () => bdPaintParts(x, f.parts, f.parts.slots, f.parts.live, x0, y0));
  P.over = { key: f.overKey, img, x0, y0, sprites, stone: stoneSprite };
  return P.over;
}

// The links, the slots and the plan: copied from their layer, or painted.
function bdDrawOver(ctx, f) {
  if (!f.layered) {
    bdPaintParts(ctx, f.parts, f.parts.slots, f.parts.live);
    return;
  }
  const o = bdOverLayer(f);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.drawImage(o.img, o.x0, o.y0);
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
}

// The frame up to the landing plan painted into the still picture, as the frame itself paints it;
// with the rings cut out of it when they move.
function bdStillPaint(f) {
  const P = bdPics;
  const opaque = !f.cut && !f.glass;
  const have = P.still && P.still.img;
  const same = have && have.width === bdCanvas.width && have.height === bdCanvas.height && P.still.opaque === opaque;
  const img = same ? have : bdOffscreen(bdCanvas.width, bdCanvas.height, opaque);
  const x = img.getContext('2d', { alpha: !opaque });
  x.setTransform(1, 0, 0, 1, 0, 0);
  x.globalAlpha = 1;
  x.setLineDash([]);
  if (!opaque && same) x.clearRect(0, 0, img.width, img.height);
  bdPaintInto(x, () => {
    bdPaintParts(x, f.parts, f.parts.under, f.parts.slots);
    x.setTransform(dpr, 0, 0, dpr, 0, 0);
    bdDrawOver(x, f);
  });
  x.setTransform(1, 0, 0, 1, 0, 0);
  P.still = { key: f.stillKey, img, opaque, sprites, stone: stoneSprite };
}

// The still picture of the frame, painted first when it is not kept yet.
function bdCopyStill(ctx, f) {
  if (!bdPicFresh(bdPics.still, f.stillKey)) bdStillPaint(f);
  ctx.drawImage(bdPics.still.img, 0, 0);
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
}
