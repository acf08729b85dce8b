// The daily puzzle with the loopback test back-end: today's result kept and uploaded (accepted,
// refused, failing), the friends' results of the day as text, the archive and the day streak.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { browserAndCloud, cloudPage, signedIn, NET_ERRORS } from '../../lib/cloud.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { join } from 'node:path';
import { openPuzzles, run, look, play, result, progress, gold, T0, TODAY, dayBefore, SHOTS } from './kit.mjs';

let browser;
let cloud;
browserAndCloud((b, c) => { browser = b; cloud = c; });
beforeEach(() => cloud.setClock({ now: T0 }));

const J = JSON.stringify;
const until = (t, fn, arg) => t.page.waitForFunction(fn, arg, { timeout: 15000, polling: 50 });
// The name the back-end keeps for the signed-in player.
const myName = () => cloud.account('deniz').player.name;
const submits = () => cloud.requests('zuvra_puz_submit').map((e) => e.body);

async function openSigned(extra = {}, opts = {}) {
  const storage = { ...returningPlayer('tr', { 'zuvrad.seen': '1', ...extra }), ...signedIn(cloud, 'deniz', { account: { name: 'Deniz', avatar: 2 } }) };
  // Signed in, other parts of the page call back-end functions the test back-end may not have yet
  // (404): those requests are not what these tests look at.
  const t = await openPuzzles(browser, { html: cloudPage(cloud), storage, expectErrors: NET_ERRORS, ...opts });
  await until(t, () => typeof Bridge === 'object' && Bridge && Bridge.signed);
  return t;
}

// The friends block once its answer has come: null while hidden.
async function friends(t) {
  await until(t, () => typeof puzFrSeq === 'number' && cloudIdle());
  return t.page.evaluate(() => {
    const sec = document.getElementById('puzFriends');
    if (!sec || sec.hidden) return null;
    return {
      head: [...sec.querySelectorAll('.puz-fr-h > *')].map((e) => e.textContent),
      rows: [...sec.querySelectorAll('.puz-fr-row')].map((r) => [r.querySelector('.puz-fr-name').textContent, r.querySelector('[role=img]').getAttribute('aria-label'), r.querySelector('.meta').textContent]),
      close: sec.querySelector('.puz-fr-close')?.textContent || '',
      imgs: sec.querySelectorAll('img').length,
    };
  });
}

// Wraps the panel's friends request so a test can wait for its answer.
async function trackCloud(t) {
  await t.page.evaluate(() => {
    let busy = 0;
    const fetchFriends = puzFriendsFetch;
    window.cloudIdle = () => busy === 0;
    puzFriendsFetch = (day) => {
      busy++;
      return fetchFriends(day).finally(() => { busy--; });
    };
  });
}

const card = (t) => t.page.evaluate(() => document.getElementById('puzDaily').textContent);

test('today’s puzzle: solved, its result uploaded once and shown among the friends', async () => {
  const t = await openSigned({ 'zuvra.puz': J({ daily: { [dayBefore(1)]: 1, [dayBefore(2)]: 1 } }) });
  await trackCloud(t);
  const daily = await t.page.evaluate((d) => Puz.daily(d), TODAY);
  assert.equal(await t.page.evaluate(() => document.getElementById('puzDot').hidden), false);
  await t.page.evaluate(() => Puz.open());
  assert.equal(await friends(t), null); // nobody has solved it yet
  assert.match(await card(t), /Günün bulmacası10 Mart · Herkese aynı bulmacaSeri: 2 günÇöz/);
  const gold0 = await gold(t);
  await t.page.locator('#puzDaily').click();
  assert.deepEqual([(await look(t)).note, (await look(t)).best], ['Günün bulmacası', '★']);
  await play(t, daily.s);
  await run(t, 900); // the result shows; the upload is due 50 ms later
  const r = await result(t);
  assert.deepEqual([r.title, r.line, r.stars, r.share, r.next, r.primary],
    ['Günün bulmacası tamam!', 'Bulmaca serisi: 3 gün. Yarın yeni bulmaca seni bekliyor. +15 altın', '3/3', true, false, ['puzShare']]);
  assert.equal(await gold(t), gold0 + 15);
  const placements = daily.s.split(' ').filter((m) => m[0] === 'p').length;
  assert.deepEqual((await progress(t)).pend, { day: TODAY, stars: 3, moves: placements });
  // Sent 50 ms later, and removed once taken.
  await run(t, 60);
  await until(t, () => !JSON.parse(localStorage.getItem('zuvra.puz')).pend);
  assert.deepEqual(submits(), [{ p_day: TODAY, p_stars: 3, p_moves: placements }]);
  assert.equal(await t.page.evaluate(() => document.getElementById('puzDot').hidden), true);

  await t.page.locator('#puzList').click();
  assert.match(await card(t), /10 Mart · ÇözüldüSeri: 3 gün.*Tekrar$/);
  assert.deepEqual(await friends(t), {
    head: ['Arkadaşların bugün', '1 kişi çözdü'],
    rows: [[`${myName()} (sen)`, '3/3', `${placements} hamle`]],
    close: 'Arkadaşların henüz çözmedi. Onlara günün bulmacasını hatırlat!',
    imgs: 0,
  });
  assert.equal(submits().length, 1);
  await t.close();
});

test('an upload that fails waits for the next opening; one refused for its day is dropped', async () => {
  const t = await openSigned({ 'zuvra.puz': J({ daily: { [TODAY]: 1 }, stars: { [`D${TODAY}`]: 2 }, pend: { day: TODAY, stars: 2, moves: 7 } }) }, { expectErrors: NET_ERRORS });
  await trackCloud(t);
  cloud.fault({ target: 'zuvra_puz_submit', status: 500, message: 'down for a moment' });
  await t.page.evaluate(() => Puz.open());
  assert.equal(await friends(t), null);
  assert.deepEqual((await progress(t)).pend, { day: TODAY, stars: 2, moves: 7 });
  // The next opening sends it first, then asks for the friends.
  await t.page.evaluate(() => { back(); Puz.open(); });
  const f = await friends(t);
  assert.deepEqual([f.rows, f.close], [[[`${myName()} (sen)`, '2/3', '7 hamle']], 'Arkadaşların henüz çözmedi. Onlara günün bulmacasını hatırlat!']);
  assert.equal((await progress(t)).pend, undefined);
  assert.deepEqual(submits(), [{ p_day: TODAY, p_stars: 2, p_moves: 7 }, { p_day: TODAY, p_stars: 2, p_moves: 7 }]);
  assert.deepEqual(cloud.requests().filter((e) => e.path.includes('zuvra_puz')).map((e) => [e.path.split('/').pop(), e.status]),
    [['zuvra_puz_submit', 500], ['zuvra_puz_friends', 200], ['zuvra_puz_submit', 204], ['zuvra_puz_friends', 200]]);

  // A result of a day the back-end no longer takes is refused and not sent again.
  await t.page.evaluate((d) => {
    const p = JSON.parse(localStorage.getItem('zuvra.puz'));
    p.pend = { day: d, stars: 3, moves: 5 };
    localStorage.setItem('zuvra.puz', JSON.stringify(p));
    back();
    Puz.open();
  }, dayBefore(9));
  await friends(t);
  assert.equal((await progress(t)).pend, undefined);
  assert.equal(cloud.requests('zuvra_puz_submit').at(-1).status, 400);
  await t.close();
});

test('friends’ names and pictures reach the panel as text; signed out, the block stays hidden', async () => {
  const hostile = '<img src=x onerror="window.__owned=1">';
  cloud.puzSeed(TODAY, [
    { name: hostile, avatar: 3, thumb: 'data:image/jpeg;base64,"><img src=x onerror="window.__owned=2">', stars: 2, moves: 9 },
    { name: 'Ada', avatar: 1, stars: 3, moves: 6 },
  ]);
  const t = await openSigned();
  await trackCloud(t);
  await t.page.evaluate(() => Puz.open());
  assert.deepEqual(await friends(t), {
    head: ['Arkadaşların bugün', '2 kişi çözdü'],
    // As text, cut to the 16 characters of a player name.
    rows: [['Ada', '3/3', '6 hamle'], [hostile.slice(0, 16), '2/3', '9 hamle']],
    close: 'Günün bulmacasını çöz, arkadaşlarınla karşılaştır.',
    imgs: 0,
  });
  await run(t, 100);
  assert.equal(await t.page.evaluate(() => window.__owned), undefined);
  await t.page.screenshot({ path: join(SHOTS, 'puzzles-friends-tr.png') });

  await t.page.evaluate(() => Bridge.signOut());
  await until(t, () => !Bridge.signed);
  cloud.clearLog();
  await t.page.evaluate(() => { back(); Puz.open(); });
  assert.equal(await friends(t), null);
  assert.deepEqual(cloud.requests().filter((e) => e.path.includes('zuvra_puz')), []);
  await t.close();
});

test('a past day from the archive: gold once, nothing sent, the streak as it was', async () => {
  const past = dayBefore(3);
  const t = await openSigned({ 'zuvra.puz': J({ daily: { [dayBefore(1)]: 1, [dayBefore(2)]: 1 } }) });
  const rec = await t.page.evaluate((d) => Puz.daily(d), past);
  await t.page.evaluate(() => Puz.open());
  const day = t.page.locator(`.puz-day[data-day="${past}"]`);
  assert.equal(await day.textContent(), '7 MarÇöz');
  await day.click();
  assert.deepEqual([(await look(t)).note, await t.page.evaluate(() => Puz.dkey)], ['7 Mart', past]);
  // A wrong start, then the pause screen's restart: the same day's puzzle again.
  await play(t, 'p1.8');
  assert.equal((await look(t)).undoN, 1);
  await t.page.locator('#pauseBtn').click();
  await t.page.locator('#restart').click();
  assert.deepEqual([(await look(t)).level, await t.page.evaluate(() => Puz.dkey), (await look(t)).undoN], ['D', past, 0]);
  const gold0 = await gold(t);
  await play(t, rec.s);
  await run(t, 950);
  assert.equal((await result(t)).line, 'Geçmiş günün bulmacası çözüldü. (Seri yalnızca o gün çözülenleri sayar.) +15 altın');
  assert.equal(await gold(t), gold0 + 15);
  const p = await progress(t);
  assert.deepEqual([p.arch, p.daily[past], p.stars[`D${past}`], p.pend], [{ [past]: 1 }, undefined, 3, undefined]);
  await t.page.locator('#puzList').click();
  assert.equal(await day.textContent(), '7 Mar');
  assert.equal(await day.locator('[role=img]').getAttribute('aria-label'), '3/3');
  assert.match(await card(t), /Seri: 2 gün/);
  // Solved again: no second gold.
  await day.click();
  await play(t, rec.s);
  await run(t, 950);
  assert.equal((await result(t)).line, 'Geçmiş günün bulmacası çözüldü. (Seri yalnızca o gün çözülenleri sayar.)');
  assert.equal(await gold(t), gold0 + 15);
  await run(t, 100);
  assert.deepEqual(submits(), []);
  await t.close();
});
