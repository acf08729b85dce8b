// The play-mode card on the menu and the sheet that chooses the mode.

const PM_ICON = {
  normal: '<circle cx="12" cy="12" r="3"/><circle cx="12" cy="12" r="6.5"/><circle cx="12" cy="12" r="10"/>',
  blitz: '<path d="M13 2 5 13.5h6L10 22l9-12h-6z"/>',
  daily: '<rect x="3.5" y="5" width="17" height="15" rx="3"/><path d="M3.5 10h17M8 3v4M16 3v4"/><circle cx="12" cy="15" r="1.6"/>',
  vs: '<path d="M4 4l8 8M4 8V4h4M20 4l-8 8M20 8V4h-4M7 17l-3 3M17 17l3 3M9 15l-2 2M15 15l2 2"/>',
  puzzle: '<path d="M9 3h6v3a2 2 0 1 0 4 0h2v6h-3a2 2 0 1 0 0 4h3v5H3v-5h3a2 2 0 1 0 0-4H3V6h6z"/>',
};

const PLAY_MODES = {
  normal: { name: 'Normal Oyun', meta: 'Süresiz · kupa kazandırır', desc: 'Klasik tur: halkaları çevir, renkleri buluştur.', icon: PM_ICON.normal },
  blitz: { name: 'Yıldırım Maç', meta: '1 dk · hızlı tur', desc: '60 saniyede en yüksek skoru yap.', icon: PM_ICON.blitz },
  daily: { name: 'Günün Turu', meta: 'Günlük rekor skoru', desc: 'Herkes aynı başlangıçla oynar; günün en iyi skorun sayılır.', icon: PM_ICON.daily },
  vs: { name: 'VS / Düello', meta: '3 dk · canlı düello', desc: 'Başka bir oyuncuyla 3 dakikalık canlı maç.', icon: PM_ICON.vs },
  puzzle: { name: 'Günün Bulmacası', meta: 'Zeka modu · süre yok', desc: 'Sayılı küreyle tahtayı temizle. Süre yok, taş düşmez.', icon: PM_ICON.puzzle },
};

const PLAY_MODE_BTN = { daily: 'dailyBtn', vs: 'vsBtn', puzzle: 'puzBtn' };

let pmSel = 'normal';

function pmLoad() {
  const v = store.local.get('zuvrad.mode');
  if (v && Object.prototype.hasOwnProperty.call(PLAY_MODES, v)) pmSel = v;
}

function pmIcon(key) {
  return `<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${PLAY_MODES[key].icon}</svg>`;
}

function pmRender() {
  const m = PLAY_MODES[pmSel];
  const set = (id, text) => { const el = $(id); if (el) el.textContent = __t(text); };
  set('modeName', m.name);
  set('modeMeta', m.meta);
  set('modeDesc', m.desc);
  const ic = $('modeIcon');
  if (ic) ic.innerHTML = pmIcon(pmSel);
  const card = $('modeCard');
  if (card) card.dataset.mode = pmSel;
  const sheet = $('modeSheet');
  if (sheet) {
    for (const b of sheet.querySelectorAll('[data-mode]')) {
      b.setAttribute('aria-pressed', b.dataset.mode === pmSel ? 'true' : 'false');
    }
  }
}

function openModeSheet() {
  pmRender();
  const s = $('modeSheet');
  if (!s) return;
  s.hidden = false;
  navToTop(s);
  navSound('open');
}

function pmChoose(key) {
  if (!Object.prototype.hasOwnProperty.call(PLAY_MODES, key)) return;
  pmSel = key;
  store.local.set('zuvrad.mode', key);
  pmRender();
  closeFloat();
  navSound('ui');
}

function roundPaused() {
  try {
    return typeof hasMatch === 'function' && !!hasMatch();
  } catch (e) {
    return false;
  }
}

function startAudio() {
  callOut('audioInit');
}

function startNormal() {
  if (typeof newGame === 'function') newGame('normal');
}

// Runs first: a chosen mode other than normal, with no round to continue, starts that mode and
// keeps the ordinary play listener from running.
function playModeFirst(e) {
  if (pmSel === 'normal' || roundPaused()) return;
  e.stopImmediatePropagation();
  if (pmSel === 'blitz') {
    startAudio();
    if (typeof blitzNext !== 'undefined') blitzNext = true;
    startNormal();
    return;
  }
  pressBtn(PLAY_MODE_BTN[pmSel]);
}

function playDefault() {
  startAudio();
  if (roundPaused()) resume();
  else startNormal();
}

function modesInit() {
  pmLoad();
  const sheet = $('modeSheet');
  if (sheet) {
    for (const b of sheet.querySelectorAll('[data-mode]')) b.addEventListener('click', () => pmChoose(b.dataset.mode));
  }
  const play = $('play');
  if (play) {
    play.addEventListener('click', playModeFirst);
    play.addEventListener('click', playDefault);
  }
  pmRender();
}
