// The conversation screen: history, polling, optimistic sending, edits, withdrawals, reports,
// blocks, typing and presence, puzzle buttons, backgrounds, and the menu's unread dot.

const CHAT_POLL_MS = 2500;
const CHAT_PING_MS = 3000;
const CHAT_UNREAD_MS = 30000;
const CHAT_CACHED = new Map();
const CHAT_BG_RE = /^data:image\/jpeg;base64,[A-Za-z0-9+/=]+$/;

let chatS = chatState(null);
let chatUi = chatUiFresh();
let chatPollTimer = 0;
let chatBusy = false;
let chatTmpSeq = 0;
let chatMaxH = 0;
let chatUnreadOn = false;

function chatUiFresh() {
  return { bar: 0, rep: 0, edit: 0, arm: 0, note: '', follow: true, pingAt: 0, pingP: null, leaveArm: 0, bgFor: '' };
}

// The conversation as the inbox or a new group hands it over, cleaned.
function chatConv(c) {
  if (!c || typeof c !== 'object') return null;
  const id = socId(c.id);
  if (!id) return null;
  const kind = c.kind === 'group' ? 'group' : 'dm';
  const name = kind === 'group' ? socText(c.name, CHAT_GROUP_NAME_MAX) : socName(c.name);
  const out = { kind, id, name: name || (kind === 'group' ? __t('Grup') : __t('Oyuncu')) };
  if (kind === 'group') {
    out.members = Math.max(0, socInt(c.members, 0));
    out.mine = c.mine === true;
  } else {
    out.avatar = socAvIndex(c.avatar);
    out.thumb = socPhoto(c.thumb);
    out.code = socCode(c.code);
  }
  return out;
}

function chatIsGroup() {
  return !!chatS.conv && chatS.conv.kind === 'group';
}

function chatBgOk(v) {
  return typeof v === 'string' && v.length < 1200000 && CHAT_BG_RE.test(v);
}

function chatBgKey(key) {
  return `zuvrad.chatbg.${key}`;
}

function chatApplyBg() {
  const el = $('chatBg');
  if (!el) return;
  if (chatMaxH) el.style.height = `${chatMaxH}px`;
  const own = chatS.key ? store.local.get(chatBgKey(chatS.key)) : null;
  const all = store.local.get('zuvrad.chatbg.all');
  const pic = chatBgOk(own) ? own : (chatBgOk(all) ? all : '');
  // Only a checked JPEG data URL (base64 characters) ever reaches the style.
  el.style.backgroundImage = pic ? `url("${pic}")` : '';
  el.classList.toggle('on', !!pic);
  const del = $('chatBgDel');
  if (del) del.hidden = !(own || all);
}

function chatHeader() {
  const c = chatS.conv;
  if (!c) return;
  const nm = $('chatName');
  if (nm) nm.textContent = c.name;
  const pic = $('chatPic');
  if (pic) {
    pic.innerHTML = c.kind === 'group'
      ? '<span class="soc-pic soc-grp" style="width:28px;height:28px"><svg viewBox="0 0 24 24" aria-hidden="true"><circle cx="9" cy="9" r="3"/><circle cx="16" cy="10" r="2.4"/><path d="M3.5 19c.5-3 2.7-4.6 5.5-4.6s5 1.6 5.5 4.6M14.5 14.6c2.6-.3 4.8 1 5.5 3.9"/></svg></span>'
      : socPic(c.thumb, c.avatar, 28);
  }
  const show = (id, on) => {
    const e = $(id);
    if (e) e.hidden = !on;
  };
  show('chatProfile', c.kind !== 'group' && !!c.code);
  show('chatBlock', c.kind !== 'group');
  show('chatMembers', c.kind === 'group');
  show('chatLeave', c.kind === 'group');
  show('chatBgBtn', typeof fitPhoto === 'function');
  const bl = $('chatBlock');
  if (bl) bl.textContent = chatS.blockedByMe ? __t('Engeli kaldır') : __t('Engelle');
  const lv = $('chatLeave');
  if (lv && !chatUi.leaveArm) lv.textContent = __t('Gruptan çık');
  chatStatusLine();
}

function chatStatusLine() {
  const el = $('chatStatus');
  if (!el) return;
  const s = chatStatus(chatS);
  el.textContent = s.text;
  el.classList.toggle('on', s.on);
}

function chatOpen(conv) {
  const c = chatConv(conv);
  if (!c) return;
  chatCancelEdit();
  chatStopPoll();
  chatS = chatState(c);
  chatUi = chatUiFresh();
  chatFromCache(chatS, CHAT_CACHED.get(chatS.key));
  chatMaxH = Math.max(chatMaxH, window.innerHeight || 0);
  chatApplyBg();
  chatHeader();
  const inp = $('chatInput');
  if (inp) {
    inp.value = '';
    inp.hidden = false;
  }
  chatMenus(false);
  if (typeof curLayer === 'function' && curLayer() !== 'chatPanel' && typeof go === 'function') go('chatPanel');
  chatDraw();
  chatToBottom();
  chatLoad(false);
  chatPollTimer = setInterval(() => {
    if (document.visibilityState === 'visible' && typeof curLayer === 'function' && curLayer() === 'chatPanel') chatLoad(false);
  }, CHAT_POLL_MS);
}

function chatStopPoll() {
  if (chatPollTimer) clearInterval(chatPollTimer);
  chatPollTimer = 0;
}

function chatCacheSave() {
  if (chatS.key && chatS.loaded) CHAT_CACHED.set(chatS.key, chatCacheEntry(chatS));
}

function chatArgs() {
  return chatIsGroup() ? { p_group: chatS.conv.id } : { p_with: chatS.conv.id };
}

async function chatLoad(older) {
  const st = chatS;
  if (!st.conv || !socSigned()) return;
  const args = chatArgs();
  if (older) Object.assign(args, { p_before: st.lo, p_limit: CHAT_PAGE });
  else Object.assign(args, { p_after: st.hi, p_limit: CHAT_PAGE, p_changed_after: st.now });
  const list = $('chatList');
  const anchor = older && list ? list.querySelector('[data-id]') : null;
  const anchorId = anchor ? anchor.dataset.id : '';
  const anchorTop = anchor ? anchor.getBoundingClientRect().top : 0;
  try {
    const a = await Bridge.chat(chatIsGroup() ? 'chat_group_history' : 'chat_history', args);
    if (chatS !== st) return;
    chatMerge(st, a, older);
    chatCacheSave();
    chatHeader();
    chatDraw();
    if (older && anchorId && list) {
      const again = list.querySelector(`[data-id="${CSS.escape(anchorId)}"]`);
      if (again) list.scrollTop += again.getBoundingClientRect().top - anchorTop;
    }
  } catch (e) {
    if (chatS !== st) return;
    const m = String(e && e.message || '');
    if (m.indexOf('not_friend') >= 0 || m.indexOf('not_member') >= 0) {
      st.gone = true;
      chatDraw();
    }
  }
}

function chatNear(px) {
  const l = $('chatList');
  return !l || l.scrollHeight - l.scrollTop - l.clientHeight <= px;
}

function chatToBottom() {
  const l = $('chatList');
  if (l) l.scrollTop = l.scrollHeight;
  chatUi.follow = true;
}

function chatMsgHTML(m, prev) {
  const st = chatS;
  let h = '';
  if (!prev || !chatSameDay(prev.at, m.at)) h += `<div class="chat-day">${esc(fmtD(m.at))}</div>`;
  if (m.kind === 'event') return `${h}<div class="chat-ev">${esc(m.body)}</div>`;
  const grp = chatIsGroup();
  if (grp && !m.mine && (!prev || prev.kind === 'event' || prev.mine || prev.sid !== m.sid)) {
    h += `<div class="chat-from">${esc(m.sname || __t('Oyuncu'))}</div>`;
  }
  const cls = ['chat-m', m.mine ? 'mine' : 'theirs'];
  if (m.failed) cls.push('failed');
  if (m.sending) cls.push('sending');
  const body = m.deleted
    ? `<i>${esc(m.mine ? __t('Bu mesajı geri aldın') : __t('Bu mesaj geri alındı'))}</i>`
    : chatBodyHTML(m.body);
  let meta = m.edited ? `${esc(__t('düzenlendi'))} · ` : '';
  if (m.failed) meta += esc(__t('Gönderilemedi'));
  else if (m.sending) meta += '…';
  else meta += esc(fmtT(m.at));
  h += `<div class="${cls.join(' ')}" data-id="${m.id}"><div class="chat-b">${body}</div><div class="chat-t">${meta}</div></div>`;
  if (m.id > 0 && m.id === chatUi.bar && m.mine && !m.deleted) {
    h += `<div class="chat-bar mine" data-for="${m.id}">`;
    if (chatCanEdit(m)) h += `<button type="button" class="pfb" data-act="edit">${esc(__t('Düzenle'))}</button>`;
    const armed = chatUi.arm === m.id;
    h += `<button type="button" class="pfb${armed ? ' confirm' : ''}" data-act="unsend">${esc(armed ? __t('Herkesten geri alınsın mı?') : __t('Geri al'))}</button></div>`;
  }
  if (m.id > 0 && m.id === chatUi.rep && !m.mine) {
    h += `<div class="chat-bar theirs" data-for="${m.id}"><span class="sub">${esc(__t('Şikâyet sebebi:'))}</span>`;
    for (const [r, t] of [['rude', 'Kaba / küfürlü'], ['personal', 'Kişisel bilgi istiyor'], ['spam', 'Spam'], ['other', 'Diğer']]) {
      h += `<button type="button" class="pfb" data-act="report" data-why="${r}">${esc(__t(t))}</button>`;
    }
    h += '</div>';
  }
  return h;
}

function chatDraw() {
  const st = chatS;
  const list = $('chatList');
  if (!list || !st.conv) return;
  const follow = chatUi.follow || chatNear(80);
  let h = '';
  if (st.lo && st.list.length >= CHAT_PAGE) h += `<button type="button" class="pfb chat-older" data-act="older">${esc(__t('Eski mesajlar'))}</button>`;
  let prev = null;
  let lastOwn = null;
  for (const m of st.list) {
    h += chatMsgHTML(m, prev);
    prev = m;
    if (m.mine && m.id > 0 && m.kind !== 'event') lastOwn = m;
  }
  const typing = chatTypingText(st);
  if (!st.list.some((m) => m.kind !== 'event') && !typing) {
    h += `<p class="sub soc-empty">${esc(st.loaded ? __t('Henüz mesaj yok. İlk mesajı sen yaz!') : __t('Yükleniyor…'))}</p>`;
  }
  if (typing) h += `<div class="chat-typing">${esc(typing)}</div>`;
  list.innerHTML = h;
  if (!chatIsGroup() && lastOwn && st.read >= lastOwn.id) {
    const el = list.querySelector(`[data-id="${lastOwn.id}"]`);
    if (el) el.insertAdjacentHTML('afterend', `<div class="chat-seen">${esc(__t('Görüldü'))}</div>`);
  }
  chatNoteLine();
  if (follow) chatToBottom();
}

function chatNoteLine() {
  const st = chatS;
  const note = $('chatNote');
  let text = '';
  if (st.gone) text = chatErrText(chatIsGroup() ? 'not_member' : 'not_friend');
  else if (st.blockedByMe) text = __t('Bu kişiyi engelledin. Mesaj gönderemez, sen de ona yazamazsın.');
  else if (st.blockedMe) text = __t('Bu sohbette mesaj gönderilemiyor.');
  else text = chatUi.note;
  if (note) {
    note.textContent = text;
    note.hidden = !text;
  }
  const closed = st.gone || st.blockedMe || st.blockedByMe;
  const form = $('chatForm');
  if (form) form.hidden = closed;
  if (closed && chatUi.edit) chatCancelEdit();
}

function chatFind(id) {
  return chatS.list.find((m) => m.id === id) || null;
}

function chatWait(p, ms) {
  return Promise.race([p, new Promise((r) => setTimeout(r, ms))]).catch(() => {});
}

async function chatSend() {
  if (chatUi.edit) return chatSaveEdit();
  const inp = $('chatInput');
  if (chatBusy || !inp || !chatS.conv || !socSigned()) return undefined;
  const text = inp.value.trim();
  if (!text) return undefined;
  if (text.length > CHAT_MAX) {
    note(chatErrText('too_long'));
    return undefined;
  }
  chatBusy = true;
  const st = chatS;
  try {
    if (chatUi.pingP) await chatWait(chatUi.pingP, 1500);
    const tmp = { id: -(++chatTmpSeq), body: text, mine: true, at: Date.now(), kind: 'msg', sid: '', sname: '', edited: false, deleted: false, sending: true };
    st.list.push(tmp);
    inp.value = '';
    chatUi.follow = true;
    chatDraw();
    try {
      const grp = chatIsGroup();
      const a = cloudRow(await Bridge.chat(grp ? 'chat_group_send' : 'chat_send', grp ? { p_group: st.conv.id, p_body: text } : { p_to: st.conv.id, p_body: text }));
      if (chatS !== st) return undefined;
      const i = st.list.indexOf(tmp);
      const id = a ? socInt(a.id, 0) : 0;
      if (i >= 0) st.list.splice(i, 1);
      if (id > 0 && !chatFind(id)) {
        const at = a ? cloudMs(socTime(a.at)) : NaN;
        st.list.push({ ...tmp, id, body: socText(a.body, CHAT_MAX) || text, at: Number.isFinite(at) ? at : tmp.at, sending: false });
      }
      chatSort(st.list);
      chatUi.pingAt = 0;
      socSfx('ui');
      chatDraw();
    } catch (e) {
      if (chatS !== st) return undefined;
      tmp.sending = false;
      tmp.failed = true;
      note(chatErr(e));
      const m = String(e && e.message || '');
      if (!/rate_limited|blocked|not_friend|not_member/.test(m) && !inp.value) inp.value = text;
      if (/not_friend|not_member/.test(m)) st.gone = true;
      chatDraw();
      setTimeout(() => {
        const i = st.list.indexOf(tmp);
        if (i < 0) return;
        st.list.splice(i, 1);
        if (chatS === st) chatDraw();
      }, 4000);
    }
  } finally {
    chatBusy = false;
  }
  return undefined;
}

function typingPing() {
  const st = chatS;
  const inp = $('chatInput');
  if (!st.conv || st.gone || st.blockedMe || st.blockedByMe || chatUi.edit || !inp || !inp.value.trim() || !socSigned()) return;
  const now = Date.now();
  if (chatUi.pingAt && now - chatUi.pingAt < CHAT_PING_MS) return;
  chatUi.pingAt = now;
  const p = Bridge.chat('chat_ping', chatIsGroup() ? { p_group: st.conv.id } : { p_to: st.conv.id }).catch(() => {});
  chatUi.pingP = p;
  p.then(() => {
    if (chatUi.pingP === p) chatUi.pingP = null;
  });
}

function chatStartEdit(m) {
  const inp = $('chatInput');
  if (!inp) return;
  chatUi.edit = m.id;
  chatUi.bar = 0;
  inp.value = m.body;
  const bar = $('chatEditBar');
  if (bar) bar.hidden = false;
  chatDraw();
  inp.focus();
}

function chatCancelEdit() {
  if (!chatUi.edit) return;
  chatUi.edit = 0;
  const bar = $('chatEditBar');
  if (bar) bar.hidden = true;
  const inp = $('chatInput');
  if (inp) inp.value = '';
}

async function chatSaveEdit() {
  const st = chatS;
  const m = chatFind(chatUi.edit);
  const inp = $('chatInput');
  if (!m || !inp) {
    chatCancelEdit();
    return;
  }
  const text = inp.value.trim();
  if (text === m.body) {
    chatCancelEdit();
    return;
  }
  if (!text || chatBusy) return;
  if (text.length > CHAT_MAX) {
    note(chatErrText('too_long'));
    return;
  }
  chatBusy = true;
  try {
    const a = cloudRow(await Bridge.chat('chat_edit', { p_id: m.id, p_group: chatIsGroup(), p_body: text }));
    if (chatS !== st) return;
    m.body = a && typeof a.body === 'string' ? socText(a.body, CHAT_MAX) : text;
    m.edited = true;
    chatCancelEdit();
    chatCacheSave();
    chatDraw();
  } catch (e) {
    if (chatS !== st) return;
    note(chatErr(e));
    const msg = String(e && e.message || '');
    if (msg.indexOf('edit_expired') >= 0 || msg.indexOf('not_found') >= 0) chatCancelEdit();
    chatDraw();
  } finally {
    chatBusy = false;
  }
}

async function chatUnsend(m) {
  const st = chatS;
  try {
    await Bridge.chat('chat_unsend', { p_id: m.id, p_group: chatIsGroup() });
    if (chatS !== st) return;
    const i = st.list.indexOf(m);
    if (i >= 0) st.list.splice(i, 1);
    chatUi.bar = 0;
    chatUi.arm = 0;
    chatCacheSave();
    chatDraw();
  } catch (e) {
    note(chatErr(e));
  }
}

async function chatReport(m, why) {
  const st = chatS;
  const grp = chatIsGroup();
  try {
    await Bridge.chat(grp ? 'chat_group_report' : 'chat_report', { p_message: m.id, p_reason: why });
    if (chatS !== st) return;
    chatUi.rep = 0;
    chatUi.note = grp
      ? __t("Şikâyetin alındı, teşekkürler. Bu kişinin mesajlarını görmek istemezsen onu Mesajlar'dan engelleyebilirsin.")
      : __t('Şikâyetin alındı, teşekkürler. Bu kişiyi engellemek istersen sağ üstteki menüyü kullan.');
    chatDraw();
  } catch (e) {
    note(chatErr(e));
  }
}

async function chatBlock() {
  const st = chatS;
  if (!st.conv || chatIsGroup()) return;
  const on = !st.blockedByMe;
  try {
    await Bridge.chat('chat_block', { p_id: st.conv.id, p_on: on });
    if (chatS !== st) return;
    st.blockedByMe = on;
    note(on ? __t('{0} engellendi.', [st.conv.name]) : __t('Engel kaldırıldı.'));
    chatHeader();
    chatDraw();
  } catch (e) {
    note(chatErr(e));
  }
}

let chatLeaveTimer = 0;
async function chatLeave() {
  const st = chatS;
  const b = $('chatLeave');
  if (!st.conv || !chatIsGroup() || !b) return;
  if (!chatUi.leaveArm) {
    chatUi.leaveArm = 1;
    b.textContent = __t('Emin misin? Gruptan çık');
    b.classList.add('confirm');
    clearTimeout(chatLeaveTimer);
    chatLeaveTimer = setTimeout(() => {
      chatUi.leaveArm = 0;
      b.textContent = __t('Gruptan çık');
      b.classList.remove('confirm');
    }, 4000);
    return;
  }
  clearTimeout(chatLeaveTimer);
  chatUi.leaveArm = 0;
  b.classList.remove('confirm');
  try {
    await Bridge.chat('chat_group_leave', { p_group: st.conv.id });
    CHAT_CACHED.delete(st.key);
    note(__t('Gruptan çıktın.'));
    if (chatS === st) chatClose();
  } catch (e) {
    note(chatErr(e));
  }
}

function chatProfile() {
  const c = chatS.conv;
  if (c && c.kind !== 'group' && frCodeOk(c.code)) openPlayer(c.code, { name: c.name, av: c.avatar });
}

function chatMembers() {
  const c = chatS.conv;
  if (c && c.kind === 'group' && typeof Grp !== 'undefined' && Grp && typeof Grp.info === 'function') Grp.info(c.id);
}

function chatMenus(which) {
  const m = $('chatMenu');
  const b = $('chatBgMenu');
  if (m) m.hidden = which !== 'menu';
  if (b) b.hidden = which !== 'bg';
  const btn = $('chatMenuBtn');
  if (btn) btn.setAttribute('aria-expanded', which === 'menu' ? 'true' : 'false');
}

function chatClose() {
  chatCacheSave();
  chatStopPoll();
  chatCancelEdit();
  chatMenus(false);
  chatS = chatState(null);
  chatUi = chatUiFresh();
  if (typeof back === 'function') back();
  chatUnread();
  try {
    if (typeof curLayer === 'function' && curLayer() === 'msgPanel' && typeof Msg !== 'undefined' && Msg && typeof Msg.render === 'function') Msg.render();
  } catch (e) { console.error('chatClose failed:', e); /* the inbox redraws when it opens */ }
}

// The menu's dot: any unread message anywhere.
async function chatUnread() {
  const dot = $('chatDot');
  if (!dot) return;
  if (!socSigned()) {
    dot.hidden = true;
    return;
  }
  try {
    const a = cloudRow(await Bridge.chat('chat_ping', {}));
    dot.hidden = !(a && socInt(a.total, 0) > 0);
  } catch (e) {
    dot.hidden = true;
  }
}

function chatStartUnread() {
  if (chatUnreadOn) return;
  chatUnreadOn = true;
  chatUnread();
  setInterval(() => {
    if (document.visibilityState === 'visible') chatUnread();
  }, CHAT_UNREAD_MS);
}

function chatBgPick(which) {
  chatUi.bgFor = which === 'all' ? 'all' : 'one';
  chatMenus(false);
  const f = $('chatBgFile');
  if (f) {
    f.value = '';
    f.click();
  }
}

async function chatBgFile(file) {
  if (!file) return;
  const type = String(file.type || '');
  if (type && !/^image\//.test(type) && type.indexOf('octet-stream') < 0) {
    note(__t('Bu dosya bir resim değil.'));
    return;
  }
  if (typeof fitPhoto !== 'function') return;
  const key = chatUi.bgFor === 'all' ? 'zuvrad.chatbg.all' : (chatS.key ? chatBgKey(chatS.key) : '');
  if (!key) return;
  note(__t('Fotoğraf hazırlanıyor…'));
  let pic;
  try {
    pic = await fitPhoto(file, 1080);
  } catch (e) {
    pic = null;
  }
  if (!chatBgOk(pic)) {
    note(__t('Bu resim açılamadı. Başka bir fotoğraf dene (JPG ya da PNG).'));
    return;
  }
  if (!store.local.set(key, pic)) {
    note(__t('Telefonda yer kalmadı. Başka bir sohbetin arka planını kaldırıp tekrar dene.'));
    return;
  }
  if (key === 'zuvrad.chatbg.all') {
    for (const k of store.keys()) if (k.startsWith('zuvrad.chatbg.') && k !== 'zuvrad.chatbg.all') store.local.remove(k);
  }
  chatApplyBg();
  note(__t('Arka plan değişti.'));
}

function chatBgDel() {
  chatMenus(false);
  if (chatS.key) store.local.remove(chatBgKey(chatS.key));
  store.local.remove('zuvrad.chatbg.all');
  chatApplyBg();
  note(__t('Arka plan kaldırıldı.'));
}

function chatListClick(e) {
  const t = e.target;
  if (!t || !t.closest) return;
  const puz = t.closest('button.chat-puz');
  if (puz) {
    let ok = false;
    try {
      ok = typeof Puz !== 'undefined' && Puz && typeof Puz.openCode === 'function' && Puz.openCode(puz.dataset.puz);
    } catch (err) {
      ok = false;
    }
    if (!ok) note(__t('Bu bulmaca kodu geçersiz ya da eksik kopyalanmış.'));
    return;
  }
  const act = t.closest('button[data-act]');
  if (act) {
    const kind = act.dataset.act;
    if (kind === 'older') {
      chatLoad(true);
      return;
    }
    const bar = act.closest('.chat-bar[data-for]');
    const m = bar ? chatFind(Number(bar.dataset.for)) : null;
    if (!m) return;
    if (kind === 'edit') chatStartEdit(m);
    else if (kind === 'unsend') {
      if (chatUi.arm !== m.id) {
        chatUi.arm = m.id;
        chatDraw();
      } else chatUnsend(m);
    } else if (kind === 'report') chatReport(m, act.dataset.why);
    return;
  }
  const b = t.closest('.chat-m[data-id]');
  if (!b) return;
  const m = chatFind(Number(b.dataset.id));
  if (!m || m.id <= 0 || m.deleted || m.kind === 'event') return;
  if (m.mine) {
    chatUi.bar = chatUi.bar === m.id ? 0 : m.id;
    chatUi.arm = 0;
    chatUi.rep = 0;
  } else {
    chatUi.rep = chatUi.rep === m.id ? 0 : m.id;
    chatUi.bar = 0;
  }
  chatDraw();
}

const Chat = {
  open: chatOpen,
  close: chatClose,
  send: chatSend,
  typingPing,
  cancelEdit: () => {
    chatCancelEdit();
    chatDraw();
  },
  older: () => chatLoad(true),
  block: chatBlock,
  leave: chatLeave,
  profile: chatProfile,
  members: chatMembers,
  // Group information from the group screen: name, member count, founder flag.
  setGroup(info) {
    const c = chatS.conv;
    if (!c || c.kind !== 'group' || !info || socId(info.id) !== c.id) return;
    const name = socText(info.name, CHAT_GROUP_NAME_MAX);
    if (name) c.name = name;
    if (Array.isArray(info.members)) c.members = Math.min(info.members.length, CHAT_GROUP_MAX);
    if (typeof info.mine === 'boolean') c.mine = info.mine;
    chatHeader();
  },
  unread: chatUnread,
  startUnread: chatStartUnread,
  forget: (key) => CHAT_CACHED.delete(key),
  bgPick: chatBgPick,
  bgFile: chatBgFile,
  bgDel: chatBgDel,
  fmtShort,
  get who() { return chatS.conv ? { ...chatS.conv } : null; },
  get count() { return chatS.list.length; },
};

onBoot(6, () => {
  socWire('chatBack', () => Chat.close());
  socWire('chatForm', (e) => {
    e.preventDefault();
    chatSend();
    const inp = $('chatInput');
    if (inp) inp.focus();
  }, 'submit');
  socWire('chatInput', typingPing, 'input');
  socWire('chatInput', (e) => {
    if (e.key === 'Escape' && chatUi.edit) {
      e.preventDefault();
      Chat.cancelEdit();
    }
  }, 'keydown');
  socWire('chatEditCancel', () => Chat.cancelEdit());
  socWire('chatList', chatListClick);
  socWire('chatList', () => { chatUi.follow = chatNear(40); }, 'scroll');
  socWire('chatMenuBtn', (e) => {
    e.stopPropagation();
    chatMenus(isShown('chatMenu') ? false : 'menu');
  });
  socWire('chatProfile', () => { chatMenus(false); chatProfile(); });
  socWire('chatBlock', () => { chatMenus(false); chatBlock(); });
  socWire('chatMembers', () => { chatMenus(false); chatMembers(); });
  socWire('chatLeave', (e) => { e.stopPropagation(); chatLeave(); });
  socWire('chatBgBtn', (e) => { e.stopPropagation(); chatMenus('bg'); });
  socWire('chatBgOne', () => chatBgPick('one'));
  socWire('chatBgAll', () => chatBgPick('all'));
  socWire('chatBgDel', chatBgDel);
  socWire('chatBgFile', (e) => chatBgFile(e.target.files && e.target.files[0]), 'change');
  // The menus close on any press outside them.
  document.addEventListener('click', (e) => {
    if (!isShown('chatMenu') && !isShown('chatBgMenu')) return;
    const t = e.target;
    if (t && t.closest && (t.closest('#chatMenu') || t.closest('#chatBgMenu') || t.closest('#chatMenuBtn'))) return;
    chatMenus(false);
  });
  // A list that grows while followed stays at the bottom.
  const list = $('chatList');
  if (list && typeof ResizeObserver === 'function') {
    new ResizeObserver(() => { if (chatUi.follow) chatToBottom(); }).observe(list);
  }
  try {
    if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.on === 'function') Bridge.on(chatUnread);
  } catch (e) { console.error('social/chat failed:', e); /* the dot follows on the next timer */ }
});

onBoot(9, chatStartUnread);
