// Two tabs of the game on one storage (one browser context, one origin): the day's login reward
// claimed in one is not paid again in the other, whose open screen follows at once, a box bought
// in the second survives the first tab's next save, and the other progress records follow too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { openGame, inPage, installBoards, placeAny, T0 } from '../match/helpers.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

const text = (t, sel) => inPage(t, (s) => { const e = document.querySelector(s); return e ? e.textContent.replace(/\s+/g, ' ').trim() : null; }, sel);

async function press(t, sel, ms = 300) {
  await t.page.click(sel);
  await t.page.clock.runFor(ms);
}

async function toReward(t) {
  await press(t, '#dockTasks');
  await press(t, '#loginCard');
  assert.equal(await inPage(t, () => curLayer()), 'rewardPanel');
}

// A second tab of the same context on the same address; it finds the storage the first one left.
async function secondTab(a) {
  const page = await a.context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.addInitScript(() => { window.ZUVRA_TEST = { noTour: true }; });
  await page.clock.install({ time: T0 - 120000 });
  await page.clock.pauseAt(T0);
  await page.goto(a.url, { waitUntil: 'load' });
  await page.clock.runFor(2500);
  return { page, errors };
}

test('two tabs: a once-only reward pays once, the open screen follows, and neither save undoes the other', async () => {
  const a = await openGame(browser, { storage: { 'zuvra.wallet': { v: 2, gold: 300 }, 'zuvra.login': { v: 2, streak: 1, best: 1, seen: '2026-03-09' } } });
  const b = await secondTab(a);
  await toReward(a);
  await toReward(b);
  assert.equal(await inPage(b, () => document.getElementById('rewardBtn').disabled), false, 'both tabs offer the reward');

  await press(a, '#rewardBtn');
  assert.equal(await inPage(a, () => Wallet.st.gold), 360, 'day 2 pays 60');
  // Tab B hears of it without a reload: its button says tomorrow.
  await b.page.waitForFunction(() => document.getElementById('rewardBtn').disabled);
  assert.equal(await text(b, '#rewardBtn'), 'Yarın tekrar gel');
  await b.page.screenshot({ path: join(DIR, 'tabs-reward-other-tab.png') });
  assert.deepEqual(await inPage(b, async () => [JSON.parse(JSON.stringify(await Login.claim())), Wallet.st.gold]), [{ error: 'already' }, 360]);

  // B buys a bronze box through the shop (two presses); A's next save keeps it.
  await inPage(b, () => openMenu());
  await b.page.clock.runFor(300);
  await press(b, '#shopBtn');
  await press(b, '#shopBoxes [data-box="bronze"]', 200);
  await b.page.click('#bdBuy');
  await b.page.click('#bdBuy');
  assert.equal(await text(b, '#bdMsg'), 'Bronz kutu alındı. Şimdi açabilirsin.');
  await a.page.waitForFunction(() => Wallet.st.gold === 110 && Wallet.count('bronze') === 1);
  await inPage(a, () => Wallet.save());
  const w = await inPage(a, () => JSON.parse(localStorage.getItem('zuvra.wallet')));
  assert.equal(w.gold, 300 + 60 - 250);
  assert.deepEqual(w.boxes.map((x) => [x.type, x.src]), [['bronze', 'buy']]);
  assert.deepEqual(Object.keys(w.done).filter((k) => k.startsWith('login:')), ['login:2026-03-10']);
  // The menu of A shows what B left.
  await inPage(a, () => openMenu());
  await a.page.clock.runFor(300);
  assert.equal(await text(a, '#starCount'), '110');

  // The other records follow the same way (trophies, statistics, win streak, missions).
  await inPage(a, () => {
    tro.total += 5;
    saveTro();
    life.rounds += 1;
    saveLife();
    WinStreak.rec.cur = 4;
    WinStreak.save();
    Daily.rec.streak = 3;
    Daily.save();
  });
  const want = await inPage(a, () => [tro.total, life.rounds, 4, 3]);
  await b.page.waitForFunction((w) => JSON.stringify([tro.total, life.rounds, WinStreak.rec.cur, Daily.rec.streak]) === JSON.stringify(w), want);
  assert.deepEqual(b.errors, []);
  await a.close();
});

test('two tabs: a lower score never overwrites the best another tab set, and the shown best follows it', async () => {
  const a = await openGame(browser);
  const key = await inPage(a, () => bestKey());
  await inPage(a, (k) => localStorage.setItem(k, '500'), key);
  const b = await secondTab(a);
  // B starts a round, places one sphere and pauses it.
  await press(b, '#play', 100);
  await installBoards(b);
  await placeAny(b);
  await press(b, '#pauseBtn');
  assert.equal(await inPage(b, () => [state, best].join()), 'paused,500');

  // A sets a record of 750 meanwhile.
  await press(a, '#play', 100);
  await inPage(a, () => { G.score = 750; saveBest(); });
  assert.equal(await inPage(a, (k) => localStorage.getItem(k), key), '750');
  // B's best follows without a reload.
  await b.page.waitForFunction(() => document.getElementById('best').textContent === '750');

  // B finishes with 300: the stored best stays, and its result shows no record.
  await press(b, '#resume');
  await inPage(b, () => { G.score = 300; endMatch(); });
  await b.page.clock.runFor(300);
  assert.equal(await inPage(b, (k) => localStorage.getItem(k), key), '750');
  assert.deepEqual(await inPage(b, () => [curLayer(), document.getElementById('overBest').textContent, document.getElementById('overBadge').hidden]), ['over', '750', true]);
  assert.deepEqual(b.errors, []);
  await a.close();
});
