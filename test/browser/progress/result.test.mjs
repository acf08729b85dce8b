// The result screen's trophy box and gold note after a real round, the trophy road screen, the
// once-only payments across a reload, and the trophy protection offer (Android host only).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { openGame, startNormal, placeAny, settleFlights, inPage } from '../match/helpers.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

const PROTECT_ON = () => { window.ZUVRA_ADS = { rewardedProtect: true }; };

// One placement, the round's score and moves set, then quit through the pause screen's restart
// (two presses), as a player leaves a round.
async function playAndQuit(t, { score, moves } = {}) {
  await startNormal(t);
  await placeAny(t);
  await settleFlights(t);
  await inPage(t, ([s, m]) => { if (s !== null) G.score = s; if (m !== null) G.moves = m; }, [score ?? null, moves ?? null]);
  await t.page.click('#pauseBtn');
  await t.page.click('#restart');
  await t.page.click('#restart');
  await t.page.clock.runFor(1200);
}

const boxCells = (t) => inPage(t, () => [...document.querySelectorAll('#tbox > *')].map((e) => e.textContent.trim()).filter(Boolean));
const goldLines = (t) => inPage(t, () => {
  const n = document.getElementById('goldNote');
  return n.hidden ? null : [...n.children].map((e) => e.textContent.trim());
});

test('a strong round: trophy box, gold note with its road reward, road screen, and nothing paid again after a reload', async () => {
  const t = await openGame(browser, { storage: { 'zuvra.trophy': { v: 1, total: 95 } } });
  await playAndQuit(t, { score: 5000, moves: 6 });
  const secs = await inPage(t, () => activeS);
  const cells = await boxCells(t);
  assert.deepEqual(cells.slice(0, 12), ['Maç skoru', '5.000', 'Aktif oyun süresi', `0:0${Math.round(secs)}`, 'Temel kupa', '+7',
    'Süre bonusu', '0', 'Net değişim', '+7', 'Toplam kupa', '102']);
  assert.deepEqual(cells.slice(12), ['Sıradaki ödül: Yıldız kıvılcımı · 148 kupa kaldı', 'Yeni ödül açıldı: İnci küreler']);
  assert.deepEqual(await goldLines(t), ['+333 ZÜVRA Altını', 'Skorun 5.000: her 15 puana 1 altın.', 'Kupa yolu ödülü · İnci küreler: +100 altın']);
  assert.equal(await inPage(t, () => document.getElementById('adProtect').hidden), true);
  // The round's achievements (the first match, the scores) pay their own gold besides.
  const st = await inPage(t, () => ({
    total: tro.total, ball: tro.equip.ball, gold: Wallet.st.gold, ids: tro.settled.slice(), bar: document.querySelector('#tbox .bar > i').style.transform,
    achGold: Wallet.st.log.filter((e) => e.why === 'ach').reduce((s, e) => s + e.gold, 0), ach: Object.keys(life.ach).map((id) => 'ach:' + id).sort(),
  }));
  assert.ok(st.ach.includes('ach:firstmatch') && st.ach.includes('ach:score5000'), st.ach.join());
  assert.deepEqual([st.total, st.ball, st.gold - st.achGold, st.ids.length], [102, 'ball_pearl', 433, 1]);
  assert.match(st.bar, /^scaleX\(0\.0/);
  await t.page.screenshot({ path: join(DIR, 'progress-result-tr.png') });

  // The road from the result screen: ten entries, the next one in the middle of the screen.
  await t.page.click('#overRoad');
  await t.page.clock.runFor(200);
  const road = await inPage(t, () => {
    const items = [...document.querySelectorAll('#roadPanel .road-item')];
    const panel = document.getElementById('roadPanel');
    const nx = document.querySelector('#roadPanel .road-item.next');
    const pr = panel.getBoundingClientRect();
    const er = nx.getBoundingClientRect();
    return {
      layer: curLayer(),
      n: items.length,
      classes: items.slice(0, 3).map((e) => e.className),
      head: document.querySelector('#roadPanel .road-next').textContent,
      btn: items[0].querySelector('button').textContent,
      left: items[2].querySelector('.road-left').textContent,
      paths: [...document.querySelectorAll('#roadPanel .road-path path')].map((p) => p.getAttribute('d').split('C').length - 1),
      centreGap: Math.abs((er.top + er.height / 2) - (pr.top + pr.height / 2)),
      scrolled: panel.scrollTop,
    };
  });
  assert.equal(road.layer, 'roadPanel');
  assert.equal(road.n, 10);
  assert.deepEqual(road.classes, ['road-item reached', 'road-item locked next right', 'road-item locked']);
  assert.equal(road.head, 'Sıradaki: Yıldız kıvılcımı · 148 kupa kaldı');
  assert.equal(road.btn, 'Kullanılıyor');
  assert.equal(road.left, '398 kaldı');
  assert.deepEqual(road.paths, [9, 1], 'the highlighted path ends at the next reward');
  assert.ok(road.centreGap < 30 || road.scrolled === 0, JSON.stringify(road));
  await t.page.screenshot({ path: join(DIR, 'progress-road-tr.png') });

  // Switching the pearl balls off and on again.
  await t.page.click('#roadPanel .road-item.reached button');
  assert.deepEqual(await inPage(t, () => [tro.equip.ball, document.querySelector('#roadPanel .road-item.reached button').textContent]), ['off', 'Kullan']);
  await t.page.click('#roadPanel .road-item.reached button');
  assert.equal(await inPage(t, () => JSON.parse(localStorage.getItem('zuvra.trophy')).equip.ball), 'ball_pearl');

  // A reload: the round is settled, its gold and road reward paid, and start-up pays nothing again.
  await t.page.reload();
  await t.page.clock.runFor(2500);
  const again = await inPage(t, () => ({ total: tro.total, gold: Wallet.st.gold, retro: Wallet.st.retro || null, ids: tro.settled.slice(), keys: Object.keys(Wallet.st.done).sort() }));
  assert.deepEqual([again.total, again.gold, again.retro, again.ids], [102, st.gold, null, st.ids]);
  assert.deepEqual(again.keys, [...st.ach, `m:${st.ids[0]}`, 'road:ball_pearl'].sort());
  await t.close();
});

test('a round of one move that loses more than the total: floor line, gold note, English texts', async () => {
  const t = await openGame(browser, { storage: { 'zuvrad.lang': 'en', 'zuvra.trophy': { v: 1, total: 4 } } });
  await playAndQuit(t);
  const cells = await boxCells(t);
  assert.deepEqual([cells[0], cells[4], cells[5], cells[6], cells[7], cells[8], cells[9], cells[10], cells[11]],
    ['Match score', 'Base trophies', '-6', 'Time bonus', 'Under 2,000 points', 'Net change', '-4', 'Total trophies', '0']);
  assert.equal(cells.at(-1), 'Trophies never drop below 0');
  assert.match(cells.at(-2), /^Next reward: Pearl spheres · 100 trophies to go$/);
  assert.deepEqual(await goldLines(t), ['+0 ZÜVRA Gold', 'Gold needs at least 5 moves.']);
  await t.page.screenshot({ path: join(DIR, 'progress-result-en.png') });
  await t.page.click('#overRoad');
  await t.page.clock.runFor(200);
  assert.equal(await inPage(t, () => document.querySelector('#roadPanel .road-next').textContent), 'Next: Pearl spheres · 100 trophies to go');
  await t.page.screenshot({ path: join(DIR, 'progress-road-en.png') });

  // The daily round's box: its day, today's best and the note; no trophies change.
  await inPage(t, () => { resetNav(null); startDaily(); });
  await t.page.clock.runFor(100);
  await placeAny(t);
  await settleFlights(t);
  await inPage(t, () => endMatch());
  await t.page.clock.runFor(1200);
  const daily = await boxCells(t);
  assert.deepEqual([daily[0], daily[1], daily[2]], ['Daily round', await inPage(t, () => dayKey()), "Today's best"]);
  assert.match(daily[4], /^The daily round neither wins nor loses trophies/);
  assert.equal(await inPage(t, () => tro.total), 0);
  await t.close();
});

test('the protection offer: with the Android host the loss comes back once; on the desktop no offer', async () => {
  const host = { status: { mode: 'test', rewarded: true, interstitial: false }, rewarded: true };
  const t = await openGame(browser, { host, init: PROTECT_ON, storage: { 'zuvra.trophy': { v: 1, total: 50 } } });
  await playAndQuit(t);
  const btn = await inPage(t, () => { const b = document.getElementById('adProtect'); return [b.hidden, b.textContent]; });
  assert.deepEqual(btn, [false, 'Reklam izle, 6 kupayı geri al TEST']);
  await t.page.click('#adProtect');
  assert.equal(await inPage(t, () => document.getElementById('adProtect').textContent), 'Reklam yükleniyor…');
  await t.page.clock.runFor(400);
  const st = await inPage(t, () => ({
    total: tro.total, prot: tro.protected.slice(), id: tro.settled.at(-1), hidden: document.getElementById('adProtect').hidden,
    line: document.querySelector('#tbox .tb-protect').textContent, shown: document.querySelector('#tbox .tb-total').textContent,
    stored: JSON.parse(localStorage.getItem('zuvra.trophy')).total, used: Ads.usedThisMatch,
  }));
  assert.deepEqual([st.total, st.prot, st.hidden, st.line, st.shown, st.stored, st.used], [50, [st.id], true, 'Kupa korundu: +6', '50', 50, true]);
  const calls = (await t.nativeCalls()).filter((c) => c.method === 'showRewarded');
  assert.deepEqual(calls.map((c) => c.args[0]), [st.id]);
  await t.close();

  // A failed ad changes nothing.
  const f = await openGame(browser, { host: { ...host, rewarded: false }, init: PROTECT_ON, storage: { 'zuvra.trophy': { v: 1, total: 50 } } });
  await playAndQuit(f);
  await f.page.click('#adProtect');
  await f.page.clock.runFor(400);
  assert.deepEqual(await inPage(f, () => [tro.total, tro.protected.length, document.getElementById('adProtect').hidden, document.getElementById('note').textContent]),
    [44, 0, true, 'Reklam tamamlanmadı, kupa değişmedi']);
  await f.close();

  // The desktop shell: the same rules, no host, no offer.
  const d = await openGame(browser, { desk: true, init: PROTECT_ON, storage: { 'zuvra.trophy': { v: 1, total: 50 } } });
  await playAndQuit(d);
  assert.deepEqual(await inPage(d, () => [tro.total, document.getElementById('adProtect').hidden]), [44, true]);
  await d.close();
});

test('start-up: a left round settled at step 8 reaches a road reward that step 9 pays once, after the wallet has loaded', async () => {
  const match = { id: 'old1', score: 5000, activeS: 30, moves: 6, st: null };
  const t = await openGame(browser, { storage: { 'zuvra.trophy': { v: 1, total: 95 }, 'zuvra.match': match } });
  const st = await inPage(t, () => ({ total: tro.total, hist: tro.history.at(-1).reason, gold: Wallet.st.gold, retro: Wallet.st.retro, keys: Object.keys(Wallet.st.done) }));
  assert.deepEqual([st.total, st.hist, st.gold, st.retro.gold, st.retro.boxes, st.keys], [102, 'abandon', 100, 100, 0, ['road:ball_pearl']]);
  await t.page.reload();
  await t.page.clock.runFor(2500);
  const kept = await inPage(t, () => [tro.total, tro.settled, Wallet.st.gold, (JSON.parse(localStorage.getItem('zuvra.match') || 'null') || {}).id]);
  assert.deepEqual(kept.slice(0, 3), [102, ['old1'], 100]);
  assert.notEqual(kept[3], 'old1', 'the left round is gone from storage');
  // The menu's gold chip shows the wallet, and its box count the waiting boxes.
  await inPage(t, () => { Economy.grant('t:box', { box: 'bronze', n: 2 }); openMenu(); });
  assert.deepEqual(await inPage(t, () => [document.getElementById('starCount').textContent, document.getElementById('boxCount').textContent,
    document.getElementById('boxCount').hidden]), ['100', '2', false]);
  await t.close();
});
