// The frame loop: animation frames while something moves, a slow timer while the board is still,
// and a repaint only when the picture changed.

let rafPending = false;
let sleepTimer = 0;
let lastT = 0;
let realLast = 0;
let needDraw = false;
let lastIdleDraw = 0;
let drawCount = 0;

// Animation records (emptied when a board is laid out; effects.js fills them).
let fades = [];
let waves = [];
let dots = [];
let pops = [];
let flyers = [];
let confetti = [];

function bdClearEffects() {
  fades.length = 0;
  waves.length = 0;
  dots.length = 0;
  pops.length = 0;
  flyers.length = 0;
  confetti.length = 0;
  hidden.clear();
}
// The score as displayed, counting towards the round's score (a board laid out shows its score
// as it stands).
let shown = 0;

// The active-time clock counts from now.
function bdRealNow() {
  realLast = bdNowMs();
}

function schedule(ms) {
  if (rafPending) return;
  if (sleepTimer) {
    clearTimeout(sleepTimer);
    sleepTimer = 0;
  }
  if (!(ms > 0)) {
    rafPending = true;
    requestAnimationFrame(frame);
    return;
  }
  sleepTimer = setTimeout(() => {
    sleepTimer = 0;
    if (rafPending) return;
    rafPending = true;
    requestAnimationFrame(frame);
  }, ms);
}

function wake() {
  if (sleepTimer || !rafPending) schedule(0);
}

function invalidate() {
  needDraw = true;
  wake();
}

function bdBursting() {
  return callOut(bdLooks.bursting) === true;
}

// Something on the board is still moving: an effect, a ring coming to rest, a sphere growing in.
// The keyboard's marker and a hint's pulse are not it (they last seconds and hold nothing up).
function bdSettling() {
  if (fades.length || pops.length || waves.length || dots.length || confetti.length || flyers.length) return true;
  if (bdBursting()) return true;
  for (let r = 0; r < 3; r++) {
    const v = bdView(r);
    if (v && (v.drag || Math.abs(v.target - v.rot) > 0.0008)) return true;
  }
  for (let r = 0; r < 3; r++) {
    const sc = scale[r];
    if (!sc) continue;
    for (let i = 0; i < sc.length; i++) if (sc[i] < 1) return true;
  }
  return false;
}

function bdAnimating() {
  if (bdSettling()) return true;
  const now = bdNowMs();
  if (kbRing >= 0 && now - kbAt < 2600) return true;
  const hint = bdHintTarget();
  return !!hint && now - hint.at < 4000;
}

function bdAnimatedLook() {
  return !!bdEq('aura') || !!bdEqPart('aura') || bdEq('ring') === 'ring_rainbow';
}

function frame(now) {
  rafPending = false;
  // A start-up that never reached its end still gets its board.
  if (bdHeld) bdBootRelease();
  const dt = Math.min(0.05, Math.max(0, (now - lastT) / 1000));
  lastT = now;
  const real = bdNowMs();
  let dtReal = (real - realLast) / 1000;
  realLast = real;
  if (!(dtReal >= 0 && dtReal <= 2)) dtReal = 0;
  let covered = false;
  let wantNext = false;
  let playing = false;
  try {
    if (bdG()) update(dt, dtReal);
    covered = bdCovered();
    const st = bdState();
    playing = st === 'play' || st === 'ending';
    const moving = st !== 'paused' && bdAnimating();
    const g = bdG();
    let live = false;
    if (playing && g) {
      live = bdFullCountdown() !== null || shown !== g.score;
      for (let r = 0; r < 3 && !live; r++) {
        const v = bdView(r);
        if (v && v.glow > 0.01) live = true;
      }
    }
    const deco = playing && !covered && bdAnimatedLook();
    const tut = !!bdOverlay;
    if (!covered) {
      const since = now - lastIdleDraw;
      const want = needDraw || tut || moving || live || (deco && since >= 32) || (playing && since > 1000);
      const capped = since < 1000 / bdFps() - 2.5 && !needDraw;
      if (want && !capped) {
        needDraw = false;
        lastIdleDraw = now;
        drawCount++;
        draw(now / 1000);
      }
    }
    wantNext = !covered && (needDraw || tut || moving || live || deco || !!(ptr && ptr.moved));
  } finally {
    if (typeof document === 'undefined' || !document.hidden) {
      if (wantNext) schedule(0);
      else if (playing && !covered && bdState() === 'play' && hudMoveLeft <= 5.5) schedule(100);
      else schedule(250);
    }
  }
}

function bdStep(list, rate, ends) {
  let w = 0;
  for (let k = 0; k < list.length; k++) {
    const a = list[k];
    a.t += rate;
    if (!ends(a)) list[w++] = a;
  }
  list.length = w;
}

function update(dt, dtReal) {
  const g = bdG();
  if (!g) return;
  // The round's clocks run on the frame: its move timer on real time, the full-board countdown
  // on the capped frame time.
  emit('frame', dt, dtReal);
  if (bdState() === 'paused') return;
  const sp = bdSpeed();

  for (let r = 0; r < 3; r++) {
    const v = bdView(r);
    if (!v) continue;
    if (!v.drag) {
      const d = v.target - v.rot;
      if (Math.abs(d) <= 0.0008) v.rot = v.target;
      else v.rot += d * Math.min(1, 16 * dt * sp);
    }
    const gt = v.drag ? 1 : 0;
    v.glow = (v.glow || 0) + (gt - (v.glow || 0)) * Math.min(1, 10 * dt);
    if (!v.drag && v.glow < 0.001) v.glow = 0;
  }
  for (let r = 0; r < 3; r++) {
    const sc = scale[r];
    if (!sc) continue;
    for (let i = 0; i < sc.length; i++) if (sc[i] < 1) sc[i] = Math.min(1, sc[i] + 6 * dt * sp);
  }
  bdStep(fades, 4.5 * dt * sp, (f) => f.t >= 1 + 4.5 * (f.delay || 0));
  bdStep(pops, 1.1 * dt * sp, (p) => p.t >= 1);
  bdStep(waves, 3 * dt * sp, (w) => w.t >= 1);
  bdStep(dots, 2.6 * dt * sp, (d) => d.t >= 1);
  callOut(bdLooks.updateBursts, dt);
  let w = 0;
  for (const c of confetti) {
    c.y += c.vy * dt;
    c.ph += 3 * dt;
    c.x += Math.sin(c.ph) * c.sw * dt;
    c.life -= 0.45 * dt;
    if (c.life > 0 && c.y < H + 10) confetti[w++] = c;
  }
  confetti.length = w;

  const d = g.score - shown;
  if (d !== 0) {
    const f = Math.min(1, Math.max(0, 9 * dt));
    if (Math.abs(d) < 2) shown = g.score;
    else shown += Math.sign(d) * Math.max(1, Math.ceil(Math.abs(d) * f));
    hudScore(shown);
  }

  if (flyers.length) {
    for (const f of flyers) {
      if (f.done) continue;
      f.t += 3.4 * dt * sp;
      if (f.t >= 1) {
        f.done = true;
        landed(f);
      }
    }
    flyers = flyers.filter((f) => !f.done);
    // The last stone of a miss has landed: the round opens its input again.
    if (!flyers.length) emit('stonesLanded');
  }
}

// Visibility: a page shown again restarts the loop with a fresh clock.
function loopInit() {
  if (typeof document === 'undefined') return;
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) return;
    lastT = bdNowMs();
    realLast = lastT;
    wake();
  });
}
