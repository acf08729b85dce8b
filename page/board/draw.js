// The compositor: `draw` paints one frame of the board in its fixed order. It describes the frame
// once (bdFrameOf: the round, the look, the rings' glow steps, the hover, hint and keyboard ring,
// the fading slots, the landing plan and the keys of the kept pictures), then copies or paints
// what lies still (pictures.js, from the parts of scene-still.js) and paints the live parts over
// it (scene-live.js) and the look hooks (bursts, the tutorial's overlay). Pictures are copied at
// device pixels; everything else is drawn in CSS pixels under the pixel-ratio scale.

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
  const f = {
    t,
    nowMs,
    g,
    n: g.n,
    glass,
    look,
    glows,
    cut: bdRingsMove(),
    keys: bdUnderKeys(glass, look, glows),
    hover: hovering ? hoverSlot : null,
    q0,
    hint: bdHintTarget(),
    kbAge: kbRing >= 0 && kbRing <= 2 ? nowMs - kbAt : Infinity,
    keySlot: bdKeySlot(),
    fading,
    plan,
    overKey: '',
    // The frame up to the landing plan has a still picture of its own when nothing over it moves.
    stillKey: '',
    layered: false,
  };
  f.overKey = bdOverKey(f);
  f.stillKey = f.hover || f.hint || f.kbAge < 2600 ? '' : `${f.keys.key}#${f.overKey}`;
  return f;
}

function draw(t) {
  if (bdHeld) {
    bdDrawDue = true;
    return;
  }
  if (bdDamageDraw(t)) return;
  bdSized();
  const ctx = bdCanvasCtx();
  if (!ctx || !bdCanvas) return;
  const g = bdG();
  if (g && g.n > 0 && Math.abs(step - TAU / g.n) > 1e-12) {
    bdSizes();
    buildSprites();
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.setLineDash([]);
  const glass = bdGlass();
  if (!g || !(R > 0)) {
    bdPaintBackdrop(ctx, glass, bdCanvas.width, bdCanvas.height);
    return;
  }
  const f = bdFrameOf(g, t, glass);
  const still = bdAskPictures(f);
  if (f.cut) bdFillCutRings(ctx, t);
  if (still) bdCopyStill(ctx, f);
  else {
    bdPaintUnder(ctx, f);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    bdDrawHover(ctx, f);
    bdDrawHint(ctx, f);
    bdDrawKeyRing(ctx, f);
    bdDrawKeySlot(ctx, f);
    bdDrawOver(ctx, f);
  }

  bdDrawClears(ctx);
  if (bdLooks.drawBursts) {
    ctx.save();
    callOut(bdLooks.drawBursts);
    ctx.restore();
  }
  bdDrawCore(ctx, t, f.plan);
  bdDrawFlyers();
  bdDrawPops(ctx);
  bdDrawConfetti(ctx);
  if (bdOverlay) {
    ctx.save();
    callOut(bdOverlay, t);
    ctx.restore();
  }
}

// Where nothing is composited the frame is drawn whole into a picture of its own, and only the box
// of what differs from the last frame is copied onto the board's canvas (damage.js). A picture of
// the board painted elsewhere (bdPaintInto) draws as ever.
const bdDamage = { rec: null, fb: null, vis: null, last: null };

function bdDamageOn() {
  return typeof document !== 'undefined' && !!document.documentElement && document.documentElement.classList.contains('no-blur');
}

// The board's canvas was cleared or replaced: the next frame copies all of it.
function bdDamageForget() {
  bdDamage.last = null;
}

function bdDamageDraw(t) {
  const D = bdDamage;
  // A picture painted elsewhere (and this frame itself, drawn into the recorder) leaves the
  // board's canvas as it is.
  if (bdTarget) return false;
  if (!bdDamageOn()) {
    D.last = null;
    return false;
  }
  bdSized();
  const vis = bdCanvasCtx();
  if (!vis || !bdCanvas) return false;
  const w = bdCanvas.width;
  const h = bdCanvas.height;
  if (!D.fb || D.fb.width !== w || D.fb.height !== h) {
    bdDamageWatchCanvases(window);
    // A text drawn alike looks different once its font has come: the next frame copies all.
    if (!D.fb && document.fonts && typeof document.fonts.addEventListener === 'function') {
      document.fonts.addEventListener('loadingdone', bdDamageForget);
    }
    D.fb = bdOffscreen(w, h, true);
    D.rec = new BdDamageCtx(D.fb.getContext('2d', { alpha: false }));
    D.last = null;
  }
  if (D.vis !== bdCanvas) {
    D.vis = bdCanvas;
    D.last = null;
    // A canvas whose pixels the browser dropped comes back blank.
    bdCanvas.addEventListener('contextrestored', bdDamageForget);
  }
  // Every frame starts from the same cleared picture, so that equal calls paint equal pixels.
  const x = D.rec.x;
  x.save();
  x.setTransform(1, 0, 0, 1, 0, 0);
  x.globalAlpha = 1;
  x.globalCompositeOperation = 'source-over';
  x.clearRect(0, 0, w, h);
  x.restore();
  D.rec.begin();
  bdPaintInto(D.rec, () => draw(t));
  const cur = { keys: D.rec.keys, boxes: D.rec.boxes };
  const box = bdDamageBox(D.last, cur, w, h) || [0, 0, w, h];
  D.last = cur;
  if (box[2] > 0 && box[3] > 0) {
    vis.save();
    vis.setTransform(1, 0, 0, 1, 0, 0);
    vis.globalAlpha = 1;
    vis.globalCompositeOperation = 'source-over';
    vis.shadowColor = 'transparent';
    vis.filter = 'none';
    vis.drawImage(D.fb, box[0], box[1], box[2], box[3], box[0], box[1], box[2], box[3]);
    vis.restore();
  }
  return true;
}
