// Chat: direct conversations between friends and group conversations, with history pages, the
// `changed` marks of edits and withdrawals, typing, read marks, last activity, blocks, reports,
// the inbox, groups and the two message preferences. Friendship comes from the friends area
// (cloud.areFriends, cloud.friendsOf), looked up when a call arrives.
const EDIT_MS = 15 * 60 * 1000;
const TYPING_MS = 5000;
const MAX_BODY = 300;
const GROUP_MAX = 20;
const REASONS = new Set(['rude', 'personal', 'spam', 'other']);

export default function chat(cloud) {
  const { refuse } = cloud;
  // reset() replaces the value: always read it through S().
  const S = () => cloud.areaData('chat', () => ({
    seq: 100, // message ids: the server's increasing number
    msgs: [], // {id, conv, from, body, at, kind, edited, deleted, changed}
    groups: new Map(), // id -> {id, name, owner, members: [ids in joining order]}
    read: new Map(), // `${user}|${conv}` -> highest id read
    typing: new Map(), // `${user}|${conv}` -> ms of the last typing signal
    seen: new Map(), // user -> ms of the last activity
    blocks: new Set(), // `${blocker}>${blocked}`
    prefs: new Map(), // user -> {read_receipts, show_online}
    reports: [],
    gseq: 0,
  }));
  const iso = (ms) => new Date(ms).toISOString();
  const dmKey = (a, b) => (a < b ? `d:${a}|${b}` : `d:${b}|${a}`);
  const prefs = (id) => S().prefs.get(id) || { read_receipts: true, show_online: true };
  const nameOf = (id) => {
    const a = cloud.account(id);
    return a && a.player ? a.player.name : 'Oyuncu';
  };
  const friends = (a, b) => typeof cloud.areFriends === 'function' && cloud.areFriends(a, b);
  const blocked = (a, b) => S().blocks.has(`${a}>${b}`) || S().blocks.has(`${b}>${a}`);
  const touch = (user) => S().seen.set(user.id, cloud.now());
  const int = (v) => (Number.isInteger(v) ? v : (typeof v === 'string' && /^\d+$/.test(v) ? Number(v) : null));
  const ms = (v) => {
    if (v === null || v === undefined || v === '') return null;
    if (typeof v === 'number') return v;
    const t = Date.parse(String(v));
    return Number.isFinite(t) ? t : null;
  };

  const group = (id, user) => {
    const g = S().groups.get(String(id));
    if (!g || !g.members.includes(user.id)) throw refuse('not_member');
    return g;
  };
  const friendOf = (id, user) => {
    const other = cloud.account(String(id));
    if (!other || !friends(user.id, other.id)) throw refuse('not_friend');
    return other;
  };

  // The server's filters: no links (share links of puzzles pass), no phone numbers or e-mail.
  const body = (v) => {
    const b = typeof v === 'string' ? v.trim() : '';
    if (!b) throw refuse('empty');
    if ([...b].length > MAX_BODY) throw refuse('too_long');
    const links = b.match(/\b(?:https?:\/\/|www\.)\S+/gi) || [];
    if (links.some((l) => !/[?&]puz=/.test(l))) throw refuse('no_links');
    if (/[\w.+-]+@[\w-]+\.[\w.]+/.test(b) || /(?<![\w-])\+?\d[\d ()-]{8,}\d(?![\w-])/.test(b)) throw refuse('no_contact');
    return b;
  };
  const add = (conv, from, text, kind = 'msg') => {
    const m = { id: ++S().seq, conv, from, body: text, at: cloud.now(), kind, edited: false, deleted: false, changed: 0 };
    S().msgs.push(m);
    return m;
  };
  const event = (g, text) => add(`g:${g.id}`, null, text, 'event');

  const view = (m, user, isGroup) => {
    const v = { id: m.id, body: m.deleted ? '' : m.body, mine: m.from === user.id, at: iso(m.at), kind: m.kind, edited: m.edited, deleted: m.deleted };
    if (isGroup) {
      v.sid = m.from;
      v.sname = m.from ? nameOf(m.from) : null;
    }
    return v;
  };

  // One page of history: newest first trimmed to the limit, given oldest first.
  const page = (conv, user, a, isGroup) => {
    const limit = Math.max(1, Math.min(100, int(a.p_limit) || 40));
    const all = S().msgs.filter((m) => m.conv === conv);
    let list;
    const before = int(a.p_before);
    const after = int(a.p_after);
    if (before !== null && a.p_before !== undefined) list = all.filter((m) => m.id < before).slice(-limit);
    else if (after) list = all.filter((m) => m.id > after).slice(0, limit);
    else list = all.slice(-limit);
    const since = ms(a.p_changed_after);
    const changed = since === null ? [] : all.filter((m) => m.changed > since && (!after || m.id <= after))
      .map((m) => ({ id: m.id, body: m.deleted ? '' : m.body, edited: m.edited, deleted: m.deleted }));
    if (before === null || a.p_before === undefined) {
      const top = all.length ? all[all.length - 1].id : 0;
      const k = `${user.id}|${conv}`;
      // Reading a page marks the conversation read up to its last message, or up to p_after.
      const seenTo = Math.max(S().read.get(k) || 0, after || 0, list.length ? list[list.length - 1].id : 0);
      if (top) S().read.set(k, Math.min(top, seenTo));
    }
    return { messages: list.map((m) => view(m, user, isGroup)), changed, now: iso(cloud.now()) };
  };

  const typingOf = (conv, id) => {
    const t = S().typing.get(`${id}|${conv}`);
    return t !== undefined && cloud.now() - t < TYPING_MS;
  };

  cloud.rpc('chat_history', { args: ['p_with', 'p_limit'], optional: ['p_after', 'p_before', 'p_changed_after'] }, (a, { user }) => {
    touch(user);
    const other = friendOf(a.p_with, user);
    const conv = dmKey(user.id, other.id);
    const out = page(conv, user, a, false);
    const both = (k) => prefs(user.id)[k] && prefs(other.id)[k];
    out.typing = typingOf(conv, other.id) && !blocked(user.id, other.id);
    out.blocked_me = S().blocks.has(`${other.id}>${user.id}`);
    out.blocked_by_me = S().blocks.has(`${user.id}>${other.id}`);
    out.their_read = both('read_receipts') ? S().read.get(`${other.id}|${conv}`) || 0 : 0;
    const seen = S().seen.get(other.id);
    out.seen_at = both('show_online') && seen !== undefined ? iso(seen) : null;
    return out;
  });

  cloud.rpc('chat_group_history', { args: ['p_group', 'p_limit'], optional: ['p_after', 'p_before', 'p_changed_after'] }, (a, { user }) => {
    touch(user);
    const g = group(a.p_group, user);
    const conv = `g:${g.id}`;
    const out = page(conv, user, a, true);
    out.typing = g.members.filter((id) => id !== user.id && typingOf(conv, id)).map(nameOf);
    return out;
  });

  cloud.rpc('chat_send', { args: ['p_to', 'p_body'] }, (a, { user }) => {
    touch(user);
    const other = friendOf(a.p_to, user);
    if (blocked(user.id, other.id)) throw refuse('blocked');
    const m = add(dmKey(user.id, other.id), user.id, body(a.p_body));
    S().typing.delete(`${user.id}|${m.conv}`);
    return { id: m.id, body: m.body, at: iso(m.at) };
  });

  cloud.rpc('chat_group_send', { args: ['p_group', 'p_body'] }, (a, { user }) => {
    touch(user);
    const g = group(a.p_group, user);
    const m = add(`g:${g.id}`, user.id, body(a.p_body));
    S().typing.delete(`${user.id}|${m.conv}`);
    return { id: m.id, body: m.body, at: iso(m.at) };
  });

  // A typing signal for a conversation, or with no arguments the unread total.
  cloud.rpc('chat_ping', { optional: ['p_to', 'p_group'] }, (a, { user }) => {
    touch(user);
    if (a.p_to !== undefined) {
      const other = friendOf(a.p_to, user);
      S().typing.set(`${user.id}|${dmKey(user.id, other.id)}`, cloud.now());
      return undefined;
    }
    if (a.p_group !== undefined) {
      const g = group(a.p_group, user);
      S().typing.set(`${user.id}|g:${g.id}`, cloud.now());
      return undefined;
    }
    return { total: inbox(user).total };
  });

  const own = (a, user) => {
    const id = int(a.p_id);
    const m = S().msgs.find((x) => x.id === id && x.kind === 'msg' && x.from === user.id && !x.deleted);
    if (!m || m.conv.startsWith('g:') !== (a.p_group === true)) throw refuse('not_found');
    return m;
  };
  cloud.rpc('chat_edit', { args: ['p_id', 'p_group', 'p_body'] }, (a, { user }) => {
    const m = own(a, user);
    if (cloud.now() - m.at > EDIT_MS) throw refuse('edit_expired');
    m.body = body(a.p_body);
    m.edited = true;
    m.changed = cloud.now();
    return { body: m.body };
  });
  cloud.rpc('chat_unsend', { args: ['p_id', 'p_group'] }, (a, { user }) => {
    const m = own(a, user);
    m.deleted = true;
    m.body = '';
    m.changed = cloud.now();
    return undefined;
  });

  const report = (isGroup) => (a, { user }) => {
    const m = S().msgs.find((x) => x.id === int(a.p_message) && x.conv.startsWith('g:') === isGroup);
    if (!m) throw refuse('not_found');
    if (!REASONS.has(a.p_reason)) throw refuse('bad_reason');
    S().reports.push({ by: user.id, message: m.id, reason: a.p_reason });
    return undefined;
  };
  cloud.rpc('chat_report', { args: ['p_message', 'p_reason'] }, report(false));
  cloud.rpc('chat_group_report', { args: ['p_message', 'p_reason'] }, report(true));

  cloud.rpc('chat_block', { args: ['p_id', 'p_on'] }, (a, { user }) => {
    const other = cloud.account(String(a.p_id));
    if (!other) throw refuse('not_found');
    if (a.p_on === true) S().blocks.add(`${user.id}>${other.id}`);
    else S().blocks.delete(`${user.id}>${other.id}`);
    return undefined;
  });

  // ---- groups ----
  const info = (g, user) => ({
    id: g.id,
    name: g.name,
    mine: g.owner === user.id,
    members: g.members.map((id) => {
      const p = cloud.account(id);
      return { id, name: nameOf(id), avatar: p && p.player ? p.player.avatar : 0, thumb: null, me: id === user.id, owner: id === g.owner };
    }),
  });
  const groupName = (v) => {
    const n = typeof v === 'string' ? v.trim() : '';
    if (!n || [...n].length > 30) throw refuse('bad_name');
    return n;
  };
  const newMembers = (list, user) => {
    if (!Array.isArray(list) || !list.length) throw refuse('no_members');
    return [...new Set(list.map(String))].map((id) => friendOf(id, user).id);
  };

  cloud.rpc('chat_group_create', { args: ['p_name', 'p_members'] }, (a, { user }) => {
    const name = groupName(a.p_name);
    const members = newMembers(a.p_members, user);
    if (members.length + 1 > GROUP_MAX) throw refuse('too_many');
    const g = { id: `g${++S().gseq}`, name, owner: user.id, members: [user.id, ...members] };
    S().groups.set(g.id, g);
    event(g, `${nameOf(user.id)} grubu kurdu.`);
    const i = info(g, user);
    return { id: i.id, name: i.name, members: i.members };
  });
  cloud.rpc('chat_group_info', { args: ['p_group'] }, (a, { user }) => info(group(a.p_group, user), user));
  const owned = (a, user) => {
    const g = group(a.p_group, user);
    if (g.owner !== user.id) throw refuse('not_owner');
    return g;
  };
  cloud.rpc('chat_group_add', { args: ['p_group', 'p_members'] }, (a, { user }) => {
    const g = owned(a, user);
    const fresh = newMembers(a.p_members, user).filter((id) => !g.members.includes(id));
    if (g.members.length + fresh.length > GROUP_MAX) throw refuse('too_many');
    for (const id of fresh) {
      g.members.push(id);
      event(g, `${nameOf(id)} gruba eklendi.`);
    }
    return info(g, user);
  });
  cloud.rpc('chat_group_remove', { args: ['p_group', 'p_id'] }, (a, { user }) => {
    const g = owned(a, user);
    const id = String(a.p_id);
    if (id === user.id || !g.members.includes(id)) throw refuse('not_found');
    g.members = g.members.filter((x) => x !== id);
    event(g, `${nameOf(id)} gruptan çıkarıldı.`);
    return info(g, user);
  });
  cloud.rpc('chat_group_rename', { args: ['p_group', 'p_name'] }, (a, { user }) => {
    const g = owned(a, user);
    g.name = groupName(a.p_name);
    event(g, `${nameOf(user.id)} grubun adını "${g.name}" yaptı.`);
    return info(g, user);
  });
  cloud.rpc('chat_group_leave', { args: ['p_group'] }, (a, { user }) => {
    const g = group(a.p_group, user);
    g.members = g.members.filter((x) => x !== user.id);
    if (!g.members.length) {
      S().groups.delete(g.id);
      return undefined;
    }
    // The founder's place passes to the longest-standing member.
    if (g.owner === user.id) g.owner = g.members[0];
    event(g, `${nameOf(user.id)} gruptan çıktı.`);
    return undefined;
  });

  // ---- the inbox ----
  const last = (conv) => {
    const all = S().msgs.filter((m) => m.conv === conv);
    return all.length ? all[all.length - 1] : null;
  };
  const unread = (conv, user) => {
    const r = S().read.get(`${user.id}|${conv}`) || 0;
    return S().msgs.filter((m) => m.conv === conv && m.id > r && m.from !== user.id && m.kind === 'msg' && !m.deleted).length;
  };
  const lastFields = (m, user, isGroup) => {
    if (!m) return { last_id: null, last_body: null, last_at: null, last_mine: false, last_deleted: false };
    const f = { last_id: m.id, last_body: m.deleted ? '' : m.body, last_at: iso(m.at), last_mine: m.from === user.id, last_deleted: m.deleted };
    if (isGroup) {
      f.last_kind = m.kind;
      f.last_name = m.from ? nameOf(m.from) : null;
    }
    return f;
  };
  function inbox(user) {
    const groups = [...S().groups.values()].filter((g) => g.members.includes(user.id)).map((g) => {
      const conv = `g:${g.id}`;
      return { id: g.id, name: g.name, members: g.members.length, mine: g.owner === user.id, ...lastFields(last(conv), user, true), unread: unread(conv, user) };
    });
    const list = (typeof cloud.friendsOf === 'function' ? cloud.friendsOf(user.id) : []).map((id) => {
      const o = cloud.account(id);
      const conv = dmKey(user.id, id);
      const seen = S().seen.get(id);
      const open = prefs(user.id).show_online && prefs(id).show_online;
      return {
        id,
        name: nameOf(id),
        avatar: o && o.player ? o.player.avatar : 0,
        thumb: (o && o.player && o.player.thumb) || null,
        code: o && o.player ? o.player.code : null,
        seen_at: open && seen !== undefined ? iso(seen) : null,
        blocked: S().blocks.has(`${user.id}>${id}`),
        ...lastFields(last(conv), user, false),
        unread: unread(conv, user),
      };
    });
    const total = [...groups, ...list].reduce((n, e) => n + e.unread, 0);
    return { groups, friends: list, total };
  }
  cloud.rpc('chat_inbox', {}, (a, { user }) => {
    touch(user);
    const { groups, friends: list } = inbox(user);
    return { groups, friends: list };
  });

  // ---- preferences ----
  cloud.rpc('chat_prefs_get', {}, (a, { user }) => ({ ...prefs(user.id) }));
  cloud.rpc('chat_prefs_set', { optional: ['p_read', 'p_online'] }, (a, { user }) => {
    const p = { ...prefs(user.id) };
    if (a.p_read !== undefined) {
      if (typeof a.p_read !== 'boolean') throw refuse('bad_arguments');
      p.read_receipts = a.p_read;
    }
    if (a.p_online !== undefined) {
      if (typeof a.p_online !== 'boolean') throw refuse('bad_arguments');
      p.show_online = a.p_online;
    }
    S().prefs.set(user.id, p);
    return { ...p };
  });

  // ---- for tests ----
  // A message written straight into the store, as if `from` had sent it (at: ms on the fake clock).
  cloud.chatSay = (from, to, text, { at, group: gid } = {}) => {
    const f = cloud.account(from);
    const conv = gid ? `g:${gid}` : dmKey(f.id, cloud.account(to).id);
    const m = add(conv, f.id, text);
    if (at !== undefined) m.at = at;
    return m.id;
  };
  cloud.chatMessages = () => S().msgs.map((m) => ({ ...m }));
  cloud.chatGroups = () => [...S().groups.values()].map((g) => ({ ...g, members: [...g.members] }));
  cloud.chatReports = () => S().reports.slice();
  cloud.chatSeen = (account, at) => S().seen.set(cloud.account(account).id, at);
  cloud.chatTyping = (account, conv, at = cloud.now()) => S().typing.set(`${cloud.account(account).id}|${conv}`, at);
  cloud.chatConv = (a, b) => dmKey(cloud.account(a).id, cloud.account(b).id);
  cloud.control('POST', 'chat/say', (b) => ({ id: cloud.chatSay(b.from, b.to, b.body, b) }));
  cloud.control('GET', 'chat/messages', () => cloud.chatMessages());
}
