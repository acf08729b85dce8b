// The daily puzzle and the back-end: today's result waits in the progress record until a signed-in
// account uploads it, and the friends' results of the day. Puzzle play never waits for any of it.

let puzPendBusy = null;
let puzPendAgain = false;
let puzFrSeq = 0;

function puzCloudOn() {
  return typeof Bridge !== 'undefined' && !!Bridge && !!Bridge.enabled && !!Bridge.signed && typeof Bridge.puz === 'function';
}

function puzCall(name, args) {
  try {
    return Promise.resolve(Bridge.puz(name, args));
  } catch (e) {
    return Promise.reject(e);
  }
}

// Sends the pending daily result. Kept on any failure but a refusal of the day or the values;
// one upload at a time, and a result queued meanwhile goes out right after. Answers whether the
// sent result was taken.
function puzSendPend() {
  if (puzPendBusy) {
    puzPendAgain = true;
    return puzPendBusy;
  }
  const pend = puzPendNow();
  if (!pend || !puzCloudOn()) return Promise.resolve(false);
  const args = { p_day: pend.day, p_stars: pend.stars, p_moves: pend.moves };
  puzPendBusy = puzCall('zuvra_puz_submit', args).then(
    () => {
      puzDropPend(pend);
      return true;
    },
    (e) => {
      const msg = String((e && e.message) || e || '');
      if (/bad_day|bad_value/.test(msg)) puzDropPend(pend);
      return false;
    },
  ).then((ok) => {
    puzPendBusy = null;
    const again = puzPendAgain;
    puzPendAgain = false;
    const next = puzPendNow();
    if (again && next && !puzSamePend(next, pend)) return puzSendPend().then(() => ok);
    return ok;
  });
  return puzPendBusy;
}

function puzNum(v, lo, hi) {
  const n = Number(v);
  if (!Number.isFinite(n)) return lo;
  return Math.max(lo, Math.min(hi, Math.round(n)));
}

// Rows of zuvra_puz_friends as plain values; what cannot be read is dropped or left empty. As
// many rows as a list of players holds, names and pictures as the back-end client cuts them.
function puzFriendRows(list) {
  if (!Array.isArray(list)) return null;
  const out = [];
  const rows = typeof cloudPlayers === 'function' ? cloudPlayers(list) : list;
  for (const r of rows) {
    if (!r || typeof r !== 'object' || Array.isArray(r)) continue;
    const name = typeof r.fname === 'string' ? r.fname : '';
    const thumb = typeof r.fthumb === 'string' ? r.fthumb : '';
    out.push({
      solvers: puzNum(r.solvers, 0, 1e9),
      me: r.fme === true || r.fme === 1 || r.fme === 't',
      thumb: typeof cloudPhoto === 'function' ? cloudPhoto(thumb) : thumb,
      avatar: puzNum(r.favatar, 0, 99),
      name: typeof cloudName === 'function' ? cloudName(name) : name.slice(0, 40),
      stars: puzNum(r.stars, 0, 3),
      moves: puzNum(r.moves, 0, 1e6),
    });
  }
  return out;
}

// Today's pending result first, then the friends of a day. Answers the rows, null when there is
// no list (signed out, failure), or undefined when a newer request has taken over.
function puzFriendsFetch(day) {
  const seq = ++puzFrSeq;
  if (!puzCloudOn()) return Promise.resolve(null);
  return puzSendPend().catch(() => false)
    .then(() => puzCall('zuvra_puz_friends', { p_day: day }))
    .then((rows) => puzFriendRows(rows), () => null)
    .then((rows) => (seq === puzFrSeq ? rows : undefined));
}
