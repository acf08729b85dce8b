// The leaderboard screen and the result line under a finished round. Server rows arrive coerced
// (lbRow); names reach the markup escaped, pictures only through the picture helpers.

const LB_UNIT = { trophies: 'kupa', week: 'puan', daily: 'puan', friends: 'kupa', puzzle: 'yıldız' };
const LB_LABEL = { trophies: 'Kupa', week: 'Hafta', daily: 'Bugün', friends: 'Arkadaşlar', puzzle: 'Bulmaca' };
const LB_EMPTY = {
  puzzle: 'Henüz bulmaca yıldızı toplayan yok. Bulmaca bölümlerini çöz, ilk sen ol!',
  daily: 'Bugün günün turunu henüz kimse oynamadı. İlk sen ol!',
  week: 'Bu hafta henüz skor yok. İlk sen ol!',
  friends: 'Henüz arkadaşın yok. Arkadaşlar bölümünden kodla ekle.',
  trophies: 'Henüz kimse yok.',
};
const LB_HEAD = {
  puzzle: 'Bulmaca bölümlerinde toplanan yıldızlar (60 bölüm, en çok 180).',
  daily: 'Günün turunda bugünün en yüksek skorları. Herkes aynı başlangıçla oynar.',
  week: 'Bu haftanın en yüksek skorları. Her pazartesi sıfırlanır.',
  friends: 'Sen ve arkadaşların, kupaya göre.',
  trophies: 'Bütün oyuncular, kupaya göre.',
};
let lbKind = 'trophies';
let lbSeq = 0;

// Fractions as they come, NaN as 0. The profile list writes its counts the same way.
function lbNum(n) {
  return i18nNum(Number(n) || 0);
}

function lbOpenShown() {
  return isShown('lbPanel');
}

function lbSignInButton() {
  return `<button type="button" class="btn wide lbsign" id="lbSignIn">${esc(__t('Google ile giriş yap'))}</button>`;
}

function lbRowHTML(r, unit) {
  const act = typeof Profiles !== 'undefined' && Profiles ? Profiles.active() : null;
  const pic = r.me ? meHTML(act, 32) : otherAv(r.pthumb, r.pavatar, 32);
  const card = /^[A-Z0-9]{4,12}$/.test(r.pcode);
  const attrs = card ? ` role="button" tabindex="0" data-code="${esc(r.pcode)}" data-name="${esc(r.pname)}" data-av="${r.pavatar}"` : '';
  return `<div class="lbrow${r.me ? ' me' : ''}${card ? ' card' : ''}"${attrs}>`
    + `<span class="lbpos">${lbNum(r.pos)}</span>${pic}`
    + `<span class="lbname">${esc(r.pname)}${r.me ? ` <small>${esc(__t('sen'))}</small>` : ''}</span>`
    + `<span class="lbval">${esc(lbNum(r.pvalue))} <small>${esc(i18nCount(r.pvalue, unit))}</small></span></div>`;
}

function lbRowsHTML(rows, unit) {
  let html = '';
  let prev = null;
  for (const r of rows) {
    if (prev !== null && r.pos > prev + 1) html += '<div class="lbgap" aria-hidden="true">···</div>';
    html += lbRowHTML(r, unit);
    prev = r.pos;
  }
  return html;
}

function lbMarks() {
  document.querySelectorAll('#lbTabs [data-lb]').forEach((b) => {
    const on = b.dataset.lb === lbKind;
    b.classList.toggle('on', on);
    b.setAttribute('aria-pressed', on ? 'true' : 'false');
  });
}

function lbBuild() {
  const body = document.querySelector('#lbPanel .scr-b');
  if (!body || body.dataset.built === '1') return;
  body.dataset.built = '1';
  let segs = '';
  for (const k of LB_KINDS) segs += `<button type="button" data-lb="${k}" aria-pressed="false">${esc(__t(LB_LABEL[k]))}</button>`;
  body.innerHTML = `<div class="seg road-tabs" id="lbTop"><button type="button" data-top="road" aria-pressed="false">${esc(__t('Kupa Yolu'))}</button>`
    + `<button type="button" class="on" aria-pressed="true">${esc(__t('Genel Sıralama'))}</button></div>`
    + `<div class="seg lbtabs" id="lbTabs" role="group">${segs}</div>`
    + '<div class="lbbody" id="lbList"></div>';
  body.addEventListener('click', lbClick);
  body.addEventListener('keydown', (ev) => {
    if (ev.key !== 'Enter' && ev.key !== ' ') return;
    const row = ev.target && ev.target.closest ? ev.target.closest('.lbrow.card') : null;
    if (!row) return;
    ev.preventDefault();
    lbCard(row);
  });
}

// The screens the leaderboard opens are folders above it: the trophy road (progression) and a
// player's card (social) tell it how they open as their files load (lbLinksAdd).
const LB_LINKS = { road: null, player: null };

function lbLinksAdd(links) {
  Object.assign(LB_LINKS, links);
}

function lbCard(row) {
  callOut(LB_LINKS.player, row.dataset.code, { name: row.dataset.name || '', av: Number(row.dataset.av) || 0 });
}

function lbClick(ev) {
  const t = ev.target && ev.target.closest ? ev.target : null;
  if (!t) return;
  const seg = t.closest('[data-lb]');
  if (seg) {
    if (seg.dataset.lb === lbKind) return;
    lbKind = seg.dataset.lb;
    renderLb();
    return;
  }
  if (t.closest('[data-top="road"]')) {
    const open = () => callOut(LB_LINKS.road);
    if (typeof keepHistory === 'function') keepHistory(open);
    else open();
    return;
  }
  if (t.closest('#lbSignIn')) {
    if (Bridge) Bridge.signIn();
    return;
  }
  const row = t.closest('.lbrow.card');
  if (row) lbCard(row);
}

function openLb() {
  lbBuild();
  if (typeof go === 'function') go('lbPanel');
  renderLb();
}

function renderLb() {
  const list = $('lbList');
  if (!list) return;
  lbMarks();
  const seq = ++lbSeq;
  const kind = lbKind;
  const br = typeof Bridge !== 'undefined' ? Bridge : null;
  if (!br || !br.enabled) {
    list.innerHTML = `<p class="sub lbmsg">${esc(__t('Çevrim içi özellikler bu sürümde ayarlanmadı.'))}</p>`;
    return;
  }
  if (kind === 'friends' && !br.signed) {
    list.innerHTML = `<p class="sub lbmsg">${esc(__t('Arkadaş sıralaması için Google ile giriş yap.'))}</p>${lbSignInButton()}`;
    return;
  }
  list.innerHTML = `<p class="sub lbmsg">${esc(__t('Yükleniyor…'))}</p>`;
  br.board(kind).then((rows) => {
    if (seq !== lbSeq) return;
    if (!rows.length) {
      list.innerHTML = `<p class="sub lbmsg">${esc(__t(LB_EMPTY[kind]))}</p>${br.signed ? '' : lbSignInButton()}`;
      return;
    }
    const head = __t(LB_HEAD[kind]) + (br.signed ? '' : __t(' Sen de katılmak için giriş yap.'));
    list.innerHTML = `<p class="sub lbhead">${esc(head)}</p><div class="group lblist">${lbRowsHTML(rows, LB_UNIT[kind])}</div>`
      + (br.signed ? '' : lbSignInButton());
  }, (e) => {
    if (seq !== lbSeq) return;
    const soon = kind === 'puzzle' && /zuvra_puz_board|404|not find|does not exist/i.test(`${e && e.message} ${e && e.status}`);
    list.innerHTML = `<p class="sub lbmsg">${esc(__t(soon ? 'Bulmaca sıralaması yakında açılacak.' : 'Sıralama yüklenemedi. İnternet bağlantını kontrol et.'))}</p>`;
  });
}

// ---- the result line ----

// shown(): whether the round's result still shows (the round tells); without it, it does.
function cloudResult(entry, shown) {
  const el = $('cloudNote');
  if (!el) return;
  el.hidden = true;
  el.textContent = '';
  const br = typeof Bridge !== 'undefined' ? Bridge : null;
  if (!entry || !br || !br.enabled) return;
  el.hidden = false;
  if (!br.signed) {
    el.textContent = __t('Google ile giriş yaparsan skorların sıralamaya girer.');
    return;
  }
  el.textContent = __t('Sonuç sunucuya gönderiliyor…');
  // What became of a result that did not go: kept in the device's queue, held only while the
  // game stays open (the device would not keep it), or refused by the server.
  const offline = () => {
    const where = qWaiting(entry);
    if (where === 'queue') el.textContent = __t('İnternet yok: sonuç kaydedildi, bağlanınca gönderilecek.');
    else if (where === 'held') el.textContent = __t('İnternet yok ve cihazda yer kalmadı: sonuç, oyun açık kaldıkça bağlanınca gönderilecek.');
    else el.textContent = __t('Sonuç sunucuya gönderilemedi.');
  };
  const still = () => typeof shown !== 'function' || !!shown();
  Promise.resolve(br.submitMatch(entry)).then((a) => {
    if (!still()) return;
    if (!a || a.id !== entry.id) {
      offline();
      return;
    }
    const n = (v) => esc(lbNum(Math.trunc(cloudNum(v)) || 0));
    let html;
    if (entry.kind === 'daily') {
      html = __t('Günün turunda sıran <b>#{0}</b> (bugünkü en iyin {1})', [n(a.day_rank), n(a.day_best)]);
    } else {
      html = __t('Kupa sıran <b>#{0}</b>', [n(a.trophy_rank)]);
      if (cloudNum(a.week_rank) > 0) html += __t(' · Bu hafta <b>#{0}</b> (en iyi {1})', [n(a.week_rank), n(a.week_best)]);
    }
    el.innerHTML = html;
  }, () => {
    if (still()) offline();
  });
}

bridgePart('leaderboard', (br) => ({
  start: () => br.api.on(() => {
    if (lbOpenShown()) renderLb();
  }),
}));

onBoot(3, () => {
  const b = $('lbBtn');
  if (b) b.addEventListener('click', () => openLb());
});
