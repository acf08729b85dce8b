// The updater's page half, its DOM-free core: the stored settings, the release tests, the
// formats and the storage backup kept across an install.

const UPD_BAK_MAX = 2000000;
const UPD_SNOOZE_MS = 86400000;
// What the desktop shell answers when it was built without an update host.
const UPD_NO_HOST = 'net: no update host is configured in this build';

const UPD_ERR = {
  net: 'İnternet bağlantısı kesildi. Bağlantını kontrol edip tekrar dene.',
  hash: 'İndirilen dosya doğrulanamadı (SHA-256 uyuşmadı). Kurulmadı.',
  verify: 'Bu bilgisayarda güncelleme doğrulanamıyor: SHA-256 hesaplayan kitaplık (libcrypto) açılamadı. Hiçbir şey indirilmedi.',
  sig: 'Dosyanın imzası bu uygulamayla eşleşmiyor. Güvenlik için kurulmadı.',
  pkg: 'Dosya ZÜVRA uygulamasına ait değil. Kurulmadı.',
  old: 'İndirilen sürüm yüklü sürümden yeni değil.',
  size: 'Dosya boyutu beklenenden farklı. Kurulmadı.',
  space: 'Cihazda yeterli boş alan yok.',
  url: 'İndirme adresi güvenilir değil. Kurulmadı.',
  install: 'Kurulum tamamlanmadı. Mevcut sürüm çalışmaya devam ediyor.',
  cancel: 'Kurulum iptal edildi. Mevcut sürüm çalışmaya devam ediyor.',
};

const UPD = {
  st: updLoad(),
  man: null,
  phase: 'idle',
  pct: 0,
  err: null,
  manual: false,
  code: 0,
  notesOpen: false,
};

function updSave() {
  store.setJson(UPD_KEY, UPD.st);
}

// Dotted versions part by part; a missing or unreadable part counts as 0.
function verCmp(a, b) {
  const parts = (v) => String(v === undefined || v === null || v === '' ? '0' : v).split('.').map((p) => {
    const n = parseInt(p, 10);
    return Number.isFinite(n) ? n : 0;
  });
  const x = parts(a);
  const y = parts(b);
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    const d = (x[i] || 0) - (y[i] || 0);
    if (d) return d > 0 ? 1 : -1;
  }
  return 0;
}

function updValid(m) {
  if (!updPlainObject(m) || m.schema !== 1 || !updPlainObject(m.latest)) return false;
  const l = m.latest;
  return typeof l.version === 'string' && Number.isInteger(l.code) &&
    typeof l.url === 'string' && l.url.startsWith('https://') &&
    typeof l.sha256 === 'string' && /^[0-9a-f]{64}$/.test(l.sha256);
}

function updLatest() {
  return UPD.man && updPlainObject(UPD.man.latest) ? UPD.man.latest : null;
}

// With the installed build code known the codes decide; without it the versions.
function updNewer() {
  const l = updLatest();
  if (!l) return false;
  if (UPD.code) return Number(l.code) > UPD.code;
  return verCmp(l.version, APP_VERSION) > 0;
}

function updMandatory() {
  const l = updLatest();
  if (!l || !updNewer()) return false;
  return !!l.mandatory || (Number.isInteger(l.minCode) && (UPD.code || 0) < l.minCode);
}

function updTr(text, args) {
  return __t(text, args);
}

function updFmtDate(ms) {
  if (!ms) return '—';
  try {
    const d = new Date(ms);
    if (Number.isNaN(d.getTime())) return '—';
    const en = LANG === 'en';
    return d.toLocaleString(en ? 'en-GB' : 'tr-TR', { day: 'numeric', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit' });
  } catch (e) {
    return '—';
  }
}

function updFmtSize(bytes) {
  const b = Number(bytes) || 0;
  if (b >= 1048576) {
    const mb = (b / 1048576).toFixed(1);
    const en = LANG === 'en';
    return (en ? mb : mb.replace('.', ',')) + ' MB';
  }
  return Math.max(1, Math.round(b / 1024)) + ' KB';
}

function updBackup() {
  const data = {};
  for (const k of store.keys()) {
    const v = updBackupText(k, store.local.get(k));
    if (v !== null) data[k] = v;
  }
  const text = JSON.stringify({ v: 1, t: Date.now(), from: APP_VERSION, data });
  if (text.length >= UPD_BAK_MAX) return false;
  // Only when it fits: a copy too large for the device says nothing of the progress itself.
  return store.local.ifRoom(UPD_BAK, text);
}

// At sign-out and account deletion: a backup taken earlier (or by an older version that kept
// everything) loses what it must not hold, so no copy of the ended session stays at rest.
function updScrubBackup() {
  if (store.local.get(UPD_BAK) === null) return;
  const rec = store.local.json(UPD_BAK);
  if (!updPlainObject(rec) || !updPlainObject(rec.data)) {
    // Nothing can be restored from it, and nothing can be taken out of it either.
    store.local.remove(UPD_BAK);
    return;
  }
  const data = {};
  let changed = false;
  for (const [k, v] of Object.entries(rec.data)) {
    const kept = updBackupText(k, v);
    if (kept !== v) changed = true;
    if (kept !== null) data[k] = kept;
  }
  // A copy that cannot be cut down goes whole: what it must not hold never stays at rest.
  if (changed && !store.local.ifRoom(UPD_BAK, JSON.stringify(Object.assign({}, rec, { data })))) store.local.remove(UPD_BAK);
}
