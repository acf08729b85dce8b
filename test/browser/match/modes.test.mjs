import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openGame, startNormal, installBoards, placeAny, settleFlights, pageState, inPage } from './helpers.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// The day's board with its random source left out.
const boardOf = (t) => inPage(t, () => JSON.parse(JSON.stringify(G, (k, v) => (k === 'rng' || k === 'log' ? undefined : v))));

async function startDailyRound(t) {
  await inPage(t, () => pmChoose('daily'));
  await t.page.click('#play');
  await t.page.clock.runFor(100);
  await installBoards(t);
}

test('the daily round is the same board on an Istanbul date, whatever the device zone', async () => {
  // 23:59 in Istanbul on 10 March, seen from New York; 08:00 the same day, seen from Tokyo.
  const a = await openGame(browser, { time: Date.parse('2026-03-10T20:59:00Z'), timezoneId: 'America/New_York', seed: 1 });
  const b = await openGame(browser, { time: Date.parse('2026-03-10T05:00:00Z'), timezoneId: 'Asia/Tokyo', seed: 99 });
  // 00:00:30 on 11 March in Istanbul, still 10 March in New York.
  const c = await openGame(browser, { time: Date.parse('2026-03-10T21:00:30Z'), timezoneId: 'America/New_York', seed: 1 });
  for (const t of [a, b, c]) await startDailyRound(t);
  const [ba, bb, bc] = [await boardOf(a), await boardOf(b), await boardOf(c)];
  assert.deepEqual(await inPage(a, () => [MODE, roundDay, document.getElementById('bestLbl').textContent]), ['daily', '2026-03-10', 'Bugün']);
  assert.equal(await inPage(c, () => roundDay), '2026-03-11');
  assert.deepEqual(ba, bb, 'same Istanbul day, same board');
  assert.notDeepEqual(ba, bc, 'the next Istanbul day has another board');
  const expected = await inPage(c, () => {
    const g = newGameState(dailyCfg(), makeRng(20260311));
    return JSON.parse(JSON.stringify(g, (k, v) => (k === 'rng' || k === 'log' ? undefined : v)));
  });
  assert.deepEqual(bc, expected, 'seeded with the day digits');
  // The same moves give the same round.
  for (const t of [a, b]) {
    await inPage(t, () => {
      for (const [r, i] of [[0, 1], [1, 4], [2, 7], [2, 8], [1, 10]]) if (G.rings[r].slots[i] === -1) place(r, i);
    });
    await settleFlights(t);
  }
  assert.deepEqual(await boardOf(a), await boardOf(b));
  for (const t of [a, b, c]) await t.close();
});

test('a daily round started before Istanbul midnight keeps its board but is not resumed on the new day', async () => {
  const t = await openGame(browser, { time: Date.parse('2026-03-10T20:59:00Z'), timezoneId: 'Europe/London' });
  await startDailyRound(t);
  const id = await inPage(t, () => matchId);
  // Placements every 10 s carry the round past midnight in Istanbul.
  for (let k = 0; k < 8; k++) {
    await placeAny(t);
    await t.page.clock.runFor(10000);
  }
  const s = await inPage(t, () => ({ MODE, state, id: matchId, day: roundDay, today: dayKey(), key: bestKey(),
    saved: JSON.parse(localStorage.getItem('zuvra.match')).st.day }));
  assert.deepEqual(s, { MODE: 'daily', state: 'play', id, day: '2026-03-10', today: '2026-03-11',
    key: 'zuvra.dailyBest.2026-03-11', saved: '2026-03-10' });
  // Reloaded on the new day: settled as abandoned and cleared, a normal round behind the menu.
  await t.page.reload();
  await t.page.clock.runFor(2500);
  const after = await pageState(t);
  assert.deepEqual([after.state, after.MODE, after.moves], ['intro', 'normal', 0]);
  assert.equal(await inPage(t, () => hasMatch()), false);
  const saved = await inPage(t, () => localStorage.getItem('zuvra.match'));
  assert.ok(!saved || JSON.parse(saved).id !== id, 'the old round is gone');
  await t.close();
});

test('best scores are stored per mode under their exact keys', async () => {
  const t = await openGame(browser, { time: Date.parse('2026-03-10T22:30:00Z') });
  const clearOnce = async () => {
    await installBoards(t);
    await inPage(t, () => { window.__boards.readyClear(); place(0, 0); });
    return inPage(t, () => G.score);
  };
  // Normal round with personal difficulty on (the default profile).
  await startNormal(t);
  const s1 = await clearOnce();
  assert.ok(s1 > 0);
  assert.equal(await inPage(t, () => localStorage.getItem('zuvra.best.dda.cross')), String(s1));
  assert.equal(await inPage(t, () => recordShown), false, 'no record effects over a best of 0');
  // Personal difficulty off: the configuration's own key.
  await inPage(t, () => { dda.enabled = false; newGame('normal'); });
  const s2 = await clearOnce();
  const key = await inPage(t, () => cfgKey(CFG));
  assert.match(key, /^zuvra\.best4\.[A-Za-z0-9]{48}$/);
  assert.equal(await inPage(t, (k) => localStorage.getItem(k), key), String(s2));
  // Daily round: the Istanbul day in the key (already 11 March there).
  await inPage(t, () => { dda.enabled = true; startDaily(); });
  const s3 = await clearOnce();
  assert.equal(await inPage(t, () => localStorage.getItem('zuvra.dailyBest.2026-03-11')), String(s3));
  // Timed round.
  await inPage(t, () => { blitzNext = true; newGame('normal'); });
  assert.equal(await inPage(t, () => BLITZ), true);
  const s4 = await clearOnce();
  assert.equal(await inPage(t, () => localStorage.getItem('zuvra.best.blitz')), String(s4));
  // A lower score never lowers a best; a record over a standing best shows its effects once.
  await inPage(t, () => { localStorage.setItem('zuvra.best.dda.cross', '20'); newGame('normal'); });
  assert.equal(await inPage(t, () => [best, bestAtStart].join()), '20,20');
  const s5 = await clearOnce();
  const rec = await inPage(t, () => [recordShown, document.getElementById('score').classList.contains('rec'), document.getElementById('note').textContent]);
  assert.deepEqual(rec, [true, true, 'Yeni rekor']);
  assert.equal(await inPage(t, () => localStorage.getItem('zuvra.best.dda.cross')), String(s5));
  await t.close();
});

test('the timed round: a 60-s wall clock that stops while paused, its own key, cause and box', async () => {
  const t = await openGame(browser, { storage: { 'zuvrad.mode': 'blitz' } });
  await t.page.click('#play');
  await t.page.clock.runFor(100);
  await installBoards(t);
  assert.deepEqual(await inPage(t, () => [BLITZ, MODE, document.getElementById('blitzTime').hidden]), [true, 'normal', false]);
  // Moves every 8 s keep the move timer alive; a pause of a minute in the middle costs nothing.
  const play = async (ms) => {
    for (let left = ms; left > 0; left -= 8000) {
      await placeAny(t);
      await t.page.clock.runFor(Math.min(8000, left));
    }
  };
  await play(24000);
  const l1 = await inPage(t, () => blitzLeft);
  assert.ok(l1 > 35 && l1 < 37, `about 36 s left (${l1})`);
  await inPage(t, () => openPause(true));
  await t.page.clock.runFor(60000);
  assert.ok(Math.abs((await inPage(t, () => blitzLeft)) - l1) < 0.25, 'a paused minute does not count');
  await inPage(t, () => resume());
  await play(32000);
  const left = await inPage(t, () => blitzLeft);
  assert.ok(left > 3 && left < 5, `about 4 s left (${left})`);
  assert.equal(await inPage(t, () => document.getElementById('blitzTime').classList.contains('warn')), true);
  await placeAny(t);
  await t.page.clock.runFor(Math.round(left * 1000) + 250);
  assert.equal((await pageState(t)).endReason, 'time');
  assert.equal((await pageState(t)).state, 'ending', 'the 650-ms wait');
  await t.page.clock.runFor(700);
  const end = await inPage(t, () => ({
    state, cause: document.getElementById('overCause').textContent,
    badge: document.getElementById('overBadge'),
    box: document.getElementById('tbox').textContent,
    blitzBest: localStorage.getItem('zuvra.best.blitz'), score: G.score,
    dda: dda.rounds,
  }));
  assert.equal(end.state, 'over');
  assert.equal(end.cause, 'Yıldırım süresi doldu.');
  assert.match(end.box, /Yıldırım maçında kupa kazanılıp kaybedilmez/);
  assert.equal(end.dda, 0, 'no difficulty step for a timed round');
  if (end.score > 0) assert.equal(end.blitzBest, String(end.score));
  // Play again after a timed round: an untimed normal round.
  await t.page.click('#again');
  await t.page.clock.runFor(100);
  assert.deepEqual(await inPage(t, () => [BLITZ, MODE, state, document.getElementById('blitzTime').hidden]), [false, 'normal', 'play', true]);
  await t.close();
});

test('a reload mid-round restores it exactly; an invalid saved round is settled as abandoned', async () => {
  const t = await openGame(browser);
  await startNormal(t);
  for (let k = 0; k < 4; k++) {
    await placeAny(t);
    await settleFlights(t);
  }
  await inPage(t, () => { window.__boards.readyClear(); place(0, 0); });
  await settleFlights(t);
  const before = await inPage(t, () => ({
    g: JSON.parse(JSON.stringify(G, (k, v) => (k === 'rng' ? undefined : v))),
    id: matchId, active: activeS, bestAtStart, saved: localStorage.getItem('zuvra.match'),
  }));
  await t.page.reload();
  await t.page.clock.runFor(2500);
  const after = await inPage(t, () => ({
    g: JSON.parse(JSON.stringify(G, (k, v) => (k === 'rng' ? undefined : v))),
    id: matchId, active: activeS, bestAtStart, state, hasMatch: hasMatch(), play: document.getElementById('play').textContent.trim(),
    rot: views.map((v) => v.rot), note: document.getElementById('note').textContent,
  }));
  assert.deepEqual(after.g, before.g, 'the same board, queue, landing plan and counters');
  assert.equal(after.id, before.id);
  assert.ok(Math.abs(after.active - before.active) < 0.01);
  assert.equal(after.state, 'paused');
  assert.equal(after.hasMatch, true);
  assert.equal(after.play, 'Devam et');
  assert.equal(after.note, 'Yarım kalan turun kaydedildi: kaldığın yerden devam edebilirsin');
  // Continuing from the menu plays on.
  await t.page.click('#play');
  await t.page.clock.runFor(100);
  assert.equal((await pageState(t)).state, 'play');
  await t.close();

  // A saved round whose queue holds a colour the engine does not know: not resumed.
  const rec = JSON.parse(before.saved);
  rec.st.g.queue[0] = 7;
  const u = await openGame(browser, {
    storage: { 'zuvra.match': JSON.stringify(rec) },
    // Stands in for the back-end client where it has not landed, to see the submission.
    init: () => {
      window.__submitted = [];
      window.Bridge = { submitMatch: (e) => { window.__submitted.push(e); return Promise.resolve(null); } };
    },
  });
  const res = await inPage(u, () => ({
    state, moves: G.moves, id: matchId, saved: localStorage.getItem('zuvra.match'), hasMatch: hasMatch(),
    submitted: window.Bridge === Bridge ? window.__submitted : null,
  }));
  assert.equal(res.state, 'intro');
  assert.equal(res.moves, 0);
  assert.equal(res.hasMatch, false);
  assert.notEqual(res.id, rec.id);
  assert.ok(!res.saved || JSON.parse(res.saved).id !== rec.id, 'the broken record is gone');
  if (res.submitted) assert.deepEqual(res.submitted, [{ id: rec.id, score: rec.score, moves: rec.moves, seconds: rec.activeS }]);
  await u.close();
});
