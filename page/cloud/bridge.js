// The back-end client: the only code that talks to the hosted back-end. It owns the session,
// user-name accounts, sign-out and deletion, and thin calls for the other subsystems. Created at
// start-up step 3; other files add their operations with bridgePart(fn), which runs fn(br) with the
// client's internals before the client starts (br.api is the public object, `Bridge`).

const BR_CFG = (() => {
  const c = (typeof window !== 'undefined' && window.ZUVRA_CLOUD) || {};
  const text = (v) => (typeof v === 'string' ? v.trim() : '');
  return {
    url: text(c.url).replace(/\/+$/, ''),
    key: text(c.key),
    keyPrefix: text(c.keyPrefix),
    userDomain: text(c.userDomain) || 'players.zuvra.invalid',
    googleWebClientId: text(c.googleWebClientId),
    vsVerifyUrl: text(c.vsVerifyUrl),
  };
})();

// A request that has not answered after this long fails as if the network were away.
const BR_TIMEOUT_MS = 20000;
const BR_REFRESH_EARLY_MS = 90000;
// How long a tab waits for the session another tab may just have stored (after it held the lock,
// or when the server refused the refresh token as spent).
const BR_TAB_WAIT_MS = 3000;
const BR_OFFLINE = __t('Çevrim içi özellikler bu sürümde ayarlanmadı.');
const BR_NO_NET = __t('Sunucuya bağlanılamadı. İnternet bağlantını kontrol et.');
const BR_BAD_LOGIN = __t('Kullanıcı adı ya da şifre yanlış.');

// Failure codes in the failure's message, in order, and what the player reads.
const BR_ERR = [
  ['bad_username', __t('Kullanıcı adı 3–16 karakter olmalı: küçük harf, rakam, _ ve . kullanılabilir.')],
  ['bad_password', __t('Şifre en az 6 karakter olmalı.')],
  ['username_taken', __t('Bu kullanıcı adı alınmış. Başka bir ad dene.')],
  ['rate_limited', __t('Şu an çok fazla yeni hesap açılıyor. Birkaç dakika sonra tekrar dene.')],
  ['Invalid login credentials', BR_BAD_LOGIN],
  ['google_in_use', __t('Bu Google hesabıyla daha önce oynanmış, başka bir oyuncu hesabına ait. Bağlanmadı.')],
  ['already_linked', __t('Bu hesaba zaten bir Google hesabı bağlı.')],
  ['bad_code', __t('Bağlama süresi doldu. Tekrar dene.')],
  ['no_username', __t('Google eklemek için kullanıcı adıyla giriş yapmış olmalısın.')],
];

// The remote functions there are. Only these names ever go into a request path.
const BR_FUNCS = new Set([
  'zuvra_link', 'zuvra_save', 'zuvra_submit_match', 'zuvra_submit_daily', 'zuvra_protect_match',
  'zuvra_streak_bonus', 'zuvra_account_info', 'zuvra_register', 'zuvra_link_begin', 'zuvra_link_finish',
  'zuvra_delete_account', 'zuvra_log_game', 'zuvra_feedback', 'zuvra_claim_login', 'zuvra_touch_login',
  'zuvra_leaderboard2', 'zuvra_leaderboard', 'zuvra_puz_board', 'zuvra_friends2', 'zuvra_friends',
  'zuvra_player_card', 'zuvra_is_admin', 'zuvra_friend_add', 'zuvra_friend_respond', 'zuvra_friend_remove',
  'zuvra_puz_submit', 'zuvra_puz_friends',
  'vs_my_rating', 'vs_create', 'vs_join', 'vs_ready', 'vs_leave', 'vs_queue_join', 'vs_queue_poll',
  'vs_queue_leave', 'vs_move', 'vs_state', 'vs_rematch',
  'chat_inbox', 'chat_history', 'chat_group_history', 'chat_send', 'chat_group_send', 'chat_ping',
  'chat_edit', 'chat_unsend', 'chat_report', 'chat_group_report', 'chat_block', 'chat_group_leave',
  'chat_group_create', 'chat_group_info', 'chat_group_add', 'chat_group_remove', 'chat_group_rename',
  'chat_prefs_get', 'chat_prefs_set',
]);
const BR_PASS = { vs: 'vs_', chat: 'chat_', puz: 'zuvra_puz_' };

const BR_PARTS = [];
let Bridge = null;

function bridgePart(fn) {
  if (typeof fn !== 'function') throw new TypeError('bridgePart: not a function');
  BR_PARTS.push(fn);
}

// A failure: `status` is the HTTP status, absent when the network failed.
function brFail(message, status) {
  const e = new Error(String(message));
  if (status !== undefined) e.status = status;
  return e;
}

function brMessage(data, status) {
  if (data && typeof data === 'object') {
    for (const k of ['message', 'msg', 'error_description', 'error']) {
      if (typeof data[k] === 'string' && data[k]) return data[k];
    }
  }
  return `HTTP ${status}`;
}

// Tokens travel in a header: printable ASCII without spaces, of sane length.
function brTokenOk(t) {
  return typeof t === 'string' && /^[\x21-\x7e]{1,8192}$/.test(t);
}

// A stored or built session record, cleaned; null when it cannot be one.
function brSessionRecord(s) {
  if (!s || typeof s !== 'object') return null;
  const exp = cloudNum(s.expires_at);
  if (!brTokenOk(s.access_token) || !brTokenOk(s.refresh_token) || !(exp > 0)) return null;
  const id = s.user && typeof s.user.id === 'string' ? s.user.id : '';
  return { access_token: s.access_token, refresh_token: s.refresh_token, expires_at: Math.floor(exp), user: { id } };
}

function brNormUser(name) {
  return String(name === null || name === undefined ? '' : name).trim().toLowerCase();
}

function brValidUser(name) {
  const n = brNormUser(name);
  return /^[a-z0-9_][a-z0-9_.]{1,14}[a-z0-9_]$/.test(n) && n.indexOf('..') < 0;
}

// The look the player row starts from: the active profile's name and avatar.
function brLook() {
  let p = null;
  try {
    if (typeof Profiles !== 'undefined' && Profiles && typeof Profiles.active === 'function') p = Profiles.active();
  } catch (e) {
    p = null;
  }
  const av = p ? Math.trunc(Number(p.av)) : 0;
  return { name: p && typeof p.name === 'string' && p.name ? p.name : 'Oyuncu', avatar: Number.isFinite(av) ? av : 0, profile: p };
}

function brTrophies() {
  const t = store.local.json('zuvra.trophy');
  const n = t && typeof t === 'object' ? Math.trunc(Number(t.total)) : 0;
  return Number.isFinite(n) && n > 0 ? n : 0;
}

// Runs fn while this origin's lock of that name is held, one tab at a time, and tells it whether
// another tab held the lock just before; without locks (or where the browser refuses them) it
// runs at once.
function brLocked(name, fn) {
  let ran = false;
  const run = (after) => {
    ran = true;
    return fn(after);
  };
  try {
    const locks = typeof navigator !== 'undefined' && navigator ? navigator.locks : null;
    if (locks && typeof locks.request === 'function') {
      return locks.request(name, { ifAvailable: true }, (lock) => (lock ? run(false) : null))
        .then((v) => (ran ? v : locks.request(name, () => run(true))))
        .catch((e) => {
          if (ran) throw e;
          return fn(false);
        });
    }
  } catch (e) { /* no locks here */ }
  return Promise.resolve().then(() => fn(false));
}

function brCreate() {
  const cfg = BR_CFG;
  const enabled = !!(cfg.url && cfg.key);
  const publishable = !!cfg.keyPrefix && cfg.key.startsWith(cfg.keyPrefix);
  const listeners = [];
  const hooks = { bootFirst: [], afterLink: [] };

  const st = {
    sess: brSessionRecord(store.local.json('zuvra.__sess')),
    user: null,
    me: null,
    acct: null,
    linking: null,
    busy: false,
    msg: '',
  };
  st.user = st.sess ? { id: st.sess.user.id, name: '' } : null;
  const me = store.local.json('zuvra.__me');
  if (me && typeof me === 'object') st.me = { code: typeof me.code === 'string' ? me.code : '', name: typeof me.name === 'string' ? me.name : '' };
  const acct = store.local.json('zuvra.__acct');
  if (acct && typeof acct === 'object') st.acct = { username: typeof acct.username === 'string' ? acct.username : '', google: acct.google === true };

  const br = { cfg, enabled, st, hooks, api: null };

  br.saveSession = (rec) => {
    st.sess = rec;
    if (rec) store.local.setJson('zuvra.__sess', rec);
    else store.local.remove('zuvra.__sess');
  };
  // Another tab of the page on this storage may have refreshed the session: the stored record is
  // then a later one of the same player, and this tab's copy of the single-use refresh token is
  // spent. Null when the stored record is this tab's own, another player's, or older (one of
  // the same second is as good as this tab's).
  br.storedNewer = (s) => {
    const o = brSessionRecord(store.local.json('zuvra.__sess'));
    if (!o || !s || o.user.id !== s.user.id || o.refresh_token === s.refresh_token) return null;
    return o.expires_at >= s.expires_at ? o : null;
  };
  br.adoptStored = () => {
    const o = br.storedNewer(st.sess);
    if (o) st.sess = o;
    return st.sess;
  };
  // Another tab's write reaches this one a moment after it is made (this tab may already hold the
  // lock the writer let go): the later session another tab stored, as soon as it is here, or
  // null after ms; at once where tabs cannot hear each other.
  let hearsTabs = false;
  const waiting = new Set();
  const heard = () => {
    for (const fn of waiting) fn();
  };
  const storedSoon = (s, ms) => new Promise((ok) => {
    const now = br.storedNewer(s);
    if (now || !hearsTabs) {
      ok(now);
      return;
    }
    let timer = 0;
    const check = () => {
      const o = br.storedNewer(s);
      if (o) done(o);
    };
    const done = (v) => {
      clearTimeout(timer);
      waiting.delete(check);
      ok(v);
    };
    waiting.add(check);
    timer = setTimeout(() => done(null), ms);
  });
  // Forgets this tab's session; the stored record goes only when it is that same session, so a
  // session another tab stored meanwhile stays for it.
  br.dropSession = () => {
    const mine = st.sess;
    st.sess = null;
    st.user = null;
    const stored = brSessionRecord(store.local.json('zuvra.__sess'));
    if (!stored || (mine && stored.refresh_token === mine.refresh_token)) store.local.remove('zuvra.__sess');
  };

  br.emit = () => {
    try {
      if (br.api && typeof br.api.render === 'function') br.api.render();
    } catch (e) { /* the account box redraws next time */ }
    for (const fn of listeners.slice()) {
      try {
        fn();
      } catch (e) { /* one listener never stops the others */ }
    }
  };
  br.setMsg = (text) => {
    st.msg = text || '';
  };

  br.errText = (e) => {
    const m = e && e.message !== undefined ? String(e.message) : String(e);
    for (const [code, text] of BR_ERR) if (m.indexOf(code) >= 0) return text;
    if (!e || e.status === undefined) return BR_NO_NET;
    return m;
  };

  // The transport. `path` is relative to the back-end (or the versus verification address).
  br.http = (path, o = {}) => {
    if (!enabled) return Promise.reject(brFail(BR_OFFLINE));
    let url = null;
    if (typeof path === 'string' && /^\/(?!\/)/.test(path)) url = cfg.url + path;
    else if (typeof path === 'string' && cfg.vsVerifyUrl && path === cfg.vsVerifyUrl) url = path;
    if (!url) return Promise.reject(brFail('bad_path'));
    const method = o.method || 'POST';
    const auth = o.token ? false : o.auth !== false;
    const headers = { apikey: cfg.key, 'Content-Type': 'application/json' };
    const bearer = o.token || (auth && st.sess ? st.sess.access_token : (publishable ? '' : cfg.key));
    if (bearer) headers.Authorization = `Bearer ${bearer}`;
    const init = { method, headers, cache: 'no-store', credentials: 'omit', referrerPolicy: 'no-referrer', redirect: 'error' };
    if (o.body !== undefined) init.body = JSON.stringify(o.body);
    const ctl = typeof AbortController === 'function' ? new AbortController() : null;
    if (ctl) init.signal = ctl.signal;
    let timer = 0;
    const late = new Promise((ok, fail) => {
      timer = setTimeout(() => {
        try { if (ctl) ctl.abort(); } catch (e) { /* already over */ }
        fail(brFail('timeout'));
      }, BR_TIMEOUT_MS);
    });
    const run = (async () => {
      let res;
      let text = '';
      try {
        res = await fetch(url, init);
        text = await res.text();
      } catch (e) {
        throw brFail('network');
      }
      let data = null;
      if (text) {
        try {
          data = JSON.parse(text);
        } catch (e) {
          data = null;
        }
      }
      if (!res.ok) throw brFail(brMessage(data, res.status), res.status);
      return data;
    })();
    return Promise.race([run, late]).finally(() => clearTimeout(timer));
  };

  // Stores a session from an authentication answer.
  br.keep = (a, fallbackUser) => {
    if (!a || typeof a !== 'object') throw brFail('bad_session');
    const now = Math.floor(Date.now() / 1000);
    const at = cloudNum(a.expires_at);
    const inS = cloudNum(a.expires_in);
    const uid = a.user && typeof a.user.id === 'string' && a.user.id ? a.user.id : (fallbackUser && fallbackUser.id) || '';
    const rec = brSessionRecord({
      access_token: a.access_token,
      refresh_token: a.refresh_token,
      expires_at: at > 0 ? at : now + (inS > 0 ? inS : 3600),
      user: { id: uid },
    });
    if (!rec) throw brFail('bad_session');
    br.saveSession(rec);
    return rec;
  };

  // Keeps the session valid. Callers at the same moment share one refresh, and tabs take turns
  // (a lock of the origin where the browser has one): a refresh token is single-use, and a second
  // grant with it would end the session. Before spending it, and after a refusal, the session
  // another tab stored is taken when it is later.
  const due = (s) => s.expires_at * 1000 - BR_REFRESH_EARLY_MS <= Date.now();
  const spend = async (after) => {
    let s = br.adoptStored();
    if (!s) throw brFail('signed_out', 401);
    // The tab that held the lock before this one was refreshing this very session: its new one is
    // on its way here.
    if (after && due(s)) {
      const o = await storedSoon(s, BR_TAB_WAIT_MS);
      if (st.sess === s && o) st.sess = o;
      s = st.sess;
      if (!s) throw brFail('signed_out', 401);
    }
    if (!due(s)) return s;
    let a;
    try {
      a = await br.http('/auth/v1/token?grant_type=refresh_token', { body: { refresh_token: s.refresh_token }, auth: false });
    } catch (e) {
      if (e.status >= 400 && e.status < 500) {
        const o = st.sess === s ? await storedSoon(s, BR_TAB_WAIT_MS) : null;
        // Taken from another tab meanwhile (a sign-out leaves none).
        if (st.sess !== s) {
          if (st.sess) return st.sess;
          throw e;
        }
        if (o) {
          st.sess = o;
          return o;
        }
        br.expired();
      }
      throw e;
    }
    // A sign-out or another sign-in meanwhile wins over this answer.
    if (st.sess !== s) return st.sess;
    return br.keep(a, s.user);
  };
  let refreshing = null;
  br.fresh = () => {
    const s = br.adoptStored();
    if (!s) return Promise.reject(brFail('signed_out', 401));
    if (!due(s)) return Promise.resolve(s);
    if (refreshing) return refreshing;
    refreshing = brLocked('zuvra-session', spend).finally(() => {
      refreshing = null;
    });
    return refreshing;
  };

  br.expired = () => {
    br.dropSession();
    br.setMsg(__t('Oturumun kapandı. Devam etmek için tekrar giriş yap.'));
    br.emit();
  };

  br.rpc = (name, args, needAuth = true) => {
    if (!BR_FUNCS.has(name)) return Promise.reject(brFail('bad_function'));
    if (!enabled) return Promise.reject(brFail(BR_OFFLINE));
    const pre = needAuth || st.sess ? br.fresh() : Promise.resolve(null);
    return pre.then(() => br.http(`/rest/v1/rpc/${name}`, { body: args || {}, auth: !!st.sess }));
  };

  br.info = () => br.rpc('zuvra_account_info', {}).then((a) => {
    const r = cloudRow(a) || {};
    st.acct = { username: cloudText(r.username, CLOUD_NAME_MAX), google: r.google === true };
    store.local.setJson('zuvra.__acct', st.acct);
    br.emit();
    return st.acct;
  });

  br.run = async (name, ...args) => {
    for (const fn of hooks[name] || []) {
      try {
        await fn(...args);
      } catch (e) { /* one hook's failure leaves the others */ }
    }
  };

  // The player row of the signed-in account, the binding of local progress, then the queues and
  // the account information.
  br.link = async () => {
    const look = brLook();
    const row = cloudRow(await br.rpc('zuvra_link', { p_name: look.name, p_avatar: look.avatar, p_trophies: brTrophies() }));
    if (!row || (typeof row.id !== 'string' && typeof row.id !== 'number') || row.id === '') throw brFail('bad_answer');
    const id = String(row.id);
    const name = cloudText(row.name, CLOUD_NAME_MAX);
    // A friend code has at most 12 characters; a longer one is none rather than another code.
    st.me = { code: typeof row.code === 'string' && row.code.length <= 12 ? row.code : '', name };
    store.local.setJson('zuvra.__me', st.me);
    st.user = { id, name };
    br.setMsg('');
    const reloads = typeof br.applyAuth === 'function' ? await br.applyAuth(st.user, cloudData(row.data), row) : (br.emit(), false);
    if (reloads) return row;
    await br.run('afterLink', row);
    try {
      await br.info();
    } catch (e) { /* the account line waits for the next link */ }
    return row;
  };

  br.reload = (ms = 60) => {
    setTimeout(() => {
      try {
        HOST_LOC.reload();
      } catch (e) { /* the next start shows the new state */ }
    }, ms);
  };

  br.clearAccount = (keys) => {
    br.dropSession();
    st.me = null;
    st.acct = null;
    st.linking = null;
    for (const k of keys) store.local.remove(k);
    // A pending link must not outlive the session it belongs to, nor may the update backup keep one.
    store.local.remove('zuvra.__link');
    if (typeof updScrubBackup === 'function') updScrubBackup();
  };

  br.googleSignOut = () => {
    try {
      if (typeof androidHas === 'function' && androidHas('googleSignOut')) window.ZuvraNative.googleSignOut();
    } catch (e) { /* the host keeps its own state */ }
  };

  br.login = async (name, password) => {
    if (!enabled) throw brFail(BR_OFFLINE);
    if (!brValidUser(name) || typeof password !== 'string' || !password) throw brFail(BR_BAD_LOGIN);
    st.busy = true;
    br.setMsg(__t('Giriş yapılıyor…'));
    br.emit();
    try {
      const a = await br.http('/auth/v1/token?grant_type=password', {
        body: { email: `${brNormUser(name)}@${cfg.userDomain}`, password },
        auth: false,
      });
      br.keep(a);
      await br.link();
    } catch (e) {
      st.busy = false;
      br.dropSession();
      br.setMsg('');
      br.emit();
      throw brFail(br.errText(e), e && e.status);
    }
    st.busy = false;
    br.setMsg('');
    br.emit();
    return true;
  };

  br.register = async (name, password) => {
    if (!brValidUser(name)) throw brFail(BR_ERR[0][1]);
    if (typeof password !== 'string' || password.length < 6) throw brFail(BR_ERR[1][1]);
    if (!enabled) throw brFail(BR_OFFLINE);
    try {
      await br.http('/rest/v1/rpc/zuvra_register', { body: { p_username: brNormUser(name), p_password: password }, auth: false });
    } catch (e) {
      // The account may have been made with its answer lost on the way: the browser then sends
      // the request again by itself and hears "taken" about it, or the page hears nothing. One
      // sign-in with the same name and password tells; only when it fails is the refusal shown.
      const lost = !e || e.status === undefined || String(e.message).indexOf('username_taken') >= 0;
      if (lost) {
        try {
          return await br.login(name, password);
        } catch (again) { /* the register's own answer stands */ }
      }
      throw brFail(br.errText(e), e && e.status);
    }
    return br.login(name, password);
  };

  // One sign-out at a time, shown while it runs. The upload and the logout together wait at most
  // as long as one request may; past that the account ends here all the same.
  let signingOut = null;
  br.signOut = () => {
    if (!signingOut) {
      signingOut = signOutNow().finally(() => {
        signingOut = null;
      });
    }
    return signingOut;
  };
  const signOutNow = async () => {
    st.busy = true;
    br.setMsg(__t('Çıkış yapılıyor…'));
    // Only the account box: for everyone else the account has not changed yet.
    try {
      br.api.render();
    } catch (e) { /* it says so when the sign-out ends */ }
    const until = Date.now() + BR_TIMEOUT_MS;
    const inTime = (p) => {
      let timer = 0;
      const late = new Promise((ok) => {
        timer = setTimeout(() => ok(false), Math.max(0, until - Date.now()));
      });
      return Promise.race([Promise.resolve(p).catch(() => false), late]).finally(() => clearTimeout(timer));
    };
    let sent = false;
    if (typeof br.snapshot === 'function') {
      // A failed upload leaves the cloud copy at its last one.
      sent = await inTime(br.snapshot().then((ok) => ok === true));
    }
    if (st.sess && Date.now() < until) {
      // The session ends here whatever the server says.
      await inTime(br.http('/auth/v1/logout', { body: {} }));
    }
    if (!sent && typeof br.keepUnsent === 'function') br.keepUnsent('signout');
    br.googleSignOut();
    br.clearAccount(['zuvra.__sess', 'zuvra.__me', 'zuvra.__acct']);
    st.busy = false;
    br.setMsg('');
    const reloads = typeof br.applyAuth === 'function' ? await br.applyAuth(null, null, null) : false;
    if (!reloads) br.emit();
    return true;
  };

  br.deleteAccount = async () => {
    if (signingOut) return false;
    try {
      await br.rpc('zuvra_delete_account', {});
    } catch (e) {
      br.setMsg(__t('Hesap silinemedi: {0}. İnternet bağlantını kontrol edip tekrar dene.', [e && e.message ? e.message : String(e)]));
      br.emit();
      return false;
    }
    br.googleSignOut();
    br.clearAccount(['zuvra.__sess', 'zuvra.__acct']);
    const reloads = typeof br.applyAuth === 'function' ? await br.applyAuth(null, null, null) : false;
    if (!reloads) br.emit();
    return true;
  };

  const pass = (kind) => (name, args) => {
    if (typeof name !== 'string' || !name.startsWith(BR_PASS[kind]) || !BR_FUNCS.has(name)) {
      return Promise.reject(brFail('bad_function'));
    }
    return br.rpc(name, args === undefined ? {} : args, true);
  };

  br.boot = () => {
    if (!enabled) return;
    for (const fn of hooks.bootFirst) {
      try {
        if (fn()) return;
      } catch (e) { /* the ordinary start goes on */ }
    }
    if (typeof br.bootReturn === 'function' && br.bootReturn()) return;
    if (st.sess) br.link().catch(() => br.emit());
  };

  const api = {
    get enabled() { return enabled; },
    get signed() { return !!(st.user && st.sess); },
    get user() { return st.user ? { id: st.user.id, name: st.user.name } : null; },
    get me() { return st.me ? { code: st.me.code, name: st.me.name } : null; },
    get acct() { return st.acct ? { username: st.acct.username, google: st.acct.google } : null; },
    get busy() { return st.busy; },
    get msg() { return st.msg; },
    on(fn) {
      if (typeof fn === 'function') listeners.push(fn);
    },
    render() {},
    signIn() {},
    register: (name, password) => br.register(name, password),
    login: (name, password) => br.login(name, password),
    linkGoogle() {},
    signOut: () => br.signOut(),
    deleteAccount: () => br.deleteAccount(),
    validUser: brValidUser,
    normUser: brNormUser,
    claimLogin: () => br.rpc('zuvra_claim_login', {}),
    touchLogin: () => br.rpc('zuvra_touch_login', {}),
    isAdmin: () => br.rpc('zuvra_is_admin', {}).then((a) => a === true || (Array.isArray(a) && a[0] === true)),
    touch() {},
    vs: pass('vs'),
    chat: pass('chat'),
    puz: pass('puz'),
    vsVerify: (room) => br.fresh().then((s) => br.http(cfg.vsVerifyUrl || '/functions/v1/vs-verify', { body: { room }, token: s.access_token })),
  };
  br.api = api;

  for (const part of BR_PARTS) {
    try {
      part(br);
    } catch (e) {
      console.warn('back-end client part:', e && e.message ? e.message : e);
    }
  }
  Bridge = api;
  if (enabled && typeof window !== 'undefined' && typeof window.addEventListener === 'function') {
    window.addEventListener('online', () => {
      if (st.sess) br.link().catch(() => br.emit());
    });
    // Another tab refreshed the session: its tokens are the live ones now.
    window.addEventListener('storage', (e) => {
      if (!e || e.key !== 'zuvra.__sess') return;
      if (st.sess) br.adoptStored();
      heard();
    });
    hearsTabs = true;
  }
  br.boot();
  return br;
}

onBoot(3, () => {
  if (!Bridge) brCreate();
});
