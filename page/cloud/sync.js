// Cloud sync: every local change of progress is stamped and the whole progress goes up as one
// snapshot; at each sign-in the binding step decides, without merging keys, whether the cloud copy
// replaces the local one or the local one goes up. Guest progress is set aside while an account is
// bound and comes back at sign-out.

const SYNC_STAMP_MS = 1000;
const SYNC_UPLOAD_MS = 1500;
const SYNC_RETRY_MS = 5000;
const SYNC_RETRY_MAX = 6;

// The progress keys: the profile's own but its account records and the device's settings.
function syncIsProgress(k) {
  return store.isProgress(k);
}

function syncKeys() {
  return store.keys().filter(syncIsProgress);
}

// Every progress key with its value.
function syncProgress() {
  const out = {};
  for (const k of syncKeys()) {
    const v = store.local.get(k);
    if (v !== null) out[k] = v;
  }
  return out;
}

function syncWipe() {
  for (const k of syncKeys()) store.local.remove(k);
}

// Replaces the progress with the members of o that are progress keys with text values.
function syncWrite(o) {
  syncWipe();
  if (!o || typeof o !== 'object') return;
  for (const k of Object.keys(o)) {
    if (syncIsProgress(k) && typeof o[k] === 'string') store.local.set(k, o[k]);
  }
}

// The local progress a cloud copy or a sign-out replaced before it reached the cloud: one record,
// kept on the device for a while rather than destroyed.
const SYNC_KEPT_KEY = 'zuvra.__kept';
const SYNC_KEPT_MS = 30 * 86400000;
const SYNC_KEPT_MAX = 2000000;

// What the player reads after the reload that replaced the changes.
function syncKeptNote(why) {
  return why === 'signout'
    ? __t('Çıkış yapıldı ama son değişikliklerin sunucuya ulaşmadı. Bu cihazda bir kopyası saklanıyor.')
    : __t('Başka bir cihazdaki ilerlemen yüklendi ve bu cihazdaki gönderilmemiş değişikliklerinin yerine geçti.');
}

function syncKeptRead() {
  const r = store.local.json(SYNC_KEPT_KEY);
  return r && typeof r === 'object' && !Array.isArray(r) && r.v === 1 && r.data && typeof r.data === 'object' ? r : null;
}

// Keeps the progress as it stands, unless the record would not fit; an older one then stays.
function syncKeep(why, fields) {
  const rec = Object.assign({ v: 1, t: Date.now(), why, note: true }, fields, { data: syncProgress() });
  const text = JSON.stringify(rec);
  return text.length < SYNC_KEPT_MAX && store.local.set(SYNC_KEPT_KEY, text);
}

// Gone once its time is over; an unreadable one, or one from ahead of the clock, at once.
function syncKeptSweep(now) {
  if (store.local.get(SYNC_KEPT_KEY) === null) return;
  const r = syncKeptRead();
  const t = r ? cloudNum(r.t) : NaN;
  if (!(t > 0) || t > now + 60000 || now - t > SYNC_KEPT_MS) store.local.remove(SYNC_KEPT_KEY);
}

bridgePart((br) => {
  const { st, api } = br;
  let pendingAt = 0;
  let stampTimer = 0;
  let uploadTimer = 0;
  let tries = 0;
  // One upload at a time: a slower one must not land after a newer one. A request for an upload
  // while one runs is the next upload, sent when this one ends, with the progress as it is then.
  let sending = null;
  let next = null;
  // Set once this page has replaced the progress and starts again: what it writes meanwhile is
  // no change of the player's, and an upload on its way out would send the cloud copy back up
  // under a new stamp (and make the next start adopt it a second time).
  let leaving = false;

  const flushAt = () => {
    if (stampTimer) clearTimeout(stampTimer);
    stampTimer = 0;
    if (pendingAt && !leaving) store.local.set('zuvra.__at', String(pendingAt));
    pendingAt = 0;
  };
  const dropAt = () => {
    if (stampTimer) clearTimeout(stampTimer);
    stampTimer = 0;
    pendingAt = 0;
  };
  const planUpload = (ms) => {
    if (uploadTimer) clearTimeout(uploadTimer);
    uploadTimer = setTimeout(() => {
      uploadTimer = 0;
      br.snapshot().catch(() => {});
    }, ms);
  };

  br.flushAt = flushAt;
  br.dropAt = dropAt;
  br.progress = syncProgress;
  br.wipe = syncWipe;
  br.write = syncWrite;

  api.touch = () => {
    if (leaving) return;
    pendingAt = Date.now();
    if (!stampTimer) stampTimer = setTimeout(flushAt, SYNC_STAMP_MS);
    if (br.enabled && st.sess) planUpload(SYNC_UPLOAD_MS);
  };

  const bound = () => br.enabled && st.sess && st.user && store.local.get('zuvra.__uid') === st.user.id;
  const num = (v) => cloudNum(v) || 0;

  // The upload of the whole progress, for the account it is bound to.
  const uploadOnce = async () => {
    if (!bound()) return false;
    flushAt();
    const at = store.local.get('zuvra.__at') || String(Date.now());
    const data = syncProgress();
    data['zuvra.__at'] = at;
    const look = brLook();
    const uid = st.user.id;
    try {
      await br.rpc('zuvra_save', { p_data: data, p_name: look.name, p_avatar: look.avatar });
    } catch (e) {
      if (e && e.status === 401) return false;
      tries = Math.min(tries + 1, SYNC_RETRY_MAX);
      if (!next) planUpload(SYNC_RETRY_MS * tries);
      return false;
    }
    tries = 0;
    // Only forward, and only for the binding it was sent for (a sign-out may have ended it).
    if (!bound() || st.user.id !== uid) return true;
    const synced = num(store.local.get('zuvra.__synced'));
    if (num(at) > synced) store.local.set('zuvra.__synced', at);
    // Another tab sent newer progress meanwhile, and this older copy may have landed after it.
    else if (num(at) < synced) planUpload(SYNC_UPLOAD_MS);
    return true;
  };
  br.snapshot = () => {
    if (leaving || !bound()) return Promise.resolve(false);
    if (uploadTimer) clearTimeout(uploadTimer);
    uploadTimer = 0;
    if (sending) {
      if (!next) {
        next = sending.then(() => {
          next = null;
          return br.snapshot();
        });
      }
      return next;
    }
    // Tabs on one storage take turns too, each sending the progress as it stands when its turn comes.
    sending = brLocked('zuvra-save', uploadOnce).finally(() => {
      sending = null;
    });
    return sending;
  };

  // Local changes the cloud has not had: a stamp newer than the last upload's.
  const unsent = () => Math.max(pendingAt, num(store.local.get('zuvra.__at'))) > num(store.local.get('zuvra.__synced'));

  // Before the bound progress is replaced: a copy of it when it holds changes that never went up.
  br.keepUnsent = (why, fields) => {
    if (!st.user || store.local.get('zuvra.__uid') !== st.user.id || !unsent()) return false;
    return syncKeep(why, Object.assign({ uid: st.user.id, at: Math.max(pendingAt, num(store.local.get('zuvra.__at'))) }, fields));
  };

  // The active profile takes the account's name and avatar, and the snapshot's photo when valid.
  const adoptLook = (row, snap) => {
    const p = brLook().profile;
    if (!p || !row || typeof row.name !== 'string' || !row.name) return;
    try {
      const av = Math.trunc(Number(row.avatar)) || 0;
      const photo = snap && snap['zuvra.photo'];
      if (typeof okPhoto === 'function' && okPhoto(photo)) {
        Profiles.update(p.id, row.name, av, photo);
        if (typeof Profiles.setPub === 'function') Profiles.setPub(p.id, snap['zuvra.photoPub'] === '1');
      } else {
        Profiles.update(p.id, row.name, av);
      }
    } catch (e) { /* the profile keeps its look */ }
  };

  const restart = () => {
    leaving = true;
    dropAt();
    if (uploadTimer) clearTimeout(uploadTimer);
    uploadTimer = 0;
    br.reload();
    return true;
  };

  // The binding step: true when the page reloads.
  br.applyAuth = async (u, snap, row) => {
    const b = store.local.get('zuvra.__uid');
    if (u && b === u.id) {
      const cloudAt = snap ? cloudNum(snap['zuvra.__at']) || 0 : 0;
      const synced = cloudNum(store.local.get('zuvra.__synced')) || 0;
      if (snap && cloudAt > synced) {
        br.keepUnsent('cloud', { by: cloudAt });
        syncWrite(snap);
        adoptLook(row, snap);
        dropAt();
        store.local.set('zuvra.__at', String(cloudAt));
        store.local.set('zuvra.__synced', String(cloudAt));
        return restart();
      }
      br.snapshot().catch(() => {});
      br.emit();
      return false;
    }
    if (u) {
      if (!b) store.local.setJson('zuvra.__guest', syncProgress());
      if (snap) {
        const a = typeof snap['zuvra.__at'] === 'string' && snap['zuvra.__at'] ? snap['zuvra.__at'] : String(Date.now());
        syncWrite(snap);
        adoptLook(row, snap);
        dropAt();
        store.local.set('zuvra.__uid', u.id);
        store.local.set('zuvra.__at', a);
        store.local.set('zuvra.__synced', a);
        return restart();
      }
      if (b) {
        syncWipe();
        store.local.remove('zuvra.__synced');
      }
      store.local.set('zuvra.__uid', u.id);
      if (b) {
        // The emptied progress reaches the new account before the page starts again.
        try {
          await br.snapshot();
        } catch (e) { /* the next start uploads it */ }
        return restart();
      }
      br.snapshot().catch(() => {});
      br.emit();
      return false;
    }
    if (b) {
      const g = store.local.json('zuvra.__guest');
      syncWrite(g && typeof g === 'object' && !Array.isArray(g) ? g : {});
      for (const k of ['zuvra.__uid', 'zuvra.__synced', 'zuvra.__me', 'zuvra.__q', 'zuvra.__sess']) store.local.remove(k);
      return restart();
    }
    br.emit();
    return false;
  };

  // After the reload that replaced them: the player hears once what became of the changes, in a
  // notice on the game's stage and in the account box after the start-up link.
  syncKeptSweep(Date.now());
  const kept = syncKeptRead();
  if (kept && kept.note === true) {
    const text = syncKeptNote(kept.why);
    delete kept.note;
    store.local.setJson(SYNC_KEPT_KEY, kept);
    try {
      if (typeof acctNotice === 'function') acctNotice(text);
    } catch (e) { /* the account box says it too */ }
    // Signed out, no link comes to say it.
    if (!st.sess) br.setMsg(text);
    let told = false;
    br.hooks.afterLink.push(() => {
      if (told) return;
      told = true;
      if (!st.msg) br.setMsg(text);
    });
  }

  const onHide = () => {
    flushAt();
    br.snapshot().catch(() => {});
  };
  try {
    window.addEventListener('pagehide', onHide);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') onHide();
    });
  } catch (e) { /* no document: nothing to watch */ }
});
