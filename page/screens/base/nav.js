// Layers: full screens and overlay cards over the board, at most one shown at a time, with a
// history under the current one. showLayer is the only way a layer is shown; what others do with
// it they hear on the event channel: 'layer:leave' before the switch (the floating cards close),
// 'layer' after it (the menu repaints, the tours and the settings' hints start, the board is drawn
// at once). Whether a tour runs, and how it stops, the tours register (setNavTour).

const LAYERS = [
  'intro', 'tasksPage', 'puzEdit', 'puzPanel', 'puzOver', 'chatPanel', 'msgPanel', 'grpPanel',
  'vsPanel', 'vsRoom', 'vsOver', 'vsQuit', 'setDone', 'collPanel', 'playerPage', 'uiPanel',
  'ballPanel', 'sharePanel', 'lockOv', 'reviveOv', 'feedbackPanel', 'profilePage', 'authPanel',
  'pause', 'over', 'rewardPanel', 'shopPanel', 'boxDetail', 'streakPanel', 'settingsPanel',
  'statsPanel', 'howPanel', 'achPanel', 'roadPanel', 'lbPanel', 'frPanel', 'dayPanel',
  'profilesPanel', 'profileForm', 'tunePanel', 'diagPanel',
];

// Layers that carry the dock, and the tab each marks.
const TAB_OF = {
  intro: 'dockHome',
  shopPanel: 'shopBtn',
  roadPanel: 'dockRoad',
  lbPanel: 'dockRoad',
  tasksPage: 'dockTasks',
  profilePage: 'dockProf',
  collPanel: 'dockProf',
};
const DOCK_BTNS = ['shopBtn', 'dockRoad', 'dockHome', 'dockTasks', 'dockProf'];

let navStack = [];
let navCur = null;

function curLayer() {
  for (const id of LAYERS) {
    const el = $(id);
    if (el && !el.hidden) return id;
  }
  return null;
}

function syncDock(id) {
  const tab = id && Object.prototype.hasOwnProperty.call(TAB_OF, id) ? TAB_OF[id] : null;
  const dock = $('dock');
  if (dock) dock.hidden = !tab;
  document.body.classList.toggle('has-dock', !!tab);
  for (const b of DOCK_BTNS) {
    const el = $(b);
    if (!el) continue;
    const on = b === tab;
    el.classList.toggle('on', on);
    if (on) el.setAttribute('aria-current', 'page');
    else el.removeAttribute('aria-current');
  }
}

// The running tour, as the tours tell it: { running(), screen(), stop(), end() }; none until then.
let navTour = null;

function setNavTour(tour) {
  navTour = tour && typeof tour === 'object' ? tour : null;
}

function tourRunning() {
  return !!navTour && !!navTour.running();
}

function tourOn() {
  return navTour ? navTour.screen() : 'intro';
}

// Stops the menu tour without marking it seen (the menu was left while it ran).
function endTourSoft() {
  if (navTour) navTour.stop();
}

// Whether the board shows around the layer (none, the pause and result cards, every overlay).
function boardInSight(id) {
  return id === null || id === 'pause' || id === 'over' || isOverlay(id);
}

function isOverlay(id) {
  const el = id ? $(id) : null;
  return !!(el && el.classList.contains('ov'));
}

// A layer that opens starts at its top: a hidden element keeps the scroll it was left with, so
// the result card of one round would open where the last one was scrolled to. Screens scroll
// themselves, overlays inside their card. Only a layer shown before can have been scrolled: one
// opening for the first time skips it, as setting the scroll lays the whole page out (at
// start-up, before the page's looks are in place).
const navShown = new WeakSet();

function navToTop(el) {
  if (!navShown.has(el)) return;
  el.scrollTop = 0;
  for (const c of el.children) if (c.classList.contains('card')) c.scrollTop = 0;
}

// `returning`: back() shows a layer again where it was left.
function showLayer(id, returning) {
  id = id || null;
  emit('layer:leave', id);
  callOut('syncDock', id);
  try {
    if (tourRunning() && tourOn() !== 'intro' && tourOn() !== id) navTour.end();
  } catch (e) { /* ignored */ }
  navCur = id;
  let opened = null;
  for (const l of LAYERS) {
    const el = $(l);
    if (!el) continue;
    if (l === id && el.hidden && !returning) opened = el;
    el.hidden = l !== id;
  }
  // Scrolled once shown: a hidden element has no box to scroll.
  if (opened) {
    callOut('navToTop', opened);
  }
  if (id) {
    const el = $(id);
    if (el) navShown.add(el);
  }
  if (id !== 'intro' && tourRunning() && tourOn() === 'intro') {
    callOut('endTourSoft');
  }
  emit('layer', id);
}

// The menu, as the screens open it (setNavMenu: it also sets the menu's own buttons back);
// without them its layer alone.
let navMenu = null;

function setNavMenu(open) {
  navMenu = typeof open === 'function' ? open : null;
}

function goMenu() {
  if (navMenu) navMenu();
  else resetNav('intro');
}

function go(id) {
  const c = curLayer();
  if (c && c !== id) navStack.push(c);
  showLayer(id);
}

function back() {
  showLayer(navStack.length ? navStack.pop() : null, true);
}

function resetNav(id) {
  navStack = [];
  showLayer(id === undefined ? null : id);
}

// The segment tabs of the road and the leaderboard swap their two screens without growing the
// history: open the other one through fn, then put the history back as it was.
function keepHistory(fn) {
  const keep = navStack.slice();
  try {
    fn();
  } finally {
    navStack = keep;
  }
}
