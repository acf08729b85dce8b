// Settlement of a finished round, once, in a fixed order, then the result screen. The steps
// that belong to other subsystems are facts they subscribe to, reported in their place in the
// order: ended (lifetime statistics and achievements), ended:trophies, ended:rewards (the
// trophy-protection offer, daily missions, win streak, match gold and road rewards, the
// achievements once more) and, 1.2 s after the result screen, ended:sets (set rewards).

const SET_REWARDS_DELAY_MS = 1200;

// A round whose best is the day's (the daily round).
function isDailyRound() {
  return roundMode().best === 'day';
}

function recordGapLine(score) {
  const gap = bestAtStart - score;
  if (gap > 0 && gap <= Math.max(60, 0.25 * bestAtStart)) return __t('Rekora sadece {0} puan kaldı.', [i18nInt(gap)]);
  return '';
}

function causeLine(g) {
  const gapLine = recordGapLine(g.score);
  if (gapLine) return gapLine;
  if (endReason === 'move') return __t('Hamle süresi doldu.');
  if (endReason === 'quit') return __t('Tur bırakıldı.');
  if (endReason === 'time') return __t('Yıldırım süresi doldu.');
  if (timedOut) return __t('Süre doldu, alan dolu kaldı.');
  if (g.spawned > 0) return __t('Alan doldu, döndürerek patlatılacak grup kalmadı.');
  return __t('Alan doldu.');
}

function recordBadge(score) {
  if (!(score > bestAtStart && score > 0)) return '';
  const m = roundMode();
  return m.badge ? m.badge() : __t('Yeni rekor');
}

function fillResult(g) {
  const score = g.score;
  mText('overScore', i18nInt(score));
  const badge = recordBadge(score);
  const b = mText('overBadge', badge);
  if (b) b.hidden = !badge;
  mText('overCause', causeLine(g));
  mShow('shareNote', false);
  mText('overBestL', isDailyRound() ? __t('Bugünkü en iyin') : __t('Rekor'));
  mText('overBest', i18nInt(best));
  mText('overTime', mClock(activeS));
  mText('stMoves', i18nInt(g.moves));
  mText('stBig', g.biggest > 0 ? i18nInt(g.biggest) : '–');
  mText('stCombo', 'x' + (g.maxStreak | 0));
  mText('stStones', i18nInt(g.stonesBroken));
  mText('stRate', Math.round((100 * (g.clears | 0)) / Math.max(1, g.moves | 0)) + '%');
  mText('stRot', i18nInt(Rec.rotsTotal));
}

// Timed rounds never change trophies: their box says so and shows the timed best.
function renderBlitzBox() {
  const box = $('tbox');
  if (!box) return;
  box.classList.remove('fx');
  box.replaceChildren();
  const cell = (text, cls) => box.appendChild(mkEl('div', cls, text));
  cell(__t('Yıldırım Maç'), 'lbl');
  cell(mClock(BLITZ_SECONDS), 'val');
  cell(__t('Yıldırım rekorun'), 'lbl');
  cell(i18nInt(best), 'val');
  cell(__t('Yıldırım maçında kupa kazanılıp kaybedilmez; en iyi skorun rekor olarak kalır.'), 'full sub');
}

// The timed round's box is the round's own; progression paints the others (ended:box).
function renderResultBox(s) {
  if (s.mode.box === 'timed') renderBlitzBox();
  else emit('ended:box', s);
}

function ddaStep(m) {
  mShow('ddaNote', false);
  if (!m.difficulty || !ddaOn()) return;
  const out = ddaEndRound(dda, G);
  if (!out || !out.profile) return;
  dda = out.profile;
  saveDda();
  let text = '';
  if (out.changed === 1) {
    const steps = DDA_STEPS;
    const s = steps[dda.level - 1];
    const raw = s ? __t(s.text !== undefined ? s.text : String(s)) : '';
    let lower = raw;
    try { lower = raw.toLocaleLowerCase(LOC); } catch { lower = raw.toLowerCase(); }
    text = __t('İyi gidiyorsun. Sonraki tur biraz daha zorlayıcı: {0}.', [lower]);
  } else if (out.changed === -1) {
    text = __t('Sonraki tur biraz daha rahat başlayacak.');
  }
  if (text) {
    mText('ddaNote', text);
    mShow('ddaNote', true);
  }
}

// The achievements the round opened, by name, as progression's last step left them.
function achLine(s) {
  const el = $('achLine');
  if (!el) return;
  const names = Array.isArray(s.opened) ? s.opened.map(String) : [];
  el.hidden = !names.length;
  el.replaceChildren();
  if (!names.length) return;
  el.appendChild(document.createTextNode(__t('Bu turda açılan: ')));
  el.appendChild(mkEl('b', '', names.join(', ')));
}

// Settles the round and opens the result screen; at most once per round. Everything the
// settlement stores (best score, statistics, difficulty, trophies, missions, streak, gold) lands
// together or not at all: a step that fails calls it off as a refused write does, and is reported.
function gameOver() {
  if (matchEnded || !G) return;
  let failed = false;
  const landed = store.whole(() => {
    try {
      settleRound();
    } catch (e) {
      failed = true;
      store.cancel();
      if (typeof console !== 'undefined') console.error('match: the settlement failed and was put back:', e);
    }
  });
  if (landed.ok) return;
  // The device's refusal of a round's result is told again, whatever was told before.
  if (!failed) store.kept(landed, __t('Bu turun sonucu bu cihaza kaydedilemedi.'));
  settleRefused(landed.keys);
}

// The device refused part of the settlement (or a step of it failed), and none of it was stored:
// this page shows what the device holds, the round stays stored for a later start to count, and
// the result screen says that nothing of the round was kept in place of what it would have paid.
function settleRefused(keys) {
  emit('putBack', keys);
  holdMatch();
  // A record that was not kept is no record: the best shown is the one stored.
  best = readBest(bestKey());
  mText('overBest', i18nInt(best));
  mShow('overBadge', false);
  emit('ended:unsaved');
  for (const id of ['streakNote', 'goldNote', 'achLine', 'ddaNote']) mShow(id, false);
  mHud();
}

// A strict step of the settlement (run: its emit): every subscriber hears it; a failure is kept
// until the result screen is open and then calls the settlement off.
function settleStep(s, run) {
  try {
    run();
  } catch (e) {
    if (!s.failed) s.failed = { e };
  }
}

function settleRound() {
  matchEnded = true;
  setPhase('over');
  const g = G;
  const m = roundMode();
  const moved = g.moves >= 1;
  // What the steps read; the trophy step leaves its settlement in settled, the last step the
  // player's standing after the round (standing: rounds, trophies) and the names of the
  // achievements it opened (opened).
  const s = { g, mode: m, id: matchId, moved, daily: isDailyRound(), activeS, reason: endReason || 'end', settled: null, failed: null };

  if (moved) saveBest();
  settleStep(s, () => emit('ended', s));

  lastRound = {
    score: g.score, best: Math.max(best, g.score), rec: g.score > bestAtStart && g.score > 0,
    moves: g.moves, combo: g.maxStreak | 0, biggest: g.biggest | 0, daily: s.daily, at: Date.now(),
  };
  fillResult(g);
  ddaStep(m);
  settleStep(s, () => emit('ended:trophies', s));

  clearMatch();
  renderResultBox(s);
  Ads.usedThisMatch = !!g.revived;
  if (moved) Ads.countMatch();
  settleStep(s, () => emit('ended:rewards', s));

  mShow('toNormal', !!m.toNormal);
  mText('again', m.again ? m.again() : __t('Yeniden oyna'));
  achLine(s);

  const entry = moved && m.submit
    ? Object.assign({ id: matchId, score: g.score, moves: g.moves, seconds: Math.round(activeS), kind: m.submit }, m.submit === 'daily' ? { day: roundDay || dayKey() } : {})
    : null;
  if (typeof cloudResult === 'function') callOut(cloudResult, entry, () => state === 'over');
  else mShow('cloudNote', false);

  if (moved) recSubmit(Rec.build(g, { trophyNet: s.settled ? s.settled.net : null }, s.standing));

  callOut('resetNav', 'over');
  mSfx('end');

  // Only for a settlement that landed.
  store.onLanded(() => setTimeout(() => emit('ended:sets', s), SET_REWARDS_DELAY_MS));
  if (s.failed) throw s.failed.e;
}

// The result screen's buttons wait for the interstitial rule first.
function overAgain() {
  Ads.afterMatch(() => newGame());
}

function overNormal() {
  Ads.afterMatch(() => newGame('normal'));
}

function overMenu() {
  Ads.afterMatch(() => {
    goMenu();
  });
}
