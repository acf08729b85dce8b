// The life of one round: start, placements, end check and quitting. MODE and G are shared with
// every page subsystem (the phase `state` lives in phase.js).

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
let views = [];

const RV_SECONDS = 8;
const END_DELAY_MS = 650;
const AUTOSAVE_S = 2;

// Colours and base stones in force, for the level notes.
let lvColors = 0;
let lvStones = 0;
let bumpTimer = 0;

function setViews(angles) {
  views = [0, 1, 2].map((r) => ({ rot: angles[r] || 0, target: angles[r] || 0, drag: false, glow: 0 }));
}

function resetScales(n) {
  if (typeof bdResetScale === 'function') mCall(bdResetScale, n);
}

// The board's animation lists by name; an absent board has none.
function fxList(name) {
  return typeof bdEffectList === 'function' ? bdEffectList(name) : null;
}

// Emptied when a round starts: the board's animations, the worn bursts and a settle waiting on a drop.
function clearEffects() {
  if (typeof bdClearEffects === 'function') mCall(bdClearEffects);
  if (typeof fxClearBursts === 'function') mCall(fxClearBursts);
  pendingSettle = null;
}

// Other modes end or stage a round through these, so the round's bookkeeping has one writer.
function matchMarkEnded(reason) {
  matchEnded = true;
  if (reason !== undefined) endReason = reason;
}

// A staged board (the tutorial's): no end check, input open, no full-board countdown.
function matchStage() {
  matchEnded = true;
  busy = false;
  fullT = null;
}

// The last stone of a miss has landed: input opens again; the settle that waited on it, if any.
function matchLanded() {
  busy = false;
  if (!Array.isArray(pendingSettle) || !pendingSettle.length) return null;
  const ev = pendingSettle;
  pendingSettle = null;
  return ev;
}

function markReal() {
  if (typeof bdRealNow === 'function') mCall(bdRealNow);
}

function cancelDrag() {
  if (typeof bdDropPointer === 'function') mCall(bdDropPointer);
  for (const v of views) if (v) { v.drag = false; v.rot = v.target; }
}

function rememberLevel() {
  lvColors = G && typeof colorsNow === 'function' ? mCall(colorsNow, G) | 0 : 0;
  lvStones = G && typeof spawnBaseNow === 'function' ? mCall(spawnBaseNow, G) | 0 : 0;
}

function stonesFlying() {
  return busy || (typeof flyers !== 'undefined' && Array.isArray(flyers) && flyers.length > 0);
}

function bestLabel() {
  if (MODE === 'daily') return __t('Bugün');
  if (MODE === 'puzzle' && typeof Puz !== 'undefined' && Puz) {
    const level = Puz.level;
    if (level === 'D') return __t('Günlük');
    if (level === 'C') return __t('Özel');
    return __t('Bölüm');
  }
  return __t('Rekor');
}

function newGame(mode) {
  const inForce = mode || MODE;
  const timed = blitzNext && inForce === 'normal';
  blitzNext = false;
  blitzBegin(timed);

  if (inTutorial() && typeof tutReset === 'function') mCall(tutReset);
  if (mode) MODE = mode;

  let g = null;
  if (typeof newGameState === 'function') {
    if (MODE === 'vs') g = typeof Vs !== 'undefined' ? mSend(Vs, 'board') : null;
    else if (MODE === 'puzzle') g = typeof Puz !== 'undefined' ? mSend(Puz, 'board') : null;
    else if (MODE === 'daily') {
      roundDay = dayKey();
      g = mCall(newGameState, dailyCfg(), makeRng(daySeed(roundDay)));
    } else g = mCall(newGameState, typeof roundCfg === 'function' ? roundCfg() : CFG, Math.random);
  }
  if (MODE !== 'daily') roundDay = '';
  G = g || null;
  mText('bestLbl', bestLabel());

  const n = G ? G.n : 12;
  setViews(MODE === 'puzzle' && G ? G.offs.map((o) => (o * 2 * Math.PI) / n) : [0, 0, 0]);
  resetScales(n);

  if (MODE === 'puzzle') {
    const label = typeof Puz !== 'undefined' && Puz ? Puz.label : undefined;
    best = label !== undefined ? label : 0;
    bestAtStart = 1e15;
  } else {
    best = readBest(bestKey());
    bestAtStart = best;
  }
  recordShown = false;

  clearEffects();
  busy = false;
  setPhase('play', true);
  if (typeof bdResetShown === 'function') mCall(bdResetShown, 0);
  if (typeof lifeNewRound === 'function') mCall(lifeNewRound);
  fullT = null;
  timedOut = false;

  moveLeft = mConst('MOVE_SECONDS', 15);
  sinceMove = 0;
  activeS = 0;
  matchEnded = false;
  endReason = '';
  shownSec = -1;
  autosaveS = 0;
  markReal();

  matchId = newMatchId();
  Ads.usedThisMatch = false;
  saveMatch();
  Rec.start();
  rememberLevel();

  if (typeof resetNav === 'function') mCall(resetNav, null);
  mText('score', '0');
  setScoreRecordStyle(false);
  if (typeof resize === 'function') mCall(resize);
  mHud();
  if (typeof chip === 'function') mCall(chip, 'last', '');
  else mShow('last', false);

  const puz = MODE === 'puzzle';
  for (const id of ['puzQ', 'puzUndo', 'puzHint']) mShow(id, puz);
  if (typeof document !== 'undefined' && document.body) document.body.classList.toggle('puz', puz);
  if (typeof bdClearHint === 'function') mCall(bdClearHint);
  if (puz) {
    mText('mtNum', '∞');
    if (typeof setArc === 'function') mCall(setArc, 1);
    if (typeof Puz !== 'undefined') mSend(Puz, 'hud');
  } else {
    mText('mtNum', String(moveLeft));
    if (typeof setArc === 'function') mCall(setArc, 1);
  }
  if (typeof ZuvraAudio !== 'undefined' && ZuvraAudio) mSend(ZuvraAudio, 'roundStart');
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

function praiseOf(size, combo) {
  if (size >= 6) return __t('Muhteşem');
  if (size === 5) return __t('Harika');
  if (size === 4) return __t('Güzel');
  if (combo >= 3) return __t('Zincir x') + combo;
  return '';
}

function colorCss(c) {
  const list = typeof COLORS !== 'undefined' && Array.isArray(COLORS) ? COLORS
    : typeof bdColors === 'function' ? mCall(bdColors) : null;
  return (list && list[c]) || '#3d9bf0';
}

function ringDist(a, b, n) {
  const d = (((a[1] - b[1]) % n) + n) % n;
  return Math.abs(a[0] - b[0]) + Math.min(d, n - d);
}

function pushTo(name, rec) {
  const list = fxList(name);
  if (list) list.push(rec);
}

// The clear's effects: cells fade outwards from the placed slot, waves and sparks on the same stagger.
function clearEffectsOf(res, r, i) {
  const n = G.n;
  const reduced = typeof REDUCED !== 'undefined' && REDUCED;
  const gap = reduced ? 0 : 0.055;
  const cells = res.cells.slice().sort((a, b) => ringDist(a, [r, i], n) - ringDist(b, [r, i], n));
  const css = colorCss(res.color);
  const sparks = cells.length >= 5 ? 5 : 3;
  cells.forEach(([cr, ci], k) => {
    const delay = 0.04 + k * gap;
    pushTo('fades', { r: cr, i: ci, c: res.color, t: 0, delay });
    pushTo('waves', { r: cr, i: ci, c: css, t: -3 * delay });
    for (let j = 0; j < sparks; j++) {
      pushTo('dots', { r: cr, i: ci, ang: Math.random() * 2 * Math.PI, sp: 0.6 + Math.random() * 0.6, c: css, t: -2.6 * delay });
    }
  });
  const after = 0.04 + cells.length * gap;
  const stone = typeof STONE === 'number' ? STONE : 9;
  (res.broken || []).forEach(([br, bi], k) => pushTo('fades', { r: br, i: bi, c: stone, t: 0, delay: after + 0.03 * k }));

  const combo = res.combo || 1;
  const praise = praiseOf(cells.length, combo);
  if (typeof slotPos === 'function' && cells.length) {
    let x = 0;
    let y = 0;
    for (const [cr, ci] of cells) {
      const p = slotPos(cr, ci);
      x += p[0];
      y += p[1];
    }
    pushTo('pops', { x: x / cells.length, y: y / cells.length, text: '+' + res.gain, sub: praise, t: 0, strong: combo > 1 || cells.length >= 4 });
  }
  const chipText = '+' + res.gain + (praise ? ' ' + praise : '');
  if (typeof chip === 'function') mCall(chip, 'last', chipText);
  if (typeof bumpScore === 'function') mCall(bumpScore);
  mSfx('pops', cells.length, G.streak, gap || 0.03);
  if ((cells.length >= 4 || combo >= 2) && typeof addBurst === 'function') mCall(addBurst, cells, css);
  if (cells.length >= 4 || combo >= 3) mSfx('chord', Math.max(combo, cells.length - 2), after);
  if (res.broken && res.broken.length) setTimeout(() => mSfx('stone'), after * 1000);
  if (combo >= 2) mBuzz([12, 40, 12, 40, 18].slice(0, Math.min(5, 2 * combo - 1)));
  else mBuzz(cells.length >= 4 ? 22 : 12);
  const nb = res.broken ? res.broken.length : 0;
  if (nb === 1) mNote(__t('1 taş kırıldı'));
  else if (nb > 1) mNote(__t('{0} taş kırıldı', [nb]));
  if (res.shieldGain > 0) mNote(__t('+{0} kalkan', [res.shieldGain]));
  if (typeof wake === 'function') mCall(wake);
}

function place(r, i) {
  if (!G || !slotOk(r, i)) return;
  if (G.rings[r].slots[i] !== -1) {
    mSfx('blocked');
    mHap('blocked', [20, 40, 20]);
    return;
  }
  const tut = inTutorial();
  if (tut && typeof tutCanPlace === 'function' && !tutCanPlace(r, i)) return;
  const puz = MODE === 'puzzle';
  if (puz) {
    if (!G.queue || !G.queue.length) return;
    if (typeof Puz !== 'undefined') mSend(Puz, 'snap');
  }
  const res = placeSphere(G, r, i);
  if (!res) {
    if (puz && typeof Puz !== 'undefined') mSend(Puz, 'unsnap');
    return;
  }
  if (puz) {
    if (typeof Puz !== 'undefined') mSend(Puz, 'rec', 'p' + r + '.' + i);
    if (G.cfg && G.cfg.fixedQueue) G.queue.pop();
  }
  if (MODE === 'vs' && typeof Vs !== 'undefined') mSend(Vs, 'op', { t: 'p', r, i });
  if (!tut && !puz) Rec.move(r, i, res, G);
  validMove();

  if (typeof scale !== 'undefined' && scale[r]) scale[r][i] = 0;
  mSfx('place', res.color);
  if (!res.cleared) mHap('place', 14);
  const cw = $('curwrap');
  if (cw) {
    cw.classList.add('bump');
    clearTimeout(bumpTimer);
    bumpTimer = setTimeout(() => cw.classList.remove('bump'), 130);
  }

  if (res.cleared) {
    clearEffectsOf(res, r, i);
    saveBest();
    if (typeof checkAch === 'function') mCall(checkAch);
  } else {
    if (res.shieldUsed > 0) mNote(i18nCount(res.shieldUsed, 'Kalkan {0} taşı durdurdu', [res.shieldUsed]));
    const events = Array.isArray(res.settled) && res.settled.length ? res.settled : null;
    const drops = Array.isArray(res.spawned) ? res.spawned : [];
    const canFly = drops.length > 0 && typeof flyers !== 'undefined' && Array.isArray(flyers);
    if (canFly) {
      pendingSettle = events;
      busy = true;
      drops.forEach((s, k) => {
        flyers.push({ r: s.r, i: s.i, c: s.c, t: -0.25 * k, done: false });
        if (typeof hidden !== 'undefined' && hidden) hidden.add(s.r * 100 + s.i);
      });
      if (typeof wake === 'function') mCall(wake);
    } else if (events) {
      if (typeof showSettle === 'function') mCall(showSettle, events);
      saveBest();
    }
  }
  checkLevel();
  if (tut) {
    if (typeof tutAfterPlace === 'function') mCall(tutAfterPlace, res);
  } else if (!puz) {
    if (typeof Daily !== 'undefined' && Daily) mSend(Daily, 'onPlace', res, G);
    if (typeof checkAch === 'function') mCall(checkAch);
  }
  if (!stonesFlying()) endCheck();
}

// A stone of a miss has landed (called by the frame loop).
function landed(f, slot) {
  const r = f && typeof f === 'object' ? f.r : f;
  const i = f && typeof f === 'object' ? f.i : slot;
  if (typeof hidden !== 'undefined' && hidden) hidden.delete(r * 100 + i);
  if (typeof scale !== 'undefined' && scale[r]) scale[r][i] = 0;
  mSfx('land');
  mHap('land', 18);
}

function checkLevel() {
  if (!G) return;
  const c = typeof colorsNow === 'function' ? mCall(colorsNow, G) | 0 : lvColors;
  const s = typeof spawnBaseNow === 'function' ? mCall(spawnBaseNow, G) | 0 : lvStones;
  if (c > lvColors) {
    const names = typeof COLOR_NAMES !== 'undefined' && Array.isArray(COLOR_NAMES) ? COLOR_NAMES : [];
    mNote(__t('Yeni renk: {0}', [names[c - 1] !== undefined ? __t(names[c - 1]) : String(c)]));
    setTimeout(() => mSfx('newColor'), 300);
  } else if (s > lvStones) {
    mNote(i18nCount(s, 'Artık her boş hamlede {0} taş', [s]));
  }
  lvColors = c;
  lvStones = s;
  mHud();
}

function endCheck() {
  if (MODE === 'puzzle') {
    if (typeof Puz !== 'undefined') mSend(Puz, 'check');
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
  if (MODE === 'vs') {
    if (typeof Vs !== 'undefined') mSend(Vs, 'boardDone');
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

function hasMatch() {
  return !!G && !matchEnded && G.moves >= 1 && state === 'paused' && MODE !== 'puzzle';
}

// Quits the current round: settled at once, never offered a revive.
function endMatch() {
  if (!G || matchEnded) return;
  if (MODE === 'puzzle') {
    matchEnded = true;
    return;
  }
  if (typeof resetNav === 'function') mCall(resetNav, null);
  G.over = true;
  endReason = 'quit';
  setPhase('ending');
  gameOver();
}

// The pause screen's restart: a round with a placement is quit on the second press.
function restartRound() {
  if (MODE === 'puzzle') {
    // The same puzzle again: a daily one of the same day.
    if (typeof Puz !== 'undefined' && Puz) mSend(Puz, 'start', Puz.level, Puz.dkey);
    return;
  }
  if (G && !matchEnded && G.moves >= 1) {
    if (typeof confirmPress === 'function' && !confirmPress('restart', 'Emin misin? Bu tur bırakılmış sayılır')) return;
    endMatch();
    return;
  }
  newGame();
}
