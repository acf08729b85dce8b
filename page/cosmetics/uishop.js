// The theme shop (uiPanel): a card per theme, a live preview of the selected one, and a purchase
// that needs two presses. The collection's interface tab reuses the cards.

let uiSel = null;
let uiArmed = null;
// What the bar says when the device kept nothing, until the next tap.
let uiSay = '';

function uiGoldHave() {
  const w = uiWallet();
  if (!w) return 0;
  if (w.st.admin) return Infinity;
  return Number(w.st.gold) || 0;
}

function uiGoldText() {
  const w = uiWallet();
  if (w && w.st.admin) return '∞';
  return i18nInt(w ? w.st.gold : 0) + ' ' + cosT('altın');
}

// Shows a screen of these looks from its top, with the open sound. A hidden screen is put at its
// top as it is shown (showLayer); only one already in view is scrolled back here, as setting the
// scroll lays the page out at once.
function uiOpenPanel(id) {
  const panel = $(id);
  const inView = !!panel && !panel.hidden;
  callOut('go', id);
  if (inView) panel.scrollTop = 0;
  uiSfx('open');
}

function uiSfx(name, ...args) {
  try {
    if (typeof sfx !== 'undefined' && sfx && typeof sfx[name] === 'function') sfx[name](...args);
  } catch (e) {
    // sound is decoration
    console.error('uiSfx failed:', e);
  }
}

function uiNote(text) {
  note(text);
}

// The lock mark of a closed look, drawn (the lock emoji is missing from many system fonts).
function uiLock(cls) {
  const s = mkEl('span', cls);
  s.setAttribute('role', 'img');
  s.setAttribute('aria-label', cosT('Kilitli'));
  s.innerHTML = '<svg viewBox="0 0 24 24" aria-hidden="true"><rect x="5" y="10.5" width="14" height="10.5" rx="2.5" fill="currentColor"/>'
    + '<path d="M8.2 10.5V8a3.8 3.8 0 0 1 7.6 0v2.5" fill="none" stroke="currentColor" stroke-width="2.2"/></svg>';
  return s;
}

function uiStatus(t, chosen) {
  if (t.id === chosen) return '✓ ' + cosT('Kullanılıyor');
  if (t.free) return cosT('Ücretsiz');
  if (uiOpen(t.id)) return cosT('Sahip');
  return cosT('{0} altın', [i18nInt(t.price)]);
}

// One theme card: miniature, lock, name and status; marked when chosen or selected.
function uiCard(t, chosen, sel) {
  const b = mkEl('button', 'ui-card');
  b.type = 'button';
  b.dataset.id = t.id;
  const pic = mkEl('span', 'ui-pic');
  pic.innerHTML = uiThumb(t);
  if (!uiOpen(t.id)) {
    pic.appendChild(uiLock('ui-lock'));
    b.classList.add('locked');
  }
  b.appendChild(pic);
  b.appendChild(mkEl('span', 'ui-name', cosT(t.name)));
  b.appendChild(mkEl('span', 'ui-st', uiStatus(t, chosen)));
  if (t.id === chosen) b.classList.add('cur');
  if (t.id === sel) b.classList.add('sel');
  b.setAttribute('aria-pressed', t.id === sel ? 'true' : 'false');
  return b;
}

function uiCards(box, sel) {
  const chosen = uiChosen();
  box.textContent = '';
  for (const t of UI_THEMES) box.appendChild(uiCard(t, chosen, sel));
}

function uiSelNote(t, chosen, open) {
  if (t.id === chosen) return cosT('Şu an kullanılıyor');
  if (open) return uiPreview === t.id ? cosT('Önizleniyor — uygulamak için dokun') : '';
  if (uiGoldHave() < t.price) return cosT('Önizleniyor · {0} altın gerekli', [i18nInt(t.price)]);
  return cosT('Önizleniyor · altınla açılır');
}

function renderUIShop() {
  const list = $('uiList');
  if (!list) return;
  const chosen = uiChosen();
  const t = uiTheme(uiSel) || uiTheme(chosen);
  uiSel = t.id;
  const gold = $('uiGold');
  if (gold) gold.textContent = uiGoldText();
  uiCards(list, uiSel);
  const open = uiOpen(t.id);
  const name = $('uiSelName');
  if (name) name.textContent = cosT(t.name);
  const note = $('uiSelNote');
  if (note) {
    note.textContent = uiSay || uiSelNote(t, chosen, open);
    note.hidden = !note.textContent;
    note.classList.toggle('ui-refused', !!uiSay);
  }
  const act = $('uiApply');
  if (!act) return;
  act.classList.toggle('confirm', false);
  act.disabled = false;
  if (t.id === chosen) {
    act.textContent = cosT('Kullanılıyor');
    act.disabled = true;
  } else if (open) {
    act.textContent = cosT('Uygula');
  } else if (uiArmed === t.id) {
    act.textContent = cosT('Onayla: {0} altın', [i18nInt(t.price)]);
    act.classList.add('confirm');
  } else {
    act.textContent = cosT('Satın al · {0}', [i18nInt(t.price)]);
    act.disabled = uiGoldHave() < t.price;
  }
}

function uiPreviewShow(id) {
  uiPreview = id;
  applyUITheme(id);
  uiMenuLook();
}

function uiPreviewEnd() {
  if (!uiPreview) return;
  uiPreview = null;
  applyUITheme();
  uiMenuLook();
}

function openUIThemes(id) {
  const chosen = uiChosen();
  uiSel = id !== undefined && uiTheme(String(id)) ? String(id) : chosen;
  uiArmed = null;
  uiSay = '';
  if (uiSel !== chosen) uiPreviewShow(uiSel);
  else uiPreviewEnd();
  renderUIShop();
  uiOpenPanel('uiPanel');
}

function uiTap(id) {
  if (!uiTheme(id)) return;
  uiSel = id;
  uiArmed = null;
  uiSay = '';
  if (id === uiChosen()) uiPreviewEnd();
  else uiPreviewShow(id);
  renderUIShop();
  uiSfx('ui');
}

function uiApplyPress() {
  const t = uiTheme(uiSel);
  if (!t || t.id === uiChosen()) return;
  if (!uiOpen(t.id)) {
    if (uiArmed !== t.id) {
      uiArmed = t.id;
      renderUIShop();
      uiSfx('ui');
      return;
    }
    uiArmed = null;
    const r = buyUITheme(t.id);
    if (r === 'gold' || r === 'store') {
      // A refusal is said in the bar, where the player looks: the device's own notice may take
      // the toast.
      if (r === 'gold') uiNote(cosT('Yeterli altın yok'));
      else uiSay = cosT('Satın alınamadı: bu cihaz kaydı kabul etmedi. Altının yerinde duruyor.');
      renderUIShop();
      return;
    }
    if (r === 'ok') {
      uiSfx('unlock');
      uiNote(cosT('{0} teması açıldı', [cosT(t.name)]));
    }
  }
  let worn = false;
  if (!lookKeep(() => { worn = setUITheme(t.id); })) {
    uiSay = cosT('Tema uygulanamadı: bu cihaz kaydı kabul etmedi. Arayüzün olduğu gibi kaldı.');
    uiPreviewShow(t.id);
  } else if (worn) {
    uiNote(cosT('{0} teması uygulandı', [cosT(t.name)]));
    callOut('renderMenuIfOpen');
  }
  renderUIShop();
}

// Leaving the shop: the chosen theme returns, and the screen below shows it.
function uiLeave() {
  uiArmed = null;
  uiPreviewEnd();
  callOut('back');
  uiSfx('close');
  if (isShown('collPanel')) renderColl();
  if (isShown('settingsPanel')) paintUICur();
}

function paintUICur() {
  const el = $('uiCur');
  if (!el) return;
  const t = uiTheme(uiChosen());
  el.textContent = t ? cosT(t.name) : '';
}

function uiShopWire() {
  const list = $('uiList');
  if (!list) return;
  list.addEventListener('click', (ev) => {
    const b = ev.target && ev.target.closest ? ev.target.closest('.ui-card') : null;
    if (b) uiTap(b.dataset.id);
  });
  const on = (id, fn) => {
    const el = $(id);
    if (el) el.addEventListener('click', fn);
  };
  on('uiApply', uiApplyPress);
  on('uiBack', uiLeave);
  on('uiLooks', () => {
    uiPreviewEnd();
    openColl();
  });
}

if (typeof onBoot === 'function') onBoot(6, uiShopWire);

// What progression asks of the themes' shop.
if (typeof progLooksAdd === 'function') progLooksAdd({ openUIThemes });
