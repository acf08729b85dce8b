// The update backup's restore, and what it needs: part of the first script, so that it runs
// before any other page script reads a record or writes a fresh one in place of a lost one.

const UPD_KEY = 'zuvra.upd';
const UPD_BAK = 'zuvrabak';
// The page's version as the build writes it (the host's APP_VERSION is not declared yet here).
const UPD_THIS_VERSION = '%ZUVRA:version%';

function updPlainObject(v) {
  return !!v && typeof v === 'object' && !Array.isArray(v);
}

// The settings record with its defaults; anything unreadable gives the defaults.
function updLoad() {
  let r = store.json(UPD_KEY);
  if (!updPlainObject(r)) r = {};
  const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  // Keyed by the update host's version texts: no inherited names.
  const later = Object.create(null);
  if (updPlainObject(r.later)) {
    for (const [k, v] of Object.entries(r.later)) if (typeof v === 'number' && Number.isFinite(v)) later[k] = v;
  }
  return {
    notify: r.notify !== false,
    lastCheck: num(r.lastCheck),
    lastUpdate: num(r.lastUpdate),
    lastVer: typeof r.lastVer === 'string' ? r.lastVer : null,
    later,
  };
}

// A copy of every game key, kept on the device while the installer runs.
// What a backup may hold of one stored key: its text, or null when the key stays out. Account and
// sync records ("zuvra.__", also inside the profiles' stashes) would bring back a session the
// player ended (its refresh token is a live credential), and device keys ("zuvrad.": the
// developer unlock, the lock's failed tries, ...) belong to this moment of the device alone.
function updBackupText(k, v) {
  if (typeof k !== 'string' || typeof v !== 'string' || !k.startsWith('zuvra') || k === UPD_BAK) return null;
  if (k.startsWith('zuvra.__') || k.startsWith('zuvrad.')) return null;
  if (!k.startsWith('zuvrap.data.')) return v;
  let stash;
  try {
    stash = JSON.parse(v);
  } catch (e) {
    return v; // unreadable: the profile list reads it as empty, as it would have
  }
  if (!updPlainObject(stash)) return v;
  const own = Object.keys(stash).filter((m) => m.startsWith('zuvra.__'));
  if (!own.length) return v;
  for (const m of own) delete stash[m];
  return JSON.stringify(stash);
}

function updReload() {
  try { window.location.reload(); } catch (e) { /* nothing to reload */ }
}

// After a version change: keys the install lost come back from the backup (present keys are
// never overwritten), once per change, and the page starts again on them.
function updAfterBoot() {
  const st = updLoad();
  if (st.lastVer && st.lastVer !== UPD_THIS_VERSION) {
    st.lastUpdate = Date.now();
    const rec = store.local.json(UPD_BAK);
    let n = 0;
    if (updPlainObject(rec) && rec.v === 1 && updPlainObject(rec.data)) {
      for (const [k, v] of Object.entries(rec.data)) {
        // A backup of an older version may still hold what a backup must not.
        const kept = updBackupText(k, v);
        if (kept === null || store.local.get(k) !== null) continue;
        if (store.local.set(k, kept)) n++;
      }
    }
    if (n > 0) setTimeout(updReload, 50);
  }
  st.lastVer = UPD_THIS_VERSION;
  store.setJson(UPD_KEY, st);
}
