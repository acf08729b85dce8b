// Focus follows what is on top. The page shows one surface a player acts on at a time: the board
// (no layer), a layer, or a float over it (the drawer, the play-mode sheet, a preview, a tour …).
// Whatever that surface covers is inert, so neither Tab nor a screen reader reaches a button
// under an opaque screen or behind a modal card; a surface that opens takes the focus; one that
// closes gives it back to where it was on the surface it uncovers. The toasts stay live: they
// report for every screen.
//
// Every surface is shown and hidden by its hidden attribute, by whichever part owns it; one
// observer of those attributes keeps focus and inertness in step, so no owner has to.

// Floats over the layers, topmost first.
const FOCUS_FLOATS = ['mtour', 'updOv', 'instOv', 'setDone', 'collPrev', 'msgAct', 'modeSheet', 'drawer'];
// The board's surface: the heads-up display, the versus bar, the stage and the tray.
const FOCUS_GAME = ['hud', 'vsBar', 'stage', 'puzQ', 'tray'];
// Never made inert: the live regions every surface reports through, and the account's notice,
// which stays until read above every surface (it is added to the stage when there is a word).
const FOCUS_LIVE = ['note', 'achToast', 'acctNote'];
// Where a surface puts the focus when it opens, where its heading is not the place.
const FOCUS_FIRST = { mtour: 'mtNext', game: 'cv' };

const focusInerted = new Set();
const focusLast = new Map();
// How to find the element again that had the focus on a surface: lists are drawn anew while a
// preview, sheet or dialog opened from them is up, and the button that opened it is then another
// element, known by its id or its data attributes (a set's, a part's, a box's, a profile's key).
const focusMark = new Map();
let focusStack = [];
let focusTop = null;

function focusShown(el) {
  return !!el && !el.hidden && !el.closest('[hidden]');
}

// The surface on top: {key, keep: the elements that stay live}.
function focusSurface() {
  for (const id of FOCUS_FLOATS) {
    const el = $(id);
    if (focusShown(el)) return { key: id, keep: [el] };
  }
  const layer = curLayer();
  if (layer) {
    const keep = [$(layer)];
    const dock = $('dock');
    if (dock && !dock.hidden) keep.push(dock);
    return { key: layer, keep };
  }
  return { key: 'game', keep: FOCUS_GAME.map($).filter(Boolean) };
}

// Everything shown under the app root that lies off the paths to the kept elements becomes inert;
// what this made inert before and is kept now, or hidden now, is let go. A hidden element is out of
// reach anyway, and must not be inert at the moment it is shown: its owner may focus a field in
// it at once, before the observer runs. Inertness set by others is left alone.
function focusCover(keep) {
  const app = $('app');
  if (!app) return;
  const live = keep.concat(FOCUS_LIVE.map($).filter(Boolean));
  const path = new Set();
  for (const k of live) for (let e = k.parentElement; e && e !== app; e = e.parentElement) path.add(e);
  const want = new Set();
  const visit = (parent) => {
    for (const c of parent.children) {
      if (live.includes(c)) continue;
      if (path.has(c)) visit(c);
      else if (!c.hidden) want.add(c);
    }
  };
  visit(app);
  for (const e of focusInerted) {
    if (want.has(e)) continue;
    e.inert = false;
    focusInerted.delete(e);
  }
  for (const e of want) {
    if (e.inert) continue;
    e.inert = true;
    focusInerted.add(e);
  }
}

function focusable(el, keep) {
  return !!el && el.isConnected && !el.disabled && focusShown(el) && !el.closest('[inert]')
    && el.getClientRects().length > 0 && keep.some((k) => k.contains(el));
}

// The place an opened surface takes the focus: its own choice, else its heading (reached by
// script only), else the surface itself.
function focusTarget(s) {
  const first = FOCUS_FIRST[s.key] ? $(FOCUS_FIRST[s.key]) : null;
  if (focusable(first, s.keep)) return first;
  const head = s.keep[0].querySelector('h2, h3');
  const el = head && focusable(head, s.keep) ? head : s.keep[0];
  if (!el.hasAttribute('tabindex') && el.tabIndex < 0) {
    el.setAttribute('tabindex', '-1');
    el.classList.add('focus-to');
  }
  return el;
}

function focusMarkOf(el) {
  const data = Object.entries(el.dataset || {});
  return el.id || data.length ? { id: el.id, tag: el.tagName, data } : null;
}

// The element on the surface that stands where the remembered one stood.
function focusAgain(mark, s) {
  if (!mark) return null;
  const root = s.keep[0];
  if (mark.id) return document.getElementById(mark.id);
  // Every data attribute alike, else the first (the key the list drew it by; later ones may be
  // marks set after drawing).
  for (const keys of [mark.data, mark.data.slice(0, 1)]) {
    if (!keys.length) return null;
    for (const el of root.getElementsByTagName(mark.tag)) {
      if (keys.every(([k, v]) => el.dataset[k] === v) && focusable(el, s.keep)) return el;
    }
  }
  return null;
}

function focusMove(el) {
  try {
    el.focus({ preventScroll: true });
  } catch (e) { /* focus is a nicety */ }
}

function focusSync() {
  const s = focusSurface();
  focusCover(s.keep);
  const was = focusTop;
  if (was && s.key === was.key) {
    focusTop = s;
    return;
  }
  focusTop = s;
  // Start-up opens the first surface: the focus stays where the browser put it.
  if (!was) {
    focusStack = [s.key];
    return;
  }
  const at = focusStack.indexOf(s.key);
  const active = document.activeElement;
  if (at >= 0) {
    // Uncovered again: the focus goes back where it was on this surface.
    focusStack.length = at + 1;
    let back = focusLast.get(s.key);
    if (!focusable(back, s.keep)) back = focusAgain(focusMark.get(s.key), s);
    if (focusable(back, s.keep)) {
      focusMove(back);
      return;
    }
  } else {
    focusStack.push(s.key);
  }
  if (focusable(active, s.keep) && active !== document.body) return;
  focusMove(focusTarget(s));
}

function focusInit() {
  const app = $('app');
  if (!app || typeof MutationObserver !== 'function') return;
  document.addEventListener('focusin', (e) => {
    if (focusTop && focusTop.keep.some((k) => k.contains(e.target))) {
      focusLast.set(focusTop.key, e.target);
      focusMark.set(focusTop.key, focusMarkOf(e.target));
    }
  });
  const watch = new MutationObserver(focusSync);
  for (const id of LAYERS.concat(FOCUS_FLOATS, ['dock'])) {
    const el = $(id);
    if (el) watch.observe(el, { attributes: true, attributeFilter: ['hidden'] });
  }
  // A live element added later (the account's notice, on the stage) is let out of the inert stage.
  const stage = $('stage');
  if (stage) {
    new MutationObserver((list) => {
      if (list.some((m) => [...m.addedNodes].some((n) => FOCUS_LIVE.includes(n.id)))) focusSync();
    }).observe(stage, { childList: true });
  }
}
