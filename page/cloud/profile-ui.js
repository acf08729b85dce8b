// The profile form (first profile, new profile, edit) and the profiles screen, with the square
// photo of a profile and its public thumbnail. Names and every other text reach markup escaped;
// pictures only through the picture helpers.

const PF_PHOTO_PX = 160;
const PF_THUMB_PX = 48;
const PF_THUMB_MAX = 12000;
const PF_FILE_MAX = 60000000;
let pfSt = { mode: 'new', id: '', av: 0, photo: '', pub: false, busy: false };
let profDelArm = '';

// Sounds as the account screen has them (account.js, loaded before).
const pfSound = acctSound;

function pfSigned() {
  return typeof Bridge !== 'undefined' && !!Bridge && !!Bridge.signed;
}

function pfTouch() {
  try {
    if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.touch === 'function') Bridge.touch();
  } catch (e) { /* the next change stamps it */ }
}

// Decodes a picture file: the bitmap path (orientation honoured), else an image element.
async function pfDecode(file) {
  if (typeof createImageBitmap === 'function') {
    try {
      return await createImageBitmap(file, { imageOrientation: 'from-image' });
    } catch (e) { /* try the image element */ }
  }
  const url = URL.createObjectURL(file);
  try {
    const img = new Image();
    img.decoding = 'async';
    await new Promise((ok, fail) => {
      img.onload = ok;
      img.onerror = () => fail(new Error('decode'));
      img.src = url;
    });
    return img;
  } finally {
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
}

function pfSize(img) {
  return { w: img.naturalWidth || img.width || 0, h: img.naturalHeight || img.height || 0 };
}

function pfCanvas(w, h) {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  const g = c.getContext('2d');
  g.imageSmoothingEnabled = true;
  g.imageSmoothingQuality = 'high';
  return { c, g };
}

// A square JPEG of `px` from the centred square of an image.
function pfSquare(img, px, q) {
  const { w, h } = pfSize(img);
  if (!w || !h) throw new Error('empty');
  const side = Math.min(w, h);
  const { c, g } = pfCanvas(px, px);
  g.drawImage(img, (w - side) / 2, (h - side) / 2, side, side, 0, 0, px, px);
  return c.toDataURL('image/jpeg', q);
}

// The largest side at most `max` px, JPEG at falling quality until it passes okBg.
async function fitPhoto(file, max) {
  const img = await pfDecode(file);
  const { w, h } = pfSize(img);
  if (!w || !h) throw new Error('empty');
  const k = Math.min(1, Number(max) / Math.max(w, h));
  const { c, g } = pfCanvas(Math.max(1, Math.round(w * k)), Math.max(1, Math.round(h * k)));
  g.drawImage(img, 0, 0, c.width, c.height);
  for (const q of [0.8, 0.7, 0.6, 0.5]) {
    const url = c.toDataURL('image/jpeg', q);
    if (okBg(url)) return url;
  }
  throw new Error('big');
}

async function squarePhoto(file) {
  if (!file) return;
  const type = String(file.type || '');
  if (type && !/^image\//.test(type) && type.indexOf('octet-stream') < 0) {
    pfMsg(__t('Bu dosya bir resim değil.'));
    return;
  }
  if (file.size > PF_FILE_MAX) {
    pfMsg(__t('Resim çok büyük (en fazla 60 MB).'));
    return;
  }
  pfMsg(__t('Fotoğraf hazırlanıyor…'), true);
  let url = '';
  try {
    const img = await pfDecode(file);
    url = pfSquare(img, PF_PHOTO_PX, 0.82);
    if (!okPhoto(url)) url = '';
  } catch (e) {
    url = '';
  }
  if (!url) {
    pfMsg(/hei[cf]/i.test(`${type} ${file.name || ''}`)
      ? __t('Bu fotoğraf HEIC biçiminde ve bu tarayıcı açamıyor. Oyunun Android uygulamasında seç ya da JPG olarak kaydedip dene.')
      : __t('Bu resim açılamadı. Başka bir fotoğraf dene (JPG ya da PNG).'));
    return;
  }
  pfSt.photo = url;
  pfSt.pub = true;
  pfMsg('');
  pfDraw();
}

async function pfThumb(photo) {
  const img = new Image();
  await new Promise((ok, fail) => {
    img.onload = ok;
    img.onerror = () => fail(new Error('decode'));
    img.src = photo;
  });
  return pfSquare(img, PF_THUMB_PX, 0.72);
}

// The active profile's photo as progress keys: the photo, its public mark and, while public, the
// small thumbnail other players see.
async function syncPhoto() {
  const p = Profiles.active();
  if (p && okPhoto(p.photo)) {
    store.set('zuvra.photo', p.photo);
    store.set('zuvra.photoPub', p.photoPub ? '1' : '0');
    let thumb = '';
    if (p.photoPub) {
      try {
        thumb = await pfThumb(p.photo);
      } catch (e) {
        thumb = '';
      }
    }
    if (thumb && okPhoto(thumb) && thumb.length < PF_THUMB_MAX) store.set('zuvra.photoThumb', thumb);
    else store.remove('zuvra.photoThumb');
  } else {
    for (const k of ['zuvra.photo', 'zuvra.photoPub', 'zuvra.photoThumb']) store.remove(k);
  }
}

function pfMsg(text, ok) {
  const e = $('pfErr');
  if (!e) return;
  e.textContent = text || '';
  e.classList.toggle('ok', !!ok);
}

const PF_TITLES = { first: 'Profilini oluştur', edit: 'Profili düzenle', new: 'Yeni profil' };
const PF_SUBS = {
  first: 'Rekorların, kupaların ve ödüllerin bu profilde saklanır.',
  new: 'Yeni profil sıfırdan başlar. Diğer profiller olduğu gibi kalır.',
};

// Built at the form's first opening, not at start-up: a returning player may never open it.
function pfBuild() {
  const body = document.querySelector('#profileForm .scr-b');
  if (!body || body.dataset.built === '1') return;
  body.dataset.built = '1';
  body.classList.add('pfb-body');
  let avs = '';
  for (let i = 0; i < 8; i++) {
    avs += `<button type="button" class="pfav" data-av="${i}" aria-label="${esc(__t('Avatar'))} ${i + 1}" aria-pressed="false">${avatarHTML(i, 44)}</button>`;
  }
  body.innerHTML = `<p class="sub pfsub" id="pfSub"></p>`
    + '<div class="group pfcard">'
    + '<div class="pfhead"><span class="pfpic" id="pfPic"></span><div class="pfbtns">'
    + `<button type="button" class="pfb" id="pfPick">${esc(__t('Fotoğraf seç'))}</button>`
    + `<button type="button" class="pfb del" id="pfDrop" hidden>${esc(__t('Fotoğrafı kaldır'))}</button>`
    + '<input type="file" id="pfFile" accept="image/*" hidden></div></div>'
    + `<div class="row" id="pfPubRow" hidden><button type="button" class="tog" id="pfPub" aria-pressed="false"><span class="lbl">${esc(__t('Fotoğrafım diğer oyunculara görünsün'))}</span><i></i></button></div>`
    + '<p class="sub" id="pfNote"></p>'
    + `<div class="pfavs" id="pfAvs" role="group">${avs}</div>`
    + '</div>'
    + `<label class="row rowcol pfname"><span class="lbl">${esc(__t('Oyuncu adı'))}</span><input id="pfName" type="text" maxlength="16" autocomplete="nickname" spellcheck="false" placeholder="${esc(__t('Adın'))}"></label>`
    + '<p class="pferr" id="pfErr" role="alert"></p>'
    + '<button type="button" class="btn primary big wide" id="pfSave"></button>'
    + `<button type="button" class="btn wide" id="pfCancel" hidden>${esc(__t('Vazgeç'))}</button>`;
  $('pfPick').addEventListener('click', () => $('pfFile').click());
  $('pfFile').addEventListener('change', (ev) => {
    const f = ev.target.files && ev.target.files[0];
    ev.target.value = '';
    squarePhoto(f);
  });
  $('pfDrop').addEventListener('click', () => {
    pfSt.photo = '';
    pfSt.pub = false;
    pfMsg('');
    pfDraw();
  });
  $('pfPub').addEventListener('click', () => {
    pfSt.pub = !pfSt.pub;
    pfDraw();
  });
  $('pfAvs').addEventListener('click', (ev) => {
    const b = ev.target && ev.target.closest ? ev.target.closest('[data-av]') : null;
    if (!b) return;
    pfSt.av = Number(b.dataset.av) || 0;
    pfSound('tap');
    pfDraw();
  });
  const name = $('pfName');
  name.addEventListener('input', () => pfMsg(''));
  name.addEventListener('keydown', (ev) => {
    if (ev.key === 'Enter') {
      ev.preventDefault();
      pfSave();
    }
  });
  $('pfSave').addEventListener('click', () => pfSave());
  $('pfCancel').addEventListener('click', () => {
    pfSound('close');
    callOut('back');
    renderProfiles();
  });
  // The header's back arrow is the form's cancel, except in the first form.
  const hdr = document.querySelector('#profileForm .scr-h .back');
  if (hdr) {
    hdr.addEventListener('click', (ev) => {
      ev.stopImmediatePropagation();
      ev.preventDefault();
      if (pfSt.mode !== 'first') $('pfCancel').click();
    }, true);
  }
}

function pfDraw() {
  const photo = okPhoto(pfSt.photo) ? pfSt.photo : '';
  const pic = $('pfPic');
  if (pic) pic.innerHTML = photo ? photoHTML(photo, 64) : avatarHTML(pfSt.av, 64);
  const pick = $('pfPick');
  if (pick) pick.textContent = __t(photo ? 'Fotoğrafı değiştir' : 'Fotoğraf seç');
  const drop = $('pfDrop');
  if (drop) drop.hidden = !photo;
  const row = $('pfPubRow');
  if (row) row.hidden = !photo;
  const tog = $('pfPub');
  if (tog) tog.setAttribute('aria-pressed', photo && pfSt.pub ? 'true' : 'false');
  const note = $('pfNote');
  if (note) {
    note.textContent = __t(!photo
      ? 'Fotoğrafın bu cihazda ve giriş yaptıysan kendi bulut kaydında saklanır.'
      : pfSt.pub ? 'Giriş yaptıysan diğer oyuncular fotoğrafını sıralamada ve profilinde görür.'
        : 'Fotoğrafın yalnızca sende kalır; diğer oyuncular avatarını görür.');
  }
  const avs = $('pfAvs');
  if (avs) {
    avs.classList.toggle('dim', !!photo);
    avs.querySelectorAll('[data-av]').forEach((b) => {
      const on = Number(b.dataset.av) === pfSt.av;
      b.classList.toggle('on', on);
      b.setAttribute('aria-pressed', on ? 'true' : 'false');
    });
  }
}

function openProfileForm(mode = 'new', id) {
  pfBuild();
  const m = Object.prototype.hasOwnProperty.call(PF_TITLES, mode) ? mode : 'new';
  const p = m === 'edit' ? Profiles.list.find((x) => x.id === (id || Profiles.activeId)) : null;
  if (m === 'edit' && !p) return;
  pfSt = {
    mode: m,
    id: p ? p.id : '',
    av: p ? p.av : Math.floor(Math.random() * 8),
    photo: p && okPhoto(p.photo) ? p.photo : '',
    pub: !!(p && p.photoPub),
    busy: false,
  };
  const h = document.querySelector('#profileForm .scr-h h2');
  if (h) h.textContent = __t(PF_TITLES[m]);
  const back = document.querySelector('#profileForm .scr-h .back');
  if (back) back.hidden = m === 'first';
  const sub = $('pfSub');
  if (sub) {
    sub.hidden = !PF_SUBS[m];
    sub.textContent = PF_SUBS[m] ? __t(PF_SUBS[m]) : '';
  }
  $('pfName').value = p ? p.name : '';
  $('pfSave').textContent = __t(m === 'edit' ? 'Kaydet' : 'Oluştur');
  $('pfCancel').hidden = m === 'first';
  pfMsg('');
  pfDraw();
  if (m === 'first') callOut('resetNav', 'profileForm');
  else callOut('go', 'profileForm');
  setTimeout(() => {
    const n = $('pfName');
    if (n && !$('profileForm').hidden) n.focus();
  }, 50);
}

function pfPlayedBefore() {
  const l = store.json('zuvra.life');
  return !!l && Number(l.rounds) > 0;
}

async function pfSave() {
  if (pfSt.busy) return;
  const name = $('pfName').value;
  const err = Profiles.check(name, pfSt.mode === 'edit' ? pfSt.id : undefined);
  if (err) {
    pfMsg(err);
    pfSound('blocked');
    return;
  }
  const photo = okPhoto(pfSt.photo) ? pfSt.photo : '';
  if (pfSt.mode === 'first') {
    const p = Profiles.createFirst(name, pfSt.av, photo);
    if (!p) return;
    Profiles.setPub(p.id, pfSt.pub);
    pfSt.busy = true;
    await syncPhoto();
    pfSt.busy = false;
    callOut('updateHUD');
    if (store.get('zuvra.tutDone') !== '1' && !pfPlayedBefore()) emit('welcome');
    else callOut(goMenu);
    emit('profile');
    // A profile the device refused plays this visit and is gone at the next: the welcome says so.
    if (store.kept(Profiles.kept, __t('Hoş geldin, {0}. Bu cihaz profilini kaydedemedi: oyunu kapatınca adın ve ilerlemen silinir.', [p.name]))) {
      note(__t('Hoş geldin, {0}', [p.name]));
    }
    return;
  }
  if (pfSt.mode === 'edit') {
    Profiles.update(pfSt.id, name, pfSt.av, photo);
    Profiles.setPub(pfSt.id, pfSt.pub);
    store.kept(Profiles.kept);
    if (pfSt.id === Profiles.activeId) {
      pfSt.busy = true;
      await syncPhoto();
      pfSt.busy = false;
    }
    pfTouch();
    callOut('back');
    renderProfiles();
    callOut('updateHUD');
    emit('profile');
    return;
  }
  callOut(profRound && profRound.keep);
  const p = Profiles.create(name, pfSt.av, photo);
  if (!p) {
    // The device would not set the active profile aside: it stays as it was.
    pfMsg(__t('Yeni profil açılamadı: bu cihaz kaydı kabul etmedi. Profilin olduğu gibi duruyor.'));
    store.kept(false);
    pfSound('blocked');
    return;
  }
  Profiles.setPub(p.id, pfSt.pub);
  pfSt.busy = true;
  await syncPhoto();
}

// ---- the profiles screen ----

// The round (a folder above) tells the profiles screen whether a round with a move is open and
// how it is kept before the profile changes (setProfileRound).
let profRound = null;

function setProfileRound(round) {
  profRound = round;
}

function profRoundOpen() {
  return !!profRound && !!profRound.open();
}

function profNote(text) {
  const n = $('profNote');
  if (!n) return;
  n.textContent = text || '';
  n.hidden = !text;
}

function renderProfiles() {
  const body = document.querySelector('#profilesPanel .scr-b');
  if (!body) return;
  const signed = pfSigned();
  const rows = Profiles.list.map((p) => ({ p, s: Profiles.stats(p.id) })).sort((a, b) => b.s.tro - a.s.tro);
  const act = Profiles.activeId;
  let html = '<div class="group proflist">';
  for (const { p, s } of rows) {
    const me = p.id === act;
    const id = esc(p.id);
    const name = esc(p.name) + (me ? esc(__t(' (sen)')) : '');
    const line = esc(i18nCount(s.rounds, 'Kupa {2} · Rekor {3} · {4} tur', ['', '', lbNum(s.tro), lbNum(s.best), lbNum(s.rounds)]));
    let btns;
    if (me) btns = `<button type="button" class="pfb" data-pedit="${id}">${esc(__t('Düzenle'))}</button>`;
    else {
      // "Geç" of the tours is Skip; this one is Switch, so it has a dictionary key of its own.
      const armed = profDelArm === p.id;
      btns = `<button type="button" class="pfb" data-pgo="${id}"${signed ? ' disabled' : ''}>${esc(__t('Geç{0}', ['']))}</button>`
        + `<button type="button" class="pfb del${armed ? ' confirm' : ''}" data-pdel="${id}">${esc(__t(armed ? 'Emin misin?' : 'Sil'))}</button>`;
    }
    html += `<div class="row profrow${me ? ' me' : ''}" data-pid="${id}">${meHTML(p, 40)}<div class="rt"><span class="lbl">${name}</span><span class="sub">${line}</span></div><div class="profbtns">${btns}</div></div>`;
  }
  html += '</div><p class="sub profnote" id="profNote" hidden></p>'
    + `<button type="button" class="btn primary wide" id="profNew">${esc(__t('Yeni profil'))}</button>`;
  body.innerHTML = html;
  if (signed) profNote(__t('Google ile giriş yapılıyken profil değiştirilemez. Önce çıkış yap.'));
  else if (profRoundOpen()) profNote(__t('Profil değiştirirsen devam eden tur bırakılmış sayılır.'));
}

function openProfiles() {
  profDelArm = '';
  renderProfiles();
  callOut('go', 'profilesPanel');
}

function profClick(ev) {
  const b = ev.target && ev.target.closest ? ev.target.closest('button') : null;
  if (!b || b.disabled) return;
  if (b.id === 'profNew') {
    if (pfSigned()) {
      profNote(__t('Google ile giriş yapılıyken yeni profil açılamaz. Önce çıkış yap.'));
      pfSound('blocked');
      return;
    }
    openProfileForm('new');
    return;
  }
  if (b.dataset.pedit) {
    openProfileForm('edit', b.dataset.pedit);
    return;
  }
  if (b.dataset.pgo) {
    if (pfSigned()) return;
    callOut(profRound && profRound.keep);
    if (!Profiles.switchTo(b.dataset.pgo)) {
      profNote(__t('Profil değiştirilemedi: bu cihaz kaydı kabul etmedi. Profilin olduğu gibi duruyor.'));
      store.kept(false);
      pfSound('blocked');
    }
    return;
  }
  if (b.dataset.pdel) {
    const id = b.dataset.pdel;
    if (profDelArm !== id) {
      profDelArm = id;
      renderProfiles();
      return;
    }
    profDelArm = '';
    Profiles.remove(id);
    pfSound('close');
    renderProfiles();
  }
}

onBoot(3, () => {
  const body = document.querySelector('#profilesPanel .scr-b');
  if (body) body.addEventListener('click', profClick);
  // Leaving the profiles screen redraws the account box it was opened from.
  const back = document.querySelector('#profilesPanel .scr-h .back');
  if (back) {
    back.addEventListener('click', () => {
      profDelArm = '';
      setTimeout(() => {
        try {
          if (Bridge && typeof Bridge.render === 'function') Bridge.render();
        } catch (e) { /* redrawn next time */ }
      }, 0);
    });
  }
});

// The game's header shows the active profile's picture; it is drawn again only when it changes.
subscribe('hud', () => {
  const av = $('hudAv');
  const p = av ? Profiles.active() : null;
  if (!p || !Number.isInteger(p.av)) return;
  const key = String(p.av);
  if (av.dataset.av === key) return;
  const html = avatarHTML(p.av, 18);
  if (typeof html !== 'string') return;
  av.innerHTML = html;
  av.dataset.av = key;
});
