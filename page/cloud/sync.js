// Cloud sync, the uploads: every local change of progress is stamped and the whole progress goes
// up as one snapshot, for the account it is bound to, once the start-up link has decided which
// copy stands (decide.js decides; bind.js carries out the binding step at each sign-in; kept.js
// keeps what a replacement would have destroyed).
//
// What this device knows of the cloud copy lives in records of the profile: `zuvra.__base`, the
// last copy it uploaded or took ({at, sum, own}); `zuvra.__sent`, the sums of the copies it sent
// lately, written before each is sent, so that one whose answer never came back is still known
// as its own. `zuvra.__at` and `zuvra.__synced` keep their stamps for devices that compare those.

const SYNC_STAMP_MS = 1000;
const SYNC_UPLOAD_MS = 1500;
const SYNC_RETRY_MS = 5000;
const SYNC_RETRY_MAX = 6;
const SYNC_SENT_MAX = 8;
// How long a page that is about to start again waits for its upload under way to be answered.
const SYNC_SETTLE_MS = 10000;
// What the cloud held when this page read it stands for this long; an upload later reads again.
const SYNC_FRESH_MS = 2000;

// The progress keys: the profile's own but its account records and the device's settings.
function syncIsProgress(k) {
  return store.isProgress(k);
}

function syncKeys() {
  return store.keys().filter(syncIsProgress);
}

// Every progress key with its value (inside a whole operation, as it leaves them).
function syncProgress() {
  const out = {};
  for (const k of syncKeys()) {
    const v = store.get(k);
    if (v !== null) out[k] = v;
  }
  return out;
}

// Inside a whole operation these are staged with it; the change they make is no player's.
function syncWipe() {
  for (const k of syncKeys()) store.remove(k);
}

// Replaces the progress with the members of o that are progress keys with text values.
function syncWrite(o) {
  syncWipe();
  if (!o || typeof o !== 'object') return;
  for (const k of Object.keys(o)) {
    if (syncIsProgress(k) && typeof o[k] === 'string') store.set(k, o[k]);
  }
}

function syncSumOf(data) {
  return syncSum(data, syncIsProgress);
}

// The progress as this page found it (the client is made before the page's own start-up writes).
let syncLoaded = null;
function syncLoad() {
  syncLoaded = { at: syncStamp(store.get('zuvra.__at')), sum: syncSumOf(syncProgress()) };
}

// The last copy this device uploaded or took. A device that knew only the stamp of its last
// upload (`zuvra.__synced`) knows the copy by its sum when no change came after that stamp: then
// the progress as the page found it is that copy.
function syncBase() {
  const r = store.json('zuvra.__base');
  if (r && typeof r === 'object' && typeof r.sum === 'string' && r.sum) return { at: syncStamp(r.at), sum: r.sum, own: r.own === true };
  const at = syncStamp(store.get('zuvra.__synced'));
  if (!at) return null;
  return { at, sum: syncLoaded && syncLoaded.at <= at ? syncLoaded.sum : '', own: false, legacy: true };
}

function syncSent() {
  const r = store.json('zuvra.__sent');
  return Array.isArray(r) ? r.filter((s) => typeof s === 'string' && s).slice(-SYNC_SENT_MAX) : [];
}

// The cloud copy of a link answer, as the decision reads it.
function syncCloudOf(snap) {
  return snap ? { sum: syncSumOf(snap), at: syncStamp(snap['zuvra.__at']) } : null;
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
  // Nothing goes up before the start-up link has decided which copy stands; nothing goes up over
  // a cloud copy this device could not take (until it starts again).
  let decided = false;
  let blocked = false;
  // When this page last read the cloud copy and found it one this device knows: an upload a
  // moment later needs no second read. A save that failed, or whose answer never came, leaves
  // the cloud copy unknown.
  let readAt = 0;
  // Writes of the cloud copy's own (a replacement, a set-aside) are no change of the player's.
  let quiet = 0;

  // Once this page replaced the progress (or another tab did) and starts again, what it writes
  // meanwhile is no change of the player's, and an upload on its way out would send the cloud
  // copy back up under a new stamp.
  const flushAt = () => {
    if (stampTimer) clearTimeout(stampTimer);
    stampTimer = 0;
    const at = pendingAt;
    pendingAt = 0;
    if (!at || st.leaving) return;
    // A write that changed nothing of the progress (the saved round again, a record of the
    // page's own) is no change, and gets no stamp.
    const base = syncBase();
    if (base && base.sum && syncSumOf(syncProgress()) === base.sum) return;
    store.local.set('zuvra.__at', String(syncNextAt(at, base ? base.at : 0)));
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
  const retry = () => {
    tries = Math.min(tries + 1, SYNC_RETRY_MAX);
    if (!next) planUpload(SYNC_RETRY_MS * tries);
  };

  ops.flushAt = flushAt;
  ops.dropAt = dropAt;
  ops.stopUpload = stopUpload;
  ops.progress = syncProgress;
  ops.wipe = syncWipe;
  ops.write = syncWrite;
  ops.base = syncBase;
  ops.sumOf = syncSumOf;
  syncLoad();
  // The time of the latest local change, the one not yet stamped included.
  ops.changedAt = () => Math.max(pendingAt, syncStamp(store.local.get('zuvra.__at')));
  // The player changed progress here since the last copy this device uploaded or took.
  ops.unsent = () => {
    const base = syncBase();
    if (base && base.sum) return syncSumOf(syncProgress()) !== base.sum;
    return br.changedAt() > (base ? base.at : 0);
  };
  ops.quietly = (fn) => {
    quiet++;
    try {
      return fn();
    } finally {
      quiet--;
    }
  };
  ops.decided = (on, stop) => {
    if (on !== undefined) decided = !!on;
    if (stop) blocked = true;
    return decided;
  };
  ops.cloudRead = () => {
    readAt = Date.now();
  };
  ops.uploading = () => !!sending;
  // Resolves once no upload of this page is on its way, or after ms.
  ops.uploadSettled = (ms = SYNC_SETTLE_MS) => (sending ? brWithin(next || sending, ms).then(() => undefined) : Promise.resolve());

  api.touch = () => {
    if (st.leaving || quiet) return;
    pendingAt = Date.now();
    if (!stampTimer) stampTimer = setTimeout(flushAt, SYNC_STAMP_MS);
    if (br.enabled && st.sess) planUpload(SYNC_UPLOAD_MS);
  };

  const bound = () => br.enabled && !st.leaving && st.sess && st.user && store.local.get('zuvra.__uid') === st.user.id;

  // What the decision says of an upload now.
  const verdict = () => syncDecide({
    when: 'upload',
    user: !!(st.sess && st.user),
    bound: bound() ? 'same' : 'other',
    local: { sum: syncSumOf(syncProgress()), at: br.changedAt() },
    base: syncBase(),
    decided,
    blocked,
  });

  // Failures of a save, or of the read before it: every one but 401 is tried again.
  const failed = (e) => {
    if (e && e.status === 401) return false;
    if (!st.leaving) retry();
    return false;
  };

  // The upload of the whole progress, for the account it is bound to, once this device has read
  // what the cloud holds now (unless it did a moment ago): a copy another device sent meanwhile
  // is taken (its changes kept first), never overwritten. Stored only on the answer the back-end
  // gives a save (calls.js fails any other). `again`: the progress goes up even unchanged, once the
  // cloud copy is known to be one this device knows (the sign-out's last word).
  const uploadOnce = async (again) => {
    if (!bound()) return false;
    flushAt();
    const v = verdict();
    const unchanged = v.act === 'none' && v.same;
    if (v.act !== 'upload' && !(unchanged && again)) return unchanged;
    if (!(readAt > 0 && Date.now() - readAt <= SYNC_FRESH_MS)) {
      const look = brLook();
      let row;
      try {
        row = cloudRow(await br.rpc('zuvra_link', { p_name: look.name, p_avatar: look.avatar, p_trophies: brTrophies() }));
      } catch (e) {
        return failed(e);
      }
      if (!bound()) return false;
      const seen = await br.checkCloud(cloudData(row && row.data), row);
      // The sign-out's last word goes even over a cloud copy that is this very progress.
      if (seen !== 'send' && !(seen === 'none' && again)) return seen === 'none';
      readAt = Date.now();
    }
    const base = syncBase();
    const data = syncProgress();
    const sum = syncSumOf(data);
    const stamped = syncStamp(store.local.get('zuvra.__at'));
    // A change is stamped after the copy it was made on (flushAt); a copy of no change keeps its stamp.
    const at = String(stamped && stamped >= (base ? base.at : 0) ? stamped : syncNextAt(Date.now(), base ? base.at : 0));
    data['zuvra.__at'] = at;
    const look = brLook();
    const uid = st.user.id;
    // Known as this device's own before it goes: its answer may never come back.
    const sent = syncSent().filter((s) => s !== sum);
    sent.push(sum);
    store.local.setJson('zuvra.__sent', sent.slice(-SYNC_SENT_MAX));
    try {
      await br.rpc('zuvra_save', { p_data: data, p_name: look.name, p_avatar: look.avatar });
    } catch (e) {
      readAt = 0;
      return failed(e);
    }
    tries = 0;
    // Only for the binding it was sent for (a sign-out may have ended it).
    if (!bound() || st.user.id !== uid) return true;
    store.local.setJson('zuvra.__base', { at: Number(at), sum, own: true });
    // The stamp of the last upload only moves forward (a slow upload of another tab may end
    // after a newer one).
    if (syncStamp(at) > syncStamp(store.local.get('zuvra.__synced'))) store.local.set('zuvra.__synced', at);
    // The progress changed meanwhile, or another tab's newer copy landed before this older one.
    if (syncSumOf(syncProgress()) !== sum) planUpload(SYNC_UPLOAD_MS);
    return true;
  };

  // The link that decides, when none has: the one under way, else one of this upload's own.
  const decideFirst = async () => {
    try {
      if (st.linkRun) await st.linkRun;
      else await br.link();
    } catch (e) { /* not decided: tried again later */ }
    if (st.leaving) return false;
    if (!decided) {
      retry();
      return false;
    }
    return br.snapshot();
  };

  // The sign-out's upload (`opts.last`) starts no link of its own, and sends the progress even
  // unchanged when the cloud copy was read a moment ago; so does the binding step's (`opts.even`)
  // when the cloud copy is not this progress.
  ops.snapshot = (opts = {}) => {
    if (!bound()) return Promise.resolve(false);
    stopUpload();
    if (!decided && !blocked) {
      if (opts.last) return Promise.resolve(!br.unsent());
      return decideFirst();
    }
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
    sending = brLocked('zuvra-save', () => uploadOnce(!!(opts.last || opts.even))).finally(() => {
      sending = null;
    });
    return sending;
  };

  const onHide = () => {
    flushAt();
    if (decided) br.snapshot().catch(() => {});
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
