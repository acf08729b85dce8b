// Cloud sync, the uploads: every local change of progress is stamped and the whole progress goes
// up as one snapshot, for the account it is bound to. (bind.js decides at each sign-in which copy
// stands; kept.js keeps what a replacement would have destroyed.)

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

function syncNum(v) {
  return cloudNum(v) || 0;
}

bridgePart('uploads', (br) => {
  const ops = {};
  const api = {};
  const { st } = br;
  let pendingAt = 0;
  let stampTimer = 0;
  let uploadTimer = 0;
  let tries = 0;
  // One upload at a time: a slower one must not land after a newer one. A request for an upload
  // while one runs is the next upload, sent when this one ends, with the progress as it is then.
  let sending = null;
  let next = null;

  // Once this page replaced the progress (or another tab did) and starts again, what it writes
  // meanwhile is no change of the player's, and an upload on its way out would send the cloud
  // copy back up under a new stamp (and make the next start adopt it a second time).
  const flushAt = () => {
    if (stampTimer) clearTimeout(stampTimer);
    stampTimer = 0;
    if (pendingAt && !st.leaving) store.local.set('zuvra.__at', String(pendingAt));
    pendingAt = 0;
  };
  const dropAt = () => {
    if (stampTimer) clearTimeout(stampTimer);
    stampTimer = 0;
    pendingAt = 0;
  };
  const stopUpload = () => {
    if (uploadTimer) clearTimeout(uploadTimer);
    uploadTimer = 0;
  };
  const planUpload = (ms) => {
    stopUpload();
    uploadTimer = setTimeout(() => {
      uploadTimer = 0;
      br.snapshot().catch(() => {});
    }, ms);
  };

  ops.flushAt = flushAt;
  ops.dropAt = dropAt;
  ops.stopUpload = stopUpload;
  ops.progress = syncProgress;
  ops.wipe = syncWipe;
  ops.write = syncWrite;
  // The time of the latest local change, the one not yet stamped included.
  ops.changedAt = () => Math.max(pendingAt, syncNum(store.local.get('zuvra.__at')));
  // Local changes the cloud has not had: a change newer than the last upload's.
  ops.unsent = () => br.changedAt() > syncNum(store.local.get('zuvra.__synced'));

  api.touch = () => {
    if (st.leaving) return;
    pendingAt = Date.now();
    if (!stampTimer) stampTimer = setTimeout(flushAt, SYNC_STAMP_MS);
    if (br.enabled && st.sess) planUpload(SYNC_UPLOAD_MS);
  };

  const bound = () => br.enabled && !st.leaving && st.sess && st.user && store.local.get('zuvra.__uid') === st.user.id;

  // The upload of the whole progress, for the account it is bound to. Stored only on the answer
  // the back-end gives a save (calls.js fails any other); every failure but 401 is tried again.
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
      if (st.leaving) return false;
      tries = Math.min(tries + 1, SYNC_RETRY_MAX);
      if (!next) planUpload(SYNC_RETRY_MS * tries);
      return false;
    }
    tries = 0;
    // Only forward, and only for the binding it was sent for (a sign-out may have ended it).
    if (!bound() || st.user.id !== uid) return true;
    const synced = syncNum(store.local.get('zuvra.__synced'));
    if (syncNum(at) > synced) store.local.set('zuvra.__synced', at);
    // Another tab sent newer progress meanwhile, and this older copy may have landed after it.
    else if (syncNum(at) < synced) planUpload(SYNC_UPLOAD_MS);
    return true;
  };
  ops.snapshot = () => {
    if (!bound()) return Promise.resolve(false);
    stopUpload();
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

  const onHide = () => {
    flushAt();
    br.snapshot().catch(() => {});
  };
  const start = () => {
    store.onChange(() => api.touch());
    try {
      window.addEventListener('pagehide', onHide);
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden') onHide();
      });
    } catch (e) { /* no document: nothing to watch */ }
  };
  return { ops, api, start };
});
