// What progression makes of a round, from the round's own reports: its moves count for daily
// missions and achievements, its end for the lifetime statistics, trophies and rewards. The
// settlement reports its steps in their fixed order, each a strict event: every step here is a
// subscriber of its own, so that all of them run, and one that fails calls the whole settlement
// off (it lands whole or not at all).

function roundNote(id, on) {
  const el = $(id);
  if (el) el.hidden = !on;
}

// The menu's road card refreshes with the display: the trophy total, framed while a frame is worn.
subscribe('hud', () => {
  const total = $('trophyHud');
  if (total && tro && Number.isFinite(tro.total)) total.textContent = progNum(tro.total);
  const frame = $('troHud');
  if (frame) frame.classList.toggle('framed', !!eq('frame'));
});

// A new round: its list of achievements opened starts empty.
subscribe('started', () => lifeNewRound());

// What a placement counts for, once its effects and the level notes are out: daily missions, and
// the achievements (a clear opens them in every mode that has them).
subscribe('placed:counted', (f) => {
  if (f.mode.counts) Daily.onPlace(f.res, f.g);
  if (f.mode.counts || f.res.cleared) checkAch();
});

subscribe('turned', (f) => {
  if (!f.cleared || !f.mode.counts) return;
  achMulti(f.events);
  Daily.onRotate(f.events, f.g);
});

// A clearing turn, once it counted as a move and its best was saved: the achievements it opens.
subscribe('turned:cleared', () => checkAch());

// The round is over: lifetime statistics, then the achievements its end opens.
subscribe('ended', (s) => lifeEndRound(s.g, s.activeS));
subscribe('ended', (s) => achEndMatch(s.g, s.daily));
subscribe('ended', () => checkAch(true));

// Trophies, for a round with a placement in a mode that pays them; the settlement is kept for
// the result box and the game log.
subscribe('ended:trophies', (s) => {
  if (Array.isArray(Economy.roadBuf)) Economy.roadBuf.length = 0;
  if (!s.moved || !s.mode.trophies) return;
  // Stored with the rewards that follow.
  s.settled = troSettle(s.id, s.g.score, s.activeS, s.reason, true);
});

// The trophy-protection offer, daily missions, the stored trophies, the win streak, match gold
// with the road rewards, and the achievements the new trophy total opens.
subscribe('ended:rewards', (s) => {
  if (s.mode.protect) setupProtect(s.settled || undefined);
});
subscribe('ended:rewards', (s) => {
  if (s.moved) Daily.onEnd(s.g, s.daily);
});
subscribe('ended:rewards', (s) => {
  if (!s.settled) return;
  saveTro();
  progHud();
});
subscribe('ended:rewards', (s) => {
  roundNote('streakNote', false);
  if (s.moved && s.mode.streak) renderStreakNote(WinStreak.onMatch(s.id, s.g.score));
});
subscribe('ended:rewards', (s) => {
  roundNote('goldNote', false);
  if (!s.moved || !s.mode.gold) return;
  const gold = Economy.onMatch(s.id, s.g.score, s.g.moves);
  Economy.syncRoad();
  renderGoldNote(gold, Array.isArray(Economy.roadBuf) ? Economy.roadBuf.slice() : []);
});
subscribe('ended:rewards', () => achTrophies());
subscribe('ended:rewards', () => checkAch(true));
// Last: what the result and the game log read of progression, the achievements the round opened
// and the player's rounds and trophies after it.
subscribe('ended:rewards', (s) => {
  s.opened = newAch.map(String);
  s.standing = { rounds: life.rounds | 0, trophies: tro.total | 0 };
});

// The result box of a round that changes trophies, or of the daily round.
subscribe('ended:box', (s) => {
  if (s.mode.box === 'daily') renderDailyBox();
  else renderTrophyBox(s.settled || undefined);
});

// The device refused the settlement: the records are read again, the box says nothing was kept.
subscribe('putBack', (keys) => progReload(keys));
subscribe('ended:unsaved', () => renderUnsavedBox());

// A saved round that cannot be resumed: its trophies, and the road follows them.
subscribe('abandoned', (s) => {
  s.settled = troSettle(s.id, s.score, s.activeS, 'abandon');
  if (s.settled && s.settled.profile) Economy.syncRoad();
});
