// The inbox without the DOM: entries cleaned, cleared marks applied, the order of the lists and
// the last-message texts.

const MSG_ONLINE_MS = 75000;

// An inbox entry cleaned; null when it names nothing. `kind` is "group" or "dm".
function msgEntry(e, kind) {
  if (!e || typeof e !== 'object') return null;
  const id = socId(e.id);
  if (!id) return null;
  const lastId = socInt(e.last_id, 0);
  const out = {
    kind,
    key: chatKey(kind, id),
    id,
    name: (kind === 'group' ? socText(e.name, CHAT_GROUP_NAME_MAX) : socName(e.name)) || (kind === 'group' ? __t('Grup') : __t('Oyuncu')),
    lastId: lastId > 0 ? lastId : 0,
    lastBody: socText(e.last_body, CHAT_MAX),
    lastAt: typeof cloudMs === 'function' ? cloudMs(socTime(e.last_at)) : NaN,
    lastMine: e.last_mine === true,
    lastDeleted: e.last_deleted === true,
    unread: Math.max(0, socInt(e.unread, 0)),
  };
  if (kind === 'group') {
    out.members = Math.max(0, socInt(e.members, 0));
    out.mine = e.mine === true;
    out.lastKind = e.last_kind === 'event' ? 'event' : 'msg';
    out.lastName = socName(e.last_name);
  } else {
    out.avatar = socAvIndex(e.avatar);
    out.thumb = socPhoto(e.thumb);
    out.code = socCode(e.code);
    out.seen = typeof cloudMs === 'function' ? cloudMs(socTime(e.seen_at)) : NaN;
    out.blocked = e.blocked === true;
  }
  // Cleared on this device: as if there were no last message and nothing unread.
  if (out.lastId && out.lastId <= ChatLocal.clr(out.key)) {
    out.lastId = 0;
    out.lastBody = '';
    out.lastAt = NaN;
    out.lastDeleted = false;
    out.unread = 0;
  }
  return out;
}

function msgInbox(a) {
  const r = a && typeof a === 'object' && !Array.isArray(a) ? a : {};
  const pins = ChatLocal.pins();
  const order = (list) => list.sort((x, y) => {
    const px = pins.includes(x.key) ? 1 : 0;
    const py = pins.includes(y.key) ? 1 : 0;
    return py - px || y.lastId - x.lastId;
  });
  return {
    groups: order(socPlayers(r.groups).map((e) => msgEntry(e, 'group')).filter(Boolean)),
    friends: order(socPlayers(r.friends).map((e) => msgEntry(e, 'dm')).filter(Boolean)),
  };
}

// The row's second line: the event itself, the last message with its sender, or ''.
function msgLastText(e) {
  if (!e.lastId) return '';
  if (e.kind === 'group' && e.lastKind === 'event') return e.lastBody;
  let pre = '';
  if (e.lastMine) pre = __t('Sen: ');
  else if (e.kind === 'group') pre = `${e.lastName || __t('Oyuncu')}: `;
  return pre + (e.lastDeleted ? __t('mesaj geri alındı') : e.lastBody);
}

function msgUnreadText(n) {
  return n > 9 ? '9+' : String(n);
}

function msgOnline(e, now = Date.now()) {
  return e.kind === 'dm' && !e.blocked && Number.isFinite(e.seen) && now - e.seen < MSG_ONLINE_MS;
}

// The conversation a row opens.
function msgConv(e) {
  if (e.kind === 'group') return { kind: 'group', id: e.id, name: e.name, members: e.members, mine: e.mine };
  return { kind: 'dm', id: e.id, name: e.name, avatar: e.avatar, thumb: e.thumb, code: e.code };
}
