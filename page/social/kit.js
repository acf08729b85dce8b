// Small page helpers of the social screens: sounds, pictures, the signed-out box.

function socSfx(name) {
  try {
    if (typeof sfx !== 'undefined' && sfx && typeof sfx[name] === 'function') sfx[name]();
  } catch (e) { console.error('socSfx failed:', e); /* sound is decoration */ }
}

function socStat(id, text, ok) {
  const e = $(id);
  if (!e) return;
  e.textContent = text || '';
  e.classList.toggle('ok', !!ok);
}

function socOnline() {
  return typeof Bridge !== 'undefined' && !!Bridge && Bridge.enabled === true;
}

function socSigned() {
  return socOnline() && Bridge.signed === true;
}

// Another player's picture: the profiles' drawing when it is there, else a plain circle. The
// thumbnail must be a JPEG data URL; anything else shows the avatar.
const SOC_PHOTO_RE = /^data:image\/jpeg;base64,[A-Za-z0-9+/=]+$/;
function socPic(thumb, av, px) {
  const size = Math.max(16, Math.min(160, Math.trunc(Number(px)) || 32));
  const a = socAvIndex(av);
  const t = typeof thumb === 'string' && thumb.length < 200000 && SOC_PHOTO_RE.test(thumb) ? thumb : '';
  try {
    if (typeof otherAv === 'function') return String(otherAv(t, a, size));
  } catch (e) { console.error('socPic failed:', e); /* the plain circle below */ }
  const st = `width:${size}px;height:${size}px`;
  if (t) return `<span class="soc-pic" style="${st}"><img src="${esc(t)}" alt=""></span>`;
  return `<span class="soc-pic av${a % 8}" style="${st}"></span>`;
}

// The box shown instead of a social screen when it cannot be used: signed out (with the sign-in
// button) or without a configured back-end (text only).
function socGate(boxId, textId, btnId, signedOutText) {
  const box = $(boxId);
  const on = socOnline();
  const signed = socSigned();
  if (box) box.hidden = signed;
  if (!signed) {
    const tx = $(textId);
    if (tx) tx.textContent = on ? __t(signedOutText) : __t('Çevrim içi özellikler bu sürümde ayarlanmadı.');
    const b = $(btnId);
    if (b) b.hidden = !on;
  }
  return signed;
}

function socSignIn() {
  try {
    if (socOnline() && typeof Bridge.signIn === 'function') Bridge.signIn();
  } catch (e) { console.error('socSignIn failed:', e); /* the account screen says what went wrong */ }
}

function socWire(id, fn, ev = 'click') {
  const e = $(id);
  if (e) e.addEventListener(ev, fn);
}

