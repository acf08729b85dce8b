// Board input: taps on slots and ring turns (drags, the wheel, the arrow keys), reported to the
// round as what the player did; the round decides what comes of them.

let ptr = null;
let kbRing = -1;
let kbAt = 0;
// The keyboard is in use: its selection marks the slot that Enter or Space fills. A pointer or
// the wheel ends it, and so does a ring pointed at for a puzzle's hint.
let kbUsed = false;
// Where the marked slot lies, in positions clockwise from the top. It is 0 (the top) unless the
// round refuses ring turns (the tutorial's steps): there ← → move the marker round the ring in
// place of the ring, so that Enter still reaches every slot.
let kbPos = 0;

// Points the keyboard's ring marker at ring r until `at` (a puzzle hint shows the ring to turn).
function bdPointRing(r, at) {
  kbRing = r;
  kbAt = at;
  kbUsed = false;
}
let whAcc = 0;
let whT = -1e9;
let hoverSlot = null;
// Puzzle hint target {r, i, at (ms, performance clock)}: a slot that pulses for a while, set by
// the puzzle mode's hint.
let hintSlot = null;

function bdHintTarget() {
  const h = hintSlot && Number.isInteger(hintSlot.r) && Number.isInteger(hintSlot.i) ? hintSlot : null;
  // A target without its time starts its 4 s now.
  if (h && !Number.isFinite(h.at)) h.at = bdNowMs();
  return h;
}

function bdClearHint() {
  hintSlot = null;
}

function bdSetHint(r, i, at) {
  hintSlot = { r, i, at };
}

// A new board drops the drag in progress, and the keyboard's marker goes back to the top.
function bdDropPointer() {
  ptr = null;
  kbPos = 0;
}

// The round ended under a drag: it is dropped, and each ring rests where it is.
function bdCancelDrag() {
  ptr = null;
  for (const v of views) if (v) { v.drag = false; v.rot = v.target; }
}

const BD_DRAG_PX = 14;
const BD_TAP_PX = 22;
const BD_TAP_TURN = 0.45;
const BD_TAP_MS = 700;
const BD_KB_MS = 2600;

function loc(e) {
  bdSized();
  const cv = bdCanvas || $('cv');
  const box = cv ? cv.getBoundingClientRect() : { left: 0, top: 0 };
  return [e.clientX - box.left, e.clientY - box.top];
}

function bdEachView(r, fn) {
  for (let k = 0; k < 3; k++) {
    if (k !== r && !bdLinked()) continue;
    const v = bdView(k);
    if (v) fn(v, k);
  }
}

function setRot(r, rot) {
  bdEachView(r, (v) => {
    v.rot = rot;
    v.target = rot;
  });
}

// Ring r's view (all three with linked rings) comes to rest at slot turn k.
function bdTurnTo(r, k) {
  bdEachView(r, (v) => {
    v.target = k * step;
    v.drag = false;
  });
}

function isTap(p, x, y) {
  return Math.hypot(x - p.x0, y - p.y0) < BD_TAP_PX && Math.abs(p.acc) < BD_TAP_TURN * step && bdNowMs() - p.t0 < BD_TAP_MS;
}

// The board reports what the player did and the round decides what comes of it: a tap on a slot
// (the ring's turn goes back to where it rested), and a finished turn, which the round may refuse
// (the board asks it whether it did).
function tryPlace(p) {
  bdEachView(p.r, (v) => {
    v.target = p.baseTarget;
    v.drag = false;
  });
  invalidate();
  const slot = bdMod(Math.round((angleAt(p.x0, p.y0) - p.baseTarget) / step), bdN());
  emit('tap', { r: p.r, i: slot, rest: Math.round(p.baseTarget / step), moved: p.moved });
}

// A drag the round refused goes back to where it rested.
function endDrag(p) {
  const v = bdView(p.r);
  const turn = { r: p.r, k: Math.round((v ? v.rot : p.baseTarget) / step), rest: Math.round(p.baseTarget / step), drag: true };
  bdTurnTo(p.r, turn.k);
  invalidate();
  emit('turn', turn);
  if (bdTurnRefused()) bdTurnTo(p.r, turn.rest);
}

function nudge(r, d) {
  if (!bdInPlay() || bdBusy() || ptr || !(r >= 0 && r <= 2) || !Number.isInteger(r)) return false;
  const v = bdView(r);
  const rest = bdG().offs[r];
  const turn = { r, k: Math.round((v ? v.target : rest * step) / step) + d, rest, drag: false };
  emit('turn', turn);
  if (bdTurnRefused()) return false;
  wake();
  bdAudioStart();
  bdTurnTo(r, turn.k);
  bdSfx('tick');
  bdHap('tick', 6);
  invalidate();
  return true;
}

function bdDown(e) {
  wake();
  bdAudioStart();
  bdKeysOff();
  if (!bdInPlay()) return;
  if (ptr) {
    const old = ptr;
    ptr = null;
    if (old.moved) endDrag(old);
  }
  const [x, y] = loc(e);
  const r = ringAt(x, y);
  if (r < 0) return;
  const v = bdView(r);
  const g = bdG();
  const rest = g.offs[r] * step;
  try {
    e.currentTarget.setPointerCapture(e.pointerId);
  } catch {
    /* capture is a nicety: moves still arrive while the pointer stays over the canvas */
  }
  ptr = {
    id: e.pointerId, r, x0: x, y0: y, lx: x, ly: y, last: angleAt(x, y), acc: 0, moved: false,
    base: v ? v.rot : rest, baseTarget: v ? v.target : rest, t0: bdNowMs(),
  };
}

function bdMove(e) {
  if (!ptr) return;
  wake();
  if (e.pointerId !== ptr.id) return;
  const p = ptr;
  const [x, y] = loc(e);
  p.lx = x;
  p.ly = y;
  if (Math.hypot(x - cx, y - cy) < R * 0.12) return;
  const a = angleAt(x, y);
  let da = a - p.last;
  while (da > Math.PI) da -= TAU;
  while (da < -Math.PI) da += TAU;
  p.acc += da;
  p.last = a;
  if (!p.moved && Math.hypot(x - p.x0, y - p.y0) > BD_DRAG_PX) {
    p.moved = true;
    emit('grab', { r: p.r });
    bdEachView(p.r, (v) => {
      v.drag = true;
    });
    bdSfx('grab');
    bdHap('grab', 6);
  }
  if (p.moved) {
    setRot(p.r, p.base + p.acc);
    const v = bdView(p.r);
    const off = Math.round((v ? v.rot : p.base + p.acc) / step);
    const g = bdG();
    if (g && bdMod(off, g.n) !== g.offs[p.r]) {
      // The round's turn follows the drag slot by slot; groups settle only when it ends.
      emit('follow', { r: p.r, k: off });
      bdSfx('tick');
      bdHap('tick', 6);
    }
    invalidate();
  }
}

function bdRelease(e) {
  if (!ptr || e.pointerId !== ptr.id) return;
  const p = ptr;
  ptr = null;
  const [x, y] = e.type === 'pointerup' ? loc(e) : [p.lx, p.ly];
  if (isTap(p, x, y)) tryPlace(p);
  else endDrag(p);
}

function bdWheel(e) {
  if (!bdInPlay()) return;
  const r = ringAt(...loc(e));
  if (r < 0) return;
  e.preventDefault();
  const k = e.deltaMode === 1 ? 40 : e.deltaMode === 2 ? 400 : 1;
  whAcc += (e.deltaY || 0) * k;
  const now = bdNowMs();
  if (Math.abs(whAcc) >= 36 && now - whT >= 70) {
    const d = whAcc > 0 ? 1 : -1;
    whAcc = 0;
    whT = now;
    kbRing = -1;
    kbUsed = false;
    nudge(r, d);
  }
}

function bdTextField(t) {
  if (!t || t.nodeType !== 1) return false;
  const tag = t.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || !!t.isContentEditable;
}

function bdKey(e) {
  if (bdTextField(e.target)) return;
  const mod = e.ctrlKey || e.metaKey;
  const m = bdMode();
  if (bdInPlay()) {
    if (m.undo && mod && !e.shiftKey && (e.key === 'z' || e.key === 'Z')) {
      e.preventDefault();
      emit('undo');
      return;
    }
    const hintBtn = $('puzHint');
    if (m.hint && (e.key === 'h' || e.key === 'H') && !mod && !e.altKey && hintBtn && !hintBtn.hidden) {
      e.preventDefault();
      emit('hint');
      return;
    }
  }
  if (!bdInPlay() || e.altKey || mod) return;
  const k = e.key;
  const now = bdNowMs();
  const fresh = kbRing >= 0 && now - kbAt <= BD_KB_MS;
  if (k === 'Enter' || k === ' ') {
    // A focused control takes its own key; held down, the key places once.
    if (bdControl(e.target) || e.shiftKey) return;
    e.preventDefault();
    if (e.repeat) return;
    kbUsed = true;
    kbAt = now;
    // Without a live selection the first press only shows where the next one places.
    if (!fresh) bdKeyHome();
    else bdKeyPlace(kbRing);
    invalidate();
    return;
  }
  if (k !== 'ArrowUp' && k !== 'ArrowDown' && k !== 'ArrowLeft' && k !== 'ArrowRight') return;
  e.preventDefault();
  kbUsed = true;
  if (k === 'ArrowUp' || k === 'ArrowDown') {
    if (fresh) kbRing = Math.max(0, Math.min(2, kbRing + (k === 'ArrowUp' ? 1 : -1)));
    else bdKeyHome();
    kbAt = now;
  } else {
    if (!fresh) bdKeyHome();
    kbAt = now;
    const d = k === 'ArrowRight' ? 1 : -1;
    if (bdTurnAllowed(kbRing)) nudge(kbRing, d);
    else kbPos = bdMod(kbPos + d, bdN());
  }
  invalidate();
}

// A selection that lapsed starts again where a first key starts: the outer ring's top slot.
function bdKeyHome() {
  kbRing = 2;
  kbPos = 0;
}

// Whether the round takes a turn of ring r now (the tutorial's steps take none, or one ring's).
function bdTurnAllowed(r) {
  const m = bdMode();
  return !m.canTurn || !!callOut(() => m.canTurn(r));
}

// Controls that answer Enter and Space themselves (the board's canvas is not one of them).
function bdControl(t) {
  if (!t || t.nodeType !== 1 || typeof t.closest !== 'function') return false;
  return !!t.closest('button, a[href], input, select, textarea, summary, [contenteditable="true"], [role="button"], [role="link"], [role="checkbox"], [role="switch"], [role="tab"], [role="menuitem"], [role="option"]');
}

// The slot of ring r at position pos (0, the top, unless given) once the ring rests: slot i sits
// at position i + offset, and position 0 is 12 o'clock, counted clockwise.
function bdTopSlot(r, pos = 0) {
  const v = bdView(r);
  const g = bdG();
  const rest = v ? Math.round(v.target / step) : g ? g.offs[r] : 0;
  return { r, i: bdMod(pos - rest, bdN()), rest };
}

// The slot the keyboard would fill, while it is in use: {r, i}, or null.
function bdKeySlot() {
  if (!kbUsed || !(kbRing >= 0 && kbRing <= 2) || bdNowMs() - kbAt > BD_KB_MS || !bdInPlay()) return null;
  return bdTopSlot(kbRing, kbPos);
}

// Enter or Space: the selected ring's marked slot, reported as a tap on it is, so the round takes
// or refuses it as it would a tap.
function bdKeyPlace(r) {
  if (!bdInPlay() || ptr) return;
  const s = bdTopSlot(r, kbPos);
  emit('tap', { r, i: s.i, rest: s.rest, moved: false });
}

function bdKeysOff() {
  if (!kbUsed) return;
  kbUsed = false;
  kbRing = -1;
  kbPos = 0;
  invalidate();
}

function bdHover(e) {
  if (e.pointerType === 'mouse' && (e.movementX || e.movementY)) bdKeysOff();
  let next = null;
  const g = bdG();
  if (e.pointerType === 'mouse' && !ptr && bdInPlay() && g.queue && g.queue[0] !== undefined) {
    const [x, y] = loc(e);
    const r = ringAt(x, y);
    if (r >= 0) {
      const i = bdMod(Math.round((angleAt(x, y) - bdRot(r)) / step), g.n);
      if (cellColor(r, i) === -1 && g.rings[r].slots[i] === -1) next = { r, i };
    }
  }
  bdSetHover(next);
}

function bdSetHover(next) {
  const same = next === hoverSlot || (next && hoverSlot && next.r === hoverSlot.r && next.i === hoverSlot.i);
  if (same) return;
  hoverSlot = next;
  invalidate();
}

// Wires the canvas, the window keys and the first-interaction audio start; once, at start-up.
let bdInputReady = false;
function inputInit() {
  const cv = $('cv');
  if (bdInputReady || !cv) return;
  bdInputReady = true;
  document.addEventListener('pointerdown', bdAudioStart, true);
  const stopTouch = (e) => e.preventDefault();
  cv.addEventListener('touchstart', stopTouch, { passive: false });
  cv.addEventListener('touchmove', stopTouch, { passive: false });
  cv.addEventListener('pointerdown', bdDown);
  cv.addEventListener('pointermove', bdMove);
  cv.addEventListener('pointerup', bdRelease);
  cv.addEventListener('pointercancel', bdRelease);
  cv.addEventListener('lostpointercapture', bdRelease);
  cv.addEventListener('wheel', bdWheel, { passive: false });
  cv.addEventListener('pointermove', bdHover);
  cv.addEventListener('pointerleave', () => bdSetHover(null));
  window.addEventListener('keydown', bdKey);
}

// The canvas comes alive: sizes follow the window; the board is held until start-up ends.
function boardInit() {
  bdCanvasCtx();
  setBoardTone();
  window.addEventListener('resize', () => resize());
  bdSizeDue = true;
  bdBootHold();
}
