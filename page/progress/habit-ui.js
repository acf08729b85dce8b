// Shared pieces of the calendar, streak and mission screens: reward icons and texts of the win
// streak, the rise animation of a number, a redraw of whatever shows these counts.

// The icon of a reward record: coin, box, cup or the look itself (a gift while looks have no icons).
function habitIcon(rw) {
  const r = rw || {};
  try {
    if (r.box) return String(boxIcon(r.box, 22));
    if (r.item) return String(itemIcon(r.item, 22));
  } catch (e) { /* the plain icons below */ }
  if (r.gold) return progIcon('coin', 'pico hb-coin');
  if (r.trophies) return progIcon('cup', 'pico hb-cup');
  return progIcon('gift', 'pico hb-gift');
}

function winRewardText(rw) {
  const r = rw || {};
  if (r.gold) return __t('{0} altın', [progNum(r.gold)]);
  if (r.trophies) return __t('{0} kupa', [progNum(r.trophies)]);
  if (r.box) return boxName(r.box);
  return r.item ? rewardName(r.item) : '';
}

function winRewardShort(rw) {
  const r = rw || {};
  if (r.gold) return '+' + progNum(r.gold);
  if (r.trophies) return __t('+{0} kupa', [progNum(r.trophies)]);
  if (r.box) return boxShort(r.box);
  return r.item === 'pop_flame' ? __t('Efekt') : habitLook();
}

// "Kozmetik" is also a theme's name, which the shared dictionary gives another English word.
function habitLook() {
  return LANG === 'en' ? 'Look' : 'Kozmetik';
}

function habitCap(s) {
  const t = String(s || '');
  return t ? t.charAt(0).toLocaleUpperCase(typeof LOC === 'string' && LOC ? LOC : 'tr-TR') + t.slice(1) : t;
}

// The flame of a streak, filled in the current colour.
function habitFlame(cls) {
  return `<svg class="${cls || 'pico'} hb-flame" viewBox="0 0 24 24" aria-hidden="true"><path fill="currentColor" d="M12 2.5c.6 3.2 2.4 4.9 4 6.8 1.5 1.8 2.5 3.7 2.5 6.1A6.5 6.5 0 0 1 12 22a6.5 6.5 0 0 1-6.5-6.6c0-2.2.9-4 2.4-5.5.2 1.6.9 2.8 2.1 3.4-.2-3.9.9-7.6 2-10.8z"/></svg>`;
}

function habitFlameEl(cls) {
  const s = mkEl('span', cls);
  s.innerHTML = habitFlame();
  return s;
}

// Plays the rise animation once, the next time the element is on screen.
function habitRise(el) {
  if (!el || progReduced()) return;
  el.classList.remove('sk-rise');
  void el.offsetWidth;
  el.classList.add('sk-rise');
  el.addEventListener('animationend', () => el.classList.remove('sk-rise'), { once: true });
}

// The menu and the tasks page read these counts; both are drawn by the menu's render, shown or not.
function habitRedraw() {
  emit('progress');
}

function habitScreen(id) {
  const el = $(id);
  return el && !el.hidden ? el : null;
}
