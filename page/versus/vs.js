// Vs: the versus mode around the op stream — the versus screen, searches and friend rooms, the
// lobby, the countdown and the match on the server's clock, the verified result, rematches,
// quitting, and picking a running match up again after a reload. The back-end decides pairing,
// rooms and results; the page polls the room and shows what it answers.

const VS_POLL_MS = 550;
const VS_QUEUE_POLL_MS = 1500;
const VS_TICK_MS = 200;
const VS_SAVED = 'zuvra.__vs';
const VS_LOBBY_NUDGE_MS = 180000;

// The round's phase changes through its owner.
function vsPhaseOfRound(to) {
  if (typeof setPhase === 'function') setPhase(to);
}

const Vs = (() => {
  let phase = 'idle';
  let room = null;
  let roomId = '';
  let kind = '';
  let side = 'host';
  let S = null;
  const clock = { off: 0, rttBest: VS_NONE_RTT };
  let result = null;
  let resumeOps = null;
  let quitting = false;
  let finished = false;
  let endSent = false;
  let unverified = false;
  let verifyFails = 0;
  let verifyT = 0;
  let pollT = 0;
  let pollBusy = false;
  let tickT = 0;
  let countHideT = 0;
  let qStart = 0;
  let lobbyAt = 0;
  let countSec = -1;
  let lastSec = -1;
  let rematchBusy = false;
  let match = 0; // counts matches and rooms: late answers of an older one are dropped
  let panelStatus = '';

  const el = (id) => (typeof document !== 'undefined' ? document.getElementById(id) : null);
  const t = (text, args) => __t(text, args);
  const now = () => Date.now() + clock.off;
  const call = (name, args) => (typeof Bridge !== 'undefined' && Bridge ? Bridge.vs(name, args) : Promise.reject(new Error('signed_out')));
  const inMode = () => typeof MODE !== 'undefined' && MODE === 'vs';
  const active = () => inMode() && ['count', 'play', 'done', 'finish', 'result'].includes(phase);
  const running = () => ['count', 'play', 'done'].includes(phase);
  const sfxPlay = (name, ...a) => {
    try { if (typeof sfx !== 'undefined' && sfx && typeof sfx[name] === 'function') sfx[name](...a); } catch (e) { /* sound is decoration */ }
  };
  const vib = (p) => {
    try { if (typeof buzz === 'function') buzz(p); } catch (e) { /* ignored */ }
  };
  const show = (id, on) => {
    const e = el(id);
    if (e) e.hidden = !on;
    return e;
  };
  const setText = (id, text) => {
    const e = el(id);
    if (e) e.textContent = text;
    return e;
  };
  const body = (id) => {
    const s = el(id);
    return s ? s.querySelector('.scr-b') : null;
  };
  const title = (id, text) => {
    const s = el(id);
    const h = s && s.querySelector('.scr-h h2');
    if (h) h.textContent = text;
  };
  const curScreen = () => (typeof curLayer === 'function' ? curLayer() : null);
  const saveMatch = () => {
    try { if (typeof store !== 'undefined') store.set(VS_SAVED, JSON.stringify({ room: roomId, kind })); } catch (e) { /* ignored */ }
  };
  const dropSaved = () => {
    try { localStorage.removeItem(VS_SAVED); } catch (e) { /* ignored */ }
  };
  const readSaved = () => {
    try {
      const v = JSON.parse(typeof store !== 'undefined' ? store.get(VS_SAVED) : localStorage.getItem(VS_SAVED));
      return v && typeof v === 'object' && typeof v.room === 'string' && v.room ? v : null;
    } catch (e) {
      return null;
    }
  };
  const myName = () => {
    try {
      const p = typeof Profiles !== 'undefined' && Profiles && typeof Profiles.active === 'function' ? Profiles.active() : null;
      if (p && p.name) return String(p.name);
    } catch (e) { /* ignored */ }
    return t('Sen');
  };
  const oppSide = () => (side === 'host' ? 'guest' : 'host');
  const oppSeat = () => (room && room[oppSide()] && typeof room[oppSide()] === 'object' ? room[oppSide()] : null);
  // A seat's name as the back-end sends it, cut to a player name's length.
  const seatName = (s) => {
    const n = s && typeof s.name === 'string' ? s.name.trim() : '';
    return typeof cloudName === 'function' ? cloudName(n) : n;
  };
  const oppName = () => seatName(oppSeat()) || t('Rakip');
  const ownScore = () => (typeof G !== 'undefined' && G && Number.isFinite(G.score) ? G.score : 0);
  const mirrorScore = () => (S && S.opp && Number.isFinite(S.opp.score) ? S.opp.score : 0);
  const num = (v) => vsInt(v);

  function streamFor(seed) {
    return vsStreamMake({
      call,
      wait: (ms) => new Promise((ok) => setTimeout(ok, ms)),
      room: () => roomId,
      board: () => (active() && typeof G !== 'undefined' ? G : null),
      net: netNotice,
    }, seed, null);
  }

  function netNotice() {
    show('vsNet', !!S && S.fails >= 2 && running());
  }

  // ---- the versus screen ------------------------------------------------------------------

  function panelHtml() {
    const cards = [['quick', 'Sistem sana hemen bir rakip bulur.'], ['friend', 'Özel oda kur, kodu arkadaşınla paylaş. Lig puanını etkilemez.'],
      ['ranked', 'Benzer seviyede rakip. Kazanınca lig puanın artar.']];
    return `<div class="vs-rating card"><span class="lbl">${esc(t('Lig puanın'))}</span><b id="vsRating">—</b><span id="vsRecord" class="sub"></span></div>
      <div class="vs-kinds">${cards.map(([k, d]) => `<button class="vs-kind card" type="button" data-vs-kind="${k}"><b>${esc(t(VS_KIND_NAME[k]))}</b><span class="sub">${esc(t(d))}</span></button>`).join('')}</div>
      <div id="vsFriend" class="vs-friend card" hidden>
        <button id="vsCreate" class="btn primary" type="button">${esc(t('Oda oluştur'))}</button>
        <div class="vs-join"><input id="vsCode" autocomplete="off" autocapitalize="characters" spellcheck="false" placeholder="${esc(t('Oda kodu'))}"><button id="vsJoin" class="btn" type="button">${esc(t('Katıl'))}</button></div>
      </div>
      <p class="sub vs-rules">${esc(t('3 dakika · 5 saniye geri sayım. İkiniz aynı küre sırasıyla oynarsınız, tahtalar ayrıdır. Süre bitince puanı yüksek olan kazanır.'))}</p>
      <p id="vsStatus" class="vs-status" role="status"></p>`;
  }

  function status(text) {
    panelStatus = text || '';
    setText('vsStatus', panelStatus);
  }

  function renderPanel() {
    const b = body('vsPanel');
    if (!b) return;
    const enabled = typeof Bridge !== 'undefined' && Bridge && Bridge.enabled;
    const signed = enabled && Bridge.signed;
    if (!enabled) {
      b.innerHTML = `<p class="vs-gate">${esc(t('Çevrim içi özellikler bu sürümde ayarlanmadı.'))}</p>`;
      return;
    }
    if (!signed) {
      b.innerHTML = `<p class="vs-gate">${esc(t('VS maçları için giriş yapman gerekir. Rakibin seni adınla görür, sonuçların hesabına kaydedilir.'))}</p>
        <button id="vsSignIn" class="btn primary" type="button">${esc(t('Google ile giriş yap'))}</button>`;
      el('vsSignIn').addEventListener('click', () => { try { Bridge.signIn(); } catch (e) { /* the account box says why */ } });
      return;
    }
    b.innerHTML = panelHtml();
    for (const k of b.querySelectorAll('[data-vs-kind]')) k.addEventListener('click', () => pick(k.dataset.vsKind));
    el('vsCreate').addEventListener('click', create);
    el('vsJoin').addEventListener('click', join);
    const field = el('vsCode');
    field.addEventListener('keydown', (e) => { if (e.key === 'Enter') join(); });
    // Six code characters at most: dashes and spaces as typed or pasted fall away.
    field.addEventListener('input', () => {
      const v = vsCode(field.value).slice(0, 6);
      if (field.value !== v) field.value = v;
    });
    status(panelStatus);
    refresh();
  }

  function refresh() {
    if (!el('vsRating')) return;
    const at = match;
    call('vs_my_rating', {}).then((a) => {
      const r = cloudRow(a);
      if (at !== match || !r || !el('vsRating')) return;
      setText('vsRating', vsNum(r.rating));
      const rec = el('vsRecord');
      if (rec) {
        rec.innerHTML = num(r.games) > 0
          ? t('{0} galibiyet · {1} yenilgi<br>{2} beraberlik · sıra #{3}', [vsNum(r.wins), vsNum(r.losses), vsNum(r.draws), vsNum(r.rank)])
          : esc(t('Henüz VS maçı yok'));
      }
    }, (e) => {
      setText('vsRecord', '');
      status(vsErr(e));
    });
  }

  function open() {
    panelStatus = '';
    renderPanel();
    if (curScreen() !== 'vsPanel' && typeof go === 'function') go('vsPanel');
  }

  function pick(k) {
    if (!Object.hasOwn(VS_KIND_NAME, k)) return;
    const b = body('vsPanel');
    if (b) for (const c of b.querySelectorAll('[data-vs-kind]')) c.classList.toggle('on', c.dataset.vsKind === k);
    if (k === 'friend') {
      show('vsFriend', true);
      return;
    }
    show('vsFriend', false);
    startQueue(k);
  }

  function refused(e) {
    status(vsErr(e));
    sfxPlay('blocked');
  }

  function create() {
    const b = el('vsCreate');
    status(t('Oda kuruluyor…'));
    if (b) b.disabled = true;
    call('vs_create', { p_kind: 'friend' }).then((r) => {
      if (b) b.disabled = false;
      enter(cloudRow(r));
    }, (e) => {
      if (b) b.disabled = false;
      refused(e);
    });
  }

  function join() {
    const f = el('vsCode');
    const code = vsCode(f ? f.value : '');
    if (code.length !== 6) {
      status(t('Oda kodu 6 karakterdir.'));
      sfxPlay('blocked');
      return;
    }
    status(t('Odaya katılınıyor…'));
    call('vs_join', { p_code: code }).then((r) => {
      if (f) f.value = '';
      enter(cloudRow(r));
    }, refused);
  }

  // ---- rooms and the queue ----------------------------------------------------------------

  function forget() {
    room = null;
    roomId = '';
    dropSaved();
  }

  // A room becomes the current one: a fresh stream and every per-match flag reset.
  function take(r, fallbackKind) {
    match += 1;
    room = r;
    roomId = String(r.id);
    kind = Object.hasOwn(VS_KIND_NAME, r.kind) ? r.kind : Object.hasOwn(VS_KIND_NAME, fallbackKind) ? fallbackKind : 'friend';
    side = vsSides(r).me;
    S = streamFor(r.seed);
    result = null;
    resumeOps = null;
    quitting = false;
    finished = false;
    endSent = false;
    unverified = false;
    verifyFails = 0;
    rematchBusy = false;
  }

  function enter(r) {
    if (!r || (r.status !== 'waiting' && r.status !== 'playing')) {
      status(vsErr(new Error('room_closed')));
      sfxPlay('blocked');
      return;
    }
    take(r, kind);
    vsClockFirst(clock, r, Date.now());
    saveMatch();
    pollStart(VS_POLL_MS);
    if (r.status === 'playing') begin(null);
    else lobby();
  }

  function lobby() {
    phase = 'lobby';
    lobbyAt = Date.now();
    renderRoom();
    if (curScreen() !== 'vsRoom' && typeof go === 'function') go('vsRoom');
  }

  function startQueue(k) {
    match += 1;
    phase = 'queue';
    kind = k;
    qStart = Date.now();
    room = null;
    roomId = '';
    dropSaved();
    renderRoom();
    if (typeof go === 'function') go('vsRoom');
    tickStart();
    const at = match;
    queueJoin(k).then(() => {
      if (at === match && phase === 'queue') pollStart(VS_QUEUE_POLL_MS);
    }, (e) => {
      if (at !== match || phase !== 'queue') return;
      phase = 'idle';
      tickStop();
      if (typeof back === 'function') back();
      refused(e);
    });
  }

  // Joins the queue; a "matched" answer enters its room at once.
  function queueJoin(k) {
    const at = match;
    return call('vs_queue_join', { p_kind: k }).then((a) => {
      if (at !== match || phase !== 'queue') return;
      const r = cloudRow(a);
      if (r && r.status === 'matched' && r.room) enter(cloudRow(r.room));
    });
  }

  async function queuePoll() {
    const at = match;
    const a = await call('vs_queue_poll', {});
    if (at !== match || phase !== 'queue') return;
    const r = cloudRow(a);
    if (r && r.status === 'matched' && r.room) enter(cloudRow(r.room));
    else if (r && r.status === 'none') await queueJoin(kind);
    if (phase === 'queue') renderRoom();
  }

  function seatHtml(s, mine, ready) {
    if (!s && !mine) {
      return `<div class="vs-seat free"><span class="vs-av">?</span><b>${esc(t('Bekleniyor'))}</b><span class="sub">${esc(t('Henüz katılmadı'))}</span></div>`;
    }
    const name = mine ? myName() : seatName(s) || t('Rakip');
    let line;
    if (ready) line = t('Hazır');
    else if (kind === 'ranked' && s && Number.isFinite(vsInt(s.rating)) && s.rating !== null && s.rating !== undefined) line = t('{0} puan', [vsNum(s.rating)]);
    else line = t('Hazır değil');
    let av = `<span class="vs-av">${esc(name.slice(0, 1).toLocaleUpperCase(vsLoc()))}</span>`;
    try {
      if (mine && typeof meHTML === 'function') av = meHTML(40);
    } catch (e) { /* the initial stands */ }
    return `<div class="vs-seat${ready ? ' ready' : ''}">${av}<b class="vs-name">${esc(name)}</b><span class="sub">${esc(line)}</span></div>`;
  }

  function roomLine() {
    if (phase === 'queue') {
      const waited = Date.now() - qStart;
      let line = (waited >= 60000 ? t('Şu an çevrim içi oyuncu az, aramaya devam ediliyor… ') : t('Rakip aranıyor… ')) + vsMmss(waited);
      if (kind === 'ranked' && waited >= 10000) line += ' · ' + t('aralık genişliyor');
      return line;
    }
    if (!room) return '';
    const me = room[side + '_ready'] === true;
    const op = room[oppSide() + '_ready'] === true;
    if (!oppSeat()) {
      return Date.now() - lobbyAt >= VS_LOBBY_NUDGE_MS
        ? t('Arkadaşın henüz katılmadı. Kodu tekrar paylaşabilir ya da odayı kapatabilirsin.')
        : t('Kodu arkadaşınla paylaş. Katılınca ikiniz de hazır olun.');
    }
    if (me && !op) return oppName() + t(' bekleniyor…');
    if (op && !me) return t('{0} hazır. Sen de hazır olunca maç başlar.', [oppName()]);
    return t('İkiniz de hazır olunca maç 5 saniyelik geri sayımla başlar.');
  }

  // The lobby is laid out once per room shape and then updated in place, so a poll never swaps a
  // button out from under a press.
  function renderRoom() {
    const b = body('vsRoom');
    if (!b) return;
    const searching = phase === 'queue';
    const friend = kind === 'friend' && !searching;
    title('vsRoom', t(VS_KIND_NAME[kind] || 'Dostluk Maçı'));
    const shape = `${searching ? 's' : 'r'}${friend ? 'f' : ''}`;
    if (b.dataset.shape !== shape || !el('vsReady')) {
      b.dataset.shape = shape;
      b.innerHTML = `${friend ? `<div class="vs-code card"><span class="lbl">${esc(t('Oda kodu'))}</span><b id="vsRoomCode"></b><button id="vsInvite" class="btn" type="button">${esc(t('Davet et'))}</button></div>` : ''}
        <div id="vsSeats" class="vs-seats"></div>
        <p id="vsRoomLine" class="vs-status" role="status"></p>
        <button id="vsReady" class="btn primary" type="button"></button>
        <button id="vsLeave" class="btn" type="button"></button>`;
      const on = (id, fn) => { const e = el(id); if (e) e.addEventListener('click', fn); };
      on('vsInvite', invite);
      on('vsReady', ready);
      on('vsLeave', leaveRoom);
    }
    const me = !!room && room[side + '_ready'] === true;
    const opp = oppSeat();
    if (friend) setText('vsRoomCode', room && typeof room.code === 'string' && room.code ? room.code : '······');
    const seats = el('vsSeats');
    if (seats) {
      seats.classList.toggle('seeking', searching || !opp);
      const html = `${seatHtml(null, true, me)}<span class="vs-vs">VS</span>${seatHtml(opp, false, !!room && room[oppSide() + '_ready'] === true)}`;
      if (seats.dataset.html !== html) {
        seats.dataset.html = html;
        seats.innerHTML = html;
      }
    }
    setText('vsRoomLine', roomLine());
    const r = el('vsReady');
    if (r) {
      r.hidden = searching;
      r.disabled = !opp;
      r.textContent = me ? t('Hazır değilim') : t('Hazırım');
    }
    setText('vsLeave', searching ? t('Aramayı iptal et') : t('Odadan çık'));
  }

  function ready() {
    if (!room || phase !== 'lobby') return;
    const want = room[side + '_ready'] !== true;
    const at = match;
    const b = el('vsReady');
    if (b) b.disabled = true;
    call('vs_ready', { p_room: roomId, p_ready: want }).then((a) => {
      const r = cloudRow(a);
      if (at !== match || !r) return;
      vsClockFirst(clock, r, Date.now());
      room = r;
      onRoom(r);
    }, (e) => {
      if (at !== match) return;
      if (b) b.disabled = false;
      setText('vsRoomLine', vsErr(e));
    });
  }

  async function invite() {
    if (!room || !room.code) return;
    const base = typeof ZUVRA_CLOUD !== 'undefined' && ZUVRA_CLOUD && ZUVRA_CLOUD.webBaseUrl ? ' ' + ZUVRA_CLOUD.webBaseUrl : '';
    const text = t("ZÜVRA'da benimle VS maçı yap! Oda kodu: {0}", [room.code]) + base;
    if (typeof navigator !== 'undefined' && navigator.share) {
      try {
        await navigator.share({ text });
      } catch (e) { /* a cancelled share ends here */ }
      return;
    }
    try {
      await navigator.clipboard.writeText(text);
      setText('vsRoomLine', t('Davet metni kopyalandı. Arkadaşına gönder.'));
    } catch (e) {
      setText('vsRoomLine', t('Oda kodu: {0}', [room.code]));
    }
  }

  function leaveRoom() {
    pollStop();
    const was = phase;
    const id = roomId;
    phase = 'idle';
    match += 1;
    tickStop();
    if (was === 'queue') call('vs_queue_leave', {}).catch(() => {});
    if (id) call('vs_leave', { p_room: id }).catch(() => {});
    forget();
    if (curScreen() === 'vsRoom' && typeof back === 'function') back();
    if (curScreen() === 'vsPanel') renderPanel();
  }

  // ---- room updates -----------------------------------------------------------------------

  function onRoom(r) {
    if (!r) return;
    if (phase === 'lobby') {
      if (r.status === 'closed') {
        pollStop();
        forget();
        phase = 'idle';
        if (curScreen() === 'vsRoom' && typeof back === 'function') back();
        renderPanel();
        status(side === 'guest' ? t('Oda sahibi odadan ayrıldı.') : t('Oda kapandı.'));
      } else if (r.status === 'playing') {
        begin(null);
      } else {
        renderRoom();
      }
      return;
    }
    const res = r.result && typeof r.result === 'object' ? r.result : null;
    if (running()) {
      if (r[oppSide() + '_left'] === true) finish('left');
      else if (res) {
        finish('time');
        showOver(res);
      }
      return;
    }
    if (phase === 'finish' && res) {
      showOver(res);
      return;
    }
    if (phase === 'result' && kind === 'friend' && result) rematchLine(r);
  }

  function rematchLine(r) {
    if (r.rematch_id && !rematchBusy) {
      rematchBusy = true;
      const at = match;
      call('vs_state', { p_room: String(r.rematch_id), p_since: 0, p_mine: false }).then((a) => {
        const x = cloudRow(a);
        if (at !== match) return;
        cleanup(false);
        renderPanel();
        if (typeof resetNav === 'function') resetNav('vsPanel');
        enter(x && cloudRow(x.room));
      }, () => { rematchBusy = false; });
      return;
    }
    const mine = r[side + '_rematch'] === true;
    let line = t('Dostluk maçı lig puanını etkilemez.');
    if (mine) line = t('Rakibinin cevabı bekleniyor…');
    else if (r[oppSide() + '_rematch'] === true) line = t('{0} rövanş istiyor!', [oppName()]);
    setText('vsOverStatus', line);
    const again = el('vsAgain');
    if (again) again.disabled = mine;
  }

  // ---- the match --------------------------------------------------------------------------

  function begin(ops) {
    if (typeof hasMatch === 'function' && typeof endMatch === 'function' && MODE !== 'vs') {
      try { if (hasMatch()) endMatch(); } catch (e) { /* ignored */ }
    }
    resumeOps = Array.isArray(ops) ? ops : null;
    phase = now() < num(room.start_ms) ? 'count' : 'play';
    if (!S.opp) S.opp = vsNew(VS_E, room.seed);
    if (typeof document !== 'undefined') document.body.classList.add('vs');
    show('vsBar', true);
    show('vsWait', false);
    show('vsNet', false);
    if (typeof resetNav === 'function') resetNav(null);
    if (typeof newGame === 'function') newGame('vs');
    const g = typeof G !== 'undefined' ? G : null;
    S.mySeq = resumeOps ? resumeOps.length : 0;
    S.outbox = [];
    S.sentOffs = g ? g.offs.slice(0, 3) : [0, 0, 0];
    if (g && resumeOps && typeof setViews === 'function') setViews(g.offs.map((o) => (o * 2 * Math.PI) / g.n));
    countSec = -1;
    lastSec = -1;
    if (phase === 'count') {
      vsPhaseOfRound('vsready');
      setText('vsCountN', '');
      const n = el('vsCount');
      const line = n && n.querySelector('span');
      if (line) line.textContent = t('{0} ile maç başlıyor', [oppName()]);
      show('vsCount', true);
    } else {
      vsPhaseOfRound('play');
      show('vsCount', false);
      if (resumeOps && typeof note === 'function') note(t('Maça geri döndün'));
    }
    const ended = resumeOps && resumeOps.some((o) => o && o.t === 'x');
    if (ended || (g && g.over)) {
      endSent = true;
      boardDone(true);
    }
    drawBar();
    tickStart();
    tick();
  }

  function board() {
    const seed = room ? room.seed : 0;
    if (resumeOps && resumeOps.length) return vsReplay(VS_E, seed, resumeOps).g;
    return vsNew(VS_E, seed);
  }

  function op(o) {
    if (!inMode() || !roomId || !S || !running() || !o) return;
    if (o.t === 'x') {
      if (endSent) return;
      endSent = true;
    }
    vsQueueOp(S, typeof G !== 'undefined' ? G : null, o);
  }

  function boardDone(silent) {
    if (phase !== 'count' && phase !== 'play') return;
    if (!endSent) op({ t: 'x' });
    endSent = true;
    phase = 'done';
    if (typeof G !== 'undefined' && G) G.over = true;
    const w = show('vsWait', true);
    if (w) {
      const b = w.querySelector('b');
      const s = w.querySelector('span');
      if (b) b.textContent = t('Tahtan doldu');
      if (s) s.textContent = t('Puanın {0}. Maç sonu bekleniyor…', [vsNum(ownScore())]);
    }
    if (silent !== true) sfxPlay('alarm');
  }

  function tickStart() {
    if (!tickT) tickT = setInterval(tick, VS_TICK_MS);
  }

  function tickStop() {
    if (tickT) clearInterval(tickT);
    tickT = 0;
  }

  function tick() {
    if (phase === 'queue') {
      setText('vsRoomLine', roomLine());
      return;
    }
    if (phase === 'lobby' || !room || !active()) return;
    const tn = now();
    const start = num(room.start_ms);
    const end = num(room.end_ms);
    if (phase === 'count') {
      const left = start - tn;
      const sec = Math.max(0, Math.ceil(left / 1000));
      if (sec !== countSec) {
        countSec = sec;
        setText('vsCountN', sec > 0 ? String(sec) : t('Başla!'));
        if (sec > 0) {
          sfxPlay('count', sec);
          vib(12);
        }
      }
      if (left <= 0) {
        phase = 'play';
        vsPhaseOfRound('play');
        setText('vsCountN', t('Başla!'));
        clearTimeout(countHideT);
        countHideT = setTimeout(() => { if (phase !== 'count') show('vsCount', false); }, 650);
        try { if (typeof ZuvraAudio !== 'undefined' && ZuvraAudio && typeof ZuvraAudio.roundStart === 'function') ZuvraAudio.roundStart(); } catch (e) { /* ignored */ }
        vib([20, 40, 20]);
      }
    }
    const rest = phase === 'count' ? num(room.duration) * 1000 : Math.max(0, end - Math.max(tn, start));
    const box = setText('vsTime', vsMmss(rest));
    if (box) box.classList.toggle('warn', rest <= 30000);
    if (phase === 'play' || phase === 'done') {
      const sec = Math.ceil(rest / 1000);
      if (sec !== lastSec) {
        if (lastSec > sec && sec >= 1 && sec <= 5) sfxPlay('count', sec);
        lastSec = sec;
      }
      if (tn >= end) finish('time');
    }
  }

  function drawBar() {
    if (!active()) return;
    const mine = ownScore();
    const theirs = mirrorScore();
    setText('vsOppName', oppName());
    show('vsAway', !!room && room[oppSide() + '_away'] === true);
    setText('vsOppScore', vsNum(theirs));
    const lead = vsLead(mine, theirs);
    const l = setText('vsLead', lead.text);
    if (l) {
      l.classList.toggle('up', lead.cls === 'up');
      l.classList.toggle('down', lead.cls === 'down');
    }
    const me = el('vsBarMe');
    if (me) me.style.width = vsShare(mine, theirs) + '%';
    if (typeof vsDrawMini === 'function') vsDrawMini(el('vsMini'), S && S.opp);
  }

  function finish(reason) {
    if (finished || !room) return;
    finished = true;
    phase = 'finish';
    if (typeof cancelDrag === 'function') cancelDrag();
    if (typeof G !== 'undefined' && G) G.over = true;
    if (typeof matchEnded !== 'undefined') matchEnded = true;
    if (typeof endReason !== 'undefined') endReason = reason;
    vsPhaseOfRound('over');
    show('vsCount', false);
    show('vsWait', false);
    show('vsNet', false);
    showOver(null);
    if (S) vsFlush(S);
    verifyFails = 0;
    verify();
  }

  function verify() {
    clearTimeout(verifyT);
    if (phase !== 'finish' || typeof Bridge === 'undefined' || !Bridge) return;
    const at = match;
    Bridge.vsVerify(roomId).then((a) => {
      if (at !== match || phase !== 'finish') return;
      const x = cloudRow(a);
      if (x && x.result && typeof x.result === 'object') {
        showOver(x.result);
        return;
      }
      const wait = x && x.pending ? Math.min(4000, Math.max(400, num(x.wait_ms) + 250)) : 1500;
      verifyT = setTimeout(verify, wait);
    }, (e) => {
      if (at !== match || phase !== 'finish') return;
      if (e && e.status === 404) {
        unverified = true;
        showOver(null);
        return;
      }
      verifyFails += 1;
      if (verifyFails > 40) {
        setText('vsOverStatus', t('Sonuç alınamadı. İnternet bağlantını kontrol et.'));
        return;
      }
      setText('vsOverStatus', t('Sonuç sunucuda hesaplanıyor…'));
      verifyT = setTimeout(verify, 1500);
    });
  }

  function showOver(res) {
    if (res) {
      phase = 'result';
      result = res;
      dropSaved();
    } else if (unverified) {
      phase = 'result';
    }
    const opp = oppSide();
    const mine = res ? num(res[side + '_score']) : ownScore();
    const theirs = res ? num(res[opp + '_score']) : mirrorScore();
    let words;
    if (res) words = vsResultWords(res, side, oppName());
    else {
      words = {
        title: unverified ? t('Maç bitti') : t('Süre doldu'),
        cls: '',
        winner: '',
        why: unverified
          ? t('Sonuç sunucuda doğrulanamadı: VS doğrulama hizmeti kurulu değil. Aşağıdaki puanlar cihazındaki hesaptır.')
          : t('Puanlar sunucuda iki tahtanın hamleleri yeniden oynatılarak doğrulanıyor…'),
      };
    }
    const best = (s) => (res && words.winner === s ? ' best' : '');
    const facts = [[t('Fark'), vsNum(Math.abs(mine - theirs))], [t('Süre'), vsMmss(vsPlayedSec(room, res ? vsInt(res.at) : now()) * 1000)]];
    if (res && kind === 'ranked') {
      const d = num(res[side + '_delta']);
      facts.push([t('Lig puanı'), (d > 0 ? '+' : '') + vsNum(d), d > 0 ? 'up' : d < 0 ? 'down' : '']);
    }
    facts.push([t('Mod'), t(VS_KIND_NAME[kind] || 'Dostluk Maçı')]);
    const friend = kind === 'friend';
    const showAgain = !!res || (unverified && !friend);
    title('vsOver', words.title);
    const s = el('vsOver');
    if (s) {
      s.classList.toggle('win', words.cls === 'win');
      s.classList.toggle('lose', words.cls === 'lose');
    }
    const b = body('vsOver');
    if (b) {
      b.innerHTML = `<p id="vsOverWhy" class="vs-why">${esc(words.why)}</p>
        <div class="vs-cards">
          <div class="vs-card card${best(side)}"><b class="vs-name">${esc(myName())}</b><b class="vs-score" id="vsMyScore">${esc(vsNum(mine))}</b><span class="lbl">${esc(t('Sen'))}</span></div>
          <div class="vs-card card${best(opp)}"><b class="vs-name">${esc(oppName())}</b><b class="vs-score" id="vsTheirScore">${esc(vsNum(theirs))}</b><span class="lbl">${esc(t('Rakip'))}</span></div>
        </div>
        <div class="vs-facts">${facts.map(([k, v, c]) => `<div class="vs-fact"><span class="lbl">${esc(k)}</span><b class="${c || ''}">${esc(v)}</b></div>`).join('')}</div>
        <p id="vsOverStatus" class="vs-status" role="status">${res && friend ? esc(t('Dostluk maçı lig puanını etkilemez.')) : ''}</p>
        <button id="vsAgain" class="btn primary" type="button"${showAgain ? '' : ' hidden'}>${esc(friend ? t('Rövanş') : t('Yeniden oyna'))}</button>
        <button id="vsMenu" class="btn" type="button">${esc(t('Ana menü'))}</button>`;
      el('vsAgain').addEventListener('click', again);
      el('vsMenu').addEventListener('click', toMenu);
    }
    if (typeof resetNav === 'function') resetNav('vsOver');
    if (res) sfxPlay(words.winner === 'draw' ? 'ui' : words.cls === 'win' ? 'unlock' : 'blocked');
  }

  function again() {
    if (kind !== 'friend') {
      const k = kind;
      pollStop();
      cleanup(true);
      forget();
      renderPanel();
      if (typeof resetNav === 'function') resetNav('vsPanel');
      startQueue(k);
      return;
    }
    const b = el('vsAgain');
    if (b) b.disabled = true;
    setText('vsOverStatus', t('Rakibinin cevabı bekleniyor…'));
    const at = match;
    call('vs_rematch', { p_room: roomId }).then((a) => {
      const x = cloudRow(a);
      if (at !== match || !x) return;
      if (x.room) {
        room = cloudRow(x.room) || room;
        onRoom(room);
      }
    }, (e) => {
      if (at !== match) return;
      setText('vsOverStatus', vsErr(e));
      if (b) b.disabled = false;
    });
  }

  function askQuit() {
    if (!running()) return;
    const b = body('vsQuit');
    if (b) {
      b.innerHTML = `<p>${esc(t('Maçtan çıkarsan rakibin kazanır. Süre işlemeye devam ediyor.'))}</p>
        <button id="vsStay" class="btn primary" type="button">${esc(t('Oyuna dön'))}</button>
        <button id="vsQuitGo" class="btn danger" type="button">${esc(t('Maçtan çık'))}</button>`;
      el('vsStay').addEventListener('click', stay);
      el('vsQuitGo').addEventListener('click', quit);
    }
    if (typeof go === 'function') go('vsQuit');
  }

  function stay() {
    if (typeof back === 'function') back();
  }

  function quit() {
    if (quitting || !room) return;
    quitting = true;
    const id = roomId;
    call('vs_leave', { p_room: id }).catch(() => {}).then(() => finish('quit'));
  }

  function toMenu() {
    pollStop();
    const was = running();
    const id = roomId;
    cleanup(true);
    if (was && id) call('vs_leave', { p_room: id }).catch(() => {});
    forget();
    if (typeof openMenu === 'function') openMenu();
    else if (typeof resetNav === 'function') resetNav('intro');
  }

  // Drops the match; `fresh` lays an ordinary round out behind the menu.
  function cleanup(fresh) {
    const wasVs = inMode();
    if (typeof document !== 'undefined') document.body.classList.remove('vs');
    for (const id of ['vsBar', 'vsCount', 'vsWait', 'vsNet']) show(id, false);
    tickStop();
    clearTimeout(verifyT);
    clearTimeout(countHideT);
    phase = 'idle';
    match += 1;
    if (S) {
      S.opp = null;
      S.outbox = [];
    }
    resumeOps = null;
    if (fresh && wasVs && typeof newGame === 'function') {
      newGame('normal');
      vsPhaseOfRound('intro');
    }
  }

  // ---- polling ----------------------------------------------------------------------------

  function pollStart(ms) {
    pollStop();
    pollT = setInterval(() => {
      const hidden = typeof document !== 'undefined' && document.hidden;
      if (hidden && phase !== 'play' && phase !== 'done') return;
      poll();
    }, ms);
  }

  function pollStop() {
    if (pollT) clearInterval(pollT);
    pollT = 0;
  }

  async function poll() {
    if (pollBusy) return;
    pollBusy = true;
    try {
      if (phase === 'queue') await queuePoll();
      else if (roomId) await roomPoll();
      if (S) S.fails = 0;
    } catch (e) {
      if (S) S.fails += 1;
      if (String(e && e.message).indexOf('not_in_room') >= 0) {
        pollStop();
        forget();
      }
    } finally {
      pollBusy = false;
      netNotice();
    }
  }

  async function roomPoll() {
    const at = match;
    const id = roomId;
    const t0 = Date.now();
    const a = cloudRow(await call('vs_state', { p_room: id, p_since: S.oppSeq, p_mine: false }));
    const t1 = Date.now();
    if (at !== match || id !== roomId || !a) return;
    const r = cloudRow(a.room);
    if (!r) return;
    vsClockSample(clock, r, t0, t1);
    S.fails = 0;
    netNotice();
    room = r;
    const n = vsApplyMoves(S, a.moves, false);
    if (n > 0 || active()) drawBar();
    onRoom(r);
    if (S && S.outbox.length && !S.sending) vsFlush(S);
  }

  // ---- resume -----------------------------------------------------------------------------

  async function resume() {
    const saved = readSaved();
    if (!saved || typeof Bridge === 'undefined' || !Bridge || !Bridge.signed || phase !== 'idle') return;
    let a;
    const t0 = Date.now();
    try {
      a = cloudRow(await call('vs_state', { p_room: saved.room, p_since: 0, p_mine: true }));
    } catch (e) {
      const m = String(e && e.message);
      if (m.indexOf('not_in_room') >= 0 || m.indexOf('room_not_found') >= 0) dropSaved();
      return;
    }
    const t1 = Date.now();
    const r = a && cloudRow(a.room);
    if (!r || phase !== 'idle') return;
    vsClockSample(clock, r, t0, t1, true);
    take(r, saved.kind);
    S.opp = vsNew(VS_E, r.seed);
    vsApplyMoves(S, a.moves, true);
    if (r.status === 'playing' && r[side + '_left'] !== true) {
      const mine = [];
      const list = Array.isArray(a.mine) ? a.mine.slice(0, VS_OWN_OPS_MAX) : [];
      for (const m of list) {
        if (!m || m.s !== mine.length + 1) break;
        mine.push(vsOpOf(m.o));
      }
      pollStart(VS_POLL_MS);
      begin(mine);
      if (now() >= num(r.end_ms)) finish('time');
      return;
    }
    if (r.status === 'waiting') {
      open();
      pollStart(VS_POLL_MS);
      lobby();
      return;
    }
    forget();
  }

  function visible() {
    if (typeof document === 'undefined' || document.hidden) return;
    if (running() || phase === 'done') {
      clock.rttBest = VS_NONE_RTT;
      poll();
    }
  }

  function init() {
    const b = el('vsBtn');
    if (b) {
      // A paused round stays until a match really begins (begin quits it then).
      b.addEventListener('click', () => open());
    }
    if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.on === 'function') {
      Bridge.on(() => { if (curScreen() === 'vsPanel') renderPanel(); });
    }
    if (typeof document !== 'undefined') document.addEventListener('visibilitychange', visible);
    if (typeof window !== 'undefined') {
      window.addEventListener('pagehide', () => { if (phase === 'queue') call('vs_queue_leave', {}).catch(() => {}); });
    }
    setTimeout(() => { resume().catch(() => {}); }, 900);
  }

  return {
    open, refresh, pick, create, join, ready, invite, leaveRoom, op, board, boardDone, askQuit, stay, quit, again, toMenu, resume, init,
    get phase() { return phase; },
    get active() { return active(); },
    get room() { return room; },
    get opp() { return S ? S.opp : null; },
    get outbox() { return S ? S.outbox : []; },
    get seq() { return S ? S.mySeq : 0; },
    get off() { return clock.off; },
  };
})();

onBoot(10, () => Vs.init());
