// Start-up work of trophies and the economy, at the steps the page's start-up gives them.

// Step 4: the trophy record, before the economy, achievements and looks read it; the round's
// timers, which are fields of the trophy table.
function progLoadTrophies() {
  trophyLoad();
  if (typeof setRoundTimes === 'function') setRoundTimes(TROPHY);
}

// Step 9: wallet loaded, a stale admin entry ended, the grants that are due. The pools need no
// rebuild here: they were built as their table loaded and are rebuilt by every registration.
// The saved round of step 8 has been settled by now, so its road rewards are paid here.
function progStartEconomy() {
  Wallet.load();
  econAdminStart();
  Economy.bootGrants();
  if (typeof setTimeout === 'function') setTimeout(checkAdmin, ADMIN_CHECK_DELAY_MS);
  try {
    if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.on === 'function') Bridge.on(checkAdmin);
  } catch (e) { console.error('progStartEconomy failed:', e); /* the 1.5-s check still runs */ }
}

if (typeof onBoot === 'function') {
  onBoot(4, progLoadTrophies);
  onBoot(9, progStartEconomy);
}
