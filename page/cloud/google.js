// Google sign-in on each host, and adding Google to a user-name account. In the browser the page
// leaves for the back-end's authorize address and comes back with tokens in the address fragment;
// those are taken only when this device started a sign-in (the marker below), so a crafted link
// cannot sign the player in to someone else's account.

// Written just before every authorize redirect; the return is accepted within an hour.
const GOOGLE_MARK = 'zuvrad.gsignin';
const GOOGLE_MARK_MS = 3600000;
const GOOGLE_FRAGMENT_KEYS = ['access_token', 'refresh_token', 'error', 'error_description'];

function googleMarkValid(now) {
  const m = store.local.json(GOOGLE_MARK);
  const t = m && typeof m === 'object' ? cloudNum(m.t) : NaN;
  return t > 0 && t <= now + 60000 && now - t < GOOGLE_MARK_MS;
}

// The desktop hand-off (signin, a folder above) keeps its own marker while its browser sign-in
// runs; the hand-off owns its rules and tells this file how to read it (setGoogleDesk). Without
// it no such marker counts.
let googleDesk = null;

function setGoogleDesk(pending) {
  googleDesk = pending;
}

function googleDeskMark(now) {
  return !!googleDesk && !!googleDesk(now);
}

function googleFragment() {
  try {
    const h = String(HOST_LOC.hash || '').replace(/^#/, '');
    if (!h) return null;
    const p = new URLSearchParams(h);
    return GOOGLE_FRAGMENT_KEYS.some((k) => p.has(k)) ? p : null;
  } catch (e) {
    return null;
  }
}

function googleClearFragment() {
  try {
    HOST_HIST.replaceState(HOST_HIST.state, '', HOST_LOC.pathname + HOST_LOC.search);
  } catch (e) { /* the address keeps its fragment; it is never read twice */ }
}

function googleHasAndroid() {
  return typeof androidHas === 'function' && androidHas('googleSignIn');
}

bridgePart('google', (br) => {
  const ops = {};
  const api = {};
  const { st, cfg } = br;

  // The authorize redirect of the browser copy, back to this very page.
  ops.authorize = () => {
    store.local.setJson(GOOGLE_MARK, { t: Date.now() });
    const back = HOST_LOC.origin + HOST_LOC.pathname;
    HOST_LOC.assign(`${cfg.url}/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent(back)}`);
  };

  ops.endLink = (text) => {
    st.busy = false;
    const l = st.linking || br.storedLink();
    if (l && l.sess) {
      // The account's own session comes back, unless it was refreshed meanwhile (the copy's
      // refresh token is then spent).
      const cur = st.sess;
      if (!cur || cur.user.id !== l.sess.user.id || cur.expires_at < l.sess.expires_at) br.saveSession(l.sess);
      if (!st.user) st.user = { id: l.sess.user.id, name: '' };
    }
    st.linking = null;
    store.local.remove('zuvra.__link');
    br.setMsg(text);
    br.emit();
  };

  ops.finishLink = async (googleToken) => {
    const l = st.linking;
    try {
      if (!l || !brTokenOk(googleToken)) throw brFail('bad_code', 400);
      await br.http('/rest/v1/rpc/zuvra_link_finish', { body: { p_code: l.code }, token: googleToken });
    } catch (e) {
      br.endLink(br.errText(e));
      return false;
    }
    br.endLink(__t('Google hesabın bağlandı. Artık Google ile de giriş yapabilirsin.'));
    try {
      await br.info();
    } catch (e) { /* the account line waits for the next link */ }
    return true;
  };

  // A stored link counts only together with a session.
  ops.storedLink = () => {
    const l = store.local.json('zuvra.__link');
    if (!l || typeof l !== 'object' || typeof l.code !== 'string') return null;
    const sess = brSessionRecord(l.sess);
    return sess ? { code: l.code, sess } : null;
  };

  // Signs in with tokens that came from outside (the address fragment, the desktop hand-off).
  ops.signInWith = async (t, failText) => {
    const now = Math.floor(Date.now() / 1000);
    const at = cloudNum(t.expires_at);
    const inS = cloudNum(t.expires_in);
    const rec = brSessionRecord({
      access_token: t.access_token,
      refresh_token: t.refresh_token,
      expires_at: at > 0 ? at : now + (inS > 0 ? inS : 3600),
      user: { id: '' },
    });
    try {
      if (!rec) throw brFail('bad_session');
      const u = await br.http('/auth/v1/user', { method: 'GET', token: rec.access_token });
      const id = u && typeof u.id === 'string' ? u.id : '';
      if (!id) throw brFail('bad_answer');
      br.keep(rec, { id });
      br.setMsg('');
      await br.link();
      return true;
    } catch (e) {
      br.dropSession();
      br.setMsg(failText);
      br.emit();
      return false;
    }
  };

  // The return from the authorize redirect; true when start-up has nothing more to do.
  ops.bootReturn = () => {
    const h = googleFragment();
    if (!h) return false;
    const now = Date.now();
    const ours = googleMarkValid(now) || googleDeskMark(now);
    if (h.has('access_token')) {
      googleClearFragment();
      if (!ours) return false;
      store.local.remove(GOOGLE_MARK);
      store.local.remove('zuvrad.deskauth');
      const l = br.storedLink();
      if (l) {
        st.linking = l;
        st.busy = true;
        br.finishLink(h.get('access_token')).then(() => {
          if (!st.sess) return null;
          // The link's outcome stays on show through the sign-in link that follows.
          const said = st.msg;
          return br.link().then(() => {
            if (!st.msg && said) {
              br.setMsg(said);
              br.emit();
            }
          });
        }).catch(() => br.emit());
        return true;
      }
      br.signInWith({
        access_token: h.get('access_token'),
        refresh_token: h.get('refresh_token'),
        expires_at: h.get('expires_at'),
        expires_in: h.get('expires_in'),
      }, __t('Giriş tamamlanamadı.'));
      return true;
    }
    if (h.has('error_description') || h.has('error')) {
      googleClearFragment();
      store.local.remove(GOOGLE_MARK);
      if (br.storedLink() || st.linking) {
        st.linking = st.linking || br.storedLink();
        br.endLink('');
      }
      br.setMsg(__t('Google girişi iptal edildi ya da başarısız oldu.'));
      br.emit();
    }
    return false;
  };

  api.signIn = () => {
    if (!br.enabled) {
      br.setMsg(BR_OFFLINE);
      br.emit();
      return;
    }
    if (typeof DESK !== 'undefined' && DESK) {
      br.deskSignIn();
      return;
    }
    if (st.busy) return;
    if (googleHasAndroid()) {
      st.busy = true;
      br.setMsg(__t('Google hesabı seçiliyor…'));
      br.emit();
      try {
        window.ZuvraNative.googleSignIn(cfg.googleWebClientId);
      } catch (e) {
        st.busy = false;
        br.setMsg(__t('Giriş başlatılamadı.'));
        br.emit();
      }
      return;
    }
    try {
      br.authorize();
    } catch (e) {
      br.setMsg(__t('Giriş başlatılamadı.'));
      br.emit();
    }
  };

  api.linkGoogle = async () => {
    const a = st.acct;
    if (!st.sess || !a || !a.username || a.google || st.busy) return false;
    st.busy = true;
    br.setMsg(__t('Google hesabı bağlanıyor…'));
    br.emit();
    let code;
    try {
      const r = cloudRow(await br.rpc('zuvra_link_begin', {}));
      code = r && typeof r.code === 'string' ? r.code : '';
      if (!code) throw brFail('bad_code', 400);
    } catch (e) {
      st.busy = false;
      br.setMsg(br.errText(e));
      br.emit();
      return false;
    }
    st.linking = { code, sess: Object.assign({}, st.sess, { user: { id: st.sess.user.id } }) };
    store.local.setJson('zuvra.__link', st.linking);
    const failStart = () => br.endLink(__t('Giriş başlatılamadı.'));
    if (typeof DESK !== 'undefined' && DESK) {
      br.deskSignIn();
    } else if (googleHasAndroid()) {
      try {
        window.ZuvraNative.googleSignIn(cfg.googleWebClientId);
      } catch (e) {
        failStart();
      }
    } else {
      try {
        br.authorize();
      } catch (e) {
        failStart();
      }
    }
    return true;
  };

  // The Android host's answer to googleSignIn: {token} or {error}.
  const nativeAuth = async (r) => {
    st.busy = false;
    const token = r && typeof r.token === 'string' && r.token ? r.token : '';
    const err = r && typeof r.error === 'string' ? r.error : '';
    const failNet = __t('Google ile giriş yapılamadı. İnternet bağlantını kontrol et.');
    if (!token) {
      if (st.linking) {
        br.endLink(!err || err === 'cancel' ? '' : failNet);
        return;
      }
      if (!err || err === 'cancel') br.setMsg('');
      else if (err === 'config') br.setMsg(__t('Google girişi bu sürümde ayarlanmadı.'));
      else if (err === 'nocred') br.setMsg(__t("Telefonda Google hesabı bulunamadı. Ayarlar'dan bir hesap ekle."));
      else br.setMsg(failNet);
      br.emit();
      return;
    }
    const grant = () => br.http('/auth/v1/token?grant_type=id_token', { body: { provider: 'google', id_token: token }, auth: false });
    if (st.linking) {
      let g;
      try {
        g = await grant();
      } catch (e) {
        br.endLink(br.errText(e));
        return;
      }
      await br.finishLink(g && g.access_token);
      return;
    }
    br.setMsg(__t('Giriş yapılıyor…'));
    br.emit();
    try {
      br.keep(await grant());
      await br.link();
    } catch (e) {
      br.dropSession();
      br.setMsg(__t('Giriş tamamlanamadı: {0}', [e && e.message ? e.message : String(e)]));
      br.emit();
    }
  };
  const start = () => {
    window.zuvraNativeAuth = nativeAuth;
  };
  return { ops, api, start };
});
