import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openGame, startNormal, placeAny, settleFlights, pageState, inPage } from './helpers.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// The fake Android host: a rewarded ad ready, answered after 300 ms with the given outcome.
function host(ok, status = {}) {
  return { status: { mode: 'test', rewarded: true, interstitial: false, ...status }, rewarded: ok };
}

async function toRevive(t) {
  await startNormal(t);
  await placeAny(t);
  await settleFlights(t);
  const left = await inPage(t, () => moveLeft);
  await t.page.clock.runFor(Math.round(left * 1000) + 100);
}

test('revive with the Android host: a rewarded ad clears the outer ring and every stone, once', async () => {
  const t = await openGame(browser, { host: host(true) });
  await toRevive(t);
  let s = await pageState(t);
  assert.deepEqual([s.state, s.layer], ['revive', 'reviveOv']);
  const offer = await inPage(t, () => ({
    cause: document.getElementById('rvCause').textContent,
    test: !document.getElementById('rvTest').hidden,
    score: document.getElementById('rvScore').textContent,
    saved: JSON.parse(localStorage.getItem('zuvra.match')).st.g.over,
  }));
  assert.deepEqual(offer, { cause: 'Hamle süresi doldu.', test: true, score: String(s.score), saved: true });
  // Stones on the inner rings, spheres on the outer ring before the ad.
  await inPage(t, () => { G.rings[0].slots[3] = STONE; G.rings[2].slots[5] = 1; G.rings[1].slots[6] = 2; });
  const before = await inPage(t, () => ({ score: G.score, queue: G.queue.slice(), ghosts: JSON.stringify(G.ghosts), id: matchId }));
  await t.page.click('#rvYes');
  assert.deepEqual(await inPage(t, () => [document.getElementById('rvYes').disabled, document.getElementById('rvNo').disabled,
    document.getElementById('rvYesT').textContent]), [true, true, 'Reklam yükleniyor…']);
  await t.page.clock.runFor(400);
  s = await pageState(t);
  assert.deepEqual([s.state, s.layer, s.over], ['play', null, false]);
  const after = await inPage(t, () => ({
    revived: G.revived, outer: G.rings[2].slots.every((v) => v === -1),
    stones: G.rings.some((r) => r.slots.includes(STONE)), inner: G.rings[1].slots[6],
    score: G.score, queue: G.queue.slice(), ghosts: JSON.stringify(G.ghosts), moveLeft, revives: Rec.revives,
    note: document.getElementById('note').textContent,
  }));
  assert.equal(after.revived, true);
  assert.equal(after.outer, true);
  assert.equal(after.stones, false);
  assert.equal(after.inner, 2, 'inner spheres stay');
  assert.deepEqual([after.score, after.queue, after.ghosts], [before.score, before.queue, before.ghosts]);
  assert.ok(after.moveLeft > 14.8, 'the move timer starts again');
  assert.equal(after.revives, 1);
  assert.equal(after.note, 'Alan temizlendi, devam!');
  const calls = await inPage(t, () => window.__nativeCalls);
  assert.deepEqual(calls.filter((c) => c.method === 'showRewarded').map((c) => c.args), [[before.id]]);
  // The second end of the same round goes straight to the result.
  await t.page.clock.runFor(15200);
  s = await pageState(t);
  assert.deepEqual([s.state, s.layer], ['over', 'over']);
  assert.equal(await inPage(t, () => Ads.usedThisMatch), true);
  await t.close();
});

test('the revive offer ends as declined: by its button, its 8-s countdown or a failed ad', async () => {
  for (const way of ['button', 'countdown', 'failed', 'unanswered']) {
    const t = await openGame(browser, { host: host(way === 'failed' ? false : way === 'unanswered' ? null : true) });
    await toRevive(t);
    assert.equal((await pageState(t)).state, 'revive', way);
    if (way === 'button') await t.page.click('#rvNo');
    if (way === 'countdown') {
      await t.page.clock.runFor(5000);
      assert.equal(await inPage(t, () => document.getElementById('rvNum').textContent), '3');
      assert.equal((await pageState(t)).state, 'revive');
      await t.page.clock.runFor(3100);
    }
    if (way === 'failed') {
      await t.page.click('#rvYes');
      await t.page.clock.runFor(400);
      assert.equal(await inPage(t, () => document.getElementById('note').textContent), 'Reklam tamamlanmadı, tur bitti');
    }
    if (way === 'unanswered') {
      await t.page.click('#rvYes');
      // The countdown waits while the ad loads; the ad's own 120-s limit ends it.
      await t.page.clock.runFor(60000);
      assert.equal((await pageState(t)).state, 'revive');
      await t.page.clock.runFor(61000);
    }
    const s = await pageState(t);
    assert.deepEqual([s.state, s.layer, s.endReason], ['over', 'over', 'move'], way);
    assert.equal(await inPage(t, () => G.revived), undefined, way);
    await t.close();
  }
});

test('no revive without a ready rewarded ad, in a daily, timed or quit round, or on the desktop', async () => {
  const cases = [
    { what: 'desktop shell', opts: { desk: true } },
    { what: 'no ad ready', opts: { host: host(true, { mode: 'live', rewarded: false }) } },
    { what: 'ads off', opts: { host: host(true, { mode: 'off' }) } },
    { what: 'daily', opts: { host: host(true) }, setup: () => startDaily() },
    { what: 'timed', opts: { host: host(true) }, setup: () => { blitzNext = true; newGame('normal'); } },
  ];
  for (const c of cases) {
    const t = await openGame(browser, c.opts);
    await startNormal(t);
    if (c.setup) await inPage(t, c.setup);
    await placeAny(t);
    await settleFlights(t);
    await t.page.clock.runFor(15500);
    const s = await pageState(t);
    assert.deepEqual([s.state, s.layer], ['over', 'over'], c.what);
    await t.close();
  }
  // A quit round is never offered one, even with an ad ready.
  const t = await openGame(browser, { host: host(true) });
  await startNormal(t);
  await placeAny(t);
  await settleFlights(t);
  await inPage(t, () => endMatch());
  assert.deepEqual(Object.values(await inPage(t, () => ({ state, layer: curLayer() }))), ['over', 'over']);
  await t.close();
});

test('an interstitial shows at most every third counted round, before the result buttons act', async () => {
  const t = await openGame(browser, {
    host: { status: { mode: 'live', rewarded: false, interstitial: true }, interstitial: true },
  });
  await startNormal(t);
  for (let k = 1; k <= 4; k++) {
    await placeAny(t);
    await settleFlights(t);
    await inPage(t, () => endMatch());
    await t.page.click('#again');
    const shown = (await inPage(t, () => window.__nativeCalls)).filter((c) => c.method === 'showInterstitial').length;
    if (k < 3) {
      assert.equal(shown, 0, `round ${k}`);
      assert.equal((await pageState(t)).state, 'play', `round ${k}: at once`);
    } else if (k === 3) {
      assert.equal(shown, 1);
      assert.equal((await pageState(t)).state, 'over', 'waits for the ad');
      await t.page.clock.runFor(400);
      assert.equal((await pageState(t)).state, 'play');
      assert.equal(await inPage(t, () => localStorage.getItem('zuvrad.adMatches')), '0');
    } else {
      assert.equal(shown, 1, 'the counter started again');
    }
  }
  await t.close();
});
