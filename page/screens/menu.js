// The main menu: profile chip, gold, the mode card, the hero strip. Everything it shows from
// other parts is read through guarded calls, so the menu draws with whatever has landed.

function activeProfile() {
  try {
    return typeof Profiles !== 'undefined' && Profiles && typeof Profiles.active === 'function' ? Profiles.active() : null;
  } catch (e) {
    return null;
  }
}

function setText(id, text) {
  const el = $(id);
  if (el) el.textContent = text;
}

function menuCollection() {
  if (typeof collReady === 'undefined' || !collReady) return;
  callOut('checkSets');
  callOut('renderCollCard');
}

function menuProfile() {
  const p = activeProfile();
  setText('menuName', p && p.name ? p.name : __t('Oyuncu'));
  callOut('renderMenuBadge');
  const av = $('menuAv');
  if (av) {
    try {
      av.innerHTML = p && typeof avatarHTML === 'function'
        ? (typeof meHTML === 'function' ? meHTML(p, 36) : avatarHTML(p.avatar, 36))
        : '';
    } catch (e) {
      av.innerHTML = '';
    }
  }
  let top = 0;
  try {
    if (p && typeof Profiles.stats === 'function') top = Number(Profiles.stats(Profiles.activeId).best) || 0;
  } catch (e) { top = 0; }
  try {
    // The round's best counts while it is an all-time best (not the day's).
    if (typeof roundMode === 'function' && roundMode().best === 'record' && typeof best !== 'undefined') top = Math.max(top, Number(best) || 0);
  } catch (e) { console.error('menuProfile failed:', e); }
  setText('menuBest', i18nFinite(top));
}

function menuDaily() {
  if (typeof Daily === 'undefined' || !Daily) return;
  try {
    if (typeof Daily.ensure === 'function') Daily.ensure();
    const ready = typeof Daily.pending === 'function' ? Number(Daily.pending()) || 0 : 0;
    const st = typeof Daily.summary === 'function' ? Daily.summary() : null;
    if (ready > 0) setText('daySum', __t('{0} ödül hazır', [i18nFinite(ready)]));
    else if (st) setText('daySum', __t('{0}/{1} tamam · 🔥 {2}', [st.done, st.total, st.streak]));
    const dot = $('dayDot');
    if (dot) dot.hidden = !(ready > 0);
    if (typeof renderDayBoxes === 'function') renderDayBoxes();
  } catch (e) { console.error('menuDaily failed:', e); }
}

function menuLogin() {
  if (typeof Login === 'undefined' || !Login) return;
  try {
    const ok = typeof Login.touch === 'function' ? Login.touch() : true;
    const s = typeof Login.status === 'function' ? Login.status() : null;
    const dot = $('rewardDot');
    if (dot && s) dot.hidden = !s.can;
    if (s) {
      if (s.can) setText('rewardSub', __t('{0}. gün · al!', [(Number(s.next) || 0) + 1]));
      else if (ok === false || s.clockBack) setText('rewardSub', __t('Saat hatalı'));
      else if (s.nextLabel != null) setText('rewardSub', __t('Yarın: {0}', [s.nextLabel]));
    }
    if (typeof renderStreaks === 'function') renderStreaks();
  } catch (e) { console.error('menuLogin failed:', e); }
}

// The gold chip and the waiting boxes, whether or not the login calendar has landed.
function menuWallet() {
  try {
    if (typeof Wallet !== 'undefined' && Wallet && Wallet.st) {
      setText('starCount', typeof goldShow === 'function' ? goldShow(Wallet.st.gold) : i18nFinite(Wallet.st.gold));
      const boxes = typeof Wallet.count === 'function' ? Number(Wallet.count()) || 0 : 0;
      const bc = $('boxCount');
      if (bc) {
        bc.textContent = i18nFinite(boxes);
        bc.hidden = boxes <= 0;
      }
      // The count's word, for the chip's spoken name ("250 … 3 kutu").
      const unit = $('boxUnit');
      if (unit) {
        unit.textContent = i18nCount(boxes, 'kutu');
        unit.hidden = boxes <= 0;
      }
    }
  } catch (e) { console.error('menuWallet failed:', e); }
}

function renderMenu() {
  menuCollection();
  menuProfile();
  const going = roundPaused();
  const play = $('play');
  if (play) {
    const lbl = play.querySelector('.lbl') || play;
    lbl.textContent = __t(going ? 'Devam et' : 'Oyna');
  }
  const nr = $('newRound');
  if (nr) nr.hidden = !going;
  menuDaily();
  menuLogin();
  menuWallet();
  callOut('updateHUD');
}

setNavMenu(openMenu);

// The menu is painted anew each time it shows, and when progression's counts change.
subscribe('profile', () => menuProfile());
subscribe('progress', (onlyShown) => { if (!onlyShown || curLayer() === 'intro') renderMenu(); });
subscribe('layer', (id) => { if (id === 'intro') renderMenu(); });
subscribe('layer', (id) => { if (id === 'intro') renderHeroStrip(); });

function openMenu() {
  disarm('newRound', 'Yeni oyun');
  resetNav('intro');
  try {
    if (typeof Chat !== 'undefined' && Chat && typeof Chat.unread === 'function') Chat.unread();
  } catch (e) { console.error('openMenu failed:', e); }
}

// Trophy progress towards the next road reward, and the login streak.
function renderHeroStrip() {
  try {
    const t = tro ? Number(tro.total) || 0 : 0;
    const nx = nextReward(t);
    const g = nx && nx.reward ? Number(nx.reward.at) || 0 : t;
    const prev = nx && nx.index > 0 ? rewardAt(nx.index - 1) : null;
    const p = prev ? Number(prev.at) || 0 : 0;
    setText('hsTroN', i18nFinite(t));
    setText('hsTroT', i18nFinite(g));
    const bar = $('hsTroBar');
    if (bar) bar.style.transform = `scaleX(${Math.min(1, Math.max(0, (t - p) / Math.max(1, g - p)))})`;
    if (typeof Login !== 'undefined' && Login && typeof Login.status === 'function') {
      const s = Login.status();
      const days = s && s.streak ? s.streak : 0;
      setText('hsStreakN', i18nFinite(days));
      const unit = $('hsStreakN') && $('hsStreakN').nextElementSibling;
      if (unit) unit.textContent = i18nCount(days, 'gün');
    }
  } catch (e) { console.error('renderHeroStrip failed:', e); /* the strip stays as it was */ }
}

// Menu chips that lead into other parts.
function menuProfileChip() {
  try {
    // Without a profile list to choose from, the one local player's page opens.
    if (activeProfile() || typeof openProfiles !== 'function') {
      if (typeof openProfilePage === 'function') openProfilePage();
    } else {
      openProfiles();
    }
  } catch (e) { console.error('menuProfileChip failed:', e); }
}

function menuShop() {
  callOut('openShop');
}

function newRoundPress() {
  if (!confirmPress('newRound', 'Emin misin? Devam eden tur bırakılmış sayılır')) return;
  disarm('newRound', 'Yeni oyun');
  callOut('endMatch');
}

function menuInit() {
  const on = (id, fn) => {
    const el = $(id);
    if (el) el.addEventListener('click', fn);
  };
  on('profBtn', menuProfileChip);
  on('starBtn', menuShop);
  on('newRound', newRoundPress);
  on('hsTro', () => pressBtn('roadBtn'));
  // The login streak card opens the tasks page, where the streak cards are.
  on('hsStreak', () => dockTab('dockTasks'));
}
