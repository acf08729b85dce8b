// What the board reports the player did, applied to the round through the rules engine: a tap
// places, a turn turns (or is refused), landed stones open the input again, and each frame runs
// the round's clocks. The board only reports; every change of the round happens here.

// The tutorial's step may not want this ring turned.
function turnRefused(r) {
  return inTutorial() && typeof tutCanRotate === 'function' && mCall(tutCanRotate, r) === false;
}

function turnNote() {
  if (typeof tutTurnNote === 'function') mCall(tutTurnNote);
}

// A tap on a slot: the ring's turn goes back to where it rested, then the sphere is placed when
// the round takes moves.
function onTap(t) {
  if (!G) return;
  rotateBoard(G, t.r, t.rest);
  if (t.moved && MODE === 'puzzle' && typeof Puz !== 'undefined') mSend(Puz, 'dropSame');
  if (busy || state !== 'play') return;
  place(t.r, t.i);
}

// A drag begins: a puzzle keeps the board as it was, for its undo.
function onGrab() {
  if (MODE === 'puzzle' && typeof Puz !== 'undefined') mSend(Puz, 'snap');
}

// The drag passed a slot: the engine's offset follows it at once.
function onFollow(t) {
  if (G) rotateBoard(G, t.r, t.k);
}

// A finished turn {r, k, rest, drag}: a drag that the round refuses goes back to rest and still
// counts as a turn that ended where it began; a refused slot turn (wheel, keys) does nothing.
// The answer is written into the turn: refused, and k as the turn now stands.
function onTurn(t) {
  if (!G) return;
  const puz = MODE === 'puzzle' && typeof Puz !== 'undefined';
  if (turnRefused(t.r)) {
    t.refused = true;
    if (!t.drag || t.k !== t.rest) turnNote();
    if (!t.drag) return;
    t.k = t.rest;
  }
  if (!t.drag && puz) mSend(Puz, 'snap');
  rotateBoard(G, t.r, t.k);
  if (t.drag && puz) mSend(Puz, 'dropSame');
  if (state !== 'play') return;
  afterTurn(t.r, t.k, afterRotate(G));
}

// What follows every completed turn: logs, hooks, a clearing turn's rewards, the end check.
function afterTurn(r, k, events) {
  const list = Array.isArray(events) ? events : [];
  const cleared = list.length > 0;
  const puzzle = MODE === 'puzzle';
  const tut = inTutorial();
  if (puzzle && typeof Puz !== 'undefined') mSend(Puz, 'rec', `${cleared ? 'R' : 'r'}${r}.${G.offs[r]}`);
  if (MODE === 'vs' && typeof Vs !== 'undefined') mSend(Vs, 'op', { t: 'r', r, k: mod(k, G.n) });
  if (!tut && !puzzle) {
    Rec.rot(cleared);
    if (cleared && typeof achMulti === 'function') mCall(achMulti, list);
  }
  if (tut) {
    if (typeof tutAfterRotate === 'function') mCall(tutAfterRotate, list);
  } else if (cleared && !puzzle && typeof Daily !== 'undefined') mSend(Daily, 'onRotate', list, G);
  emit('turned', { r, k, events: list, cleared, g: G });
  if (cleared) {
    validMove();
    saveBest();
    if (typeof checkAch === 'function') mCall(checkAch);
    mHud();
  }
  endCheck();
}

// Ctrl+Z and H in a mode that takes back moves and gives hints.
function onUndo() {
  if (MODE === 'puzzle' && typeof Puz !== 'undefined') mSend(Puz, 'undo');
}

function onHint() {
  if (MODE === 'puzzle' && typeof Puz !== 'undefined') mSend(Puz, 'hint');
}

// The round's state for the music, every frame (also while paused).
function audioReport() {
  if (typeof ZuvraAudio === 'undefined' || !ZuvraAudio || typeof ZuvraAudio.setGame !== 'function') return;
  let filled = 0;
  for (const ring of G.rings) for (const v of ring.slots) if (v !== -1) filled++;
  const danger = fullT !== null || (state === 'play' && moveLeft <= 5);
  mCall(() => ZuvraAudio.setGame({
    state: state === 'play' || state === 'ending' ? 'play' : state,
    fill: filled / (3 * G.n),
    streak: G.streak,
    moves: G.moves,
    danger,
  }));
}

// A frame: the move timer runs on real time (not in versus and puzzles), the full-board
// countdown on the frame's capped time.
function onFrame(dt, dtReal) {
  if (!G) return;
  audioReport();
  if (state === 'paused') return;
  if (MODE !== 'vs' && MODE !== 'puzzle') updateMoveTimer(dtReal);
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
