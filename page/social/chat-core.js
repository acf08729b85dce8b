// Chat without the DOM: error texts, device-local pins and cleared marks, message records and the
// merging of history answers, puzzle codes in bodies, and the time texts of the chat screens.

const CHAT_EDIT_MS = 15 * 60 * 1000;
const CHAT_PAGE = 40;
const CHAT_CACHE = 60;
const CHAT_MAX = 300;
const CHAT_ONLINE_MS = 75000;
const CHAT_PIN_MAX = 50;
// A group's name and its members (the back-end's own limits).
const CHAT_GROUP_NAME_MAX = 30;
const CHAT_GROUP_MAX = 20;

const CHAT_ERR = [
  ['not_friend', 'Bu kişiyle artık arkadaş değilsiniz.'],
  ['blocked', 'Bu sohbette mesaj gönderilemiyor.'],
  ['not_member', 'Artık bu grubun üyesi değilsin.'],
  ['no_links', 'Bağlantı gönderilemez.'],
  ['no_contact', 'Telefon numarası ve e-posta paylaşılamaz. Kişisel bilgilerini koru.'],
  ['too_long', 'Mesaj en fazla 300 karakter olabilir.'],
  ['empty', 'Boş mesaj gönderilemez.'],
  ['rate_limited', 'Çok hızlı yazıyorsun, biraz bekle.'],
  ['edit_expired', 'Mesaj yalnızca gönderdikten sonraki 15 dakika içinde düzenlenebilir.'],
  ['not_found', 'Bu mesaj bulunamadı.'],
  ['bad_name', 'Grubun adı 1–30 karakter olmalı.'],
  ['no_members', 'Gruba en az bir arkadaşını ekle.'],
  ['too_many', 'Bir grupta en fazla 20 kişi olabilir.'],
  ['not_owner', 'Bunu yalnızca grubun kurucusu yapabilir.'],
];

function chatErrText(code) {
  const row = CHAT_ERR.find((r) => r[0] === code);
  return row ? __t(row[1]) : '';
}

function chatErr(e) {
  const m = String(e && e.message !== undefined ? e.message : e || '');
  for (const [code, text] of CHAT_ERR) if (m.indexOf(code) >= 0) return __t(text);
  if (socMissing(e)) return __t('Mesajlar henüz açılmadı. Lütfen daha sonra tekrar dene.');
  return __t('İşlem yapılamadı. İnternet bağlantını kontrol et.');
}

function chatKey(kind, id) {
  return `${kind === 'group' ? 'g' : 'd'}:${id}`;
}

// Device-local: pinned conversations and the marks up to which one was cleared.
const ChatLocal = {
  pins() {
    const v = store.local.json('zuvrad.chatpin');
    return Array.isArray(v) ? v.filter((k) => typeof k === 'string').slice(0, CHAT_PIN_MAX) : [];
  },
  pinned(key) {
    return ChatLocal.pins().includes(key);
  },
  togglePin(key) {
    const list = ChatLocal.pins();
    const i = list.indexOf(key);
    if (i >= 0) list.splice(i, 1);
    else list.unshift(key);
    store.local.setJson('zuvrad.chatpin', list.slice(0, CHAT_PIN_MAX));
    return i < 0;
  },
  clrAll() {
    const v = store.local.json('zuvrad.chatclr');
    return v && typeof v === 'object' && !Array.isArray(v) ? v : {};
  },
  clr(key) {
    const n = Math.trunc(Number(ChatLocal.clrAll()[key]));
    return Number.isFinite(n) && n > 0 ? n : 0;
  },
  setClr(key, id) {
    const all = ChatLocal.clrAll();
    const n = Math.trunc(Number(id));
    all[key] = Math.max(ChatLocal.clr(key), Number.isFinite(n) ? n : 0);
    store.local.setJson('zuvrad.chatclr', all);
  },
};

// A message of a history answer, cleaned; null when it has no usable id.
function chatMsg(m) {
  if (!m || typeof m !== 'object') return null;
  const id = socInt(m.id, NaN);
  if (!Number.isFinite(id)) return null;
  return {
    id,
    body: socText(m.body, CHAT_MAX),
    mine: m.mine === true,
    at: typeof cloudMs === 'function' ? cloudMs(socTime(m.at)) : Number(m.at),
    kind: m.kind === 'event' ? 'event' : 'msg',
    sid: socId(m.sid),
    sname: socName(m.sname),
    edited: m.edited === true,
    deleted: m.deleted === true,
  };
}

// Real ids in order, temporary (negative) ones after every real one in the order they were made.
function chatSort(list) {
  list.sort((a, b) => {
    if (a.id > 0 && b.id > 0) return a.id - b.id;
    if (a.id > 0) return -1;
    if (b.id > 0) return 1;
    return b.id - a.id;
  });
}

function chatState(conv) {
  return {
    conv, key: conv ? chatKey(conv.kind, conv.id) : '', list: [], hi: 0, lo: 0, now: null, read: 0,
    seen: NaN, blockedMe: false, blockedByMe: false, typing: conv && conv.kind === 'group' ? [] : false,
    gone: false, loaded: false,
  };
}

// Folds a history answer into the conversation's state. `older` marks a page before the lowest id.
function chatMerge(st, a, older) {
  const ans = a && typeof a === 'object' && !Array.isArray(a) ? a : {};
  const clr = ChatLocal.clr(st.key);
  if (st.conv && st.conv.kind !== 'group') {
    st.blockedMe = ans.blocked_me === true;
    st.blockedByMe = ans.blocked_by_me === true;
    st.read = Math.max(0, socInt(ans.their_read, 0));
    st.seen = typeof cloudMs === 'function' ? cloudMs(socTime(ans.seen_at)) : NaN;
  }
  if (!older) {
    if (st.conv && st.conv.kind === 'group') st.typing = socList(ans.typing, CHAT_GROUP_MAX).map(socName).filter(Boolean);
    else st.typing = ans.typing === true;
    const now = socTime(ans.now);
    if (now !== null) st.now = now;
  }
  // One pass over the list, however long the conversation has grown. Changes count only for
  // messages held; they are read before any other work.
  const byId = new Map(st.list.map((m) => [m.id, m]));
  const drop = new Set();
  for (const raw of socList(ans.changed)) {
    const m = raw && typeof raw === 'object' ? byId.get(socInt(raw.id, NaN)) : undefined;
    const c = m ? chatMsg(raw) : null;
    if (!c) continue;
    if (c.deleted) drop.add(c.id);
    else {
      m.body = c.body;
      m.edited = c.edited;
    }
  }
  const fresh = [];
  for (const m of socList(ans.messages).map(chatMsg).filter(Boolean)) {
    const had = byId.get(m.id);
    if (m.deleted) {
      if (had) drop.add(m.id);
      continue;
    }
    if (m.id > 0 && m.id <= clr) continue;
    if (had) {
      had.body = m.body;
      had.edited = m.edited;
    } else if (older ? m.id < st.lo : m.id > st.hi) fresh.push(m);
  }
  // New messages: one page beyond what is held, the page asked for. A longer answer keeps the
  // page next to the held messages (the newest one on a first load), and the next load goes on
  // from there.
  if (fresh.length > CHAT_PAGE) {
    fresh.sort((a, b) => a.id - b.id);
    if (older || !st.hi) fresh.splice(0, fresh.length - CHAT_PAGE);
    else fresh.length = CHAT_PAGE;
  }
  for (const m of fresh) {
    if (byId.has(m.id)) continue;
    st.list.push(m);
    byId.set(m.id, m);
  }
  if (drop.size) st.list = st.list.filter((m) => !drop.has(m.id));
  chatSort(st.list);
  const real = st.list.filter((m) => m.id > 0);
  if (real.length) {
    st.hi = Math.max(st.hi, real[real.length - 1].id);
    st.lo = st.lo ? Math.min(st.lo, real[0].id) : real[0].id;
  }
  if (!older) st.loaded = true;
  return st;
}

// The cache entry of a conversation: its last real messages and what the next poll starts from.
function chatCacheEntry(st) {
  const real = st.list.filter((m) => m.id > 0).slice(-CHAT_CACHE);
  return { list: real.map((m) => ({ ...m })), hi: st.hi, lo: real.length ? real[0].id : 0, now: st.now, read: st.read, seen: st.seen };
}

function chatFromCache(st, c) {
  if (!c) return st;
  st.list = c.list.map((m) => ({ ...m }));
  st.hi = c.hi;
  st.lo = st.list.length ? st.list[0].id : 0;
  st.now = c.now;
  st.read = c.read;
  st.seen = c.seen;
  st.loaded = true;
  return st;
}

function chatCanEdit(m, now = Date.now()) {
  return !!m && m.mine && m.id > 0 && !m.deleted && m.kind !== 'event' && Number.isFinite(m.at) && now - m.at < CHAT_EDIT_MS;
}

// Puzzle codes in a body, as the puzzle decoder accepts them, with any link text before them that
// ends in "puz=". Built from the decoder's own patterns when they are there.
const CHAT_PUZ_RE = (() => {
  const bare = (re, dflt) => (re instanceof RegExp ? re.source.replace(/^\^/, '').replace(/\$$/, '') : dflt);
  const z2 = bare(typeof PUZ_Z2_RE !== 'undefined' ? PUZ_Z2_RE : null, 'Z2[0-9A-Z]{20,600}');
  const z1 = bare(typeof PUZ_Z1_RE !== 'undefined' ? PUZ_Z1_RE : null, 'Z1[A-Za-z0-9_-]{20,1200}');
  return new RegExp(`(?<![A-Za-z0-9_-])(?:\\S*?[?&]puz=)?(${z2}|${z1})(?![A-Za-z0-9_-])`, 'g');
})();

// The body as markup: every segment escaped, every puzzle code a button carrying the code alone.
// Nothing becomes a link.
function chatBodyHTML(body) {
  const s = socText(body);
  let out = '';
  let at = 0;
  CHAT_PUZ_RE.lastIndex = 0;
  for (let m = CHAT_PUZ_RE.exec(s); m; m = CHAT_PUZ_RE.exec(s)) {
    out += esc(s.slice(at, m.index));
    out += `<button type="button" class="chat-puz" data-puz="${esc(m[1])}">${esc(__t('Bulmacayı aç'))}</button>`;
    at = m.index + m[0].length;
  }
  return out + esc(s.slice(at));
}

function chatSameDay(a, b) {
  const x = new Date(a);
  const y = new Date(b);
  return x.getFullYear() === y.getFullYear() && x.getMonth() === y.getMonth() && x.getDate() === y.getDate();
}

// Hours and minutes.
function fmtT(ms) {
  if (!Number.isFinite(ms)) return '';
  return new Date(ms).toLocaleTimeString(LOC, { hour: '2-digit', minute: '2-digit' });
}

// The day line of the conversation list.
function fmtD(ms, now = Date.now()) {
  if (!Number.isFinite(ms)) return '';
  if (chatSameDay(ms, now)) return __t('Bugün');
  if (chatSameDay(ms, now - 86400000)) return __t('Dün');
  return new Date(ms).toLocaleDateString(LOC, { day: 'numeric', month: 'long' });
}

// The time of an inbox row: the time today, else day and short month.
function fmtShort(ms, now = Date.now()) {
  if (!Number.isFinite(ms)) return '';
  if (chatSameDay(ms, now)) return fmtT(ms);
  return new Date(ms).toLocaleDateString(LOC, { day: 'numeric', month: 'short' });
}

// The status line under the name: {text, on} (on: online).
function chatStatus(st, now = Date.now()) {
  const c = st.conv;
  if (!c) return { text: '', on: false };
  if (c.kind === 'group') return { text: i18nCount(c.members, '{0} üye', [i18nFinite(c.members)]), on: false };
  if (!Number.isFinite(st.seen) || st.blockedMe || st.blockedByMe) return { text: '', on: false };
  if (now - st.seen < CHAT_ONLINE_MS) return { text: __t('çevrimiçi'), on: true };
  if (chatSameDay(st.seen, now)) return { text: __t('son görülme {0}', [fmtT(st.seen)]), on: false };
  const day = new Date(st.seen).toLocaleDateString(LOC, { day: 'numeric', month: 'short' });
  return { text: __t('son görülme {0} {1}', [day, fmtT(st.seen)]), on: false };
}

// The typing bubble's text: '' for none, '…' for a direct conversation.
function chatTypingText(st) {
  if (st.gone || st.blockedMe || st.blockedByMe) return '';
  if (Array.isArray(st.typing)) {
    if (!st.typing.length) return '';
    return st.typing.length > 1 ? __t('{0} kişi yazıyor', [st.typing.length]) : __t('{0} yazıyor', [st.typing[0]]);
  }
  return st.typing ? '…' : '';
}
