// Versus: the match on the server's clock, from the countdown to the end of the time, and quitting it.

function vsBegin(ops) {
  if (typeof hasMatch === 'function' && typeof endMatch === 'function' && !vsInMode()) {
    try { if (hasMatch()) endMatch(); } catch (e) { console.error('vsBegin failed:', e); }
  }
  vsCur.resumeOps = Array.isArray(ops) ? ops : null;
  vsPhase(vsNow() < vsInt(vsCur.room.start_ms) ? 'count' : 'play');
  if (!vsCur.S.opp) vsCur.S.opp = vsNew(VS_E, vsCur.room.seed);
  if (typeof document !== 'undefined') document.body.classList.add('vs');
  vsShow('vsBar', true);
  vsShow('vsWait', false);
  vsShow('vsNet', false);
  if (typeof resetNav === 'function') resetNav(null);
  if (typeof newGame === 'function') newGame('vs');
  const g = typeof G !== 'undefined' ? G : null;
  vsCur.S.mySeq = vsCur.resumeOps ? vsCur.resumeOps.length : 0;
  vsCur.S.outbox = [];
  vsCur.S.sentOffs = g ? g.offs.slice(0, 3) : [0, 0, 0];
  vsCur.countSec = -1;
  vsCur.lastSec = -1;
  if (vsCur.phase === 'count') {
    vsPhaseOfRound('vsready');
    vsText('vsCountN', '');
    const n = $('vsCount');
    const line = n && n.querySelector('span');
    if (line) line.textContent = __t('{0} ile maç başlıyor', [vsOppName()]);
    vsShow('vsCount', true);
  } else {
    vsPhaseOfRound('play');
    vsShow('vsCount', false);
    if (vsCur.resumeOps) note(__t('Maça geri döndün'));
  }
  const ended = vsCur.resumeOps && vsCur.resumeOps.some((o) => o && o.t === 'x');
  if (ended || (g && g.over)) {
    vsCur.endSent = true;
    vsBoardDone(true);
  }
  vsDrawBar();
  vsTickStart();
  vsTick();
}

function vsBoard() {
  const seed = vsCur.room ? vsCur.room.seed : 0;
  if (vsCur.resumeOps && vsCur.resumeOps.length) return vsReplay(VS_E, seed, vsCur.resumeOps).g;
  return vsNew(VS_E, seed);
}

function vsOp(o) {
  if (!vsInMode() || !vsCur.roomId || !vsCur.S || !vsRunning() || !o) return;
  if (o.t === 'x') {
    if (vsCur.endSent) return;
    vsCur.endSent = true;
  }
  vsQueueOp(vsCur.S, typeof G !== 'undefined' ? G : null, o);
}

// The own board's moves go out on the op stream as the round reports them.
subscribe('placed:log', (f) => { if (f.mode.streams) vsOp({ t: 'p', r: f.r, i: f.i }); });
subscribe('turned:log', (f) => { if (f.mode.streams) vsOp({ t: 'r', r: f.r, k: mod(f.k, f.g.n) }); });

function vsBoardDone(silent) {
  if (vsCur.phase !== 'count' && vsCur.phase !== 'play') return;
  if (!vsCur.endSent) vsOp({ t: 'x' });
  vsCur.endSent = true;
  vsPhase('done');
  if (typeof matchBoardOver === 'function') matchBoardOver();
  const w = vsShow('vsWait', true);
  if (w) {
    const b = w.querySelector('b');
    const s = w.querySelector('span');
    if (b) b.textContent = __t('Tahtan doldu');
    if (s) s.textContent = __t('Puanın {0}. Maç sonu bekleniyor…', [i18nInt(vsOwnScore())]);
  }
  if (silent !== true) vsSfx('alarm');
}

function vsTickStart() {
  if (!vsCur.tickT) vsCur.tickT = setInterval(vsTick, VS_TICK_MS);
}

function vsTickStop() {
  if (vsCur.tickT) clearInterval(vsCur.tickT);
  vsCur.tickT = 0;
}

function vsTick() {
  if (vsCur.phase === 'queue') {
    vsText('vsRoomLine', vsRoomLine());
    return;
  }
  if (vsCur.phase === 'lobby' || !vsCur.room || !vsActive()) return;
  const tn = vsNow();
  const start = vsInt(vsCur.room.start_ms);
  const end = vsInt(vsCur.room.end_ms);
  if (vsCur.phase === 'count') {
    const left = start - tn;
    const sec = Math.max(0, Math.ceil(left / 1000));
    if (sec !== vsCur.countSec) {
      vsCur.countSec = sec;
      vsText('vsCountN', sec > 0 ? String(sec) : __t('Başla!'));
      if (sec > 0) {
        vsSfx('count', sec);
        vsVib(12);
      }
    }
    if (left <= 0) {
      vsPhase('play');
      vsPhaseOfRound('play');
      vsText('vsCountN', __t('Başla!'));
      clearTimeout(vsCur.countHideT);
      vsCur.countHideT = setTimeout(() => { if (vsCur.phase !== 'count') vsShow('vsCount', false); }, 650);
      if (ZuvraAudio && typeof ZuvraAudio.roundStart === 'function') callOut(() => ZuvraAudio.roundStart());
      vsVib([20, 40, 20]);
    }
  }
  const rest = vsCur.phase === 'count' ? vsInt(vsCur.room.duration) * 1000 : Math.max(0, end - Math.max(tn, start));
  const box = vsText('vsTime', vsMmss(rest));
  if (box) box.classList.toggle('warn', rest <= 30000);
  if (vsCur.phase === 'play' || vsCur.phase === 'done') {
    const sec = Math.ceil(rest / 1000);
    if (sec !== vsCur.lastSec) {
      if (vsCur.lastSec > sec && sec >= 1 && sec <= 5) vsSfx('count', sec);
      vsCur.lastSec = sec;
    }
    if (tn >= end) vsFinish('time');
  }
}

function vsDrawBar() {
  if (!vsActive()) return;
  const mine = vsOwnScore();
  const theirs = vsMirrorScore();
  vsText('vsOppName', vsOppName());
  vsShow('vsAway', !!vsCur.room && vsCur.room[vsOppSide() + '_away'] === true);
  vsText('vsOppScore', i18nInt(theirs));
  const lead = vsLead(mine, theirs);
  const l = vsText('vsLead', lead.text);
  if (l) {
    l.classList.toggle('up', lead.cls === 'up');
    l.classList.toggle('down', lead.cls === 'down');
  }
  const me = $('vsBarMe');
  if (me) me.style.width = vsShare(mine, theirs) + '%';
  vsDrawMini($('vsMini'), vsCur.S && vsCur.S.opp);
}

function vsAskQuit() {
  if (!vsRunning()) return;
  const b = vsBody('vsQuit');
  if (b) {
    b.innerHTML = `<p>${esc(__t('Maçtan çıkarsan rakibin kazanır. Süre işlemeye devam ediyor.'))}</p>
      <button id="vsStay" class="btn primary" type="button">${esc(__t('Oyuna dön'))}</button>
      <button id="vsQuitGo" class="btn danger" type="button">${esc(__t('Maçtan çık'))}</button>`;
    $('vsStay').addEventListener('click', vsStay);
    $('vsQuitGo').addEventListener('click', vsQuit);
  }
  if (typeof go === 'function') go('vsQuit');
}

function vsStay() {
  if (typeof back === 'function') back();
}

function vsQuit() {
  if (vsCur.quitting || !vsCur.room) return;
  vsCur.quitting = true;
  const id = vsCur.roomId;
  vsRpc('vs_leave', { p_room: id }).catch(() => {}).then(() => vsFinish('quit'));
}
