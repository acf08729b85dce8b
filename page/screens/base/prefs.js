// The device's motion, vibration and frame-rate preferences (the settings switch them), read
// when the page loads; the frame loop, the board, the looks and the vibration read them live.
const SYS_REDUCED = (() => {
  try { return !!(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches); } catch (e) { return false; }
})();
let motionReduced = store.local.get('zuvrad.motion') === '1';
let REDUCED = SYS_REDUCED || motionReduced;
let SPEED = REDUCED ? 20 : 1;
let vibOn = store.get('zuvra.vib') !== '0';
let fpsCap = prefFps(store.local.get('zuvrad.fps'));

function prefFps(v) {
  return v === '30' || v === '60' ? Number(v) : 120;
}
