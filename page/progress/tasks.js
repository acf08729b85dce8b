// The tasks page: the daily missions card, the login and win streak cards, the achievements card.

const SK_SPLASH_WAIT_MS = 1100;
const SK_SHOWN_KEY = 'zuvrad.skShown';
let skWaiting = false;

function skShown() {
  const v = store.local.json(SK_SHOWN_KEY);
  return v && typeof v === 'object' ? { l: habitWhole(v.l), w: habitWhole(v.w) } : null;
}

function skSetText(id, text) {
  const el = $(id);
  if (el) el.textContent = text;
}

function skBar(id, pct) {
  const el = $(id);
  if (el) el.style.transform = `scaleX(${Math.max(0, Math.min(100, Number(pct) || 0)) / 100})`;
}

function skReward(id, rw, short) {
  const el = $(id);
  if (!el) return;
  el.innerHTML = habitIcon(rw);
  el.appendChild(mkEl('span', '', short));
}

// The streak cards, redrawn with the menu. Under the splash they wait for it to go.
function renderStreaks() {
  if ($('splash')) {
    if (!skWaiting) {
      skWaiting = true;
      setTimeout(() => {
        skWaiting = false;
        renderMenuIfOpen();
      }, SK_SPLASH_WAIT_MS);
    }
    return;
  }
  const g = Login.goal();
  const nx = WinStreak.next();
  const cur = WinStreak.rec.cur;
  skSetText('skLoginN', progNum(g.streak));
  const unit = $('skLoginN') && $('skLoginN').nextElementSibling;
  if (unit) unit.textContent = i18nCount(g.streak, 'gün');
  skBar('skLoginBar', g.pct);
  skSetText('skLoginLeft', __t('{0} gün kaldı', [progNum(g.left)]));
  skSetText('skLoginGoal', __t('{0}. gün', [progNum(g.targetStreak)]));
  skReward('skLoginRw', g.reward, rewardLabel(g.reward));
  skSetText('skWinN', progNum(cur));
  const winUnit = $('skWinN') && $('skWinN').nextElementSibling;
  if (winUnit) winUnit.textContent = i18nCount(cur, 'maç');
  skBar('skWinBar', nx.pct);
  skSetText('skWinLeft', __t('{0} maç kaldı', [progNum(nx.left)]));
  skSetText('skWinGoal', __t('{0}. maç', [progNum(nx.at)]));
  skReward('skWinRw', nx.reward, winRewardShort(nx.reward));
  const win = $('winCard');
  if (win) win.classList.toggle('hot', cur >= 2);
  const ach = $('achCard');
  if (ach) ach.hidden = false;
  const was = skShown();
  if (was && g.streak > was.l) habitRise($('skLoginN'));
  if (was && cur > was.w) habitRise($('skWinN'));
  if (!was || was.l !== g.streak || was.w !== cur) {
    store.local.setJson(SK_SHOWN_KEY, { l: g.streak, w: cur });
  }
}

function openDayPanel() {
  renderDayBoxes();
  go('dayPanel');
  progSfx('open');
}

function openStreakPanel() {
  renderStreakPanel();
  go('streakPanel');
  progSfx('open');
}

function tasksWire() {
  const on = (id, fn) => {
    const el = $(id);
    if (el) el.addEventListener('click', fn);
  };
  on('dayCard', openDayPanel);
  on('loginCard', () => {
    Login.seen();
    openReward();
  });
  on('winCard', openStreakPanel);
  on('achCard', () => { openAch(); });
  on('rewardBtn', rewardClaimPress);
  on('dayRound', () => {
    pressBtn('dailyBtn');
  });
}

if (typeof onBoot === 'function') onBoot(6, tasksWire);
