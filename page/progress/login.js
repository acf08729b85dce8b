// The login calendar: one reward a day on a seven-day cycle that advances with the streak of days
// on which the game was opened. Days are the device's local calendar days. No document here.

const LOGIN_KEY = 'zuvra.login';
const LOGIN_MAXTS_KEY = 'zuvrad.maxTs';
const LOGIN_REWARDS = ECON.login;
// Calendar days (1-based) the goal line of the streak card aims at.
const LOGIN_GOALS = [4, 7];
const LOGIN_CYCLE = 7;
// A clock may run this far behind the latest time seen before the calendar freezes.
const CLOCK_SLACK = 10 * 60 * 1000;
// A stored time past what a clock can show, or more than a month ahead of the clock, came from a
// broken clock or a damaged record, not from a clock set back: it would freeze the calendar for
// ever (and sync to every device), so it is no time at all.
const LOGIN_TS_MAX = 8.64e15;
const LOGIN_AHEAD_MS = 30 * 86400000;

// The device's local date as year-month-day.
function localDay(at) {
  const d = at === undefined ? new Date() : new Date(at);
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

// Whole days since 1970 of a year-month-day text (NaN for anything else).
function dayNum(key) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(key));
  if (!m) return NaN;
  return Math.round(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) / 86400000);
}

function dayDiff(a, b) {
  return dayNum(b) - dayNum(a);
}

// A stored number as a whole number >= 0.
function habitWhole(v) {
  const n = Number(v);
  return Number.isFinite(n) && n > 0 ? Math.floor(n) : 0;
}

// A stored clock time in ms, or 0 when it cannot be one.
function loginTime(v, now) {
  const n = habitWhole(v);
  return n <= LOGIN_TS_MAX && n <= now + LOGIN_AHEAD_MS ? n : 0;
}

function habitText(v) {
  return typeof v === 'string' ? v : '';
}

// A calendar index as the back-end or a stored record gives it: 0-6, else null.
function loginIndex(v) {
  return Number.isInteger(v) && v >= 0 && v < LOGIN_CYCLE ? v : null;
}

function loginFresh() {
  return { v: 2, last: '', idx: -1, total: 0, maxTs: 0, seen: '', streak: 0, best: 0, cg: [], broke: '' };
}

// A stored record, cleaned field by field; format 1 had no visits of its own, so its claim days
// stand in for them.
function loginClean(raw) {
  const r = loginFresh();
  if (!raw || typeof raw !== 'object' || (raw.v !== 1 && raw.v !== 2)) return r;
  r.last = habitText(raw.last);
  const idx = Math.floor(Number(raw.idx));
  r.idx = loginIndex(idx) === null ? -1 : idx;
  r.total = habitWhole(raw.total);
  r.maxTs = loginTime(raw.maxTs, Date.now());
  if (raw.v === 1) {
    r.seen = r.last;
    if (r.last && r.idx >= 0) {
      r.streak = r.idx + 1;
      for (let i = 0; i <= r.idx; i++) r.cg.push(i);
    }
  } else {
    r.seen = habitText(raw.seen);
    r.streak = habitWhole(raw.streak);
    r.best = habitWhole(raw.best);
    r.broke = habitText(raw.broke);
    if (Array.isArray(raw.cg)) {
      for (const i of raw.cg) if (loginIndex(i) !== null && !r.cg.includes(i)) r.cg.push(i);
    }
  }
  r.best = Math.max(r.best, r.streak);
  return r;
}

// How a calendar reward reads on its cell ("+40", "Bronz", "Özel ödül") and in a sentence.
function rewardLabel(rw) {
  const r = rw || {};
  if (r.gold) return '+' + progNum(r.gold);
  if (r.box) return boxShort(r.box);
  return __t('Özel ödül');
}

function rewardText(rw) {
  const r = rw || {};
  if (r.gold) return __t('{0} altın', [progNum(r.gold)]);
  if (r.box) return boxName(r.box);
  return __t('özel kozmetik');
}

let loginRec = loginFresh();
let loginBusy = false;
// The day the back-end last took our visit, for this page load only.
let loginSynced = '';
let loginSyncing = false;

const Login = {
  get rec() { return loginRec; },

  load() {
    const raw = store.json(LOGIN_KEY);
    loginRec = loginClean(raw);
    loginDropDeviceTs();
    // An impossible time goes from the stored copy too, even when today's visit saves nothing.
    const dropped = !!raw && (raw.v === 1 || raw.v === 2) && habitWhole(raw.maxTs) > 0 && !loginRec.maxTs;
    Login.touch();
    if (dropped) Login.save();
    return loginRec;
  },

  save() {
    store.setJson(LOGIN_KEY, loginRec);
  },

  // The latest clock time the device or the record has seen.
  latest() {
    return Math.max(loginDeviceTs(), habitWhole(loginRec.maxTs));
  },

  clockBack() {
    const today = localDay();
    if (Date.now() < Login.latest() - CLOCK_SLACK) return true;
    return dayDiff(today, loginRec.seen) > 0 || dayDiff(today, loginRec.last) > 0;
  },

  // The device's own mark of the latest time (the record's maxTs may just have been raised to now).
  seen() {
    const now = Date.now();
    if (now <= loginDeviceTs()) return;
    store.local.set(LOGIN_MAXTS_KEY, String(now));
  },

  // A visit: counts today once, breaking the streak after a day without one.
  touch() {
    if (Login.clockBack()) return false;
    const r = loginRec;
    const today = localDay();
    if (r.seen !== today) {
      if (r.seen && dayDiff(r.seen, today) === 1) {
        r.streak += 1;
      } else {
        if (r.streak > 0) r.broke = today;
        r.streak = 1;
      }
      if ((r.streak - 1) % LOGIN_CYCLE === 0) r.cg = [];
      r.seen = today;
      r.best = Math.max(r.best, r.streak);
      r.maxTs = Math.max(r.maxTs, Date.now());
      Login.save();
      Login.seen();
    }
    Login.serverSync();
    return true;
  },

  status() {
    const r = loginRec;
    const today = localDay();
    const active = r.seen === today && r.streak > 0;
    const cur = active ? (r.streak - 1) % LOGIN_CYCLE : 0;
    const claimedToday = r.last === today;
    const clockBack = Login.clockBack();
    const next = claimedToday && r.idx >= 0 ? r.idx : cur;
    const tomorrow = LOGIN_REWARDS[active ? (cur + 1) % LOGIN_CYCLE : 0];
    return {
      today,
      active,
      cur,
      streak: r.streak,
      claimedToday,
      next,
      reset: r.broke === today,
      clockBack,
      can: active && !claimedToday && !clockBack && !r.cg.includes(cur),
      nextLabel: rewardLabel(tomorrow),
      nextText: rewardText(tomorrow),
    };
  },

  // The streak card's goal: day 4, then day 7, then day 4 of the next cycle.
  goal() {
    const s = Login.status();
    const d = s.active ? s.cur + 1 : 0;
    let from = 0;
    let goal = LOGIN_GOALS[0];
    if (d >= LOGIN_GOALS[1]) {
      from = LOGIN_GOALS[1];
      goal = LOGIN_CYCLE + LOGIN_GOALS[0];
    } else if (d >= LOGIN_GOALS[0]) {
      from = LOGIN_GOALS[0];
      goal = LOGIN_GOALS[1];
    }
    const left = goal - d;
    return {
      streak: s.streak,
      day: d,
      left,
      targetStreak: s.streak + left,
      reward: LOGIN_REWARDS[(goal - 1) % LOGIN_CYCLE],
      pct: Math.round((100 * (d - from)) / (goal - from)),
    };
  },

  async claim() {
    Login.touch();
    const s = Login.status();
    if (loginBusy) return { error: 'already' };
    if (!s.can) return { error: s.clockBack ? 'clock' : 'already' };
    loginBusy = true;
    try {
      let r = loginRec;
      const today = s.today;
      let idx = s.next;
      let verified = false;
      if (loginSigned() && typeof Bridge.claimLogin === 'function') {
        try {
          const a = loginRow(await Bridge.claimLogin());
          r = loginRec; // another tab's change may have been read meanwhile
          if (a) {
            if (Number.isInteger(a.streak) && a.streak >= 1 && a.streak !== r.streak) {
              r.streak = a.streak;
              r.best = Math.max(r.best, r.streak);
              r.cg = [];
            }
            const sidx = loginIndex(a.idx);
            if (a.already === true) {
              if (sidx !== null) r.idx = sidx;
              const took = sidx === null ? idx : sidx;
              r.last = today;
              if (!r.cg.includes(took)) r.cg.push(took);
              Login.save();
              return { error: 'already' };
            }
            if (sidx !== null) {
              idx = sidx;
              verified = true;
            }
          }
        } catch (e) { /* the claim goes on locally */ }
      }
      if (r.last === today || r.cg.includes(idx)) return { error: 'already' };
      // The claim and its payment land together: a claimed day is always a paid one.
      let o = null;
      const landed = Economy.land(() => {
        r.last = today;
        r.idx = idx;
        r.cg.push(idx);
        r.total += 1;
        r.maxTs = Math.max(r.maxTs, Date.now());
        Login.save();
        o = Economy.grant('login:' + today, LOGIN_REWARDS[idx], 'login');
      });
      Login.seen();
      if (!landed) return { error: 'storage' };
      if (!o) return { error: 'already' };
      return Object.assign(o, { idx, verified });
    } finally {
      loginBusy = false;
    }
  },

  // Tells the back-end about today's visit, once a day per page load; its answer may correct the
  // streak and mark today claimed (a claim made on another device).
  serverSync() {
    const today = localDay();
    if (loginSynced === today || loginSyncing || !loginSigned() || typeof Bridge.touchLogin !== 'function') return null;
    loginSyncing = true;
    let q;
    try {
      q = Promise.resolve(Bridge.touchLogin());
    } catch (e) {
      q = Promise.reject(e);
    }
    return q.then((answer) => {
      loginSynced = today;
      loginAdopt(loginRow(answer), localDay());
    }, () => { /* tried again at the next visit */ }).finally(() => { loginSyncing = false; });
  },
};

function loginDeviceTs() {
  return loginTime(store.local.get(LOGIN_MAXTS_KEY), Date.now());
}

function loginDropDeviceTs() {
  if (store.local.get(LOGIN_MAXTS_KEY) !== null && !loginDeviceTs()) store.local.remove(LOGIN_MAXTS_KEY);
}

function loginSigned() {
  try {
    return typeof Bridge !== 'undefined' && !!Bridge && !!Bridge.enabled && !!Bridge.signed;
  } catch (e) {
    return false;
  }
}

// A remote answer as one record (a function may answer a row list).
function loginRow(a) {
  const row = Array.isArray(a) ? a[0] : a;
  return row && typeof row === 'object' ? row : null;
}

// Takes what a visit report answered: only a whole streak >= 1 and a calendar index 0-6 count.
function loginAdopt(a, today) {
  if (!a || !Number.isInteger(a.streak) || a.streak < 1) return false;
  const r = loginRec;
  let changed = false;
  if (r.seen === today && a.streak !== r.streak) {
    r.streak = a.streak;
    r.best = Math.max(r.best, r.streak);
    r.cg = [];
    changed = true;
  }
  if (a.claimed === true && r.last !== today) {
    r.last = today;
    const idx = loginIndex(a.idx);
    if (idx !== null) {
      r.idx = idx;
      if (!r.cg.includes(idx)) r.cg.push(idx);
    }
    changed = true;
  }
  if (!changed) return false;
  Login.save();
  renderMenuIfOpen();
  callOut('rewardRedraw');
  return true;
}
