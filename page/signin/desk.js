// Google sign-in of the desktop program. The shell's sign_in opens the public web copy of the game
// in the system browser with "?desk=PORT.NONCE"; that browser copy signs in with Google and hands
// the tokens to the program's loopback listener, which passes them back to the desktop page
// through window.zuvraDeskAuth. The page never checks the nonce: the listener does.

const DESK_RE = /^(\d{4,5})\.([A-Za-z0-9]{32,64})$/;
const DESK_KEY = 'zuvrad.deskauth';
const DESK_MS = 900000; // as long as the listener waits

// The pending hand-off of this browser, or null when there is none that may still be used. Only
// inside its window: an old marker would let a crafted token link sign the visitor in to someone
// else's account (a marker stamped ahead of the clock counts as old).
function deskPending(now) {
  const d = store.local.json(DESK_KEY);
  if (!d || typeof d !== 'object' || typeof d.k !== 'string') return null;
  const m = DESK_RE.exec(d.k);
  const t = cloudNum(d.t);
  if (!m || !(t > 0) || t > now + 60000 || now - t > DESK_MS) return null;
  return { port: m[1], nonce: m[2] };
}

// The Google sign-in's return reads this hand-off's marker as its own.
setGoogleDesk(deskPending);

// A marker that can no longer be used goes at once.
function deskSweep(now) {
  if (store.local.get(DESK_KEY) !== null && !deskPending(now)) store.local.remove(DESK_KEY);
}

function deskInShell() {
  return typeof DESK !== 'undefined' && !!DESK;
}

bridgePart('desktop', (br) => {
  const ops = {};
  const { st, cfg } = br;

  // In the desktop shell: starts the browser sign-in; the tokens arrive later.
  ops.deskSignIn = () => {
    br.setMsg(__t("Tarayıcıda Google ile giriş yap, sonra ZÜVRA'ya dön."));
    br.emit();
    let call;
    try {
      call = DESK('sign_in');
    } catch (e) {
      call = Promise.reject(e);
    }
    return Promise.resolve(call).then(() => true, (e) => {
      const text = e === 'config' ? __t('Google girişi bu sürümde ayarlanmadı.') : __t('Giriş başlatılamadı.');
      if (st.linking) br.endLink(text);
      else {
        br.setMsg(text);
        br.emit();
      }
      return false;
    });
  };

  // In the browser copy, on the return from Google: the tokens go to the program on this
  // computer, and this browser keeps no session of its own. False leaves the return to the
  // ordinary handling (the browser copy then signs itself in).
  ops.deskHandoff = (h) => {
    const now = Date.now();
    const p = deskPending(now);
    if (!p) return false;
    store.local.remove(DESK_KEY);
    googleClearFragment();
    const get = (k) => (h.get(k) == null ? '' : String(h.get(k)));
    let expires = get('expires_at');
    if (!expires) {
      const inS = cloudNum(h.get('expires_in'));
      expires = String(Math.floor(now / 1000 + (inS > 0 ? inS : 3600)));
    }
    const q = new URLSearchParams();
    q.set('n', p.nonce);
    q.set('access_token', get('access_token'));
    q.set('refresh_token', get('refresh_token'));
    q.set('expires_at', expires);
    br.setMsg(__t('Giriş tamamlandı. Bilgisayardaki ZÜVRA uygulamasına dönülüyor…'));
    br.emit();
    // The fragment never reaches a server: the listener's page reads it and posts it.
    HOST_LOC.replace(`http://127.0.0.1:${p.port}/cb#${q.toString()}`);
    return true;
  };

  // The browser copy's start-up: a "?desk=" start leaves for Google at once; a return from
  // Google with a pending hand-off goes back to the program.
  const bootFirst = () => {
    deskSweep(Date.now());
    if (deskInShell()) return false; // the parameter means nothing inside the program
    try {
      const v = new URLSearchParams(String(HOST_LOC.search || '')).get('desk');
      if (v !== null && DESK_RE.test(v)) {
        store.local.setJson(DESK_KEY, { k: v, t: Date.now() });
        HOST_HIST.replaceState(HOST_HIST.state, '', HOST_LOC.pathname);
        br.setMsg(__t('Bilgisayardaki ZÜVRA için Google ile giriş yapılıyor…'));
        br.emit();
        const back = HOST_LOC.origin + HOST_LOC.pathname;
        HOST_LOC.assign(`${cfg.url}/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent(back)}`);
        return true;
      }
    } catch (e) { /* a plain start */ }
    const h = googleFragment();
    if (!h || !store.local.json(DESK_KEY)) return false;
    if (h.has('access_token')) return br.deskHandoff(h);
    if (h.has('error_description')) store.local.remove(DESK_KEY);
    return false;
  };

  // In the desktop shell: the listener's tokens, once per accepted hand-off.
  const deskAuth = async (r) => {
    const access = r && typeof r.access_token === 'string' ? r.access_token : '';
    if (!access) {
      if (st.linking) br.endLink('');
      else {
        br.setMsg('');
        br.emit();
      }
      return;
    }
    if (st.linking) {
      await br.finishLink(access);
      if (!st.sess) return;
      // The link's outcome stays on show through the sign-in link that follows.
      const said = st.msg;
      await br.link().catch(() => {});
      if (!st.msg && said) br.setMsg(said);
      br.emit();
      return;
    }
    br.setMsg(__t('Giriş yapılıyor…'));
    br.emit();
    await br.signInWith({
      access_token: access,
      refresh_token: r.refresh_token,
      expires_at: r.expires_at,
    }, __t('Giriş tamamlanamadı.'));
  };
  const start = () => {
    if (deskInShell()) window.zuvraDeskAuth = deskAuth;
  };
  return { ops, start, hooks: { bootFirst } };
});
