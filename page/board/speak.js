// What the board tells a player who does not see it: the canvas's name says the round as it
// stands (score, free slots, the sphere to place), refreshed with the display, and a polite live
// region says each change of the score once it has come to rest (a chain of clears is one
// announcement, not one a frame).

const BD_SAY_MS = 700;
let bdSaidScore = null;
let bdSayTimer = 0;

function bdColorName(k) {
  const names = bdColorNames();
  return names[k] !== undefined ? bdT(String(names[k])) : '';
}

// The board's short name for the round as it stands.
function bdBoardName() {
  const g = bdG();
  const board = bdT('Oyun tahtası');
  if (!g) return board;
  const st = bdState();
  const score = typeof i18nFinite === 'function' ? i18nFinite(g.score || 0) : String(g.score || 0);
  if (st === 'paused') return bdT('{0}: duraklatıldı, skor {1}', [board, score]);
  if (st === 'over' || st === 'ending') return bdT('{0}: tur bitti, skor {1}', [board, score]);
  if (st !== 'play') return board;
  let free = 0;
  for (const ring of g.rings) for (const v of ring.slots) if (v === -1) free++;
  const cur = g.queue && g.queue[0] !== undefined ? bdColorName(g.queue[0]) : '';
  const parts = [bdT('Skor {0}', [score]), bdT('{0} boş yuva', [free], free)];
  if (cur) parts.push(bdT('sıradaki küre: {0}', [cur]));
  return `${board}: ${parts.join(', ')}`;
}

function bdNameBoard() {
  const cv = $('cv');
  if (!cv) return;
  const name = bdBoardName();
  if (cv.getAttribute('aria-label') !== name) cv.setAttribute('aria-label', name);
}

function bdSayScore(f) {
  const score = f && Number.isFinite(f.score) ? f.score : null;
  if (score === null) return;
  clearTimeout(bdSayTimer);
  bdSayTimer = setTimeout(() => {
    bdSayTimer = 0;
    const was = bdSaidScore;
    if (score === was) return;
    bdSaidScore = score;
    const say = $('bdSay');
    if (!say || was === null || !bdInPlay()) return;
    const n = typeof i18nFinite === 'function' ? i18nFinite(score) : String(score);
    const up = typeof i18nFinite === 'function' ? i18nFinite(score - was) : String(score - was);
    say.textContent = score > was ? bdT('Skor {0} (+{1})', [n, up]) : bdT('Skor {0}', [n]);
  }, BD_SAY_MS);
}

// A new round starts from its own score, said from its first change on.
subscribe('round', (f) => {
  clearTimeout(bdSayTimer);
  bdSaidScore = f && Number.isFinite(f.score) ? f.score : 0;
  const say = $('bdSay');
  if (say) say.textContent = '';
  bdNameBoard();
});
subscribe('scored', bdSayScore);
subscribe('hud', bdNameBoard);
subscribe('ended', bdNameBoard);
