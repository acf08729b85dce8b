// User-name accounts (sign-in and creation), sign-out and account deletion.

// Sign-out waits this long for the last upload, and then this long for the logout: a hung save
// must not keep the logout from being sent, and the player is not kept waiting past both.
const BR_OUT_SAVE_MS = 10000;
const BR_OUT_LOGOUT_MS = 10000;

// A promise's outcome, or false once ms have passed; a failure counts as false.
function brWithin(p, ms) {
  let timer = 0;
  const late = new Promise((ok) => {
    timer = setTimeout(() => ok(false), ms);
  });
  return Promise.race([Promise.resolve(p).catch(() => false), late]).finally(() => clearTimeout(timer));
}

bridgePart('signing', (br) => {
  const ops = {};
  const api = {};
  const { st, cfg, enabled } = br;

  ops.login = async (name, password) => {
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
    // The link said what there is to say (a refused adoption's words stay).
    st.busy = false;
    br.emit();
    return true;
  };

  // A name already taken never signs in by itself: the page cannot tell another player's account
  // from this player's own whose answer was lost (the browser's resend of a lost request hears
  // "taken" too), so the failure says so (code username_taken) and the account screen offers the
  // sign-in. Only a register that got no answer at all tries the sign-in once.
  ops.register = async (name, password) => {
    if (!brValidUser(name)) throw brFail(BR_ERR[0][1]);
    if (typeof password !== 'string' || password.length < 6) throw brFail(BR_ERR[1][1]);
    if (!enabled) throw brFail(BR_OFFLINE);
    try {
      await br.http('/rest/v1/rpc/zuvra_register', { body: { p_username: brNormUser(name), p_password: password }, auth: false });
    } catch (e) {
      if (!e || e.status === undefined) {
        try {
          return await br.login(name, password);
        } catch (again) { /* the register's own failure stands */ }
      }
      const out = brFail(br.errText(e), e && e.status);
      if (String(e && e.message).indexOf('username_taken') >= 0) out.code = 'username_taken';
      throw out;
    }
    return br.login(name, password);
  };

  // One sign-out at a time, shown while it runs. The last upload and the logout each have a bound
  // of their own; past them the account ends here all the same.
  let signingOut = null;
  ops.signOut = () => {
    if (!signingOut) {
      signingOut = signOutNow().finally(() => {
        signingOut = null;
      });
    }
    return signingOut;
  };
  // The logout, for the session there was: refreshed first when it is due (an expired token
  // would leave the session valid at the server), else as it is.
  const logout = (had) => br.fresh().catch(() => null).then((s) => {
    const use = s && s.user.id === had.user.id ? s : had;
    return br.http('/auth/v1/logout', { body: {}, token: use.access_token });
  });
  const signOutNow = async () => {
    st.busy = true;
    br.setMsg(__t('Çıkış yapılıyor…'));
    // Only the account box: for everyone else the account has not changed yet.
    try {
      br.api.render();
    } catch (e) { /* it says so when the sign-out ends */ }
    const had = st.sess;
    // A failed upload leaves the cloud copy at its last one.
    const sent = await brWithin(br.snapshot({ last: true }).then((ok) => ok === true), BR_OUT_SAVE_MS);
    // The session ends here whatever the server says.
    if (had) await brWithin(logout(had), BR_OUT_LOGOUT_MS);
    br.moved('signout');
    br.googleSignOut();
    br.clearAccount(['zuvra.__sess', 'zuvra.__me', 'zuvra.__acct']);
    st.busy = false;
    br.setMsg('');
    // What did not go up is kept as the guest progress comes back, in one step with it.
    if (!(await br.applyAuth(null, null, null, false, sent ? null : 'signout'))) br.emit();
    return true;
  };

  ops.deleteAccount = async () => {
    if (signingOut) return false;
    try {
      await br.rpc('zuvra_delete_account', {});
    } catch (e) {
      br.setMsg(__t('Hesap silinemedi: {0}. İnternet bağlantını kontrol edip tekrar dene.', [e && e.message ? e.message : String(e)]));
      br.emit();
      return false;
    }
    const gone = st.user ? st.user.id : store.local.get('zuvra.__uid');
    br.moved('delete');
    // What this device kept of the account goes with it.
    br.forgetKept(gone);
    br.googleSignOut();
    br.clearAccount(['zuvra.__sess', 'zuvra.__acct']);
    if (!(await br.applyAuth(null, null, null))) br.emit();
    return true;
  };

  api.register = (name, password) => br.register(name, password);
  api.login = (name, password) => br.login(name, password);
  api.signOut = () => br.signOut();
  api.deleteAccount = () => br.deleteAccount();
  return { ops, api };
});
