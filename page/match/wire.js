// Buttons of the round's layers and the ad callback, hooked up once, on the first round.

let matchWired = false;

function matchWire() {
  if (matchWired || typeof document === 'undefined') return;
  matchWired = true;
  adsInstall();
  const on = (id, fn) => {
    const el = $(id);
    if (el) el.addEventListener('click', fn);
  };
  on('again', overAgain);
  on('toNormal', overNormal);
  on('overMenu', overMenu);
  on('overShare', () => { shareScore(); });
  on('overLb', () => {
    if (typeof openLb === 'function') callOut(openLb);
    else pressBtn('lbBtn');
  });
  on('rvYes', acceptRevive);
  on('rvNo', declineRevive);
  on('restart', restartRound);
  on('dailyBtn', dailyButton);
}

// Hidden or closed during a round, the round is saved.
function matchSaveOnHide() {
  if (typeof document === 'undefined') return;
  const saveIfRound = () => {
    if (state === 'play' || state === 'paused') saveMatch();
  };
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) saveIfRound();
  });
  window.addEventListener('pagehide', saveIfRound);
}

// Step 4 of start-up: the ad callback and the round's buttons; step 7: saving on hiding. (The
// kept saved round is resumed, or settled as abandoned, by restorePending at step 14.5.)
if (typeof onBoot === 'function') {
  onBoot(4, matchWire);
  onBoot(7, matchSaveOnHide);
}

// The board draws the round it reads through these.
// Switching profiles keeps the open round first; the profiles screen says that it will count.
setProfileRound({ open: () => !!G && !G.over && G.moves > 0 && (state === 'play' || state === 'paused'), keep: saveMatch });

if (typeof setBoardRound === 'function') {
  setBoardRound({ game: () => G, phase: () => state, busy: () => busy, best: () => best, refusedTurn: roundRefusedTurn });
}
