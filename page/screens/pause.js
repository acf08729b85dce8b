// Pausing and resuming a round. Versus rounds never pause: the pause button asks to quit.

// A round that cannot pause: its pause button asks to quit (versus).
function pauseQuits() {
  return typeof roundMode === 'function' && !!roundMode().quitsOnPause;
}

function roundState() {
  return typeof state !== 'undefined' ? state : null;
}

function openPause(fromUser) {
  if (pauseQuits()) {
    if (fromUser) {
      try { if (typeof Vs !== 'undefined' && Vs && typeof Vs.askQuit === 'function') Vs.askQuit(); } catch (e) { console.error('openPause failed:', e); }
    }
    return;
  }
  if (roundState() !== 'play') return;
  if (fromUser) {
    navSound('open');
    navBuzz();
  }
  if (typeof setPhase === 'function') setPhase('paused');
  try { if (typeof Rec !== 'undefined' && Rec) Rec.pauses = (Number(Rec.pauses) || 0) + 1; } catch (e) { /* ignored */ }
  disarm('restart', 'Yeniden başlat');
  resetNav('pause');
}

// The active-time clock restarts from now, so a pause never counts as play.
function restartActiveClock() {
  if (typeof bdRealNow === 'function') bdRealNow();
}

function resume() {
  resetNav(null);
  if (roundState() === 'paused') {
    if (typeof setPhase === 'function') setPhase('play');
    restartActiveClock();
    navSound('close');
  }
}

function pauseVisibility() {
  if (document.hidden) openPause();
  restartActiveClock();
}

function pausePageHide() {
  openPause();
  callOut('saveMatch');
}

function pauseInit() {
  const on = (id, fn) => {
    const el = $(id);
    if (el) el.addEventListener('click', fn);
  };
  on('pauseBtn', () => openPause(true));
  on('resume', resume);
  on('menuBtn', openMenu);
  on('pauseSet', () => { callOut('openSettings'); });
  document.addEventListener('visibilitychange', pauseVisibility);
  window.addEventListener('pagehide', pausePageHide);
}
