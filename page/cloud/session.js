// The account session and its refresh. A refresh token is single-use and every tab of the page on
// this storage holds the same one: tabs take turns to spend it, and one that finds it spent takes
// the session the spender stored.

const BR_REFRESH_EARLY_MS = 90000;
// How long a tab waits for the session another tab may just have stored (after it held the lock,
// or when the server refused the refresh token as spent).
const BR_TAB_WAIT_MS = 3000;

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

// The answer of a refresh grant that says the token was spent already.
function brSpent(e) {
  return !!e && e.status >= 400 && e.status < 500 && /already used/i.test(String(e.message));
}

bridgePart('session', (br) => {
  const ops = {};
  const { st } = br;

  ops.saveSession = (rec) => {
    st.sess = rec;
    if (rec) store.local.setJson('zuvra.__sess', rec);
    else store.local.remove('zuvra.__sess');
  };
  // Another tab of the page on this storage may have refreshed the session: the stored record is
  // then a later one of the same player, and this tab's copy of the single-use refresh token is
  // spent. Null when the stored record is this tab's own, another player's, or older (one of
  // the same second is as good as this tab's).
  ops.storedNewer = (s) => {
    const o = brSessionRecord(store.local.json('zuvra.__sess'));
    if (!o || !s || o.user.id !== s.user.id || o.refresh_token === s.refresh_token) return null;
    return o.expires_at >= s.expires_at ? o : null;
  };
  ops.adoptStored = () => {
    const o = br.storedNewer(st.sess);
    if (o) st.sess = o;
    return st.sess;
  };
  // Another tab's write reaches this one a moment after it is made (this tab may already hold the
  // lock the writer let go): the later session another tab stored, as soon as it is here, or
  // null after ms; at once where tabs cannot hear each other (br.hearsTabs, tabs.js).
  const waiting = new Set();
  ops.sessionHeard = () => {
    if (st.sess) br.adoptStored();
    for (const fn of waiting) fn();
  };
  const storedSoon = (s, ms) => new Promise((ok) => {
    const now = br.storedNewer(s);
    if (now || !br.hearsTabs()) {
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
  ops.dropSession = () => {
    const mine = st.sess;
    st.sess = null;
    st.user = null;
    const stored = brSessionRecord(store.local.json('zuvra.__sess'));
    if (!stored || (mine && stored.refresh_token === mine.refresh_token)) store.local.remove('zuvra.__sess');
  };

  // Stores a session from an authentication answer.
  ops.keep = (a, fallbackUser) => {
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
  // (a lock of the origin where the browser has one): a second grant with a spent token would
  // end the session. Before spending it, and after a refusal, the session another tab stored is
  // taken when it is later.
  // A session whose token the service refused before its time: renewed now, or over.
  let refused = null;
  const due = (s) => s === refused || s.expires_at * 1000 - BR_REFRESH_EARLY_MS <= Date.now();
  const grant = (s) => br.http('/auth/v1/token?grant_type=refresh_token', { body: { refresh_token: s.refresh_token }, auth: false });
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
      a = await grant(s);
    } catch (e) {
      if (!(e.status >= 400 && e.status < 500)) throw e;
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
      // Spent by a grant whose answer reached no page (a tab closed or reloaded while it was on
      // its way): the service takes a just-spent token once more for a short while, answering
      // with the session that grant started. One more try; then the session is over.
      let again = null;
      if (brSpent(e)) {
        try {
          again = await grant(s);
        } catch (e2) {
          if (!(e2.status >= 400 && e2.status < 500)) throw e2;
        }
      }
      if (!again) {
        if (st.sess !== s && st.sess) return st.sess;
        if (st.sess === s) br.expired();
        throw e;
      }
      a = again;
    }
    // A sign-out or another sign-in meanwhile wins over this answer.
    if (st.sess !== s) return st.sess;
    return br.keep(a, s.user);
  };
  let refreshing = null;
  ops.fresh = () => {
    const s = br.adoptStored();
    if (!s) return Promise.reject(brFail('signed_out', 401));
    if (!due(s)) return Promise.resolve(s);
    if (refreshing) return refreshing;
    refreshing = brLocked('zuvra-session', spend).finally(() => {
      refreshing = null;
    });
    return refreshing;
  };

  // The service answered 401 to session s before its time (a sign-out on another device ends
  // every session of the account): it is renewed once, and where the service ended it, it is over
  // here too rather than kept as if it were alive.
  ops.renew = (s) => {
    if (!s || st.sess !== s || refused === s) return;
    refused = s;
    br.fresh().catch(() => {});
  };

  ops.expired = () => {
    br.dropSession();
    br.setMsg(__t('Oturumun kapandı. Devam etmek için tekrar giriş yap.'));
    br.emit();
  };
  return { ops };
});
