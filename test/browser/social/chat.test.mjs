// Chat in Chromium: two friends on one test back-end, each page with its own fake clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { browserAndCloud } from '../../lib/cloud.mjs';
import { DIR, until, untilCloud, player as socPlayer } from './kit.mjs';

let browser;
let cloud;
browserAndCloud((b, c) => { browser = b; cloud = c; });

const ids = () => Object.fromEntries(['ece', 'can'].map((n) => [n, cloud.account(n).id]));
const player = (name, code, opts = {}) => socPlayer(browser, cloud, name, { code, clock: { time: Date.now() }, ...opts });

// Two friends, each in the other's conversation.
async function pair(opts = {}) {
  cloud.seed([{ username: 'ece', name: 'Ece', code: 'ECE4IK21' }, { username: 'can', name: 'Can', code: 'CAN7QX88', avatar: 1 }]);
  cloud.befriend('ece', 'can');
  const ece = await player('ece', 'ECE4IK21', opts);
  const can = await player('can', 'CAN7QX88', opts);
  const id = ids();
  await ece.page.evaluate((c) => Chat.open(c), { kind: 'dm', id: id.can, name: 'Can', avatar: 1, code: 'CAN7QX88' });
  await can.page.evaluate((c) => Chat.open(c), { kind: 'dm', id: id.ece, name: 'Ece', avatar: 2, code: 'ECE4IK21' });
  for (const t of [ece, can]) await until(t, () => /İlk mesajı sen yaz|Write the first/.test(document.getElementById('chatList').textContent));
  return { ece, can };
}

const bubbles = (t) => t.page.evaluate(() => [...document.querySelectorAll('#chatList .chat-m')].map((b) => b.querySelector('.chat-b').textContent));
async function say(t, text) {
  await t.page.locator('#chatInput').fill(text);
  await t.page.locator('#chatSend').click();
}
// One poll of the other side: the clock moves on by the poll interval.
const poll = (t) => t.page.clock.runFor(2500);

test('both ways within one poll, edits inside the window only, a withdrawal seen at the next poll', async () => {
  const { ece, can } = await pair();
  await say(ece, 'Selam Can!');
  await until(ece, () => document.querySelectorAll('#chatList .chat-m.mine:not(.sending)').length === 1);
  assert.equal(await ece.page.evaluate(() => document.activeElement.id), 'chatInput', 'the send button leaves the focus in the input');
  await poll(can);
  await until(can, () => /Selam Can!/.test(document.getElementById('chatList').textContent));
  await say(can, 'Selam Ece');
  await until(can, () => document.querySelectorAll('#chatList .chat-m.mine:not(.sending)').length === 1);
  await poll(ece);
  await until(ece, () => /Selam Ece/.test(document.getElementById('chatList').textContent));
  assert.deepEqual(await bubbles(ece), ['Selam Can!', 'Selam Ece']);
  // Can's poll read Ece's message: Ece sees "Görüldü" after her last own message.
  await poll(ece);
  await until(ece, () => !!document.querySelector('#chatList .chat-seen'));

  // 14 minutes on, both clocks: "Düzenle" is still offered.
  const mine = ece.page.locator('#chatList .chat-m.mine');
  cloud.setClock({ skew: 14 * 60e3 });
  await ece.page.clock.fastForward(14 * 60e3);
  await mine.click();
  assert.deepEqual(await ece.page.locator('.chat-bar.mine button').allTextContents(), ['Düzenle', 'Geri al']);
  await ece.page.locator('.chat-bar.mine button', { hasText: 'Düzenle' }).click();
  assert.equal(await ece.page.locator('#chatEditBar').isVisible(), true);
  assert.equal(await ece.page.locator('#chatInput').inputValue(), 'Selam Can!');
  await ece.page.locator('#chatInput').fill('Selam Can :)');
  await ece.page.locator('#chatInput').press('Enter');
  await until(ece, () => document.getElementById('chatEditBar').hidden);
  assert.match(await mine.textContent(), /Selam Can :\)düzenlendi/);
  await poll(can);
  await until(can, () => /Selam Can :\)/.test(document.getElementById('chatList').textContent));

  // An edit begun inside the window but saved after it: the server refuses, the edit ends.
  await mine.click();
  await ece.page.locator('.chat-bar.mine button', { hasText: 'Düzenle' }).click();
  cloud.setClock({ skew: 16 * 60e3 });
  await ece.page.clock.fastForward(2 * 60e3);
  await ece.page.locator('#chatInput').fill('çok geç');
  await ece.page.locator('#chatSend').click();
  await until(ece, () => document.getElementById('note').textContent === 'Mesaj yalnızca gönderdikten sonraki 15 dakika içinde düzenlenebilir.');
  assert.equal(await ece.page.locator('#chatEditBar').isVisible(), false);
  // At 16 minutes only "Geri al" is offered; it asks first, then withdraws.
  await mine.click();
  const bar = ece.page.locator('.chat-bar.mine button');
  assert.deepEqual(await bar.allTextContents(), ['Geri al']);
  await bar.click();
  assert.equal(await bar.textContent(), 'Herkesten geri alınsın mı?');
  await bar.click();
  await until(ece, () => document.querySelectorAll('#chatList .chat-m.mine').length === 0);
  assert.equal(cloud.chatMessages().find((m) => m.body === '' && m.deleted).deleted, true);
  await poll(can);
  await until(can, () => !/Selam Can/.test(document.getElementById('chatList').textContent));
  assert.deepEqual(await bubbles(can), ['Selam Ece']);
  await ece.close();
  await can.close();
});

test('refused sends: the failed bubble goes after 4 s, the text comes back only when worth retrying', async () => {
  const { ece, can } = await pair();
  await can.close();
  const cases = [
    [{ message: 'rate_limited' }, 'Çok hızlı yazıyorsun, biraz bekle.', ''],
    // No answer at all: the request's time-out fails it as the network would.
    [{ hang: true }, 'İşlem yapılamadı. İnternet bağlantını kontrol et.', 'tekrar'],
  ];
  for (const [fault, toast, back] of cases) {
    cloud.fault({ target: 'chat_send', ...(fault.hang ? {} : { status: 400 }), ...fault });
    await say(ece, 'tekrar');
    if (fault.hang) {
      await until(ece, () => !!document.querySelector('#chatList .chat-m.sending'));
      await ece.page.clock.runFor(20000);
    }
    await until(ece, () => !!document.querySelector('#chatList .chat-m.failed')).catch(async (e) => {
      throw new Error(`${JSON.stringify(fault)}: ${await ece.page.evaluate(() => document.getElementById('chatList').innerHTML + JSON.stringify(chatUi) + chatBusy)} ${JSON.stringify(cloud.requests().slice(-4).map((r) => [r.path, r.status]))}`);
    });
    assert.equal(await ece.page.locator('#note').textContent(), toast);
    assert.equal(await ece.page.locator('#chatInput').inputValue(), back);
    assert.match(await ece.page.locator('#chatList .chat-m.failed').textContent(), /Gönderilemedi/);
    await ece.page.clock.runFor(4000);
    await until(ece, () => !document.querySelector('#chatList .chat-m.failed'));
    await ece.page.locator('#chatInput').fill('');
  }
  // Over 300 characters is refused before any request.
  cloud.clearLog();
  await ece.page.evaluate(() => { document.getElementById('chatInput').value = 'a'.repeat(301); });
  await ece.page.locator('#chatSend').click();
  assert.equal(await ece.page.locator('#note').textContent(), 'Mesaj en fazla 300 karakter olabilir.');
  assert.equal(cloud.requests('chat_send').length, 0);
  // No longer friends: the conversation is gone, the input hides.
  cloud.fault({ target: 'chat_send', status: 400, message: 'not_friend' });
  await ece.page.evaluate(() => { document.getElementById('chatInput').value = 'hâlâ orada mısın'; });
  await ece.page.locator('#chatSend').click();
  await until(ece, () => document.getElementById('chatNote').textContent === 'Bu kişiyle artık arkadaş değilsiniz.');
  assert.equal(await ece.page.locator('#chatForm').isVisible(), false);
  await ece.close();
});

test('a hostile body shows as text with exactly one puzzle button, which opens the puzzle', async () => {
  const { ece, can } = await pair();
  const code = await can.page.evaluate(() => Puz.encode(Puz.daily()));
  const body = `<img src=x onerror="window.__owned=1"><b>kalın</b> https://zuvra.example/?puz=${code} dene!`;
  await say(can, body);
  await until(can, () => document.querySelectorAll('#chatList .chat-m.mine:not(.sending)').length === 1);
  await poll(ece);
  await until(ece, () => !!document.querySelector('#chatList .chat-m.theirs'));
  const b = ece.page.locator('#chatList .chat-m.theirs .chat-b');
  assert.equal(await b.locator('img, b, a').count(), 0, 'nothing of the body is markup');
  assert.equal(await b.locator('button').count(), 1);
  assert.equal(await b.textContent(), '<img src=x onerror="window.__owned=1"><b>kalın</b> Bulmacayı aç dene!');
  assert.equal(await ece.page.evaluate(() => window.__owned), undefined);
  mkdirSync(DIR, { recursive: true });
  await ece.page.screenshot({ path: join(DIR, 'social-chat-tr.png') });
  await b.locator('button').click();
  await until(ece, () => Puz.cmode === 'play' && document.getElementById('chatPanel').hidden);
  await ece.close();
  await can.close();
});

test('typing, presence, blocking and reporting', async () => {
  const { ece, can } = await pair();
  const id = ids();
  // Can types: one signal however many keys, and Ece's next poll shows the dots.
  cloud.clearLog();
  // The page's time stands still while the keys go in, however slow the machine.
  await can.page.clock.pauseAt(await can.page.evaluate(() => Date.now() + 1000));
  await can.page.locator('#chatInput').pressSequentially('yazıyor');
  await can.page.clock.resume();
  // The signal is a request in flight when the keys are in: its answer means the back-end has it.
  await until(can, () => chatUi.pingAt > 0 && chatUi.pingP === null);
  assert.equal(cloud.requests('chat_ping').filter((e) => e.body.p_to).length, 1);
  await poll(ece);
  await until(ece, () => document.querySelector('#chatList .chat-typing')?.textContent === '…');
  assert.equal(await ece.page.locator('#chatStatus').textContent(), 'çevrimiçi');
  await can.page.locator('#chatInput').fill('');
  // A report from Ece on Can's message.
  await say(can, 'spam spam');
  await until(can, () => document.querySelectorAll('#chatList .chat-m.mine:not(.sending)').length === 1);
  await poll(ece);
  await until(ece, () => !!document.querySelector('#chatList .chat-m.theirs'));
  await ece.page.locator('#chatList .chat-m.theirs').click();
  await ece.page.locator('.chat-bar.theirs button', { hasText: 'Spam' }).click();
  await until(ece, () => /Şikâyetin alındı/.test(document.getElementById('chatNote').textContent));
  assert.deepEqual(cloud.chatReports().map((r) => [r.by, r.reason]), [[id.ece, 'spam']]);
  // Blocking from the menu: the input hides, Can's side says so at its next poll.
  await ece.page.locator('#chatMenuBtn').click();
  await ece.page.locator('#chatBlock').click();
  await until(ece, () => document.getElementById('note').textContent === 'Can engellendi.');
  assert.equal(await ece.page.locator('#chatNote').textContent(), 'Bu kişiyi engelledin. Mesaj gönderemez, sen de ona yazamazsın.');
  assert.equal(await ece.page.locator('#chatForm').isVisible(), false);
  await poll(can);
  await until(can, () => document.getElementById('chatNote').textContent === 'Bu sohbette mesaj gönderilemiyor.');
  assert.equal(await can.page.locator('#chatForm').isVisible(), false);
  await ece.page.locator('#chatMenuBtn').click();
  assert.equal(await ece.page.locator('#chatBlock').textContent(), 'Engeli kaldır');
  // A press outside closes the menu.
  await ece.page.mouse.click(200, 400);
  assert.equal(await ece.page.locator('#chatMenu').isVisible(), false);
  // "Profili gör" opens the friend's card.
  await ece.page.locator('#chatMenuBtn').click();
  await ece.page.locator('#chatProfile').click();
  await until(ece, () => !document.getElementById('playerPage').hidden && document.getElementById('plName').textContent === 'Can');
  await ece.close();
  await can.close();
});

test('histories of 1,000 and 5,000 messages: one page of 40 drawn, polls go on, and the page still answers', async () => {
  cloud.seed([{ username: 'ece', name: 'Ece', code: 'ECE4IK21' }, { username: 'can', name: 'Can', code: 'CAN7QX88', avatar: 1 }]);
  cloud.befriend('ece', 'can');
  const ece = await player('ece', 'ECE4IK21');
  const conv = { kind: 'dm', id: ids().can, name: 'Can', avatar: 1, code: 'CAN7QX88' };
  const drawn = () => ece.page.evaluate(() => [...document.querySelectorAll('#chatList .chat-m')].map((b) => [Number(b.dataset.id), b.querySelector('.chat-b').textContent.length]));
  const at = new Date().toISOString();
  for (const n of [1000, 5000]) {
    const messages = Array.from({ length: n }, (_, i) => ({ id: 1000 + i, body: `m${i} ${'x'.repeat(2000)}`, mine: i % 3 === 0, at, kind: 'msg', edited: false, deleted: false }));
    cloud.fault({ target: 'chat_history', times: 1000, status: 200, body: { messages, changed: [], now: at, typing: false, blocked_me: false, blocked_by_me: false, their_read: 0, seen_at: null } });
    await ece.page.evaluate((c) => { Chat.forget(`d:${c.id}`); Chat.open(c); }, conv);
    await until(ece, () => document.querySelectorAll('#chatList .chat-m').length > 0);
    // Three more polls bring the same answer again.
    for (let k = 0; k < 3; k++) await ece.page.clock.runFor(2500);
    await untilCloud(() => cloud.requests('chat_history').filter((e) => e.status === 200).length >= 4);
    const list = await drawn();
    assert.deepEqual(list.map(([id]) => id), Array.from({ length: 40 }, (_, i) => 1000 + n - 40 + i), `${n}: the newest page only`);
    assert.ok(list.every(([, len]) => len <= 300), 'bodies cut to a message\'s 300 characters');
    assert.equal(await ece.page.evaluate(() => 6 * 7), 42);
    mkdirSync(DIR, { recursive: true });
    await ece.page.screenshot({ path: join(DIR, `chat-history-${n}.png`) });
    cloud.clearFaults();
    cloud.clearLog();
  }
  // Pressing keys and buttons still works: a message goes out and shows.
  await ece.page.locator('#chatInput').fill('Hâlâ buradayım');
  await ece.page.locator('#chatSend').click();
  await until(ece, () => [...document.querySelectorAll('#chatList .chat-m.mine:not(.sending)')].some((b) => b.textContent.includes('Hâlâ buradayım')));
  await ece.close();
});

test('the unread dot follows the back-end total', async () => {
  cloud.seed([{ username: 'ece', name: 'Ece', code: 'ECE4IK21' }, { username: 'can', name: 'Can', code: 'CAN7QX88' }]);
  cloud.befriend('ece', 'can');
  const ece = await player('ece', 'ECE4IK21');
  await untilCloud(() => cloud.requests('chat_ping').some((e) => e.status === 200));
  assert.equal(await ece.page.locator('#chatDot').isHidden(), true);
  assert.deepEqual(cloud.requests('chat_ping').map((e) => JSON.stringify(e.body)).filter((b) => b !== '{}'), [], 'the total asks with no arguments');
  cloud.chatSay('can', 'ece', 'hey');
  await ece.page.clock.runFor(30000);
  await until(ece, () => !document.getElementById('chatDot').hidden);
  await ece.page.evaluate(() => openMenu());
  await until(ece, () => !document.getElementById('chatDot').hidden);
  await ece.close();
});

test('a chat background: a photo for this chat or for all, refused when not a picture, and removed', async () => {
  cloud.seed([{ username: 'ece', name: 'Ece', code: 'ECE4IK21' }, { username: 'can', name: 'Can', code: 'CAN7QX88', avatar: 1 }]);
  cloud.befriend('ece', 'can');
  const t = await player('ece', 'ECE4IK21');
  await t.page.evaluate((c) => Chat.open(c), { kind: 'dm', id: cloud.account('can').id, name: 'Can', avatar: 1, code: 'CAN7QX88' });
  await until(t, () => /İlk mesajı sen yaz/.test(document.getElementById('chatList').textContent));
  const photo = await t.page.screenshot({ type: 'png' });
  const bg = () => t.page.evaluate(() => {
    const own = Object.keys(localStorage).filter((k) => k.startsWith('zuvrad.chatbg.'));
    const el = document.getElementById('chatBg');
    return { keys: own.sort(), on: el.classList.contains('on'), jpeg: /^url\("data:image\/jpeg;base64,/.test(el.style.backgroundImage) };
  });
  const choose = async (item, file) => {
    await t.page.locator('#chatMenuBtn').click();
    await t.page.locator('#chatBgBtn').click();
    const [chooser] = await Promise.all([t.page.waitForEvent('filechooser'), t.page.locator(item).click()]);
    await chooser.setFiles(file);
  };
  const toast = () => t.page.locator('#note').textContent();

  await choose('#chatBgOne', { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('not a picture') });
  await until(t, () => document.getElementById('note').textContent === 'Bu dosya bir resim değil.');
  assert.deepEqual(await bg(), { keys: [], on: false, jpeg: false });

  await choose('#chatBgOne', { name: 'deniz.png', mimeType: 'image/png', buffer: photo });
  await until(t, () => document.getElementById('note').textContent === 'Arka plan değişti.');
  const one = await bg();
  assert.equal(one.keys.length, 1);
  assert.notEqual(one.keys[0], 'zuvrad.chatbg.all');
  assert.deepEqual([one.on, one.jpeg], [true, true], 'a JPEG of at most 1080 px stands behind the messages');
  assert.ok(await t.page.evaluate(() => new Promise((ok) => {
    const img = new Image();
    img.onload = () => ok(Math.max(img.width, img.height) <= 1080 && img.width > 0);
    img.onerror = () => ok(false);
    img.src = document.getElementById('chatBg').style.backgroundImage.slice(5, -2);
  })));

  // One for all chats replaces the chat's own.
  await choose('#chatBgAll', { name: 'deniz.png', mimeType: 'image/png', buffer: photo });
  await until(t, () => document.getElementById('note').textContent === 'Arka plan değişti.' && !!localStorage.getItem('zuvrad.chatbg.all'));
  assert.deepEqual(await bg(), { keys: ['zuvrad.chatbg.all'], on: true, jpeg: true });

  await t.page.locator('#chatMenuBtn').click();
  await t.page.locator('#chatBgBtn').click();
  await t.page.locator('#chatBgDel').click();
  assert.equal(await toast(), 'Arka plan kaldırıldı.');
  assert.deepEqual(await bg(), { keys: [], on: false, jpeg: false });
  await t.close();
});

