// The back-end client: the only code that talks to the hosted back-end. This file holds its
// settings, its state, the sign-in link and start-up, and assembles the client (`Bridge`) from
// its parts, each in a file of its own (session.js: the session and its refresh; calls.js: the
// transport and the calls; signing.js: user-name accounts, sign-out and deletion; tabs.js:
// other tabs on this storage; queues.js; sync.js, kept.js, bind.js: the cloud copy; and the
// screens). A part answers the operations it makes (bridgePart below); the client merges them in
// one place. Created at start-up step 3.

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

// The client's surface: every public operation (Bridge) and every internal one the parts call on
// each other (br). Each is made by exactly one part; one that none made, or two made, is an error.
const BR_API = [
  'on', 'render', 'signIn', 'register', 'login', 'linkGoogle', 'signOut', 'deleteAccount', 'validUser', 'normUser',
  'claimLogin', 'touchLogin', 'isAdmin', 'friends', 'addFriend', 'respond', 'removeFriend', 'playerCard', 'touch',
  'submitMatch', 'flush', 'logGame', 'flushLogs', 'logsOn', 'setLogs', 'sendFeedback', 'flushFeedback', 'board',
  'vs', 'chat', 'puz', 'vsVerify',
];
const BR_OPS = [
  // the client itself (this file)
  'emit', 'setMsg', 'run', 'reload', 'leave', 'link', 'clearAccount', 'googleSignOut', 'boot',
  // session.js
  'saveSession', 'storedNewer', 'adoptStored', 'sessionHeard', 'dropSession', 'keep', 'fresh', 'renew', 'expired',
  // calls.js
  'errText', 'http', 'rpc', 'info', 'pass',
  // signing.js
  'login', 'register', 'signOut', 'deleteAccount',
  // tabs.js
  'moved', 'noteNext', 'hearsTabs',
  // sync.js
  'flushAt', 'dropAt', 'stopUpload', 'progress', 'wipe', 'write', 'base', 'sumOf', 'changedAt', 'unsent', 'quietly',
  'decided', 'cloudRead', 'uploading', 'uploadSettled', 'snapshot',
  // kept.js
  'keepUnsent', 'forgetKept', 'keptWanted', 'dropKept', 'keptCopies', 'bringBack', 'bringBackSay',
  // bind.js
  'applyAuth', 'checkCloud',
  // google.js
  'authorize', 'endLink', 'finishLink', 'storedLink', 'signInWith', 'bootReturn',
  // the desktop hand-off (page/signin)
  'deskSignIn', 'deskHandoff',
];
// What a part may ask to run at a moment of the client's own: before the ordinary start-up
// (true: start-up has nothing more to do), after every sign-in link that did not reload.
const BR_HOOKS = ['bootFirst', 'afterLink'];

const BR_PARTS = [];
let Bridge = null;

// A part of the client: make(br) answers what it adds, {ops, api, hooks, start}: its internal
// operations, its public ones, its hooks, and its own start, which runs once the whole client
// stands. A part reaches the others only through br, at the time it runs.
function bridgePart(name, make) {
  if (typeof name !== 'string' || !name || typeof make !== 'function') throw new TypeError('bridgePart(name, make)');
  BR_PARTS.push({ name, make });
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

// Puts a part's operations into `into`, each under a name of the surface and made once. What is
// refused is an error of the page: a client with a gap or a clash does not work as written.
function brMerge(into, ops, names, owners, part, what) {
  if (ops === undefined || ops === null) return;
  if (typeof ops !== 'object') {
    console.error(`back-end client: part ${part} gave ${what} that are not an object`);
    return;
  }
  for (const name of Object.keys(ops)) {
    const fn = ops[name];
    if (!names.includes(name)) console.error(`back-end client: part ${part} made ${what} ${name}, which the client does not have`);
    else if (typeof fn !== 'function') console.error(`back-end client: ${what} ${name} of part ${part} is no function`);
    else if (owners.has(name)) console.error(`back-end client: ${what} ${name} made twice (parts ${owners.get(name)} and ${part})`);
    else {
      owners.set(name, part);
      into[name] = fn;
    }
  }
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
    // The sign-in link under way, if any.
    linkRun: null,
  };
  st.user = st.sess ? { id: st.sess.user.id, name: '' } : null;
  const me = store.local.json('zuvra.__me');
  if (me && typeof me === 'object') st.me = { code: typeof me.code === 'string' ? me.code : '', name: typeof me.name === 'string' ? me.name : '' };
  const acct = store.local.json('zuvra.__acct');
  if (acct && typeof acct === 'object') st.acct = { username: typeof acct.username === 'string' ? acct.username : '', google: acct.google === true };

  const br = { cfg, enabled, publishable: !!cfg.keyPrefix && cfg.key.startsWith(cfg.keyPrefix), st, api: null };

  const ops = {};
  ops.emit = () => {
    try {
      br.api.render();
    } catch (e) {
      console.error('back-end client: account box:', e);
    }
    for (const fn of listeners.slice()) {
      try {
        fn();
      } catch (e) {
        // one listener never stops the others, and its fault is still the page's
        console.error('back-end client: listener:', e);
      }
    }
  };
  ops.setMsg = (text) => {
    st.msg = text || '';
  };

  // One hook's failure leaves the others, and is reported like any failure of another's code.
  ops.run = async (name, ...args) => {
    for (const fn of hooks[name] || []) {
      try {
        await fn(...args);
      } catch (e) {
        console.error(`back-end client: ${name} failed:`, e);
      }
    }
  };

  ops.reload = (ms = 60) => {
    setTimeout(() => {
      try {
        HOST_LOC.reload();
      } catch (e) { /* the next start shows the new state */ }
    }, ms);
  };

  // From here on this page writes no progress and sends nothing: the keys it loaded are being
  // replaced, and it starts again.
  ops.leave = () => {
    st.leaving = true;
    store.hold();
  };

  // The player row of the signed-in account, the binding of local progress, then the queues and
  // the account information. `st.linkRun` is the link under way (an upload waits for its decision).
  const linkOnce = async () => {
    let row;
    for (let round = 0; ; round++) {
      const look = brLook();
      row = cloudRow(await br.rpc('zuvra_link', { p_name: look.name, p_avatar: look.avatar, p_trophies: brTrophies() }));
      if (!row || (typeof row.id !== 'string' && typeof row.id !== 'number') || row.id === '') throw brFail('bad_answer');
      const id = String(row.id);
      const name = cloudText(row.name, CLOUD_NAME_MAX);
      // A friend code has at most 12 characters; a longer one is none rather than another code.
      st.me = { code: typeof row.code === 'string' && row.code.length <= 12 ? row.code : '', name };
      store.local.setJson('zuvra.__me', st.me);
      st.user = { id, name };
      br.setMsg('');
      // 'again': the binding step waited for an upload of this page, and needs the copy as it is now.
      const done = await br.applyAuth(st.user, cloudData(row.data), row, round > 0);
      if (done === 'again' && round < 2) continue;
      if (done === true) return row;
      break;
    }
    await br.run('afterLink', row);
    try {
      await br.info();
    } catch (e) { /* the account line waits for the next link */ }
    return row;
  };
  ops.link = () => {
    const run = linkOnce();
    st.linkRun = run;
    const done = () => {
      if (st.linkRun === run) st.linkRun = null;
    };
    run.then(done, done);
    return run;
  };

  ops.clearAccount = (keys) => {
    br.dropSession();
    st.me = null;
    st.acct = null;
    st.linking = null;
    for (const k of keys) store.local.remove(k);
    // A pending link must not outlive the session it belongs to, nor may the update backup keep one.
    store.local.remove('zuvra.__link');
    if (typeof updScrubBackup === 'function') updScrubBackup();
  };

  ops.googleSignOut = () => {
    try {
      if (typeof androidHas === 'function' && androidHas('googleSignOut')) window.ZuvraNative.googleSignOut();
    } catch (e) { /* the host keeps its own state */ }
  };

  ops.boot = () => {
    if (!enabled) return;
    // A failing hook is reported, and the ordinary start goes on.
    for (const fn of hooks.bootFirst) if (callOut(fn)) return;
    if (br.bootReturn()) return;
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
  };
  const own = {
    on(fn) {
      if (typeof fn === 'function') listeners.push(fn);
    },
    validUser: brValidUser,
    normUser: brNormUser,
    claimLogin: () => br.rpc('zuvra_claim_login', {}),
    touchLogin: () => br.rpc('zuvra_touch_login', {}),
    isAdmin: () => br.rpc('zuvra_is_admin', {}).then((a) => a === true || (Array.isArray(a) && a[0] === true)),
    vs: (name, args) => br.pass('vs', name, args),
    chat: (name, args) => br.pass('chat', name, args),
    puz: (name, args) => br.pass('puz', name, args),
    vsVerify: (room) => br.fresh().then((s) => br.http(cfg.vsVerifyUrl || '/functions/v1/vs-verify', { body: { room }, token: s.access_token })),
  };
  br.api = api;

  // The client assembled in one place: its own operations, then each part's.
  const opOwners = new Map();
  const apiOwners = new Map();
  brMerge(br, ops, BR_OPS, opOwners, 'client', 'operation');
  brMerge(api, own, BR_API, apiOwners, 'client', 'public operation');
  const starts = [];
  for (const part of BR_PARTS) {
    let made;
    try {
      made = part.make(br);
    } catch (e) {
      console.error(`back-end client: part ${part.name} failed:`, e);
      continue;
    }
    if (!made || typeof made !== 'object') {
      console.error(`back-end client: part ${part.name} made nothing`);
      continue;
    }
    brMerge(br, made.ops, BR_OPS, opOwners, part.name, 'operation');
    brMerge(api, made.api, BR_API, apiOwners, part.name, 'public operation');
    for (const [name, fn] of Object.entries(made.hooks || {})) {
      if (!BR_HOOKS.includes(name) || typeof fn !== 'function') console.error(`back-end client: part ${part.name} has a hook ${name} the client does not run`);
      else hooks[name].push(fn);
    }
    if (made.start !== undefined) {
      if (typeof made.start === 'function') starts.push([part.name, made.start]);
      else console.error(`back-end client: the start of part ${part.name} is no function`);
    }
  }
  const gaps = [...BR_OPS.filter((n) => !opOwners.has(n)), ...BR_API.filter((n) => !apiOwners.has(n)).map((n) => `Bridge.${n}`)];
  if (gaps.length) console.error(`back-end client: no part made ${gaps.join(', ')}`);
  Bridge = api;
  for (const [name, fn] of starts) {
    try {
      fn();
    } catch (e) {
      console.error(`back-end client: part ${name} did not start:`, e);
    }
  }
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
