// The login calendar, the win streak and the daily missions on screen: a week of play through the
// tasks page and the reward, streak and missions screens; the same screens from seeded records in
// both languages (with screenshots); the menu lines, a missed day and a clock set back; a signed-in
// player's visit and claim against the test back-end.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { browserAndCloud, cloudPage, signedIn } from '../../lib/cloud.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { openGame, startNormal, placeAny, settleFlights, inPage } from '../match/helpers.mjs';

const DIR = join(ROOT, 'build/screenshots');
const DAY = 86400000;
// 10:00 in the page's zone (UTC) on 2026-03-10.
const T0 = Date.parse('2026-03-10T10:00:00Z');
let browser;
let cloud;
browserAndCloud((b, c) => { browser = b; cloud = c; }, { reset: false });
before(() => mkdirSync(DIR, { recursive: true }));

const open = (opts = {}) => openGame(browser, { timezoneId: 'UTC', ...opts });
const text = (t, sel) => inPage(t, (s) => {
  const el = document.querySelector(s);
  return el ? el.textContent.replace(/\s+/g, ' ').trim() : null;
}, sel);
const shown = (t, sel) => inPage(t, (s) => {
  const el = document.querySelector(s);
  return !!el && !el.hidden && !el.closest('[hidden]');
}, sel);

async function press(t, sel, ms = 300) {
  await t.page.click(sel);
  await t.page.clock.runFor(ms);
}

async function toTasks(t) {
  await inPage(t, () => { if (curLayer() !== 'intro') openMenu(); });
  await t.page.clock.runFor(300);
  await press(t, '#dockTasks');
  assert.equal(await inPage(t, () => curLayer()), 'tasksPage');
}

// One placement, the score set, then the round left through the pause screen (two presses): a
// finished match that counts.
async function playRound(t, score) {
  await inPage(t, () => { if (curLayer() !== 'intro') openMenu(); });
  await t.page.clock.runFor(300);
  await startNormal(t);
  await placeAny(t);
  await settleFlights(t);
  await inPage(t, (s) => { G.score = s; }, score);
  await t.page.click('#pauseBtn');
  await t.page.click('#restart');
  await t.page.click('#restart');
  await t.page.clock.runFor(1200);
}

const calendarCells = (t) => inPage(t, () => [...document.querySelectorAll('#rewardDays .rw-day')]
  .map((c) => [c.querySelector('.rw-n').textContent, c.querySelector('.rw-lbl').textContent, c.className.replace('rw-day', '').trim()]));

test('a week of play: the calendar, the win streak and the missions pay what their tables add up to', async () => {
  const t = await open({ time: T0 });
  const seenNotes = [];
  const missionGold = [];
  for (let day = 1; day <= 7; day++) {
    if (day > 1) {
      // A new day. On day 4 the game is opened again; on the other days the menu's next view
      // counts the visit.
      await t.page.clock.pauseAt(T0 + (day - 1) * DAY);
      if (day === 4) {
        await t.page.reload({ waitUntil: 'load' });
        await t.page.clock.runFor(2500);
      }
    }
    await toTasks(t);
    assert.equal(await text(t, '#rewardSub'), `${day}. gün · al!`, `day ${day}`);
    assert.equal(await shown(t, '#rewardDot'), true);
    await press(t, '#loginCard');
    assert.equal(await inPage(t, () => curLayer()), 'rewardPanel');
    assert.equal(await text(t, '#rewardStreak'), `Giriş serisi: ${day} gün`);
    assert.equal(await inPage(t, () => document.getElementById('rewardBtn').disabled), false);
    await press(t, '#rewardBtn');
    const cells = await calendarCells(t);
    assert.deepEqual(cells.slice(0, day).map((c) => /\bclaimed\b/.test(c[2])), Array(day).fill(true), `day ${day}`);
    assert.match(cells[day - 1][2], /pop/);
    assert.equal(await text(t, '#rewardBtn'), 'Yarın tekrar gel');
    assert.equal(await inPage(t, () => document.getElementById('rewardBtn').disabled), true);
    const msg = await text(t, '#rewardMsg');
    if (day === 4) assert.equal(msg, 'Bronz kutu · Mağazada açabilirsin.');
    else if (day === 7) assert.match(msg, /^Özel ödül: .+ · Mağazadaki koleksiyondan kullanabilirsin\.$/);
    else assert.equal(await shown(t, '#rewardMsg'), false);
    if (day < 7) assert.match(await text(t, '#rewardInfo'), /^Bugünün ödülü alındı\. Yarın: /);

    // A finished match of 1,500 points moves the win streak; the result screen says so.
    await playRound(t, 1500);
    seenNotes.push(await text(t, '#streakNote'));

    // Whatever the day's missions completed is claimed on the missions screen.
    await toTasks(t);
    await press(t, '#dayCard');
    assert.equal(await inPage(t, () => curLayer()), 'dayPanel');
    for (;;) {
      const btn = t.page.locator('#dayList .db-row .db-claim').first();
      if (!(await btn.count())) break;
      const label = await btn.textContent();
      missionGold.push(Number(label.replace(/\D/g, '')));
      await btn.click();
      await t.page.clock.runFor(200);
    }
  }
  assert.deepEqual(seenNotes.map((s) => s.replace(/Başarı serisi: (\d+)/, '$1|')), [
    '1|Sonraki ödül 1 maçta: 50 altın',
    '2|Seri ödülü: +50 altın',
    '3|Seri ödülü: +3 kupa',
    '4|Sonraki ödül 1 maçta: Seri ateşi',
    '5|Seri ödülü: Seri ateşi',
    '6|Sonraki ödül 1 maçta: Gümüş kutu',
    '7|Seri ödülü: Gümüş kutu',
  ]);
  const st = await inPage(t, () => ({
    log: Wallet.st.log.map((e) => [e.why, e.gold, e.box, e.item]),
    boxes: Wallet.st.boxes.map((b) => [b.type, b.src]),
    flame: !!tro.unlocked.pop_flame,
    pop: tro.equip.pop,
    login: Login.rec,
    ws: WinStreak.rec,
  }));
  const sum = (why) => st.log.filter((e) => e[0] === why).reduce((a, e) => a + (e[1] || 0), 0);
  assert.equal(sum('login'), 40 + 60 + 80 + 120 + 160);
  assert.equal(sum('streak'), 50);
  assert.equal(sum('mission'), missionGold.reduce((a, b) => a + b, 0));
  assert.ok(missionGold.length > 0, 'some day\'s mission was completed by a finished round');
  assert.deepEqual(st.boxes, [['bronze', 'login'], ['silver', 'streak']]);
  const items = st.log.filter((e) => e[3]);
  assert.deepEqual(items.map((e) => e[0]), ['streak', 'login']);
  assert.equal(items[0][3], 'pop_flame');
  assert.equal(st.flame, true);
  assert.equal(st.pop, 'pop_flame', 'the streak effect is put in use when none was');
  assert.deepEqual([st.login.streak, st.login.total, st.login.cg.length], [7, 7, 7]);
  assert.deepEqual([st.ws.cur, st.ws.best, st.ws.wins, st.ws.paid], [7, 7, 7, ['0:2', '0:3', '0:5', '0:7']]);

  // The tasks page after the week: the login goal is the next cycle's day 4, the win streak's
  // next reward the palette at 10.
  await toTasks(t);
  assert.equal(await text(t, '#skLoginN'), '7');
  assert.equal(await text(t, '#skLoginLeft'), '4 gün kaldı');
  assert.equal(await text(t, '#skLoginGoal'), '11. gün');
  assert.equal(await text(t, '#skLoginRw'), 'Bronz');
  assert.equal(await text(t, '#skWinLeft'), '3 maç kaldı');
  assert.equal(await text(t, '#skWinGoal'), '10. maç');
  assert.equal(await text(t, '#skWinRw'), 'Kozmetik');
  assert.equal(await inPage(t, () => document.getElementById('winCard').classList.contains('hot')), true);
  assert.match(await text(t, '#rewardSub'), /^Yarın: \+40$/);
  assert.equal(await shown(t, '#rewardDot'), false);
  await t.close();
});

// A day in the middle of a week: two days claimed, today's (day 3) waiting; a win streak of 4 with
// two of its rewards paid; missions of the day, one complete.
function midWeek(lang) {
  const yesterday = '2026-03-09';
  return {
    'zuvrad.lang': lang,
    'zuvra.login': { v: 2, last: yesterday, idx: 1, total: 2, maxTs: T0 - DAY, seen: yesterday, streak: 2, best: 5, cg: [0, 1], broke: '' },
    'zuvra.winstreak': { v: 1, cur: 4, best: 6, wins: 11, paid: ['0:2', '0:3'], seen: [], last: null },
  };
}

test('tasks page, reward calendar, win-streak and missions screens in both languages', async () => {
  for (const lang of ['tr', 'en']) {
    const tr = lang === 'tr';
    const t = await open({ time: T0, storage: midWeek(lang) });
    // A mission completed the way a round does it, then the screens.
    await inPage(t, () => { Daily.rec.list[0].p = Daily.rec.list[0].n - 1; Daily.bump(Daily.rec.list[0].k, 1); });
    // Its toast comes and goes before the screenshots.
    await t.page.clock.runFor(2600);
    await toTasks(t);
    assert.equal(await text(t, '#daySum'), tr ? '1 ödül hazır' : 'Rewards ready: 1');
    assert.equal(await shown(t, '#dayDot'), true);
    assert.equal(await text(t, '#rewardSub'), tr ? '3. gün · al!' : 'Day 3 · claim!');
    assert.equal(await text(t, '#skLoginN'), '3');
    assert.equal(await text(t, '#skLoginLeft'), tr ? '1 gün kaldı' : 'Days to go: 1');
    assert.equal(await text(t, '#skLoginGoal'), tr ? '4. gün' : 'Day 4');
    assert.equal(await text(t, '#skWinN'), '4');
    assert.equal(await text(t, '#skWinLeft'), tr ? '1 maç kaldı' : 'Matches to go: 1');
    assert.equal(await text(t, '#skWinRw'), tr ? 'Efekt' : 'Effect');
    await t.page.screenshot({ path: join(DIR, `progress-tasks-${lang}.png`) });

    await press(t, '#loginCard');
    const cells = await calendarCells(t);
    assert.deepEqual(cells.map((c) => c[2]), ['claimed', 'claimed', 'today', '', '', '', 'wide']);
    assert.deepEqual(cells.map((c) => c[1]), tr ? ['+40', '+60', '+80', 'Bronz', '+120', '+160', 'Özel ödül'] : ['+40', '+60', '+80', 'Bronze', '+120', '+160', 'Special reward']);
    assert.equal(await text(t, '#rewardInfo'), tr ? 'Bugünün ödülü: 80 altın' : "Today's reward: 80 gold");
    await t.page.screenshot({ path: join(DIR, `progress-reward-${lang}.png`) });
    await press(t, '#rewardBtn');
    assert.equal(await text(t, '#rewardInfo'), tr ? 'Bugünün ödülü alındı. Yarın: Bronz kutu' : "Today's reward is claimed. Tomorrow: Bronze box");

    await toTasks(t);
    await press(t, '#winCard');
    assert.equal(await inPage(t, () => curLayer()), 'streakPanel');
    const pal = await inPage(t, () => rewardName('pal:streak'));
    const rows = await inPage(t, () => [...document.querySelectorAll('#streakList .sp-row')].map((r) => [r.dataset.at, r.querySelector('.lbl').textContent, r.querySelector('.sub').textContent, r.classList.contains('paid')]));
    assert.deepEqual(rows, tr ? [
      ['2', '50 altın', 'Bu seride alındı', true],
      ['3', '3 kupa', 'Bu seride alındı', true],
      ['5', 'Seri ateşi', '5 başarılı maç', false],
      ['7', 'Gümüş kutu', '7 başarılı maç', false],
      ['10', pal, '10 başarılı maç', false],
    ] : [
      ['2', '50 gold', 'Claimed in this streak', true],
      ['3', '3 trophies', 'Claimed in this streak', true],
      ['5', 'Streak fire', '5 wins', false],
      ['7', 'Silver box', '7 wins', false],
      ['10', pal, '10 wins', false],
    ]);
    assert.equal(await text(t, '#streakList .sp-head .sub'), tr ? 'En iyi seri: 6 · Başarılı maç: 11' : 'Best streak: 6 · Wins: 11');
    await t.page.screenshot({ path: join(DIR, `progress-streak-${lang}.png`) });

    await toTasks(t);
    await press(t, '#dayCard');
    const head = await text(t, '#dayList .db-head');
    assert.match(head, tr ? /^Bugünün görevleri1 \/ 30 gün$/ : /^Today's missions1 \/ 30 in a row$/);
    await t.page.screenshot({ path: join(DIR, `progress-missions-${lang}.png`) });
    const gold = await inPage(t, () => Wallet.st.gold);
    await press(t, '#dayList .db-claim');
    assert.equal(await inPage(t, () => Wallet.st.gold) - gold, await inPage(t, () => Daily.rec.list[0].r));
    assert.equal(await inPage(t, () => document.querySelectorAll('#dayList .db-claim').length), 0);
    await toTasks(t);
    assert.match(await text(t, '#daySum'), tr ? /^1\/3 tamam · 🔥 0$/ : /^1\/3 done · 🔥 0$/);
    assert.equal(await shown(t, '#dayDot'), false);
    await t.close();
  }
});

test('the units of the streaks: "day" and "match" for one in English, "days" and "matches" for more, one form in Turkish', async () => {
  const restart = { v: 2, last: '2026-03-07', idx: 2, total: 3, maxTs: T0 - 3 * DAY, seen: '2026-03-07', streak: 3, best: 3, cg: [0, 1, 2], broke: '' };
  const wins = (cur) => ({ v: 1, cur, best: 4, wins: 9, paid: [], seen: [], last: null });
  const cases = [
    // language, stored login record, login streak shown, its unit, win streak, its unit
    ['en', restart, '1', 'day', 1, 'match'],
    ['en', midWeek('en')['zuvra.login'], '3', 'days', 3, 'matches'],
    ['tr', restart, '1', 'gün', 1, 'maç'],
  ];
  for (const [lang, login, n, unit, w, winUnit] of cases) {
    const t = await open({ time: T0, storage: { 'zuvrad.lang': lang, 'zuvra.login': login, 'zuvra.winstreak': wins(w) } });
    await inPage(t, () => { if (curLayer() !== 'intro') openMenu(); });
    assert.deepEqual([await text(t, '#hsStreakN'), await text(t, '#hsStreakN + span')], [n, unit], `menu, ${lang}`);
    await toTasks(t);
    assert.deepEqual([await text(t, '#skLoginN'), await text(t, '#skLoginN + .unit')], [n, unit], `tasks, ${lang}`);
    assert.deepEqual([await text(t, '#skWinN'), await text(t, '#skWinN + .unit')], [String(w), winUnit], `tasks, ${lang}`);
    await press(t, '#winCard');
    assert.equal(await text(t, '#streakPanel .sp-num .unit'), winUnit, `win-streak screen, ${lang}`);
    await t.close();
  }
});

test('a missed day restarts the calendar; a clock set back freezes it with its message', async () => {
  // Last seen three days ago with a streak of 3.
  const t = await open({ time: T0, storage: { 'zuvra.login': { v: 2, last: '2026-03-07', idx: 2, total: 3, maxTs: T0 - 3 * DAY, seen: '2026-03-07', streak: 3, best: 3, cg: [0, 1, 2], broke: '' } } });
  await toTasks(t);
  assert.equal(await text(t, '#rewardSub'), '1. gün · al!');
  await press(t, '#loginCard');
  assert.equal(await text(t, '#rewardInfo'), 'Bir gün atlandığı için seri ve döngü 1. günden başladı.');
  assert.equal(await text(t, '#rewardStreak'), 'Giriş serisi: 1 gün');
  assert.deepEqual((await calendarCells(t)).map((c) => c[2]), ['today', '', '', '', '', '', 'wide']);
  await t.close();

  // The record has seen a time two hours ahead of this clock.
  const b = await open({ time: T0, storage: { 'zuvra.login': { v: 2, last: '2026-03-09', idx: 0, total: 1, maxTs: T0 + 2 * 3600000, seen: '2026-03-09', streak: 1, best: 1, cg: [0], broke: '' } } });
  await toTasks(b);
  assert.equal(await text(b, '#rewardSub'), 'Saat hatalı');
  assert.equal(await shown(b, '#rewardDot'), false);
  await press(b, '#loginCard');
  assert.equal(await text(b, '#rewardInfo'), 'Cihazın saati geri alınmış görünüyor. Saat doğru olunca seri ve ödül devam eder.');
  assert.equal(await inPage(b, () => document.getElementById('rewardBtn').disabled), true);
  assert.equal(await inPage(b, () => Login.rec.streak), 1, 'no visit counted');
  await b.close();
});

// Waits in real time for the page to take a back-end answer (the page's own clock stands still).
async function until(t, fn, what) {
  for (let i = 0; i < 150; i++) {
    if (await inPage(t, fn)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`timed out waiting for ${what}`);
}

test('signed in: a claim made on another device marks today claimed; a claim here is verified by the back-end', async () => {
  cloud.reset();
  const yesterday = '2026-03-09';
  // Days 1-4 claimed here; today's (day 5) was claimed on another device.
  const storage = signedIn(cloud, 'deniz', { account: { name: 'Deniz' }, extra: {
    'zuvra.login': { v: 2, last: yesterday, idx: 3, total: 4, maxTs: T0 - DAY, seen: yesterday, streak: 4, best: 4, cg: [0, 1, 2, 3], broke: '' },
  } });
  cloud.loginRecord('deniz', { streak: 5, claimedToday: true, idx: 4 });
  const t = await open({ time: T0, html: cloudPage(cloud), storage });
  await until(t, () => Login.rec.last === localDay(), 'the visit report');
  assert.equal(cloud.requests('zuvra_touch_login').length, 1);
  await toTasks(t);
  assert.equal(await text(t, '#rewardSub'), 'Yarın: +160');
  await press(t, '#loginCard');
  assert.equal(await text(t, '#rewardBtn'), 'Yarın tekrar gel');
  assert.match(await text(t, '#rewardInfo'), /^Bugünün ödülü alındı\. Yarın: /);
  assert.equal(await inPage(t, () => Wallet.st.log.filter((e) => e.why === 'login').length), 0);
  assert.equal(cloud.requests('zuvra_claim_login').length, 0);
  await t.close();

  // A new player on this device: the back-end counts the visit as day 1 and confirms the claim.
  const b = await open({ time: T0, html: cloudPage(cloud), storage: signedIn(cloud, 'ece', { account: { name: 'Ece' } }) });
  await until(b, () => typeof Login !== 'undefined' && !!Login.rec.seen, 'the first visit');
  await toTasks(b);
  await press(b, '#loginCard');
  await b.page.click('#rewardBtn');
  await until(b, () => Login.rec.last === localDay(), 'the claim');
  const got = await inPage(b, () => Wallet.st.log.filter((e) => e.why === 'login').map((e) => e.gold));
  assert.deepEqual(got, [40]);
  assert.equal(cloud.requests('zuvra_claim_login').length, 1);
  assert.deepEqual(cloud.loginRecord('ece'), { seen: cloud.loginRecord('ece').seen, streak: 1, claimed: cloud.loginRecord('ece').seen, idx: 0 });
  await b.close();
});
