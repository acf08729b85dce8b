// The transport to the back-end and the calls through it: the remote functions by name, the
// pass-through calls of other subsystems, and the texts a failure shows.

// A request that has not answered after this long fails as if the network were away.
const BR_TIMEOUT_MS = 20000;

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

function brMessage(data, status) {
  if (data && typeof data === 'object') {
    for (const k of ['message', 'msg', 'error_description', 'error']) {
      if (typeof data[k] === 'string' && data[k]) return data[k];
    }
  }
  return `HTTP ${status}`;
}

// The back-end answers JSON, or nothing at all. A 2xx answer of another kind (a sign-in page of
// a hotel's network, a proxy's notice) never came from it: the call did not get through.
function brAnswer(res, text) {
  if (!text) return { ok: true, data: null };
  const type = res.headers && typeof res.headers.get === 'function' ? String(res.headers.get('content-type') || '') : '';
  if (!/^application\/([\w.+-]+\+)?json\b/i.test(type)) return { ok: false };
  try {
    return { ok: true, data: JSON.parse(text) };
  } catch (e) {
    return { ok: false };
  }
}

bridgePart('calls', (br) => {
  const ops = {};
  const { st, cfg, enabled } = br;

  ops.errText = (e) => {
    const m = e && e.message !== undefined ? String(e.message) : String(e);
    for (const [code, text] of BR_ERR) if (m.indexOf(code) >= 0) return text;
    if (!e || e.status === undefined) return BR_NO_NET;
    return m;
  };

  // The transport. `path` is relative to the back-end (or the versus verification address).
  ops.http = (path, o = {}) => {
    if (!enabled) return Promise.reject(brFail(BR_OFFLINE));
    // A page that starts again over another state sends nothing more in the old one.
    if (st.leaving) return Promise.reject(brFail('leaving'));
    let url = null;
    if (typeof path === 'string' && /^\/(?!\/)/.test(path)) url = cfg.url + path;
    else if (typeof path === 'string' && cfg.vsVerifyUrl && path === cfg.vsVerifyUrl) url = path;
    if (!url) return Promise.reject(brFail('bad_path'));
    const method = o.method || 'POST';
    const auth = o.token ? false : o.auth !== false;
    const headers = { apikey: cfg.key, 'Content-Type': 'application/json' };
    const bearer = o.token || (auth && st.sess ? st.sess.access_token : (br.publishable ? '' : cfg.key));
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
      if (res.ok) {
        const a = brAnswer(res, text);
        if (!a.ok) throw brFail('not_the_backend');
        return a.data;
      }
      let data = null;
      if (text) {
        try {
          data = JSON.parse(text);
        } catch (e) {
          data = null;
        }
      }
      throw brFail(brMessage(data, res.status), res.status);
    })();
    return Promise.race([run, late]).finally(() => clearTimeout(timer));
  };

  // A remote function. With `as` (an account id) it goes only with that account's session: a
  // session of another account fails it as one that has to be renewed would (401).
  ops.rpc = (name, args, needAuth = true, as = '') => {
    if (!BR_FUNCS.has(name)) return Promise.reject(brFail('bad_function'));
    if (!enabled) return Promise.reject(brFail(BR_OFFLINE));
    const pre = needAuth || st.sess ? br.fresh() : Promise.resolve(null);
    return pre.then(() => {
      if (as && (!st.sess || st.sess.user.id !== as)) throw brFail('other_account', 401);
      const used = st.sess;
      return br.http(`/rest/v1/rpc/${name}`, { body: args || {}, auth: !!used }).catch((e) => {
        if (e && e.status === 401 && used) br.renew(used);
        throw e;
      });
    });
  };

  ops.info = () => br.rpc('zuvra_account_info', {}).then((a) => {
    const r = cloudRow(a) || {};
    st.acct = { username: cloudText(r.username, CLOUD_NAME_MAX), google: r.google === true };
    store.local.setJson('zuvra.__acct', st.acct);
    br.emit();
    return st.acct;
  });

  // The calls of other subsystems, each kept to its own prefix.
  ops.pass = (kind, name, args) => {
    if (typeof name !== 'string' || !name.startsWith(BR_PASS[kind]) || !BR_FUNCS.has(name)) {
      return Promise.reject(brFail('bad_function'));
    }
    return br.rpc(name, args === undefined ? {} : args, true);
  };
  return { ops };
});
