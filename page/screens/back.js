// The back action: the Android host calls it for its back button, the desktop shell's Escape key
// comes here too. True means the page handled it; false lets the host do its own back.

// An overlay outside the layers closes by pressing its own close button when it has one.
function closeExtra(id, btnId) {
  if (btnId && pressBtn(btnId)) return;
  const el = $(id);
  const b = el && el.querySelector('[data-back]');
  if (b) b.click();
  else if (el) el.hidden = true;
}

function vsCall(name) {
  try {
    if (typeof Vs !== 'undefined' && Vs && typeof Vs[name] === 'function') Vs[name]();
  } catch (e) { console.error('vsCall failed:', e); }
}

function backByLayer(c) {
  switch (c) {
    case 'chatPanel':
      try { if (typeof Chat !== 'undefined' && Chat && typeof Chat.close === 'function') Chat.close(); else back(); } catch (e) { console.error('backByLayer failed:', e); }
      return true;
    case 'msgPanel': pressBtn('msgClose'); return true;
    case 'grpPanel': pressBtn('grpClose'); return true;
    case 'vsRoom': vsCall('leaveRoom'); return true;
    case 'vsOver': vsCall('toMenu'); return true;
    case 'vsQuit': vsCall('stay'); return true;
    case 'uiPanel': pressBtn('uiBack'); return true;
    case 'ballPanel': pressBtn('ballBack'); return true;
    case 'pause': resume(); return true;
    case 'over': openMenu(); return true;
    case 'puzOver': pressBtn('puzList'); return true;
    case 'reviveOv':
      callOut('declineRevive');
      return true;
    default: return null;
  }
}

function firstProfileForm() {
  const c = $('pfCancel');
  return !c || c.hidden;
}

function zuvraBackImpl() {
  if (tourRunning()) {
    try { if (typeof endTour === 'function') endTour(); else endTourSoft(); } catch (e) { console.error('zuvraBackImpl failed:', e); }
    return true;
  }
  if (isShown('instOv')) {
    closeExtra('instOv', 'instLater');
    return true;
  }
  if (isShown('updOv')) {
    const later = $('updLater');
    if (later && !later.hidden && !later.disabled) later.click();
    return true;
  }
  if (floatShown()) {
    closeFloat();
    return true;
  }
  if (isShown('collPrev')) {
    closeExtra('collPrev', 'collPrevClose');
    return true;
  }
  if (isShown('msgAct')) {
    try {
      if (typeof Msg !== 'undefined' && Msg && typeof Msg.actClose === 'function') Msg.actClose();
      else closeExtra('msgAct');
    } catch (e) { console.error('zuvraBackImpl failed:', e); }
    return true;
  }
  const c = curLayer();
  if (!c && pauseQuits()) {
    vsCall('askQuit');
    return true;
  }
  const handled = backByLayer(c);
  if (handled !== null) return handled;
  if (c === 'intro') return false;
  if (c === 'profileForm') {
    if (firstProfileForm()) return false;
    pressBtn('pfCancel');
    return true;
  }
  if (c) {
    back();
    return true;
  }
  if (roundState() === 'play') {
    openPause(true);
    return true;
  }
  return false;
}

function backInit() {
  window.zuvraBack = function zuvraBack() {
    return zuvraBackImpl();
  };
  // Back buttons of the screen frames that no owner rewired.
  document.addEventListener('click', (e) => {
    const b = e.target && e.target.closest ? e.target.closest('[data-nav="back"]') : null;
    if (b) back();
  });
}
