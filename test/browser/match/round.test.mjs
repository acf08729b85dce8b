import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { openGame, startNormal, installBoards, placeAny, settleFlights, pageState, inPage } from './helpers.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// Taps the board where an empty slot is drawn, like a player.
async function tapEmpty(t) {
  const pt = await inPage(t, () => {
    const s = window.__boards.firstEmpty();
    const [x, y] = slotPos(s[0], s[1]);
    const rect = document.getElementById('cv').getBoundingClientRect();
    return { x: rect.left + x, y: rect.top + y };
  });
  await t.page.mouse.click(pt.x, pt.y);
}

test('a whole round from the menu to the result screen', async () => {
  const t = await openGame(browser);
  assert.equal((await pageState(t)).state, 'intro', 'a round waits behind the menu');
  await startNormal(t);
  assert.deepEqual(await inPage(t, () => [state, MODE, BLITZ, curLayer()]), ['play', 'normal', false, null]);
  for (let k = 0; k < 5; k++) {
    await tapEmpty(t);
    await settleFlights(t);
  }
  const mid = await pageState(t);
  assert.equal(mid.moves, 5, 'five taps, five placements');
  assert.equal(mid.state, 'play');
  // No input: the move timer ends the round at once, without the 650-ms wait.
  const left = await inPage(t, () => moveLeft);
  assert.ok(left > 13 && left < 15, `the timer restarted with the last placement (${left})`);
  await t.page.clock.runFor(Math.round(left * 1000) - 300);
  assert.equal((await pageState(t)).state, 'play');
  await t.page.clock.runFor(400);
  const end = await pageState(t);
  assert.equal(end.state, 'over');
  assert.equal(end.layer, 'over');
  assert.equal(end.endReason, 'move');
  const shown = await inPage(t, () => ({
    score: document.getElementById('overScore').textContent,
    moves: document.getElementById('stMoves').textContent,
    cause: document.getElementById('overCause').textContent,
    again: document.getElementById('again').textContent,
    toNormal: document.getElementById('toNormal').hidden,
    saved: localStorage.getItem('zuvra.match'),
    last: lastRound,
  }));
  assert.equal(shown.score, String(end.score));
  assert.equal(shown.moves, '5');
  assert.equal(shown.cause, 'Hamle süresi doldu.');
  assert.equal(shown.again, 'Yeniden oyna');
  assert.equal(shown.toNormal, true);
  assert.equal(shown.saved, '', 'the saved round is removed');
  assert.equal(shown.last.moves, 5);

  mkdirSync(join(ROOT, 'build/screenshots'), { recursive: true });
  await t.page.screenshot({ path: join(ROOT, 'build/screenshots/match-result.png') });

  // Enter presses the play-again button: a fresh round of the same mode.
  const id = await inPage(t, () => matchId);
  await t.page.keyboard.press('Enter');
  await t.page.clock.runFor(100);
  assert.deepEqual(await inPage(t, () => [state, G.moves, curLayer()]), ['play', 0, null]);
  assert.notEqual(await inPage(t, () => matchId), id);
  await t.close();
});

test('each end cause gives its line, with the 650-ms wait where the board decides', async () => {
  const t = await openGame(browser);
  await startNormal(t);

  // Full board with no turn left: over after 650 ms.
  await placeAny(t);
  await settleFlights(t);
  await inPage(t, () => window.__boards.lastSlotRing());
  await inPage(t, () => place(0, 0));
  assert.equal((await pageState(t)).state, 'ending');
  await t.page.clock.runFor(600);
  assert.equal((await pageState(t)).state, 'ending');
  await t.page.clock.runFor(100);
  let s = await pageState(t);
  assert.equal(s.state, 'over');
  const cause = () => inPage(t, () => document.getElementById('overCause').textContent);
  assert.equal(await cause(), (await inPage(t, () => G.spawned)) > 0
    ? 'Alan doldu, döndürerek patlatılacak grup kalmadı.' : 'Alan doldu.');

  // The same end without any stone dropped in the round.
  await inPage(t, () => newGame());
  await installBoards(t);
  await inPage(t, () => { window.__boards.lastSlotRing(); G.spawned = 0; place(0, 0); });
  assert.equal(await inPage(t, () => G.spawned), 0);
  await t.page.clock.runFor(700);
  assert.equal(await cause(), 'Alan doldu.');

  // Full board that a turn could still clear: the 5-s countdown ends it.
  await inPage(t, () => newGame());
  await installBoards(t);
  await placeAny(t);
  await settleFlights(t);
  await inPage(t, () => window.__boards.fullWithTurn());
  await t.page.clock.runFor(200);
  const running = await inPage(t, () => fullT);
  assert.ok(running > 4.5 && running <= 5, `countdown started (${running})`);
  // A pause freezes it.
  await inPage(t, () => openPause(true));
  await t.page.clock.runFor(3000);
  assert.ok(Math.abs((await inPage(t, () => fullT)) - running) < 0.2, 'paused, the countdown stands');
  await inPage(t, () => resume());
  await t.page.clock.runFor(4000);
  assert.equal((await pageState(t)).state, 'play');
  await t.page.clock.runFor(1700);
  s = await pageState(t);
  assert.equal(s.timedOut, true);
  assert.equal(s.state, 'over');
  assert.equal(await cause(), 'Süre doldu, alan dolu kaldı.');

  // Quitting from the pause screen: two presses of restart, the result at once.
  await inPage(t, () => newGame());
  await installBoards(t);
  await placeAny(t);
  await settleFlights(t);
  await inPage(t, () => openPause(true));
  await t.page.click('#restart');
  assert.equal(await inPage(t, () => document.getElementById('restart').textContent), 'Emin misin? Bu tur bırakılmış sayılır');
  assert.equal((await pageState(t)).state, 'paused');
  await t.page.click('#restart');
  s = await pageState(t);
  assert.deepEqual([s.state, s.endReason, s.layer], ['over', 'quit', 'over']);
  assert.equal(await cause(), 'Tur bırakıldı.');
  await t.close();
});

test('the move timer runs on real play time only: not while stones fly, hidden or paused', async () => {
  const t = await openGame(browser);
  await startNormal(t);
  await placeAny(t);
  await settleFlights(t);
  const left0 = await inPage(t, () => moveLeft);
  await inPage(t, () => openPause(true));
  await t.page.clock.runFor(60000);
  assert.ok(Math.abs((await inPage(t, () => moveLeft)) - left0) < 0.05, 'a minute paused costs nothing');
  await inPage(t, () => resume());
  await t.page.clock.runFor(5000);
  const left1 = await inPage(t, () => moveLeft);
  assert.ok(left1 < left0 - 4.5 && left1 > left0 - 5.5, `five seconds of play count (${left0} → ${left1})`);
  // While stones are in flight the timer and active time stand still.
  await inPage(t, () => { busy = true; window.__a = [moveLeft, activeS]; });
  await t.page.clock.runFor(3000);
  const [a0, a1] = await inPage(t, () => [window.__a, [moveLeft, activeS]]);
  assert.deepEqual(a1.map((v) => Math.round(v * 100)), a0.map((v) => Math.round(v * 100)));
  await inPage(t, () => { busy = false; });
  // A ring turn that clears nothing leaves the timer running; one that clears resets it.
  await t.page.clock.runFor(2000);
  const l2 = await inPage(t, () => { nudge(0, 1); return moveLeft; });
  await t.page.clock.runFor(1000);
  assert.ok((await inPage(t, () => moveLeft)) < l2 - 0.8, 'a plain turn keeps the timer going');
  await inPage(t, () => { nudge(0, -1); window.__boards.fullWithTurn(); });
  await t.page.clock.runFor(1000);
  const cleared = await inPage(t, () => { const before = G.score; nudge(1, 1); return [G.score > before, moveLeft]; });
  assert.deepEqual(cleared, [true, 15], 'a clearing turn restarts the move timer');
  await t.page.clock.runFor(1500);
  // A placement resets the timer; an idle spell stops counting as active time after 10 s.
  await placeAny(t);
  await settleFlights(t);
  const act0 = await inPage(t, () => activeS);
  await t.page.clock.runFor(13000);
  const act1 = await inPage(t, () => activeS);
  assert.ok(act1 - act0 > 7.5 && act1 - act0 < 10.2, `active time stops at the idle limit (${act1 - act0})`);
  await t.close();
});

test('restart on the pause screen: at once without a placement, quit after two presses with one', async () => {
  const t = await openGame(browser);
  await startNormal(t);
  const id0 = await inPage(t, () => matchId);
  await inPage(t, () => openPause(true));
  await t.page.click('#restart');
  let s = await pageState(t);
  assert.equal(s.state, 'play', 'no placement: a new round at once');
  assert.notEqual(await inPage(t, () => matchId), id0);
  await installBoards(t);
  await placeAny(t);
  await settleFlights(t);
  await inPage(t, () => openPause(true));
  await t.page.click('#restart');
  assert.equal((await pageState(t)).state, 'paused', 'armed, not yet');
  // Leaving and reopening the pause screen disarms it.
  await inPage(t, () => { resume(); openPause(true); });
  assert.equal(await inPage(t, () => document.getElementById('restart').textContent), 'Yeniden başlat');
  await t.page.click('#restart');
  await t.page.click('#restart');
  s = await pageState(t);
  assert.equal(s.state, 'over');
  await t.close();
});
