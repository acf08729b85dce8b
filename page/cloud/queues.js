// Stored queues that carry results to the back-end even when the network is away: finished
// matches (and daily rounds, trophy protections, streak bonuses), the game log, and feedback.
// Each queue survives reloads and is sent in order, one pass at a time. A failure that may pass
// (no network, 5xx, 401) stops the pass and keeps the rest; any other refusal drops the entry, so a
// bad entry never blocks the ones behind it. Also the leaderboard rows.

const Q_MATCH = 'zuvra.__q';
const Q_MATCH_MAX = 50;
const Q_LOG = 'zuvralog.q';
const Q_LOG_MAX = 30;
const Q_FB = 'zuvra.__fbq';
const Q_FB_MAX = 10;
const Q_LOG_START_MS = 4000;
const Q_FB_START_MS = 6000;
const LB_LIMIT = 50;
const LB_KINDS = ['trophies', 'week', 'daily', 'friends', 'puzzle'];

function qRand36(n) {
  let s = '';
  while (s.length < n) s += Math.random().toString(36).slice(2);
  return s.slice(0, n);
}

function qRead(key) {
  const v = store.local.json(key);
  return Array.isArray(v) ? v.filter((e) => e && typeof e === 'object' && !Array.isArray(e)) : [];
}

function qWrite(key, list) {
  return list.length ? store.local.setJson(key, list) : store.local.remove(key);
}

// Removes what matches from the stored queue as it is now: entries added meanwhile survive.
function qRemove(key, same) {
  const all = qRead(key);
  const left = all.filter((e) => !same(e));
  if (left.length !== all.length) qWrite(key, left);
}

// Failures worth trying again later: no network (no status), the server's own trouble, or a
// session that has to be renewed.
function qKeep(e) {
  const s = e ? e.status : undefined;
  return s === undefined || s === 401 || s >= 500;
}

function qKind(e) {
  return e.kind === undefined || e.kind === null || e.kind === '' ? 'match' : String(e.kind);
}

function qSame(a) {
  return (b) => String(b.id) === String(a.id) && qKind(b) === qKind(a);
}

// Results the device would not keep in its queue: held for this visit, sent with every pass, and
// written to the queue as soon as it takes them.
const qHeld = [];

// Where a result waits that was not sent: 'queue' (kept on the device), 'held' (only while the
// game stays open), or '' (gone: sent, or refused by the server).
function qWaiting(entry) {
  if (!entry) return '';
  if (qRead(Q_MATCH).some(qSame(entry))) return 'queue';
  return qHeld.some(qSame(entry)) ? 'held' : '';
}

function qInt(v) {
  const n = Math.trunc(Number(v));
  return Number.isFinite(n) ? n : 0;
}

// The device id of the game log, made once per device.
function qDevice() {
  let d = store.local.get('zuvralog.dev');
  if (!d) {
    d = `d${Date.now().toString(36)}${qRand36(8)}`;
    store.local.set('zuvralog.dev', d);
  }
  return d;
}

// The back-end lacks the function (an older deployment).
function brMissingFn(e) {
  return !!e && (e.status === 404 || /does not exist|Could not find the function|PGRST202/i.test(String(e.message)));
}

// A leaderboard row with every field of the type its drawing expects.
function lbRow(r) {
  const pos = Math.trunc(cloudNum(r.pos));
  const av = Math.trunc(cloudNum(r.pavatar));
  const val = cloudNum(r.pvalue);
  return {
    pos: Number.isFinite(pos) && pos > 0 ? pos : 0,
    me: r.me === true,
    pcode: typeof r.pcode === 'string' && r.pcode.length <= 12 ? r.pcode : '',
    pname: cloudText(r.pname, CLOUD_NAME_MAX),
    pavatar: Number.isFinite(av) ? ((av % 8) + 8) % 8 : 0,
    pthumb: cloudPhoto(r.pthumb),
    pvalue: Number.isFinite(val) ? Math.trunc(val) : 0,
  };
}

// At most the rows asked for, whatever the answer holds.
function lbRows(a) {
  return cloudList(a, LB_LIMIT).filter((r) => r && typeof r === 'object' && !Array.isArray(r)).map(lbRow);
}

bridgePart('queues', (br) => {
  const api = {};
  const { st } = br;

  // ---- the match queue ----
  const sameMatch = qSame;
  let pass = null;

  // The held results go into the stored queue once the device takes them (in their order, after
  // what it holds), else stay held.
  const keepHeld = () => {
    const q = qRead(Q_MATCH);
    const add = qHeld.filter((e) => !q.some(sameMatch(e)));
    if (add.length && !qWrite(Q_MATCH, q.concat(add).slice(-Q_MATCH_MAX))) return;
    qHeld.splice(0);
  };
  const unhold = (e) => {
    const i = qHeld.findIndex(sameMatch(e));
    if (i >= 0) qHeld.splice(i, 1);
  };

  // Each entry goes only with the session of the account it was made under (entries from before
  // that was written down belong to the account the progress is bound to).
  const ownerOf = (e) => (typeof e.uid === 'string' && e.uid ? e.uid : store.local.get('zuvra.__uid') || '');
  const sendMatch = (e, as) => {
    const kind = qKind(e);
    const id = String(e.id);
    const call = (name, args) => br.rpc(name, args, true, as);
    if (kind === 'protect') return call('zuvra_protect_match', { p_match_id: id }).then(() => null);
    if (kind === 'streak') return call('zuvra_streak_bonus', { p_match_id: id }).then(() => null);
    const nums = { p_match_id: id, p_score: qInt(e.score), p_moves: qInt(e.moves), p_seconds: Math.round(Number(e.seconds)) || 0 };
    const tag = (a) => ({ ...(cloudRow(a) || {}), id: e.id });
    if (kind === 'daily') return call('zuvra_submit_daily', { p_day: String(e.day || ''), ...nums }).then(tag);
    if (kind === 'match') return call('zuvra_submit_match', nums).then(tag);
    return Promise.reject(brFail('bad_entry', 400));
  };

  const runPass = async () => {
    await null; // after the caller's current step
    if (qHeld.length) keepHeld();
    let result = null;
    const held = qHeld.filter((h) => !qRead(Q_MATCH).some(sameMatch(h)));
    for (const e of qRead(Q_MATCH).concat(held)) {
      if (!st.sess) break;
      const valid = typeof e.id === 'string' || typeof e.id === 'number';
      const owner = valid ? ownerOf(e) : '';
      // Another account's result waits for that account's session, whoever is signed in now.
      if (valid && owner !== st.sess.user.id) continue;
      try {
        if (!valid) throw brFail('bad_entry', 400);
        const a = await sendMatch(e, owner);
        if (a) result = a;
      } catch (err) {
        if (valid && qKeep(err)) break;
      }
      if (valid) {
        qRemove(Q_MATCH, sameMatch(e));
        unhold(e);
      } else {
        qRemove(Q_MATCH, (x) => x.id === e.id);
      }
    }
    return result;
  };

  api.flush = () => {
    if (pass) return pass;
    if (!br.enabled || !st.sess) return Promise.resolve(null);
    pass = runPass().catch(() => null).finally(() => {
      pass = null;
    });
    return pass;
  };

  api.submitMatch = (entry) => {
    if (!br.enabled || !st.sess || !entry || typeof entry !== 'object') return Promise.resolve(null);
    if (typeof entry.id !== 'string' && typeof entry.id !== 'number') return Promise.resolve(null);
    const q = qRead(Q_MATCH);
    if (!q.some(sameMatch(entry)) && !qHeld.some(sameMatch(entry))) {
      const e = { ...entry, uid: st.sess.user.id };
      q.push(e);
      qWrite(Q_MATCH, q.slice(-Q_MATCH_MAX));
      // A queue the device would not keep: the result is held for this visit, and still sent.
      if (!qRead(Q_MATCH).some(sameMatch(e))) qHeld.push(e);
    }
    // An entry added during a pass goes with the next one, and its caller gets that pass's answer.
    if (pass) return pass.then(() => api.flush());
    return api.flush();
  };

  // Game log and feedback go with the session when there is one (refreshed first; a failed
  // refresh leaves the call to go as it can), else anonymously with the key.
  const sendOpen = async (name, p) => {
    if (st.sess) {
      try {
        await br.fresh();
      } catch (e) { /* sent without a fresh session then */ }
    }
    return br.http(`/rest/v1/rpc/${name}`, { body: { p }, auth: !!st.sess });
  };

  // ---- the game log ----
  let logPass = null;
  api.logsOn = () => store.local.get('zuvralog.off') !== '1';
  api.setLogs = (on) => {
    if (on) {
      store.local.remove('zuvralog.off');
    } else {
      store.local.set('zuvralog.off', '1');
      store.local.remove(Q_LOG);
    }
  };

  const runLogs = async () => {
    for (const rec of qRead(Q_LOG)) {
      if (!api.logsOn()) break;
      const id = rec.match_id;
      if (typeof id !== 'string' || !id) {
        qRemove(Q_LOG, (x) => x.match_id === id);
        continue;
      }
      try {
        await sendOpen('zuvra_log_game', rec);
      } catch (err) {
        if (qKeep(err)) break;
      }
      qRemove(Q_LOG, (x) => x.match_id === id);
    }
  };

  api.flushLogs = () => {
    if (logPass) return logPass;
    if (!br.enabled || !api.logsOn()) return Promise.resolve();
    logPass = runLogs().catch(() => {}).finally(() => {
      logPass = null;
    });
    return logPass;
  };

  // Records could never leave a build without a back-end, so none is kept there.
  api.logGame = (rec) => {
    if (!br.enabled || !api.logsOn() || !rec || typeof rec !== 'object' || typeof rec.match_id !== 'string' || !rec.match_id) return;
    const q = qRead(Q_LOG).filter((r) => r.match_id !== rec.match_id);
    q.push({ ...rec, device_id: qDevice() });
    qWrite(Q_LOG, q.slice(-Q_LOG_MAX));
    api.flushLogs();
  };

  // ---- feedback ----
  let fbPass = null;
  const runFeedback = async () => {
    let answer = 'sent';
    for (const e of qRead(Q_FB)) {
      const id = e.id;
      if (typeof id !== 'string' || !id) {
        qRemove(Q_FB, (x) => x.id === id);
        continue;
      }
      const body = { ...e };
      delete body.id;
      try {
        await sendOpen('zuvra_feedback', body);
      } catch (err) {
        if (qKeep(err)) {
          answer = 'queued';
          break;
        }
        if (String(err && err.message).indexOf('rate_limited') >= 0) answer = 'limit';
      }
      qRemove(Q_FB, (x) => x.id === id);
    }
    return answer;
  };

  const flushFeedback = () => {
    if (!br.enabled || fbPass) return Promise.resolve('queued');
    fbPass = runFeedback().catch(() => 'queued').finally(() => {
      fbPass = null;
    });
    return fbPass;
  };
  api.flushFeedback = flushFeedback;

  api.sendFeedback = (rec) => {
    if (!br.enabled) return Promise.reject(brFail(BR_OFFLINE));
    const r = rec && typeof rec === 'object' ? rec : {};
    const text = (v) => (typeof v === 'string' ? v : v === undefined || v === null ? '' : String(v));
    const entry = {
      kind: text(r.kind),
      message: text(r.message).slice(0, 1000),
      app_version: text(r.app_version),
      platform: text(r.platform),
      lang: text(r.lang),
      screen: text(r.screen),
      device_id: qDevice(),
      id: `f${Date.now().toString(36)}${qRand36(4)}`,
    };
    const q = qRead(Q_FB);
    q.push(entry);
    qWrite(Q_FB, q.slice(-Q_FB_MAX));
    return flushFeedback();
  };

  // ---- leaderboards ----
  // Until the page reloads, a back-end without the newer function is asked for the older one.
  let lbOld = false;
  api.board = (kind) => {
    if (!LB_KINDS.includes(kind)) return Promise.reject(brFail('bad_kind'));
    if (kind === 'puzzle') return br.rpc('zuvra_puz_board', { p_limit: LB_LIMIT }, false).then(lbRows);
    const args = { p_kind: kind, p_limit: LB_LIMIT };
    const auth = kind === 'friends';
    const older = () => br.rpc('zuvra_leaderboard', args, auth).then(lbRows);
    if (lbOld) return older();
    return br.rpc('zuvra_leaderboard2', args, auth).then(lbRows, (e) => {
      if (!brMissingFn(e)) throw e;
      lbOld = true;
      return older();
    });
  };

  const start = () => {
    if (!br.enabled) return;
    setTimeout(() => api.flushLogs(), Q_LOG_START_MS);
    setTimeout(() => flushFeedback(), Q_FB_START_MS);
    if (typeof window !== 'undefined' && typeof window.addEventListener === 'function') {
      window.addEventListener('online', () => {
        api.flushLogs();
        flushFeedback();
      });
    }
  };
  return { api, start, hooks: { afterLink: () => api.flush() } };
});
