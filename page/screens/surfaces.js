// Translucent surfaces (the drawer, and the glass theme's screens, cards, dialogs and dock) count on
// a backdrop blur so that what lies behind them never shows sharply. A renderer that composites no
// layers accepts backdrop-filter and paints nothing (WebKitGTK's shared-memory renderer, without a
// GPU); such a renderer also reports no 3D transforms. There the document gets the class "no-blur"
// and the style sheet makes those surfaces nearly opaque.

// Whether backdrop filters really paint in this window. Only a renderer that knows the media
// feature and says no matches the query; one that does not know it never does.
function surfBlurPaints(win) {
  const css = win && win.CSS;
  let says = false;
  try {
    says = !!css && typeof css.supports === 'function'
      && (css.supports('backdrop-filter', 'blur(1px)') || css.supports('-webkit-backdrop-filter', 'blur(1px)'));
  } catch (e) { says = false; }
  if (!says) return false;
  try {
    return !(typeof win.matchMedia === 'function' && win.matchMedia('not all and (-webkit-transform-3d)').matches);
  } catch (e) {
    return true;
  }
}

function surfApply() {
  try {
    document.documentElement.classList.toggle('no-blur', !surfBlurPaints(window));
  } catch (e) { /* the surfaces keep their blur */ }
}

if (typeof onBoot === 'function') onBoot(5, surfApply);
