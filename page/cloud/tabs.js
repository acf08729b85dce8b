// Other tabs of the page on this storage. A tab that signs out, binds the progress to another
// account, replaces it with the cloud copy or switches profile says so first, in a device record
// of its own (`zuvrad.moved`), before it writes any key of the change; every other tab then holds
// its writes and starts again in the new state, and says what happened once it stands. A session
// that another tab refreshed is taken over; one that ended there ends here too.

const FOLLOW_KEY = 'zuvrad.moved';
// This tab's word to itself across the reload (a tab's own session storage).
const FOLLOW_NOTE = 'zuvra.follow';

// What the player reads after the reload, by what the other tab did.
function followText(why, profileName) {
  if (why === 'profile') return __t('Başka bir sekmede {0} profiline geçildi.', [profileName || '']);
  if (why === 'signout') return __t('Başka bir sekmede hesaptan çıkış yapıldı.');
  if (why === 'delete') return __t('Başka bir sekmede hesap silindi.');
  if (why === 'signin') return __t('Başka bir sekmede giriş yapıldı.');
  if (why === 'account') return __t('Başka bir sekmede başka bir hesapla giriş yapıldı.');
  if (why === 'cloud') return __t('Başka bir sekmede ilerlemen yenilendi.');
  if (why === 'restored') return __t('Saklanan ilerlemen geri geldi.');
  return '';
}

// Told by the tab that makes the change, before it writes any of it. Profiles (created before the
// back-end client) says it through here too.
function followMoved(why) {
  store.local.setJson(FOLLOW_KEY, { why: String(why), t: Date.now(), n: Math.random().toString(36).slice(2, 10) });
}

function followNoteTake() {
  try {
    const v = sessionStorage.getItem(FOLLOW_NOTE);
    if (v === null) return null;
    sessionStorage.removeItem(FOLLOW_NOTE);
    const r = JSON.parse(v);
    return r && typeof r === 'object' && typeof r.why === 'string' ? r : null;
  } catch (e) {
    return null;
  }
}

bridgePart('tabs', (br) => {
  const ops = {};
  const { st } = br;

  // A page on its way out has nothing more to say.
  ops.moved = (why) => {
    if (!st.leaving) followMoved(why);
  };

  const profileNow = () => {
    try {
      return typeof Profiles !== 'undefined' && Profiles ? Profiles.activeId : '';
    } catch (e) {
      return '';
    }
  };

  // A word for this tab to show once it has started again.
  ops.noteNext = (why) => {
    try {
      sessionStorage.setItem(FOLLOW_NOTE, JSON.stringify({ why, p: profileNow() }));
    } catch (e) { /* it starts again without a word */ }
  };

  // Another tab changed whose progress the keys hold: nothing more is written or sent from what
  // this tab loaded, and it starts again over what is stored now.
  const follow = (why) => {
    if (st.leaving) return;
    br.leave();
    br.noteNext(why);
    br.reload(0);
  };

  // The session record another tab wrote.
  const sessionChanged = () => {
    const stored = brSessionRecord(store.local.json('zuvra.__sess'));
    if (st.sess && !stored) {
      // Ended there (a refused refresh): over here as well, the progress stays bound.
      st.sess = null;
      st.user = null;
      br.setMsg(__t('Oturumun kapandı. Devam etmek için tekrar giriş yap.'));
      br.emit();
    } else if (!st.sess && stored && stored.user.id && stored.user.id === store.local.get('zuvra.__uid')) {
      // The same account signed in again there, over the progress bound to it here.
      st.sess = stored;
      st.user = { id: stored.user.id, name: st.me ? st.me.name : '' };
      br.setMsg('');
      br.emit();
    }
    br.sessionHeard();
  };

  // A binding another tab wrote: followed once the writes around it stand. A step that did not
  // land puts its writes back (the binding among them), and puts nothing on the move.
  let uidBefore;
  let uidCheck = 0;
  const uidHeard = (e) => {
    if (uidCheck) return;
    uidBefore = e.oldValue;
    uidCheck = setTimeout(() => {
      uidCheck = 0;
      const now = store.local.get('zuvra.__uid');
      if (now !== uidBefore && !st.leaving) follow(now ? 'account' : 'signout');
    }, 50);
  };

  // Only local storage holds these keys (a tab's session storage is its own).
  const onStorage = (e) => {
    if (!e || st.leaving) return;
    if (e.key === FOLLOW_KEY) {
      if (e.newValue === null) return;
      let why = '';
      try {
        why = String(JSON.parse(e.newValue).why || '');
      } catch (err) { /* a change all the same */ }
      follow(why);
    } else if (e.key === 'zuvrap.active') {
      // A tab of an older page says nothing first; this is the last word of its switch.
      if (e.newValue !== profileNow()) follow('profile');
    } else if (e.key === 'zuvra.__uid') {
      uidHeard(e);
    } else if (e.key === 'zuvra.__sess') {
      sessionChanged();
    }
  };

  let hears = false;
  ops.hearsTabs = () => hears;

  const start = () => {
    if (br.enabled || typeof Profiles !== 'undefined') {
      try {
        window.addEventListener('storage', onStorage);
        hears = br.enabled;
      } catch (e) { /* no window: one tab */ }
    }

    // After the reload: what happened, on the stage and, for the account, in the account box.
    const note = followNoteTake();
    if (note) {
      let name = '';
      try {
        const p = Profiles.active();
        name = p && p.name ? p.name : '';
      } catch (e) { /* no profile */ }
      const why = note.why === 'profile' || note.p !== profileNow() ? 'profile' : note.why;
      const text = followText(why, name);
      if (text) {
        callOut('acctNotice', text);
        if (why === 'signout' || why === 'delete') br.setMsg(text);
      }
    }
  };
  return { ops, start };
});
