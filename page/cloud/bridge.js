// The back-end client: the only code that talks to the hosted back-end. This file holds its
// settings, its state and its public object (`Bridge`), the sign-in link and start-up; its jobs
// live in files of their own (session.js: the session and its refresh; calls.js: the transport
// and the calls; signing.js: user-name accounts, sign-out and deletion; follow.js: other tabs on
// this storage; queues.js; sync.js, kept.js, bind.js: the cloud copy). Each adds its operations
// with bridgePart(fn), which runs fn(br) with the client's internals before the client starts
// (br.api is the public object). Created at start-up step 3.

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

const BR_OFFLINE = __t('Çevrim içi özellikler bu sürümde ayarlanmadı.');
const BR_NO_NET = __t('Sunucuya bağlanılamadı. İnternet bağlantını kontrol et.');
const BR_BAD_LOGIN = __t('Kullanıcı adı ya da şifre yanlış.');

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

function brCreate() {
  const cfg = BR_CFG;
  const enabled = !!(cfg.url && cfg.key);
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
    // Set once this page starts again over progress that is no longer what it loaded: it then
    // writes, stamps and sends nothing more.
    leaving: false,
  };
  st.user = st.sess ? { id: st.sess.user.id, name: '' } : null;
  const me = store.local.json('zuvra.__me');
  if (me && typeof me === 'object') st.me = { code: typeof me.code === 'string' ? me.code : '', name: typeof me.name === 'string' ? me.name : '' };
  const acct = store.local.json('zuvra.__acct');
  if (acct && typeof acct === 'object') st.acct = { username: typeof acct.username === 'string' ? acct.username : '', google: acct.google === true };

  const br = { cfg, enabled, publishable: !!cfg.keyPrefix && cfg.key.startsWith(cfg.keyPrefix), st, hooks, api: null };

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

  br.run = async (name, ...args) => {
    for (const fn of hooks[name] || []) {
      try {
        await fn(...args);
      } catch (e) { /* one hook's failure leaves the others */ }
    }
  };

  br.reload = (ms = 60) => {
    setTimeout(() => {
      try {
        HOST_LOC.reload();
      } catch (e) { /* the next start shows the new state */ }
    }, ms);
  };

  // From here on this page writes no progress and sends nothing: the keys it loaded are being
  // replaced, and it starts again.
  br.leave = () => {
    st.leaving = true;
    try {
      store.hold();
    } catch (e) { /* a store without holds writes on until the reload */ }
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
    vs: (name, args) => br.pass('vs', name, args),
    chat: (name, args) => br.pass('chat', name, args),
    puz: (name, args) => br.pass('puz', name, args),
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
      if (st.sess && !st.leaving) br.link().catch(() => br.emit());
    });
  }
  br.boot();
  return br;
}

onBoot(3, () => {
  if (!Bridge) brCreate();
});
