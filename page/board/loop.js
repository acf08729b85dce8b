// The frame loop: animation frames while something moves, a slow timer while the board is still,
// and a repaint only when the picture changed.

let rafPending = false;
let sleepTimer = 0;
let lastT = 0;
let realLast = 0;
let needDraw = false;
let lastIdleDraw = 0;
let drawCount = 0;

// Animation records (emptied when a round starts).
let fades = [];
let waves = [];
let dots = [];
let pops = [];
let flyers = [];
let confetti = [];

// Round bookkeeping adds records by list name and empties them all at a round's start.
function bdEffectList(name) {
  switch (name) {
    case 'fades': return fades;
    case 'waves': return waves;
    case 'dots': return dots;
    case 'pops': return pops;
    case 'flyers': return flyers;
    case 'confetti': return confetti;
    default: return null;
  }
}

function bdClearEffects() {
  fades.length = 0;
  waves.length = 0;
  dots.length = 0;
  pops.length = 0;
  flyers.length = 0;
  confetti.length = 0;
  hidden.clear();
}
// The score as displayed, counting towards the round's score.
let shown = 0;

// A round starts (or resumes) with its score shown as it stands.
function bdResetShown(score) {
  shown = Number(score) || 0;
}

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
  return typeof bursts !== 'undefined' && Array.isArray(bursts) && bursts.length > 0;
}

function bdAnimating() {
  if (fades.length || pops.length || waves.length || dots.length || confetti.length || flyers.length) return true;
  if (bdBursting()) return true;
  for (let r = 0; r < 3; r++) {
    const v = bdView(r);
    if (v && (v.drag || Math.abs(v.target - v.rot) > 0.0008)) return true;
  }
  const now = bdNowMs();
  if (kbRing >= 0 && now - kbAt < 2600) return true;
  const hint = bdHintTarget();
  if (hint && now - hint.at < 4000) return true;
  for (let r = 0; r < 3; r++) {
    const sc = scale[r];
    if (!sc) continue;
    for (let i = 0; i < sc.length; i++) if (sc[i] < 1) return true;
  }
  return false;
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
    const tut = bdTutorial();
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
      else if (playing && !covered && bdState() === 'play' && typeof moveLeft === 'number' && moveLeft <= 5.5) schedule(100);
      else schedule(250);
    }
  }
}

function bdGameReport(g) {
  if (typeof ZuvraAudio === 'undefined' || !ZuvraAudio || typeof ZuvraAudio.setGame !== 'function') return;
  const st = bdState();
  let filled = 0;
  for (const ring of g.rings) for (const v of ring.slots) if (v !== -1) filled++;
  const danger = bdFullCountdown() !== null || (st === 'play' && typeof moveLeft === 'number' && moveLeft <= 5);
  bdTry(() => ZuvraAudio.setGame({
    state: st === 'play' || st === 'ending' ? 'play' : st,
    fill: filled / (3 * g.n),
    streak: g.streak,
    moves: g.moves,
    danger,
  }));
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
  bdGameReport(g);
  if (bdState() === 'paused') return;
  const mode = bdMode();
  if (mode !== 'vs' && mode !== 'puzzle' && typeof updateMoveTimer === 'function') bdTry(updateMoveTimer, dtReal);
  if (typeof updateFullTimer === 'function') bdTry(updateFullTimer, dt);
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
  if (typeof updateBursts === 'function') bdTry(updateBursts, dt);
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
    const el = $('score');
    if (el) el.textContent = String(shown);
  }

  if (flyers.length) {
    for (const f of flyers) {
      if (f.done) continue;
      f.t += 3.4 * dt * sp;
      if (f.t >= 1) {
        f.done = true;
        if (typeof landed === 'function') bdTry(landed, f);
        else {
          hidden.delete(f.r * 100 + f.i);
          if (scale[f.r]) scale[f.r][f.i] = 0;
        }
      }
    }
    flyers = flyers.filter((f) => !f.done);
    if (!flyers.length) bdAllLanded();
  }
}

// The last stone of a miss has landed: input opens again and settling after the drop shows.
function bdAllLanded() {
  const ev = typeof matchLanded === 'function' ? matchLanded() : null;
  if (ev) {
    showSettle(ev);
    if (typeof saveBest === 'function') bdTry(saveBest);
  }
  updateHUD();
  if (typeof endCheck === 'function') bdTry(endCheck);
}

function showSettle(events) {
  if (!Array.isArray(events) || !events.length) return;
  const reduced = bdReduced();
  const gap = reduced ? 0 : 0.055;
  const cols = bdColors();
  const stone = bdStoneValue();
  let delay = 0;
  let total = 0;
  for (const ev of events) {
    const cells = Array.isArray(ev.cells) ? ev.cells : [];
    const n = cells.length;
    const isStone = !!ev.stone || ev.color === stone;
    const col = isStone ? '#8b8e97' : cols[ev.color] || '#8b8e97';
    cells.forEach(([r, i], k) => {
      const dl = delay + k * gap;
      fades.push({ r, i, c: isStone ? stone : ev.color, t: 0, delay: dl });
      waves.push({ r, i, c: col, t: -3 * dl });
      if (!isStone) {
        for (let j = 0; j < 5; j++) {
          dots.push({ r, i, ang: Math.random() * TAU, sp: 0.6 + Math.random() * 0.6, c: col, t: -2.6 * dl });
        }
      }
    });
    const broken = Array.isArray(ev.broken) ? ev.broken : [];
    broken.forEach(([r, i], j) => {
      fades.push({ r, i, c: stone, t: 0, delay: delay + n * gap + 0.03 * j });
    });
    if (n) {
      let sx = 0;
      let sy = 0;
      for (const [r, i] of cells) {
        const p = slotPos(r, i);
        sx += p[0];
        sy += p[1];
      }
      pops.push({ x: sx / n, y: sy / n, text: `+${ev.gain || 0}`, sub: bdT(isStone ? 'Taşlar' : 'Döndürme'), t: -0.05, strong: true });
    }
    if (!isStone && n >= 4 && typeof addBurst === 'function') bdTry(addBurst, cells, col);
    bdSfx('pops', n, 1, gap || 0.03);
    if (broken.length) {
      const ms = (delay + n * gap) * 1000;
      setTimeout(() => bdSfx('stone'), ms);
    }
    total += ev.gain || 0;
    delay += n * gap + 0.1;
  }
  chip('last', `+${total}`);
  bdBuzz([14, 40, 14]);
  wake();
}

function celebrate() {
  if (bdReduced()) return;
  wake();
  const cols = bdColorsInPlay();
  for (let k = 0; k < 24; k++) {
    confetti.push({
      x: Math.random() * W,
      y: -10 - Math.random() * 0.3 * H,
      vy: 60 + Math.random() * 70,
      sw: 30 + Math.random() * 30,
      ph: Math.random() * TAU,
      s: 5 + Math.random() * 4,
      c: cols[k % cols.length],
      life: 2.4,
    });
  }
}

// Visibility: a page shown again restarts the loop with a fresh clock; hidden or closed during a
// round, the round is saved.
function loopInit() {
  if (typeof document === 'undefined') return;
  const saveIfRound = () => {
    const st = bdState();
    if ((st === 'play' || st === 'paused') && typeof saveMatch === 'function') bdTry(saveMatch);
  };
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) {
      lastT = bdNowMs();
      realLast = lastT;
      wake();
    } else saveIfRound();
  });
  window.addEventListener('pagehide', saveIfRound);
}
