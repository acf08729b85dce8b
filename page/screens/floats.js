// The side drawer and the play-mode sheet float over any layer; showLayer and the back action
// close them.

function floatShown() {
  return isShown('drawer') || isShown('modeSheet');
}

function closeFloat() {
  const d = $('drawer');
  const ov = $('drawerOv');
  if (d) d.hidden = true;
  if (ov) ov.hidden = true;
  const b = $('drawerBtn');
  if (b) b.setAttribute('aria-expanded', 'false');
  const m = $('modeSheet');
  if (m) m.hidden = true;
}

subscribe('layer:leave', closeFloat);

function openDrawer() {
  const d = $('drawer');
  if (!d) return;
  d.hidden = false;
  navToTop(d);
  const ov = $('drawerOv');
  if (ov) ov.hidden = false;
  const b = $('drawerBtn');
  if (b) b.setAttribute('aria-expanded', 'true');
  navSound('open');
  setTimeout(() => {
    const c = $('drawerClose');
    if (c && !d.hidden) c.focus({ preventScroll: true });
  }, 60);
}

// Drawer items lead into other parts; each does nothing until its owner lands.
function drawerItem(id) {
  closeFloat();
  try {
    if (id === 'frBtn') {
      if (typeof openFr === 'function') openFr();
    } else if (id === 'msgBtn') {
      if (typeof Msg !== 'undefined' && Msg && typeof Msg.open === 'function') Msg.open();
    } else if (id === 'shareTop') {
      if (typeof openShare === 'function') openShare();
    } else if (id === 'fbBtn') {
      if (typeof openFeedback === 'function') openFeedback();
    } else if (id === 'setBtn') {
      if (typeof openSettings === 'function') openSettings();
    }
  } catch (e) { console.error('drawerItem failed:', e); /* the drawer stays usable */ }
}

function floatsInit() {
  const on = (id, fn) => {
    const el = $(id);
    if (el) el.addEventListener('click', fn);
  };
  on('drawerBtn', openDrawer);
  on('drawerClose', closeFloat);
  on('drawerOv', closeFloat);
  for (const id of ['frBtn', 'msgBtn', 'shareTop', 'fbBtn', 'setBtn']) on(id, () => drawerItem(id));
  on('modeBtn', openModeSheet);
  on('modeClose', closeFloat);
  const sheet = $('modeSheet');
  // A tap on the sheet's own backdrop (not its card) closes it.
  if (sheet) sheet.addEventListener('click', (e) => { if (e.target === sheet) closeFloat(); });
}
