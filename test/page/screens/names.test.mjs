// The page's top-level names: the shared names of navigation, localisation and host detection
// are declared where the other subsystems expect them, and these folders define no stand-in
// under a name that another subsystem owns.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { testPage } from '../../lib/page-vm.mjs';

const OURS = {
  'page/screens/base/i18n.js': ['LANG', 'LOC', 'I18N_EN', '__t', 't2', 'translateDom'],
  'page/screens/base/i18n-num.js': ['i18nNum', 'i18nInt', 'i18nFinite'],
  'page/screens/base/dom.js': ['$', 'esc', 'note', 'disarm', 'confirmPress'],
  'page/screens/base/nav.js': ['LAYERS', 'TAB_OF', 'navStack', 'navCur', 'curLayer', 'showLayer', 'go', 'back', 'resetNav', 'syncDock', 'endTourSoft', 'keepHistory'],
  'page/screens/floats.js': ['closeFloat'],
  'page/screens/modes.js': ['PLAY_MODES', 'PLAY_MODE_BTN', 'pmSel', 'pmRender'],
  'page/screens/menu.js': ['openMenu', 'renderMenu', 'renderHeroStrip'],
  'page/screens/pause.js': ['openPause', 'resume'],
  'page/host/detect.js': ['APP_VERSION', 'IN_APP', 'IN_SRCDOC', 'HOST_LOC', 'HOST_HIST', 'DESK', 'PC_PTR'],
  'page/host/hooks.js': ['onBoot', 'subscribe', 'emit'],
  'page/host/android.js': ['androidHost', 'androidHas', 'androidCall'],
  'page/host/links.js': ['installLinkRouting'],
};

// Shared names of other subsystems, which these folders only ever call behind a typeof test.
const THEIRS = [
  'G', 'CFG', 'MODE', 'state', 'store', 'Bridge', 'sfx', 'buzz', 'HAP', 'audioInit', 'tro', 'life',
  'Economy', 'Wallet', 'Login', 'Daily', 'Profiles', 'avatarHTML', 'meHTML', 'newGame', 'hasMatch',
  'endMatch', 'declineRevive', 'saveMatch', 'restorePending', 'settleAbandoned', 'blitzNext', 'BLITZ',
  'Rec', 'realLast', 'lastIdleDraw', 'draw', 'wake', 'invalidate', 'schedule', 'updateHUD', 'TUT',
  'tourI', 'tourScreen', 'endTour', 'maybeTour', 'maybeScreenTour', 'tourSeen', 'renderRules',
  'openSettings', 'syncToggles', 'maybeInstallHint', 'openShare', 'openFeedback', 'REDUCED', 'SPEED',
  'openShop', 'openRoad', 'openFr', 'Msg', 'Chat', 'Vs', 'collReady', 'checkSets', 'renderMenuBadge',
  'openProfilePage', 'openProfiles', 'openProfileForm', 'nextReward', 'rewardAt', 'goldShow',
  'renderDayBoxes', 'renderStreaks', 'updNative', 'updCheck',
];

test('the shared names are declared by their files', () => {
  const { names } = testPage();
  const wrong = [];
  for (const [file, list] of Object.entries(OURS)) {
    for (const n of list) if (names[n] !== file) wrong.push(`${n}: ${names[n] || 'not declared'} (expected ${file})`);
  }
  assert.deepEqual(wrong, []);
});

test('no stand-in under another subsystem\'s name', () => {
  const { names } = testPage();
  // The settings' own flags (REDUCED, SPEED) sit in the screens' base, where every folder reads them.
  const settings = (f) => f.startsWith('page/screens/settings/') || f === 'page/screens/base/prefs.js';
  const ours = (f) => f.startsWith('page/screens/') && !settings(f) && !f.startsWith('page/screens/tours/') || f.startsWith('page/host/');
  const taken = THEIRS.filter((n) => names[n] && ours(names[n])).map((n) => `${n} (${names[n]})`);
  assert.deepEqual(taken, []);
});
