// The friends screen and the player card in Chromium, two players on one test back-end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { openPage } from '../../lib/browser.mjs';
import { browserAndCloud, cloudPage } from '../../lib/cloud.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { DIR, until, text, player as socPlayer } from './kit.mjs';
import { assertLayout } from '../../lib/layout.mjs';

let browser;
let cloud;
browserAndCloud((b, c) => { browser = b; cloud = c; });

const player = (name, code, opts = {}) => socPlayer(browser, cloud, name, { code, ...opts });

async function openFriends(t) {
  await t.page.locator('#drawerBtn').click();
  await t.page.locator('#frBtn').click();
  await until(t, () => !document.getElementById('frPanel').hidden && !document.getElementById('frIn').hidden);
}

test('befriending by a code typed in lower case under a Turkish locale, answering and removing', async () => {
  const ece = await player('ece', 'ECE4IK21', { locale: 'tr-TR' });
  const can = await player('can', 'CAN7QX88');
  await openFriends(ece);
  assert.equal(await text(ece, '#frCode'), 'ECE4IK21');
  assert.match(await text(ece, '#frList'), /Henüz arkadaşın yok/);
  const inp = ece.page.locator('#frInput');
  // Too short: refused on the spot.
  await inp.fill('ab1');
  await ece.page.locator('#frAdd').click();
  assert.equal(await text(ece, '#frStat'), 'Arkadaşının 6 haneli kodunu yaz.');
  assert.equal(cloud.requests('zuvra_friend_add').length, 0);
  // A dotted "i" under the Turkish locale would upper-case to "İ"; the code must not.
  await inp.fill('');
  await inp.pressSequentially('can7qx88');
  await inp.press('Enter');
  await until(ece, () => /İstek gönderildi\. Kabul/.test(document.getElementById('frStat').textContent));
  assert.deepEqual(cloud.requests('zuvra_friend_add').map((e) => e.body), [{ p_code: 'CAN7QX88' }]);
  assert.equal(await inp.inputValue(), '');
  await until(ece, () => /İstek gönderildi/.test(document.getElementById('frList').textContent));
  assert.equal(await ece.page.locator('#frList button').textContent(), 'Geri al');

  await openFriends(can);
  await until(can, () => !document.getElementById('frReqs').hidden);
  assert.match(await text(can, '#frReqs'), /Ece/);
  await can.page.locator('#frReqs button', { hasText: 'Kabul' }).click();
  await until(can, () => document.getElementById('frStat').textContent === 'Arkadaş eklendi.');
  await until(can, () => document.getElementById('frReqs').hidden && /Ece/.test(document.getElementById('frList').textContent));

  // Removing asks first.
  const rm = can.page.locator('#frList button');
  await rm.click();
  assert.equal(await rm.textContent(), 'Emin misin?');
  assert.equal(cloud.requests('zuvra_friend_remove').length, 0);
  await rm.click();
  await until(can, () => /Henüz arkadaşın yok/.test(document.getElementById('frList').textContent));
  assert.equal(cloud.requests('zuvra_friend_remove').length, 1);
  await ece.close();
  await can.close();
});

test('signed out and without a back-end the screen says so, and only signed out offers a button', async () => {
  const guest = await openPage(browser, { html: cloudPage(cloud), storage: returningPlayer('tr', { 'zuvrad.seen': '1' }), test: { noTour: true } });
  await guest.page.waitForFunction(() => typeof Bridge === 'object' && Bridge);
  await guest.page.evaluate(() => openFr());
  assert.equal(await text(guest, '#frOutText'), 'Arkadaş eklemek ve skorlarını görmek için Google ile giriş yap.');
  assert.equal(await guest.page.locator('#frSignIn').isVisible(), true);
  assert.equal(await guest.page.locator('#frIn').isVisible(), false);
  await guest.close();
  const off = await openPage(browser, { html: cloudPage(cloud, { backendUrl: '' }), storage: returningPlayer('tr', { 'zuvrad.seen': '1' }), test: { noTour: true } });
  await off.page.evaluate(() => openFr());
  assert.equal(await text(off, '#frOutText'), 'Çevrim içi özellikler bu sürümde ayarlanmadı.');
  assert.equal(await off.page.locator('#frSignIn').isVisible(), false);
  await off.close();
});

test('the player card: friend rows open it, a late answer for another player is dropped', async () => {
  const ece = await player('ece', 'ECE4IK21');
  cloud.seed([{ username: 'can', name: 'Can', code: 'CAN7QX88' }, { username: 'ada', name: '<b>Ada</b>', code: 'ADA5ZZ99', avatar: 3 }]);
  cloud.befriend('ece', 'can');
  cloud.setCard('can', {
    best: 4210, unlocked: 4, trophies: 180, last: new Date(Date.now() - 7200e3).toISOString(),
    equip: { frame: 'frame_gold', badge: 'badge_star', title: 'title_3' },
    life: { rounds: 42, activeTotal: 3725, longest: 88, bestCombo: 6, stonesTotal: 310, ach: 5 },
    login: { streak: 3, best: 9 }, win: { cur: 2, best: 5, wins: 17 }, daily: { streak: 1, best: 4 },
    hist: [{ score: 1250, net: 12 }, { score: 300, net: -4 }],
  });
  await openFriends(ece);
  await until(ece, () => /Can/.test(document.getElementById('frList').textContent));
  // Pressing the name opens the card; the remove button in the same row does not.
  await ece.page.locator('#frList .soc-who').click();
  await until(ece, () => !document.getElementById('playerPage').hidden && !document.getElementById('plMore').hidden);
  assert.equal(await text(ece, '#plName'), 'Can');
  assert.match(await text(ece, '#plCode'), /^Arkadaş kodu: CAN7QX88 · Son oyun: 2 sa önce$/);
  assert.equal(await text(ece, '#plMsg'), 'Arkadaşın');
  assert.equal(await ece.page.locator('#plAdd').isVisible(), false);
  assert.equal(await text(ece, '#plTro'), '180');
  const more = await text(ece, '#plMore');
  for (const want of ['42', '4.210', '1 sa 2 dk', '88 hamle', 'x6', 'En iyi: 9', '+12 kupa', '-4 kupa']) assert.ok(more.includes(want), `${want} in ${more}`);
  mkdirSync(DIR, { recursive: true });
  await ece.page.screenshot({ path: join(DIR, 'social-card-tr.png') });

  // A slow answer for Ada, overtaken by opening the own card: Ada never shows.
  await ece.page.locator('#plClose').click();
  cloud.fault({ target: 'zuvra_player_card', delay: 1500, times: 1 });
  cloud.clearLog();
  await ece.page.evaluate(() => openPlayer('ADA5ZZ99', { name: '<b>Ada</b>', av: 3 }));
  assert.equal(await text(ece, '#plName'), '<b>Ada</b>', 'a name is text, never markup');
  await ece.page.evaluate(() => openPlayer('ECE4IK21', { name: 'Ece', av: 2 }));
  await until(ece, () => document.getElementById('plMsg').textContent === 'Bu sensin.');
  await until(ece, () => document.getElementById('plStat').textContent === '');
  await new Promise((r) => setTimeout(r, 50));
  assert.equal(await text(ece, '#plName'), 'Ece');
  assert.equal(await ece.page.locator('#plAdd').isVisible(), false);
  await ece.close();
});

test('adding from a card, and the failure texts of the card', async () => {
  const ece = await player('ece', 'ECE4IK21');
  cloud.seed([{ username: 'can', name: 'Can', code: 'CAN7QX88' }]);
  // A leaderboard row that carries code, name and avatar opens the card (Enter on it, as a
  // keyboard player does); a button inside the row does not.
  await ece.page.evaluate(() => {
    const list = document.querySelector('#lbPanel .scr-b');
    list.insertAdjacentHTML('beforeend', '<div id="lbRowT" data-code="CAN7QX88" data-name="Can" data-av="1">1. Can 900 <button type="button" id="lbRowBtn">x</button></div>');
    go('lbPanel');
    bindPlayerRows(list);
  });
  await ece.page.locator('#lbRowBtn').click();
  assert.equal(await ece.page.locator('#playerPage').isVisible(), false);
  await ece.page.locator('#lbRowT').focus();
  await ece.page.keyboard.press('Enter');
  await until(ece, () => !document.getElementById('playerPage').hidden && !document.getElementById('plAdd').hidden);
  assert.equal(await text(ece, '#plName'), 'Can');
  await ece.page.locator('#plAdd').click();
  await until(ece, () => document.getElementById('plStat').textContent === 'İstek gönderildi.');
  assert.equal(await ece.page.locator('#plAdd').isVisible(), false);
  const cases = [
    [{ status: 400, message: 'not_found' }, 'Bu oyuncu bulunamadı.'],
    [{ status: 404, body: { code: 'PGRST202', message: 'Could not find the function public.zuvra_player_card' } }, 'Oyuncu profilleri yakında açılacak.'],
    [{ status: 500, message: 'boom' }, 'Profil yüklenemedi. İnternet bağlantını kontrol et.'],
  ];
  for (const [fault, want] of cases) {
    cloud.fault({ target: 'zuvra_player_card', ...fault });
    await ece.page.evaluate(() => openPlayer('CAN7QX88', { name: 'Can', av: 1 }));
    await until(ece, (w) => document.getElementById('plStat').textContent === w, want);
  }
  await ece.close();
});

// The own code, Can's request, Ada with her figures, the request to Mert.
const FRIEND_TEXTS = {
  tr: ['Arkadaş kodun', 'ECE4IK21', 'İstekler', 'Can', 'Kabul', 'Reddet', 'Ada', '940 kupa · bu hafta 3.120', 'Mert', 'İstek gönderildi', 'Geri al'],
  en: ['Your friend code', 'ECE4IK21', 'Requests', 'Can', 'Accept', 'Decline', 'Ada', '940 trophies · this week 3,120', 'Mert', 'Request sent', 'Undo'],
};

test('screenshots of the friends screen in both languages: whole, apart and inside the window', async () => {
  mkdirSync(DIR, { recursive: true });
  for (const lang of ['tr', 'en']) {
    cloud.reset();
    const t = await player('ece', 'ECE4IK21', { lang });
    cloud.seed([
      { username: 'can', name: 'Can', code: 'CAN7QX88', avatar: 1 },
      { username: 'ada', name: 'Ada', code: 'ADA5ZZ99', avatar: 3 },
      { username: 'mert', name: 'Mert', code: 'MRT2WW33', avatar: 5 },
    ]);
    cloud.befriend('can', 'ece', 'request');
    cloud.befriend('ece', 'ada');
    cloud.befriend('ece', 'mert', 'request');
    cloud.account('ada').player.trophies = 940;
    cloud.account('ada').player.week = 3120;
    await openFriends(t);
    await until(t, () => !document.getElementById('frReqs').hidden);
    await assertLayout(t.page, '#frPanel', { texts: FRIEND_TEXTS[lang], what: `the friends screen (${lang})` });
    await t.page.screenshot({ path: join(DIR, `social-friends-${lang}.png`) });
    if (lang === 'en') {
      await t.page.locator('#frList .soc-who').first().click();
      await until(t, () => !document.getElementById('plMore').hidden);
      await assertLayout(t.page, '#playerPage', { texts: ['Ada', 'Friend code: ADA5ZZ99', 'Your friend', 'Trophies', '940'], what: 'the player card' });
      await t.page.screenshot({ path: join(DIR, 'social-card-en.png') });
    }
    await t.close();
  }
});
