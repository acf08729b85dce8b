// Versus: the room polled while a search, room or match lasts, the result's verification, and a
// running match picked up again after a reload.

function vsOnRoom(r) {
  if (!r) return;
  if (vsCur.phase === 'lobby') {
    if (r.status === 'closed') {
      vsPollStop();
      vsForget();
      vsPhase('idle');
      if (vsScreen() === 'vsRoom' && typeof back === 'function') back();
      vsRenderPanel();
      vsSay(vsCur.side === 'guest' ? __t('Oda sahibi odadan ayrıldı.') : __t('Oda kapandı.'));
    } else if (r.status === 'playing') {
      vsBegin(null);
    } else {
      vsRenderRoom();
    }
    return;
  }
  const res = r.result && typeof r.result === 'object' ? r.result : null;
  if (vsRunning()) {
    if (r[vsOppSide() + '_left'] === true) vsFinish('left');
    else if (res) {
      vsFinish('time');
      vsShowOver(res);
    }
    return;
  }
  if (vsCur.phase === 'finish' && res) {
    vsShowOver(res);
    return;
  }
  if (vsCur.phase === 'result' && vsCur.kind === 'friend' && vsCur.result) vsRematchLine(r);
}

function vsVerify() {
  clearTimeout(vsCur.verifyT);
  if (vsCur.phase !== 'finish' || typeof Bridge === 'undefined' || !Bridge) return;
  const at = vsCur.match;
  Bridge.vsVerify(vsCur.roomId).then((a) => {
    if (at !== vsCur.match || vsCur.phase !== 'finish') return;
    const x = cloudRow(a);
    if (x && x.result && typeof x.result === 'object') {
      vsShowOver(x.result);
      return;
    }
    const wait = x && x.pending ? Math.min(4000, Math.max(400, vsInt(x.wait_ms) + 250)) : 1500;
    vsCur.verifyT = setTimeout(vsVerify, wait);
  }, (e) => {
    if (at !== vsCur.match || vsCur.phase !== 'finish') return;
    if (e && e.status === 404) {
      vsCur.unverified = true;
      vsShowOver(null);
      return;
    }
    vsCur.verifyFails += 1;
    if (vsCur.verifyFails > 40) {
      vsText('vsOverStatus', __t('Sonuç alınamadı. İnternet bağlantını kontrol et.'));
      return;
    }
    vsText('vsOverStatus', __t('Sonuç sunucuda hesaplanıyor…'));
    vsCur.verifyT = setTimeout(vsVerify, 1500);
  });
}

function vsPollStart(ms) {
  vsPollStop();
  vsCur.pollT = setInterval(() => {
    const hidden = typeof document !== 'undefined' && document.hidden;
    if (hidden && vsCur.phase !== 'play' && vsCur.phase !== 'done') return;
    vsPoll();
  }, ms);
}

function vsPollStop() {
  if (vsCur.pollT) clearInterval(vsCur.pollT);
  vsCur.pollT = 0;
}

async function vsPoll() {
  if (vsCur.pollBusy) return;
  vsCur.pollBusy = true;
  try {
    if (vsCur.phase === 'queue') await vsQueuePoll();
    else if (vsCur.roomId) await vsRoomPoll();
    if (vsCur.S) vsCur.S.fails = 0;
  } catch (e) {
    if (vsCur.S) vsCur.S.fails += 1;
    if (String(e && e.message).indexOf('not_in_room') >= 0) {
      vsPollStop();
      vsForget();
    }
  } finally {
    vsCur.pollBusy = false;
    vsNetNotice();
  }
}

async function vsRoomPoll() {
  const at = vsCur.match;
  const id = vsCur.roomId;
  const t0 = Date.now();
  const a = cloudRow(await vsRpc('vs_state', { p_room: id, p_since: vsCur.S.oppSeq, p_mine: false }));
  const t1 = Date.now();
  if (at !== vsCur.match || id !== vsCur.roomId || !a) return;
  const r = cloudRow(a.room);
  if (!r) return;
  vsClockSample(vsClock, r, t0, t1);
  vsCur.S.fails = 0;
  vsNetNotice();
  vsCur.room = r;
  const n = vsApplyMoves(vsCur.S, a.moves, false);
  if (n > 0 || vsActive()) vsDrawBar();
  vsOnRoom(r);
  if (vsCur.S && vsCur.S.outbox.length && !vsCur.S.sending) vsFlush(vsCur.S);
}

async function vsResume() {
  const saved = vsReadSaved();
  vsCur.elsewhere = false;
  if (!saved || typeof Bridge === 'undefined' || !Bridge || !Bridge.signed || vsCur.phase !== 'idle') return;
  // Another tab of this browser plays it: this one says so, and looks again when it is shown.
  if (!(await vsHoldRoom(saved.room))) {
    vsCur.elsewhere = true;
    const text = __t('Bu maç başka bir sekmede oynanıyor.');
    vsSay(text);
    note(text);
    return;
  }
  let a;
  const t0 = Date.now();
  try {
    a = cloudRow(await vsRpc('vs_state', { p_room: saved.room, p_since: 0, p_mine: true }));
  } catch (e) {
    vsFreeRoom(saved.room);
    const m = String(e && e.message);
    if (m.indexOf('not_in_room') >= 0 || m.indexOf('room_not_found') >= 0) vsDropSaved();
    return;
  }
  const t1 = Date.now();
  const r = a && cloudRow(a.room);
  if (!r || vsCur.phase !== 'idle') {
    vsFreeRoom(saved.room);
    return;
  }
  vsClockSample(vsClock, r, t0, t1, true);
  vsTake(r, saved.kind);
  vsCur.S.opp = vsNew(VS_E, r.seed);
  vsApplyMoves(vsCur.S, a.moves, true);
  if (r.status === 'playing' && r[vsCur.side + '_left'] !== true) {
    const mine = [];
    const list = Array.isArray(a.mine) ? a.mine.slice(0, VS_OWN_OPS_MAX) : [];
    for (const m of list) {
      if (!m || m.s !== mine.length + 1) break;
      mine.push(vsOpOf(m.o));
    }
    vsPollStart(VS_POLL_MS);
    vsBegin(mine);
    if (vsNow() >= vsInt(r.end_ms)) vsFinish('time');
    return;
  }
  if (r.status === 'waiting') {
    vsOpen();
    vsPollStart(VS_POLL_MS);
    vsLobby();
    return;
  }
  vsForget();
}

function vsVisible() {
  if (typeof document === 'undefined' || document.hidden) return;
  if (vsCur.elsewhere && vsCur.phase === 'idle') vsResume().catch(() => {});
  if (vsRunning() || vsCur.phase === 'done') {
    vsClock.rttBest = VS_NONE_RTT;
    vsPoll();
  }
}
