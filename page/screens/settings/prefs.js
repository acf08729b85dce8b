// Device preferences this screen stores itself: font, frame rate and language, and the switches
// of the flags the screens' base keeps (vibration, reduced motion, frame rate).

const FONT_FAMILIES = ['system', 'poppins', 'nunito'];
const FONT_SIZES = ['s', 'm', 'l', 'xl'];
const FONT_CANVAS = {
  nunito: "'Nunito Sans', ui-rounded, system-ui, sans-serif",
  system: "system-ui, -apple-system, 'Segoe UI', Roboto, sans-serif",
  poppins: "'Poppins', 'Nunito Sans', ui-rounded, system-ui, sans-serif",
};

// The stored font choice; anything unreadable takes the defaults.
function prefFont() {
  const out = { f: 'system', z: 'm' };
  const o = store.local.json('zuvrad.font');
  if (o && typeof o === 'object') {
    if (FONT_FAMILIES.includes(o.f)) out.f = o.f;
    if (FONT_SIZES.includes(o.z)) out.z = o.z;
  }
  return out;
}

// The canvas font of the board, for the chosen family.
function applyFont() {
  const p = prefFont();
  const root = document.documentElement;
  root.classList.toggle('f-nunito', p.f === 'nunito');
  root.classList.toggle('f-system', p.f === 'system');
  root.dataset.fz = p.z;
  try {
    if (typeof setBoardLook === 'function') setBoardLook({ font: FONT_CANVAS[p.f] });
  } catch (e) { console.error('applyFont failed:', e); /* the board keeps its default font */ }
}

function setFont(key, value) {
  const p = prefFont();
  if (key === 'f' && FONT_FAMILIES.includes(value)) p.f = value;
  else if (key === 'z' && FONT_SIZES.includes(value)) p.z = value;
  else return;
  store.local.setJson('zuvrad.font', p);
  applyFont();
  settingsMarks();
  try {
    if (typeof dropCaches === 'function') dropCaches();
    if (typeof invalidate === 'function') invalidate();
  } catch (e) { console.error('setFont failed:', e); /* redraw later */ }
}

function setMotion(on) {
  motionReduced = !!on;
  store.local.set('zuvrad.motion', on ? '1' : '0');
  REDUCED = SYS_REDUCED || motionReduced;
  SPEED = REDUCED ? 20 : 1;
  if (document.body) document.body.classList.toggle('reduced', REDUCED);
}

// The display's refresh rate as the Android host reports it; 0 when unknown.
function hostRefresh() {
  try {
    const n = window.ZuvraNative;
    if (n && typeof n.maxFrameRate === 'function') {
      const r = Math.round(Number(n.maxFrameRate()));
      return r > 0 ? r : 0;
    }
  } catch (e) { /* unknown */ }
  return 0;
}

function tellHostFps() {
  try {
    const n = window.ZuvraNative;
    if (n && typeof n.setFrameRate === 'function') n.setFrameRate(fpsCap);
  } catch (e) { /* ignored */ }
}

function setFps(v) {
  const s = String(v);
  if (s !== '30' && s !== '60' && s !== '120') return;
  store.local.set('zuvrad.fps', s);
  fpsCap = prefFps(s);
  tellHostFps();
  settingsMarks();
  fpsNote();
  callOut('wake');
}

function fpsNote() {
  const e = $('fpsNote');
  if (!e) return;
  const hz = hostRefresh();
  e.textContent = hz && hz < fpsCap
    ? uiKit.t('Telefonunun ekranı en fazla {0} Hz gösterebiliyor; oyun {0} FPS ile çalışır.', [hz])
    : uiKit.t('Yüksek kare hızı daha akıcıdır, pili biraz daha hızlı harcar.');
}

function setVib(on) {
  vibOn = !!on;
  store.set('zuvra.vib', on ? '1' : '0');
  if (on) {
    try { if (navigator.vibrate) navigator.vibrate(30); } catch (e) { /* no vibration here */ }
  }
}

// Switching language stores the choice, keeps a running round and reloads. A choice the device
// refused would come back in the old language: the page stays and says so.
function setLang(l) {
  if ((l !== 'tr' && l !== 'en') || l === uiKit.lang()) return;
  if (!store.kept(store.local.set('zuvrad.lang', l), uiKit.t('Dil değiştirilemedi: bu cihaz seçimini kaydetmedi.'))) return;
  callOut('saveMatch');
  setTimeout(() => { try { location.reload(); } catch (e) { /* nothing */ } }, 60);
}

// Once per load: a stored "muted" becomes both switches off.
function migrateMute() {
  try {
    const A = ZuvraAudio;
    if (!A || !A.prefs || A.prefs.muted !== true || typeof A.setPref !== 'function') return;
    A.setPref('muted', false);
    A.setPref('musicOn', false);
    A.setPref('sfxOn', false);
  } catch (e) { /* audio stays as stored */ }
}
