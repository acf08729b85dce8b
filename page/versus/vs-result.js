// Versus: the end of a match, its result screen, rematches and the way back to the menu.

function vsFinish(reason) {
  if (vsCur.finished || !vsCur.room) return;
  vsCur.finished = true;
  vsPhase('finish');
  if (typeof cancelDrag === 'function') cancelDrag();
  if (typeof matchMarkEnded === 'function') matchMarkEnded(reason, true);
  vsPhaseOfRound('over');
  vsShow('vsCount', false);
  vsShow('vsWait', false);
  vsShow('vsNet', false);
  vsShowOver(null);
  if (vsCur.S) vsFlush(vsCur.S);
  vsCur.verifyFails = 0;
  vsVerify();
}

function vsShowOver(res) {
  if (res) {
    vsPhase('result');
    vsCur.result = res;
    vsDropSaved();
  } else if (vsCur.unverified) {
    vsPhase('result');
  }
  const opp = vsOppSide();
  const mine = res ? vsInt(res[vsCur.side + '_score']) : vsOwnScore();
  const theirs = res ? vsInt(res[opp + '_score']) : vsMirrorScore();
  let words;
  if (res) words = vsResultWords(res, vsCur.side, vsOppName());
  else {
    words = {
      title: vsCur.unverified ? __t('Maç bitti') : __t('Süre doldu'),
      cls: '',
      winner: '',
      why: vsCur.unverified
        ? __t('Sonuç sunucuda doğrulanamadı: VS doğrulama hizmeti kurulu değil. Aşağıdaki puanlar cihazındaki hesaptır.')
        : __t('Puanlar sunucuda iki tahtanın hamleleri yeniden oynatılarak doğrulanıyor…'),
    };
  }
  const best = (s) => (res && words.winner === s ? ' best' : '');
  const facts = [[__t('Fark'), i18nInt(Math.abs(mine - theirs))], [__t('Süre'), vsMmss(vsPlayedSec(vsCur.room, res ? vsInt(res.at) : vsNow()) * 1000)]];
  if (res && vsCur.kind === 'ranked') {
    const d = vsInt(res[vsCur.side + '_delta']);
    facts.push([__t('Lig puanı'), (d > 0 ? '+' : '') + i18nInt(d), d > 0 ? 'up' : d < 0 ? 'down' : '']);
  }
  facts.push([__t('Mod'), __t(VS_KIND_NAME[vsCur.kind] || 'Dostluk Maçı')]);
  const friend = vsCur.kind === 'friend';
  const showAgain = !!res || (vsCur.unverified && !friend);
  vsTitle('vsOver', words.title);
  const s = $('vsOver');
  if (s) {
    s.classList.toggle('win', words.cls === 'win');
    s.classList.toggle('lose', words.cls === 'lose');
  }
  const b = vsBody('vsOver');
  if (b) {
    b.innerHTML = `<p id="vsOverWhy" class="vs-why">${esc(words.why)}</p>
      <div class="vs-cards">
        <div class="vs-card card${best(vsCur.side)}"><b class="vs-name">${esc(vsMyName())}</b><b class="vs-score" id="vsMyScore">${esc(i18nInt(mine))}</b><span class="lbl">${esc(__t('Sen'))}</span></div>
        <div class="vs-card card${best(opp)}"><b class="vs-name">${esc(vsOppName())}</b><b class="vs-score" id="vsTheirScore">${esc(i18nInt(theirs))}</b><span class="lbl">${esc(__t('Rakip'))}</span></div>
      </div>
      <div class="vs-facts">${facts.map(([k, v, c]) => `<div class="vs-fact"><span class="lbl">${esc(k)}</span><b class="${c || ''}">${esc(v)}</b></div>`).join('')}</div>
      <p id="vsOverStatus" class="vs-status" role="status">${res && friend ? esc(__t('Dostluk maçı lig puanını etkilemez.')) : ''}</p>
      <button id="vsAgain" class="btn primary" type="button"${showAgain ? '' : ' hidden'}>${esc(friend ? __t('Rövanş') : __t('Yeniden oyna'))}</button>
      <button id="vsMenu" class="btn" type="button">${esc(__t('Ana menü'))}</button>`;
    $('vsAgain').addEventListener('click', vsAgain);
    $('vsMenu').addEventListener('click', vsToMenu);
  }
  if (typeof resetNav === 'function') resetNav('vsOver');
  if (res) vsSfx(words.winner === 'draw' ? 'ui' : words.cls === 'win' ? 'unlock' : 'blocked');
}

function vsRematchLine(r) {
  if (r.rematch_id && !vsCur.rematchBusy) {
    vsCur.rematchBusy = true;
    const at = vsCur.match;
    vsRpc('vs_state', { p_room: String(r.rematch_id), p_since: 0, p_mine: false }).then((a) => {
      const x = cloudRow(a);
      if (at !== vsCur.match) return;
      vsCleanup(false);
      vsRenderPanel();
      if (typeof resetNav === 'function') resetNav('vsPanel');
      vsEnter(x && cloudRow(x.room));
    }, () => { vsCur.rematchBusy = false; });
    return;
  }
  const mine = r[vsCur.side + '_rematch'] === true;
  let line = __t('Dostluk maçı lig puanını etkilemez.');
  if (mine) line = __t('Rakibinin cevabı bekleniyor…');
  else if (r[vsOppSide() + '_rematch'] === true) line = __t('{0} rövanş istiyor!', [vsOppName()]);
  vsText('vsOverStatus', line);
  const again = $('vsAgain');
  if (again) again.disabled = mine;
}

function vsAgain() {
  if (vsCur.kind !== 'friend') {
    const k = vsCur.kind;
    vsPollStop();
    vsCleanup(true);
    vsForget();
    vsRenderPanel();
    if (typeof resetNav === 'function') resetNav('vsPanel');
    vsStartQueue(k);
    return;
  }
  const b = $('vsAgain');
  if (b) b.disabled = true;
  vsText('vsOverStatus', __t('Rakibinin cevabı bekleniyor…'));
  const at = vsCur.match;
  vsRpc('vs_rematch', { p_room: vsCur.roomId }).then((a) => {
    const x = cloudRow(a);
    if (at !== vsCur.match || !x) return;
    if (x.room) {
      vsCur.room = cloudRow(x.room) || vsCur.room;
      vsOnRoom(vsCur.room);
    }
  }, (e) => {
    if (at !== vsCur.match) return;
    vsText('vsOverStatus', vsErr(e));
    if (b) b.disabled = false;
  });
}

function vsToMenu() {
  vsPollStop();
  const was = vsRunning();
  const id = vsCur.roomId;
  vsCleanup(true);
  if (was && id) vsRpc('vs_leave', { p_room: id }).catch(() => {});
  vsForget();
  goMenu();
}

// Drops the match; `fresh` lays an ordinary round out behind the menu.
function vsCleanup(fresh) {
  const wasVs = vsInMode();
  if (typeof document !== 'undefined') document.body.classList.remove('vs');
  for (const id of ['vsBar', 'vsCount', 'vsWait', 'vsNet']) vsShow(id, false);
  vsTickStop();
  clearTimeout(vsCur.verifyT);
  clearTimeout(vsCur.countHideT);
  vsPhase('idle');
  vsCur.match += 1;
  if (vsCur.S) {
    vsCur.S.opp = null;
    vsCur.S.outbox = [];
  }
  vsCur.resumeOps = null;
  if (fresh && wasVs && typeof newGame === 'function') {
    newGame('normal');
    vsPhaseOfRound('intro');
  }
}
