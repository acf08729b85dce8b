// The splash over the first picture, and the ready signals to the hosts.

const SPLASH_READY_MS = 30;

function deskReady() {
  if (!DESK) return;
  setTimeout(() => {
    if (typeof bootMark === 'function') bootMark('ready');
    DESK('desk_ready', { v: APP_VERSION }).catch(() => {});
  }, SPLASH_READY_MS);
}

function afterSplash() {
  callOut('maybeTour');
}

function splashReduced() {
  if (typeof REDUCED !== 'undefined') return !!REDUCED;
  if (store.local.get('zuvrad.motion') === '1') return true;
  try {
    return !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
  } catch (e) {
    return false;
  }
}

function startSplash() {
  // The shell waits for desk_ready to show its window, whatever the splash does.
  deskReady();
  const el = $('splash');
  if (androidHas('appReady')) {
    if (el) el.remove();
    store.local.set('zuvrad.seen', '1');
    setTimeout(() => {
      androidCall('appReady');
      setTimeout(afterSplash, 300);
    }, SPLASH_READY_MS);
    return;
  }
  if (!el) return;
  const seen = store.local.get('zuvrad.seen') === '1';
  store.local.set('zuvrad.seen', '1');
  const reduced = splashReduced();
  if (seen || reduced) el.classList.add('quick');
  let done = false;
  const end = () => {
    if (done) return;
    done = true;
    el.classList.add('out');
    setTimeout(() => {
      el.remove();
      afterSplash();
    }, 400);
  };
  el.addEventListener('pointerdown', end, { once: true });
  setTimeout(end, reduced ? 200 : seen ? 600 : 1500);
}
