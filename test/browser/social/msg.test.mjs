// The messages screen, groups and the message preferences in Chromium against one test back-end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { openPage } from '../../lib/browser.mjs';
import { browserAndCloud, cloudPage } from '../../lib/cloud.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { DIR, until, untilCloud, text, player as socPlayer } from './kit.mjs';
import { assertLayout } from '../../lib/layout.mjs';

let browser;
let cloud;
browserAndCloud((b, c) => { browser = b; cloud = c; });

const PEOPLE = { ece: 'ECE4IK21', can: 'CAN7QX88', ada: 'ADA5ZZ99', mert: 'MRT2WW33' };

function seedPeople() {
  cloud.seed(Object.entries(PEOPLE).map(([u, code], i) => ({ username: u, name: u[0].toUpperCase() + u.slice(1), code, avatar: i })));
}

const player = (name, opts = {}) => socPlayer(browser, cloud, name, opts);

async function openInbox(t) {
  await t.page.locator('#drawerBtn').click();
  await t.page.locator('#msgBtn').click();
  await until(t, () => !document.getElementById('msgPanel').hidden && !document.getElementById('msgIn').hidden);
}
const rowNames = (t, list) => t.page.evaluate((id) => [...document.querySelectorAll(`#${id} .msg-row .soc-name`)].map((e) => e.textContent), list);

test('the inbox: order with pins, last lines, unread counts, long press, clearing up to an id', async () => {
  seedPeople();
  for (const u of ['can', 'ada', 'mert']) cloud.befriend('ece', u);
  const t0 = cloud.now() - 3600e3;
  cloud.chatSay('can', 'ece', 'eski mesaj', { at: t0 });
  for (let i = 0; i < 12; i++) cloud.chatSay('ada', 'ece', `ada ${i}`, { at: t0 + i });
  cloud.chatSay('ece', 'mert', 'benden', { at: t0 + 50 });
  const ece = await player('ece', { storage: { 'zuvrad.chatpin': JSON.stringify(['d:' + cloud.account('can').id]) } });
  await openInbox(ece);
  await until(ece, () => document.querySelectorAll('#msgFriends .msg-row').length === 3);
  // Can is pinned: first, though his message is the oldest. Then by the last message, newest first.
  assert.deepEqual(await rowNames(ece, 'msgFriends'), ['Can', 'Mert', 'Ada']);
  assert.equal(await ece.page.locator('#msgFriends .msg-row .msg-pin').count(), 1);
  assert.match(await ece.page.locator('#msgFriends .msg-row').first().textContent(), /^Can/);
  const lines = await ece.page.evaluate(() => [...document.querySelectorAll('#msgFriends .msg-row')].map((r) => [r.querySelector('.msg-last').textContent, r.querySelector('.msg-n')?.textContent || '']));
  assert.deepEqual(lines, [['eski mesaj', '1'], ['Sen: benden', ''], ['ada 11', '9+']]);
  mkdirSync(DIR, { recursive: true });
  await assertLayout(ece.page, '#msgPanel', { texts: ['Mesajlar', 'Can', 'eski mesaj', 'Sen: benden', 'ada 11', '9+'], what: 'the inbox (tr)' });
  await ece.page.screenshot({ path: join(DIR, 'social-inbox-tr.png') });

  // A long press on Ada opens the sheet and not the conversation.
  const ada = ece.page.locator('#msgFriends .msg-row', { hasText: 'Ada' });
  const box = await ada.boundingBox();
  await ece.page.mouse.move(box.x + 40, box.y + box.height / 2);
  await ece.page.mouse.down();
  await ece.page.waitForTimeout(700);
  await ece.page.mouse.up();
  await until(ece, () => !document.getElementById('msgAct').hidden);
  assert.equal(await ece.page.locator('#msgPanel').isVisible(), true);
  assert.equal(await ece.page.locator('#chatPanel').isVisible(), false);
  assert.equal(await text(ece, '#msgActName'), 'Ada');
  assert.equal(await text(ece, '#msgActPin'), 'Başa sabitle');
  // Clearing asks first, then hides everything up to the last id and marks it read on the server.
  cloud.clearLog();
  await ece.page.locator('#msgActClear').click();
  assert.equal(await text(ece, '#msgActClear'), 'Emin misin? Bu cihazdan silinir');
  await ece.page.locator('#msgActClear').click();
  await until(ece, () => document.getElementById('msgAct').hidden && document.getElementById('note').textContent === 'Sohbet temizlendi.');
  const adaId = cloud.account('ada').id;
  const lastAda = Math.max(...cloud.chatMessages().filter((m) => m.body.startsWith('ada')).map((m) => m.id));
  assert.deepEqual(cloud.requests('chat_history').map((e) => e.body), [{ p_with: adaId, p_after: lastAda, p_limit: 1 }]);
  assert.deepEqual(JSON.parse(await ece.page.evaluate(() => localStorage.getItem('zuvrad.chatclr'))), { [`d:${adaId}`]: lastAda });
  const adaRow = ece.page.locator('#msgFriends .msg-row', { hasText: 'Ada' });
  assert.equal(await adaRow.locator('.msg-last').textContent(), 'Mesaj yaz');
  assert.equal(await adaRow.locator('.msg-n').count(), 0);
  // Opened, the conversation shows nothing of what was cleared; a newer message shows.
  cloud.chatSay('ada', 'ece', 'yeni');
  await adaRow.click();
  await until(ece, () => /yeni/.test(document.getElementById('chatList').textContent));
  assert.equal(await ece.page.locator('#chatList .chat-m').count(), 1);
  // Back in the inbox the row shows the new message again.
  await ece.page.locator('#chatBack').click();
  await until(ece, () => !document.getElementById('msgPanel').hidden && /yeni/.test(document.getElementById('msgFriends').textContent));
  await ece.close();
});

test('a group of three: created with the founder, renamed by the founder only, members the others cannot touch', async () => {
  seedPeople();
  cloud.befriend('ece', 'can');
  cloud.befriend('ece', 'ada');
  cloud.befriend('ece', 'mert');
  const ece = await player('ece');
  await openInbox(ece);
  await until(ece, () => document.querySelectorAll('#msgFriends .msg-row').length === 3);
  await ece.page.locator('#msgGrpBtn').click();
  await until(ece, () => !document.getElementById('grpPanel').hidden && document.querySelectorAll('#grpPick .grp-pick').length === 3);
  assert.equal(await text(ece, '#grpOk'), 'Grubu kur');
  assert.equal(await ece.page.locator('#grpOk').isDisabled(), true);
  await ece.page.locator('#grpPick .grp-pick', { hasText: 'Can' }).click();
  await ece.page.locator('#grpPick .grp-pick', { hasText: 'Ada' }).click();
  assert.equal(await text(ece, '#grpOk'), 'Grubu kur (3 kişi)');
  // No name: refused here.
  await ece.page.locator('#grpOk').click();
  assert.equal(await text(ece, '#grpStat'), 'Grubun adı 1–30 karakter olmalı.');
  assert.equal(cloud.requests('chat_group_create').length, 0);
  await ece.page.locator('#grpName').fill('  Halka Ekibi ');
  await ece.page.locator('#grpOk').click();
  await until(ece, () => !document.getElementById('chatPanel').hidden && document.getElementById('chatName').textContent === 'Halka Ekibi');
  assert.equal(await text(ece, '#chatStatus'), '3 üye');
  const g = cloud.chatGroups()[0];
  assert.deepEqual(cloud.requests('chat_group_create')[0].body, { p_name: 'Halka Ekibi', p_members: [cloud.account('can').id, cloud.account('ada').id] });
  await until(ece, () => /grubu kurdu/.test(document.getElementById('chatList').textContent));
  await ece.page.locator('#chatInput').fill('Hoş geldiniz!');
  await ece.page.locator('#chatSend').click();

  // The founder renames from the members screen.
  await ece.page.locator('#chatMenuBtn').click();
  await ece.page.locator('#chatMembers').click();
  await until(ece, () => !document.getElementById('grpPanel').hidden && document.getElementById('grpMemT').textContent === 'Üyeler (3)');
  assert.equal(await ece.page.locator('#grpSave').isVisible(), true);
  assert.equal(await ece.page.locator('#grpMembers button', { hasText: 'Çıkar' }).count(), 2);
  assert.equal(await text(ece, '#grpPickT'), 'Arkadaşlarını ekle');
  assert.deepEqual(await ece.page.locator('#grpPick .grp-pick').allTextContents(), ['Mert']);
  await ece.page.locator('#grpName').fill('Halkacılar');
  await ece.page.locator('#grpSave').click();
  await until(ece, () => document.getElementById('grpStat').textContent === 'Kaydedildi.');
  assert.equal(cloud.chatGroups()[0].name, 'Halkacılar');
  mkdirSync(DIR, { recursive: true });
  await ece.page.screenshot({ path: join(DIR, 'social-group-tr.png') });
  await ece.page.locator('#grpClose').click();
  await until(ece, () => document.getElementById('chatName').textContent === 'Halkacılar');

  // Can, not the founder: the group reads as his, but without the founder's controls.
  const can = await player('can');
  await openInbox(can);
  await until(can, () => !document.getElementById('msgGroups').hidden);
  assert.match(await text(can, '#msgGroups'), /Halkacılar/);
  assert.match(await text(can, '#msgGroups .msg-last'), /Ece: Hoş geldiniz!|grubun adını/);
  await can.page.locator('#msgGroups .msg-row').click();
  await until(can, () => /Hoş geldiniz!/.test(document.getElementById('chatList').textContent));
  assert.match(await text(can, '#chatList .chat-from'), /Ece/);
  await can.page.locator('#chatMenuBtn').click();
  await can.page.locator('#chatMembers').click();
  await until(can, () => document.getElementById('grpMemT').textContent === 'Üyeler (3)');
  assert.equal(await can.page.locator('#grpSave').isVisible(), false);
  assert.equal(await can.page.locator('#grpName').getAttribute('readonly'), '');
  assert.equal(await can.page.locator('#grpMembers button').count(), 0);
  assert.equal(await can.page.locator('#grpPick').isVisible(), false);
  assert.equal(await can.page.locator('#grpOk').isVisible(), false);
  assert.match(await text(can, '#grpMembers'), /Can \(sen\)/);
  assert.match(await text(can, '#grpMembers'), /EceKurucu/);
  // The server refuses a non-founder anyway.
  const refused = await can.page.evaluate((id) => Bridge.chat('chat_group_rename', { p_group: id, p_name: 'x' }).then(() => 'ok', (e) => e.message), g.id);
  assert.equal(refused, 'not_owner');

  // The founder removes Ada (two presses).
  await ece.page.locator('#chatMenuBtn').click();
  await ece.page.locator('#chatMembers').click();
  await until(ece, () => document.getElementById('grpMemT').textContent === 'Üyeler (3)');
  const rm = ece.page.locator('#grpMembers .row', { hasText: 'Ada' }).locator('button');
  await rm.click();
  assert.equal(await rm.textContent(), 'Emin misin?');
  await rm.click();
  await until(ece, () => document.getElementById('grpMemT').textContent === 'Üyeler (2)');
  assert.deepEqual(await ece.page.locator('#grpPick .grp-pick').allTextContents(), ['Ada', 'Mert']);
  await ece.close();
  await can.close();
});

test('preferences: shown signed in, flipped at once, put back when the call is refused', async () => {
  seedPeople();
  const ece = await player('ece');
  await ece.page.evaluate(() => openSettings());
  await until(ece, () => !document.getElementById('msgPrefs').hidden);
  await untilCloud(() => cloud.requests('chat_prefs_get').some((e) => e.status === 200));
  await ece.page.waitForTimeout(100);
  assert.equal(await ece.page.locator('#setNavMsg').isVisible(), true);
  const read = ece.page.locator('#prefRead');
  assert.equal(await read.getAttribute('aria-pressed'), 'true');
  await read.click();
  await until(ece, () => document.getElementById('prefRead').getAttribute('aria-pressed') === 'false');
  await untilCloud(() => cloud.requests('chat_prefs_set').some((e) => e.status === 200));
  assert.deepEqual(cloud.requests('chat_prefs_set').map((e) => e.body), [{ p_read: false }]);
  // A refused call flips back and says why.
  cloud.fault({ target: 'chat_prefs_set', status: 400, message: 'rate_limited', delay: 3000 });
  const online = ece.page.locator('#prefOnline');
  await online.click();
  assert.equal(await online.getAttribute('aria-pressed'), 'false', 'flipped before the answer');
  await until(ece, () => document.getElementById('prefOnline').getAttribute('aria-pressed') === 'true');
  assert.equal(await text(ece, '#msgPrefStat'), 'Çok hızlı yazıyorsun, biraz bekle.');
  await ece.close();

  // Signed out: no Messages section at all.
  const guest = await openPage(browser, { html: cloudPage(cloud), storage: returningPlayer('tr', { 'zuvrad.seen': '1' }), test: { noTour: true } });
  await guest.page.evaluate(() => openSettings());
  assert.equal(await guest.page.locator('#msgPrefs').isVisible(), false);
  assert.equal(await guest.page.locator('#setNavMsg').isVisible(), false);
  // And the inbox says how to start.
  await guest.page.evaluate(() => Msg.open());
  assert.equal(await text(guest, '#msgOutText'), 'Mesajlaşmak için Google ile giriş yap.');
  await guest.close();
});

test('screenshots of the inbox, a chat and a group in English: whole, apart and inside the window', async () => {
  seedPeople();
  for (const u of ['can', 'ada', 'mert']) cloud.befriend('ece', u);
  cloud.chatSay('can', 'ece', 'Ready for a rematch?');
  cloud.chatSay('ece', 'ada', 'That combo was wild');
  const ece = await player('ece', { lang: 'en' });
  await openInbox(ece);
  await until(ece, () => document.querySelectorAll('#msgFriends .msg-row').length === 3);
  mkdirSync(DIR, { recursive: true });
  await assertLayout(ece.page, '#msgPanel', { texts: ['Messages', '+ New group', 'Can', 'Ready for a rematch?', 'Ada', 'You: That combo was wild', 'Mert'], what: 'the inbox (en)' });
  await ece.page.screenshot({ path: join(DIR, 'social-inbox-en.png') });
  await ece.page.locator('#msgFriends .msg-row', { hasText: 'Can' }).click();
  await until(ece, () => /rematch/.test(document.getElementById('chatList').textContent));
  await ece.page.locator('#chatInput').fill('Always. Bring your best rings!');
  await ece.page.locator('#chatSend').click();
  await until(ece, () => document.querySelectorAll('#chatList .chat-m.mine:not(.sending)').length === 1);
  await assertLayout(ece.page, '#chatPanel', { texts: ['Can', 'Today', 'Ready for a rematch?', 'Always. Bring your best rings!'], what: 'the chat' });
  await ece.page.screenshot({ path: join(DIR, 'social-chat-en.png') });
  await ece.page.locator('#chatBack').click();
  await ece.page.locator('#msgGrpBtn').click();
  await until(ece, () => document.querySelectorAll('#grpPick .grp-pick').length === 3);
  await ece.page.locator('#grpName').fill('Ring Squad');
  await ece.page.locator('#grpPick .grp-pick').first().click();
  await ece.page.locator('#grpPick .grp-pick').nth(1).click();
  await assertLayout(ece.page, '#grpPanel', { texts: ['New group', 'Choose your friends', 'Can', 'Ada', 'Mert', 'Create group (3 people)'], what: 'the new group' });
  await ece.page.screenshot({ path: join(DIR, 'social-group-en.png') });
  assert.equal(await ece.page.locator('#grpName').inputValue(), 'Ring Squad');
  await ece.close();
});
