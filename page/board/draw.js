// The compositor: `draw` paints one frame of the board in its fixed order. It describes the frame
// once (bdFrameOf: the round, the look, the rings' glow steps, the hover, hint and keyboard ring,
// the fading slots, the landing plan and the keys of the kept pictures) and lists its parts
// (bdFrameParts), each a painter with the keys and boxes of what it shows: the picture under the
// spheres (pictures.js), the hover, hint and keyboard marks, the links, spheres and plan
// (scene-still.js), then the live parts over them (scene-live.js). A frame is painted whole, with
// what lies still copied from kept pictures, or, where nothing is composited, only where it
// changed (damage.js). Pictures are copied at device pixels; everything else is drawn in CSS
// pixels under the pixel-ratio scale.

// The frame's record: what every part of this frame reads.
function bdFrameOf(g, t, glass) {
  const look = bdBoardLook();
  const glows = [0, 1, 2].map((r) => bdGlowStep(bdView(r) ? bdView(r).glow : 0));
  const nowMs = bdNowMs();
  const inPlay = bdInPlay();
  const q0 = g.queue ? g.queue[0] : undefined;
  const hovering = inPlay && !ptr && q0 !== undefined && hoverSlot && cellColor(hoverSlot.r, hoverSlot.i) === -1;
  const fading = new Set();
  for (const f of fades) fading.add(f.r * 100 + f.i);
  let plan = [];
  if (inPlay && !flyers.length) plan = landingPlan(g, pendingCount(g)) || [];
  // The hint pulses for 4 s while its slot stays empty.
  let hint = bdHintTarget();
  if (hint) {
    const ring = g.rings[hint.r];
    if (nowMs - hint.at >= 4000 || !ring || ring.slots[hint.i] !== -1) {
      bdClearHint();
      hint = null;
    }
  }
  const moving = bdRingsMove();
  const f = {
    t,
    nowMs,
    g,
    n: g.n,
    glass,
    look,
    glows,
    // Rings whose colours turn: cut out of an opaque backdrop, stroked live over the glass one.
    cut: moving && !glass,
    live: moving && glass,
    keys: bdUnderKeys(glass, look, glows),
    hover: hovering ? hoverSlot : null,
    q0,
    hint,
    kbAge: kbRing >= 0 && kbRing <= 2 ? nowMs - kbAt : Infinity,
    keySlot: bdKeySlot(),
    fading,
    plan,
    looks: '',
    epoch: '',
    // Set by a frame painted whole: its parts, and the keys of its kept pictures.
    parts: null,
    overKey: '',
    // The frame up to the landing plan has a still picture of its own when nothing over it moves.
    stillKey: '',
    layered: false,
  };
  f.looks = bdWornKey(f);
  f.epoch = `${f.keys.key}|${f.looks}`;
  return f;
}

// Ids of the objects a frame draws with, such as the sprites.
const bdIds = new WeakMap();
let bdIdNext = 1;

function bdIdOf(o) {
  if (!o || typeof o !== 'object') return 0;
  let id = bdIds.get(o);
  if (!id) {
    id = bdIdNext++;
    bdIds.set(o, id);
  }
  return id;
}

// What the parts draw with that their keys leave out: the picture under the spheres (in epoch;
// looks without it) and the size, the sprites, the drawing colours, the colours in play, the
// rules' links and the worn looks. A frame of another epoch shows everything anew.
function bdWornKey(f) {
  const set = (kind) => {
    const s = bdEqPart(kind);
    return s && s.id ? s.id : '';
  };
  const worn = ['pop', 'aura'].map((k) => `${bdEq(k) || ''}:${set(k)}`).join(',');
  const cols = `${bdColors().join(',')}/${bdColorsInPlay().length}`;
  return `${W}x${H}@${dpr}|${bdIdOf(sprites)},${bdIdOf(stoneSprite)}|${Object.values(TH).join(',')}|${boardDark}|${cols}|${f.n},${f.g.cfg && f.g.cfg.mode}|${worn},${set('burst')}`;
}

// The frame's parts in their order. Without a round, the backdrop alone.
function bdFrameParts(f, t, glass, damage, w, h) {
  const P = new BdParts(glass);
  if (!f) {
    P.add((x, ox, oy, box) => {
      x.setTransform(1, 0, 0, 1, 0, 0);
      bdPaintBackdrop(x, glass, box || [0, 0, w, h]);
    }, `b${glass},${CANVAS_BG},${w}x${h}`, null, true);
    return P;
  }
  if (f.cut) P.add((x) => bdFillCutRings(x, t), `c${t}`, bdDiscBox(cx, cy, R * RF[2] + 1.3 + 10 / dpr));
  P.under = P.paints.length;
  // Painted only where it changed, the frame needs the key of how the picture shows; painted
  // whole, it asks for the picture only when it is not copied from the still one.
  if (damage) {
    const plan = bdUnderPlan(f);
    P.add((x, ox, oy, box) => bdPaintCopies(x, plan.copies, box), `u${f.epoch}|${plan.how}`, null, true);
  } else P.add((x) => bdPaintUnder(x, f), `u${f.epoch}`, null, true);
  if (f.live) P.add((x) => bdDrawRings(x, f.glows, 'live', t), `w${t},${f.glows}`, bdDiscBox(cx, cy, R * RF[2] + 1.3));
  bdPartHover(P, f);
  bdPartHint(P, f);
  bdPartKeyRing(P, f);
  bdPartKeySlot(P, f);
  P.slots = P.paints.length;
  bdPartsLinks(P, f);
  bdPartsSlots(P, f);
  P.live = P.paints.length;
  bdPartsClears(P);
  bdPartBursts(P);
  bdPartsCore(P, f);
  bdPartsFlyers(P);
  bdPartsPops(P);
  bdPartsConfetti(P);
  bdPartOverlay(P, t);
  return P;
}

// Parts from up to to, each from the state the context had before it, under the pixel-ratio
// scale of a target whose origin is the canvas's device pixel (ox, oy). With a box (device pixels
// of the canvas), the parts that may be cut paint only within it.
function bdPaintParts(ctx, P, from, to, ox = 0, oy = 0, box = null) {
  for (let i = from; i < to; i++) {
    ctx.save();
    ctx.setTransform(dpr, 0, 0, dpr, -ox, -oy);
    P.paints[i](ctx, ox, oy, box);
    ctx.restore();
  }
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
  const glass = bdGlass();
  const damage = bdDamageOn();
  const f = g && R > 0 ? bdFrameOf(g, t, glass) : null;
  const P = bdFrameParts(f, t, glass, damage, bdCanvas.width, bdCanvas.height);
  if (damage) {
    bdDamagePaint(ctx, P);
    return;
  }
  bdDamage.last = null;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.setLineDash([]);
  // The glass frame leaves the page's backdrop showing through it.
  if (glass) ctx.clearRect(0, 0, bdCanvas.width, bdCanvas.height);
  if (!f) {
    bdPaintParts(ctx, P, 0, P.paints.length);
    return;
  }
  f.parts = P;
  f.overKey = bdOverKey(f, P);
  f.stillKey = f.hover || f.hint || f.kbAge < 2600 || f.live ? '' : `${f.keys.key}#${f.overKey}`;
  const still = bdAskPictures(f);
  bdPaintParts(ctx, P, 0, P.under);
  if (still) bdCopyStill(ctx, f);
  else {
    bdPaintParts(ctx, P, P.under, P.slots);
    bdDrawOver(ctx, f);
  }
  bdPaintParts(ctx, P, P.live, P.paints.length);
}
