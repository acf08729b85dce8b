// The player's own profile page: head, trophy card, statistics, streaks, collection, puzzles, the
// chart of recent scores and the last matches. Names typed by players reach it only as text.

const PP_ICONS = {
  pad: '<rect x="2.5" y="7.5" width="19" height="10" rx="5"/><path d="M7.5 10.5v4M5.5 12.5h4"/><circle cx="15.5" cy="11.5" r=".6"/><circle cx="17.5" cy="13.5" r=".6"/>',
  star: '<path d="M12 3.5l2.6 5.3 5.8.8-4.2 4.1 1 5.8L12 16.8l-5.2 2.7 1-5.8-4.2-4.1 5.8-.8z"/>',
  clock: '<circle cx="12" cy="12" r="8.5"/><path d="M12 7.5V12l3 2"/>',
  target: '<circle cx="12" cy="12" r="8.5"/><circle cx="12" cy="12" r="4.5"/><circle cx="12" cy="12" r=".8"/>',
  bolt: '<path d="M13 3 5 13.5h6L10 21l8-10.5h-6z"/>',
  gem: '<path d="M7 4h10l4 5-9 11L3 9z"/><path d="M3 9h18M12 20 8.5 9 12 4l3.5 5z"/>',
  calendar: '<rect x="3.5" y="5" width="17" height="15" rx="2.5"/><path d="M3.5 10h17M8 3v4M16 3v4"/>',
  flame: '<path d="M12 3c.6 3 5 5 5 9.5a5 5 0 0 1-10 0c0-2.5 1.3-4.2 2.4-5.2.2 1.6.9 2.6 1.8 3-.4-3 .2-5.2.8-7.3z"/>',
  check: '<circle cx="12" cy="12" r="8.5"/><path d="M8 12.3l2.7 2.7 5.3-5.6"/>',
  cup: '<path d="M7 4h10v4a5 5 0 0 1-10 0z"/><path d="M7 6H4.5a2.5 2.5 0 0 0 2.5 4M17 6h2.5a2.5 2.5 0 0 1-2.5 4"/><path d="M12 13v4M8.5 20h7"/>',
  medal: '<circle cx="12" cy="14.5" r="5.5"/><path d="M8.5 10 6 3h4l2 4 2-4h4l-2.5 7"/>',
  box: '<rect x="4" y="9" width="16" height="11" rx="2"/><path d="M3 9h18V6.5H3zM12 6.5V20"/>',
};

function ppIcon(name) {
  if (!PP_ICONS[name]) return null;
  const s = mkEl('span', 'pf-ico');
  s.innerHTML = `<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${PP_ICONS[name]}</svg>`;
  return s;
}

// A value whose runs of letters are marked as units.
function ppValue(text) {
  const v = mkEl('div', 'pf-val');
  for (const part of String(text).split(/(\p{L}+)/u)) {
    if (!part) continue;
    if (/^\p{L}+$/u.test(part)) v.appendChild(mkEl('span', 'unit', part));
    else v.appendChild(document.createTextNode(part));
  }
  return v;
}

function ppCell(label, value, icon, sub) {
  const c = mkEl('div', 'pf-cell');
  const ic = ppIcon(icon);
  if (ic) c.appendChild(ic);
  const t = mkEl('div', 'pf-txt');
  t.appendChild(mkEl('div', 'pf-lbl', label));
  t.appendChild(ppValue(value));
  if (sub) t.appendChild(mkEl('div', 'sub pf-sub', sub));
  c.appendChild(t);
  return c;
}

function ppSection(title, cells) {
  const sec = mkEl('section', 'pf-sec');
  sec.appendChild(mkEl('div', 'sec-t', title));
  const grid = mkEl('div', 'group pf-grid');
  for (const c of cells) grid.appendChild(c);
  sec.appendChild(grid);
  return sec;
}

function ppActive() {
  try {
    return typeof Profiles !== 'undefined' && Profiles && typeof Profiles.active === 'function' ? Profiles.active() : null;
  } catch (e) {
    return null;
  }
}

function ppBridge(name) {
  try {
    if (typeof Bridge === 'undefined' || !Bridge) return undefined;
    const v = Bridge[name];
    return typeof v === 'function' ? v.call(Bridge) : v;
  } catch (e) {
    return undefined;
  }
}

function ppAccountLine() {
  if (!ppBridge('enabled') || !ppBridge('signed')) return __t('Yalnızca bu cihazda kayıtlı');
  const acct = ppBridge('acct') || {};
  const user = typeof acct.username === 'string' ? acct.username : '';
  if (user) return acct.google ? __t('@{0} · Google bağlı', [user]) : __t('@{0} · kullanıcı adıyla giriş', [user]);
  return __t('Google hesabıyla giriş yapıldı');
}

function ppBest(p) {
  let top = 0;
  try {
    if (p && typeof Profiles.stats === 'function') top = Number(Profiles.stats(p.id !== undefined ? p.id : Profiles.activeId).best) || 0;
    else top = lifeBestOfKeys();
  } catch (e) {
    top = lifeBestOfKeys();
  }
  if (typeof best !== 'undefined' && typeof roundMode === 'function' && roundMode().best) top = Math.max(top, Number(best) || 0);
  return top;
}

function ppHead(p) {
  const head = mkEl('div', 'group pf-head');
  head.id = 'ppHead';
  const av = mkEl('div', 'pf-av');
  if (eq('frame') === 'frame_gold') av.classList.add('framed');
  try {
    if (p && typeof meHTML === 'function') av.innerHTML = meHTML(p, 96);
    else if (p && typeof avatarHTML === 'function') av.innerHTML = avatarHTML(p.av !== undefined ? p.av : p.avatar, 96);
  } catch (e) {
    av.replaceChildren();
  }
  head.appendChild(av);
  const who = mkEl('div', 'pf-who');
  const line = mkEl('div', 'pf-nameline');
  line.appendChild(mkEl('span', 'pf-name', p && p.name ? String(p.name) : __t('Oyuncu')));
  const badge = mkEl('span', 'pf-badge');
  badge.innerHTML = badgeHTML(eq('badge') || '');
  line.appendChild(badge);
  who.appendChild(line);
  const title = troTitleName(eq('title'));
  const t = mkEl('div', 'pf-title', title);
  t.hidden = !title;
  who.appendChild(t);
  who.appendChild(mkEl('div', 'sub pf-acct', ppAccountLine()));
  head.appendChild(who);
  return head;
}

function ppTrophyCard() {
  const total = Math.max(0, Number(tro.total) || 0);
  const prog = troProgress(total);
  const card = mkEl('button', 'group pf-tro');
  card.id = 'ppRoad';
  card.type = 'button';
  card.append(roadTotalEl(total), roadBarEl(prog));
  card.appendChild(mkEl('div', 'sub', i18nCount(prog.nx.remaining, 'Sıradaki ödül: {0} · {1} kupa kaldı', [prog.nx.reward.name, progNum(prog.nx.remaining)])));
  card.addEventListener('click', () => {
    openRoad();
  });
  return card;
}

function ppRec(key) {
  const r = store.json(key);
  return lifePlain(r) ? r : {};
}

function ppPuzzle() {
  const p = ppRec('zuvra.puz');
  const done = lifePlain(p.done) ? Object.values(p.done).filter(Boolean).length : 0;
  const days = lifePlain(p.daily) ? Object.values(p.daily).filter(Boolean).length : 0;
  let levels = 60;
  const n = progPuzzles ? Number(progPuzzles.levels()) : 0;
  if (n > 0) levels = n;
  return { done, days, levels, streak: achStat('puzStreak') };
}

function ppRecent(history) {
  const box = mkEl('div', 'group pf-recent');
  const last = history.slice(-6).reverse();
  if (!last.length) {
    box.appendChild(mkEl('p', 'sub', __t('Henüz biten maç yok')));
    return box;
  }
  for (const h of last) {
    const row = mkEl('div', 'row pf-match');
    const left = mkEl('span', 'pf-score');
    left.append(__t('Skor') + ' ');
    left.appendChild(mkEl('b', '', progNum(h && h.score)));
    const net = Number(h && h.net) || 0;
    row.append(left, mkEl('span', 'pf-net ' + (net >= 0 ? 'pos' : 'neg'), progSigned(net) + ' ' + i18nCount(Math.abs(net), 'kupa')));
    box.appendChild(row);
  }
  return box;
}

function ppButtons(p) {
  const row = mkEl('div', 'pf-btns');
  const add = (text, fn, cls) => {
    if (typeof fn !== 'function') return;
    const b = mkEl('button', cls || 'btn ghost', text);
    b.type = 'button';
    b.addEventListener('click', () => {
      try { fn(); } catch (e) { /* the page stays */ }
    });
    row.appendChild(b);
  };
  if (p && typeof openProfileForm === 'function') add(__t('Profili düzenle'), () => openProfileForm('edit'));
  if (typeof openProfiles === 'function') add(__t('Profilleri yönet'), openProfiles);
  if (PROG_LOOKS.openColl) add(__t('Koleksiyonu aç: setler ve parçalar'), PROG_LOOKS.openColl, 'btn soft');
  return row;
}

function renderProfilePage() {
  const panel = $('profilePage');
  const body = panel ? panel.querySelector('.scr-b') : null;
  if (!body) return;
  const p = ppActive();
  const login = ppRec('zuvra.login');
  const win = ppRec('zuvra.winstreak');
  const day = ppRec('zuvra.daily');
  const n = (v) => lifeCount(v);
  const history = Array.isArray(tro.history) ? tro.history.filter((h) => h && typeof h === 'object') : [];
  const w = Wallet.st;
  const unlocked = Object.values(tro.unlocked || {}).filter(Boolean).length;
  const pz = ppPuzzle();
  const general = ppSection(__t('Genel'), [
    ppCell(__t('Toplam oyun'), progNum(life.rounds), 'pad'),
    ppCell(__t('En yüksek skor'), progNum(ppBest(p)), 'star'),
    ppCell(__t('Toplam aktif süre'), hm(life.activeTotal), 'clock'),
    ppCell(__t('En uzun tur'), i18nCount(life.longest, '{0} hamle', [progNum(life.longest)]), 'target'),
    ppCell(__t('En yüksek kombo'), 'x' + progNum(life.bestCombo), 'bolt'),
    ppCell(__t('Kırılan taş'), progNum(life.stonesTotal), 'gem'),
  ]);
  general.id = 'ppStats';
  const streaks = ppSection(__t('Seriler'), [
    ppCell(__t('Giriş serisi'), __t('{0} gün', [progNum(n(login.streak))]), 'calendar', __t('En iyi: {0}', [progNum(Math.max(n(login.best), n(login.streak)))])),
    ppCell(__t('Başarı serisi'), i18nCount(n(win.cur), '{0} maç', [progNum(n(win.cur))]), 'flame', __t('En iyi: {0}', [progNum(Math.max(n(win.best), n(win.cur)))])),
    ppCell(__t('Görev serisi'), __t('{0} gün', [progNum(n(day.streak))]), 'check', __t('En iyi: {0}', [progNum(Math.max(n(day.best), n(day.streak)))])),
    ppCell(__t('Başarılı maç'), progNum(n(win.wins)), 'cup', __t('1.000 puan ve üstü')),
  ]);
  const coll = ppSection(__t('Koleksiyon'), [
    ppCell(__t('Başarımlar'), progNum(ACH_DEFS.filter((a) => achEarned(a.id)).length) + ' / ' + progNum(ACH_DEFS.length), 'medal'),
    ppCell(__t('Açılan ödül'), progNum(unlocked), 'star'),
    ppCell(__t('Altın'), w ? goldShow(w.gold) : '0'),
    ppCell(__t('Kutu'), progNum(Wallet.count()), 'box'),
  ]);
  const puz = ppSection(__t('Bulmaca'), [
    ppCell(__t('Çözülen bölüm'), progNum(pz.done) + ' / ' + progNum(pz.levels), 'check'),
    ppCell(__t('Günün bulmacası'), progNum(pz.days), 'calendar', i18nCount(pz.streak, 'Seri: {0} gün', [progNum(pz.streak)])),
  ]);
  const chart = mkEl('section', 'pf-sec');
  chart.appendChild(mkEl('div', 'sec-t', __t('Skor gelişimi')));
  const cbox = mkEl('div', 'group pf-chart');
  cbox.innerHTML = scoreChart(history.slice(-20));
  chart.appendChild(cbox);
  const recent = mkEl('section', 'pf-sec');
  recent.id = 'ppRecent';
  recent.appendChild(mkEl('div', 'sec-t', __t('Son maçlar')));
  recent.appendChild(ppRecent(history));
  body.replaceChildren(ppHead(p), ppTrophyCard(), general, streaks, coll, puz, chart, recent, ppButtons(p));
}

function ppBack() {
  progSfx('close');
}

// The active profile's name or picture changed.
subscribe('profile', () => renderProfilePage());

function openProfilePage() {
  renderProfilePage();
  if (typeof go === 'function') go('profilePage');
  const panel = $('profilePage');
  if (panel) panel.scrollTop = 0;
  progSfx('open');
}

// The page's back button plays the close sound (the shared back handler goes back).
function ppWire() {
  const b = document.querySelector('#profilePage .scr-h .back');
  if (b) b.addEventListener('click', ppBack);
}

if (typeof onBoot === 'function') onBoot(6, ppWire);
