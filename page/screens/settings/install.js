// The browser's "add to home screen" prompt. It is live only in a document that carries a web-app
// manifest link and outside the Android application; the packaged page carries none, so in all
// three hosts this stays inert.
const INST_WAIT = 604800000;
let instOffer = null;

function instActive() {
  try {
    if (typeof IN_APP !== 'undefined' && IN_APP) return false;
    return !!document.querySelector('link[rel="manifest"]');
  } catch (e) { return false; }
}

function instIos() {
  const ua = String(navigator.userAgent || '');
  return /iPad|iPhone|iPod/.test(ua) || (navigator.platform === 'MacIntel' && navigator.maxTouchPoints > 1);
}

function instDone() {
  try {
    if (window.matchMedia && window.matchMedia('(display-mode: standalone)').matches) return true;
    if (navigator.standalone === true) return true;
  } catch (e) { /* not installed */ }
  return store.local.get('zuvrad.standalone') === '1';
}

function instPossible() {
  return instActive() && !instDone() && (instIos() || !!instOffer);
}

function instRowPaint() {
  const r = $('instRow');
  if (r) r.hidden = !instPossible();
  const a = $('apkRow');
  if (a) {
    const links = shareLinks();
    a.hidden = !(instActive() && instDone() && /Android/.test(String(navigator.userAgent || '')) && links.apk);
    const l = $('apkLink');
    if (l && links.apk) l.href = links.apk;
  }
}

function openInstall() {
  const ov = $('instOv');
  if (!ov) return;
  const ios = instIos() && !instOffer;
  const steps = $('instSteps');
  if (steps) steps.hidden = !ios;
  const go = $('instGo');
  if (go) go.hidden = ios;
  const safari = /Safari/.test(navigator.userAgent || '') && !/CriOS|FxiOS|EdgiOS/.test(navigator.userAgent || '');
  const nt = $('instNote');
  if (nt) nt.hidden = !(ios && !safari);
  ov.hidden = false;
}

function instHide() {
  const ov = $('instOv');
  if (ov) ov.hidden = true;
}

function maybeInstallHint() {
  if (!instPossible()) return;
  if (typeof TUT !== 'undefined' && TUT) return;
  if (uiKit.current() !== 'intro') return;
  const later = Number(store.local.get('zuvrad.instLater') || 0);
  if (later && Date.now() - later < INST_WAIT) return;
  const upd = $('updOv');
  if (upd && !upd.hidden) return;
  setTimeout(() => {
    if (!instPossible() || uiKit.current() !== 'intro') return;
    if (typeof tourI !== 'undefined' && tourI >= 0) return;
    openInstall();
  }, 900);
}

// The menu offers the install once its tour was seen.
subscribe('layer', (id) => { if (id === 'intro' && tourSeen()) maybeInstallHint(); });

function installWire() {
  uiKit.on('instLater', 'click', () => {
    store.local.set('zuvrad.instLater', String(Date.now()));
    instHide();
  });
  uiKit.on('instGo', 'click', () => {
    const o = instOffer;
    if (!o) return;
    try {
      o.prompt();
      Promise.resolve(o.userChoice).catch(() => {}).then(() => { instOffer = null; instHide(); instRowPaint(); });
    } catch (e) { instOffer = null; instHide(); }
  });
  if (!instActive()) return;
  window.addEventListener('beforeinstallprompt', (e) => {
    e.preventDefault();
    instOffer = e;
    instRowPaint();
  });
  window.addEventListener('appinstalled', () => {
    instOffer = null;
    instHide();
    instRowPaint();
    uiKit.toast(uiKit.t('ZÜVRA ana ekrana eklendi'));
  });
  window.addEventListener('load', () => {
    try {
      if (window.isSecureContext && navigator.serviceWorker && String(location.href) !== 'about:srcdoc') {
        navigator.serviceWorker.register('sw.js').catch(() => {});
      }
    } catch (e) { /* ignored */ }
  });
}
