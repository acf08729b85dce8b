// The page's start-up, in its fixed order. This is the last file of the main script: every other
// file has only declared things; the work starts here.
//
// Calls into other subsystems go through callOut (page/store/calls.js), by name where the owner may
// be absent: a failure is reported as an error and the start goes on, so one failing subsystem never
// stops the page from opening. No file defines a stand-in under a name another subsystem owns.
// Start-up work without a fixed name registers itself with onBoot(step, fn) (page/host/hooks.js)
// and runs at that step.

// A step's own work, then what other subsystems registered for it (or those first, where the
// registered work must precede ours).
function bootStep(step, fn, hooksFirst) {
  if (hooksFirst) runBootHooks(step);
  try {
    if (fn) fn();
  } catch (e) {
    console.error(`start-up step ${step} failed:`, e);
  }
  if (!hooksFirst) runBootHooks(step);
  bootMark(`step:${step}`);
}

function bootClose() {
  // 14.1, 14.2: the palette check against the trophy record, then the collection marked ready
  // and the equipped look applied; failures there are logged inside the hooks.
  runBootHooks('14.1');
  runBootHooks('14.2');
  // 14.3: a silent update check once the page has settled, where a native updater exists.
  setTimeout(() => {
    if (callOut('updNative')) callOut('updCheck', false);
  }, 2500);
  // 14.4: a normal round stands behind the menu.
  try {
    if (typeof newGame === 'function') newGame('normal');
    if (typeof setPhase === 'function') setPhase('intro');
  } catch (e) {
    console.error('start-up: round failed:', e);
  }
  // 14.5: a round kept from the last visit is resumed paused (with its note), or settled as
  // abandoned (the "restoreFailed" hooks) with a fresh round laid out instead.
  try {
    if (typeof restorePending === 'function') {
      restorePending();
    } else if (typeof pendingRestore !== 'undefined' && pendingRestore && typeof restoreMatch === 'function') {
      const kept = pendingRestore;
      pendingRestore = null;
      if (restoreMatch(kept)) {
        setTimeout(() => note(__t('Yarım kalan turun kaydedildi: kaldığın yerden devam edebilirsin')), 400);
      } else {
        runBootHooks('restoreFailed', kept);
        if (typeof clearMatch === 'function') clearMatch();
        if (typeof newGame === 'function') newGame('normal');
        if (typeof setPhase === 'function') setPhase('intro');
      }
    }
  } catch (e) {
    console.error('start-up: restore failed:', e);
  }
  // 14.6: the how-to-play list.
  callOut('renderRules');
  // 14.7: the menu, or the first profile's form.
  try {
    const noProfile = typeof Profiles !== 'undefined' && Profiles && typeof Profiles.active === 'function' && !Profiles.active();
    if (noProfile && typeof openProfileForm === 'function') openProfileForm('first');
    else openMenu();
  } catch (e) {
    console.error('start-up: menu failed:', e);
    callOut('resetNav', 'intro');
  }
  // 14.8, 14.9: the splash and its ready signals, then the first frame.
  callOut(startSplash);
  callOut('schedule', 0);
  // The board's size and picture, once the round, the menu and the page's looks are in place:
  // one layout and one drawing, not one per step that touched the board.
  callOut('bdBootRelease');
  bootMark('block');
}

function boot() {
  // 1. Palettes, motion, storage, rules, statistics, vibration and difficulty: declared at load.
  bootStep(1);
  // 2. Host detection is done at load; in the desktop shell links go to the system browser.
  bootStep(2, installLinkRouting);
  // 3. Local profiles and the back-end client (sign-in return, desktop hand-off, stored session).
  bootStep(3);
  // 4. Ad rules, the trophy record, the round timers.
  bootStep(4);
  // 5. Canvas, font, theme, ball colours and board look.
  bootStep(5);
  // 6. Board input; navigation, tours and settings controls; keys, visibility and the back action.
  bootStep(6, () => {
    floatsInit();
    menuInit();
    dockInit();
    pauseInit();
    backInit();
    keysInit();
    focusInit();
  }, true);
  // 7. Achievements, the body class "reduced", the frame loop's saves on hide.
  bootStep(7);
  // 8. The saved round: kept for restore, or settled as abandoned.
  bootStep(8, () => { if (typeof settleAbandoned === 'function') settleAbandoned(); });
  // 9. Economy, wallet, boot grants, login calendar, win streak, daily missions.
  bootStep(9);
  // 10. Puzzles (with a puzzle link from the address); the play-mode card, dot mirrors, ripples.
  bootStep(10, () => {
    modesInit();
    mirrorDots();
    pressInit();
  }, true);
  // 11. Collection, set and theme tables and their migrations.
  bootStep(11);
  // 12. The updater's stored state and its after-boot step; the install prompt.
  bootStep(12);
  // 13. Versus (with its resume), chat, messages and groups.
  bootStep(13);
  // 14. The closing block.
  bootClose();
}

boot();
