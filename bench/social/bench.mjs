// Chat bookkeeping speed, on the page's own DOM-free social files in a node:vm context.
import { loadPage, makeStorage } from '../../test/lib/page-vm.mjs';

const FILES = ['page/screens/base/dom.js', 'page/host/hooks.js', 'page/cloud/answers.js', 'page/cloud/bridge.js', 'page/puzzles/codes.js',
  'page/social/friends-core.js', 'page/social/kit.js', 'page/social/chat-core.js', 'page/social/msg-core.js'];
const PAGES = Number(process.env.PAGES || 25);
const p = loadPage({ scripts: ['settings'], files: FILES, storage: makeStorage(), globals: { __t: (s) => s, LOC: 'tr-TR' } });

const msgs = (from, n) => Array.from({ length: n }, (_, i) => ({ id: from + i, body: `mesaj ${from + i} biraz daha uzun bir metin`, mine: i % 3 === 0, at: 1.78e12 + (from + i) * 1000, kind: 'msg' }));
function time(label, runs, fn) {
  fn();
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < runs; i++) fn();
  const us = Number(process.hrtime.bigint() - t0) / 1e3 / runs;
  console.log(`${label.padEnd(52)} ${us.toFixed(1).padStart(9)} µs`);
}

p.context.PAGE = msgs;
// Older pages of 40 folded into one conversation until it holds PAGES × 40 messages.
time(`older pages: ${PAGES} × 40 into one conversation`, 5, () => p.run(`{
  const st = chatState({kind: 'dm', id: 'u'});
  chatMerge(st, {messages: PAGE(100000, 40), now: 'n'}, false);
  for (let k = 1; k < ${PAGES}; k++) chatMerge(st, {messages: PAGE(100000 - 40 * k, 40)}, true);
  globalThis.BIG = st;
}`));
console.log(`  messages listed: ${p.run('BIG.list.length')}`);
time(`one poll (2 new, 2 changed) on ${PAGES * 40} messages`, 200, () => p.run(`chatMerge(BIG, {messages: PAGE(BIG.hi + 1, 2), changed: [{id: BIG.lo + 5, body: 'x', edited: true}, {id: BIG.lo + 9, body: 'y', edited: true}], now: 'n'}, false)`));
time('cache entry (last 60)', 200, () => p.run('chatCacheEntry(BIG)'));
const z2 = `Z2${'0123456789ABCDEFGHJKMNPQRSTVWXYZ'.repeat(18)}`.slice(0, 600);
p.context.BODY = `bak https://zuvra.example/?puz=${z2} <b>şu</b> ${'a'.repeat(30)}`.slice(0, 300);
p.context.PLAIN = 'selam! '.repeat(42);
time('body with a share link to markup (300 chars)', 2000, () => p.run('chatBodyHTML(BODY)'));
time('plain body to markup (300 chars)', 2000, () => p.run('chatBodyHTML(PLAIN)'));
p.context.INBOX = { friends: Array.from({ length: 200 }, (_, i) => ({ id: `f${i}`, name: `Oyuncu ${i}`, last_id: (i * 7919) % 1000, last_body: 'selam', unread: i % 4 })), groups: [] };
time('inbox of 200 friends read and ordered', 200, () => p.run('msgInbox(INBOX)'));
