// Chat bookkeeping without a browser: merging history answers, cleared marks and pins, puzzle codes
// in bodies, error texts and the status and typing lines.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { turkish } from '../cloud/client-kit.mjs';

const FILES = ['page/screens/base/dom.js', 'page/host/hooks.js', 'page/cloud/answers.js', 'page/cloud/bridge.js', 'page/puzzles/codes.js', 'page/social/friends-core.js', 'page/social/kit.js', 'page/social/chat-core.js'];

function chatPage(storage = {}) {
  return loadPage({ scripts: ['settings'], files: FILES, storage: makeStorage(storage), globals: { __t: turkish, LOC: 'tr-TR' } });
}

const msg = (id, extra = {}) => ({ id, body: `m${id}`, mine: false, at: '2026-06-20T10:00:00Z', kind: 'msg', ...extra });

test('merging: cleared marks, changed entries, withdrawals, duplicates and the order of temporary messages', () => {
  const p = chatPage({ 'zuvrad.chatclr': JSON.stringify({ 'd:u2': 120 }) });
  p.run("var st = chatState({kind: 'dm', id: 'u2', name: 'Can'})");
  const first = Array.from({ length: 8 }, (_, i) => msg(118 + i));
  p.run(`chatMerge(st, ${JSON.stringify({ messages: first, now: 'N1', their_read: '123', seen_at: '2026-06-20T09:59:00Z', typing: true })}, false)`);
  assert.deepEqual(p.json('st.list.map((m) => m.id)'), [121, 122, 123, 124, 125], 'at or below the cleared mark stays hidden');
  assert.deepEqual(p.json('[st.hi, st.lo, st.read, st.now, st.typing, st.loaded]'), [125, 121, 123, 'N1', true, true]);
  // A temporary own message sorts after every real one, whatever its number.
  p.run("st.list.push({id: -1, body: 'tmp', mine: true, kind: 'msg'}, {id: -2, body: 'tmp2', mine: true, kind: 'msg'})");
  p.run(`chatMerge(st, ${JSON.stringify({
    messages: [msg(126), msg(124, { body: 'again', edited: true }), msg(127, { deleted: true })],
    changed: [{ id: 122, body: 'fixed', edited: true }, { id: 123, deleted: true }, { id: 999, body: 'unknown' }],
    now: 'N2', typing: false,
  })}, false)`);
  assert.deepEqual(p.json('st.list.map((m) => [m.id, m.body, m.edited])'), [
    [121, 'm121', false], [122, 'fixed', true], [124, 'again', true], [125, 'm125', false], [126, 'm126', false],
    [-1, 'tmp', false], [-2, 'tmp2', false],
  ].map(([id, body, edited]) => (id < 0 ? [id, body, null] : [id, body, edited])));
  assert.deepEqual(p.json('[st.hi, st.now]'), [126, 'N2']);
  // An older page moves the lowest id and leaves `now` and typing alone.
  p.run(`chatMerge(st, ${JSON.stringify({ messages: [msg(90), msg(91)], now: 'OLD', typing: true })}, true)`);
  assert.deepEqual(p.json('[st.lo, st.now, st.typing]'), [121, 'N2', false], 'ids at or below the mark never lower the page');
  p.run("st.key = 'd:u3'; st.lo = 121");
  p.run(`chatMerge(st, ${JSON.stringify({ messages: [msg(90), msg(91)] })}, true)`);
  assert.equal(p.run('st.lo'), 90);
  // The cache keeps the real messages only, and a reopened conversation starts from it.
  p.run('var again = chatFromCache(chatState({kind: "dm", id: "u2"}), chatCacheEntry(st))');
  assert.deepEqual(p.json('[again.loaded, again.lo, again.hi, again.list.some((m) => m.id < 0)]'), [true, 90, 126, false]);
});

test('an answer far longer than a page: one page of 40 next to what is held, texts cut to their fields', () => {
  const p = chatPage();
  const ids = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => msg(from + i));
  const held = () => p.json('st.list.map((m) => m.id)');
  const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
  p.run("var st = chatState({kind: 'dm', id: 'u2', name: 'Can'})");
  // A first load of 5,000: the newest page.
  const body = 'x'.repeat(1 << 20);
  p.run(`chatMerge(st, ${JSON.stringify({ messages: [...ids(1, 4999), msg(5000, { body })], now: 'N1'.repeat(100) })}, false)`);
  assert.deepEqual(held(), range(4961, 5000));
  assert.equal(p.run('st.list[39].body.length'), 300, 'a body is cut to the 300 characters a message has');
  assert.equal(p.run('st.now'), null, 'a server time of 200 characters is no time');
  // Older pages: the 40 just below the lowest held, however many came.
  p.run(`chatMerge(st, ${JSON.stringify({ messages: ids(1, 4960) })}, true)`);
  assert.deepEqual(held(), range(4921, 5000));
  // Newer loads: the 40 just above the highest held; ids at or below it that are not held are
  // not news, and the next load goes on from there.
  p.run(`chatMerge(st, ${JSON.stringify({ messages: [...ids(1, 4920), ...ids(5001, 6000)], now: 'N2' })}, false)`);
  assert.deepEqual(held(), range(4921, 5040));
  assert.deepEqual(p.json('[st.hi, st.lo, st.now]'), [5040, 4921, 'N2']);
  // Changes touch held messages only, however many name others.
  const changed = [...Array.from({ length: 5000 }, (_, i) => ({ id: 10000 + i, body: 'elsewhere', edited: true })), { id: 5040, body: 'fixed', edited: true }];
  p.run(`chatMerge(st, ${JSON.stringify({ messages: [], changed })}, false)`);
  assert.deepEqual(p.json('[st.list.length, st.list[st.list.length - 1].body]'), [120, 'fixed']);
  // The cache keeps the last 60.
  assert.deepEqual(p.json('chatCacheEntry(st).list.map((m) => m.id)'), range(4981, 5040));
  // A group's typing list: at most the 20 members a group has, names cut to 16 characters.
  p.run("var g = chatState({kind: 'group', id: 'g1', name: 'Ekip', members: 3})");
  p.run(`chatMerge(g, ${JSON.stringify({ messages: [], typing: Array.from({ length: 1000 }, (_, i) => `Oyuncu-${i}-${'y'.repeat(1000)}`) })}, false)`);
  assert.deepEqual(p.json('[g.typing.length, g.typing[0]]'), [20, 'Oyuncu-0-yyyyyyy']);
});

test('groups: typing names, and the typing line for one, several and nobody', () => {
  const p = chatPage();
  p.run("var g = chatState({kind: 'group', id: 'g1', name: 'Ekip', members: 3})");
  p.run(`chatMerge(g, ${JSON.stringify({ messages: [msg(5, { sid: 'u1', sname: 'Ada' })], typing: ['Ada', 7, 'Can'] })}, false)`);
  assert.deepEqual(p.json('g.typing'), ['Ada', '7', 'Can']);
  assert.equal(p.run('chatTypingText(g)'), '3 kişi yazıyor');
  p.run("g.typing = ['Ada']");
  assert.equal(p.run('chatTypingText(g)'), 'Ada yazıyor');
  p.run('g.typing = []');
  assert.equal(p.run('chatTypingText(g)'), '');
  p.run("var d = chatState({kind: 'dm', id: 'u2'}); d.typing = true");
  assert.equal(p.run('chatTypingText(d)'), '…');
  p.run('d.blockedMe = true');
  assert.equal(p.run('chatTypingText(d)'), '', 'nobody types across a block');
  assert.equal(p.run('chatStatus(g).text'), '3 üye');
});

test('the status line: online under 75 s, then the last-seen time today or on its day', () => {
  const p = chatPage();
  const now = new Date(2026, 5, 20, 15, 30).getTime();
  p.run("var d = chatState({kind: 'dm', id: 'u2'})");
  const cases = [
    [now - 60e3, 'çevrimiçi', true],
    [now - 80e3, 'son görülme 15:28', false],
    [new Date(2026, 5, 18, 9, 5).getTime(), 'son görülme 18 Haz 09:05', false],
  ];
  for (const [seen, text, on] of cases) {
    p.run(`d.seen = ${seen}`);
    assert.deepEqual(p.json(`chatStatus(d, ${now})`), { text, on }, text);
  }
  p.run('d.blockedByMe = true');
  assert.equal(p.run(`chatStatus(d, ${now}).text`), '');
});

test('the edit window: a quarter of an hour from the message time, own real messages only', () => {
  const p = chatPage();
  const at = Date.UTC(2026, 5, 20, 12);
  const cases = [
    [{ id: 5, mine: true, at }, 14 * 60e3, true],
    [{ id: 5, mine: true, at }, 16 * 60e3, false],
    [{ id: 5, mine: false, at }, 60e3, false],
    [{ id: -1, mine: true, at }, 60e3, false],
    [{ id: 5, mine: true, at: NaN }, 60e3, false],
  ];
  for (const [m, age, want] of cases) assert.equal(p.run(`chatCanEdit(${JSON.stringify(m).replace('null', 'NaN')}, ${at + age})`), want, JSON.stringify([m, age]));
});

test('puzzle codes become one button each; everything else is escaped text and never a link', () => {
  const p = chatPage();
  const z2 = `Z2${'0123456789ABCDEFGHJK'.repeat(2)}`;
  const z1 = `Z1${'Ab_-9'.repeat(6)}`;
  const cases = [
    [`bak: https://zuvra.example/?x=1&puz=${z2} <img src=x onerror=alert(1)>`, [z2], /^bak: <button[^>]*>Bulmacayı aç<\/button> &lt;img src=x onerror=alert\(1\)&gt;$/],
    [`${z1}`, [z1], /^<button/],
    [`x${z2}`, [], /^x/], // not a whole word
    [`${z2}x-`, [], /^Z2/], // runs on
    [`Z2${'A'.repeat(19)}`, [], /^Z2A+$/], // too short
    ['<a href="https://evil.example">tık</a>', [], /^&lt;a href=&quot;https:\/\/evil\.example&quot;&gt;tık&lt;\/a&gt;$/],
    [`"${z2}" ve '${z1}'`, [z2, z1], /^&quot;<button.*&#39;$/],
  ];
  for (const [body, codes, shape] of cases) {
    const html = p.run(`chatBodyHTML(${JSON.stringify(body)})`);
    assert.deepEqual([...html.matchAll(/data-puz="([^"]*)"/g)].map((m) => m[1]), codes, body);
    assert.match(html, shape, body);
    assert.ok(!/<a[\s>]/.test(html), `no link in ${html}`);
    assert.equal(html.replace(/<button type="button" class="chat-puz" data-puz="[\w-]+">Bulmacayı aç<\/button>/g, '').includes('<'), false, `only the buttons are markup: ${html}`);
  }
});

test('pins and cleared marks live on the device, capped and never lowered', () => {
  const p = chatPage({ 'zuvrad.chatpin': 'not json' });
  assert.deepEqual(p.json('ChatLocal.pins()'), []);
  assert.equal(p.run("ChatLocal.togglePin('d:a')"), true);
  assert.equal(p.run("ChatLocal.togglePin('g:b')"), true);
  assert.deepEqual(p.json('ChatLocal.pins()'), ['g:b', 'd:a'], 'newest first');
  assert.equal(p.run("ChatLocal.togglePin('d:a')"), false);
  for (let i = 0; i < 55; i++) p.run(`ChatLocal.togglePin('d:${i}')`);
  assert.equal(p.run('ChatLocal.pins().length'), 50);
  assert.equal(p.run("ChatLocal.pinned('d:54')"), true);
  assert.equal(p.run("ChatLocal.pinned('g:b')"), false, 'the oldest pins fall off');
  p.run("ChatLocal.setClr('d:a', 120); ChatLocal.setClr('d:a', 90)");
  assert.equal(p.run("ChatLocal.clr('d:a')"), 120);
  p.storage.setItem('zuvrad.chatclr', '[1,2]');
  assert.equal(p.run("ChatLocal.clr('d:a')"), 0);
});

test('error texts: the first code the message holds, a missing function, else the network line', () => {
  const p = chatPage();
  const cases = [
    [{ message: 'P0001: rate_limited' }, 'Çok hızlı yazıyorsun, biraz bekle.'],
    [{ message: 'blocked not_friend' }, 'Bu kişiyle artık arkadaş değilsiniz.'],
    [{ message: 'Could not find the function public.chat_inbox', status: 404 }, 'Mesajlar henüz açılmadı. Lütfen daha sonra tekrar dene.'],
    [{ message: 'HTTP 500', status: 500 }, 'İşlem yapılamadı. İnternet bağlantını kontrol et.'],
    [{ message: 'network' }, 'İşlem yapılamadı. İnternet bağlantını kontrol et.'],
  ];
  for (const [e, want] of cases) assert.equal(p.run(`chatErr(Object.assign(new Error(${JSON.stringify(e.message)}), ${JSON.stringify(e)}))`), want, e.message);
});
