// The wallet record: gold, unopened boxes, opened results, the ledger of paid grant keys and the
// items won but not yet moved into the trophy record. No document here.

const WALLET_KEY = 'zuvra.wallet';
const ADMIN_GOLD = 999999999;
const WALLET_OPENED_MAX = 30;
const WALLET_LOG_MAX = 60;
const WALLET_V1_BOX_MAX = 1000;

// True while an admin account's wallet is in use: every look counts as open.
let adminAll = false;

function walletFresh() {
  return {
    v: 2, gold: 0, earned: 0, spent: 0, boxes: [], opened: [], opens: 0, seq: 0, done: {},
    day: { d: '', mg: 0 }, pend: [], seen: {}, log: [],
  };
}

function walletKind(v) {
  if (Array.isArray(v)) return 'list';
  if (v === null) return 'null';
  return typeof v;
}

function walletNum(v) {
  const n = Number(v);
  return typeof v === 'number' && Number.isFinite(n) ? n : 0;
}

// Format 1 kept stars (worth two gold each), the gold ever earned, a count of boxes and a count
// of opened ones. Its boxes come over as bronze boxes; a damaged count cannot flood the wallet.
function walletFromV1(old, now) {
  const w = walletFresh();
  w.gold = 2 * Math.max(0, walletNum(old.stars));
  w.earned = 2 * Math.max(0, walletNum(old.earned));
  w.opens = Math.max(0, Math.floor(walletNum(old.opened)));
  w.migrated = now;
  const n = Math.min(WALLET_V1_BOX_MAX, Math.floor(Math.max(0, walletNum(old.boxes))));
  for (let i = 0; i < n; i++) w.boxes.push({ id: 'v1-' + i, type: 'bronze', src: 'eski kutu', t: now });
  return w;
}

function walletClean(raw, now) {
  let w;
  if (raw && typeof raw === 'object' && !Array.isArray(raw) && raw.v === 1) w = walletFromV1(raw, now);
  else if (raw && typeof raw === 'object' && !Array.isArray(raw) && raw.v === 2) w = Object.assign({}, raw);
  else w = walletFresh();
  const fresh = walletFresh();
  for (const k of Object.keys(fresh)) {
    if (walletKind(w[k]) !== walletKind(fresh[k]) || (typeof fresh[k] === 'number' && !Number.isFinite(w[k]))) w[k] = fresh[k];
  }
  w.gold = Math.max(0, Math.floor(w.gold));
  w.boxes = w.boxes.filter((b) => b && typeof b === 'object' && typeof b.id === 'string' && b.id
    && Object.prototype.hasOwnProperty.call(BOXES, b.type));
  w.opened = w.opened.filter((r) => r && typeof r === 'object').slice(0, WALLET_OPENED_MAX);
  w.log = w.log.filter((e) => e && typeof e === 'object').slice(-WALLET_LOG_MAX);
  w.pend = w.pend.filter((id) => typeof id === 'string' && id);
  w.day = { d: typeof w.day.d === 'string' ? w.day.d : '', mg: Math.max(0, walletNum(w.day.mg)) };
  // Without a prototype a key such as "__proto__" is a ledger entry like any other: stored, and
  // paid once.
  const done = Object.create(null);
  for (const [k, t] of Object.entries(w.done)) done[k] = walletNum(t);
  w.done = done;
  if (w.admin !== undefined) {
    if (w.admin && typeof w.admin === 'object' && Number.isFinite(w.admin.real)) {
      w.admin = { real: Math.min(ADMIN_GOLD - 1, Math.max(0, Math.floor(w.admin.real))) };
    } else {
      delete w.admin;
    }
  }
  return w;
}

const Wallet = {
  st: null,
  // The stored text as this tab last read or wrote it: another text there was written by another
  // tab of the page on the same storage.
  seen: null,

  load() {
    let raw = null;
    const text = store.get(WALLET_KEY);
    try {
      raw = text === null ? null : JSON.parse(text);
    } catch (e) {
      raw = null;
    }
    Wallet.seen = text;
    Wallet.st = walletClean(raw, Date.now());
    Wallet.markAdmin();
    return Wallet.st;
  },

  // The admin flag follows the wallet in use: set here only, after its admin entry changed.
  markAdmin() {
    adminAll = !!(Wallet.st && Wallet.st.admin);
  },

  // True when the record is stored.
  save() {
    const w = Wallet.st;
    if (!w) return false;
    if (w.admin) w.gold = ADMIN_GOLD;
    const ok = store.setJson(WALLET_KEY, w);
    // Read back: a write that failed (full storage) must not look like another tab's change.
    Wallet.seen = store.get(WALLET_KEY);
    return ok;
  },

  // Takes the stored record when another tab changed it since; true when it did. Every payment
  // and purchase starts here, so that it adds to what is stored rather than undoing it.
  sync() {
    if (!Wallet.st || store.get(WALLET_KEY) === Wallet.seen) return false;
    Wallet.load();
    return true;
  },

  // Ledger entries, newest last.
  log(why, gold, box, item) {
    const w = Wallet.st;
    if (!w) return;
    w.log.push({ t: Date.now(), why: String(why || ''), gold: Number(gold) || 0, box: box || null, item: item || null });
    if (w.log.length > WALLET_LOG_MAX) w.log.splice(0, w.log.length - WALLET_LOG_MAX);
  },

  newId() {
    const w = Wallet.st;
    w.seq = (Number(w.seq) || 0) + 1;
    let r = '';
    for (let i = 0; i < 4; i++) r += Math.floor(Math.random() * 36).toString(36);
    return Date.now().toString(36) + '-' + w.seq + '-' + r;
  },

  count(type) {
    const w = Wallet.st;
    if (!w) return 0;
    return type ? w.boxes.filter((b) => b.type === type).length : w.boxes.length;
  },

  // Items won move into the trophy record's open looks. They leave the wallet only once the
  // trophy record holding them is stored: until then the wallet keeps them, and the next flush
  // moves them again. False when a write was refused.
  flushPend() {
    const w = Wallet.st;
    if (!w || !w.pend.length) return true;
    if (!tro || !tro.unlocked) return true;
    for (const id of w.pend) tro.unlocked[id] = true;
    if (!saveTro()) return false;
    w.pend = [];
    return Wallet.save();
  },
};
