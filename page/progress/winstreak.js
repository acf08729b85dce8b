// The win streak: finished matches of at least 1,000 points in a row, paid at fixed places of each
// ten-match cycle. Only counted matches move it (never daily, timed or tutorial rounds, nor rounds
// settled at start-up). No document here.

const WIN_KEY = 'zuvra.winstreak';
const WIN_MIN = 1000;
const WIN_CYCLE = 10;
const STREAK_TROPHIES = 3;
const WIN_SEEN_MAX = 40;
// By place in the cycle; the two items pay what ECON.streak gives when already owned.
const WIN_REWARDS = {
  2: ECON.streak[2],
  3: { trophies: STREAK_TROPHIES },
  5: { item: 'pop_flame', dup: ECON.streak[5] },
  7: ECON.streak[7],
  10: { item: 'pal:streak', dup: ECON.streak[10] },
};
const WIN_MARKS = Object.keys(WIN_REWARDS).map(Number).sort((a, b) => a - b);

// The streak's own effect, named where the other looks are named.
if (!Object.prototype.hasOwnProperty.call(ECON_META, 'pop_flame')) {
  ECON_META.pop_flame = { kind: 'pop', name: 'Seri ateşi', desc: 'Patlamada alev kıvılcımları' };
}

function winFresh() {
  return { v: 1, cur: 0, best: 0, wins: 0, paid: [], seen: [], last: null };
}

function winClean(raw) {
  const r = winFresh();
  if (!raw || typeof raw !== 'object' || raw.v !== 1) return r;
  r.cur = habitWhole(raw.cur);
  r.best = Math.max(habitWhole(raw.best), r.cur);
  r.wins = habitWhole(raw.wins);
  if (Array.isArray(raw.paid)) r.paid = raw.paid.filter((k) => typeof k === 'string');
  if (Array.isArray(raw.seen)) r.seen = raw.seen.filter((k) => typeof k === 'string' && k).slice(-WIN_SEEN_MAX);
  if (raw.last && typeof raw.last === 'object' && !Array.isArray(raw.last)) r.last = raw.last;
  return r;
}

let winRec = winFresh();

// A reward paid now: trophies come on top of a marked key, an effect is put in use when none is.
function winPay(id, reward) {
  if (reward.trophies) {
    const o = Economy.grant('ws:' + id, {}, 'streak');
    if (!o) return null;
    tro.total = (Number(tro.total) || 0) + reward.trophies;
    tro = trophyValidate(tro);
    saveTro();
    callOut(() => Economy.syncRoad());
    progHud();
    if (loginSigned() && typeof Bridge.submitMatch === 'function') {
      const q = callOut(() => Bridge.submitMatch({ id: String(id), kind: 'streak' }));
      if (q && typeof q.catch === 'function') q.catch(() => {});
    }
    return Object.assign(o, { trophies: reward.trophies });
  }
  const o = Economy.grant('ws:' + id, reward, 'streak');
  if (o && o.id === 'pop_flame' && !eq('pop')) {
    tro.equip.pop = 'pop_flame';
    saveTro();
  }
  return o;
}

const WinStreak = {
  get rec() { return winRec; },

  load() {
    winRec = winClean(store.json(WIN_KEY));
    return winRec;
  },

  save() {
    store.setJson(WIN_KEY, winRec);
  },

  pos(n) {
    const v = habitWhole(n);
    return v >= 1 ? ((v - 1) % WIN_CYCLE) + 1 : 0;
  },

  // A finished match: counted once per id.
  onMatch(id, score) {
    if (!id) return null;
    const mid = String(id);
    const r = winRec;
    if (r.seen.includes(mid)) return null;
    r.seen.push(mid);
    if (r.seen.length > WIN_SEEN_MAX) r.seen.splice(0, r.seen.length - WIN_SEEN_MAX);
    const before = r.cur;
    const ok = Number(score) >= WIN_MIN;
    let reward = null;
    if (ok) {
      r.cur += 1;
      r.wins += 1;
      r.best = Math.max(r.best, r.cur);
      const p = WinStreak.pos(r.cur);
      const key = Math.floor((r.cur - 1) / WIN_CYCLE) + ':' + p;
      if (WIN_REWARDS[p] && !r.paid.includes(key)) {
        r.paid.push(key);
        reward = WIN_REWARDS[p];
      }
    } else {
      r.cur = 0;
      r.paid = [];
    }
    r.last = { id: mid, ok, before, after: r.cur, t: Date.now(), got: null };
    WinStreak.save();
    if (reward) {
      r.last.got = winPay(mid, reward) || null;
      WinStreak.save();
    }
    return Object.assign({}, r.last, { broke: !ok && before > 0 });
  },

  // The next reward ahead: this cycle's or the next one's.
  next() {
    const cur = winRec.cur;
    const base = cur - WinStreak.pos(cur);
    let at = 0;
    for (const c of [base, base + WIN_CYCLE]) {
      const m = WIN_MARKS.find((x) => c + x > cur);
      if (m !== undefined) {
        at = c + m;
        break;
      }
    }
    let prevAt = base;
    for (const c of [base, base + WIN_CYCLE]) {
      for (const m of WIN_MARKS) if (c + m <= cur) prevAt = Math.max(prevAt, c + m);
    }
    return {
      at,
      left: at - cur,
      place: WinStreak.pos(at),
      reward: WIN_REWARDS[WinStreak.pos(at)],
      pct: Math.round((100 * (cur - prevAt)) / (at - prevAt)),
    };
  },
};
