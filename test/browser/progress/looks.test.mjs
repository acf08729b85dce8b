// The achievement toasts of a real placement, the achievements screen with its palette cards, the
// profile page, and the shop with its box screen: buying in two presses, opening, the reveal and
// the "Yeni" tag through a shop visit. Screenshots in both languages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { openGame, startNormal, inPage } from '../match/helpers.mjs';
import { atRest } from '../../lib/layout.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

const HISTORY = [1200, 3400, 800, 5100, 2200, 4700, 300].map((score, i) => ({ score, net: i % 3 ? 4 : -2 }));
const LOOKS = {
  'zuvra.trophy': { v: 1, total: 620, unlocked: { ball_pearl: true, badge_star: true, ball_glass: true }, equip: { ball: 'ball_pearl', badge: 'badge_star' }, history: HISTORY },
  'zuvra.life': {
    rounds: 42, bestCombo: 4, longest: 77, stonesTotal: 130, activeTotal: 5400, statsFrom: 0, bestBig: 4, clearsTotal: 240, rotTotal: 3,
    bestMulti: 1, dailyRuns: 2, achFrom: 3, maxTrophies: 620, bestScore: 5100,
    ach: { firstmatch: true, score1000: true, score3000: true, score5000: true, first: true, clears100: true, big4: true, stone1: true, stones100: true, rounds10: true },
  },
  'zuvra.winstreak': { v: 1, cur: 3, best: 6, wins: 17, paid: [], seen: [], last: null },
  // Seen yesterday: today's visit makes the streak 5.
  'zuvra.login': { v: 2, streak: 4, best: 9, seen: '2026-03-09' },
  'zuvra.daily': { v: 1, streak: 2, best: 5 },
};
const shot = async (t, name) => {
  await atRest(t.page);
  await t.page.screenshot({ path: join(DIR, name) });
};
const text = (t, sel) => inPage(t, (s) => { const e = document.querySelector(s); return e ? e.textContent.replace(/\s+/g, ' ').trim() : null; }, sel);
const texts = (t, sel) => inPage(t, (s) => [...document.querySelectorAll(s)].map((e) => e.textContent.replace(/\s+/g, ' ').trim()), sel);

test('one move clearing ten spheres: its achievements toast one after another, paid and listed on the result screen', async () => {
  const t = await openGame(browser);
  await startNormal(t);
  await inPage(t, () => { window.__boards.readyClear(); G.biggest = 10; });
  const gold0 = await inPage(t, () => Wallet.st.gold);
  await inPage(t, () => place(0, 0));
  const paid = await inPage(t, () => Wallet.st.gold);
  assert.equal(paid - gold0, 4 * 60 + 120);
  const seen = [];
  const lines = {};
  // Each toast stays 2.4 s, the next follows 0.26 s after; look every 0.2 s.
  for (let k = 0; k < 80 && seen.length < 6; k++) {
    const s = await inPage(t, () => { const e = document.getElementById('achToast'); return e.hidden ? null : [e.dataset.ach, e.textContent]; });
    if (s && seen[seen.length - 1] !== s[0]) { seen.push(s[0]); lines[s[0]] = s[1]; }
    await t.page.clock.runFor(200);
  }
  assert.deepEqual(seen, ['first', 'big4', 'big5', 'big6', 'big10']);
  assert.equal(lines.big4, 'DörtlüBaşarım tamamlandı · +60 altın');
  assert.equal(lines.big10, 'Büyük TemizlikBaşarım tamamlandı · Ödül: Konfeti · +120 altın');
  assert.equal(await inPage(t, () => tro.unlocked.pop_confetti), true);
  // The idle round ends by itself; the silent check at settlement adds the first finished match,
  // the result screen names them all, and no toast comes for it.
  await t.page.clock.runFor(16000);
  assert.equal(await inPage(t, () => curLayer()), 'over');
  assert.equal(await text(t, '#achLine'), 'Bu turda açılan: İlk Eşleşme, Dörtlü, Renk Patlaması, Dev Patlama, Büyük Temizlik, İlk Adım');
  assert.equal(await inPage(t, () => document.getElementById('achToast').hidden), true);
  assert.equal(await inPage(t, () => !!life.ach.firstmatch), true);
  assert.deepEqual(t.unexpectedErrors(), []);
  await t.close();
});

async function achScreen(t) {
  await inPage(t, () => openAch());
  await t.page.clock.runFor(300);
}

test('the achievements screen: counts, rewards put to use, palette cards open by their achievement', async () => {
  const t = await openGame(browser, { storage: LOOKS });
  assert.equal(await inPage(t, () => document.querySelector('#menuBadge [data-badge]')?.dataset.badge), 'badge_star');
  await achScreen(t);
  assert.equal(await text(t, '#achPanel .scr-h > span'), '10 / 39');
  assert.equal(await text(t, '#achHead'), '10 / 39%26 tamamlandı');
  assert.deepEqual((await texts(t, '#achList .ach-sec')).slice(0, 3), ['Skor4/6', 'Eşleşme ve kombo3/11', 'Taş engeller2/4']);
  const item = (id) => inPage(t, (i) => {
    const e = document.querySelector(`#achPanel .ach-item[data-ach="${i}"]`);
    return { cls: e.className, count: e.querySelector('.ach-count')?.textContent ?? null, btn: e.querySelector('button')?.textContent ?? null };
  }, id);
  assert.deepEqual(await item('score10000'), { cls: 'ach-item progress', count: '5.100/10.000', btn: null });
  assert.deepEqual(await item('puz1'), { cls: 'ach-item locked', count: '0/1', btn: null });
  assert.deepEqual(await item('score5000'), { cls: 'ach-item earned', count: null, btn: 'Kullan' });
  assert.equal(await text(t, '.ach-from'), 'Toplam eşleşme, döndürerek patlatma, aynı anda patlatma ve günün turu sayıları bu sürümle birlikte sayılmaya başladı. Önceki maçlar için kayıt yok.');
  await shot(t, 'progress-ach-tr.png');

  // The glass balls of an earned achievement go on and off.
  await t.page.click('.ach-item[data-ach="score5000"] button');
  assert.deepEqual(await item('score5000'), { cls: 'ach-item earned', count: null, btn: 'Kullanılıyor' });
  assert.equal(await inPage(t, () => tro.equip.ball), 'ball_glass');
  await t.page.click('.ach-item[data-ach="score5000"] button');
  assert.equal(await inPage(t, () => tro.equip.ball), 'off');

  // Palettes: the earned score1000 opens sunset without putting it into the unlocked map; sea
  // waits for its achievement; pastel has no lock at all.
  const card = (id) => inPage(t, (i) => {
    const e = document.querySelector(`#achPanel .pal-card[data-pal="${i}"]`);
    return { off: e.disabled, state: e.querySelector('.pal-state').textContent };
  }, id);
  assert.deepEqual(await card('sunset'), { off: false, state: 'Seç' });
  assert.deepEqual(await card('pastel'), { off: false, state: 'Seç' });
  assert.deepEqual(await card('sea'), { off: true, state: '"Kombo Ustası" başarımıyla açılır' });
  await t.page.locator('.pal-card[data-pal="sunset"]').scrollIntoViewIfNeeded();
  await t.page.click('.pal-card[data-pal="sunset"]');
  assert.deepEqual(await card('sunset'), { off: false, state: 'Kullanılıyor' });
  assert.deepEqual(await inPage(t, () => [palId, tro.unlocked['pal:sunset'], localStorage.getItem('zuvra.palette')]), ['sunset', undefined, 'sunset']);
  await t.page.locator('.pal-card[data-pal="sea"]').click({ force: true });
  assert.equal(await inPage(t, () => palId), 'sunset', 'a closed card does nothing');
  assert.deepEqual(t.unexpectedErrors(), []);
  await t.close();
});

// The palette cards out of view are not laid out while the screen opens; what the player finds by
// scrolling, by the keyboard and by the scroll bar must be as if they were.
test('the achievements screen lays out far cards only near the view: every card in order, the scroll height true, a far card focused comes into view', async () => {
  const t = await openGame(browser, { storage: LOOKS });
  await achScreen(t);
  const order = await inPage(t, () => {
    const list = PALETTES.filter((p) => p && Array.isArray(p.colors));
    return [...list.filter((p) => p.theme), ...list.filter((p) => !p.theme)].map((p) => p.id);
  });
  assert.ok(order.length > 200, `${order.length} palettes`);
  assert.deepEqual(await inPage(t, () => [...document.querySelectorAll('#achPanel .pal-card')].map((e) => e.dataset.pal)), order);
  assert.deepEqual(await inPage(t, () => [...document.querySelectorAll('#achPanel .ach-item')].map((e) => e.dataset.ach)),
    await inPage(t, () => ACH_CATS.flatMap((c) => ACH_DEFS.filter((a) => a.cat === c).map((a) => a.id))));

  // The scroll bar tells the length of the laid-out list: the stand-in size of a card not yet
  // laid out is close to a real card's.
  const heights = await inPage(t, () => {
    const panel = $('achPanel');
    const before = panel.scrollHeight;
    const all = document.createElement('style');
    all.textContent = '#achPanel .pal-card { content-visibility: visible !important; }';
    document.head.appendChild(all);
    const after = panel.scrollHeight;
    all.remove();
    return { before, after };
  });
  assert.ok(Math.abs(heights.before - heights.after) < heights.after * 0.08, JSON.stringify(heights));

  // A card far down the list, reached with the keyboard: in view, drawn where it is, and Tab goes
  // on to the next card.
  const seen = (id) => inPage(t, (i) => {
    const panel = $('achPanel').getBoundingClientRect();
    const card = document.querySelector(`#achPanel .pal-card[data-pal="${i}"]`);
    const r = card.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return { focused: document.activeElement === card, inView: r.top >= panel.top && r.bottom <= panel.bottom, hit: !!hit && card.contains(hit), name: card.querySelector('.pal-name').textContent };
  }, id);
  const open = await inPage(t, () => [...document.querySelectorAll('#achPanel .pal-card:not(:disabled)')].map((e) => e.dataset.pal));
  const [far, next] = open.slice(-2);
  assert.ok(order.indexOf(far) > order.length / 2, `${far} is far down`);
  await t.page.locator(`#achPanel .pal-card[data-pal="${far}"]`).focus();
  await atRest(t.page);
  const farName = await inPage(t, (i) => __t(PALETTES.find((p) => p.id === i).name), far);
  assert.deepEqual(await seen(far), { focused: true, inView: true, hit: true, name: farName });
  await t.page.keyboard.press('Tab');
  await atRest(t.page);
  const nextSeen = await seen(next);
  assert.deepEqual([nextSeen.focused, nextSeen.inView, nextSeen.hit], [true, true, true]);
  assert.deepEqual(t.unexpectedErrors(), []);
  await t.close();
});

test('the profile page: statistics, streaks, collection, chart and recent matches; a hostile name stays text', async () => {
  const t = await openGame(browser, { storage: LOOKS });
  await inPage(t, () => {
    // Whoever supplies the active profile, its name is the player's own typing.
    window.ppActive = () => ({ id: 'p1', name: '<img src=x onerror="window.__owned=1">Ayşe', av: 2 });
  });
  await t.page.click('#dockProf');
  await t.page.clock.runFor(300);
  assert.equal(await inPage(t, () => curLayer()), 'profilePage');
  assert.equal(await text(t, '#ppHead .pf-name'), '<img src=x onerror="window.__owned=1">Ayşe');
  assert.equal(await inPage(t, () => [document.querySelectorAll('#profilePage img').length, window.__owned]).then((r) => r[0]), 0);
  assert.equal(await text(t, '#ppHead .pf-acct'), 'Yalnızca bu cihazda kayıtlı');
  assert.ok(await inPage(t, () => !!document.querySelector('#ppHead [data-badge="badge_star"]')));
  assert.match(await text(t, '#ppRoad'), /^620kupaSıradaki ödül: .+ · 380 kupa kaldı$/);
  const cells = await texts(t, '#profilePage .pf-cell');
  assert.deepEqual(cells.slice(0, 6), ['Toplam oyun42', 'En yüksek skor0', 'Toplam aktif süre1 sa 30 dk', 'En uzun tur77 hamle', 'En yüksek kombox4', 'Kırılan taş130']);
  assert.deepEqual(cells.slice(6, 10), ['Giriş serisi5 günEn iyi: 9', 'Başarı serisi3 maçEn iyi: 6', 'Görev serisi2 günEn iyi: 5', 'Başarılı maç171.000 puan ve üstü']);
  // Start-up put the road's and the achievements' looks into the unlocked map.
  const unlocked = await inPage(t, () => Object.keys(tro.unlocked).length);
  assert.ok(unlocked > 3);
  assert.deepEqual(cells.slice(10, 12), ['Başarımlar10 / 39', `Açılan ödül${unlocked}`]);
  // Units are marked in the values.
  assert.deepEqual(await texts(t, '#ppStats .unit'), ['sa', 'dk', 'hamle', 'x']);
  const chart = await inPage(t, () => {
    const svg = document.querySelector('#profilePage svg.chart');
    return { label: svg.getAttribute('aria-label'), bars: svg.querySelectorAll('.cbar').length, best: svg.querySelector('.cbar.best title').textContent };
  });
  assert.deepEqual(chart, { label: 'Son 7 maçın skoru', bars: 7, best: '4. maç: 5.100 puan' });
  assert.deepEqual((await texts(t, '#ppRecent .pf-match')).slice(0, 2), ['Skor 300-2 kupa', 'Skor 4.700+4 kupa']);
  await shot(t, 'progress-profile-tr.png');
  await inPage(t, () => { document.getElementById('profilePage').scrollTop = 99999; });
  await shot(t, 'progress-profile-chart-tr.png');
  // Back to the menu.
  await t.page.click('#profilePage .scr-h .back');
  await t.page.clock.runFor(300);
  assert.equal(await inPage(t, () => curLayer()), 'intro');
  assert.equal(await inPage(t, () => window.__owned), undefined);
  assert.deepEqual(t.unexpectedErrors(), []);
  await t.close();
});

test('the shop and the box screen: two presses to buy, opening with its reveal, the "Yeni" tag until the shop closes', async () => {
  const t = await openGame(browser, {
    storage: { 'zuvra.wallet': { v: 2, gold: 1500, boxes: [{ id: 'g1', type: 'gold', src: 'test', t: 1 }], opened: [], seen: {} } },
  });
  await t.page.click('#shopBtn');
  await t.page.clock.runFor(300);
  assert.equal(await inPage(t, () => curLayer()), 'shopPanel');
  assert.equal(await text(t, '#shopGold'), '1.500altın1kutu');
  assert.deepEqual(await texts(t, '#shopMine .shop-box'), ['Altın kutu×1Aç']);
  assert.deepEqual(await texts(t, '#shopBoxes .shop-box'), ['Bronz kutuYaygın250', 'Gümüş kutuNadir600', 'Altın kutuEpik · Efsanevi1.200', 'Efsanevi kutuEpik · EfsaneviSatılmaz']);
  assert.match(await text(t, '#shopColl'), /Top görünümleri/);

  // The legend box: not for sale, nothing to open.
  await t.page.click('#shopBoxes [data-box="legend"]');
  await t.page.clock.runFor(200);
  assert.deepEqual(await inPage(t, () => [!!document.getElementById('bdBuy'), document.getElementById('bdOpen').hidden]), [false, true]);
  assert.equal(await text(t, '.bd-priceline'), 'Mağazada satılmaz. Kupa yolu, en zor başarımlar ve 7 günlük görev serisinden kazanılır.');
  await t.page.click('#boxDetail .scr-h .back');
  await t.page.clock.runFor(200);

  // Bronze: the first press arms and spends nothing; leaving disarms; two presses buy one box.
  await t.page.click('#shopBoxes [data-box="bronze"]');
  await t.page.clock.runFor(200);
  assert.equal(await text(t, '#bdBuy'), 'Satın al 250');
  assert.equal(await text(t, '#bdOdds .total'), 'Toplam%100', 'Turkish writes "%" before the number');
  await t.page.click('#bdBuy');
  assert.deepEqual([await text(t, '#bdBuy'), await text(t, '#bdMsg'), await inPage(t, () => Wallet.st.gold)], ['Onayla: 250 altın harca', 'Satın almak için tekrar dokun.', 1500]);
  await t.page.click('#boxDetail .scr-h .back');
  await t.page.clock.runFor(200);
  await t.page.click('#shopBoxes [data-box="bronze"]');
  await t.page.clock.runFor(200);
  assert.equal(await text(t, '#bdBuy'), 'Satın al 250');
  await t.page.click('#bdBuy');
  await t.page.click('#bdBuy');
  assert.deepEqual([await text(t, '#bdMsg'), await inPage(t, () => [Wallet.st.gold, Wallet.count('bronze')])], ['Bronz kutu alındı. Şimdi açabilirsin.', [1250, 1]]);
  assert.equal(await inPage(t, () => document.getElementById('bdOpen').disabled), true, 'busy for a moment');
  await t.page.clock.runFor(400);
  assert.equal(await text(t, '#bdOpen'), 'Aç (1)');
  await t.page.click('#boxDetail .scr-h .back');
  await t.page.clock.runFor(200);

  // The gold box: the stage plays, its skip button shows, the reveal follows after 1150 ms with
  // confetti for an epic or legend look.
  await t.page.click('#shopMine [data-box="gold"]');
  await t.page.clock.runFor(200);
  // The box's draws fixed so that an epic look of the inventory comes out (a set part would be
  // listed in the collection instead): first the rarity, then the look among the free ones.
  const want = await inPage(t, () => {
    const free = Economy.free('epic');
    const listed = new Set(looksIds().map((x) => x.id));
    const i = free.findIndex((id) => listed.has(id));
    const draws = [0.01, (i + 0.5) / free.length];
    const random = Math.random;
    Math.random = () => (draws.length ? draws.shift() : random());
    return free[i];
  });
  await t.page.click('#bdOpen');
  assert.equal(await text(t, '.bd-skip'), 'Geç');
  const got = await inPage(t, () => Wallet.st.opened[0]);
  assert.deepEqual([got.type, got.tier, got.id], ['gold', 'epic', want]);
  await t.page.clock.runFor(1100);
  assert.ok(await inPage(t, () => !!document.querySelector('#bdStage .bd-box.opening')), 'still opening');
  await t.page.clock.runFor(100);
  const reveal = await inPage(t, () => ({
    name: document.querySelector('.bd-res-name')?.textContent,
    sub: document.querySelector('.bd-res-sub')?.textContent,
    conf: document.querySelectorAll('#bdStage .bd-conf').length,
  }));
  assert.deepEqual(reveal, { name: await inPage(t, (id) => rewardName(id), got.id), sub: 'Yeni! Envantere eklendi', conf: 18 });
  assert.equal(await inPage(t, (id) => tro.unlocked[id], got.id), true);
  await shot(t, 'progress-box-reveal-tr.png');
  await t.page.clock.runFor(1400);
  assert.equal(await inPage(t, () => document.querySelectorAll('#bdStage .bd-conf').length), 0);
  await t.page.click('.bd-use');
  assert.equal(await text(t, '.bd-use'), 'Kullanılıyor');
  assert.equal(await inPage(t, (id) => rewardOn(id), got.id), true);

  // Back in the shop: the result is listed as new and its look reads "Kullanılıyor" in the inventory.
  await t.page.click('#boxDetail .scr-h .back');
  await t.page.clock.runFor(300);
  assert.equal(await inPage(t, () => curLayer()), 'shopPanel');
  const row = await inPage(t, (id) => {
    const r = document.querySelector('.shop-recent .shop-res');
    const inv = document.querySelector(`#shopColl .inv-item[data-id="${id}"]`);
    return { row: r.textContent, isNew: !!r.querySelector('.shop-new'), use: inv.querySelector('button')?.textContent };
  }, got.id);
  assert.equal(row.isNew, true);
  assert.match(row.row, /Altın kutu/);
  assert.equal(row.use, 'Kullanılıyor');
  await shot(t, 'progress-shop-tr.png');
  // Leaving the shop marks it seen; the next visit shows no tag, also after a reload.
  await t.page.click('#shopPanel .scr-h .back');
  await t.page.clock.runFor(300);
  await t.page.click('#shopBtn');
  await t.page.clock.runFor(300);
  assert.equal(await inPage(t, () => document.querySelectorAll('.shop-recent .shop-new').length), 0);
  assert.deepEqual(await inPage(t, () => JSON.parse(localStorage.getItem('zuvra.wallet')).seen), { [got.box]: 1 });
  assert.deepEqual(t.unexpectedErrors(), []);
  await t.close();
});

test('an inventory of many looks: rows a chunk at a time as the list scrolls near them, pictures as they come into view', async () => {
  const ids = Array.from({ length: 150 }, (_, i) => `ball_many${i}`);
  const t = await openGame(browser, { storage: { 'zuvra.trophy': { v: 1, total: 0, unlocked: Object.fromEntries(ids.map((id) => [id, true])) } } });
  await inPage(t, (list) => { Economy.register(list.map((id) => ({ id, rar: 'common' }))); }, ids);
  await t.page.click('#shopBtn');
  await t.page.clock.runFor(300);
  const count = () => inPage(t, () => {
    const g = document.querySelector('#shopColl .inv-list[data-kind="ball"]');
    return { rows: g.querySelectorAll('.inv-item').length, more: g.querySelectorAll('.inv-more').length, drawn: g.querySelectorAll('.inv-item svg').length };
  });
  const first = await count();
  assert.deepEqual([first.rows, first.more], [40, 1]);
  assert.ok(first.drawn < 40, 'pictures wait until their rows are near the view');
  assert.match(await text(t, '#shopColl .shop-sec'), /^Top görünümleri\d+ \/ \d+$/);
  // Scrolling down the list brings the rest, chunk by chunk.
  for (let k = 0; k < 12; k++) {
    await inPage(t, () => { const m = document.querySelector('#shopColl .inv-list[data-kind="ball"] .inv-more'); if (m) m.scrollIntoView(); });
    await t.page.clock.runFor(100);
  }
  const all = await count();
  assert.equal(all.more, 0);
  assert.ok(all.rows > 150, String(all.rows));
  // A look far down the list goes on; the one in use before shows "Kullan" again.
  const last = 'ball_many149';
  await t.page.locator(`#shopColl .inv-item[data-id="${last}"] button`).click();
  assert.deepEqual(await inPage(t, (id) => [tro.equip.ball, document.querySelector(`.inv-item[data-id="${id}"] button`).textContent,
    document.querySelectorAll('#shopColl button.on').length], last), [last, 'Kullanılıyor', 1]);
  assert.ok(await inPage(t, (id) => !!document.querySelector(`.inv-item[data-id="${id}"] svg`), last), 'its picture is drawn');
  assert.deepEqual(t.unexpectedErrors(), []);
  await t.close();
});

test('reduced motion: the reveal comes at once and throws no confetti', async () => {
  const t = await openGame(browser, {
    storage: { 'zuvra.wallet': { v: 2, gold: 0, boxes: [{ id: 'g1', type: 'legend', src: 'test', t: 1 }], opened: [], seen: {} } },
  });
  await inPage(t, () => { REDUCED = true; openBoxDetail('legend'); });
  await t.page.clock.runFor(200);
  await t.page.click('#bdOpen');
  await t.page.clock.runFor(100);
  assert.ok(await inPage(t, () => !!document.querySelector('.bd-res-name')));
  assert.equal(await inPage(t, () => document.querySelectorAll('.bd-conf').length), 0);
  assert.deepEqual(t.unexpectedErrors(), []);
  await t.close();
});

test('the screens in English', async () => {
  const t = await openGame(browser, {
    storage: { ...LOOKS, 'zuvrad.lang': 'en', 'zuvra.wallet': { v: 2, gold: 900, boxes: [{ id: 'b1', type: 'silver', src: 'x', t: 1 }], opened: [{ kind: 'item', id: 'ring_beads', tier: 'common', dup: false, box: 'q1', type: 'bronze', t: 1 }], seen: {} } },
  });
  await achScreen(t);
  assert.equal(await text(t, '#achPanel .scr-h h2'), 'Achievements');
  await shot(t, 'progress-ach-en.png');
  await inPage(t, () => openProfilePage());
  await t.page.clock.runFor(300);
  assert.equal(await text(t, '#ppStats .sec-t'), 'General');
  await shot(t, 'progress-profile-en.png');
  await inPage(t, () => { resetNav('intro'); openShop(); });
  await t.page.clock.runFor(300);
  await shot(t, 'progress-shop-en.png');
  await t.page.click('#shopMine [data-box="silver"]');
  await t.page.clock.runFor(300);
  await shot(t, 'progress-box-en.png');
  assert.deepEqual(t.unexpectedErrors(), []);
  await t.close();
});

test('in English one box is "1 box", and the odds read "75%" with their total "100%"', async () => {
  const t = await openGame(browser, {
    storage: { 'zuvrad.lang': 'en', 'zuvra.wallet': { v: 2, gold: 900, boxes: [{ id: 'b1', type: 'gold', src: 'x', t: 1 }], opened: [], seen: {}, retro: { gold: 120, boxes: 1, t: 1 } } },
  });
  await t.page.click('#shopBtn');
  await t.page.clock.runFor(300);
  // The wallet card and the banner of earlier rewards.
  assert.equal(await text(t, '#shopGold'), '900gold1box');
  assert.equal(await text(t, '.shop-retro-t b'), '+120 gold · 1 box');
  await t.page.click('#shopMine [data-box="gold"]');
  await t.page.clock.runFor(300);
  const odds = await inPage(t, () => [...document.querySelectorAll('#bdOdds .bd-odd:not(.total) .bd-pct')].map((e) => e.textContent));
  const want = await inPage(t, () => boxOdds('gold').rows.map((r) => `${r.weight}%`));
  assert.ok(want.length >= 2);
  assert.deepEqual(odds, want);
  assert.equal(await text(t, '#bdOdds .total'), 'Total100%');
  assert.deepEqual(t.unexpectedErrors(), []);
  await t.close();
});

test('the profile page in English says "1 move", "1 match", "1 trophy to go" and "Streak: 1 day"', async () => {
  const one = {
    ...LOOKS,
    'zuvrad.lang': 'en',
    'zuvra.trophy': { ...LOOKS['zuvra.trophy'], total: 99 },
    'zuvra.life': { ...LOOKS['zuvra.life'], longest: 1 },
    'zuvra.winstreak': { ...LOOKS['zuvra.winstreak'], cur: 1 },
    'zuvra.puz': { daily: { '2026-03-10': 1 } },
  };
  const t = await openGame(browser, { storage: one });
  await t.page.click('#dockProf');
  await t.page.clock.runFor(300);
  const cells = await texts(t, '#profilePage .pf-cell');
  assert.ok(cells.includes('Longest round1 move'), cells.join(' | '));
  assert.ok(cells.some((c) => c.startsWith('Win streak1 matchBest: ')), cells.join(' | '));
  assert.ok(cells.some((c) => /^Daily puzzle1Streak: 1 day$/.test(c)), cells.join(' | '));
  assert.match(await text(t, '#ppRoad'), /^99trophies.* · 1 trophy to go$/);
  await t.close();
});
