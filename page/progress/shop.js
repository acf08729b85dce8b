// The shop: the wallet, the boxes owned and for sale, the recent box results and the inventory of
// looks. The inventory can hold thousands of looks once the sets are in: each kind builds its
// first rows at once and the rest a chunk at a time as the list scrolls near them; pictures are
// drawn only as their rows come into view.

const SHOP_RECENT = 6;
const SHOP_CHUNK = 40;
const SHOP_NEAR = '600px 0px';
let shopIconObs = null;
let shopMoreObs = null;

function shopPanelEl() {
  return $('shopPanel');
}

// Pictures drawn when their row comes near the visible part of the screen. The ones that come
// near together are parsed as one piece of markup: a parse each cost more than drawing them.
function shopFillIcons(els) {
  const todo = els.filter((el) => el.dataset.icon);
  if (!todo.length) return;
  const marks = todo.map((el) => itemIcon(el.dataset.icon, Number(el.dataset.size) || 32));
  const tpl = document.createElement('template');
  tpl.innerHTML = marks.map((m) => `<i>${m}</i>`).join('');
  const wraps = Array.from(tpl.content.children);
  todo.forEach((el, k) => {
    // Markup that did not parse into its own wrapper is put in alone.
    if (wraps.length === todo.length) el.replaceChildren(...wraps[k].childNodes);
    else el.innerHTML = marks[k];
    delete el.dataset.icon;
  });
}

function shopLazyIcons(root, scroller) {
  const slots = Array.from(root.querySelectorAll('.lz[data-icon]'));
  if (typeof IntersectionObserver !== 'function') {
    shopFillIcons(slots);
    return null;
  }
  const obs = new IntersectionObserver((entries) => {
    const near = [];
    for (const e of entries) {
      if (!e.isIntersecting) continue;
      near.push(e.target);
      obs.unobserve(e.target);
    }
    shopFillIcons(near);
  }, { root: scroller || null, rootMargin: '240px 0px' });
  slots.forEach((el) => obs.observe(el));
  return obs;
}

function shopIconSlot(id, size) {
  const s = mkEl('span', 'lz ico-slot');
  s.dataset.icon = id;
  s.dataset.size = String(size);
  s.style.width = s.style.height = size + 'px';
  return s;
}

function shopRarTag(rar) {
  const t = mkEl('span', 'rar-tag', rarityName(rar));
  t.style.setProperty('--c', (RARITY[rar] || RARITY.common).color);
  return t;
}

function shopSection(title, count) {
  const h = mkEl('div', 'sec-t shop-sec');
  h.appendChild(mkEl('span', '', title));
  if (count !== undefined) h.appendChild(mkEl('span', 'meta', count));
  return h;
}

function shopWallet(w) {
  const g = mkEl('div', 'group shop-wallet');
  g.id = 'shopGold';
  const gold = mkEl('div', 'shop-wl');
  gold.innerHTML = coinIcon(28);
  gold.appendChild(mkEl('b', 'shop-gold', goldShow(w.gold)));
  gold.appendChild(mkEl('span', 'unit', __t('altın')));
  const boxes = mkEl('div', 'shop-wl');
  boxes.innerHTML = boxIcon('bronze', 28);
  boxes.appendChild(mkEl('b', 'shop-boxes', progNum(Wallet.count())));
  boxes.appendChild(mkEl('span', 'unit', i18nCount(Wallet.count(), 'kutu')));
  g.append(gold, boxes);
  return g;
}

function shopRetro(w) {
  const r = w.retro;
  if (!r || typeof r !== 'object') return null;
  const box = mkEl('div', 'group shop-retro');
  const p = mkEl('p', 'shop-retro-t');
  p.append(__t('Daha önce kazandığın başarım ve kupa yolu ödülleri eklendi') + ' ');
  let paid = '+' + progNum(r.gold) + ' ' + __t('altın');
  if (Number(r.boxes) > 0) paid += ' · ' + progNum(r.boxes) + ' ' + i18nCount(r.boxes, 'kutu');
  p.appendChild(mkEl('b', '', paid));
  const ok = mkEl('button', 'pfb', __t('Tamam'));
  ok.type = 'button';
  ok.addEventListener('click', () => {
    progSfx('ui');
    delete w.retro;
    Wallet.save();
    renderShop();
  });
  box.append(p, ok);
  return box;
}

function shopBoxBtn(type, extra, cls) {
  const b = mkEl('button', 'shop-box ' + (cls || ''));
  b.type = 'button';
  b.dataset.box = type;
  const ic = mkEl('span', 'shop-box-ico');
  ic.innerHTML = boxIcon(type, 40);
  const t = mkEl('span', 'rt');
  t.appendChild(mkEl('span', 'lbl', boxName(type)));
  if (extra.sub) t.appendChild(mkEl('span', 'sub', extra.sub));
  b.append(ic, t);
  if (extra.side) b.appendChild(extra.side);
  b.addEventListener('click', () => openBoxDetail(type));
  return b;
}

function shopMine() {
  const frag = [shopSection(__t('Kutularım'))];
  const g = mkEl('div', 'group shop-mine');
  g.id = 'shopMine';
  let any = false;
  for (const type of BOX_TYPES) {
    const n = Wallet.count(type);
    if (!n) continue;
    any = true;
    const side = mkEl('span', 'shop-side');
    side.appendChild(mkEl('b', 'shop-n', '×' + progNum(n)));
    side.appendChild(mkEl('span', 'pfb shop-open', __t('Aç')));
    g.appendChild(shopBoxBtn(type, { side }, 'mine'));
  }
  if (!any) g.appendChild(mkEl('p', 'sub shop-none', __t('Henüz açılmamış kutun yok. Altınla alabilir ya da görev, seri ve kupa yolundan kazanabilirsin.')));
  frag.push(g);
  return frag;
}

function shopForSale(w) {
  const g = mkEl('div', 'group shop-sale');
  g.id = 'shopBoxes';
  for (const type of BOX_TYPES) {
    const b = BOXES[type];
    const sub = b.odds.map(([r]) => rarityName(r)).join(' · ');
    const side = mkEl('span', 'shop-price');
    if (b.shop) {
      side.innerHTML = coinIcon(16);
      side.appendChild(mkEl('b', '', goldShow(b.price, 'price')));
      if (w.gold < b.price) side.classList.add('low');
    } else {
      side.appendChild(mkEl('span', 'sub', __t('Satılmaz')));
    }
    g.appendChild(shopBoxBtn(type, { sub, side }, 'sale'));
  }
  return [shopSection(__t('Kutular')), g];
}

function shopThemes() {
  if (!PROG_LOOKS.openUIThemes) return [];
  const b = mkEl('button', 'group shop-ui');
  b.type = 'button';
  const t = mkEl('span', 'rt');
  t.appendChild(mkEl('span', 'lbl', __t('Arayüz temaları')));
  t.appendChild(mkEl('span', 'sub', __t('Menülerin ve ekranların renklerini seç')));
  b.appendChild(t);
  b.addEventListener('click', () => {
    callOut(PROG_LOOKS.openUIThemes);
  });
  return [b];
}

function shopRecent(w) {
  const list = w.opened.slice(0, SHOP_RECENT);
  if (!list.length) return [];
  const g = mkEl('div', 'group shop-recent');
  for (const r of list) {
    const row = mkEl('div', 'row shop-res');
    row.dataset.box = String(r.box || '');
    row.appendChild(shopIconSlot(r.id, 36));
    const t = mkEl('div', 'rt');
    t.appendChild(mkEl('span', 'lbl', rewardName(r.id)));
    let sub = boxName(r.type);
    if (r.dup) sub += ' · ' + __t('zaten vardı, +{0} altın', [progNum(r.gold)]);
    t.appendChild(mkEl('span', 'sub', sub));
    row.appendChild(t);
    row.appendChild(shopRarTag(r.tier || rarityOf(r.id)));
    if (!w.seen[r.box]) row.appendChild(mkEl('span', 'badge shop-new', __t('Yeni')));
    g.appendChild(row);
  }
  return [shopSection(__t('Yeni açılanlar')), g];
}

function shopUseBtn(id) {
  const on = rewardOn(id);
  const b = mkEl('button', 'pfb inv-use' + (on ? ' on' : ''), __t(on ? 'Kullanılıyor' : 'Kullan'));
  b.type = 'button';
  b.dataset.use = id;
  b.setAttribute('aria-pressed', on ? 'true' : 'false');
  return b;
}

function shopInvRow(it) {
  const row = mkEl('div', 'inv-item' + (it.open ? ' open' : ' closed'));
  row.dataset.id = it.id;
  row.appendChild(shopIconSlot(it.id, 36));
  const t = mkEl('div', 'rt');
  const name = mkEl('span', 'lbl inv-name', rewardName(it.id));
  t.appendChild(name);
  const meta = mkEl('span', 'inv-meta');
  meta.appendChild(shopRarTag(it.rar));
  if (it.src) meta.appendChild(mkEl('span', 'sub', it.src));
  t.appendChild(meta);
  row.appendChild(t);
  if (it.open) row.appendChild(shopUseBtn(it.id));
  return row;
}

// Rows from..from + SHOP_CHUNK of one kind, and a marker that brings the next chunk when it
// comes near the view (all rows at once where nothing can watch the scrolling).
function shopInvChunk(g, items, from) {
  const watch = typeof IntersectionObserver === 'function';
  const to = watch ? Math.min(items.length, from + SHOP_CHUNK) : items.length;
  for (let k = from; k < to; k++) {
    const row = shopInvRow(items[k]);
    g.appendChild(row);
    if (shopIconObs) row.querySelectorAll('.lz[data-icon]').forEach((el) => shopIconObs.observe(el));
  }
  if (to >= items.length) return;
  const more = mkEl('div', 'inv-more');
  more.style.height = Math.min(items.length - to, SHOP_CHUNK) * 58 + 'px';
  more.shopMore = () => shopInvChunk(g, items, to);
  g.appendChild(more);
  if (shopMoreObs) shopMoreObs.observe(more);
}

function shopMoreWatch(scroller) {
  if (shopMoreObs) shopMoreObs.disconnect();
  shopMoreObs = null;
  if (typeof IntersectionObserver !== 'function') return;
  shopMoreObs = new IntersectionObserver((entries) => {
    for (const e of entries) {
      if (!e.isIntersecting || !e.target.shopMore) continue;
      const next = e.target.shopMore;
      e.target.shopMore = null;
      shopMoreObs.unobserve(e.target);
      e.target.remove();
      next();
    }
  }, { root: scroller || null, rootMargin: SHOP_NEAR });
}

// The use buttons follow what is in use now (putting one look on takes another of its kind off).
function shopUseRefresh(root) {
  for (const b of root.querySelectorAll('button[data-use]')) {
    const on = rewardOn(b.dataset.use);
    b.classList.toggle('on', on);
    b.textContent = __t(on ? 'Kullanılıyor' : 'Kullan');
    b.setAttribute('aria-pressed', on ? 'true' : 'false');
  }
}

// One inventory: a heading per kind and its rows. The rows' "Kullan" buttons are served by one
// listener on the list.
function shopInventoryEls() {
  const inv = shopInventory();
  const wrap = mkEl('div', 'shop-inv');
  wrap.id = 'shopColl';
  for (const k of inv.kinds) {
    if (!k.all) continue;
    wrap.appendChild(shopSection(__t(k.label), progNum(k.open) + ' / ' + progNum(k.all)));
    const g = mkEl('div', 'group inv-list');
    g.dataset.kind = k.kind;
    shopInvChunk(g, k.items, 0);
    wrap.appendChild(g);
  }
  wrap.addEventListener('click', (e) => {
    const b = e.target && e.target.closest ? e.target.closest('button[data-use]') : null;
    if (!b) return;
    progSfx('ui');
    if (useReward(b.dataset.use)) shopUseRefresh($('shopPanel') || wrap);
    else if (rewardRefused) progUseRefused();
  });
  const head = shopSection(__t('Envanter'), progNum(inv.open) + ' / ' + progNum(inv.all));
  head.classList.add('big');
  return [head, wrap];
}

// The daily reward card repeats what the menu's login card says (its line and its dot).
function shopDaily() {
  const card = $('rewardCard');
  if (!card) return;
  card.hidden = false;
  const sub = $('rewardSub');
  const dot = $('rewardDot');
  const mySub = $('shopRewardSub');
  const myDot = $('shopRewardDot');
  if (mySub) mySub.textContent = sub ? sub.textContent : '';
  if (myDot) myDot.hidden = dot ? dot.hidden : true;
}

function renderShop() {
  const panel = shopPanelEl();
  const body = $('shopBody');
  const w = Wallet.st;
  if (!panel || !body || !w) return;
  shopDaily();
  const head = panel.querySelector('.scr-h > span');
  if (head) {
    head.className = 'meta shop-head-gold';
    head.innerHTML = coinIcon(16);
    head.appendChild(document.createTextNode(goldShow(w.gold)));
  }
  // The watchers first: the inventory's rows hand them their pictures and markers as they are built.
  if (shopIconObs) shopIconObs.disconnect();
  shopIconObs = shopLazyIcons(mkEl('div'), panel);
  shopMoreWatch(panel);
  const parts = [shopWallet(w)];
  const retro = shopRetro(w);
  if (retro) parts.push(retro);
  parts.push(...shopMine(), ...shopForSale(w), ...shopThemes(), ...shopRecent(w), ...shopInventoryEls());
  parts.push(mkEl('p', 'sub shop-note', __t('Kutular yalnızca ZÜVRA Altını ile alınır; gerçek parayla satılmaz. Her kutunun içeriğini ve ihtimallerini görmek için kutuya dokun.')));
  parts.push(mkEl('p', 'sub shop-note', __t('Kozmetikler yalnızca görünümü değiştirir; oyunda avantaj sağlamaz. Altın maç sonunda skoruna göre, günlük ödülden, görevlerden, başarı serisinden, kupa yolundan ve başarımlardan kazanılır.')));
  const keep = panel.scrollTop;
  body.replaceChildren(...parts);
  panel.scrollTop = keep;
  if (shopIconObs) body.querySelectorAll('.lz[data-icon]').forEach((el) => shopIconObs.observe(el));
  else shopLazyIcons(body, panel);
}

function openShop() {
  renderShop();
  if (typeof go === 'function') go('shopPanel');
  const panel = shopPanelEl();
  if (panel) panel.scrollTop = 0;
  progSfx('open');
}

// Every listed result counts as seen; seen marks of results no longer listed are forgotten.
function markSeen() {
  const w = Wallet.st;
  if (!w) return;
  const seen = {};
  for (const r of w.opened) if (r && r.box) seen[r.box] = 1;
  w.seen = seen;
  Wallet.save();
}

// The shop closes when it hides with no box screen of its own over it.
function shopWatch() {
  const panel = shopPanelEl();
  if (!panel || typeof MutationObserver !== 'function') return;
  // Every layer change rewrites every layer's hidden attribute: only a change from shown counts.
  let shown = !panel.hidden;
  new MutationObserver(() => {
    const was = shown;
    shown = !panel.hidden;
    if (shown || !was) return;
    if (typeof curLayer === 'function' && curLayer() === 'boxDetail') return;
    if (shopIconObs) shopIconObs.disconnect();
    if (shopMoreObs) shopMoreObs.disconnect();
    markSeen();
  }).observe(panel, { attributes: true, attributeFilter: ['hidden'] });
  const back = panel.querySelector('.scr-h .back');
  if (back) back.addEventListener('click', () => progSfx('close'));
  const card = $('rewardCard');
  if (card) {
    card.addEventListener('click', () => {
      openReward();
    });
  }
}

if (typeof onBoot === 'function') onBoot(6, shopWatch);
