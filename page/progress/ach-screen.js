// The achievements screen with its palette pickers, the unlock toasts one after another, and the
// menu's badge.

const ACH_TOAST_MS = 2400;
const ACH_TOAST_REDUCED_MS = 1800;
const ACH_TOAST_GAP_MS = 260;
const ACH_TOAST_SOUND_MS = 120;
const achToastQ = [];
let achToastOn = false;

function achIcon(cat, done, cls) {
  const inner = done ? '<path d="M6 12.5l4 4 8-9" fill="none" stroke="currentColor" stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/>' : CAT_ICON[cat] || '';
  return `<svg class="${cls || 'ach-ico'}" viewBox="0 0 24 24" fill="currentColor" aria-hidden="true">${inner}</svg>`;
}

// Each icon is parsed once; the rows take copies (parsing markup row by row was a good part of
// the screen's opening).
const ACH_ICON_NODES = new Map();

function achIconNode(cat, done) {
  const key = (done ? '+' : '') + cat;
  let node = ACH_ICON_NODES.get(key);
  if (!node) {
    const tpl = document.createElement('template');
    tpl.innerHTML = achIcon(cat, done);
    node = tpl.content.firstChild;
    ACH_ICON_NODES.set(key, node);
  }
  return node.cloneNode(true);
}

// The toast's second line: the reward, the gold and the box it paid.
function achToastText(a) {
  const pay = Economy.achReward(a);
  let s = a.reward ? __t('Başarım tamamlandı · Ödül: {0}', [rewardName(a.reward)]) : __t('Başarım tamamlandı');
  s += ' · +' + progNum(pay.gold) + ' ' + __t('altın');
  if (pay.box) s += ' · ' + boxName(pay.box);
  return s;
}

function achToastPush(a) {
  if (!a) return;
  achToastQ.push(a);
  if (!achToastOn) achToastNext();
}

function achToastNext() {
  const el = $('achToast');
  const a = achToastQ.shift();
  if (!a || !el) {
    achToastOn = false;
    return;
  }
  achToastOn = true;
  const icon = mkEl('span', 'ach-tico');
  icon.style.color = CAT_COLOR[a.cat] || 'var(--gold)';
  icon.innerHTML = achIcon(a.cat, false);
  const body = mkEl('span', 'ach-tbody');
  body.appendChild(mkEl('b', 'ach-tname', __t(a.name)));
  body.appendChild(mkEl('span', 'ach-tsub', achToastText(a)));
  el.replaceChildren(icon, body);
  el.dataset.ach = a.id;
  el.hidden = false;
  setTimeout(() => progSfx('unlock'), ACH_TOAST_SOUND_MS);
  setTimeout(() => {
    el.hidden = true;
    setTimeout(achToastNext, ACH_TOAST_GAP_MS);
  }, progReduced() ? ACH_TOAST_REDUCED_MS : ACH_TOAST_MS);
}

function renderMenuBadge() {
  const el = $('menuBadge');
  if (el) el.innerHTML = badgeHTML(eq('badge') || '');
}

function achUseBtn(id, redraw) {
  const on = rewardOn(id);
  const b = mkEl('button', 'pfb ach-use' + (on ? ' on' : ''), __t(on ? 'Kullanılıyor' : 'Kullan'));
  b.type = 'button';
  b.setAttribute('aria-pressed', on ? 'true' : 'false');
  b.addEventListener('click', () => {
    progSfx('ui');
    useReward(id);
    if (rewardRefused) progUseRefused();
    redraw();
  });
  return b;
}

function achItem(a, read) {
  const done = achEarned(a.id);
  const prog = achProgress(a, read);
  const item = mkEl('div', 'ach-item ' + (done ? 'earned' : prog > 0 ? 'progress' : 'locked'));
  item.dataset.ach = a.id;
  const ic = mkEl('span', 'ach-badge');
  ic.style.setProperty('--c', CAT_COLOR[a.cat]);
  ic.appendChild(achIconNode(a.cat, done));
  item.appendChild(ic);
  const body = mkEl('div', 'ach-body');
  body.appendChild(mkEl('div', 'ach-name', __t(a.name)));
  body.appendChild(mkEl('div', 'sub ach-desc', __t(a.desc)));
  if (!done) {
    const bar = mkEl('div', 'bar ach-bar');
    const fill = mkEl('i');
    fill.style.transform = `scaleX(${Math.min(1, prog / a.target)})`;
    bar.appendChild(fill);
    body.appendChild(bar);
    body.appendChild(mkEl('div', 'meta ach-count', progNum(prog) + '/' + progNum(a.target)));
  }
  if (a.reward) {
    const row = mkEl('div', 'ach-reward');
    row.appendChild(mkEl('span', 'sub', __t('Ödül: {0}', [rewardName(a.reward)])));
    if (done) row.appendChild(achUseBtn(a.reward, renderAch));
    body.appendChild(row);
  }
  item.appendChild(body);
  return item;
}

// Why a closed palette is closed.
function achPalLock(p) {
  if (p.lock === 'inv') {
    const id = 'pal:' + p.id;
    if (id === 'pal:streak') return __t('{0} maçlık başarı serisiyle açılır', [10]);
    if (SPECIAL_POOL.includes(id)) return __t('Günlük ödülün 7. günü');
    return __t('Kutudan çıkabilir');
  }
  const a = ACH_BY_ID[p.unlock];
  return __t('"{0}" başarımıyla açılır', [a ? __t(a.name) : String(p.unlock)]);
}

function achPalCard(p) {
  const open = PROG_LOOKS.palOpen ? PROG_LOOKS.palOpen(p) : rewardOpen('pal:' + p.id);
  const cur = !!PROG_LOOKS.palWorn && PROG_LOOKS.palWorn() === p.id;
  const card = mkEl('button', 'pal-card' + (cur ? ' cur' : '') + (open ? '' : ' closed'));
  card.type = 'button';
  card.dataset.pal = p.id;
  card.disabled = !open;
  const sw = mkEl('span', 'pal-sw' + (p.theme ? ' th' : ''));
  if (p.theme && p.board && Array.isArray(p.board.bg)) sw.style.background = p.board.bg[1] || p.board.bg[0];
  for (const c of p.colors.slice(0, 4)) {
    const d = mkEl('i');
    d.style.background = c;
    sw.appendChild(d);
  }
  card.appendChild(sw);
  card.appendChild(mkEl('span', 'pal-name', __t(p.name)));
  if (p.theme) card.appendChild(mkEl('span', 'pal-cat', __t(p.theme)));
  card.appendChild(mkEl('span', 'pal-state' + (cur ? ' on' : ''), cur ? __t('Kullanılıyor') : open ? __t('Seç') : achPalLock(p)));
  card.addEventListener('click', () => {
    if (!(PROG_LOOKS.palOpen ? PROG_LOOKS.palOpen(p) : rewardOpen('pal:' + p.id))) return;
    progSfx('ui');
    const wear = () => { if (PROG_LOOKS.wearPalette) PROG_LOOKS.wearPalette(p.id); };
    if (!PROG_LOOKS.keep) wear();
    else if (!PROG_LOOKS.keep(wear)) progUseRefused();
    renderAch();
  });
  return card;
}

function achPalettes() {
  const all = PROG_LOOKS.palettes ? PROG_LOOKS.palettes() : null;
  const list = Array.isArray(all) ? all.filter((p) => p && Array.isArray(p.colors)) : [];
  const themes = list.filter((p) => p.theme);
  const plain = list.filter((p) => !p.theme);
  const frag = document.createDocumentFragment();
  const opened = themes.filter((p) => (PROG_LOOKS.palOpen ? PROG_LOOKS.palOpen(p) : false)).length;
  const head = mkEl('div', 'sec-t ach-sec');
  head.append(mkEl('span', '', __t('Temalar')), mkEl('span', 'meta', progNum(opened) + '/' + progNum(themes.length)));
  frag.appendChild(head);
  if (PROG_LOOKS.openColl) {
    const b = mkEl('button', 'btn soft wide ach-coll', __t('Koleksiyonu aç: setler ve parçalar'));
    b.type = 'button';
    b.addEventListener('click', () => {
      callOut(PROG_LOOKS.openColl);
    });
    frag.appendChild(b);
  }
  frag.appendChild(mkEl('p', 'sub', __t('Temalar kutulardan çıkar. Bir tema renkleri, oyun tahtasını ve küre desenlerini birlikte değiştirir; oynanışı etkilemez.')));
  const tg = mkEl('div', 'pal-grid');
  for (const p of themes) tg.appendChild(achPalCard(p));
  frag.appendChild(tg);
  frag.appendChild(mkEl('div', 'sec-t ach-sec', __t('Renk paletleri')));
  const pg = mkEl('div', 'pal-grid');
  for (const p of plain) pg.appendChild(achPalCard(p));
  frag.appendChild(pg);
  return frag;
}

function renderAch() {
  const panel = $('achPanel');
  const body = panel ? panel.querySelector('.scr-b') : null;
  if (!body) return;
  const read = achReader();
  const earned = ACH_DEFS.filter((a) => achEarned(a.id)).length;
  const all = ACH_DEFS.length;
  const countText = progNum(earned) + ' / ' + progNum(all);
  const headCount = panel.querySelector('.scr-h > span');
  if (headCount) {
    headCount.className = 'meta ach-head-count';
    headCount.textContent = countText;
  }
  const sum = mkEl('div', 'group ach-sum');
  sum.id = 'achHead';
  const top = mkEl('div', 'ach-sum-top');
  top.append(mkEl('b', 'ach-sum-n', countText), mkEl('span', 'meta', __t('%{0} tamamlandı', [Math.round((100 * earned) / all)])));
  const bar = mkEl('div', 'bar');
  const fill = mkEl('i');
  fill.style.transform = `scaleX(${earned / all})`;
  bar.appendChild(fill);
  sum.append(top, bar);
  const parts = [sum];
  if (lifeCount(life.achFrom) > 0) {
    parts.push(mkEl('p', 'sub ach-from', __t('Toplam eşleşme, döndürerek patlatma, aynı anda patlatma ve günün turu sayıları bu sürümle birlikte sayılmaya başladı. Önceki maçlar için kayıt yok.')));
  }
  const cats = mkEl('div', 'ach-cats');
  cats.id = 'achList';
  for (const cat of ACH_CATS) {
    const defs = ACH_DEFS.filter((a) => a.cat === cat);
    const head = mkEl('div', 'sec-t ach-sec');
    head.style.setProperty('--c', CAT_COLOR[cat]);
    head.append(mkEl('span', '', __t(ACH_CAT_NAME[cat])),
      mkEl('span', 'meta', progNum(defs.filter((a) => achEarned(a.id)).length) + '/' + progNum(defs.length)));
    const group = mkEl('div', 'group ach-list');
    for (const a of defs) group.appendChild(achItem(a, read));
    cats.append(head, group);
  }
  parts.push(cats);
  parts.push(achPalettes());
  const keep = panel.scrollTop;
  body.replaceChildren(...parts);
  panel.scrollTop = keep;
}

function openAch() {
  renderAch();
  if (typeof go === 'function') go('achPanel');
  const panel = $('achPanel');
  if (panel) panel.scrollTop = 0;
  progSfx('open');
}
