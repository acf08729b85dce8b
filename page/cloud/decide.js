// What the cloud copy of a player's progress needs, decided in one place: from what this device
// knows, what to do when it has read the cloud copy (at a sign-in link, and before each upload:
// take the cloud copy, send the local one, keep a copy first, wait, or do nothing and say why)
// and whether an upload may go at all. No DOM and no storage here; the callers (bind.js,
// sync.js) gather what is known and carry the answer out.
//
// "Changed since" is a matter of what changed, never of clocks: a copy is known by the sum of its
// progress (syncSum), and stamps only order copies for devices that compare them. The page's own
// writes (the saved round written again at start, stamps, records of its own) change no sum.

// A stamp is milliseconds since 1970; one from outside counts only within this range (a clock a
// little ahead is a stamp all the same; 400 nines, text or a negative number are none).
const SYNC_STAMP_MAX = 1e14;

function syncStamp(v) {
  const n = typeof v === 'number' ? v : typeof v === 'string' && /^\s*\d{1,15}\s*$/.test(v) ? Number(v) : NaN;
  return Number.isInteger(n) && n > 0 && n < SYNC_STAMP_MAX ? n : 0;
}

// The stamp of a local change: the clock's time, but always after the copy it was made on, so
// that a copy stamped ahead of this device's clock never makes the next change look older.
function syncNextAt(now, baseAt) {
  const b = syncStamp(baseAt);
  const t = syncStamp(Math.floor(now)) || 1;
  return t > b ? t : Math.min(b + 1, SYNC_STAMP_MAX - 1);
}

// The saved round as progress: which round it is and how far it went. Saving it again (at every
// start, every two seconds of play, on the way out) changes its time played, not the progress; a
// round without a placement is no round.
function syncRoundOf(text) {
  let m = null;
  try {
    m = JSON.parse(text);
  } catch (e) {
    return text === '' ? '' : String(text);
  }
  if (!m || typeof m !== 'object' || m.id === undefined || m.id === null || !(Number(m.moves) >= 1)) return '';
  return JSON.stringify([String(m.id), Number(m.moves), Number(m.score), !!(m.st && m.st.over)]);
}

// A short text that tells copies of progress apart: the same progress gives the same sum wherever
// it was made. `data` is {key: text}; only progress keys count (isProgress).
function syncSum(data, isProgress) {
  const keys = Object.keys(data || {}).filter((k) => typeof data[k] === 'string' && (!isProgress || isProgress(k))).sort();
  // Two 32-bit mixes over every key and value (cyrb53): 53 bits, enough for a player's copies.
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  const add = (s) => {
    for (let i = 0; i < s.length; i++) {
      const c = s.charCodeAt(i);
      h1 = Math.imul(h1 ^ c, 2654435761);
      h2 = Math.imul(h2 ^ c, 1597334677);
    }
    h1 = Math.imul(h1 ^ 0x1f, 2654435761);
    h2 = Math.imul(h2 ^ 0x1f, 1597334677);
  };
  for (const k of keys) {
    const v = k === 'zuvra.match' ? syncRoundOf(data[k]) : data[k];
    // No saved round is the same as none saved.
    if (k === 'zuvra.match' && v === '') continue;
    add(k);
    add(v);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return `s${(4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36)}`;
}

// Every change of progress `a` is in `b` as it stands there (the saved round by which round and
// how far; no saved round here has nothing to lose).
function syncWithin(a, b, isProgress) {
  const val = (o, k) => {
    const v = o && typeof o[k] === 'string' ? o[k] : null;
    return k === 'zuvra.match' ? (v === null ? '' : syncRoundOf(v)) : v;
  };
  return Object.keys(a || {}).every((k) => typeof a[k] !== 'string' || (isProgress && !isProgress(k))
    || (k === 'zuvra.match' && val(a, k) === '') || val(a, k) === val(b, k));
}

// The decision. k, as the caller knows it:
//   when      'link' (the binding step at a sign-in link, a sign-out or deletion, and the read of
//             the cloud copy before an upload) or 'upload' (whether an upload may go)
//   user      a signed-in user (false: signed out or deleted)
//   bound     'same' (the progress is bound to this user's account), 'other' (to another
//             account), 'guest' (to none)
//   local     {sum, at}: the progress here and the stamp of its latest change
//   base      {sum, at, own} of the last copy this device uploaded or took (own: it sent it), or
//             null; for a device that knew only its stamp (`zuvra.__synced`), legacy, with the
//             sum of the progress as the page found it when no change came after that stamp
//             (else sum '')
//   sent      sums of the copies this device sent lately (answered or not)
//   cloud     {sum, at} of the account's cloud copy, or null when the account has none
//   held      the cloud copy holds every change of the progress here (syncWithin): nothing to keep
//   uploading an upload of this page is on its way
//   again     this page started from taking a cloud copy: it takes no second one
//   decided   the start-up link has decided (uploads)
//   blocked   a cloud copy could not be taken this visit (uploads)
//   refused   the device refused the writes the last answer asked for: 'adopt', 'guest', 'restore'
// The answer: {act, keep, guest, wipe, reload, tell, row}
//   act       'none', 'upload', 'adopt', 'wait' (for the upload under way, then link again),
//             'decide' (link first), 'restore' (the guest progress back), 'refuse' (nothing is
//             written, nothing goes up over the cloud copy, and the player is told)
//   keep      what is kept on the device before the local progress is replaced: 'cloud' (changes
//             the player made here since the last copy), 'account' (another account's unsent
//             changes); null for nothing
//   guest     the guest progress is set aside first; wipe: the local progress goes first
//   same      (uploads) nothing changed since the last copy
//   tell      why nothing was done: 'room' (the device has no room for the cloud copy), 'guestRoom'
//             (nor for the guest progress), 'restoreRoom' (nor to bring it back), 'again'
//   row       the rule that answered (for tests and traces)
function syncDecide(k) {
  const out = (act, row, more) => Object.assign({ act, keep: null, guest: false, wipe: false, reload: false, tell: null, same: false, row }, more);
  const local = k.local || { sum: '', at: 0 };
  const base = k.base || null;
  // Changed since the last copy: by what changed. A device that knew only stamps compares those.
  const changed = base && base.sum ? local.sum !== base.sum : syncStamp(local.at) > (base ? syncStamp(base.at) : 0);

  if (k.when === 'upload') {
    if (!k.user || k.bound !== 'same') return out('none', 'upload: not bound to the signed-in account');
    if (k.blocked) return out('none', 'upload: the cloud copy could not be taken here');
    if (!k.decided) return out('decide', 'upload: the start-up link decides first');
    if (base && base.sum && !changed) return out('none', 'upload: nothing changed since the last copy', { same: true });
    return out('upload', 'upload: changed since the last copy');
  }

  if (!k.user) {
    if (k.bound === 'guest') return out('none', 'signed out: nothing bound');
    if (k.refused === 'restore') return out('refuse', 'signed out: no room to bring the guest progress back', { tell: 'restoreRoom' });
    return out('restore', 'signed out: the guest progress comes back', { reload: true });
  }

  const cloud = k.cloud || null;
  if (k.bound === 'guest') {
    if (k.refused) return out('refuse', 'guest: no room to set the guest progress aside', { tell: 'guestRoom' });
    if (cloud) return out('adopt', 'guest: the account\'s copy replaces the guest progress, set aside', { guest: true, reload: true });
    return out('upload', 'guest: the guest progress becomes the account\'s first copy', { guest: true });
  }
  if (k.bound === 'other') {
    const keep = changed ? 'account' : null;
    if (k.refused) return out('refuse', 'another account: no room for this account\'s copy', { tell: 'room' });
    if (cloud) return out('adopt', 'another account: this account\'s copy replaces it', { keep, reload: true });
    return out('upload', 'another account: emptied, and this account starts from nothing', { keep, wipe: true, reload: true });
  }

  // The progress belongs to this account.
  if (!cloud) return out('upload', 'same account: no cloud copy yet');
  if (cloud.sum === local.sum) return out('none', 'same account: the cloud copy is this progress');
  if (k.uploading) return out('wait', 'same account: an upload of this page is on its way');
  const sent = Array.isArray(k.sent) ? k.sent : [];
  // A copy this device knows: the last one it sent or took, or one of its own uploads that landed
  // with no answer back, or late. A device that knew only stamps goes by them.
  const byStamps = syncStamp(cloud.at) > 0 && (syncStamp(cloud.at) <= (base ? syncStamp(base.at) : 0) || syncStamp(cloud.at) === syncStamp(local.at));
  const known = (base && base.sum && cloud.sum === base.sum) || sent.includes(cloud.sum) || ((!base || !base.sum || base.legacy) && byStamps);
  if (known) return out('upload', 'same account: the cloud copy is one this device knows; the progress here is newer');
  // Another device's copy, whatever its stamp says.
  if (k.refused) return out('refuse', 'same account: no room for the cloud copy (or for what it would replace)', { tell: 'room' });
  if (k.again) return out('refuse', 'same account: this page already took a cloud copy as it started', { tell: 'again' });
  if (changed && !k.held) return out('adopt', 'same account: another device\'s copy, over changes made here', { keep: 'cloud', reload: true });
  if (changed) return out('adopt', 'same account: another device\'s copy, built on the changes made here', { reload: true });
  return out('adopt', 'same account: another device\'s copy', { reload: true });
}
