// The collection screen (collPanel): progress, what is worn, and the sets, parts and interface
// themes as lists. Covers are drawn as their cards come near the visible part of the screen.

const COLL = { tab: 'sets', cat: 'all', kind: 'all', sort: 'rar', owned: false, limit: COLL_PAGE };
let collObserver = null;

function collCheck() {
  try {
    checkSets();
  } catch (e) {
    console.warn('collection: set check', e && e.message ? e.message : e);
  }
}

function openColl() {
  collCheck();
  const msg = $('collMsg');
  if (msg) msg.hidden = true;
  renderColl();
  uiOpenPanel('collPanel');
}

// The look rows of the settings screen open the parts of their kind.
function collOpenKind(kind) {
  COLL.tab = 'parts';
  COLL.kind = PART_KINDS.includes(kind) ? kind : 'all';
  COLL.limit = COLL_PAGE;
  openColl();
}

function renderCollCard(c = collCounts()) {
  const n = $('collCardN');
  if (n) n.textContent = `${i18nInt(c.have)}/${i18nInt(c.total)}`;
  const dot = $('collCardDot');
  if (dot) dot.hidden = collNewSet().size === 0;
}

function collHead(c = collCounts()) {
  const cnt = $('collCount');
  if (cnt) cnt.textContent = `${i18nInt(c.have)} / ${i18nInt(c.total)}`;
  const arc = $('collArc');
  if (arc) {
    const len = 2 * Math.PI * 20;
    let f = c.have / c.total;
    if (c.have > 0) f = Math.max(0.02, f);
    arc.setAttribute('stroke-dasharray', `${(f * len).toFixed(2)} ${len.toFixed(2)}`);
    // Round caps would draw a dot for nothing at all.
    arc.style.visibility = c.have > 0 ? '' : 'hidden';
  }
  const pct = $('collPct');
  if (pct) pct.textContent = cosT('%{0}', [c.pct]);
  const line = $('collLine');
  if (line) line.textContent = cosT('{0}/{1} parça · {2} set tamamlandı', [i18nInt(c.have), i18nInt(c.total), c.done], c.done);
  const used = $('collUsed');
  const ids = collUsedIds();
  if (used) {
    used.textContent = '';
    if (ids.length) {
      used.appendChild(mkEl('span', 'coll-used-l', cosT('Kullanılan') + ':'));
      for (const id of ids) {
        const i = mkEl('span', 'coll-used-i');
        i.innerHTML = partIcon(id, 18);
        i.title = partName(id);
        used.appendChild(i);
      }
    } else {
      used.appendChild(mkEl('span', 'sub', cosT('Varsayılan ZÜVRA görünümü kullanılıyor')));
    }
  }
  const reset = $('collReset');
  if (reset) reset.disabled = !ids.length;
}

// The tabs as a tablist: the chosen one selected and the one stop of the keyboard's tab order
// (the arrows move between them), the list labelled by it.
function collTabs() {
  const list = $('collList');
  for (const b of document.querySelectorAll('#collTabs [data-tab]')) {
    const on = b.dataset.tab === COLL.tab;
    b.classList.toggle('on', on);
    b.setAttribute('aria-selected', on ? 'true' : 'false');
    b.tabIndex = on ? 0 : -1;
    if (on && list && b.id) list.setAttribute('aria-labelledby', b.id);
  }
  const bar = $('collBar');
  if (bar) bar.hidden = COLL.tab === 'ui';
  const ownedBtn = $('collOwned');
  if (ownedBtn) ownedBtn.setAttribute('aria-pressed', COLL.owned ? 'true' : 'false');
  const sort = $('collSort');
  if (sort) sort.value = COLL.sort;
}

function collChip(value, label, on) {
  const b = mkEl('button', 'chip' + (on ? ' on' : ''), label);
  b.type = 'button';
  b.dataset.chip = value;
  b.setAttribute('aria-pressed', on ? 'true' : 'false');
  return b;
}

function collChips() {
  const box = $('collCats');
  if (!box) return;
  box.textContent = '';
  if (COLL.tab === 'sets') {
    for (const c of collCats()) box.appendChild(collChip(c, c === 'all' ? cosT('Tümü') : cosT(c), COLL.cat === c));
  } else if (COLL.tab === 'parts') {
    box.appendChild(collChip('all', cosT('Tümü'), COLL.kind === 'all'));
    for (const k of PART_KINDS) box.appendChild(collChip(k, cosT(PART_LABEL[k]), COLL.kind === k));
  }
}

function collNewBadge() {
  return mkEl('span', 'coll-new', cosT('Yeni'));
}

// n: the set's open parts.
function collSetCard(set, n, fresh) {
  const b = mkEl('button', 'coll-set');
  b.type = 'button';
  b.dataset.set = set.id;
  const cov = mkEl('span', 'coll-cov');
  cov.dataset.cover = set.id;
  b.appendChild(cov);
  const rt = mkEl('span', 'rt');
  const top = mkEl('span', 'coll-set-t');
  if (fresh.size && setParts(set).some((id) => fresh.has(id))) top.appendChild(collNewBadge());
  top.appendChild(mkEl('span', 'lbl', cosT(set.name)));
  rt.appendChild(top);
  let meta = cosT(set.cat);
  if (set.exclusive) meta += ' · ' + cosT('Özel');
  const m = mkEl('span', 'sub coll-meta', meta + ' ');
  m.appendChild(mkEl('span', 'coll-rar r-' + set.rar, collRarBadge(set.rar)));
  rt.appendChild(m);
  const prog = mkEl('span', 'coll-bar-row');
  const track = mkEl('span', 'coll-track');
  const fill = mkEl('i');
  fill.style.width = `${setPct(set, n)}%`;
  track.appendChild(fill);
  prog.appendChild(track);
  prog.appendChild(mkEl('span', 'meta', `${n}/8`));
  rt.appendChild(prog);
  const done = n === 8;
  rt.appendChild(mkEl('span', done ? 'sub coll-done' : 'sub coll-reward',
    done ? cosT('Tamamlandı') : cosT('Ödül: {0} altın', [i18nInt(set.reward && set.reward.gold)])));
  b.appendChild(rt);
  return b;
}

function collPartTile(id, fresh, inUse) {
  const open = partOpen(id);
  const b = mkEl('button', 'coll-part' + (open ? '' : ' locked'));
  b.type = 'button';
  b.dataset.part = id;
  const pic = mkEl('span', 'coll-pic');
  pic.innerHTML = partIcon(id, 36);
  if (fresh.has(id)) pic.appendChild(collNewBadge());
  if (inUse.has(id)) {
    const mark = mkEl('span', 'coll-use', '✓');
    mark.title = cosT('Kullanılıyor');
    pic.appendChild(mark);
  }
  if (!open) pic.appendChild(uiLock('coll-lock'));
  b.appendChild(pic);
  b.appendChild(mkEl('span', 'coll-pname', partName(id)));
  const r = collPartRar(id);
  b.appendChild(mkEl('span', 'coll-pmeta r-' + r, (COLL_GLYPH[r] || '') + ' ' + cosT(PART_LABEL[partKind(id)])));
  return b;
}

// Covers are drawn once each as their card comes within 200 pixels of the screen's view.
function collCover(el) {
  if (!el || el.dataset.drawn) return;
  el.dataset.drawn = '1';
  try {
    const img = setCover(el.dataset.cover, 56);
    if (img) el.appendChild(img);
  } catch (e) {
    /* the card shows without its picture */
  }
}

function collCovers(list) {
  const els = list.querySelectorAll('[data-cover]');
  if (typeof IntersectionObserver !== 'function') {
    els.forEach(collCover);
    return;
  }
  if (!collObserver) {
    collObserver = new IntersectionObserver((entries) => {
      for (const e of entries) {
        if (!e.isIntersecting) continue;
        collObserver.unobserve(e.target);
        collCover(e.target);
      }
    }, { root: $('collPanel'), rootMargin: '200px 0px' });
  }
  collObserver.disconnect();
  els.forEach((el) => collObserver.observe(el));
}

function collListSets(list, fresh) {
  const rows = collSetRows({ cat: COLL.cat, owned: COLL.owned, sort: COLL.sort });
  if (!rows.length) {
    list.appendChild(mkEl('div', 'empty', COLL.owned ? cosT('Bu kategoride henüz parçan yok.') : cosT('Bu kategoride set yok.')));
    return;
  }
  const frag = document.createDocumentFragment();
  for (const r of rows) frag.appendChild(collSetCard(r.set, r.n, fresh));
  list.appendChild(frag);
  collCovers(list);
}

// Tiles from..to of the parts list, and the button for the rest.
function collPartTiles(list, grid, ids, from, fresh) {
  const inUse = new Set(collUsedIds());
  const frag = document.createDocumentFragment();
  for (const id of ids.slice(from, COLL.limit)) frag.appendChild(collPartTile(id, fresh, inUse));
  grid.appendChild(frag);
  const old = $('collMore');
  if (old) old.remove();
  const left = ids.length - Math.min(ids.length, COLL.limit);
  if (left > 0) {
    const more = mkEl('button', 'btn soft wide coll-more', cosT('Daha fazla ({0})', [i18nInt(left)]));
    more.type = 'button';
    more.id = 'collMore';
    list.appendChild(more);
  }
}

function collListParts(list, fresh) {
  const ids = collPartList({ kind: COLL.kind, owned: COLL.owned, sort: COLL.sort });
  if (!ids.length) {
    list.appendChild(mkEl('div', 'empty', cosT('Henüz bu türde parçan yok. Kutulardan ve Kupa Yolundan kazanabilirsin.')));
    return;
  }
  const grid = mkEl('div', 'coll-parts');
  list.appendChild(grid);
  collPartTiles(list, grid, ids, 0, fresh);
}

// The next 90 tiles, added under the ones shown.
function collMorePage() {
  const list = $('collList');
  const grid = list && list.querySelector('.coll-parts');
  if (!grid) return;
  const from = COLL.limit;
  COLL.limit += COLL_PAGE;
  list.dataset.limit = String(COLL.limit);
  collPartTiles(list, grid, collPartList({ kind: COLL.kind, owned: COLL.owned, sort: COLL.sort }), from, collNewSet());
}

function collListUI(list) {
  const grid = mkEl('div', 'ui-grid');
  uiCards(grid, null);
  list.appendChild(grid);
}

function renderCollList() {
  const list = $('collList');
  if (!list) return;
  list.textContent = '';
  list.dataset.limit = String(COLL.limit);
  const fresh = collNewSet();
  if (COLL.tab === 'parts') collListParts(list, fresh);
  else if (COLL.tab === 'ui') collListUI(list);
  else collListSets(list, fresh);
}

function renderColl() {
  if (!$('collPanel')) return;
  const c = collCounts();
  collHead(c);
  collTabs();
  collChips();
  renderCollList();
  renderCollCard(c);
}

function collShown() {
  const el = $('collPanel');
  return !!el && !el.hidden;
}

function collFilter(fn) {
  fn();
  COLL.limit = COLL_PAGE;
  renderColl();
  uiSfx('ui');
}

// Arrow keys (round the ends), Home and End choose a tab and keep the focus on it.
function collTabKey(ev) {
  const tabs = [...document.querySelectorAll('#collTabs [data-tab]')];
  const i = tabs.findIndex((b) => b.dataset.tab === COLL.tab);
  const n = tabs.length;
  const to = { ArrowRight: i + 1, ArrowLeft: i - 1 + n, Home: 0, End: n - 1 }[ev.key];
  if (to === undefined || !n) return;
  ev.preventDefault();
  const b = tabs[to % n];
  if (b.dataset.tab !== COLL.tab) collFilter(() => { COLL.tab = b.dataset.tab; });
  b.focus();
}

function collWire() {
  const panel = $('collPanel');
  if (!panel) return;
  const on = (id, ev, fn) => {
    const el = $(id);
    if (el) el.addEventListener(ev, fn);
  };
  on('collBack', 'click', () => {
    callOut('back');
    uiSfx('close');
  });
  on('collReset', 'click', () => {
    const kept = lookKeep(() => resetLook());
    if (kept) note(cosT('Varsayılan ZÜVRA görünümüne dönüldü'));
    renderColl();
    const msg = $('collMsg');
    if (msg) {
      msg.textContent = kept ? '' : cosT('Varsayılana dönülemedi: bu cihaz kaydı kabul etmedi. Görünümün olduğu gibi kaldı.');
      msg.hidden = kept;
    }
  });
  on('collTabs', 'click', (ev) => {
    const b = ev.target.closest('[data-tab]');
    if (b && b.dataset.tab !== COLL.tab) collFilter(() => { COLL.tab = b.dataset.tab; });
  });
  on('collTabs', 'keydown', collTabKey);
  on('collCats', 'click', (ev) => {
    const b = ev.target.closest('[data-chip]');
    if (!b) return;
    collFilter(() => {
      if (COLL.tab === 'parts') COLL.kind = b.dataset.chip;
      else COLL.cat = b.dataset.chip;
    });
  });
  on('collOwned', 'click', () => collFilter(() => { COLL.owned = !COLL.owned; }));
  on('collSort', 'change', (ev) => {
    COLL.sort = ['rar', 'pct', 'name'].includes(ev.target.value) ? ev.target.value : 'rar';
    renderCollList();
  });
  on('collList', 'click', (ev) => {
    const t = ev.target.closest('button');
    if (!t) return;
    if (t.id === 'collMore') {
      collMorePage();
      uiSfx('ui');
    } else if (t.dataset.set) {
      openCollPrev(null, t.dataset.set);
    } else if (t.dataset.part) {
      openCollPrev(t.dataset.part);
    } else if (t.classList.contains('ui-card')) {
      openUIThemes(t.dataset.id);
    }
  });
}

if (typeof onBoot === 'function') onBoot(6, collWire);

// What progression asks of the collection screen.
if (typeof progLooksAdd === 'function') progLooksAdd({ openColl, renderColl });
