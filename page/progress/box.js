// The box screen: odds, contents, the two-press purchase, opening and the reveal.

const BX_REVEAL_MS = 1150;
const BX_REVEAL_REDUCED_MS = 80;
const BX_BUSY_MS = 350;
const BX_CONFETTI = 18;
const BX_CONFETTI_LIFE_MS = 1300;
const BX_SETS_MS = 700;

let bxType = 'bronze';
let bxArmed = false;
let bxBusyUntil = 0;
let bxMsg = '';
let bxFromShop = false;
// The stage: idle (the box), opening (a result waits for its reveal) or shown (the last result).
let bxStage = { mode: 'idle', res: null, timer: 0 };
// Results revealed in this page's life.
const bxSeen = new Set();

function bxNow() {
  return typeof performance !== 'undefined' ? performance.now() : Date.now();
}

function bxBusy() {
  return bxNow() < bxBusyUntil || bxStage.mode === 'opening';
}

function bxSetOf(id) {
  try {
    return PROG_LOOKS.partSet ? PROG_LOOKS.partSet(id) || null : null;
  } catch (e) {
    return null;
  }
}

function bxSetLine(id) {
  const set = bxSetOf(id);
  if (!set || !PROG_LOOKS.setOwned) return '';
  try {
    return __t('{0} seti: {1}/{2} parça', [__t(set.name), progNum(PROG_LOOKS.setOwned(set)), 8]);
  } catch (e) {
    return '';
  }
}

function bxIdleStage(stage) {
  const ic = mkEl('div', 'bd-box');
  ic.innerHTML = boxIcon(bxType, 120);
  stage.appendChild(ic);
}

function bxOpeningStage(stage) {
  const ic = mkEl('div', 'bd-box opening');
  ic.innerHTML = boxIcon(bxType, 120);
  stage.appendChild(ic);
  const skip = mkEl('button', 'pfb bd-skip', __t('Geç'));
  skip.type = 'button';
  skip.addEventListener('click', (e) => {
    e.stopPropagation();
    bdReveal();
  });
  stage.appendChild(skip);
}

function bxShownStage(stage, res) {
  const card = mkEl('div', 'bd-res');
  const ic = mkEl('div', 'bd-res-ico');
  ic.innerHTML = itemIcon(res.id, 88);
  card.appendChild(ic);
  card.appendChild(shopRarTag(res.tier || rarityOf(res.id)));
  card.appendChild(mkEl('div', 'bd-res-name', rewardName(res.id)));
  if (res.dup) {
    card.appendChild(mkEl('div', 'sub bd-res-sub', __t('Zaten vardı · +{0} altın telafi', [progNum(res.gold)])));
  } else {
    card.appendChild(mkEl('div', 'sub bd-res-sub ok', __t('Yeni! Envantere eklendi')));
    const on = rewardOn(res.id);
    const use = mkEl('button', 'pfb bd-use' + (on ? ' on' : ''), __t(on ? 'Kullanılıyor' : 'Hemen kullan'));
    use.type = 'button';
    use.addEventListener('click', (e) => {
      e.stopPropagation();
      if (!rewardOn(res.id)) {
        progSfx('ui');
        useReward(res.id);
        if (rewardRefused) bxMsg = __t('Kullanılamadı: bu cihaz kaydı kabul etmedi. Görünümün olduğu gibi kaldı.');
      }
      renderBoxDetail();
    });
    card.appendChild(use);
  }
  const set = bxSetLine(res.id);
  if (set) card.appendChild(mkEl('div', 'sub bd-res-set', set));
  stage.appendChild(card);
}

function bxStageEl() {
  const stage = mkEl('div', 'bd-stage');
  stage.id = 'bdStage';
  if (bxStage.mode === 'opening') bxOpeningStage(stage);
  else if (bxStage.mode === 'shown' && bxStage.res) bxShownStage(stage, bxStage.res);
  else bxIdleStage(stage);
  stage.addEventListener('click', () => {
    if (bxStage.mode === 'opening') bdReveal();
  });
  return stage;
}

function bxButtons(w, b) {
  const row = mkEl('div', 'bd-btns');
  const n = Wallet.count(bxType);
  const open = mkEl('button', 'btn primary bd-open', __t('Aç ({0})', [progNum(n)]));
  open.type = 'button';
  open.id = 'bdOpen';
  open.hidden = n <= 0;
  open.disabled = bxBusy();
  open.addEventListener('click', bxOpen);
  row.appendChild(open);
  if (b.shop) {
    const buy = mkEl('button', 'btn soft bd-buy' + (bxArmed ? ' confirm' : ''));
    buy.type = 'button';
    buy.id = 'bdBuy';
    if (bxArmed) {
      buy.textContent = __t('Onayla: {0} altın harca', [goldShow(b.price, 'price')]);
    } else {
      buy.textContent = __t('Satın al') + ' ';
      const price = mkEl('span', 'bd-price');
      price.innerHTML = coinIcon(16);
      price.appendChild(mkEl('b', '', goldShow(b.price, 'price')));
      buy.appendChild(price);
    }
    const short = w.gold < b.price;
    buy.disabled = short || bxBusy();
    if (short && !bxMsg) bxMsg = __t('Yeterli altının yok: {0} altın daha gerekli.', [progNum(b.price - w.gold)]);
    buy.addEventListener('click', bxBuy);
    row.appendChild(buy);
  }
  return row;
}

function bxOdds() {
  const { rows, total } = boxOdds(bxType);
  const g = mkEl('div', 'group bd-odds');
  g.id = 'bdOdds';
  for (const r of rows) {
    const row = mkEl('div', 'row bd-odd');
    const dot = mkEl('i', 'rar-dot');
    dot.style.background = RARITY[r.rar].color;
    const t = mkEl('span', 'lbl', __t('{0} kozmetik', [rarityName(r.rar)]) + ' ');
    t.appendChild(mkEl('span', 'sub', '(' + __t('{0} çeşit', [progNum(r.pool)]) + ')'));
    row.append(dot, t, mkEl('b', 'bd-pct', __t('%{0}', [progNum(r.weight)])));
    g.appendChild(row);
  }
  const sum = mkEl('div', 'row bd-odd total');
  sum.append(mkEl('span', 'lbl', __t('Toplam')), mkEl('b', 'bd-pct', __t('%{0}', [progNum(total)])));
  g.appendChild(sum);
  return g;
}

function bxContents() {
  const wrap = mkEl('div', 'group bd-contents');
  wrap.id = 'bdItems';
  const left = Economy.boxLeft(bxType);
  wrap.appendChild(mkEl('p', 'sub bd-left', left > 0
    ? __t('Sahip olduğun kozmetikler bu kutudan bir daha çıkmaz. Kalan: {0}', [progNum(left)])
    : __t('Bu kutudaki kozmetiklerin hepsi sende. Açarsan telafi altını alırsın.')));
  for (const c of boxContents(bxType)) {
    const head = mkEl('div', 'bd-rar');
    head.append(shopRarTag(c.rar), mkEl('span', 'sub', __t('{0} çeşit kaldı', [progNum(c.left)])));
    wrap.appendChild(head);
    const grid = mkEl('div', 'bd-grid');
    grid.dataset.rar = c.rar;
    for (const it of c.items) {
      const cell = mkEl('span', 'bd-item' + (it.owned ? ' owned' : ''));
      cell.title = rewardName(it.id);
      cell.dataset.id = it.id;
      cell.appendChild(shopIconSlot(it.id, 30));
      grid.appendChild(cell);
    }
    wrap.appendChild(grid);
  }
  return wrap;
}

let bxIconObs = null;

function renderBoxDetail() {
  const panel = $('boxDetail');
  const body = panel ? panel.querySelector('.scr-b') : null;
  const w = Wallet.st;
  if (!body || !w) return;
  const b = BOXES[bxType];
  const h = panel.querySelector('.scr-h > h2');
  if (h) h.textContent = boxName(bxType);
  const head = panel.querySelector('.scr-h > span');
  if (head) {
    head.className = 'meta shop-head-gold';
    head.innerHTML = coinIcon(16);
    head.appendChild(document.createTextNode(goldShow(w.gold)));
  }
  const top = mkEl('div', 'group bd-top');
  top.id = 'bdBox';
  top.appendChild(bxStageEl());
  top.appendChild(mkEl('p', 'sub bd-priceline', b.shop
    ? __t('Fiyat') + ': ' + goldShow(b.price, 'price') + ' ' + __t('altın')
    : __t('Mağazada satılmaz. Kupa yolu, en zor başarımlar ve 7 günlük görev serisinden kazanılır.')));
  top.appendChild(bxButtons(w, b));
  const msg = mkEl('p', 'sub bd-msg', bxMsg);
  msg.id = 'bdMsg';
  msg.hidden = !bxMsg;
  top.appendChild(msg);
  const keep = panel.scrollTop;
  if (bxIconObs) bxIconObs.disconnect();
  body.replaceChildren(top, mkEl('div', 'sec-t', __t('İhtimaller')), bxOdds(), mkEl('div', 'sec-t', __t('İçerik')), bxContents(),
    mkEl('p', 'sub bd-note', __t('Önce nadirlik seçilir (yukarıdaki ihtimallerle), sonra o nadirlikteki kozmetiklerden biri eşit ihtimalle çıkar. Sahip olduğun bir kozmetik çıkarsa envantere tekrar eklenmez, yerine yazılı telafi altını verilir.')));
  panel.scrollTop = keep;
  bxIconObs = shopLazyIcons(body, panel);
}

function openBoxDetail(type) {
  if (!Object.prototype.hasOwnProperty.call(BOXES, type)) return;
  bxType = type;
  bxArmed = false;
  bxMsg = '';
  bxStage = { mode: 'idle', res: null, timer: 0 };
  bxFromShop = typeof curLayer === 'function' && curLayer() === 'shopPanel';
  renderBoxDetail();
  if (typeof go === 'function') go('boxDetail');
  const panel = $('boxDetail');
  if (panel) panel.scrollTop = 0;
  progSfx('open');
}

// Two presses: the first arms the button, the second buys one box.
function bxBuy() {
  const b = BOXES[bxType];
  const w = Wallet.st;
  if (!b || !b.shop || !w || bxBusy()) return;
  if (!bxArmed) {
    bxArmed = true;
    bxMsg = __t('Satın almak için tekrar dokun.');
    renderBoxDetail();
    return;
  }
  bxArmed = false;
  const id = Economy.buy(bxType);
  if (id) {
    bxMsg = __t('{0} alındı. Şimdi açabilirsin.', [boxName(bxType)]);
    progSfx('ui');
    progBuzz(12);
  } else if (Economy.refused) {
    bxMsg = __t('Satın alınamadı: bu cihaz kaydı kabul etmedi. Altının yerinde duruyor.');
  } else {
    bxMsg = __t('Satın alınamadı.');
  }
  bxBusyUntil = bxNow() + BX_BUSY_MS;
  renderBoxDetail();
  setTimeout(() => {
    if ($('boxDetail') && !$('boxDetail').hidden) renderBoxDetail();
  }, BX_BUSY_MS + 10);
}

function bxOpen() {
  const w = Wallet.st;
  if (!w || bxBusy()) return;
  const box = w.boxes.find((x) => x.type === bxType);
  if (!box) return;
  const res = Economy.open(box.id);
  if (!res) {
    // Not opened at all: the box stays, and the screen says why.
    if (Economy.refused) {
      bxArmed = false;
      bxMsg = __t('Kutu açılamadı: bu cihaz kaydı kabul etmedi. Kutun yerinde duruyor.');
      progSfx('blocked');
      renderBoxDetail();
    }
    return;
  }
  bxArmed = false;
  bxMsg = '';
  clearTimeout(bxStage.timer);
  bxStage = { mode: 'opening', res, timer: setTimeout(bdReveal, progReduced() ? BX_REVEAL_REDUCED_MS : BX_REVEAL_MS) };
  progSfx('ui');
  renderBoxDetail();
}

function bxConfetti(stage) {
  if (progReduced() || !stage) return;
  const colors = iiColors();
  for (let k = 0; k < BX_CONFETTI; k++) {
    const c = mkEl('i', 'bd-conf');
    c.style.left = (10 + Math.random() * 80) + '%';
    c.style.background = colors[k % colors.length];
    c.style.setProperty('--dx', ((Math.random() * 2 - 1) * 60).toFixed(0) + 'px');
    c.style.animationDuration = (0.6 + Math.random() * 0.6).toFixed(2) + 's';
    stage.appendChild(c);
  }
  setTimeout(() => stage.querySelectorAll('.bd-conf').forEach((c) => c.remove()), BX_CONFETTI_LIFE_MS);
}

// Shows the waiting result: its picture, name and what it gave; effects and the set check.
function bdReveal() {
  if (bxStage.mode !== 'opening' || !bxStage.res) return;
  const res = bxStage.res;
  clearTimeout(bxStage.timer);
  bxStage = { mode: 'shown', res, timer: 0 };
  if (res.box) bxSeen.add(res.box);
  renderBoxDetail();
  progSfx('unlock');
  progBuzz([15, 40, 15]);
  if (res.tier === 'epic' || res.tier === 'legend') bxConfetti($('bdStage'));
  setTimeout(() => {
    if (PROG_LOOKS.ready && PROG_LOOKS.ready()) callOut(PROG_LOOKS.checkSets);
  }, BX_SETS_MS);
}

// Leaving the screen, by any way: a waiting result is revealed, the purchase disarmed, the shop
// under it drawn again (or, when the way led elsewhere, its results count as seen).
function bxWatch() {
  const panel = $('boxDetail');
  if (!panel) return;
  const back = panel.querySelector('.scr-h .back');
  if (back) {
    back.addEventListener('click', () => {
      bdReveal();
      progSfx('close');
    });
  }
  if (typeof MutationObserver !== 'function') return;
  let shown = !panel.hidden;
  new MutationObserver(() => {
    const was = shown;
    shown = !panel.hidden;
    if (shown || !was) return;
    bdReveal();
    bxArmed = false;
    bxMsg = '';
    if (bxIconObs) bxIconObs.disconnect();
    const shopOn = typeof curLayer === 'function' && curLayer() === 'shopPanel';
    if (shopOn) renderShop();
    else if (bxFromShop) markSeen();
  }).observe(panel, { attributes: true, attributeFilter: ['hidden'] });
}

if (typeof onBoot === 'function') onBoot(6, bxWatch);
