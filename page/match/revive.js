// The one revive of a round: a rewarded ad clears the outer ring and every stone.

const RV_ARC = 113.1;

let rvOpen = false;
let rvLoading = false;
let rvLeft = RV_SECONDS;
let rvTimer = 0;

function canRevive() {
  if (ADS_CFG.revive === false || !G || !roundMode().revive) return false;
  if (G.revived || !(G.moves >= 1) || endReason === 'quit') return false;
  const s = Ads.status();
  return s.mode !== 'off' && !!s.rewarded;
}

function rvStop() {
  if (rvTimer) clearInterval(rvTimer);
  rvTimer = 0;
}

function rvDraw() {
  mText('rvNum', String(Math.max(0, rvLeft)));
  const arc = $('rvArc');
  if (arc) arc.setAttribute('stroke-dashoffset', (RV_ARC * (1 - Math.max(0, rvLeft) / RV_SECONDS)).toFixed(1));
}

function rvButtons(enabled) {
  for (const id of ['rvYes', 'rvNo']) {
    const b = $(id);
    if (b) b.disabled = !enabled;
  }
}

function offerRevive() {
  setPhase('revive');
  saveMatch();
  rvOpen = true;
  rvLoading = false;
  rvLeft = RV_SECONDS;
  mText('rvCause', endReason === 'move' ? __t('Hamle süresi doldu.') : __t('Alan doldu.'));
  mText('rvScore', i18nInt(G.score));
  mText('rvYesT', __t('Reklam izle, devam et'));
  mShow('rvTest', Ads.status().mode === 'test');
  rvButtons(true);
  rvDraw();
  rvStop();
  rvTimer = setInterval(() => {
    if (mHidden() || rvLoading) return;
    rvLeft--;
    rvDraw();
    if (rvLeft <= 0) declineRevive();
  }, 1000);
  callOut('resetNav', 'reviveOv');
}

function acceptRevive() {
  if (!rvOpen || rvLoading || state !== 'revive') return;
  rvLoading = true;
  rvButtons(false);
  mText('rvYesT', __t('Reklam yükleniyor…'));
  mShow('rvTest', false);
  Ads.show('rewarded', matchId, (ok) => {
    rvStop();
    rvLoading = false;
    if (!rvOpen || state !== 'revive') return;
    if (ok) doRevive();
    else {
      note(__t('Reklam tamamlanmadı, tur bitti'));
      declineRevive();
    }
  });
}

function declineRevive() {
  rvStop();
  if (!rvOpen) return;
  rvOpen = false;
  rvLoading = false;
  callOut('resetNav', null);
  setPhase('ending');
  gameOver();
}

function doRevive() {
  rvStop();
  rvOpen = false;
  const stone = STONE;
  for (let r = 0; r < 3; r++) {
    const slots = G.rings[r].slots;
    for (let i = 0; i < slots.length; i++) {
      if (slots[i] === -1) continue;
      if (r === 2 || slots[i] === stone) slots[i] = -1;
    }
  }
  emit('revived', G);
  G.over = false;
  G.revived = true;
  timedOut = false;
  setFullT(null);
  endReason = '';
  validMove();
  setPhase('play');
  markReal();
  callOut('resetNav', null);
  Rec.revives++;
  saveMatch();
  note(__t('Alan temizlendi, devam!'));
  mSfx('unlock');
  mBuzz([15, 40, 15]);
  mHud();
}
