// The inbox's bookkeeping without a browser: order with pins, cleared marks, last-message texts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { turkish } from '../cloud/client-kit.mjs';

const FILES = ['page/screens/base/dom.js', 'page/host/hooks.js', 'page/cloud/answers.js', 'page/cloud/bridge.js', 'page/social/friends-core.js', 'page/social/kit.js', 'page/social/chat-core.js', 'page/social/msg-core.js'];
const page = (storage = {}) => loadPage({ scripts: ['settings'], files: FILES, storage: makeStorage(storage), globals: { __t: turkish, LOC: 'tr-TR' } });

test('order: pinned first, then the newest last message; cleared rows lose their last line and count', () => {
  const p = page({ 'zuvrad.chatpin': JSON.stringify(['d:old']), 'zuvrad.chatclr': JSON.stringify({ 'd:cleared': 50 }) });
  const inbox = {
    groups: [{ id: 'g1', name: 'A', members: '3', last_id: 7, last_kind: 'event', last_body: 'Ece grubu kurdu.' }, { id: 'g2', name: 'B', last_id: 9, last_name: 'Can', last_body: 'hey' }],
    friends: [
      { id: 'new', name: 'Yeni', last_id: 80, last_body: 'son', unread: 12 },
      { id: 'old', name: 'Eski', last_id: 3, last_body: 'ilk', last_mine: true },
      { id: 'cleared', name: 'Temiz', last_id: 50, last_body: 'gizli', unread: 4 },
      { id: 'none', name: 'Yok', blocked: true },
      { name: 'no id' }, null,
      { id: 'later', name: 'Sonra', last_id: 51, last_deleted: true, last_body: '' },
    ],
  };
  p.run(`var ib = msgInbox(${JSON.stringify(inbox)})`);
  assert.deepEqual(p.json('ib.friends.map((e) => e.id)'), ['old', 'new', 'later', 'cleared', 'none']);
  assert.deepEqual(p.json('ib.groups.map((e) => e.id)'), ['g2', 'g1']);
  assert.deepEqual(p.json('ib.friends.map((e) => [msgLastText(e), msgUnreadText(e.unread)])'), [
    ['Sen: ilk', '0'], ['son', '9+'], ['mesaj geri alındı', '0'], ['', '0'], ['', '0'],
  ]);
  assert.deepEqual(p.json('ib.groups.map(msgLastText)'), ['Can: hey', 'Ece grubu kurdu.']);
  assert.equal(p.run('ib.groups[1].members'), 3);
  assert.deepEqual(p.json("msgConv(ib.friends[0])"), { kind: 'dm', id: 'old', name: 'Eski', avatar: 0, thumb: '', code: '' });
});

test('online: a friend seen under 75 s ago and not blocked', () => {
  const p = page();
  const now = Date.UTC(2026, 5, 20, 12);
  const cases = [[60e3, false, true], [80e3, false, false], [10e3, true, false]];
  for (const [age, blocked, want] of cases) {
    const e = { kind: 'dm', seen: now - age, blocked };
    assert.equal(p.run(`msgOnline(${JSON.stringify(e)}, ${now})`), want, JSON.stringify(e));
  }
});

test('an inbox or a group far beyond a screen: 200 rows a list, 20 members, names and bodies cut', () => {
  const p = loadPage({ scripts: ['settings'], files: [...FILES, 'page/social/msg.js'], storage: makeStorage(), globals: { __t: turkish, LOC: 'tr-TR' } });
  const many = (n, f) => Array.from({ length: n }, (_, i) => f(i));
  const inbox = {
    groups: many(5000, (i) => ({ id: `g${i}`, name: `G${i}${'g'.repeat(100)}`, last_id: 5000 - i, last_name: 'n'.repeat(100), last_body: 'b'.repeat(5000) })),
    friends: many(20000, (i) => ({ id: `u${i}`, name: `Oyuncu${i}-${'x'.repeat(1 << 10)}`, last_id: 20000 - i })),
  };
  p.run(`var ib = msgInbox(${JSON.stringify(inbox)})`);
  assert.deepEqual(p.json('[ib.groups.length, ib.friends.length]'), [200, 200]);
  assert.deepEqual(p.json('[ib.groups[0].name.length, ib.groups[0].lastName.length, ib.groups[0].lastBody.length, ib.friends[0].name]'), [30, 16, 300, 'Oyuncu0-xxxxxxxx']);
  const info = { id: 'g1', name: 'Ekip'.repeat(100), mine: true, members: many(1000, (i) => ({ id: `u${i}`, name: 'M'.repeat(100) })) };
  assert.deepEqual(p.json(`(() => { const g = grpInfoOf(${JSON.stringify(info)}); return [g.name.length, g.members.length, g.members[0].name.length]; })()`), [30, 20, 16]);
});
