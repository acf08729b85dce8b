// The tasks page: the daily missions card, the login and win streak cards, the achievements card;
// and the daily reward card the shop shows.

const SK_SPLASH_WAIT_MS = 1100;
const SK_SHOWN_KEY = 'zuvrad.skShown';
let skWaiting = false;

function skShown() {
  const v = store.local.json(SK_SHOWN_KEY);
  return v && typeof v === 'object' ? { l: habitWhole(v.l), w: habitWhole(v.w) } : null;
}

function skSetText(id, text) {
  const el = progEl(id);
  if (el) el.textContent = text;
}

function skBar(id, pct) {
  const el = progEl(id);
  if (el) el.style.transform = `scaleX(${Math.max(0, Math.min(100, Number(pct) || 0)) / 100})`;
}

function skReward(id, rw, short) {
  const el = progEl(id);
  if (!el) return;
  el.innerHTML = habitIcon(rw);
  el.appendChild(progMake('span', '', short));
}

// The streak cards, redrawn with the menu. Under the splash they wait for it to go.
function renderStreaks() {
  if (progEl('splash')) {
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
  const unit = progEl('skLoginN') && progEl('skLoginN').nextElementSibling;
  if (unit && typeof i18nCount === 'function') unit.textContent = i18nCount(g.streak, 'gün');
  skBar('skLoginBar', g.pct);
  skSetText('skLoginLeft', __t('{0} gün kaldı', [progNum(g.left)]));
  skSetText('skLoginGoal', __t('{0}. gün', [progNum(g.targetStreak)]));
  skReward('skLoginRw', g.reward, rewardLabel(g.reward));
  skSetText('skWinN', progNum(cur));
  const winUnit = progEl('skWinN') && progEl('skWinN').nextElementSibling;
  if (winUnit && typeof i18nCount === 'function') winUnit.textContent = i18nCount(cur, 'maç');
  skBar('skWinBar', nx.pct);
  skSetText('skWinLeft', __t('{0} maç kaldı', [progNum(nx.left)]));
  skSetText('skWinGoal', __t('{0}. maç', [progNum(nx.at)]));
  skReward('skWinRw', nx.reward, winRewardShort(nx.reward));
  const win = progEl('winCard');
  if (win) win.classList.toggle('hot', cur >= 2);
  const ach = progEl('achCard');
  if (ach) ach.hidden = typeof renderAch !== 'function';
  const was = skShown();
  if (was && g.streak > was.l) habitRise(progEl('skLoginN'));
  if (was && cur > was.w) habitRise(progEl('skWinN'));
  if (!was || was.l !== g.streak || was.w !== cur) {
    store.local.setJson(SK_SHOWN_KEY, { l: g.streak, w: cur });
  }
}

// The line a daily reward card shows: claimable today, the clock, or tomorrow's reward.
function loginCardLine(s) {
  if (s.can) return __t('{0}. gün · al!', [s.next + 1]);
  if (s.clockBack) return __t('Saat hatalı');
  return __t('Yarın: {0}', [s.nextLabel]);
}

// The daily reward card for another screen (the shop): a gift, the line above, a dot while the
// reward waits; a press opens the reward screen.
function renderDailyCard(el) {
  if (!el) return;
  Login.touch();
  const s = Login.status();
  const b = progMake('button', 'group task-card rw-card');
  b.type = 'button';
  const ic = progMake('span', 'task-ic gift');
  ic.innerHTML = progIcon('gift', 'pico');
  const rt = progMake('span', 'rt');
  rt.append(progMake('span', 'lbl', __t('Günlük Ödül')), progMake('span', 'sub', loginCardLine(s)));
  const dot = progMake('i', 'dot');
  dot.hidden = !s.can;
  b.append(ic, rt, dot);
  b.addEventListener('click', () => openReward());
  el.replaceChildren(b);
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

function tasksAch() {
  if (typeof renderAch !== 'function') return;
  try { renderAch(); } catch (e) { /* the screen shows what it has */ }
  go('achPanel');
  progSfx('open');
}

function tasksWire() {
  const on = (id, fn) => {
    const el = progEl(id);
    if (el) el.addEventListener('click', fn);
  };
  on('dayCard', openDayPanel);
  on('loginCard', () => {
    Login.seen();
    openReward();
  });
  on('winCard', openStreakPanel);
  on('achCard', tasksAch);
  on('rewardBtn', rewardClaimPress);
  on('dayRound', () => {
    if (typeof pressBtn === 'function') pressBtn('dailyBtn');
  });
}

if (typeof onBoot === 'function') onBoot(6, tasksWire);
