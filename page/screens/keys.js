// Page-wide keys. Arrow keys, Ctrl+Z and the puzzle and chat fields are handled by their parts.

function typingTarget(t) {
  if (!t || !t.tagName) return false;
  const tag = t.tagName.toUpperCase();
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || !!t.isContentEditable;
}

function enterBlocked(t) {
  if (!t || !t.tagName) return false;
  const tag = t.tagName.toUpperCase();
  return tag === 'BUTTON' || tag === 'A' || tag === 'TEXTAREA' || tag === 'SELECT' || !!t.isContentEditable;
}

function keyPauseToggle() {
  const s = roundState();
  if (s === 'play') openPause();
  else if (s === 'paused' && curLayer() === 'pause') resume();
}

function onKey(e) {
  if (typingTarget(e.target)) return;
  const k = e.key;
  if (k === 'Escape' && DESK) {
    e.preventDefault();
    try { window.zuvraBack(); } catch (err) { /* ignored */ }
    return;
  }
  if (k === 'Escape' || k === 'p' || k === 'P') {
    keyPauseToggle();
    return;
  }
  if (k === 'F11' && DESK) {
    e.preventDefault();
    DESK('toggle_fullscreen').catch(() => {});
    return;
  }
  if (k === 'Enter' && !e.repeat && !e.altKey && !e.ctrlKey && !e.metaKey && !enterBlocked(document.activeElement)) {
    const c = curLayer();
    if (c === 'over' && isShown('again') && roundState() === 'over') {
      pressBtn('again');
    } else if (c === 'intro' && !tourRunning()) {
      const play = $('play');
      if (play && !play.disabled) play.click();
    }
  }
}

function keysInit() {
  window.addEventListener('keydown', onKey);
}
