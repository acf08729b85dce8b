// Results against the loopback test back-end in Chromium: the result line, a whole session played
// offline whose matches, game logs and feedback all arrive once the network returns, and the
// leaderboard screen with its gap rows, hostile names and the fallback to the older function.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { openPage } from '../../lib/browser.mjs';
import { browserAndCloud, cloudPage, signedIn, NET_ERRORS } from '../../lib/cloud.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { assertLayout } from '../../lib/layout.mjs';
import { refuseWrites } from '../../lib/full-storage.mjs';

let browser;
let cloud;
browserAndCloud((b, c) => { browser = b; cloud = c; });

const ev = (t, fn, arg) => t.page.evaluate(fn, arg);
const until = (t, fn, arg) => t.page.waitForFunction(fn, arg, { timeout: 20000 });
const storage = (lang = 'tr', extra = {}) => returningPlayer(lang, { 'zuvrad.seen': '1', ...extra });

async function open(opts = {}) {
  const t = await openPage(browser, { html: cloudPage(cloud), test: { noTour: true }, expectErrors: NET_ERRORS, ...opts });
  await until(t, () => typeof Bridge === 'object' && Bridge !== null && !document.getElementById('splash')?.classList.contains('on'));
  return t;
}

// One round with a move, ended at once; the result screen follows.
async function playRound(t) {
  await ev(t, () => { if (typeof closeFloat === 'function') closeFloat(); newGame('normal'); state = 'play'; });
  await ev(t, () => {
    for (let r = 0; r < G.rings.length; r++) {
      for (let i = 0; i < G.rings[r].slots.length; i++) {
        if (G.rings[r].slots[i] === -1) { place(r, i); return; }
      }
    }
  });
  await until(t, () => G.moves >= 1);
  const id = await ev(t, () => matchId);
  await ev(t, () => gameOver());
  await until(t, () => state === 'over' && !document.getElementById('over').hidden);
  return id;
}
const note = (t) => ev(t, () => document.getElementById('cloudNote').innerHTML);

test('the result line: signed out it invites, signed in it shows the ranks', async () => {
  const out = await open({ storage: storage() });
  const outId = await playRound(out);
  assert.equal(await note(out), 'Google ile giriş yaparsan skorların sıralamaya girer.');
  await until(out, () => !localStorage.getItem('zuvralog.q'));
  await out.close();

  const t = await open({ storage: signedIn(cloud, 'deniz', { account: { name: 'Deniz' }, extra: storage() }) });
  await until(t, () => Bridge.signed);
  const id = await playRound(t);
  await until(t, () => /Kupa sıran/.test(document.getElementById('cloudNote').textContent));
  const m = cloud.results.matches;
  assert.deepEqual(m.map((x) => x.id), [id]);
  assert.equal(await note(t), `Kupa sıran <b>#1</b> · Bu hafta <b>#1</b> (en iyi ${m[0].score.toLocaleString('tr-TR')})`);
  await until(t, () => !localStorage.getItem('zuvralog.q'));
  const acct = cloud.account('deniz').id;
  assert.deepEqual(cloud.results.logs.map((l) => [l.record.match_id, l.user]), [[outId, null], [id, acct]], 'game logs go signed out (anonymous) and in');
  // The result screen's leaderboard button.
  await t.page.locator('#overLb').click();
  await until(t, () => !document.getElementById('lbPanel').hidden && document.querySelectorAll('#lbList .lbrow.me').length === 1);
  await t.close();
});

test('a whole session offline: every match, game log and feedback arrives once the network returns', async () => {
  const t = await open({ storage: signedIn(cloud, 'deniz', { account: { name: 'Deniz' }, extra: storage() }) });
  await until(t, () => Bridge.signed);
  await t.context.setOffline(true);
  const ids = [];
  for (let i = 0; i < 3; i++) {
    ids.push(await playRound(t));
    await until(t, () => /İnternet yok/.test(document.getElementById('cloudNote').textContent));
  }
  assert.equal(await note(t), 'İnternet yok: sonuç kaydedildi, bağlanınca gönderilecek.');
  assert.deepEqual(await ev(t, () => JSON.parse(localStorage.getItem('zuvra.__q')).map((e) => e.id)), ids);
  assert.deepEqual(await ev(t, () => JSON.parse(localStorage.getItem('zuvralog.q')).map((e) => e.match_id)), ids);

  // Feedback through its screen: kept for later.
  await ev(t, () => openFeedback());
  await t.page.locator('#fbText').fill('The outer ring turned twice on one swipe.');
  await t.page.locator('#fbSend').click();
  await until(t, () => /İnternet yok: geri bildirimin kaydedildi/.test(document.getElementById('fbMsg').textContent));
  assert.equal(cloud.results.matches.length + cloud.results.logs.length + cloud.results.feedback.length, 0);

  await t.context.setOffline(false);
  await until(t, () => !localStorage.getItem('zuvra.__q') && !localStorage.getItem('zuvralog.q') && !localStorage.getItem('zuvra.__fbq'));
  assert.deepEqual(cloud.results.matches.map((x) => x.id), ids);
  assert.deepEqual(cloud.results.logs.map((l) => l.record.match_id), ids);
  assert.deepEqual(cloud.results.feedback.map((f) => f.entry.message), ['The outer ring turned twice on one swipe.']);
  await t.close();
});

test('a result offline on a device that keeps nothing: the line says it goes only while the game stays open, and it does', async () => {
  const t = await open({ storage: signedIn(cloud, 'deniz', { account: { name: 'Deniz' }, extra: storage() }) });
  await until(t, () => Bridge.signed);
  await t.context.setOffline(true);
  await refuseWrites(t.page, true);
  const id = await playRound(t);
  await until(t, () => /İnternet yok/.test(document.getElementById('cloudNote').textContent));
  assert.equal(await note(t), 'İnternet yok ve cihazda yer kalmadı: sonuç, oyun açık kaldıkça bağlanınca gönderilecek.');
  assert.equal(await ev(t, () => localStorage.getItem('zuvra.__q')), null);
  await t.context.setOffline(false);
  await until(t, () => typeof qWaiting === 'function' && qWaiting({ id: matchId }) === '');
  assert.deepEqual(cloud.results.matches.map((x) => x.id), [id]);
  await t.close();
});

test('feedback: "limit" when the back-end refuses for rate limiting', async () => {
  const t = await open({ storage: storage() });
  cloud.fault({ target: 'zuvra_feedback', times: 1, status: 400, message: 'rate_limited' });
  await ev(t, () => openFeedback());
  await t.page.locator('#fbText').fill('Please add a colour-blind palette.');
  await t.page.locator('#fbSend').click();
  await until(t, () => /Bugün çok fazla geri bildirim/.test(document.getElementById('fbMsg').textContent));
  assert.equal(await ev(t, () => localStorage.getItem('zuvra.__fbq')), null, 'not retried');
  await t.close();
});

const HOSTILE = [
  { pos: 1, pcode: 'AAAA11', pname: '<img src=x onerror="window.__pwned=1">', pavatar: 3, pvalue: 2400, pthumb: 'javascript:alert(1)' },
  { pos: 2, pcode: 'BBBB22', pname: 'Ece & "Su"', pavatar: 5, pvalue: '1800' },
  { pos: 3, pcode: '../x', pname: 'Can', pavatar: '1"><b>', pvalue: '<b>9</b>' },
  { pos: 17, me: true, pcode: 'MEME33', pname: 'Deniz', pavatar: 2, pvalue: 310 },
];

test('leaderboard: gap rows, hostile names as text, the older function when the newer is missing', async () => {
  const t = await open({ storage: signedIn(cloud, 'deniz', { account: { name: 'Deniz' }, extra: storage() }) });
  await until(t, () => Bridge.signed);
  await fetch(`${cloud.url}/__test/results/board`, { method: 'POST', body: JSON.stringify({ kind: 'trophies', rows: HOSTILE }) });
  cloud.fault({ target: 'zuvra_leaderboard2', times: 1, status: 404, body: { code: 'PGRST202', message: 'Could not find the function public.zuvra_leaderboard2(p_kind, p_limit) in the schema cache' } });
  await ev(t, () => openLb());
  await until(t, () => document.querySelectorAll('#lbList .lbrow').length === 4);
  const rows = await t.page.locator('#lbList .lblist > *').evaluateAll((els) => els.map((e) => e.className + '|' + e.textContent));
  assert.deepEqual(rows, [
    // Names as text, cut to the 16 characters of a player name.
    'lbrow card|1<img src=x onerr2.400 kupa',
    'lbrow card|2Ece & "Su"1.800 kupa',
    'lbrow|3Can0 kupa',
    'lbgap|···',
    'lbrow me card|17Deniz sen310 kupa',
  ]);
  assert.equal(await ev(t, () => document.querySelectorAll('#lbList img').length), 0, 'no picture from a bad thumbnail or a name');
  assert.equal(await ev(t, () => window.__pwned), undefined);
  assert.equal(await t.page.locator('#lbList .lbhead').textContent(), 'Bütün oyuncular, kupaya göre.');
  assert.deepEqual(cloud.requests().filter((e) => /leaderboard/.test(e.path)).map((e) => e.path.split('/').pop()), ['zuvra_leaderboard2', 'zuvra_leaderboard']);

  // A row with a friend code opens that player's card.
  await t.page.locator('#lbList .lbrow.card').nth(1).click();
  await until(t, () => !document.getElementById('playerPage').hidden);
  await ev(t, () => back());

  // The older function from now on, for every kind.
  await t.page.locator('#lbTabs [data-lb="week"]').click();
  await until(t, () => /Bu hafta henüz skor yok/.test(document.getElementById('lbList').textContent));
  assert.deepEqual(cloud.requests().filter((e) => /leaderboard/.test(e.path)).map((e) => e.path.split('/').pop()), ['zuvra_leaderboard2', 'zuvra_leaderboard', 'zuvra_leaderboard']);

  // A failure, and the puzzle board that is not there yet.
  cloud.fault({ target: 'zuvra_leaderboard', times: 1, status: 500, message: 'down' });
  await t.page.locator('#lbTabs [data-lb="daily"]').click();
  await until(t, () => /Sıralama yüklenemedi/.test(document.getElementById('lbList').textContent));
  cloud.fault({ target: 'zuvra_puz_board', times: 1, status: 404, body: { code: 'PGRST202', message: 'Could not find the function public.zuvra_puz_board(p_limit)' } });
  await t.page.locator('#lbTabs [data-lb="puzzle"]').click();
  await until(t, () => /Bulmaca sıralaması yakında açılacak/.test(document.getElementById('lbList').textContent));

  // The segment tab above the lists opens the trophy road in the leaderboard's place.
  const depth = await ev(t, () => navStack.length);
  await t.page.locator('#lbTop [data-top="road"]').click();
  await until(t, () => !document.getElementById('roadPanel').hidden);
  assert.deepEqual(await ev(t, () => [curLayer(), navStack.length]), ['roadPanel', depth], 'the history as it was');
  await t.close();
});

test('leaderboard: an answer of 20,000 rows, one named with a megabyte, draws the 50 asked for and the page goes on', async () => {
  const t = await open({ storage: signedIn(cloud, 'deniz', { account: { name: 'Deniz' }, extra: storage() }) });
  await until(t, () => Bridge.signed);
  const rows = Array.from({ length: 20000 }, (_, i) => ({ pos: i + 1, pcode: 'AB12CD', pname: `Oyuncu ${i + 1}`, pavatar: i % 8, pvalue: 20000 - i }));
  rows[2].pname = `Ece${'e'.repeat(1 << 20)}`;
  cloud.fault({ target: 'zuvra_leaderboard2', times: 1, status: 200, body: rows });
  await ev(t, () => openLb());
  await until(t, () => document.querySelectorAll('#lbList .lbrow').length > 0);
  assert.equal(await ev(t, () => document.querySelectorAll('#lbList .lbrow').length), 50);
  const names = await t.page.locator('#lbList .lbname').allTextContents();
  assert.deepEqual([names[0], names[2], names[49]], ['Oyuncu 1', `Ece${'e'.repeat(13)}`, 'Oyuncu 50']);
  mkdirSync(join(ROOT, 'build/screenshots'), { recursive: true });
  await t.page.screenshot({ path: join(ROOT, 'build/screenshots/leaderboard-huge-answer.png') });
  // Still answering: a tab pressed loads its own board.
  await t.page.locator('#lbTabs [data-lb="week"]').click();
  await until(t, () => /Bu hafta henüz skor yok/.test(document.getElementById('lbList').textContent));
  await t.close();
});

test('leaderboard signed out: friends ask for a sign-in, other kinds load with an invitation', async () => {
  cloud.seed([{ username: 'ada', player: { name: 'Ada', trophies: 50 } }]);
  const t = await open({ storage: storage() });
  await ev(t, () => openLb());
  await until(t, () => document.querySelectorAll('#lbList .lbrow').length === 1);
  assert.equal(await t.page.locator('#lbList .lbhead').textContent(), 'Bütün oyuncular, kupaya göre. Sen de katılmak için giriş yap.');
  assert.equal(await t.page.locator('#lbSignIn').isVisible(), true);
  await t.page.locator('#lbTabs [data-lb="friends"]').click();
  assert.equal(await t.page.locator('#lbList .lbmsg').textContent(), 'Arkadaş sıralaması için Google ile giriş yap.');
  assert.equal(cloud.requests().filter((e) => e.path.endsWith('zuvra_leaderboard2')).length, 1, 'friends are not asked for');
  // The kind chosen last stays chosen.
  await ev(t, () => { back(); openLb(); });
  assert.equal(await t.page.locator('#lbTabs [data-lb="friends"]').getAttribute('aria-pressed'), 'true');
  await t.close();
});

// Besides the six names: the figures in the language's own digits, the player's own row apart.
const BOARD_TEXTS = {
  tr: { board: ['Genel Sıralama', 'Bütün oyuncular, kupaya göre.', '3.200', '1.150', '42', 'Deniz', 'sen', '310', 'kupa'],
    account: ['Hesap', 'Deniz', /^@deniz · kullanıcı adıyla giriş/, 'Çıkış yap'] },
  en: { board: ['Leaderboard', 'All players, by trophies.', '3,200', '1,150', '42', 'Deniz', 'you', '310', 'trophies'],
    account: ['Account', 'Deniz', /^@deniz · signed in by user name/, 'Sign out'] },
};

test('screenshots of the leaderboard and the account box in both languages: whole, apart and inside the window', async () => {
  const dir = join(ROOT, 'build/screenshots');
  mkdirSync(dir, { recursive: true });
  const names = ['Ayşe', 'Mert', 'Zeynep', 'Lina', 'Kaan', 'Ömer'];
  const rows = names.map((n, i) => ({ pos: i + 1, pcode: `CODE${i}0`, pname: n, pavatar: i, pvalue: 3200 - i * 410 }));
  rows.push({ pos: 42, me: true, pcode: 'MEME33', pname: 'Deniz', pavatar: 2, pvalue: 310 });
  for (const lang of ['tr', 'en']) {
    cloud.reset();
    const t = await open({ storage: signedIn(cloud, 'deniz', { account: { name: 'Deniz' }, extra: storage(lang) }) });
    await until(t, () => Bridge.signed);
    await fetch(`${cloud.url}/__test/results/board`, { method: 'POST', body: JSON.stringify({ kind: 'trophies', rows }) });
    await ev(t, () => openLb());
    await until(t, () => document.querySelectorAll('#lbList .lbrow').length === 7);
    await t.page.waitForTimeout(300);
    await assertLayout(t.page, '#lbPanel', { texts: [...names, ...BOARD_TEXTS[lang].board], what: `the leaderboard (${lang})` });
    await t.page.screenshot({ path: join(dir, `leaderboard-${lang}.png`) });
    await ev(t, () => openSettings());
    await until(t, () => /Çıkış yap|Sign out/.test(document.getElementById('acct').textContent));
    await t.page.locator('#acct').scrollIntoViewIfNeeded();
    await t.page.waitForTimeout(300);
    await assertLayout(t.page, '#settingsPanel', { texts: BOARD_TEXTS[lang].account, what: `the account box (${lang})` });
    await t.page.screenshot({ path: join(dir, `account-${lang}.png`) });
    await t.close();
  }
});
