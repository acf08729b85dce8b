// The heads-up display: header (best, score, chips, the timed round's clock) and tray (free slots,
// spheres, move dial, hint). It is the one owner of the round's figures on screen: the score
// (counted up by the frame loop), its record style, the best and its label, the move timer's dial,
// the timed round's clock and the tray's lines are written here alone, by the round.

const bdChipTimers = {};
let bdArcDeg = -1;
let hudSec = -1;
// Seconds left on the move timer as last shown (Infinity without one): the loop ticks faster
// near its end.
let hudMoveLeft = Infinity;

function hudScore(n) {
  const el = $('score');
  if (el) el.textContent = bdNum(n);
}

// The label over the best: a record, the day's best, a puzzle's chapter.
function hudBestLabel(text) {
  const el = $('bestLbl');
  if (el) el.textContent = text;
}

function hudRecord(on) {
  const el = $('score');
  if (el) el.classList.toggle('rec', !!on);
}

function hudMoveWarn(on) {
  const el = $('curwrap');
  if (el) el.classList.toggle('warn', !!on);
}

// The move timer's dial: left of total seconds, the warning style at warnAt seconds and below;
// without a timer (left null) the dial is full and reads "∞".
function hudMoveTimer(left, total, warnAt) {
  const num = $('mtNum');
  if (left === null || left === undefined) {
    hudMoveLeft = Infinity;
    hudSec = -1;
    if (num) num.textContent = '∞';
    hudMoveWarn(false);
    setArc(1);
    return;
  }
  hudMoveLeft = left;
  const sec = Math.max(0, Math.ceil(left));
  if (sec !== hudSec) {
    hudSec = sec;
    if (num) num.textContent = String(sec);
    hudMoveWarn(sec <= warnAt);
  }
  setArc(Math.max(0, left) / total);
}

const HUD_CLOCK_ARC = 175.93;

// The timed round's clock: left of total seconds as whole seconds rounded up, never below 0, its
// ring shrinking with the time, the warning style at 10 seconds and below; hidden without a
// timed round (left null).
function hudClock(left, total) {
  const el = $('blitzTime');
  if (!el) return;
  el.hidden = left === null || left === undefined;
  if (el.hidden) return;
  const l = Math.max(0, Number(left) || 0);
  const sec = Math.max(0, Math.ceil(l - 1e-9));
  const num = el.querySelector('[data-blitz="num"]');
  const txt = sec + ' ' + bdT('sn');
  if (num) num.textContent = txt;
  else el.textContent = txt;
  const arc = el.querySelector('[data-blitz="arc"]');
  if (arc) arc.setAttribute('stroke-dashoffset', (HUD_CLOCK_ARC * (1 - l / total)).toFixed(1));
  el.setAttribute('aria-label', bdT('{0} saniye', [sec], sec));
  el.classList.toggle('warn', l <= 10);
}

function chip(id, text) {
  const el = $(id);
  if (!el) return;
  if (!text) {
    el.classList.remove('on');
    return;
  }
  el.textContent = text;
  el.classList.add('on');
  if (id === 'last') {
    clearTimeout(bdChipTimers[id]);
    bdChipTimers[id] = setTimeout(() => el.classList.remove('on'), 1400);
  }
}

function bumpScore() {
  const el = $('score');
  if (!el) return;
  el.classList.remove('bump');
  void el.offsetWidth;
  el.classList.add('bump');
}

function bdOrb(id, k) {
  const el = $(id);
  if (!el) return;
  const c = k === undefined || k === null ? undefined : bdColors()[k];
  el.style.setProperty('--c', c || 'transparent');
}

function updateHUD() {
  invalidate();
  // The best of the round: a score, or a puzzle's label in its place.
  const bestEl = $('best');
  const shownBest = bdBest();
  if (bestEl && shownBest !== null) bestEl.textContent = typeof shownBest === 'number' ? bdNum(shownBest) : shownBest;
  // The menu's road card, a mode's own tray and the player's picture refresh with the display.
  emit('hud');

  const g = bdG();
  if (!g) return;
  const cap = g.cfg && g.cfg.comboMax > 0 ? g.cfg.comboMax : 5;
  chip('combo', g.streak >= 2 ? `${bdT('Zincir x')}${Math.min(g.streak, cap)}` : '');
  bdOrb('cur', g.queue ? g.queue[0] : undefined);
  bdOrb('nxt', g.queue ? g.queue[1] : undefined);

  const fill = $('fill');
  const hint = $('hint');
  // A mode's own tray (a puzzle's spheres left and its line) in place of the free slots and stones.
  const m = bdMode();
  const own = typeof m.tray === 'function' ? callOut(m.tray, g) : null;
  if (own) {
    if (fill) fill.textContent = String(own.fill);
    if (hint) {
      hint.classList.remove('warn');
      hint.textContent = String(own.hint);
    }
    return;
  }
  let free = 0;
  for (const ring of g.rings) for (const v of ring.slots) if (v === -1) free++;
  if (fill) {
    let text = bdT('Boş {0}', [free]);
    if (g.cfg && g.cfg.shieldOn) text += bdT(' · Kalkan {0}', [g.shield || 0]);
    fill.textContent = text;
  }
  if (!hint) return;
  const p = pendingCount(g) || 0;
  hint.classList.toggle('warn', p > 0 && p >= free - 1);
  let text;
  if (free === 0) {
    const fc = bdFullCountdown();
    text = fc ? bdT('Alan dolu! {0} sn içinde döndürüp patlat', [Math.ceil(fc.left)]) : bdT('Alan dolu: halkaları döndürüp grup kur');
  } else if (p === 0) text = bdT('Kalkan seni koruyor');
  else text = bdT('Patlatmazsan {0} taş gelir', [p]);
  hint.textContent = text;
}

// The move-timer dial in 6-degree steps: two clipped halves, each turning a quarter-coloured band.
function setArc(f) {
  const deg = Math.round(Math.max(0, Math.min(1, Number(f) || 0)) * 60) * 6;
  if (deg === bdArcDeg) return;
  bdArcDeg = deg;
  const right = $('mtR');
  const left = $('mtL');
  if (right) {
    right.hidden = !(deg > 0);
    if (right.firstElementChild) right.firstElementChild.style.transform = `rotate(${Math.min(deg, 180) - 135}deg)`;
  }
  if (left) {
    left.hidden = !(deg > 180);
    if (left.firstElementChild) left.firstElementChild.style.transform = `rotate(${Math.max(0, deg - 180) + 45}deg)`;
  }
}
