// The round's phase, shared with every page subsystem: read `state`, change it only through
// setPhase, which knows the moves a round can make. A refused move leaves the phase as it was.

let state = 'intro';

// Moves from each phase. A new round (newGame, the tutorial's boards) starts play from any phase.
const PHASE_MOVES = {
  // The menu, with a round laid out behind it: quitting it settles that round.
  intro: ['ending'],
  play: ['paused', 'ending', 'over', 'vsready', 'intro'],
  paused: ['play', 'ending'],
  // A versus countdown: the match starts on the server's clock, or ends before it.
  vsready: ['play', 'ending', 'over'],
  ending: ['revive', 'over'],
  revive: ['play', 'ending'],
  over: [],
};

// Refused moves as 'from>to', each logged once.
const phaseRefusals = [];

function phaseCan(from, to, fresh) {
  if (!Object.hasOwn(PHASE_MOVES, to)) return false;
  if (from === to) return true;
  if (fresh === true && to === 'play') return true;
  return Object.hasOwn(PHASE_MOVES, from) && PHASE_MOVES[from].includes(to);
}

// Moves the round to phase `to`; `fresh` marks a new round. Answers whether the move was made.
function setPhase(to, fresh) {
  const from = state;
  if (phaseCan(from, to, fresh)) {
    state = to;
    return true;
  }
  const move = `${from}>${to}`;
  if (!phaseRefusals.includes(move)) {
    phaseRefusals.push(move);
    if (typeof console !== 'undefined') console.warn('match: phase move refused', move);
  }
  return false;
}
