// Versus: the versus screen, searches in the queue and friend rooms, and the lobby.

function vsPanelHtml() {
  const cards = [['quick', 'Sistem sana hemen bir rakip bulur.'], ['friend', 'Özel oda kur, kodu arkadaşınla paylaş. Lig puanını etkilemez.'],
    ['ranked', 'Benzer seviyede rakip. Kazanınca lig puanın artar.']];
  return `<div class="vs-rating card"><span class="lbl">${esc(__t('Lig puanın'))}</span><b id="vsRating">—</b><span id="vsRecord" class="sub"></span></div>
    <div class="vs-kinds">${cards.map(([k, d]) => `<button class="vs-kind card" type="button" data-vs-kind="${k}"><b>${esc(__t(VS_KIND_NAME[k]))}</b><span class="sub">${esc(__t(d))}</span></button>`).join('')}</div>
    <div id="vsFriend" class="vs-friend card" hidden>
      <button id="vsCreate" class="btn primary" type="button">${esc(__t('Oda oluştur'))}</button>
      <div class="vs-join"><input id="vsCode" autocomplete="off" autocapitalize="characters" spellcheck="false" placeholder="${esc(__t('Oda kodu'))}"><button id="vsJoin" class="btn" type="button">${esc(__t('Katıl'))}</button></div>
    </div>
    <p class="sub vs-rules">${esc(__t('3 dakika · 5 saniye geri sayım. İkiniz aynı küre sırasıyla oynarsınız, tahtalar ayrıdır. Süre bitince puanı yüksek olan kazanır.'))}</p>
    <p id="vsStatus" class="vs-status" role="status"></p>`;
}

function vsSay(text) {
  vsCur.panelStatus = text || '';
  vsText('vsStatus', vsCur.panelStatus);
}

function vsRenderPanel() {
  const b = vsBody('vsPanel');
  if (!b) return;
  const enabled = typeof Bridge !== 'undefined' && Bridge && Bridge.enabled;
  const signed = enabled && Bridge.signed;
  if (!enabled) {
    b.innerHTML = `<p class="vs-gate">${esc(__t('Çevrim içi özellikler bu sürümde ayarlanmadı.'))}</p>`;
    return;
  }
  if (!signed) {
    b.innerHTML = `<p class="vs-gate">${esc(__t('VS maçları için giriş yapman gerekir. Rakibin seni adınla görür, sonuçların hesabına kaydedilir.'))}</p>
      <button id="vsSignIn" class="btn primary" type="button">${esc(__t('Google ile giriş yap'))}</button>`;
    $('vsSignIn').addEventListener('click', () => { try { Bridge.signIn(); } catch (e) { console.error('vsRenderPanel failed:', e); /* the account box says why */ } });
    return;
  }
  b.innerHTML = vsPanelHtml();
  for (const k of b.querySelectorAll('[data-vs-kind]')) k.addEventListener('click', () => vsPick(k.dataset.vsKind));
  $('vsCreate').addEventListener('click', vsCreate);
  $('vsJoin').addEventListener('click', vsJoin);
  const field = $('vsCode');
  field.addEventListener('keydown', (e) => { if (e.key === 'Enter') vsJoin(); });
  // Six code characters at most: dashes and spaces as typed or pasted fall away.
  field.addEventListener('input', () => {
    const v = vsCode(field.value).slice(0, 6);
    if (field.value !== v) field.value = v;
  });
  vsSay(vsCur.panelStatus);
  vsRefresh();
}

function vsRefresh() {
  if (!$('vsRating')) return;
  const at = vsCur.match;
  vsRpc('vs_my_rating', {}).then((a) => {
    const r = cloudRow(a);
    if (at !== vsCur.match || !r || !$('vsRating')) return;
    vsText('vsRating', i18nInt(r.rating));
    const rec = $('vsRecord');
    if (rec) {
      rec.innerHTML = vsInt(r.games) > 0
        ? __t('{0} galibiyet · {1} yenilgi<br>{2} beraberlik · sıra #{3}', [i18nInt(r.wins), i18nInt(r.losses), i18nInt(r.draws), i18nInt(r.rank)])
        : esc(__t('Henüz VS maçı yok'));
    }
  }, (e) => {
    vsText('vsRecord', '');
    vsSay(vsErr(e));
  });
}

function vsOpen() {
  vsCur.panelStatus = '';
  vsRenderPanel();
  if (vsScreen() !== 'vsPanel' && typeof go === 'function') go('vsPanel');
  // The match the other tab played may be over, or this tab may take it now.
  if (vsCur.elsewhere && vsCur.phase === 'idle') vsResume().catch(() => {});
}

function vsPick(k) {
  if (!Object.hasOwn(VS_KIND_NAME, k)) return;
  const b = vsBody('vsPanel');
  if (b) for (const c of b.querySelectorAll('[data-vs-kind]')) c.classList.toggle('on', c.dataset.vsKind === k);
  if (k === 'friend') {
    vsShow('vsFriend', true);
    return;
  }
  vsShow('vsFriend', false);
  vsStartQueue(k);
}

function vsRefused(e) {
  vsSay(vsErr(e));
  vsSfx('blocked');
}

function vsCreate() {
  const b = $('vsCreate');
  vsSay(__t('Oda kuruluyor…'));
  if (b) b.disabled = true;
  vsRpc('vs_create', { p_kind: 'friend' }).then((r) => {
    if (b) b.disabled = false;
    vsEnter(cloudRow(r));
  }, (e) => {
    if (b) b.disabled = false;
    vsRefused(e);
  });
}

function vsJoin() {
  const f = $('vsCode');
  const code = vsCode(f ? f.value : '');
  if (code.length !== 6) {
    vsSay(__t('Oda kodu 6 karakterdir.'));
    vsSfx('blocked');
    return;
  }
  vsSay(__t('Odaya katılınıyor…'));
  vsRpc('vs_join', { p_code: code }).then((r) => {
    if (f) f.value = '';
    vsEnter(cloudRow(r));
  }, vsRefused);
}

function vsForget() {
  vsFreeRoom();
  vsCur.room = null;
  vsCur.roomId = '';
  vsDropSaved();
}

// A room becomes the current one: a fresh stream and every per-match flag reset.
function vsTake(r, fallbackKind) {
  vsCur.match += 1;
  vsCur.room = r;
  vsCur.roomId = String(r.id);
  vsCur.kind = Object.hasOwn(VS_KIND_NAME, r.kind) ? r.kind : Object.hasOwn(VS_KIND_NAME, fallbackKind) ? fallbackKind : 'friend';
  vsCur.side = vsSides(r).me;
  vsCur.S = vsStreamFor(r.seed);
  vsCur.result = null;
  vsCur.resumeOps = null;
  vsCur.quitting = false;
  vsCur.finished = false;
  vsCur.endSent = false;
  vsCur.unverified = false;
  vsCur.verifyFails = 0;
  vsCur.rematchBusy = false;
}

function vsEnter(r) {
  if (!r || (r.status !== 'waiting' && r.status !== 'playing')) {
    vsSay(vsErr(new Error('room_closed')));
    vsSfx('blocked');
    return;
  }
  vsTake(r, vsCur.kind);
  vsClockFirst(vsClock, r, Date.now());
  vsHoldRoom(vsCur.roomId);
  vsSaveRoom();
  vsPollStart(VS_POLL_MS);
  if (r.status === 'playing') vsBegin(null);
  else vsLobby();
}

function vsLobby() {
  vsPhase('lobby');
  vsCur.lobbyAt = Date.now();
  vsRenderRoom();
  if (vsScreen() !== 'vsRoom' && typeof go === 'function') go('vsRoom');
}

function vsStartQueue(k) {
  vsCur.match += 1;
  vsPhase('queue');
  vsCur.kind = k;
  vsCur.qStart = Date.now();
  vsCur.room = null;
  vsCur.roomId = '';
  vsDropSaved();
  vsRenderRoom();
  if (typeof go === 'function') go('vsRoom');
  vsTickStart();
  const at = vsCur.match;
  vsQueueJoin(k).then(() => {
    if (at === vsCur.match && vsCur.phase === 'queue') vsPollStart(VS_QUEUE_POLL_MS);
  }, (e) => {
    if (at !== vsCur.match || vsCur.phase !== 'queue') return;
    vsPhase('idle');
    vsTickStop();
    if (typeof back === 'function') back();
    vsRefused(e);
  });
}

// Joins the queue; a "matched" answer enters its room at once.
function vsQueueJoin(k) {
  const at = vsCur.match;
  return vsRpc('vs_queue_join', { p_kind: k }).then((a) => {
    if (at !== vsCur.match || vsCur.phase !== 'queue') return;
    const r = cloudRow(a);
    if (r && r.status === 'matched' && r.room) vsEnter(cloudRow(r.room));
  });
}

async function vsQueuePoll() {
  const at = vsCur.match;
  const a = await vsRpc('vs_queue_poll', {});
  if (at !== vsCur.match || vsCur.phase !== 'queue') return;
  const r = cloudRow(a);
  if (r && r.status === 'matched' && r.room) vsEnter(cloudRow(r.room));
  else if (r && r.status === 'none') await vsQueueJoin(vsCur.kind);
  if (vsCur.phase === 'queue') vsRenderRoom();
}

function vsSeatHtml(s, mine, vsReady) {
  if (!s && !mine) {
    return `<div class="vs-seat free"><span class="vs-av">?</span><b>${esc(__t('Bekleniyor'))}</b><span class="sub">${esc(__t('Henüz katılmadı'))}</span></div>`;
  }
  const name = mine ? vsMyName() : vsSeatName(s) || __t('Rakip');
  let line;
  if (vsReady) line = __t('Hazır');
  else if (vsCur.kind === 'ranked' && s && Number.isFinite(vsInt(s.rating)) && s.rating !== null && s.rating !== undefined) line = __t('{0} puan', [i18nInt(s.rating)]);
  else line = __t('Hazır değil');
  let av = `<span class="vs-av">${esc(name.slice(0, 1).toLocaleUpperCase(LOC))}</span>`;
  try {
    if (mine && typeof meHTML === 'function') av = meHTML(40);
  } catch (e) { console.error('vsSeatHtml failed:', e); /* the initial stands */ }
  return `<div class="vs-seat${vsReady ? ' ready' : ''}">${av}<b class="vs-name">${esc(name)}</b><span class="sub">${esc(line)}</span></div>`;
}

function vsRoomLine() {
  if (vsCur.phase === 'queue') {
    const waited = Date.now() - vsCur.qStart;
    let line = (waited >= 60000 ? __t('Şu an çevrim içi oyuncu az, aramaya devam ediliyor… ') : __t('Rakip aranıyor… ')) + vsMmss(waited);
    if (vsCur.kind === 'ranked' && waited >= 10000) line += ' · ' + __t('aralık genişliyor');
    return line;
  }
  if (!vsCur.room) return '';
  const me = vsCur.room[vsCur.side + '_ready'] === true;
  const op = vsCur.room[vsOppSide() + '_ready'] === true;
  if (!vsOppSeat()) {
    return Date.now() - vsCur.lobbyAt >= VS_LOBBY_NUDGE_MS
      ? __t('Arkadaşın henüz katılmadı. Kodu tekrar paylaşabilir ya da odayı kapatabilirsin.')
      : __t('Kodu arkadaşınla paylaş. Katılınca ikiniz de hazır olun.');
  }
  if (me && !op) return vsOppName() + __t(' bekleniyor…');
  if (op && !me) return __t('{0} hazır. Sen de hazır olunca maç başlar.', [vsOppName()]);
  return __t('İkiniz de hazır olunca maç 5 saniyelik geri sayımla başlar.');
}

// The lobby is laid out once per room shape and then updated in place, so a poll never swaps a
// button out from under a press.
function vsRenderRoom() {
  const b = vsBody('vsRoom');
  if (!b) return;
  const searching = vsCur.phase === 'queue';
  const friend = vsCur.kind === 'friend' && !searching;
  vsTitle('vsRoom', __t(VS_KIND_NAME[vsCur.kind] || 'Dostluk Maçı'));
  const shape = `${searching ? 's' : 'r'}${friend ? 'f' : ''}`;
  if (b.dataset.shape !== shape || !$('vsReady')) {
    b.dataset.shape = shape;
    b.innerHTML = `${friend ? `<div class="vs-code card"><span class="lbl">${esc(__t('Oda kodu'))}</span><b id="vsRoomCode"></b><button id="vsInvite" class="btn" type="button">${esc(__t('Davet et'))}</button></div>` : ''}
      <div id="vsSeats" class="vs-seats"></div>
      <p id="vsRoomLine" class="vs-status" role="status"></p>
      <button id="vsReady" class="btn primary" type="button"></button>
      <button id="vsLeave" class="btn" type="button"></button>`;
    const on = (id, fn) => { const e = $(id); if (e) e.addEventListener('click', fn); };
    on('vsInvite', vsInvite);
    on('vsReady', vsReady);
    on('vsLeave', vsLeaveRoom);
  }
  const me = !!vsCur.room && vsCur.room[vsCur.side + '_ready'] === true;
  const opp = vsOppSeat();
  if (friend) vsText('vsRoomCode', vsCur.room && typeof vsCur.room.code === 'string' && vsCur.room.code ? vsCur.room.code : '······');
  const seats = $('vsSeats');
  if (seats) {
    seats.classList.toggle('seeking', searching || !opp);
    const html = `${vsSeatHtml(null, true, me)}<span class="vs-vs">VS</span>${vsSeatHtml(opp, false, !!vsCur.room && vsCur.room[vsOppSide() + '_ready'] === true)}`;
    if (seats.dataset.html !== html) {
      seats.dataset.html = html;
      seats.innerHTML = html;
    }
  }
  vsText('vsRoomLine', vsRoomLine());
  const r = $('vsReady');
  if (r) {
    r.hidden = searching;
    r.disabled = !opp;
    r.textContent = me ? __t('Hazır değilim') : __t('Hazırım');
  }
  vsText('vsLeave', searching ? __t('Aramayı iptal et') : __t('Odadan çık'));
}

function vsReady() {
  if (!vsCur.room || vsCur.phase !== 'lobby') return;
  const want = vsCur.room[vsCur.side + '_ready'] !== true;
  const at = vsCur.match;
  const b = $('vsReady');
  if (b) b.disabled = true;
  vsRpc('vs_ready', { p_room: vsCur.roomId, p_ready: want }).then((a) => {
    const r = cloudRow(a);
    if (at !== vsCur.match || !r) return;
    vsClockFirst(vsClock, r, Date.now());
    vsCur.room = r;
    vsOnRoom(r);
  }, (e) => {
    if (at !== vsCur.match) return;
    if (b) b.disabled = false;
    vsText('vsRoomLine', vsErr(e));
  });
}

async function vsInvite() {
  if (!vsCur.room || !vsCur.room.code) return;
  const base = typeof ZUVRA_CLOUD !== 'undefined' && ZUVRA_CLOUD && ZUVRA_CLOUD.webBaseUrl ? ' ' + ZUVRA_CLOUD.webBaseUrl : '';
  const text = __t("ZÜVRA'da benimle VS maçı yap! Oda kodu: {0}", [vsCur.room.code]) + base;
  if (typeof navigator !== 'undefined' && navigator.share) {
    try {
      await navigator.share({ text });
    } catch (e) { /* a cancelled share ends here */ }
    return;
  }
  try {
    await navigator.clipboard.writeText(text);
    vsText('vsRoomLine', __t('Davet metni kopyalandı. Arkadaşına gönder.'));
  } catch (e) {
    vsText('vsRoomLine', __t('Oda kodu: {0}', [vsCur.room.code]));
  }
}

function vsLeaveRoom() {
  vsPollStop();
  const was = vsCur.phase;
  const id = vsCur.roomId;
  vsPhase('idle');
  vsCur.match += 1;
  vsTickStop();
  if (was === 'queue') vsRpc('vs_queue_leave', {}).catch(() => {});
  if (id) vsRpc('vs_leave', { p_room: id }).catch(() => {});
  vsForget();
  if (vsScreen() === 'vsRoom' && typeof back === 'function') back();
  if (vsScreen() === 'vsPanel') vsRenderPanel();
}
