// Friends and player cards without the DOM: the back-end calls, friend codes, tolerant readers of
// friend rows and cards, and the "… ago" text.

const FR_CODE_RE = /^[A-Z0-9]{4,12}$/;
// A card's recent matches: the trophy record keeps 20. Look ids are short names.
const FR_HIST_MAX = 20;
const FR_LOOK_ID_MAX = 64;

// What the player types: upper-cased without the page's locale (a Turkish "i" must still become
// "I"), everything but A–Z and 0–9 removed.
function frNormCode(s) {
  return String(s === null || s === undefined ? '' : s).toUpperCase().replace(/[^A-Z0-9]/g, '');
}

function frCodeOk(c) {
  return typeof c === 'string' && FR_CODE_RE.test(c);
}

// A whole number from the server, or `dflt` for anything else (text included).
function socInt(v, dflt = 0) {
  const n = typeof cloudNum === 'function' ? cloudNum(v) : Number(v);
  return Number.isFinite(n) ? Math.trunc(n) : dflt;
}

// An avatar index from the server: a small whole number, else the first avatar.
function socAvIndex(v) {
  const n = socInt(v, 0);
  return n >= 0 && n < 1000 ? n : 0;
}

// A text of the answer, cut to `max` characters when given.
function socText(v, max) {
  const s = typeof v === 'string' ? v : (typeof v === 'number' && Number.isFinite(v) ? String(v) : '');
  if (max === undefined) return s;
  return typeof cloudText === 'function' ? cloudText(s, max) : s.slice(0, max);
}

// A player's name, a picture and a list of players as the back-end client cuts them.
function socName(v) {
  return typeof cloudName === 'function' ? cloudName(socText(v)) : socText(v);
}

function socPhoto(v) {
  return typeof cloudPhoto === 'function' ? cloudPhoto(v) : socText(v);
}

function socPlayers(a) {
  return typeof cloudPlayers === 'function' ? cloudPlayers(a) : socList(a);
}

// An id of the answer as a text; a text longer than any id names nothing (cut, it would name
// someone else).
function socId(v) {
  if (typeof v === 'string') return v.length <= 64 ? v : '';
  return typeof v === 'number' && Number.isFinite(v) ? String(v) : '';
}

// A missing back-end function: a 404, or the database's "does not exist" / "Could not find".
function socMissing(e) {
  if (!e) return false;
  if (e.status === 404) return true;
  return /does not exist|Could not find/i.test(String(e.message || ''));
}

// A list of the answer, cut to its first `max` entries when given.
function socList(a, max) {
  if (!Array.isArray(a)) return [];
  return max === undefined || a.length <= max ? a : a.slice(0, max);
}

// A time of the answer (ms, or an ISO text of sane length), else null.
function socTime(v) {
  if (typeof v === 'number') return Number.isFinite(v) ? v : null;
  return typeof v === 'string' && v.length <= 40 ? v : null;
}

// A friend code as the back-end answers it: valid or none.
function socCode(v) {
  const c = socText(v);
  return frCodeOk(c) ? c : '';
}

// A friend row cleaned field by field; null when it names nobody.
function frRow(r) {
  if (!r || typeof r !== 'object') return null;
  const fid = socId(r.fid);
  if (!fid) return null;
  const st = r.fstate === 'incoming' || r.fstate === 'outgoing' ? r.fstate : 'friend';
  const week = socInt(r.fweek, 0);
  return {
    fid,
    fstate: st,
    fcode: socCode(r.fcode),
    fname: socName(r.fname) || 'Oyuncu',
    favatar: socAvIndex(r.favatar),
    fthumb: socPhoto(r.fthumb),
    ftrophies: Math.max(0, socInt(r.ftrophies, 0)),
    fweek: week > 0 ? week : 0,
  };
}

function frRows(a) {
  return socPlayers(a).map(frRow).filter(Boolean);
}

// The answer of an add: a word, or a row or object carrying it.
function frWord(a) {
  if (typeof a === 'string') return a;
  const r = typeof cloudRow === 'function' ? cloudRow(a) : a;
  if (r) for (const k of ['result', 'status', 'zuvra_friend_add']) if (typeof r[k] === 'string') return r[k];
  return '';
}

const FR_ADD_TEXT = {
  sent: 'İstek gönderildi. Kabul edince listende görünecek.',
  accepted: 'Arkadaş eklendi.',
  pending: 'Bu kişiye zaten istek gönderdin.',
  already: 'Zaten arkadaşsınız.',
  self: 'Bu senin kodun.',
  notfound: 'Bu kodla bir oyuncu bulunamadı.',
  limit: 'Arkadaş sınırına ulaştın.',
};

// The same answers as the card's add button words them.
const FR_CARD_ADD_TEXT = {
  sent: 'İstek gönderildi.',
  accepted: 'Arkadaş eklendi.',
  pending: 'Bu kişiye zaten istek gönderdin.',
  already: 'Zaten arkadaşsınız.',
  self: 'Bu sensin.',
  limit: 'Arkadaş sınırına ulaştın.',
};

function frAddText(word, card) {
  const t = card ? FR_CARD_ADD_TEXT : FR_ADD_TEXT;
  return Object.prototype.hasOwnProperty.call(t, word) ? __t(t[word]) : __t('Tamam.');
}

function socObj(v) {
  return v && typeof v === 'object' && !Array.isArray(v) ? v : {};
}

// A player card cleaned for drawing: every number a number, every text a text.
function frCard(a) {
  const c = typeof cloudRow === 'function' ? cloudRow(a) : a;
  if (!c) return null;
  const eqp = socObj(c.equip);
  const life = socObj(c.life);
  const login = socObj(c.login);
  const win = socObj(c.win);
  const daily = socObj(c.daily);
  const n = (v) => Math.max(0, socInt(v, 0));
  const look = (v) => socText(v, FR_LOOK_ID_MAX);
  const friend = ['friend', 'outgoing', 'incoming'].includes(c.friend) ? c.friend : '';
  return {
    name: socName(c.name),
    photo: socPhoto(c.photo),
    avatar: socAvIndex(c.avatar),
    code: socCode(c.code),
    last: socTime(c.last),
    me: c.me === true,
    friend,
    trophies: n(c.trophies),
    unlocked: n(c.unlocked),
    best: n(c.best),
    equip: { frame: look(eqp.frame), badge: look(eqp.badge), title: look(eqp.title) },
    life: { rounds: n(life.rounds), activeTotal: n(life.activeTotal), longest: n(life.longest), bestCombo: n(life.bestCombo), stonesTotal: n(life.stonesTotal), ach: n(life.ach) },
    login: { streak: n(login.streak), best: n(login.best) },
    win: { cur: n(win.cur), best: n(win.best), wins: n(win.wins) },
    daily: { streak: n(daily.streak), best: n(daily.best) },
    hist: socList(c.hist, FR_HIST_MAX).filter((h) => h && typeof h === 'object').map((h) => ({ score: n(h.score), net: socInt(h.net, 0) })),
  };
}

// Progress of the trophy bar between the road rewards around the total, in per cent.
function frBarPct(total) {
  const nx = nextReward(total);
  const at = nx && nx.reward ? Number(nx.reward.at) || 0 : total;
  const prev = nx && nx.index > 0 ? rewardAt(nx.index - 1) : null;
  const p = prev ? Number(prev.at) || 0 : 0;
  const span = at - p || 1;
  return Math.max(0, Math.min(100, (100 * (total - p)) / span));
}

// "… ago" for a time of the back-end (ms or ISO text); '' when it cannot be read or lies ahead.
function agoText(t, now = Date.now()) {
  const ms = typeof cloudMs === 'function' ? cloudMs(t) : Number(t);
  if (!Number.isFinite(ms)) return '';
  const s = (now - ms) / 1000;
  if (!(s >= 0)) return '';
  if (s < 3600) return __t('{0} dk önce', [Math.max(1, Math.floor(s / 60))]);
  if (s < 86400) return __t('{0} sa önce', [Math.floor(s / 3600)]);
  if (s < 30 * 86400) return __t('{0} gün önce', [Math.floor(s / 86400)]);
  try {
    return new Date(ms).toLocaleDateString(typeof LOC === 'string' ? LOC : undefined);
  } catch (e) {
    return new Date(ms).toISOString().slice(0, 10);
  }
}

bridgePart('friends', (br) => {
  const api = {};
  api.friends = () => br.rpc('zuvra_friends2', {}).catch((e) => {
    if (!socMissing(e)) throw e;
    return br.rpc('zuvra_friends', {});
  }).then(frRows);
  api.addFriend = (code) => br.rpc('zuvra_friend_add', { p_code: frNormCode(code) }).then(frWord);
  api.respond = (id, accept) => br.rpc('zuvra_friend_respond', { p_id: id, p_accept: accept === true });
  api.removeFriend = (id) => br.rpc('zuvra_friend_remove', { p_id: id });
  // The card needs no sign-in; the session goes along when there is one.
  api.playerCard = (code) => br.rpc('zuvra_player_card', { p_code: String(code) }, false).then(frCard);
  return { api };
});
