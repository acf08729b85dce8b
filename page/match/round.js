// The life of one round: start, placements, end check and quitting. MODE and G are shared with
// every page subsystem (the phase `state` lives in phase.js); only the round's own files change
// them. What comes of a move is reported as facts (round, placed, cleared, missed, settled) that
// the board's effects and the other subsystems hear.

let MODE = 'normal';
let G = null;
let matchEnded = false;
let endReason = '';
let timedOut = false;
let busy = false;
let pendingSettle = null;
let moveLeft = 15;
let sinceMove = 0;
let activeS = 0;
let fullT = null;
let lastRound = null;
let best = 0;
let bestAtStart = 0;
let recordShown = false;
let matchId = '';

const RV_SECONDS = 8;
const END_DELAY_MS = 650;
const AUTOSAVE_S = 2;

// Colours and base stones in force, for the level notes.
let lvColors = 0;
let lvStones = 0;

// A board laid out (a new round, a restored one, a practice board, an undone move): the board
// starts its picture afresh, its rings at the board's offsets (an undone move's turning there the
// short way: ease), showing the score as it stands, as the mode's record has it shown.
function layOut(overlay, ease) {
  pendingSettle = null;
  emit('round', { g: G, mode: roundMode(), score: G ? G.score : 0, startBest: bestAtStart, overlay: overlay || null, ease: !!ease });
}

function setFullT(v) {
  if (v === fullT) return;
  fullT = v;
  emit('countdown', v, fullLength());
}

// Other modes end a round through these, so the round's bookkeeping has one writer: the round
// counts as settled (with its reason); with over, or through matchBoardOver, its board takes no
// more moves.
function matchMarkEnded(reason, over) {
  matchEnded = true;
  if (reason !== undefined) endReason = reason;
  if (over) matchBoardOver();
}

function matchBoardOver() {
  if (G) G.over = true;
}

// Puts a board of another mode's making in place of the round's: the tutorial's practice boards
// (practice: laid out as every round is, but nothing counts, no end check or timers, the marks
// drawn over it by overlay) and a puzzle's undone move (ease: each ring view turns the short way
// to its restored offset).
function stageBoard(g, opt) {
  const o = opt || {};
  if (o.practice) {
    // The practice board plays as a normal round; nothing of the replaced one stays.
    blitzNext = false;
    MODE = 'normal';
    roundSetUp(() => g, { practice: true, overlay: o.overlay });
    return;
  }
  G = g;
  layOut(o.overlay, o.ease);
  mHud();
}

// What every board laid out for play starts from, a new round's, a restored one's or a practice
// board's: the timed clock, the board of the mode in force (made by make(mode record)) and its
// picture, the best and its label, the record style, the phase, the clocks, the level notes and
// the puzzle's furniture. o.timed: a timed round; o.practice: nothing counts (the tutorial's
// boards); o.overlay: marks drawn over the board; o.saved: a restored round's {bestAtStart, rec,
// activeS}.
function roundSetUp(make, o) {
  blitzBegin(!!o.timed);
  const m = roundMode();
  roundDay = '';
  G = make(m) || null;
  callOut('hudBestLabel', m.label());

  const saved = o.saved || null;
  if (m.fixedQueue) {
    // A puzzle shows its own label over the score, and no record can be set.
    const label = roundPuz ? roundPuz.label : undefined;
    best = label !== undefined ? label : 0;
    bestAtStart = 1e15;
  } else {
    best = readBest(bestKey());
    bestAtStart = saved ? Math.max(0, Number(saved.bestAtStart) || 0) : best;
  }
  recordShown = !!(saved && saved.rec);

  setFullT(null);
  busy = false;
  cancelDrag();
  layOut(o.overlay);
  setPhase('play', true);
  timedOut = false;

  moveLeft = mConst('MOVE_SECONDS', 15);
  sinceMove = 0;
  activeS = saved ? Math.max(0, Number(saved.activeS) || 0) : 0;
  matchEnded = !!o.practice;
  endReason = '';
  shownSec = -1;
  autosaveS = 0;
  markReal();
  rememberLevel();

  setScoreRecordStyle(recordShown);
  callOut('resize');
  mHud();

  const puz = !!m.furniture;
  for (const id of ['puzQ', 'puzUndo', 'puzHint']) mShow(id, puz);
  if (typeof document !== 'undefined' && document.body) document.body.classList.toggle('puz', puz);
  callOut('hudMoveTimer', puz || o.practice ? null : moveLeft, moveLeft, mConst('WARN_SECONDS', 5));
  return m;
}

function markReal() {
  callOut('bdRealNow');
}

function cancelDrag() {
  callOut('bdCancelDrag');
}

function rememberLevel() {
  lvColors = G ? colorsNow(G) | 0 : 0;
  lvStones = G ? spawnBaseNow(G) | 0 : 0;
}

// Stones of a miss are in flight from the moment they drop until the board reports them landed.
function stonesFlying() {
  return busy;
}

function newGame(mode) {
  // Any new round but a normal one asked for as timed is untimed.
  const timed = blitzNext && modeRecord(mode || MODE) === NORMAL_MODE;
  blitzNext = false;

  if (inTutorial()) callOut(roundTutorial.reset);
  if (mode) MODE = mode;
  const m = roundSetUp((rm) => (rm.board ? rm.board() : null), { timed });

  matchId = newMatchId();
  Ads.usedThisMatch = false;
  saveMatch();
  Rec.start();

  callOut('resetNav', null);
  if (m.furniture) mSend(roundPuz, 'hud');
  // A round began: the achievements of this round start empty, the music plays its start.
  emit('started', { mode: m, g: G, id: matchId });
  matchWire();
  return G;
}

function validMove() {
  moveLeft = mConst('MOVE_SECONDS', 15);
  sinceMove = 0;
  shownSec = -1;
  saveMatch();
}

function slotOk(r, i) {
  return G && Number.isInteger(r) && r >= 0 && r < 3 && Number.isInteger(i) && i >= 0 && i < G.n;
}

// One placement, in the round's order. What comes of it is reported in steps: its logs
// (placed:log: the puzzle's undo log, the versus op stream), then, once the game log has it and
// the move timer restarted, its effects (placed: the slot grows in, the sound, the badge) with the
// clear or the miss and the new best, the level notes, and what it counts for (placed:counted:
// the tutorial's step, daily missions, achievements).
function place(r, i) {
  if (!G || !slotOk(r, i)) return;
  if (G.rings[r].slots[i] !== -1) {
    mSfx('blocked');
    mHap('blocked', [20, 40, 20]);
    return;
  }
  const m = roundMode();
  if (m.canPlace && !m.canPlace(r, i)) return;
  if (m.fixedQueue) {
    if (!G.queue || !G.queue.length) return;
    m.before();
  }
  const res = placeSphere(G, r, i);
  if (!res) {
    if (m.unplaced) m.unplaced();
    return;
  }
  if (m.placed) m.placed(r, i, res);
  const fact = { r, i, res, g: G, mode: m };
  emit('placed:log', fact);
  if (m.logs) Rec.move(r, i, res, G);
  validMove();
  emit('placed', fact);

  if (res.cleared) {
    emit('cleared', fact);
    saveBest();
  } else {
    const events = Array.isArray(res.settled) && res.settled.length ? res.settled : null;
    const drops = Array.isArray(res.spawned) ? res.spawned : [];
    // Dropped stones fly in; groups they settle wait until the last has landed.
    if (drops.length) {
      pendingSettle = events;
      busy = true;
    }
    // A miss whose report failed holds nothing up: its stones count as landed at once.
    if (!emit('missed', Object.assign({ drops }, fact)) && busy) stonesLanded();
    if (!drops.length && events) {
      emit('settled', events);
      saveBest();
    }
  }
  checkLevel();
  emit('placed:counted', fact);
  if (!stonesFlying()) endCheck();
}

// The last stone of a miss has landed: input opens again, the groups its stones settled show
// and count.
function stonesLanded() {
  busy = false;
  const ev = Array.isArray(pendingSettle) && pendingSettle.length ? pendingSettle : null;
  pendingSettle = null;
  if (ev) {
    emit('settled', ev);
    saveBest();
  }
  mHud();
  endCheck();
}

function checkLevel() {
  if (!G) return;
  const c = colorsNow(G) | 0;
  const s = spawnBaseNow(G) | 0;
  if (c > lvColors) {
    const names = typeof bdColorNames === 'function' ? bdColorNames() : [];
    note(__t('Yeni renk: {0}', [names[c - 1] !== undefined ? __t(names[c - 1]) : String(c)]));
    setTimeout(() => mSfx('newColor'), 300);
  } else if (s > lvStones) {
    note(i18nCount(s, 'Artık her boş hamlede {0} taş', [s]));
  }
  lvColors = c;
  lvStones = s;
  mHud();
}

function endCheck() {
  const m = roundMode();
  if (m.endCheck) {
    m.endCheck();
    return;
  }
  if (state !== 'play' || !G || !G.over) return;
  setPhase('ending');
  const id = matchId;
  setTimeout(() => {
    if (state === 'ending' && matchId === id) finishRound();
  }, END_DELAY_MS);
}

function finishRound() {
  const m = roundMode();
  if (m.finish) {
    m.finish();
    return;
  }
  if (matchEnded || state === 'revive') return;
  if (canRevive()) offerRevive();
  else gameOver();
}

function moveTimeout() {
  if (state !== 'play' || matchEnded || !G) return;
  G.over = true;
  endReason = 'move';
  cancelDrag();
  setPhase('ending');
  finishRound();
}

// A paused round that can be continued.
function hasMatch() {
  return !!G && !matchEnded && G.moves >= 1 && state === 'paused' && !!roundMode().saves;
}

// Quits the current round: settled at once, never offered a revive.
function endMatch() {
  if (!G || matchEnded) return;
  if (roundMode().quitOnly) {
    matchEnded = true;
    return;
  }
  callOut('resetNav', null);
  G.over = true;
  endReason = 'quit';
  setPhase('ending');
  gameOver();
}

// The pause screen's restart: a round with a placement is quit on the second press.
function restartRound() {
  const m = roundMode();
  if (m.restart) {
    m.restart();
    return;
  }
  if (G && !matchEnded && G.moves >= 1) {
    if (!confirmPress('restart', 'Emin misin? Bu tur bırakılmış sayılır')) return;
    endMatch();
    return;
  }
  newGame();
}
