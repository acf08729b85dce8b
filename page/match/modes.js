// The play modes, one record each: how a round of the mode is laid out, what it does around a
// move and at its end, and what it keeps, counts and pays. MODE names the record of the round in
// play; a timed round is the normal mode's timed record, and the tutorial's practice boards have
// one of their own. Other subsystems read the record in force through roundMode().
//
// Fields (false or absent when a mode has none):
//   board()        the new round's game state
//   label()        the label over the best score
//   saves          the round is saved while played and can be resumed
//   best           its best score: 'record' (an all-time best), 'day' (the day's best)
//   bestKey()      where that best is stored
//   badge          the result's record badge
//   counts         its moves count for statistics, achievements and daily missions
//   achCat         only achievements of this category open in it
//   logs           its placements go to the game log
//   moveTimer      the 15-second move timer runs
//   revive         a finished round may be revived
//   difficulty     the personal difficulty takes a step at its end
//   trophies       its end changes trophies
//   protect        a lost round's trophies may be won back
//   streak         it counts for the win streak
//   gold           it pays match gold and road rewards
//   submit         the kind of match result sent to the back-end
//   box            the result box: 'trophy', 'daily' or 'timed'
//   again          the play-again button's text; toNormal: the result offers the normal round
//   furniture      the puzzle's queue strip, hint and undo buttons show, and the move dial reads ∞
//   tray(g)        the tray's own lines {fill, hint} in place of the free slots and stones
//   undo(), hint() Ctrl+Z and H: take back a move, show a hint; a mode with undo logs its moves
//   streams        its moves go out on the versus op stream
//   fixedQueue     it plays a fixed queue: before() and unplaced() keep its undo, placed() its queue
//   canPlace(r, i), canTurn(r), refuseTurn()   the tutorial's step decides what it takes
//   endCheck()     its own end test in place of the board's
//   finish()       its own end in place of revive and settlement
//   quitOnly       quitting only marks the round ended
//   restart()      the pause screen's restart
//   quitsOnPause   the pause button asks to quit instead

// Each record is frozen: a mode is what its record says, and no code changes it while rounds run.
const NORMAL_MODE = Object.freeze({
  id: 'normal',
  board: () => newGameState(roundCfg(), Math.random),
  label: () => __t('Rekor'),
  saves: true,
  best: 'record',
  bestKey: () => (ddaOn() ? 'zuvra.best.dda.' + (CFG && CFG.mode ? CFG.mode : 'cross') : cfgKey(CFG)),
  badge: () => __t('Yeni rekor'),
  counts: true,
  logs: true,
  moveTimer: true,
  revive: true,
  difficulty: true,
  trophies: true,
  protect: true,
  streak: true,
  gold: true,
  submit: 'match',
  box: 'trophy',
  again: () => __t('Yeniden oyna'),
});

// The puzzle and versus modes drive their rounds from above the round: each tells the round its
// driver as its files load (setRoundPuzzle, setRoundVersus), and its record sends the driver what
// the round asks of it.
let roundPuz = null;
let roundVs = null;

function setRoundPuzzle(driver) {
  roundPuz = driver;
}

function setRoundVersus(driver) {
  roundVs = driver;
}

function puzSend(name, ...args) {
  return mSend(roundPuz, name, ...args);
}

const ROUND_MODES = Object.freeze({
  normal: NORMAL_MODE,

  timed: Object.freeze(Object.assign({}, NORMAL_MODE, {
    id: 'timed',
    bestKey: () => 'zuvra.best.blitz',
    badge: () => __t('Yıldırım rekoru'),
    revive: false,
    difficulty: false,
    trophies: false,
    streak: false,
    submit: '',
    box: 'timed',
  })),

  daily: Object.freeze(Object.assign({}, NORMAL_MODE, {
    id: 'daily',
    board: () => {
      roundDay = dayKey();
      return newGameState(dailyCfg(), makeRng(daySeed(roundDay)));
    },
    label: () => __t('Bugün'),
    best: 'day',
    bestKey: () => 'zuvra.dailyBest.' + dayKey(),
    badge: () => __t('Bugünün en iyisi'),
    revive: false,
    difficulty: false,
    trophies: false,
    protect: false,
    streak: false,
    gold: false,
    submit: 'daily',
    box: 'daily',
    again: () => __t('Günün turunu tekrar oyna'),
    toNormal: true,
  })),

  puzzle: Object.freeze({
    id: 'puzzle',
    board: () => puzSend('board'),
    label: () => {
      const level = roundPuz ? roundPuz.level : undefined;
      if (level === 'D') return __t('Günlük');
      if (level === 'C') return __t('Özel');
      return __t('Bölüm');
    },
    achCat: 'puzzle',
    furniture: true,
    fixedQueue: true,
    before: () => puzSend('snap'),
    unplaced: () => puzSend('unsnap'),
    placed: () => {
      if (G.cfg && G.cfg.fixedQueue) G.queue.pop();
    },
    dropSame: () => puzSend('dropSame'),
    undo: () => puzSend('undo'),
    hint: () => puzSend('hint'),
    tray: (g) => puzSend('tray', g),
    endCheck: () => puzSend('check'),
    quitOnly: true,
    // The same puzzle again: a daily one of the same day.
    restart: () => {
      if (roundPuz) mSend(roundPuz, 'start', roundPuz.level, roundPuz.dkey);
    },
  }),

  vs: Object.freeze({
    id: 'vs',
    board: () => (roundVs ? mSend(roundVs, 'board') : null),
    label: () => __t('Rekor'),
    counts: true,
    logs: true,
    streams: true,
    finish: () => {
      mSend(roundVs, 'boardDone');
    },
    quitsOnPause: true,
  }),

  tutorial: Object.freeze({
    id: 'tutorial',
    label: () => __t('Rekor'),
    canPlace: (r, i) => !!callOut(roundTutorial.canPlace, r, i),
    canTurn: (r) => callOut(roundTutorial.canTurn, r) !== false,
    refuseTurn: () => {
      callOut(roundTutorial.turnNote);
    },
  }),
});

function modeRecord(name) {
  return typeof name === 'string' && Object.hasOwn(ROUND_MODES, name) ? ROUND_MODES[name] : NORMAL_MODE;
}

// The record of the round in play.
function roundMode() {
  if (inTutorial()) return ROUND_MODES.tutorial;
  const m = modeRecord(MODE);
  return BLITZ && m === NORMAL_MODE ? ROUND_MODES.timed : m;
}
