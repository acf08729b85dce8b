// The login calendar's server side: a visit a day per account keeps the streak (a missed day starts
// it again), and one claim a day on the seven-day cycle. Days are the server's UTC days.
const CYCLE = 7;
const DAY_MS = 86400000;

export default function login(cloud) {
  // Per account id: {seen, streak, claimed, idx} with days as whole UTC day numbers.
  const S = () => cloud.areaData('login', () => new Map());
  const today = () => Math.floor(cloud.now() / DAY_MS);
  const rec = (user) => {
    let r = S().get(user.id);
    if (!r) {
      r = { seen: null, streak: 0, claimed: null, idx: null };
      S().set(user.id, r);
    }
    return r;
  };
  const visit = (r) => {
    const d = today();
    if (r.seen === d) return;
    r.streak = r.seen === d - 1 ? r.streak + 1 : 1;
    r.seen = d;
  };

  cloud.rpc('zuvra_touch_login', {}, (a, { user }) => {
    const r = rec(user);
    visit(r);
    const claimed = r.claimed === today();
    return { streak: r.streak, claimed, idx: claimed ? r.idx : null };
  });

  cloud.rpc('zuvra_claim_login', {}, (a, { user }) => {
    const r = rec(user);
    visit(r);
    if (r.claimed === today()) return { streak: r.streak, idx: r.idx, already: true };
    r.claimed = today();
    r.idx = (r.streak - 1) % CYCLE;
    return { streak: r.streak, idx: r.idx, already: false };
  });

  // Tests set an account's server record: {streak, claimedToday, idx}.
  cloud.loginRecord = (q, fields) => {
    const a = cloud.account(q);
    if (!a) throw new Error('loginRecord: no such account');
    const r = rec(a);
    if (fields) {
      if (fields.streak !== undefined) { r.streak = fields.streak; r.seen = today(); }
      if (fields.claimedToday !== undefined) r.claimed = fields.claimedToday ? today() : null;
      if (fields.idx !== undefined) r.idx = fields.idx;
    }
    return { ...r };
  };
}
