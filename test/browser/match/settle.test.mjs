import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openGame, startNormal, installBoards, placeAny, settleFlights, inPage } from './helpers.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// Records each step of the settlement. Steps whose owners have not landed get a recording
// stand-in from the test; those that exist are wrapped.
function installSteps() {
  window.__steps = [];
  const spy = (label, fn) => function (...a) {
    window.__steps.push(typeof label === 'function' ? label(...a) : label);
    return typeof fn === 'function' ? fn.apply(this, a) : undefined;
  };
  saveBest = spy('best', saveBest);
  if (typeof life === 'undefined') window.life = { rounds: 0, bestCombo: 0, longest: 0 };
  // The statistics step (its records are stored when the whole settlement is, at its end).
  if (typeof lifeEndRound === 'undefined') window.lifeEndRound = null;
  lifeEndRound = spy('life', lifeEndRound);
  if (typeof achEndMatch === 'undefined') window.achEndMatch = null;
  achEndMatch = spy('ach', achEndMatch);
  ddaEndRound = spy('dda', ddaEndRound);
  if (typeof tro === 'undefined') window.tro = { v: 1, total: 0 };
  if (typeof settleMatch === 'undefined') {
    window.settleMatch = (p) => ({ profile: Object.assign({}, p, { total: 2 }), base: 2, bonus: 0, net: 2, applied: 2, before: 0, after: 2, newly: [], next: null });
  }
  settleMatch = spy('trophies', settleMatch);
  clearMatch = spy('clearMatch', clearMatch);
  Ads.countMatch = spy('adCount', Ads.countMatch);
  if (typeof setupProtect === 'undefined') window.setupProtect = null;
  setupProtect = spy('protect', setupProtect);
  if (typeof Daily === 'undefined') window.Daily = { onPlace() {}, onEnd() {} };
  Daily.onEnd = spy('missions', Daily.onEnd);
  if (typeof WinStreak === 'undefined') window.WinStreak = { onMatch() { return null; } };
  WinStreak.onMatch = spy('streak', WinStreak.onMatch);
  if (typeof Economy === 'undefined') window.Economy = { roadBuf: [], onMatch() { return null; }, syncRoad() { return []; } };
  Economy.onMatch = spy('gold', Economy.onMatch);
  if (typeof cloudResult === 'undefined') window.cloudResult = null;
  cloudResult = spy((e) => 'cloud:' + (e ? e.kind : 'none'), cloudResult);
  if (typeof Bridge === 'undefined') window.Bridge = { logGame() {}, submitMatch() { return Promise.resolve(null); } };
  Bridge.logGame = spy('log', Bridge.logGame);
  const nav = resetNav;
  resetNav = function (id) {
    if (id === 'over') window.__steps.push('screen');
    return nav(id);
  };
  if (typeof collReady === 'undefined') window.collReady = true;
  if (typeof checkSets === 'undefined') window.checkSets = null;
  checkSets = spy('sets', checkSets);
}

async function endByFullBoard(t) {
  await inPage(t, () => { window.__steps.length = 0; window.__boards.lastSlotRing(); place(0, 0); });
  await t.page.clock.runFor(700);
  const early = await inPage(t, () => window.__steps.slice());
  await t.page.clock.runFor(1300);
  return { early, all: await inPage(t, () => window.__steps.slice()) };
}

test('settlement runs its steps in order for a normal, a daily, a timed and a no-move round', async () => {
  const t = await openGame(browser);
  await startNormal(t);
  await inPage(t, installSteps);
  const moves = async () => {
    await installBoards(t);
    await placeAny(t);
    await settleFlights(t);
  };

  await moves();
  let r = await endByFullBoard(t);
  assert.deepEqual(r.all, ['best', 'life', 'ach', 'dda', 'trophies', 'clearMatch', 'adCount', 'protect', 'missions',
    'streak', 'gold', 'cloud:match', 'log', 'screen', 'sets'], 'normal');
  assert.equal(r.early.at(-1), 'screen', 'set rewards come 1.2 s after the result screen');

  await inPage(t, () => startDaily());
  await moves();
  r = await endByFullBoard(t);
  assert.deepEqual(r.all, ['best', 'life', 'ach', 'clearMatch', 'adCount', 'missions', 'cloud:daily', 'log', 'screen', 'sets'], 'daily');

  await inPage(t, () => { blitzNext = true; newGame('normal'); });
  await moves();
  r = await endByFullBoard(t);
  assert.deepEqual(r.all, ['best', 'life', 'ach', 'clearMatch', 'adCount', 'protect', 'missions', 'gold', 'cloud:none', 'log', 'screen', 'sets'], 'timed');

  // No placement: the move timer ends it; it counts as a round and nothing else is paid or sent.
  await inPage(t, () => { newGame('normal'); window.__steps.length = 0; });
  await t.page.clock.runFor(15200);
  await t.page.clock.runFor(1300);
  r = await inPage(t, () => ({ steps: window.__steps.slice(), ads: localStorage.getItem('zuvrad.adMatches'), life: life.rounds }));
  assert.deepEqual(r.steps, ['life', 'ach', 'dda', 'clearMatch', 'protect', 'cloud:none', 'screen', 'sets'], 'no move');
  assert.equal(r.ads, '3', 'the round without a placement is not counted for ads');
  assert.equal(r.life, 4);
  await t.close();
});

test('settlement happens once: later end paths of the same round do nothing', async () => {
  const t = await openGame(browser);
  await startNormal(t);
  await inPage(t, installSteps);
  await placeAny(t);
  await settleFlights(t);
  await inPage(t, () => { window.__steps.length = 0; endMatch(); gameOver(); endMatch(); finishRound(); moveTimeout(); });
  await t.page.clock.runFor(2000);
  const steps = await inPage(t, () => window.__steps.filter((s) => s === 'screen' || s === 'clearMatch'));
  assert.deepEqual(steps, ['clearMatch', 'screen']);
  await t.close();
});

test('the difficulty step after a counted round stores the profile and tells a level change', async () => {
  const t = await openGame(browser);
  await startNormal(t);
  await installBoards(t);
  // A profile on the edge of level 6: one strong, long round raises it.
  await inPage(t, () => {
    dda = Object.assign(ddaDefaultProfile(), { skill: 47.5, rounds: 5, perfEma: 90 });
    for (let k = 0; k < 30; k++) {
      G.log.push({ cleared: k % 2 ? 3 : 0, chain: false, fill: 0.3 });
    }
    G.moves = 150;
  });
  await inPage(t, () => { window.__boards.lastSlotRing(); place(0, 0); });
  await t.page.clock.runFor(700);
  const r = await inPage(t, () => ({ level: dda.level, stored: JSON.parse(localStorage.getItem('zuvra.dda')).level, note: document.getElementById('ddaNote') }));
  assert.equal(r.level, 6);
  assert.equal(r.stored, 6);
  const text = await inPage(t, () => [document.getElementById('ddaNote').hidden, document.getElementById('ddaNote').textContent]);
  assert.deepEqual(text, [false, 'İyi gidiyorsun. Sonraki tur biraz daha zorlayıcı: taş artışı hızlanır.']);
  await t.close();
});

test('at phone size the next round\'s result opens at its top, however far the last one was scrolled', async () => {
  const t = await openGame(browser, { viewport: { width: 360, height: 640 }, hasTouch: true });
  const card = () => inPage(t, () => {
    const c = document.querySelector('#over > .card');
    const h = c.querySelector('h2').getBoundingClientRect();
    const b = c.getBoundingClientRect();
    return { layer: curLayer(), top: c.scrollTop, scrolls: c.scrollHeight > c.clientHeight, titleIn: h.top >= b.top && h.bottom <= b.bottom };
  });
  await startNormal(t);
  await placeAny(t);
  await settleFlights(t);
  await t.page.clock.runFor(16000); // the move timer ends the round
  assert.deepEqual(await card(t), { layer: 'over', top: 0, scrolls: true, titleIn: true });
  // Down to its buttons, as a player reads it, then "Yeniden oyna".
  await t.page.locator('#again').scrollIntoViewIfNeeded();
  assert.ok((await card(t)).top > 100, 'scrolled down to the buttons');
  await t.page.locator('#again').click();
  await t.page.clock.runFor(100);
  await placeAny(t);
  await settleFlights(t);
  await t.page.clock.runFor(16000);
  assert.deepEqual(await card(t), { layer: 'over', top: 0, scrolls: true, titleIn: true });
  await t.close();
});

// A step of the settlement that throws (here a subscriber of the rewards' step) is loud, calls the
// whole settlement off as a refused write would, and the result says so; the round stays stored
// and the next start counts it.
test('a settlement step that throws puts it all back, the result says so, and the next start counts the round', async () => {
  const t = await openGame(browser, { storage: { 'zuvra.trophy': { v: 1, total: 40 } }, expectErrors: [/broken step/] });
  await startNormal(t);
  for (let k = 0; k < 3; k++) {
    await placeAny(t);
    await settleFlights(t);
  }
  const keys = ['zuvra.trophy', 'zuvra.life', 'zuvra.wallet', 'zuvra.daily'];
  const records = () => inPage(t, (ks) => ks.map((k) => localStorage.getItem(k)), keys);
  const before = await records();
  const id = await inPage(t, () => {
    subscribe('ended:rewards', () => { throw new Error('broken step'); });
    G.score = 1800;
    endMatch();
    return matchId;
  });
  await t.page.clock.runFor(3000);
  assert.deepEqual(await records(), before, 'nothing of the settlement is stored');
  const seen = await inPage(t, () => ({
    layer: curLayer(), unsaved: (document.querySelector('.tb-unsaved') || {}).textContent,
    tro: tro.total, held: JSON.parse(localStorage.getItem('zuvra.match')),
  }));
  assert.deepEqual([seen.layer, seen.unsaved, seen.tro], ['over', 'Bu tur bu cihaza kaydedilemedi: kupaların, altının ve istatistiklerin olduğu gibi kaldı.', 40]);
  assert.deepEqual([seen.held.id, seen.held.score, seen.held.st.over], [id, 1800, true]);
  assert.deepEqual(t.unexpectedErrors(), []);
  await t.page.reload({ waitUntil: 'load' });
  await t.page.clock.runFor(3000);
  const counted = await inPage(t, (i) => ({
    settled: tro.settled.includes(i), last: tro.history.at(-1), stored: JSON.parse(localStorage.getItem('zuvra.trophy')).settled.includes(i),
    match: JSON.parse(localStorage.getItem('zuvra.match') || 'null'),
  }), id);
  assert.deepEqual([counted.settled, counted.stored, counted.last.score, counted.last.reason], [true, true, 1800, 'abandon'], 'counted as abandoned at the next start');
  assert.ok(!counted.match || counted.match.id !== id, 'and no longer held');
  await t.close();
});
