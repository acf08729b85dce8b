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

bridgePart((br) => {
  const { st, api } = br;
  let pendingAt = 0;
  let stampTimer = 0;
  let uploadTimer = 0;
  let tries = 0;

  const flushAt = () => {
    if (stampTimer) clearTimeout(stampTimer);
    stampTimer = 0;
    if (pendingAt) store.local.set('zuvra.__at', String(pendingAt));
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
    pendingAt = Date.now();
    if (!stampTimer) stampTimer = setTimeout(flushAt, SYNC_STAMP_MS);
    if (br.enabled && st.sess) planUpload(SYNC_UPLOAD_MS);
  };

  // The upload of the whole progress, for the account it is bound to.
  br.snapshot = async () => {
    if (!br.enabled || !st.sess || !st.user || store.local.get('zuvra.__uid') !== st.user.id) return false;
    if (uploadTimer) clearTimeout(uploadTimer);
    uploadTimer = 0;
    flushAt();
    const at = store.local.get('zuvra.__at') || String(Date.now());
    const data = syncProgress();
    data['zuvra.__at'] = at;
    const look = brLook();
    try {
      await br.rpc('zuvra_save', { p_data: data, p_name: look.name, p_avatar: look.avatar });
    } catch (e) {
      if (e && e.status === 401) return false;
      tries = Math.min(tries + 1, SYNC_RETRY_MAX);
      planUpload(SYNC_RETRY_MS * tries);
      return false;
    }
    store.local.set('zuvra.__synced', at);
    tries = 0;
    return true;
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

  // The binding step: true when the page reloads.
  br.applyAuth = async (u, snap, row) => {
    const b = store.local.get('zuvra.__uid');
    if (u && b === u.id) {
      const cloudAt = snap ? cloudNum(snap['zuvra.__at']) || 0 : 0;
      const synced = cloudNum(store.local.get('zuvra.__synced')) || 0;
      if (snap && cloudAt > synced) {
        syncWrite(snap);
        adoptLook(row, snap);
        dropAt();
        store.local.set('zuvra.__at', String(cloudAt));
        store.local.set('zuvra.__synced', String(cloudAt));
        br.reload();
        return true;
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
        br.reload();
        return true;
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
        br.reload();
        return true;
      }
      br.snapshot().catch(() => {});
      br.emit();
      return false;
    }
    if (b) {
      const g = store.local.json('zuvra.__guest');
      syncWrite(g && typeof g === 'object' && !Array.isArray(g) ? g : {});
      for (const k of ['zuvra.__uid', 'zuvra.__synced', 'zuvra.__me', 'zuvra.__q', 'zuvra.__sess']) store.local.remove(k);
      br.reload();
      return true;
    }
    br.emit();
    return false;
  };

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
