// The admin wallet: an access right of the back-end. While it is on, gold shows as "∞", spending
// costs nothing and every look is open. No document here; screens re-render through guarded calls.

const ADMIN_CHECK_DELAY_MS = 1500;
let adminCheckedId = null;

function econBackend() {
  try {
    if (typeof Bridge !== 'undefined' && Bridge && Bridge.enabled !== undefined) {
      return !!(typeof Bridge.enabled === 'function' ? Bridge.enabled() : Bridge.enabled);
    }
    const c = typeof window !== 'undefined' ? window.ZUVRA_CLOUD : null;
    return !!(c && c.url && c.key);
  } catch (e) {
    return false;
  }
}

function econBridgeGet(name) {
  const v = Bridge[name];
  return typeof v === 'function' ? v.call(Bridge) : v;
}

function econAdminRedraw() {
  const shown = (id) => {
    try { return isShown(id); } catch (e) { return false; }
  };
  callOut(PROG_LOOKS.apply);
  if (shown('collPanel')) callOut(PROG_LOOKS.renderColl);
  if (shown('shopPanel')) renderShop();
  renderMenuIfOpen();
}

function econSetAdmin(on, quiet) {
  const w = Wallet.st;
  if (!w) return;
  if (on) {
    if (!w.admin) w.admin = { real: Math.min(ADMIN_GOLD - 1, Math.max(0, Math.floor(Number(w.gold) || 0))) };
    w.gold = ADMIN_GOLD;
  } else if (w.admin) {
    // What was earned or spent meanwhile is gone with the mode.
    w.gold = w.admin.real;
    delete w.admin;
  }
  Wallet.markAdmin();
  if (!quiet) econAdminRedraw();
  Wallet.save();
}

function checkAdmin() {
  if (!econBackend() || typeof Bridge === 'undefined' || !Bridge) return;
  let user = null;
  try {
    user = econBridgeGet('signed') ? econBridgeGet('user') : null;
  } catch (e) {
    user = null;
  }
  if (!user || user.id === undefined || user.id === null || user.id === '') {
    if (Wallet.st && Wallet.st.admin) econSetAdmin(false);
    adminCheckedId = null;
    return;
  }
  if (user.id === adminCheckedId) return;
  adminCheckedId = user.id;
  if (typeof Bridge.isAdmin !== 'function') return;
  let p;
  try {
    p = Promise.resolve(Bridge.isAdmin());
  } catch (e) {
    p = Promise.reject(e);
  }
  p.then((v) => econSetAdmin(v === true), () => { adminCheckedId = null; });
}

// At start-up a stored admin entry holds until the check decides; with no back-end to check it,
// it would last for ever, so it ends as switching the mode off does.
function econAdminStart() {
  const w = Wallet.st;
  if (!w || !w.admin) return;
  if (econBackend()) {
    Wallet.markAdmin();
    w.gold = ADMIN_GOLD;
  } else {
    econSetAdmin(false, true);
  }
}
