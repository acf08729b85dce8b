// The developer lock in front of the balance panel. The password is checked on the device against
// a PBKDF2-SHA-256 digest; salt and digest are deployment settings, so a build without them cannot
// be unlocked at all.
const DEV_LOCK = {
  salt: '%ZUVRA:devLockSalt%',
  iterations: 150000,
  digest: '%ZUVRA:devLockDigest%',
};
const LOCK_MAX_FAILS = 5;
const LOCK_BLOCK_MS = 60000;
let lockBusy = false;

function lockNum(key) {
  const n = Number(store.local.get(key) || 0);
  return Number.isFinite(n) && n > 0 ? n : 0;
}

function lockErr(text) {
  const e = $('lockErr');
  if (e) e.textContent = text || '';
}

function lockHex(s, bytes) {
  return typeof s === 'string' && s.length === bytes * 2 && /^[0-9a-f]+$/.test(s);
}

// The digest of a password as lower-case hex, or null when this platform cannot derive it.
async function lockDerive(pw) {
  if (!lockHex(DEV_LOCK.salt, 16) || !lockHex(DEV_LOCK.digest, 32)) return null;
  try {
    const subtle = window.crypto && window.crypto.subtle;
    if (!subtle) return null;
    const salt = new Uint8Array(16);
    for (let i = 0; i < 16; i++) salt[i] = parseInt(DEV_LOCK.salt.slice(i * 2, i * 2 + 2), 16);
    const key = await subtle.importKey('raw', new TextEncoder().encode(pw), 'PBKDF2', false, ['deriveBits']);
    const bits = await subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations: DEV_LOCK.iterations }, key, 256);
    return Array.from(new Uint8Array(bits), (b) => b.toString(16).padStart(2, '0')).join('');
  } catch (e) {
    return null;
  }
}

// Equal-length comparison that does not stop at the first difference.
function lockSame(a, b) {
  if (a.length !== b.length) return false;
  let d = 0;
  for (let i = 0; i < a.length; i++) d |= a.charCodeAt(i) ^ b.charCodeAt(i);
  return d === 0;
}

function lockBlockedText(ms) {
  const s = Math.ceil(ms / 1000);
  return uiKit.t('Çok fazla yanlış deneme. {0} saniye sonra tekrar dene.', [s], s);
}

function openLock() {
  const pw = $('lockPw');
  if (pw) pw.value = '';
  lockErr('');
  const b = $('lockGo');
  if (b) b.disabled = false;
  uiKit.go('lockOv');
  setTimeout(() => { try { if (pw) pw.focus(); } catch (e) { /* no focus */ } }, 60);
}

// The settings row: the panel in developer mode, else the lock.
function openTuneEntry() {
  if (devOk()) openTune();
  else openLock();
}

async function lockSubmit() {
  const pwEl = $('lockPw');
  const btn = $('lockGo');
  const until = lockNum('zuvrad.lockUntil');
  const now = Date.now();
  if (until > now) {
    lockErr(lockBlockedText(until - now));
    return 'blocked';
  }
  const pw = pwEl ? pwEl.value : '';
  if (!pw) return 'empty';
  if (lockBusy) return 'busy';
  lockBusy = true;
  if (btn) btn.disabled = true;
  let got;
  try {
    got = await lockDerive(pw);
  } finally {
    lockBusy = false;
    if (btn) btn.disabled = false;
  }
  if (got === null) {
    lockErr(uiKit.t('Bu cihazda kilit açılamıyor.'));
    return 'unavailable';
  }
  if (!lockSame(got, DEV_LOCK.digest)) {
    const fails = lockNum('zuvrad.lockFails') + 1;
    if (fails >= LOCK_MAX_FAILS) {
      store.set('zuvrad.lockUntil', String(Date.now() + LOCK_BLOCK_MS));
      store.set('zuvrad.lockFails', '0');
      lockErr(lockBlockedText(LOCK_BLOCK_MS));
    } else {
      store.set('zuvrad.lockFails', String(fails));
      lockErr(uiKit.t('Şifre yanlış.'));
    }
    if (pwEl) pwEl.value = '';
    uiKit.hapName('blocked');
    return 'wrong';
  }
  store.set('zuvrad.lockFails', '0');
  store.local.set('zuvrad.dev', '1');
  if (store.local.get('zuvrad.dev') !== '1') {
    // Storage refused the flag: developer mode stays off.
    lockErr(uiKit.t('Bu cihazda kilit açılamıyor.'));
    return 'unavailable';
  }
  if (pwEl) pwEl.value = '';
  loadCfg();
  uiKit.back();
  openTune();
  uiKit.toast(uiKit.t('Denge ayarları açıldı (bu cihazda)'));
  return 'ok';
}

function lockWire() {
  uiKit.on('lockForm', 'submit', (ev) => {
    ev.preventDefault();
    lockSubmit();
  });
  uiKit.on('lockCancel', 'click', () => uiKit.back());
}
