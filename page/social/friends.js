// The friends screen and the player card.

const FR_ARMED = new Set();
let frRowsNow = [];
let frCardSeq = 0;
let frCardNow = null;

function openFr() {
  FR_ARMED.clear();
  socStat('frStat', '');
  if (typeof go === 'function') go('frPanel');
  renderFr();
}

function closeFr() {
  if (typeof back === 'function') back();
  try {
    if (socOnline() && typeof Bridge.render === 'function') Bridge.render();
  } catch (e) { console.error('closeFr failed:', e); /* the account box redraws next time */ }
}

function frRowHTML(r, incoming) {
  const named = r.fcode ? ` data-code="${esc(r.fcode)}" data-name="${esc(r.fname)}" data-av="${r.favatar}"` : '';
  let sub = '';
  if (r.fstate === 'outgoing') sub = __t('İstek gönderildi');
  else {
    sub = i18nCount(r.ftrophies, '{0} kupa', [i18nFinite(r.ftrophies)]);
    if (r.fweek && !incoming) sub += __t(' · bu hafta {0}', [i18nFinite(r.fweek)]);
  }
  let btns = '';
  if (incoming) {
    btns = `<button type="button" class="pfb" data-fr="yes">${esc(__t('Kabul'))}</button>`
      + `<button type="button" class="pfb" data-fr="no">${esc(__t('Reddet'))}</button>`;
  } else {
    const armed = FR_ARMED.has(r.fid);
    const label = armed ? __t('Emin misin?') : (r.fstate === 'outgoing' ? __t('Geri al') : __t('Çıkar'));
    btns = `<button type="button" class="pfb${armed ? ' confirm' : ''}" data-fr="rm">${esc(label)}</button>`;
  }
  return `<div class="row soc-row" data-fid="${esc(r.fid)}"><span class="soc-who"${named}>${socPic(r.fthumb, r.favatar, 32)}`
    + `<span class="rt"><span class="lbl soc-name">${esc(r.fname)}</span><span class="sub">${esc(sub)}</span></span></span>${btns}</div>`;
}

function frDraw() {
  const reqs = frRowsNow.filter((r) => r.fstate === 'incoming');
  const rest = frRowsNow.filter((r) => r.fstate !== 'incoming');
  const rq = $('frReqs');
  const rqT = $('frReqT');
  if (rq) {
    rq.hidden = !reqs.length;
    rq.innerHTML = reqs.map((r) => frRowHTML(r, true)).join('');
    bindPlayerRows(rq);
  }
  if (rqT) rqT.hidden = !reqs.length;
  const list = $('frList');
  if (list) {
    list.innerHTML = rest.length ? rest.map((r) => frRowHTML(r, false)).join('')
      : `<p class="sub soc-empty">${esc(__t('Henüz arkadaşın yok. Kodunu paylaş ya da arkadaşının kodunu yaz.'))}</p>`;
    bindPlayerRows(list);
  }
}

let frLoadSeq = 0;
async function renderFr() {
  if (!isShown('frPanel')) return;
  if (!socGate('frOut', 'frOutText', 'frSignIn', 'Arkadaş eklemek ve skorlarını görmek için Google ile giriş yap.')) {
    const inn = $('frIn');
    if (inn) inn.hidden = true;
    return;
  }
  const inn = $('frIn');
  if (inn) inn.hidden = false;
  const me = Bridge.me;
  const code = me && frCodeOk(me.code) ? me.code : '';
  const ce = $('frCode');
  if (ce) ce.textContent = code || '······';
  const sh = $('frShare');
  if (sh) sh.hidden = !code;
  frDraw();
  const seq = ++frLoadSeq;
  try {
    const rows = await Bridge.friends();
    if (seq !== frLoadSeq || !isShown('frPanel')) return;
    frRowsNow = rows;
    frDraw();
  } catch (e) {
    if (seq === frLoadSeq) socStat('frStat', __t('Arkadaşlar yüklenemedi. İnternet bağlantını kontrol et.'));
  }
}

let frAdding = false;
async function frAdd() {
  const inp = $('frInput');
  if (!inp || frAdding || !socSigned()) return;
  if (inp.value.trim().length < 4) {
    socStat('frStat', __t('Arkadaşının 6 haneli kodunu yaz.'));
    socSfx('blocked');
    return;
  }
  frAdding = true;
  socStat('frStat', __t('Gönderiliyor…'));
  try {
    const word = await Bridge.addFriend(inp.value);
    const good = word === 'sent' || word === 'accepted';
    socStat('frStat', frAddText(word, false), good);
    if (good) {
      inp.value = '';
      socSfx('ui');
    } else socSfx('blocked');
    renderFr();
  } catch (e) {
    socStat('frStat', __t('Gönderilemedi. İnternet bağlantını kontrol et.'));
  } finally {
    frAdding = false;
  }
}

async function frRowAct(btn) {
  const row = btn.closest('[data-fid]');
  const r = row && frRowsNow.find((x) => x.fid === row.dataset.fid);
  if (!r) return;
  const act = btn.dataset.fr;
  if (act === 'rm' && !FR_ARMED.has(r.fid)) {
    FR_ARMED.add(r.fid);
    btn.classList.add('confirm');
    btn.textContent = __t('Emin misin?');
    return;
  }
  btn.disabled = true;
  try {
    if (act === 'yes') {
      await Bridge.respond(r.fid, true);
      socStat('frStat', __t('Arkadaş eklendi.'), true);
      socSfx('ui');
    } else if (act === 'no') await Bridge.respond(r.fid, false);
    else {
      FR_ARMED.delete(r.fid);
      await Bridge.removeFriend(r.fid);
    }
  } catch (e) {
    socStat('frStat', __t('İşlem yapılamadı. İnternet bağlantını kontrol et.'));
  }
  renderFr();
}

function frShare() {
  const me = socSigned() ? Bridge.me : null;
  const code = me && frCodeOk(me.code) ? me.code : '';
  if (!code) return;
  const copied = () => socStat('frStat', __t('Kod kopyalandı.'), true);
  const failed = () => socStat('frStat', __t('Kodun: ') + code);
  const copy = () => {
    try {
      if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
        navigator.clipboard.writeText(code).then(copied, failed);
        return;
      }
    } catch (e) { /* below */ }
    failed();
  };
  try {
    if (typeof navigator.share === 'function') {
      // A cancelled share ends here; only a share sheet that cannot open falls back to copying.
      Promise.resolve(navigator.share({ text: __t("ZÜVRA'da arkadaşım ol! Kodum: {0}", [code]) })).catch((e) => {
        if (!e || e.name !== 'AbortError') copy();
      });
      return;
    }
  } catch (e) { /* copy instead */ }
  copy();
}

// Every element carrying a code, a name and an avatar opens that player's card (click, Enter or
// Space), except presses on a button inside it.
function bindPlayerRows(root) {
  if (!root || !root.querySelectorAll) return;
  for (const el of root.querySelectorAll('[data-code][data-name][data-av]')) {
    if (el.dataset.plBound || !frCodeOk(el.dataset.code)) continue;
    el.dataset.plBound = '1';
    el.tabIndex = 0;
    el.setAttribute('role', 'button');
    el.classList.add('soc-link');
    const openIt = () => openPlayer(el.dataset.code, { name: el.dataset.name, av: el.dataset.av });
    el.addEventListener('click', (e) => {
      if (e.target && e.target.closest && e.target.closest('button') && e.target.closest('button') !== el) return;
      openIt();
    });
    el.addEventListener('keydown', (e) => {
      if (e.target !== el || (e.key !== 'Enter' && e.key !== ' ')) return;
      e.preventDefault();
      openIt();
    });
  }
}

// A leaderboard row opens its player's card.
lbLinksAdd({ player: openPlayer });

function openPlayer(code, first) {
  const seq = ++frCardSeq;
  frCardNow = null;
  const f = first && typeof first === 'object' ? first : {};
  const pic = $('plPic');
  if (pic) pic.innerHTML = socPic('', f.av, 96);
  const nm = $('plName');
  if (nm) nm.textContent = typeof f.name === 'string' && f.name ? f.name : __t('Oyuncu');
  for (const id of ['plBadge', 'plTitle', 'plCode', 'plMsg', 'plRoad']) {
    const e = $(id);
    if (e) e.textContent = '';
  }
  const tt = $('plTitle');
  if (tt) tt.hidden = true;
  const add = $('plAdd');
  if (add) add.hidden = true;
  const tr = $('plTro');
  if (tr) tr.textContent = '–';
  const bar = $('plBar');
  if (bar) bar.style.transform = 'scaleX(0)';
  const more = $('plMore');
  if (more) more.hidden = true;
  socStat('plStat', __t('Yükleniyor…'));
  if (typeof go === 'function' && typeof curLayer === 'function' && curLayer() !== 'playerPage') go('playerPage');
  const scr = $('playerPage');
  if (scr) scr.scrollTop = 0;
  if (!socOnline() || typeof Bridge.playerCard !== 'function') {
    socStat('plStat', __t('Çevrim içi özellikler bu sürümde ayarlanmadı.'));
    return;
  }
  Bridge.playerCard(frNormCode(code)).then((c) => {
    if (seq !== frCardSeq || !isShown('playerPage')) return;
    if (!c) throw new Error('not_found');
    frCardNow = c;
    renderPlayer(c);
  }).catch((e) => {
    if (seq !== frCardSeq || !isShown('playerPage')) return;
    const m = String(e && e.message || '');
    let text = __t('Profil yüklenemedi. İnternet bağlantını kontrol et.');
    if (m.indexOf('not_found') >= 0) text = __t('Bu oyuncu bulunamadı.');
    else if (socMissing(e)) text = __t('Oyuncu profilleri yakında açılacak.');
    socStat('plStat', text);
  });
}

function closePlayer() {
  frCardSeq++; // a pending answer is out of date now
  if (typeof back === 'function') back();
}

function frStatRow(label, value, sub) {
  return `<div class="row"><div class="rt"><span class="lbl">${esc(label)}</span>${sub ? `<span class="sub">${esc(sub)}</span>` : ''}</div><span class="meta">${esc(value)}</span></div>`;
}

function frHm(sec) {
  try {
    if (typeof hm === 'function') return String(hm(sec));
  } catch (e) { console.error('frHm failed:', e); /* below */ }
  const s = Math.round(sec);
  if (s >= 3600) return __t('{0} sa {1} dk', [Math.floor(s / 3600), Math.floor((s % 3600) / 60)]);
  return __t('{0} dk {1} sn', [Math.floor(s / 60), s % 60]);
}

function frSigned(n) {
  try {
    if (typeof progSigned === 'function') return String(progSigned(n));
  } catch (e) { console.error('frSigned failed:', e); /* below */ }
  return (n > 0 ? '+' : '') + i18nFinite(n);
}

function frTitle(id) {
  if (!/^title_\d+$/.test(id)) return '';
  try {
    return String(troTitleName(id) || '');
  } catch (e) { console.error('frTitle failed:', e); /* no title */ }
  return '';
}

function renderPlayer(c) {
  const eqp = c.equip;
  const framed = eqp.frame && eqp.frame !== 'off';
  const pic = $('plPic');
  if (pic) {
    pic.innerHTML = socPic(c.photo, c.avatar, 96);
    pic.classList.toggle('framed', !!framed);
  }
  const nm = $('plName');
  if (nm) nm.textContent = c.name || __t('Oyuncu');
  const bd = $('plBadge');
  if (bd) {
    let h = '';
    try {
      if (eqp.badge && eqp.badge !== 'off' && eqp.badge.startsWith('badge_') && typeof badgeHTML === 'function') h = String(badgeHTML(eqp.badge) || '');
    } catch (e) { h = ''; }
    bd.innerHTML = h;
  }
  const tt = $('plTitle');
  if (tt) {
    tt.textContent = frTitle(eqp.title);
    tt.hidden = !tt.textContent;
  }
  const parts = [];
  if (c.code) parts.push(`${__t('Arkadaş kodu')}: ${c.code}`);
  const ago = agoText(c.last);
  if (ago) parts.push(__t('Son oyun: {0}', [ago]));
  const cl = $('plCode');
  if (cl) cl.textContent = parts.join(' · ');
  const add = $('plAdd');
  if (add) {
    add.hidden = !(socSigned() && !c.me && !c.friend && c.code);
    add.disabled = false;
    add.textContent = __t('Arkadaş ekle');
  }
  const msg = { friend: 'Arkadaşın', outgoing: 'Arkadaşlık isteği gönderildi', incoming: 'Sana arkadaşlık isteği gönderdi' };
  const me = $('plMsg');
  if (me) me.textContent = c.me ? __t('Bu sensin.') : (c.friend ? __t(msg[c.friend]) : '');
  const tr = $('plTro');
  if (tr) tr.textContent = i18nFinite(c.trophies);
  const bar = $('plBar');
  if (bar) bar.style.transform = `scaleX(${frBarPct(c.trophies) / 100})`;
  const road = $('plRoad');
  if (road) road.textContent = i18nCount(c.unlocked, 'Kupa Yolu: {0} ödül açıldı', [i18nFinite(c.unlocked)]);
  const L = c.life;
  const achN = typeof ACH !== 'undefined' && Array.isArray(ACH) ? ACH.length : (typeof ACH_DEFS !== 'undefined' && Array.isArray(ACH_DEFS) ? ACH_DEFS.length : 0);
  const best = (a, b) => __t('En iyi: {0}', [i18nFinite(Math.max(a, b))]);
  let h = `<h3 class="sec-t">${esc(__t('Genel'))}</h3><div class="group">`
    + frStatRow(__t('Toplam oyun'), i18nFinite(L.rounds))
    + frStatRow(__t('En yüksek skor'), i18nFinite(c.best))
    + frStatRow(__t('Toplam aktif süre'), frHm(L.activeTotal))
    + frStatRow(__t('En uzun tur'), i18nCount(L.longest, '{0} hamle', [i18nFinite(L.longest)]))
    + frStatRow(__t('En yüksek kombo'), `x${i18nFinite(L.bestCombo)}`)
    + frStatRow(__t('Kırılan taş'), i18nFinite(L.stonesTotal))
    + `</div><h3 class="sec-t">${esc(__t('Seriler'))}</h3><div class="group">`
    + frStatRow(__t('Giriş serisi'), __t('{0} gün', [i18nFinite(c.login.streak)]), best(c.login.best, c.login.streak))
    + frStatRow(__t('Başarı serisi'), i18nCount(c.win.cur, '{0} maç', [i18nFinite(c.win.cur)]), best(c.win.best, c.win.cur))
    + frStatRow(__t('Görev serisi'), __t('{0} gün', [i18nFinite(c.daily.streak)]), best(c.daily.best, c.daily.streak))
    + frStatRow(__t('Başarılı maç'), i18nFinite(c.win.wins), __t('1.000 puan ve üstü'))
    + `</div><h3 class="sec-t">${esc(__t('Koleksiyon'))}</h3><div class="group">`
    + frStatRow(__t('Başarımlar'), `${i18nFinite(achN ? Math.min(L.ach, achN) : L.ach)} / ${i18nFinite(achN)}`)
    + frStatRow(__t('Açılan ödül'), i18nFinite(c.unlocked))
    + `</div><h3 class="sec-t">${esc(__t('Son maçlar'))}</h3><div class="group">`;
  if (c.hist.length) {
    for (const m of c.hist) {
      h += `<div class="row"><span class="lbl">${esc(__t('Skor'))}</span><span class="meta">${esc(i18nFinite(m.score))}</span>`
        + `<span class="meta ${m.net >= 0 ? 'ok' : 'err'}">${esc(`${frSigned(m.net)} ${i18nCount(Math.abs(m.net), 'kupa')}`)}</span></div>`;
    }
  } else h += `<p class="sub soc-empty">${esc(__t('Henüz biten maç yok'))}</p>`;
  h += '</div>';
  const more = $('plMore');
  if (more) {
    more.innerHTML = h;
    more.hidden = false;
  }
  socStat('plStat', '');
}

async function plAdd() {
  const c = frCardNow;
  const b = $('plAdd');
  if (!c || !b || !socSigned()) return;
  const seq = frCardSeq;
  b.disabled = true;
  b.textContent = __t('Gönderiliyor…');
  try {
    const word = await Bridge.addFriend(c.code);
    if (seq !== frCardSeq) return;
    socStat('plStat', frAddText(word, true), word === 'sent' || word === 'accepted');
    b.textContent = __t('Arkadaş ekle');
    b.disabled = false;
    if (['sent', 'accepted', 'already', 'pending'].includes(word)) b.hidden = true;
  } catch (e) {
    if (seq !== frCardSeq) return;
    socStat('plStat', __t('Gönderilemedi. İnternet bağlantını kontrol et.'));
    b.textContent = __t('Arkadaş ekle');
    b.disabled = false;
  }
}

onBoot(6, () => {
  socWire('frClose', closeFr);
  socWire('frSignIn', socSignIn);
  socWire('frAdd', frAdd);
  socWire('frShare', frShare);
  socWire('frInput', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      frAdd();
    }
  }, 'keydown');
  for (const id of ['frReqs', 'frList']) {
    socWire(id, (e) => {
      const b = e.target && e.target.closest ? e.target.closest('button[data-fr]') : null;
      if (b && !b.disabled) frRowAct(b);
    });
  }
  socWire('plClose', closePlayer);
  socWire('plAdd', plAdd);
  try {
    if (socOnline() && typeof Bridge.on === 'function') Bridge.on(() => { if (isShown('frPanel')) renderFr(); });
  } catch (e) { console.error('social/friends failed:', e); /* no account changes to follow */ }
});
