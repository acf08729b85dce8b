// What the board reports the player did, applied to the round through the rules engine: a tap
// places, a turn turns (or is refused), landed stones open the input again, and each frame runs
// the round's clocks. The board only reports; every change of the round happens here, and what
// came of it is reported on (turned).

// A tap on a slot: the ring's turn goes back to where it rested, then the sphere is placed when
// the round takes moves.
function onTap(t) {
  if (!G) return;
  const m = roundMode();
  rotateBoard(G, t.r, t.rest);
  if (t.moved && m.dropSame) m.dropSame();
  if (busy || state !== 'play') return;
  place(t.r, t.i);
}

// A drag begins: a puzzle keeps the board as it was, for its undo.
function onGrab() {
  const m = roundMode();
  if (m.before) m.before();
}

// The drag passed a slot: the engine's offset follows it at once.
function onFollow(t) {
  if (G) rotateBoard(G, t.r, t.k);
}

// Whether the round refused the last turn the board reported: the board then puts the ring back
// where it rested.
let turnRefused = false;

function roundRefusedTurn() {
  return turnRefused;
}

// A finished turn {r, k, rest, drag}: a drag that the round refuses goes back to rest and still
// counts as a turn that ended where it began; a refused slot turn (wheel, keys) does nothing.
function onTurn(t) {
  turnRefused = false;
  if (!G) return;
  const m = roundMode();
  let k = t.k;
  if (m.canTurn && !m.canTurn(t.r)) {
    turnRefused = true;
    if (!t.drag || t.k !== t.rest) m.refuseTurn();
    if (!t.drag) return;
    k = t.rest;
  }
  if (!t.drag && m.before) m.before();
  rotateBoard(G, t.r, k);
  if (t.drag && m.dropSame) m.dropSame();
  if (state !== 'play') return;
  afterTurn(m, t.r, k, afterRotate(G));
}

// Every completed turn is logged and reported, in the round's order: its logs (turned:log: the
// puzzle's undo log, the versus op stream), the game log's count, what it counts for (turned: the
// multi-group achievement, daily missions, the tutorial's step); a clearing turn then counts as a
// move (the move timer, the saved round, the best) and its groups show (turned:cleared: the
// board's effects, the achievements it opens).
function afterTurn(m, r, k, events) {
  const list = Array.isArray(events) ? events : [];
  const cleared = list.length > 0;
  const fact = { r, k, events: list, cleared, g: G, mode: m };
  emit('turned:log', fact);
  if (m.logs) Rec.rot(cleared);
  emit('turned', fact);
  if (cleared) {
    validMove();
    saveBest();
    emit('turned:cleared', fact);
    mHud();
  }
  endCheck();
}

// Ctrl+Z and H in a mode that takes back moves and gives hints.
function onUndo() {
  const m = roundMode();
  if (m.undo) m.undo();
}

function onHint() {
  const m = roundMode();
  if (m.hint) m.hint();
}

// The round's state for the music, every frame (also while paused).
function audioReport() {
  if (typeof ZuvraAudio === 'undefined' || !ZuvraAudio || typeof ZuvraAudio.setGame !== 'function') return;
  let filled = 0;
  for (const ring of G.rings) for (const v of ring.slots) if (v !== -1) filled++;
  const danger = fullT !== null || (state === 'play' && moveLeft <= 5);
  callOut(() => ZuvraAudio.setGame({
    state: state === 'play' || state === 'ending' ? 'play' : state,
    fill: filled / (3 * G.n),
    streak: G.streak,
    moves: G.moves,
    danger,
  }));
}

// A frame: the move timer runs on real time where the mode has one, the full-board countdown on
// the frame's capped time.
function onFrame(dt, dtReal) {
  if (!G) return;
  audioReport();
  if (state === 'paused') return;
  if (roundMode().moveTimer) updateMoveTimer(dtReal);
  updateFullTimer(dt);
}

subscribe('tap', onTap);
subscribe('grab', onGrab);
subscribe('follow', onFollow);
subscribe('turn', onTurn);
subscribe('stonesLanded', stonesLanded);
subscribe('undo', onUndo);
subscribe('hint', onHint);
subscribe('frame', onFrame);
