// The daily puzzle's results: one best result per player and day (more stars, then fewer moves),
// and the results of the day among the caller's friends. Friends' results are seeded by tests:
// POST /__test/puzzles/results {day, rows: [{name, avatar, thumb, stars, moves}]}, or in process
// cloud.puzSeed(day, rows). Seeded rows count as the caller's friends.
const DAY_RE = /^\d{4}-\d{2}-\d{2}$/;
const DAY_MS = 86400000;

function istanbulDay(ms) {
  const parts = new Intl.DateTimeFormat('en-US', { timeZone: 'Europe/Istanbul', year: 'numeric', month: '2-digit', day: '2-digit' }).formatToParts(new Date(ms));
  const get = (type) => parts.find((p) => p.type === type).value;
  return `${get('year')}-${get('month')}-${get('day')}`;
}

function better(a, b) {
  return !b || a.stars > b.stars || (a.stars === b.stars && a.moves < b.moves);
}

export default function puzzles(cloud) {
  const { refuse } = cloud;
  // day -> {own: Map(userId -> result), seeded: [rows]}; read through this at every call, since
  // reset() replaces it.
  const days = () => cloud.areaData('puzzles.days', () => new Map());
  const dayOf = (day) => {
    const all = days();
    if (!all.has(day)) all.set(day, { own: new Map(), seeded: [] });
    return all.get(day);
  };

  cloud.puzSeed = (day, rows) => {
    dayOf(day).seeded = rows.map((r) => ({
      name: r.name, avatar: r.avatar ?? 0, thumb: r.thumb ?? null, stars: r.stars, moves: r.moves,
    }));
    return dayOf(day).seeded.length;
  };
  cloud.puzResult = (day, userId) => dayOf(day).own.get(userId) || null;

  // Today or yesterday on the back-end's Istanbul clock: a result solved just before midnight
  // may still arrive after it.
  cloud.rpc('zuvra_puz_submit', { args: ['p_day', 'p_stars', 'p_moves'] }, (a, { user }) => {
    const now = cloud.now();
    if (typeof a.p_day !== 'string' || !DAY_RE.test(a.p_day)) throw refuse('bad_day');
    if (a.p_day !== istanbulDay(now) && a.p_day !== istanbulDay(now - DAY_MS)) throw refuse('bad_day');
    if (!Number.isInteger(a.p_stars) || a.p_stars < 1 || a.p_stars > 3) throw refuse('bad_value');
    if (!Number.isInteger(a.p_moves) || a.p_moves < 1 || a.p_moves > 500) throw refuse('bad_value');
    const d = dayOf(a.p_day);
    const next = { stars: a.p_stars, moves: a.p_moves };
    if (better(next, d.own.get(user.id))) d.own.set(user.id, next);
    return undefined;
  });

  cloud.rpc('zuvra_puz_friends', { args: ['p_day'] }, (a, { user }) => {
    if (typeof a.p_day !== 'string' || !DAY_RE.test(a.p_day)) throw refuse('bad_day');
    const d = dayOf(a.p_day);
    const rows = d.seeded.map((r) => ({ fme: false, fthumb: r.thumb, favatar: r.avatar, fname: r.name, stars: r.stars, moves: r.moves }));
    const mine = d.own.get(user.id);
    if (mine) {
      const p = user.player || { name: user.username, avatar: 0 };
      rows.push({ fme: true, fthumb: null, favatar: p.avatar, fname: p.name, stars: mine.stars, moves: mine.moves });
    }
    rows.sort((x, y) => y.stars - x.stars || x.moves - y.moves);
    const solvers = d.own.size + d.seeded.length;
    return rows.map((r) => ({ solvers, ...r }));
  });

  cloud.control('POST', 'puzzles/results', (body) => ({ rows: cloud.puzSeed(body.day, body.rows || []) }));
}
