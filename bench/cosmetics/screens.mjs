// Main-thread time to open each screen, in headless Chromium at pixel ratio 2: the CPU time of
// the page's main thread (script, style, layout, paint; Chromium's ThreadTime, which a loaded
// machine inflates less than wall time) over the 300 ms that follow the opening call from the main
// menu, less that of 300 quiet ms there; beside it the busy wall time of its tasks (TaskDuration).
// This takes in the work a screen does after its first frame (pictures drawn as they come near the
// view, a second layout pass). The first opening is counted apart (nothing drawn or cached yet),
// then the median of later ones. A player with a few sets under way, some trophies and gold. The
// screen opened first also pays the browser's own first-use costs (code and styles used by every
// screen): a player pays them on the first screen opened too, as start-up opens none.
//
//   node bench/cosmetics/screens.mjs [--against old.html]   (alternating turns, ratio new / old)
//   SCREENS=collection,shop  SCREEN_RUNS=5  SCREEN_FIRSTS=1
//     some screens; later openings per screen (default 9); fresh pages for the first openings
//     (default 3: one first opening is one sample, and a load spike lands on it whole)
//
// All 26 screens with 9 later openings each took 13 minutes with three quiet windows per opening,
// 7.5 with one (load 18); with three fresh pages for the first openings, 6 (load 5 to 13). Twice
// that with --against. Progress goes to stderr.
import { readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { launchBrowser, openPage } from '../../test/lib/browser.mjs';

const RUNS = Number(process.env.SCREEN_RUNS || 9);
const FIRSTS = Number(process.env.SCREEN_FIRSTS || 3);
const WINDOW_MS = 300;
// A screen over this, first or again, is marked with '!'.
const GOAL_MS = 100;
// Every screen a player can open, each as the page opens it: a function of the page with its
// arguments, or '#id' for the button a player presses. Online screens open as for a player who is
// not signed in (no back-end answers here). SCREENS=shop,achievements runs only those.
const ALL_SCREENS = [
  ['collection', 'openColl'],
  ['shop', 'openShop'],
  ['ball designer', 'openBalls'],
  ['trophy road', 'openRoad'],
  ['profile', 'openProfilePage'],
  ['puzzle panel', 'puzOpen'],
  ['theme shop', 'openUIThemes'],
  ['achievements', 'openAch'],
  ['settings', 'openSettings'],
  ['tasks', '#dockTasks'],
  ['login calendar', 'openDayPanel'],
  ['win streak', 'openStreakPanel'],
  ['rewards', 'openReward'],
  ['box', 'openBoxDetail', 'legend'],
  ['how to play', '#howBtn'],
  ['feedback', 'openFeedback'],
  ['share', 'openShare'],
  ['puzzle editor', 'puzEdOpen'],
  ['leaderboards', 'openLb'],
  ['versus lobby', 'vsOpen'],
  ['friends', 'openFr'],
  ['messages', 'msgOpen'],
  ['new group', 'grpOpenNew'],
  ['chat', 'chatOpen', { kind: 'dm', id: '00000000-0000-4000-8000-000000000001', name: 'Deniz' }],
  ['account', 'openAuth'],
  ['profiles', 'openProfiles'],
];
const only = process.env.SCREENS ? process.env.SCREENS.split(',').map((s) => s.trim()) : null;
const SCREENS = only ? ALL_SCREENS.filter(([label]) => only.includes(label)) : ALL_SCREENS;
const STORAGE = {
  'zuvrad.lang': 'tr', 'zuvrad.seen': '1', 'zuvra.tutDone': '1', 'zuvrad.glass41': '1',
  'zuvra.wallet': { v: 2, gold: 5000, boxes: [], opened: [], seen: {} },
};

const argv = process.argv.slice(2);
const against = argv.includes('--against') ? argv[argv.indexOf('--against') + 1] : null;
const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];
const load = () => loadavg().map((v) => v.toFixed(2)).join(' ');

async function open(browser, html) {
  const t = await openPage(browser, { html, deviceScaleFactor: 2, storage: STORAGE, test: { noTour: true } });
  await t.page.waitForFunction(() => typeof openColl === 'function' && typeof SETS !== 'undefined' && typeof tro !== 'undefined');
  await t.page.waitForTimeout(1500);
  await t.page.evaluate(() => {
    const owned = SETS.slice(0, 40).flatMap((s) => setParts(s).slice(0, 3));
    for (const id of owned) tro.unlocked[id] = true;
    tro.total = Math.max(Number(tro.total) || 0, 420);
    resetNav('intro');
  });
  t.cdp = await t.context.newCDPSession(t.page);
  await t.cdp.send('Performance.enable');
  t.quiet = [];
  // Quiet windows at the menu to start the baseline with.
  await toMenu(t);
  for (let k = 0; k < 3; k++) t.quiet.push(await windowed(t, null));
  return t;
}

async function busy(t) {
  const m = await t.cdp.send('Performance.getMetrics');
  const v = (name) => m.metrics.find((x) => x.name === name).value * 1000;
  return { cpu: v('ThreadTime'), wall: v('TaskDuration') };
}

// The main menu, once its frame is drawn and the last screen's closing is over.
async function toMenu(t) {
  await t.page.evaluate(() => new Promise((ok) => { resetNav('intro'); requestAnimationFrame(() => setTimeout(ok, 120)); }));
}

// Busy milliseconds over the window after calling the opener (none: a quiet window).
async function windowed(t, how) {
  const b0 = await busy(t);
  await t.page.evaluate(([opener, ms]) => new Promise((ok) => {
    if (opener) {
      const [name, ...args] = opener;
      if (name.startsWith('#')) pressBtn(name.slice(1));
      else window[name](...args);
    }
    setTimeout(ok, ms);
  }), [how, WINDOW_MS]);
  const b1 = await busy(t);
  return { cpu: b1.cpu - b0.cpu, wall: b1.wall - b0.wall };
}

// Back at the menu, a quiet window, then the opening. The opening is counted less the median of
// this build's last few quiet windows: one quiet window per opening keeps the run short, and the
// median keeps a stray busy one (a collection of the last screen's garbage) from showing as a
// screen's gain.
const QUIET_KEPT = 5;
async function measure(t, how) {
  await toMenu(t);
  t.quiet.push(await windowed(t, null));
  if (t.quiet.length > QUIET_KEPT) t.quiet.shift();
  const m = await windowed(t, how);
  // An opener that leaves the menu in view measured nothing.
  const shown = await t.page.evaluate(() => curLayer());
  if (!shown || shown === 'intro') throw new Error(`${how.join(' ')} opened no screen`);
  return { cpu: m.cpu - median(t.quiet.map((q) => q.cpu)), wall: m.wall - median(t.quiet.map((q) => q.wall)) };
}

const browser = await launchBrowser();
try {
  console.log(`load average at start: ${load()}`);
  const pages = { now: undefined };
  if (against) pages.old = readFileSync(against, 'utf8');
  const got = {};
  for (const [label] of SCREENS) {
    got[label] = {};
    for (const which of Object.keys(pages)) got[label][which] = { first: [], again: [] };
  }
  // First openings on fresh pages, the builds in turn; the last pages stay for the later openings.
  const builds = {};
  for (let n = 0; n < FIRSTS; n++) {
    process.stderr.write(`  first openings, page ${n + 1} of ${FIRSTS}, load ${load()}\n`);
    for (const [which, html] of Object.entries(pages)) {
      const t = await open(browser, html);
      for (const [label, ...how] of SCREENS) got[label][which].first.push(await measure(t, how));
      if (n < FIRSTS - 1) await t.context.close();
      else builds[which] = t;
    }
  }
  for (let k = 0; k < RUNS; k++) {
    process.stderr.write(`  round ${k + 1} of ${RUNS}, load ${load()}\n`);
    for (const [label, ...how] of SCREENS) {
      for (const [which, t] of Object.entries(builds)) got[label][which].again.push(await measure(t, how));
    }
  }
  const f = (v) => `${v.toFixed(1).padStart(6)} ms`;
  const show = (r) => {
    const cpu = median(r.again.map((m) => m.cpu));
    const first = median(r.first.map((m) => m.cpu));
    const over = Math.max(cpu, first) > GOAL_MS ? ' !' : '  ';
    return { cpu, text: `first ${f(first)} (${f(median(r.first.map((m) => m.wall)))})   again ${f(cpu)} (${f(median(r.again.map((m) => m.wall)))})${over}` };
  };
  console.log(`main-thread CPU time to open a screen, and in brackets its tasks' wall time (first opening, median of ${FIRSTS} fresh pages; median of ${RUNS} later ones${against ? '; the other build, ratio new/old of the later ones' : ''})`);
  for (const [label] of SCREENS) {
    const a = show(got[label].now);
    let line = `  ${label.padEnd(15)} ${a.text}`;
    if (against) {
      const b = show(got[label].old);
      line += `   || other ${b.text}   x${(a.cpu / b.cpu).toFixed(2)}`;
    }
    console.log(line);
  }
  for (const t of Object.values(builds)) await t.context.close();
  console.log(`load average at end: ${load()}`);
} finally {
  await browser.close();
}
