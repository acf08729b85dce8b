// Running a guided tour: a highlight over one target at a time and a card with the step's text.
let tourScreen = 'intro';
let tourI = -1;
let tourSteps = [];
let tourResizeOn = false;

function testNoTour() {
  try {
    const T = window.ZUVRA_TEST;
    return !!(T && T.noTour === true) && store.local.get('t.tour') !== '1';
  } catch (e) { return false; }
}

function tourKey(screen) {
  return screen === 'intro' ? 'zuvrad.menuTour' : `zuvrad.tour.${screen}`;
}

function tourSeen(screen = 'intro') {
  if (testNoTour()) return true;
  return store.local.get(tourKey(screen)) === '1';
}

function markTour(screen = tourScreen) {
  store.local.set(tourKey(screen), '1');
}

function tourRendered(el) {
  if (!el || el.closest('[hidden]')) return false;
  return el.getClientRects().length > 0;
}

function tourFind(scope, target) {
  const list = Array.isArray(target) ? target : [target];
  for (const sel of list) {
    let el = null;
    try { el = scope.querySelector(sel); } catch (e) { el = null; }
    if (el && tourRendered(el)) return el;
  }
  return null;
}

function tourScope(screen) {
  return $(screen);
}

// Looks a step's target up: inside the screen, and for the menu anywhere (the dock lies outside).
function tourTarget(step, screen) {
  const scope = tourScope(screen);
  let el = scope ? tourFind(scope, step.t) : null;
  if (!el && screen === 'intro') el = tourFind(document, step.t);
  return el;
}

function tourList(screen) {
  return screen === 'intro' ? TOUR : SCREEN_TOURS[screen];
}

function startTour(screen = 'intro') {
  const steps = tourList(screen);
  if (!steps || !steps.length || uiKit.current() !== screen) return false;
  tourScreen = screen;
  tourSteps = steps.filter((s) => !!tourTarget(s, screen));
  if (!tourSteps.length) {
    markTour(screen);
    tourScreen = 'intro';
    return false;
  }
  tourI = 0;
  const m = $('mtour');
  if (m) m.hidden = false;
  if (!tourResizeOn) {
    tourResizeOn = true;
    window.addEventListener('resize', () => { if (tourI >= 0) showTourStep(); });
  }
  showTourStep();
  return true;
}

function tourScroller(el) {
  const scr = el.closest('.screen');
  return scr && scr.scrollHeight > scr.clientHeight ? scr : null;
}

function showTourStep() {
  if (tourI < 0) return;
  const step = tourSteps[tourI];
  if (!step) { endTour(); return; }
  const el = tourTarget(step, tourScreen);
  if (!el) { nextTour(true); return; }
  const card = $('mtCard');
  const hole = $('mtHole');
  // The texts first: the card's new height decides where the highlight and the card fit.
  const last = tourI === tourSteps.length - 1;
  const n = $('mtStep');
  if (n) n.textContent = `${tourI + 1} / ${tourSteps.length}`;
  const ti = $('mtTitle');
  if (ti) ti.textContent = uiKit.t(step.title);
  const tx = $('mtText');
  if (tx) tx.textContent = uiKit.t(step.pc && typeof PC_PTR !== 'undefined' && PC_PTR ? step.pc : step.text);
  const nx = $('mtNext');
  if (nx) nx.textContent = uiKit.t(last ? (tourScreen === 'intro' ? 'Başla' : 'Tamam') : 'İleri');
  const vh = window.innerHeight;
  const cardH = card && card.offsetHeight ? card.offsetHeight : 170;
  try { el.scrollIntoView({ block: tourScreen === 'intro' ? 'nearest' : 'center', behavior: 'auto' }); } catch (e) { /* old engines */ }
  const scr = tourScroller(el);
  if (scr && el.getBoundingClientRect().height > vh - cardH - 140) {
    scr.scrollTop += el.getBoundingClientRect().top - 110;
  }
  const at = tourPlace(el.getBoundingClientRect(), vh, cardH);
  if (hole) {
    hole.style.left = `${at.left}px`;
    hole.style.top = `${at.top}px`;
    hole.style.width = `${at.width}px`;
    hole.style.height = `${at.height}px`;
  }
  if (card) card.style.top = `${at.cardY}px`;
}

function nextTour(silent) {
  if (tourI < 0) return;
  if (!silent) uiKit.snd('ui');
  tourI += 1;
  if (tourI >= tourSteps.length) endTour();
  else showTourStep();
}

// Stops the running tour without marking it seen (the screen it ran on was left).
function stopTour() {
  tourI = -1;
  const m = $('mtour');
  if (m) m.hidden = true;
  tourScreen = 'intro';
}

function endTour() {
  const screen = tourScreen;
  tourI = -1;
  tourSteps = [];
  const m = $('mtour');
  if (m) m.hidden = true;
  markTour(screen);
  tourScreen = 'intro';
}

function tutRunning() {
  return typeof TUT !== 'undefined' && !!TUT;
}

function splashGone() {
  return !$('splash');
}

function profileActive() {
  try {
    if (typeof Profiles !== 'undefined' && Profiles && typeof Profiles.active === 'function') return !!Profiles.active();
  } catch (e) { return false; }
  return true;
}

// A dialog over the menu (the update offer) holds the tour: its card would sit half-hidden under
// the dialog's backdrop. The tour comes back where it was when the dialog goes.
let tourHeldBy = false;
function tourHold(on) {
  tourHeldBy = !!on;
  const m = $('mtour');
  if (tourI >= 0) {
    if (m) m.hidden = tourHeldBy;
    if (!tourHeldBy) showTourStep();
  } else if (!tourHeldBy) {
    maybeTour();
  }
}

subscribe('dialog', tourHold);

function maybeTour() {
  if (tourHeldBy || tourSeen('intro') || tutRunning() || !profileActive() || uiKit.current() !== 'intro' || !splashGone()) return;
  setTimeout(() => {
    if (tourHeldBy || tourSeen('intro') || tourI >= 0 || uiKit.current() !== 'intro') return;
    startTour();
  }, 450);
}

function maybeScreenTour(id) {
  if (!id || id === 'intro' || !SCREEN_TOURS[id] || tourSeen(id) || tourI >= 0 || tutRunning()) return;
  setTimeout(() => {
    if (uiKit.current() !== id || tourI >= 0 || tourSeen(id)) return;
    startTour(id);
  }, 420);
}

// Navigation asks whether a tour runs and stops it (a screen's tour ends when another layer opens,
// the menu's stops when the menu is left); a layer shown may start its own.
setNavTour({ running: () => tourI >= 0, screen: () => tourScreen, stop: stopTour, end: endTour });
subscribe('layer', (id) => {
  if (id === 'intro') maybeTour();
  else if (id) maybeScreenTour(id);
});

function toursWire() {
  uiKit.on('mtNext', 'click', () => nextTour());
  uiKit.on('mtSkip', 'click', () => endTour());
}
