// Vs: the versus mode around the op stream — the versus screen, searches and friend rooms, the
// lobby, the countdown and the match on the server's clock, the verified result, rematches,
// quitting, and picking a running match up again after a reload. The back-end decides pairing,
// rooms and results; the page polls the room and shows what it answers.

function vsInit() {
  const b = $('vsBtn');
  if (b) {
    // A paused round stays until a match really begins (begin quits it then).
    b.addEventListener('click', () => vsOpen());
  }
  if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.on === 'function') {
    Bridge.on(() => { if (vsScreen() === 'vsPanel') vsRenderPanel(); });
  }
  if (typeof document !== 'undefined') document.addEventListener('visibilitychange', vsVisible);
  if (typeof window !== 'undefined') {
    window.addEventListener('pagehide', () => { if (vsCur.phase === 'queue') vsRpc('vs_queue_leave', {}).catch(() => {}); });
  }
  setTimeout(() => { vsResume().catch(() => {}); }, 900);
}

const Vs = {
  open: vsOpen, refresh: vsRefresh, pick: vsPick, create: vsCreate, join: vsJoin, ready: vsReady,
  invite: vsInvite, leaveRoom: vsLeaveRoom, op: vsOp, board: vsBoard, boardDone: vsBoardDone,
  askQuit: vsAskQuit, stay: vsStay, quit: vsQuit, again: vsAgain, toMenu: vsToMenu, resume: vsResume,
  init: vsInit,
  get phase() { return vsCur.phase; },
  get active() { return vsActive(); },
  get room() { return vsCur.room; },
  get opp() { return vsCur.S ? vsCur.S.opp : null; },
  get outbox() { return vsCur.S ? vsCur.S.outbox : []; },
  get seq() { return vsCur.S ? vsCur.S.mySeq : 0; },
  get off() { return vsClock.off; },
};

// The round drives a versus round's board through Vs.
setRoundVersus(Vs);

onBoot(10, () => Vs.init());
