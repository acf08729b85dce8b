// Playing a puzzle: starting it, the undo stack, hints, the heads-up display, the end test and the
// settlement of a solve (progress, stars, gold). The result overlay draws what puzSettle answers.
// Everything that touches the document or the board is guarded, so the file runs in Node too.

const PUZ_UNDO_MAX = 200;
const PUZ_END_MS = 900;
const PUZ_INTRO_MS = 900;
const PUZ_WIN_BUZZ = [20, 60, 20, 60, 40];
const PUZ_HINT_AHEAD_MS = 2000;

// One attempt's state; every start or retry begins afresh (puzAttemptReset, from Puz.board).
let puzStack = [];
let puzSnapOpen = false;
let puzHints = 0;
let puzEnded = false;
let puzSols = null;
let puzLastStars = 0;
let puzGoldWon = 0;
let puzLastCode = '';
let puzLastRes = null;

function puzAttemptReset() {
  puzStack = [];
  puzSnapOpen = false;
  puzHints = 0;
  puzEnded = false;
  puzSols = null;
  puzLastStars = 0;
  puzGoldWon = 0;
  puzLastCode = '';
}

function puzSfx(name, ...args) {
  if (typeof sfx !== 'undefined' && sfx && typeof sfx[name] === 'function') callOut(() => sfx[name](...args));
}

function puzBuzz(pattern) {
  callOut('buzz', pattern);
}

function puzBoardNow() {
  if (typeof bdNowMs === 'function') return bdNowMs();
  return typeof performance !== 'undefined' && performance.now ? performance.now() : Date.now();
}

function puzRedraw() {
  callOut('invalidate');
  callOut('wake');
}

// The round in play is a puzzle.
function puzInMode() {
  return typeof MODE !== 'undefined' && MODE === 'puzzle';
}

// A puzzle attempt that still takes moves.
function puzPlaying() {
  return puzInMode() && typeof G !== 'undefined' && !!G && state === 'play' && !puzEnded;
}

function puzIsTest() {
  return puzLevel === 'C' && puzCmode === 'test';
}

// Coloured spheres on the board (stones do not count).
function puzLeft(g) {
  let n = 0;
  for (const ring of g.rings) for (const v of ring.slots) if (v >= 0 && v !== STONE) n++;
  return n;
}

function puzTodayKey(day) {
  return typeof day === 'string' && PUZ_DAY_RE.test(day) && puzDayOk(day) ? day : dayKey();
}

// Starts level n, the daily puzzle of a day ("D"; today when the key is absent or malformed) or
// the current custom puzzle again ("C"). False when there is nothing to start.
function puzStart(n, day) {
  if (n === 'C') {
    if (!puzCustom) return false;
    return puzStartCustom(puzCustom, puzCmode);
  }
  let level;
  let key = '';
  if (n === 'D') {
    key = puzTodayKey(day);
    if (!puzDaily(key)) return false;
    level = 'D';
  } else {
    level = typeof n === 'string' && /^\d+$/.test(n) ? Number(n) : n;
    if (!puzIsOpen(level)) return false;
  }
  if (callOut('hasMatch')) callOut('endMatch');
  callOut('audioInit');
  puzLevel = level;
  puzDkey = key;
  if (typeof newGame === 'function') newGame('puzzle');
  if (level === 'D') note(key === dayKey() ? __t('Günün bulmacası') : puzDateText(key));
  else note(__t('Bölüm {0}', [level]));
  if (level === 1 && !puzIsDone(1) && puzTakeIntro()) {
    const id = typeof matchId !== 'undefined' ? matchId : '';
    setTimeout(() => {
      if (!puzPlaying() || puzLevel !== 1 || (typeof matchId !== 'undefined' && matchId !== id)) return;
      puzHint();
      puzHints = 0;
    }, PUZ_INTRO_MS);
  }
  return true;
}

// The solution states of the puzzle in play, replayed once per attempt.
function puzSolution() {
  if (puzSols) return puzSols;
  const cur = puzInPlay();
  if (!cur || !cur.p.s) return null;
  const sigs = puzReplay(cur.p);
  puzSols = sigs ? { sigs, moves: puzMoves(cur.p.s) } : null;
  return puzSols;
}

// The solution move to show from a state: the last solution state with this signature, so a
// solution that turns a ring out and back again never sends the player round in a loop.
function puzHintAt(sol, sig) {
  if (!sol) return null;
  const k = sol.sigs.lastIndexOf(sig);
  return k < 0 ? null : { k, move: sol.moves[k] };
}

// The short way from one offset to another: -5 … 6 slots, positive clockwise.
function puzTurnSteps(from, to) {
  const d = mod(to - from, PUZ_N);
  return d > 6 ? d - 12 : d;
}

function puzRingName(r) {
  return __t(['İç', 'Orta', 'Dış'][r] || 'Dış');
}

function puzHint() {
  if (!puzPlaying()) return false;
  if (puzIsTest()) {
    note(__t('Kendi bulmacanda ipucu yok: çözümü sen bulacaksın.'));
    return false;
  }
  puzSfx('ui');
  const at = puzHintAt(puzSolution(), puzSig(G));
  if (!at) {
    note(__t('Çözüm yolundan çıktın. Yeniden başlatırsan ipucu verebilirim.'));
    return false;
  }
  puzHints += 1;
  const m = at.move;
  if (m.t === 'p') {
    if (typeof bdSetHint === 'function') bdSetHint(m.r, m.v, puzBoardNow());
    note(__t('Parlayan yuvaya koy'));
  } else {
    const d = puzTurnSteps(G.offs[m.r], m.v);
    if (typeof bdPointRing === 'function') bdPointRing(m.r, puzBoardNow() + PUZ_HINT_AHEAD_MS);
    const dir = d > 0 ? __t('saat yönünde') : __t('saat yönünün tersine');
    note(__t('{0} halkayı {1} yuva {2} çevir', [puzRingName(m.r), Math.abs(d), dir]));
  }
  puzRedraw();
  return true;
}

// Undo bookkeeping. A move takes its snapshot before it changes the board; a ring drag that
// ends where it began drops its snapshot again, so it records no move.
function puzSnapText(g) {
  return JSON.stringify(g);
}

function puzSnap() {
  if (!puzPlaying()) return;
  const s = puzSnapText(G);
  const top = puzStack[puzStack.length - 1];
  if (puzSnapOpen && top && top.m === null) {
    if (top.s === s) return;
    puzStack.pop();
  }
  puzStack.push({ s, m: null });
  if (puzStack.length > PUZ_UNDO_MAX) puzStack.shift();
  puzSnapOpen = true;
  puzUndoButton();
}

function puzUnsnap() {
  if (puzSnapOpen) puzStack.pop();
  puzSnapOpen = false;
  puzUndoButton();
}

function puzDropSame() {
  const top = puzStack[puzStack.length - 1];
  if (puzSnapOpen && top && G && top.s === puzSnapText(G)) {
    puzStack.pop();
    puzSnapOpen = false;
  }
  puzUndoButton();
}

function puzRec(m) {
  const top = puzStack[puzStack.length - 1];
  if (puzSnapOpen && top && top.m === null) top.m = String(m);
  puzSnapOpen = false;
  puzUndoButton();
}

// The moves of the path that led to the board as it stands (undone moves are gone).
function puzPath() {
  return puzStack.map((e) => e.m).filter((m) => typeof m === 'string' && m);
}

function puzPointerDown() {
  return typeof ptr !== 'undefined' && !!ptr;
}

function puzUndoMove() {
  if (!puzPlaying() || !puzStack.length || puzPointerDown()) return false;
  if (callOut('stonesFlying')) return false;
  const e = puzStack[puzStack.length - 1];
  let next;
  try { next = JSON.parse(e.s); } catch (err) { return false; }
  puzStack.pop();
  puzSnapOpen = false;
  next.rng = G.rng;
  callOut('stageBoard', next, { ease: true });
  puzSfx('ui');
  puzRedraw();
  return true;
}

function puzUndoButton() {
  const b = $('puzUndo');
  if (b) b.disabled = !puzStack.length || puzEnded;
}

// The lines of the puzzle's tray, which the display shows: the coloured spheres left on board g
// and what to do with them.
function puzTray(g) {
  const queued = g && Array.isArray(g.queue) ? g.queue.length : 0;
  return {
    fill: __t('Kalan {0}', [g ? puzLeft(g) : 0]),
    hint: queued ? __t('Bütün renkli küreleri patlat') : __t('Küreler bitti: halkaları çevirerek patlat'),
  };
}

// The puzzle's own header: the queue strip, the hint and undo buttons.
function puzHud() {
  if (!puzInMode() || typeof G === 'undefined' || !G || typeof document === 'undefined') return;
  const colors = callOut('bdColors') || [];
  const qd = $('puzQd');
  if (qd) {
    const key = G.queue.join('');
    if (qd.dataset.q !== key) {
      qd.dataset.q = key;
      qd.textContent = '';
      for (const c of G.queue) {
        const o = mkEl('i', 'orb');
        o.style.setProperty('--c', colors[c] || 'transparent');
        qd.appendChild(o);
      }
      qd.setAttribute('aria-label', i18nCount(G.queue.length, '{0} küre sırada', [G.queue.length]));
    }
  }
  const hb = $('puzHint');
  if (hb) hb.hidden = puzIsTest();
  puzUndoButton();
}

// After every placement and turn: solved when no coloured sphere is left; failed when the queue
// is spent and no single turn can clear, or when the board is full and no turn can clear (the
// engine's end test), which a draft with spheres still queued can reach.
function puzCheck() {
  if (!puzPlaying()) return;
  puzHud();
  let win = null;
  if (puzLeft(G) === 0) win = true;
  else if (G.over || (!G.queue.length && !canRotatePop(G))) win = false;
  if (win === null) return;
  puzEnded = true;
  if (typeof setPhase === 'function') setPhase('ending');
  if (typeof matchMarkEnded === 'function') matchMarkEnded();
  puzUndoButton();
  const id = typeof matchId !== 'undefined' ? matchId : '';
  setTimeout(() => {
    if (typeof matchId !== 'undefined' && matchId !== id) return;
    if (state !== 'ending' || !puzInMode()) return;
    if (typeof setPhase === 'function') setPhase('over');
    const res = puzSettle(win);
    puzShowResult(res);
  }, PUZ_END_MS);
}

function puzGrant(key, gold) {
  if (typeof Economy === 'undefined' || !Economy || typeof Economy.grant !== 'function') return 0;
  const out = callOut(() => Economy.grant(key, { gold }, 'puzzle'));
  return out && Number.isFinite(out.gold) ? out.gold : 0;
}

function puzCelebrate() {
  puzSfx('record');
  puzBuzz(PUZ_WIN_BUZZ);
  callOut('celebrate');
}

// Books the end of an attempt and answers what the result shows:
// {win, level, day, today, custom, mode, stars, gold, left, next, code, kept, streak, done}; kept is
// false when the device refused to list a made puzzle among the player's own.
function puzSettle(win) {
  const cur = puzInPlay();
  const res = {
    win: !!win, level: puzLevel, day: puzDkey, today: false, custom: puzLevel === 'C', mode: puzCmode,
    stars: 0, gold: 0, left: typeof G !== 'undefined' && G ? puzLeft(G) : 0, next: 0, code: '', kept: true, streak: 0, done: 0, p: cur ? cur.p : null,
  };
  if (res.custom) {
    if (win && res.mode === 'test' && cur) {
      const rec = { b: cur.p.b.slice(), o: cur.p.o.slice(), q: cur.p.q, s: puzPath().join(' '), c: cur.p.c };
      if (rec.s && puzReplay(rec)) {
        res.code = puzEncode(rec);
        res.kept = puzMineAdd(res.code, Date.now());
        puzLastCode = res.code;
        callOut('checkAch');
      }
    }
    if (win && res.mode === 'play') res.stars = puzStarsFor(puzHints);
    if (win) puzCelebrate();
  } else if (win) {
    res.stars = puzStarsFor(puzHints);
    const placements = typeof G !== 'undefined' && G ? G.moves : 1;
    if (res.level === 'D') {
      res.today = res.day === dayKey();
      puzBookWin('D', res.day, res.today, res.stars, placements);
      if (res.today) setTimeout(() => { puzSendPend(); }, 50);
    } else {
      puzBookWin('L', res.level, false, res.stars, placements);
      if (res.level < PUZZLES.length) res.next = res.level + 1;
    }
    puzCelebrate();
    puzRenderDot();
    callOut('checkAch');
    if (typeof Daily !== 'undefined' && Daily && typeof Daily.bump === 'function') callOut(() => Daily.bump('puzzle', 1));
    res.gold = res.level === 'D'
      ? puzGrant('puzd:' + res.day, 15)
      : puzGrant('puz:' + res.level, res.level <= 30 ? 10 : 20);
  }
  res.streak = puzDayStreak();
  res.done = puzDoneCount();
  puzLastStars = res.stars;
  puzGoldWon = res.gold;
  puzLastRes = res;
  return res;
}

// The heads-up display of a puzzle round is the puzzle's own; its moves go into its undo log.
subscribe('hud', puzHud);
subscribe('placed:log', (f) => {
  if (f.mode.undo) puzRec('p' + f.r + '.' + f.i);
});
subscribe('turned:log', (f) => {
  if (f.mode.undo) puzRec(`${f.cleared ? 'R' : 'r'}${f.r}.${f.g.offs[f.r]}`);
});

puzExtend({
  start: puzStart,
  snap: puzSnap,
  unsnap: puzUnsnap,
  dropSame: puzDropSame,
  rec: puzRec,
  undo: puzUndoMove,
  hint: puzHint,
  hud: puzHud,
  tray: puzTray,
  check: puzCheck,
  sol: puzSolution,
  isDone: puzIsDone,
  isOpen: puzIsOpen,
  starsOf: puzStarsOf,
  dayDone: puzDayDone,
  dayStreak: puzDayStreak,
  get stars() { return puzLastStars; },
  get code() { return puzLastCode; },
  get undoN() { return puzStack.length; },
  get hints() { return puzHints; },
  get ended() { return puzEnded; },
});

// The round drives a puzzle's round through Puz; progression counts its day streak and levels.
setRoundPuzzle(Puz);
setProgPuzzles({ dayStreak: puzDayStreak, levels: () => Puz.count });
