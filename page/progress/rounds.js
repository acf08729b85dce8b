// What progression makes of a round, from the round's own reports: its moves count for daily
// missions and achievements, its end for the lifetime statistics, trophies and rewards. The
// settlement reports its steps in their fixed order; each one here is done where it is heard,
// and a step that fails leaves the later ones to run.

function roundStep(fn) {
  try {
    fn();
  } catch (e) {
    console.warn('progress:', e && e.message ? e.message : e);
  }
}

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

subscribe('placed', (f) => {
  if (!f.mode.counts) return;
  Daily.onPlace(f.res, f.g);
  checkAch();
});

subscribe('cleared', () => checkAch());

subscribe('turned', (f) => {
  if (!f.cleared) return;
  if (f.mode.counts) {
    achMulti(f.events);
    Daily.onRotate(f.events, f.g);
  }
  checkAch();
});

// The round is over: lifetime statistics, then the achievements its end opens.
subscribe('ended', (s) => {
  roundStep(() => lifeEndRound(s.g, s.activeS));
  roundStep(() => achEndMatch(s.g, s.daily));
  roundStep(() => checkAch(true));
});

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
  const g = s.g;
  if (s.mode.protect) roundStep(() => setupProtect(s.settled || undefined));
  if (s.moved) roundStep(() => Daily.onEnd(g, s.daily));
  if (s.settled) {
    roundStep(saveTro);
    progHud();
  }
  roundNote('streakNote', false);
  if (s.moved && s.mode.streak) roundStep(() => renderStreakNote(WinStreak.onMatch(s.id, g.score)));
  roundNote('goldNote', false);
  if (s.moved && s.mode.gold) {
    roundStep(() => {
      const gold = Economy.onMatch(s.id, g.score, g.moves);
      Economy.syncRoad();
      renderGoldNote(gold, Array.isArray(Economy.roadBuf) ? Economy.roadBuf.slice() : []);
    });
  }
  roundStep(achTrophies);
  roundStep(() => checkAch(true));
});
