// The round's clocks driven by the frame loop: the move timer runs on real time (the loop
// already counts suspended gaps as 0), the full-board countdown on the capped frame time.

let shownSec = -1;
let autosaveS = 0;
let fullSec = -1;

function setMoveWarn(on) {
  callOut('hudMoveWarn', on);
}

function updateMoveTimer(d) {
  if (state !== 'play' || !G || matchEnded) {
    setMoveWarn(false);
    return;
  }
  const dt = Number(d) > 0 ? Number(d) : 0;
  if (!stonesFlying() && !mHidden()) {
    moveLeft -= dt;
    sinceMove += dt;
    if (sinceMove <= mConst('IDLE_LIMIT_S', 10)) activeS += dt;
    autosaveS += dt;
    if (autosaveS > AUTOSAVE_S) {
      autosaveS = 0;
      saveMatch();
    }
  }
  const sec = Math.max(0, Math.ceil(moveLeft));
  if (sec !== shownSec) {
    const down = shownSec >= 0 && sec < shownSec;
    shownSec = sec;
    if (down && sec >= 1 && sec <= mConst('TICK_SECONDS', 3)) {
      mSfx('count', sec);
      mBuzz(sec <= 2 ? 25 : 12);
    }
  }
  callOut('hudMoveTimer', moveLeft, mConst('MOVE_SECONDS', 15), mConst('WARN_SECONDS', 5));
  if (moveLeft <= 0) moveTimeout();
}

function boardFull() {
  if (state !== 'play' || !G || G.over || stonesFlying()) return false;
  for (const ring of G.rings) if (ring.slots.indexOf(-1) >= 0) return false;
  return true;
}

function fullLength() {
  const v = G && G.cfg ? G.cfg.fullTimer : undefined;
  return typeof v === 'number' && Number.isFinite(v) ? v : 5;
}

function updateFullTimer(dt) {
  if (state === 'paused' || !G) return;
  const len = fullLength();
  if (!boardFull() || len <= 0) {
    if (fullT !== null) {
      setFullT(null);
      fullSec = -1;
      mHud();
    }
    return;
  }
  if (fullT === null) {
    setFullT(len);
    fullSec = Math.ceil(len);
    mSfx('alarm');
    mBuzz([40, 60, 40]);
    note(i18nCount(Math.ceil(len), 'Alan dolu! {0} saniyen var', [Math.ceil(len)]));
    mHud();
    return;
  }
  setFullT(fullT - Math.min(0.05, Math.max(0, Number(dt) || 0)));
  const sec = Math.ceil(fullT);
  if (sec < fullSec) {
    fullSec = sec;
    if (fullT > 0) {
      mSfx('count', sec);
      mBuzz(sec <= 2 ? 30 : 15);
    }
    mHud();
  }
  if (fullT <= 0) {
    setFullT(0);
    timedOut = true;
    G.over = true;
    cancelDrag();
    endCheck();
  }
}
