// The sweep of every layer the offline page opens, with axe-core on each (axe.test.mjs runs it in
// Turkish, axe-en.test.mjs in English: two files, so that the runner can take them side by side).
import assert from 'node:assert/strict';
import { openPage } from '../../lib/browser.mjs';
import { axeFaults } from '../../lib/axe.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { shippedHtml } from '../settings/kit.mjs';
import { play } from '../puzzles/kit.mjs';

const T0 = Date.UTC(2026, 11, 15, 9, 0, 0);

// A returning player in the default look: the page as shipped, no back-end.
export async function start(browser, lang, extra = {}) {
  const storage = returningPlayer(lang, { 'zuvrad.seen': '1', ...extra });
  delete storage['zuvra.ui'];
  const t = await openPage(browser, { html: shippedHtml(), storage, test: { noTour: true }, clock: { time: T0 }, goto: false, viewport: { width: 390, height: 820 }, reducedMotion: 'reduce' });
  await t.page.clock.pauseAt(T0 + 30000);
  await t.load();
  await t.page.clock.runFor(1500);
  return t;
}

export const ev = (t, fn, arg) => t.page.evaluate(fn, arg);
export const tick = (t, ms) => t.page.clock.runFor(ms);

// Colour changes run on the browser's own clock, and an inherited colour moves down the tree one
// element's transition after another: wait (bounded, on real timers) until none has run for a while.
export const settle = (t) => ev(t, async () => {
  const later = (ms) => new Promise((ok) => (window.__pwClock ? window.__pwClock.builtins : window).setTimeout(ok, ms));
  for (let i = 0, quiet = 0; i < 60 && quiet < 3; i++) {
    const running = document.getAnimations().filter((a) => a.effect && a.effect.getTiming().iterations !== Infinity && a.playState === 'running');
    quiet = running.length ? 0 : quiet + 1;
    await Promise.all(running.map((a) => a.finished.catch(() => {})));
    await later(30);
  }
});

// Each layer: its name, what opens it from the menu, and the element that then shows. Two lists,
// each swept in a page of its own, side by side: an axe run costs in proportion to the whole
// document, and the layers of the second list each leave thousands of nodes behind (cards,
// previews, medals), which would make every later run on one page twice as dear or more.
const OPENED = [
  ['menu', () => {}, 'intro'],
  ['drawer', () => openDrawer(), 'drawer'],
  ['play-mode sheet', () => openModeSheet(), 'modeSheet'],
  ['tasks', () => document.getElementById('dockTasks').click(), 'tasksPage'],
  ['versus', () => vsOpen(), 'vsPanel'],
  ['share', () => openShare(), 'sharePanel'],
  ['developer lock', () => { openSettings(); openLock(); }, 'lockOv'],
  ['feedback', () => openFeedback(), 'feedbackPanel'],
  ['account', () => openAuth(), 'authPanel'],
  ['login reward', () => openReward(), 'rewardPanel'],
  ['win streak', () => openStreakPanel(), 'streakPanel'],
  ['settings', () => openSettings(), 'settingsPanel'],
  ['how to play', () => { openSettings(); document.getElementById('howBtn').click(); }, 'howPanel'],
  ['leaderboard', () => openLb(), 'lbPanel'],
  ['friends', () => openFr(), 'frPanel'],
  ['messages', () => msgOpen(), 'msgPanel'],
  ['daily missions', () => openDayPanel(), 'dayPanel'],
  ['profiles', () => openProfiles(), 'profilesPanel'],
  ['new profile', () => openProfileForm('new'), 'profileForm'],
  ['balance panel', () => openTune(), 'tunePanel'],
  ['diagnostics', () => openDiag(), 'diagPanel'],
  ['the round', () => document.getElementById('play').click(), 'hud'],
  ['pause', () => { document.getElementById('play').click(); openPause(true); }, 'pause'],
  ['tutorial', () => tutStart(), 'tut'],
  ['puzzle editor', () => PuzEdit.open(), 'puzEdit'],
  ['puzzles', () => puzOpen(), 'puzPanel'],
];
const OPENED_BIG = [
  ['themes', () => openUIThemes(), 'uiPanel'],
  ['ball designer', () => { openSettings(); openBalls(); }, 'ballPanel'],
  ['profile page', () => openProfilePage(), 'profilePage'],
  ['trophy road', () => openRoad(), 'roadPanel'],
  ['collection: interface', () => { openColl(); document.querySelector('#collTabs [data-tab="ui"]').click(); }, 'collPanel'],
  ['collection: parts', () => { openColl(); document.querySelector('#collTabs [data-tab="parts"]').click(); }, 'collPanel'],
  ['collection: sets', () => { openColl(); document.querySelector('#collTabs [data-tab="sets"]').click(); }, 'collPanel'],
  ['collection preview', () => { openColl(); document.querySelector('#collTabs [data-tab="sets"]').click(); document.querySelector('#collList .coll-set').click(); }, 'collPrev'],
  ['shop', () => openShop(), 'shopPanel'],
  ['box', () => { openShop(); openBoxDetail('bronze'); }, 'boxDetail'],
  ['achievements', () => openAch(), 'achPanel'],
];

const showing = (t, id) => ev(t, (i) => { const e = document.getElementById(i); return !!e && !e.hidden && e.getClientRects().length > 0; }, id);

// Opens each layer of the list in turn from the menu and checks it; the round's and a solved
// puzzle's results and the menu tour close the first list.
async function sweepPage(browser, lang, list, faults, ends) {
  const t = await start(browser, lang);
  const check = async (name, id) => {
    assert.ok(await showing(t, id), `${lang} ${name}: #${id} shows`);
    for (const f of await axeFaults(t.page)) faults.push(`${lang} ${name}: ${f}`);
  };
  for (const [name, open, id] of list) {
    const ended = await ev(t, () => {
      closeCollPrev();
      if (typeof TUT !== 'undefined' && TUT) tutEnd();
      const going = state === 'play' || state === 'paused';
      if (going) endMatch();
      openMenu();
      return going;
    });
    // A round left behind settles first (its result waits 650 ms).
    await tick(t, ended ? 1200 : 100);
    await ev(t, () => openMenu());
    await ev(t, open);
    await tick(t, 400);
    await check(name, id);
  }
  if (!ends) {
    await t.close();
    return;
  }
  // The result of a round that was played and left.
  await ev(t, () => { openMenu(); document.getElementById('play').click(); });
  await tick(t, 300);
  await ev(t, () => { place(2, G.rings[2].slots.indexOf(-1)); });
  await tick(t, 1500);
  // A score above the best, so that the record's badge is part of what is checked.
  await ev(t, () => { G.score = Math.max(G.score, best + 50); endMatch(); });
  await tick(t, 2500);
  await check('round result', 'over');
  // A solved puzzle's result.
  await ev(t, () => { closeCollPrev(); openMenu(); puzOpen(); });
  await tick(t, 300);
  await t.page.locator('.puz-lv[data-lv="1"]').click();
  await tick(t, 300);
  await play(t, 'p0.1 p2.0');
  await tick(t, 1500);
  await check('puzzle result', 'puzOver');
  // The menu's guided tour, over the menu.
  await ev(t, () => { localStorage.setItem('t.tour', '1'); localStorage.removeItem('zuvrad.menuTour'); openMenu(); });
  await tick(t, 800);
  await check('menu tour', 'mtour');
  await t.close();
}

// The first-profile form of a new player.
async function sweepFirstProfile(browser, lang, faults) {
  const fresh = await openPage(browser, { html: shippedHtml(), storage: { 'zuvrad.lang': lang, 'zuvrad.seen': '1' }, test: { noTour: true }, clock: { time: T0 }, viewport: { width: 390, height: 820 }, reducedMotion: 'reduce' });
  await fresh.page.clock.runFor(1500);
  assert.ok(await showing(fresh, 'profileForm'), `${lang} first profile: the form shows`);
  for (const f of await axeFaults(fresh.page)) faults.push(`${lang} first profile: ${f}`);
  await fresh.close();
}

// Every fault found, in the order of the lists (each page keeps its own).
export async function sweep(browser, lang) {
  const found = [[], [], []];
  const runs = await Promise.allSettled([
    sweepPage(browser, lang, OPENED, found[0], true),
    sweepPage(browser, lang, OPENED_BIG, found[1], false),
    sweepFirstProfile(browser, lang, found[2]),
  ]);
  const failed = runs.find((r) => r.status === 'rejected');
  if (failed) throw failed.reason;
  return found.flat();
}
