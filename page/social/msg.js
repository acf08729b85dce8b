// The messages screen (groups and friends with their last message), its long-press sheet, the
// group screen (new group, members, founder controls) and the two message preferences.

const MSG_HOLD_MS = 500;
const MSG_HOLD_MOVE = 10;
const MSG_GROUP_ICON = '<span class="soc-pic soc-grp" style="width:36px;height:36px"><svg viewBox="0 0 24 24" aria-hidden="true"><circle cx="9" cy="9" r="3"/><circle cx="16" cy="10" r="2.4"/><path d="M3.5 19c.5-3 2.7-4.6 5.5-4.6s5 1.6 5.5 4.6M14.5 14.6c2.6-.3 4.8 1 5.5 3.9"/></svg></span>';

let msgNow = { groups: [], friends: [] };
let msgAct = null; // the entry whose sheet is open
let msgSeq = 0;

function msgOpen() {
  socStat('msgStat', '');
  msgActClose();
  if (typeof go === 'function') go('msgPanel');
  msgRender();
  chatUnread();
}

function msgClose() {
  msgActClose();
  if (typeof back === 'function') back();
  chatUnread();
}

function msgRowHTML(e) {
  const pin = ChatLocal.pinned(e.key)
    ? `<span class="msg-pin" title="${esc(__t('Sabitlendi'))}"><svg viewBox="0 0 24 24" aria-hidden="true"><path d="M9 3h6l-1 6 4 4H6l4-4zM12 13v8"/></svg></span>`
    : '';
  let pic = MSG_GROUP_ICON;
  let line = msgLastText(e);
  if (e.kind === 'group') {
    if (!line) line = i18nCount(e.members, '{0} üye', [i18nFinite(e.members)]);
  } else {
    const dot = msgOnline(e) ? `<i class="msg-on" title="${esc(__t('çevrimiçi'))}"></i>` : '';
    pic = `<span class="msg-pic">${socPic(e.thumb, e.avatar, 36)}${dot}</span>`;
    if (!line) line = e.blocked ? __t('Engellendi') : __t('Mesaj yaz');
  }
  const time = e.lastId ? fmtShort(e.lastAt) : '';
  const badge = e.unread ? `<span class="msg-n">${esc(msgUnreadText(e.unread))}</span>` : '';
  return `<div class="row msg-row${e.unread ? ' unread' : ''}" role="button" tabindex="0" data-key="${esc(e.key)}">${pic}`
    + `<span class="rt"><span class="lbl soc-name">${esc(e.name)}${pin}</span><span class="sub msg-last">${esc(line)}</span></span>`
    + `<span class="msg-side"><span class="meta">${esc(time)}</span>${badge}</span></div>`;
}

function msgDraw() {
  const g = $('msgGroups');
  const gt = $('msgGrpT');
  const f = $('msgFriends');
  if (g) {
    g.hidden = !msgNow.groups.length;
    g.innerHTML = msgNow.groups.map(msgRowHTML).join('');
  }
  if (gt) gt.hidden = !msgNow.groups.length;
  if (f) {
    f.innerHTML = msgNow.friends.length ? msgNow.friends.map(msgRowHTML).join('')
      : `<p class="sub soc-empty">${esc(__t('Mesajlaşmak için önce arkadaş ekle. Arkadaşlar bölümünden kodunu paylaşabilirsin.'))}</p>`;
  }
  const none = !msgNow.friends.length;
  const b = $('msgGrpBtn');
  if (b) b.disabled = none;
  const nb = $('msgNewGrp');
  if (nb) nb.disabled = none;
}

async function msgRender() {
  if (!isShown('msgPanel')) return;
  const signed = socGate('msgOut', 'msgOutText', 'msgSignIn', 'Mesajlaşmak için Google ile giriş yap.');
  const inn = $('msgIn');
  if (inn) inn.hidden = !signed;
  const nb = $('msgNewGrp');
  if (nb) nb.hidden = !signed;
  if (!signed) return;
  msgDraw();
  const seq = ++msgSeq;
  try {
    const a = await Bridge.chat('chat_inbox', {});
    if (seq !== msgSeq || !isShown('msgPanel')) return;
    msgNow = msgInbox(a);
    socStat('msgStat', '');
    msgDraw();
  } catch (e) {
    if (seq === msgSeq) socStat('msgStat', chatErr(e));
  }
}

function msgFind(key) {
  return msgNow.groups.find((e) => e.key === key) || msgNow.friends.find((e) => e.key === key) || null;
}

function msgActOpen(e) {
  msgAct = e;
  const name = $('msgActName');
  if (name) name.textContent = e.name;
  const pin = $('msgActPin');
  if (pin) pin.textContent = ChatLocal.pinned(e.key) ? __t('Sabitlemeyi kaldır') : __t('Başa sabitle');
  const prof = $('msgActProf');
  if (prof) prof.hidden = !(e.kind === 'dm' && frCodeOk(e.code));
  disarm('msgActClear', 'Tüm mesajları sil');
  const s = $('msgAct');
  if (s) {
    s.hidden = false;
    if (typeof navToTop === 'function') navToTop(s);
  }
}

function msgActClose() {
  msgAct = null;
  const s = $('msgAct');
  if (s) s.hidden = true;
}

function msgPin() {
  const e = msgAct;
  if (!e) return;
  ChatLocal.togglePin(e.key);
  msgActClose();
  msgNow = msgInbox(msgRaw(msgNow));
  msgDraw();
}

// The lists back in answer form, for re-sorting after a pin without a round trip.
function msgRaw(now) {
  const back = (e) => ({
    id: e.id, name: e.name, members: e.members, mine: e.mine, avatar: e.avatar, thumb: e.thumb, code: e.code,
    seen_at: e.seen, blocked: e.blocked, last_id: e.lastId || null, last_body: e.lastBody, last_at: e.lastAt,
    last_mine: e.lastMine, last_deleted: e.lastDeleted, last_kind: e.lastKind, last_name: e.lastName, unread: e.unread,
  });
  return { groups: now.groups.map(back), friends: now.friends.map(back) };
}

function msgProf() {
  const e = msgAct;
  msgActClose();
  if (e && e.kind === 'dm' && frCodeOk(e.code)) openPlayer(e.code, { name: e.name, av: e.avatar });
}

async function msgClear() {
  const e = msgAct;
  if (!e || !confirmPress('msgActClear', 'Emin misin? Bu cihazdan silinir')) return;
  if (e.lastId) {
    ChatLocal.setClr(e.key, e.lastId);
    Chat.forget(e.key);
    if (e.unread) {
      // Marks the conversation read on the server up to the cleared message.
      const args = e.kind === 'group' ? { p_group: e.id } : { p_with: e.id };
      try {
        await Bridge.chat(e.kind === 'group' ? 'chat_group_history' : 'chat_history', { ...args, p_after: e.lastId, p_limit: 1 });
      } catch (err) { /* the mark holds on this device anyway */ }
    }
  }
  msgActClose();
  msgNow = msgInbox(msgRaw(msgNow));
  msgDraw();
  chatUnread();
  note(__t('Sohbet temizlendi.'));
}

// A row: a tap opens the conversation; a hold (or the context-menu gesture) opens the sheet.
function msgBindRows(root) {
  if (!root) return;
  let hold = null;
  let held = false;
  const cancel = () => {
    if (hold) clearTimeout(hold.timer);
    hold = null;
  };
  const fire = (row) => {
    const e = msgFind(row.dataset.key);
    if (!e) return;
    held = true;
    try {
      if (typeof buzz === 'function') buzz(15);
      else if (navigator.vibrate) navigator.vibrate(15);
    } catch (err) { console.error('fire failed:', err); /* no vibration */ }
    msgActOpen(e);
  };
  root.addEventListener('pointerdown', (ev) => {
    const row = ev.target.closest && ev.target.closest('.msg-row');
    if (!row) return;
    held = false;
    cancel();
    hold = { x: ev.clientX, y: ev.clientY, timer: setTimeout(() => { hold = null; fire(row); }, MSG_HOLD_MS) };
  });
  root.addEventListener('pointermove', (ev) => {
    if (hold && Math.hypot(ev.clientX - hold.x, ev.clientY - hold.y) > MSG_HOLD_MOVE) cancel();
  });
  for (const t of ['pointerup', 'pointercancel', 'pointerleave']) root.addEventListener(t, cancel);
  root.addEventListener('contextmenu', (ev) => {
    const row = ev.target.closest && ev.target.closest('.msg-row');
    if (!row) return;
    ev.preventDefault();
    cancel();
    fire(row);
  });
  const open = (row) => {
    const e = msgFind(row.dataset.key);
    if (e) Chat.open(msgConv(e));
  };
  root.addEventListener('click', (ev) => {
    const row = ev.target.closest && ev.target.closest('.msg-row');
    if (!row) return;
    if (held) {
      held = false;
      return;
    }
    open(row);
  });
  root.addEventListener('keydown', (ev) => {
    const row = ev.target.closest && ev.target.closest('.msg-row');
    if (!row || ev.target !== row) return;
    if (ev.key === 'Enter' || ev.key === ' ') {
      ev.preventDefault();
      open(row);
    } else if (ev.key === 'ContextMenu') {
      ev.preventDefault();
      fire(row);
    }
  });
}

const Msg = {
  open: msgOpen,
  render: msgRender,
  pin: msgPin,
  prof: msgProf,
  clear: msgClear,
  actClose: msgActClose,
  get friends() { return msgNow.friends.map((e) => ({ ...e })); },
};

// ---- groups ----

let grpMode = 'new';
let grpInfoNow = null;
let grpChosen = new Set();
let grpFriendsNow = [];
const GRP_ARMED = new Set();

function grpSetTitle(text) {
  const t = $('grpTitle');
  if (t) t.textContent = __t(text);
}

function grpFriendRows() {
  const members = new Set(grpInfoNow ? grpInfoNow.members.map((m) => m.id) : []);
  return grpFriendsNow.filter((f) => !f.blocked && !members.has(f.id));
}

function grpDrawPick() {
  const pick = $('grpPick');
  const pickT = $('grpPickT');
  const ok = $('grpOk');
  const founder = grpMode === 'new' || (grpInfoNow && grpInfoNow.mine);
  if (pickT) {
    pickT.hidden = !founder;
    pickT.textContent = grpMode === 'new' ? __t('Arkadaşlarını seç') : __t('Arkadaşlarını ekle');
  }
  if (pick) pick.hidden = !founder;
  if (ok) ok.hidden = !founder;
  if (!founder || !pick) return;
  const rows = grpFriendRows();
  for (const id of [...grpChosen]) if (!rows.some((f) => f.id === id)) grpChosen.delete(id);
  pick.innerHTML = rows.length ? rows.map((f) => {
    const on = grpChosen.has(f.id);
    return `<button type="button" class="row grp-pick${on ? ' on' : ''}" data-id="${esc(f.id)}" aria-pressed="${on}">${socPic(f.thumb, f.avatar, 32)}`
      + `<span class="lbl soc-name">${esc(f.name)}</span><i class="grp-check" aria-hidden="true"></i></button>`;
  }).join('') : `<p class="sub soc-empty">${esc(grpMode === 'new' ? __t('Gruba ekleyebileceğin arkadaşın yok.') : __t('Eklenebilecek başka arkadaşın yok.'))}</p>`;
  if (ok) {
    const n = grpChosen.size;
    if (grpMode === 'new') ok.textContent = n ? __t('Grubu kur ({0} kişi)', [n + 1]) : __t('Grubu kur');
    else ok.textContent = n ? i18nCount(n, '{0} kişiyi ekle', [n]) : __t('Üye ekle');
    ok.disabled = !n;
  }
}

function grpDrawInfo() {
  const info = grpInfoNow;
  const mt = $('grpMemT');
  const ml = $('grpMembers');
  const name = $('grpName');
  const save = $('grpSave');
  if (!info) {
    if (mt) mt.hidden = true;
    if (ml) ml.hidden = true;
    if (save) save.hidden = true;
    if (name) name.readOnly = false;
    return;
  }
  if (name) {
    name.value = info.name;
    name.readOnly = !info.mine;
  }
  if (save) save.hidden = !info.mine;
  if (mt) {
    mt.hidden = false;
    mt.textContent = __t('Üyeler ({0})', [info.members.length]);
  }
  if (ml) {
    ml.hidden = false;
    ml.innerHTML = info.members.map((m) => {
      let btn = '';
      if (info.mine && !m.me) {
        const armed = GRP_ARMED.has(m.id);
        btn = `<button type="button" class="pfb${armed ? ' confirm' : ''}" data-rm="${esc(m.id)}">${esc(armed ? __t('Emin misin?') : __t('Çıkar'))}</button>`;
      }
      const who = m.name + (m.me ? __t(' (sen)') : '');
      return `<div class="row">${socPic(m.thumb, m.avatar, 32)}<span class="rt"><span class="lbl soc-name">${esc(who)}</span>`
        + `${m.owner ? `<span class="sub">${esc(__t('Kurucu'))}</span>` : ''}</span>${btn}</div>`;
    }).join('');
  }
}

// A group-info answer, cleaned.
function grpInfoOf(a) {
  const r = cloudRow(a);
  if (!r) return null;
  const id = socId(r.id);
  if (!id) return null;
  return {
    id,
    name: socText(r.name, CHAT_GROUP_NAME_MAX),
    mine: r.mine === true,
    members: socList(r.members, CHAT_GROUP_MAX).filter((m) => m && typeof m === 'object' && socId(m.id)).map((m) => ({
      id: socId(m.id), name: socName(m.name) || __t('Oyuncu'), avatar: socAvIndex(m.avatar), thumb: socPhoto(m.thumb), me: m.me === true, owner: m.owner === true,
    })),
  };
}

function grpTake(a) {
  const info = grpInfoOf(a);
  if (!info) return;
  grpInfoNow = info;
  GRP_ARMED.clear();
  grpDrawInfo();
  grpDrawPick();
  try {
    Chat.setGroup(info);
  } catch (e) { /* no conversation open */ }
}

async function grpLoadFriends() {
  try {
    grpFriendsNow = msgInbox(await Bridge.chat('chat_inbox', {})).friends;
  } catch (e) {
    grpFriendsNow = msgNow.friends;
  }
}

async function grpOpenNew() {
  grpMode = 'new';
  grpInfoNow = null;
  grpChosen = new Set();
  GRP_ARMED.clear();
  grpSetTitle('Grup kur');
  const name = $('grpName');
  if (name) {
    name.value = '';
    name.readOnly = false;
  }
  socStat('grpStat', '');
  grpDrawInfo();
  grpFriendsNow = msgNow.friends;
  grpDrawPick();
  if (typeof go === 'function') go('grpPanel');
  await grpLoadFriends();
  if (grpMode === 'new') grpDrawPick();
}

async function grpInfo(id) {
  grpMode = 'info';
  grpInfoNow = null;
  grpChosen = new Set();
  GRP_ARMED.clear();
  grpSetTitle('Grup');
  socStat('grpStat', '');
  const name = $('grpName');
  if (name) {
    name.value = '';
    name.readOnly = true;
  }
  grpDrawInfo();
  const pick = $('grpPick');
  if (pick) pick.innerHTML = '';
  for (const el of ['grpPick', 'grpPickT', 'grpOk']) {
    const e = $(el);
    if (e) e.hidden = true;
  }
  if (typeof go === 'function') go('grpPanel');
  try {
    const [a] = await Promise.all([Bridge.chat('chat_group_info', { p_group: String(id) }), grpLoadFriends()]);
    if (grpMode !== 'info') return;
    grpTake(a);
  } catch (e) {
    socStat('grpStat', chatErr(e));
  }
}

let grpBusy = false;
async function grpOk() {
  const ok = $('grpOk');
  if (grpBusy || !ok) return;
  const members = [...grpChosen];
  if (grpMode === 'new') {
    const name = ($('grpName') || {}).value || '';
    if (!name.trim()) {
      socStat('grpStat', chatErrText('bad_name'));
      socSfx('blocked');
      return;
    }
    grpBusy = true;
    ok.disabled = true;
    try {
      const r = cloudRow(await Bridge.chat('chat_group_create', { p_name: name.trim(), p_members: members }));
      if (!r || !socId(r.id)) throw new Error('bad_answer');
      socSfx('unlock');
      if (typeof back === 'function') back();
      Chat.open({ kind: 'group', id: r.id, name: socText(r.name, CHAT_GROUP_NAME_MAX) || name.trim(), members: socList(r.members, CHAT_GROUP_MAX).length, mine: true });
    } catch (e) {
      socStat('grpStat', chatErr(e));
      ok.disabled = false;
    } finally {
      grpBusy = false;
    }
    return;
  }
  if (!grpInfoNow || !grpInfoNow.mine || !members.length) return;
  grpBusy = true;
  ok.disabled = true;
  try {
    const a = await Bridge.chat('chat_group_add', { p_group: grpInfoNow.id, p_members: members });
    grpChosen = new Set();
    grpTake(a);
    socStat('grpStat', __t('Eklendi.'), true);
  } catch (e) {
    socStat('grpStat', chatErr(e));
    ok.disabled = false;
  } finally {
    grpBusy = false;
  }
}

async function grpRename() {
  const info = grpInfoNow;
  const name = $('grpName');
  if (!info || !info.mine || !name || grpBusy) return;
  grpBusy = true;
  try {
    grpTake(await Bridge.chat('chat_group_rename', { p_group: info.id, p_name: name.value.trim() }));
    socStat('grpStat', __t('Kaydedildi.'), true);
  } catch (e) {
    socStat('grpStat', chatErr(e));
  } finally {
    grpBusy = false;
  }
}

async function grpRemove(btn) {
  const info = grpInfoNow;
  const id = btn.dataset.rm;
  if (!info || !info.mine || !id) return;
  if (!GRP_ARMED.has(id)) {
    GRP_ARMED.add(id);
    btn.classList.add('confirm');
    btn.textContent = __t('Emin misin?');
    return;
  }
  btn.disabled = true;
  try {
    grpTake(await Bridge.chat('chat_group_remove', { p_group: info.id, p_id: id }));
  } catch (e) {
    socStat('grpStat', chatErr(e));
    btn.disabled = false;
  }
}

function grpClose() {
  if (typeof back === 'function') back();
  if (typeof curLayer === 'function' && curLayer() === 'msgPanel') msgRender();
}

const Grp = {
  openNew: grpOpenNew,
  info: grpInfo,
  ok: grpOk,
  rename: grpRename,
};

// ---- message preferences ----

let prefsLoaded = false;
let prefsNow = { read_receipts: true, show_online: true };
const PREF_BTN = { read_receipts: 'prefRead', show_online: 'prefOnline' };
const PREF_ARG = { read_receipts: 'p_read', show_online: 'p_online' };

function prefsShow(p) {
  prefsNow = { read_receipts: !(p && p.read_receipts === false), show_online: !(p && p.show_online === false) };
  for (const k of Object.keys(PREF_BTN)) {
    const b = $(PREF_BTN[k]);
    if (b) b.setAttribute('aria-pressed', prefsNow[k] ? 'true' : 'false');
  }
}

function prefsSection(on) {
  for (const id of ['secMsg', 'msgPrefs', 'setNavMsg']) {
    const e = $(id);
    if (e) e.hidden = !on;
  }
}

let prefsSeq = 0;
async function prefsLoad() {
  const signed = socSigned();
  prefsSection(signed);
  prefsLoaded = false;
  if (!signed) return;
  const seq = ++prefsSeq;
  socStat('msgPrefStat', '');
  try {
    const a = cloudRow(await Bridge.chat('chat_prefs_get', {}));
    if (seq !== prefsSeq) return;
    prefsShow(a);
    prefsLoaded = true;
  } catch (e) {
    if (seq === prefsSeq) socStat('msgPrefStat', chatErr(e));
  }
}

async function prefsSet(name) {
  if (!prefsLoaded || !Object.prototype.hasOwnProperty.call(PREF_BTN, name)) return;
  const was = { ...prefsNow };
  const want = !prefsNow[name];
  prefsShow({ ...prefsNow, [name]: want });
  socStat('msgPrefStat', '');
  try {
    const a = cloudRow(await Bridge.chat('chat_prefs_set', { [PREF_ARG[name]]: want }));
    prefsShow(a || prefsNow);
  } catch (e) {
    prefsShow(was);
    socStat('msgPrefStat', chatErr(e));
  }
}

const MsgPrefs = { load: prefsLoad, set: prefsSet };

onBoot(6, () => {
  socWire('msgClose', msgClose);
  socWire('msgSignIn', socSignIn);
  socWire('msgGrpBtn', () => Grp.openNew());
  socWire('msgNewGrp', () => Grp.openNew());
  msgBindRows($('msgGroups'));
  msgBindRows($('msgFriends'));
  socWire('msgActPin', msgPin);
  socWire('msgActProf', msgProf);
  socWire('msgActClear', msgClear);
  socWire('msgActCancel', msgActClose);
  // A press outside the sheet's card closes it.
  socWire('msgAct', (e) => { if (e.target === $('msgAct')) msgActClose(); });
  socWire('grpClose', grpClose);
  socWire('grpOk', grpOk);
  socWire('grpSave', grpRename);
  socWire('grpPick', (e) => {
    const b = e.target.closest && e.target.closest('.grp-pick[data-id]');
    if (!b) return;
    const id = b.dataset.id;
    if (grpChosen.has(id)) grpChosen.delete(id);
    else grpChosen.add(id);
    grpDrawPick();
  });
  socWire('grpMembers', (e) => {
    const b = e.target.closest && e.target.closest('button[data-rm]');
    if (b && !b.disabled) grpRemove(b);
  });
  socWire('prefRead', () => prefsSet('read_receipts'));
  socWire('prefOnline', () => prefsSet('show_online'));
  try {
    if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.on === 'function') {
      Bridge.on(() => {
        if (isShown('msgPanel')) msgRender();
        if (isShown('settingsPanel')) prefsLoad();
      });
    }
  } catch (e) { console.error('social/msg failed:', e); /* screens redraw when they open */ }
});
