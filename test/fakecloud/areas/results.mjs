// Results and what is made of them: match and daily submissions, trophy protections and streak
// bonuses, the game log, feedback, and the leaderboards. Tests read what arrived through
// cloud.results (the same lists as GET /__test/results) and may replace a leaderboard's rows with
// POST /__test/results/board {kind, rows} (rows as the back-end answers them, hostile ones included).
const WEEK_MS = 7 * 24 * 3600 * 1000;
const KINDS = ['trophies', 'week', 'daily', 'friends', 'puzzle'];

export default function results(cloud) {
  const { refuse } = cloud;
  const data = () => cloud.areaData('results', () => ({ matches: [], daily: [], protects: [], streaks: [], logs: [], feedback: [], boards: {} }));
  Object.defineProperty(cloud, 'results', { get: data, configurable: true });

  const isInt = (v) => Number.isInteger(v) && v >= 0;
  const idOk = (v) => typeof v === 'string' && v.length > 0 && v.length <= 64;
  const nums = (a) => {
    if (!idOk(a.p_match_id) || !isInt(a.p_score) || !isInt(a.p_moves) || !isInt(a.p_seconds)) throw refuse('bad_arguments');
  };
  const rankOf = (list, value) => 1 + list.filter((v) => v > value).length;
  const players = () => [...cloud.accounts.values()].filter((a) => a.player);
  const bestBy = (entries, pick) => {
    const best = new Map();
    for (const e of entries) if (pick(e) && (!best.has(e.user) || best.get(e.user) < e.score)) best.set(e.user, e.score);
    return best;
  };
  const weekAgo = () => cloud.now() - WEEK_MS;

  cloud.rpc('zuvra_submit_match', { args: ['p_match_id', 'p_score', 'p_moves', 'p_seconds'] }, (a, { user }) => {
    nums(a);
    const d = data();
    if (!d.matches.some((m) => m.user === user.id && m.id === a.p_match_id)) {
      d.matches.push({ user: user.id, id: a.p_match_id, score: a.p_score, moves: a.p_moves, seconds: a.p_seconds, at: cloud.now() });
    }
    const week = bestBy(d.matches, (m) => m.at >= weekAgo());
    const mine = week.get(user.id) || 0;
    const trophies = user.player ? user.player.trophies || 0 : 0;
    return {
      trophy_rank: rankOf(players().map((p) => p.player.trophies || 0), trophies),
      week_rank: rankOf([...week.values()], mine),
      week_best: mine,
    };
  });

  cloud.rpc('zuvra_submit_daily', { args: ['p_day', 'p_match_id', 'p_score', 'p_moves', 'p_seconds'] }, (a, { user }) => {
    nums(a);
    if (typeof a.p_day !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(a.p_day)) throw refuse('bad_day');
    const d = data();
    if (!d.daily.some((m) => m.user === user.id && m.id === a.p_match_id)) {
      d.daily.push({ user: user.id, id: a.p_match_id, day: a.p_day, score: a.p_score, moves: a.p_moves, seconds: a.p_seconds, at: cloud.now() });
    }
    const day = bestBy(d.daily, (m) => m.day === a.p_day);
    const mine = day.get(user.id) || 0;
    return { day_rank: rankOf([...day.values()], mine), day_best: mine };
  });

  cloud.rpc('zuvra_protect_match', { args: ['p_match_id'] }, (a, { user }) => {
    if (!idOk(a.p_match_id)) throw refuse('bad_arguments');
    data().protects.push({ user: user.id, id: a.p_match_id });
    return undefined;
  });

  cloud.rpc('zuvra_streak_bonus', { args: ['p_match_id'] }, (a, { user }) => {
    if (!idOk(a.p_match_id)) throw refuse('bad_arguments');
    data().streaks.push({ user: user.id, id: a.p_match_id });
    return undefined;
  });

  const record = (a) => {
    if (!a.p || typeof a.p !== 'object' || Array.isArray(a.p)) throw refuse('bad_arguments');
    return a.p;
  };
  cloud.rpc('zuvra_log_game', { auth: 'any', args: ['p'] }, (a, { user }) => {
    const p = record(a);
    if (typeof p.match_id !== 'string' || typeof p.device_id !== 'string') throw refuse('bad_record');
    data().logs.push({ user: user ? user.id : null, record: p });
    return undefined;
  });
  cloud.rpc('zuvra_feedback', { auth: 'any', args: ['p'] }, (a, { user }) => {
    const p = record(a);
    if (typeof p.message !== 'string' || !p.message || p.message.length > 1000 || 'id' in p) throw refuse('bad_feedback');
    data().feedback.push({ user: user ? user.id : null, entry: p });
    return undefined;
  });

  // Rows computed from what the fake holds, unless a test gave a kind its own rows.
  const board = (kind, limit, user) => {
    const d = data();
    if (d.boards[kind]) return d.boards[kind].slice(0, limit);
    let vals;
    if (kind === 'trophies' || kind === 'friends') {
      let who = players();
      if (kind === 'friends') {
        const friends = new Set(user.friends || []);
        who = who.filter((p) => p.id === user.id || friends.has(p.id));
      }
      vals = new Map(who.map((p) => [p.id, p.player.trophies || 0]));
    } else if (kind === 'week') {
      vals = bestBy(d.matches, (m) => m.at >= weekAgo());
    } else if (kind === 'daily') {
      const today = new Date(cloud.now()).toISOString().slice(0, 10);
      vals = bestBy(d.daily, (m) => m.day === today);
    } else {
      vals = new Map(players().filter((p) => p.player.stars > 0).map((p) => [p.id, p.player.stars]));
    }
    const rows = [...vals].map(([id, v]) => ({ a: cloud.accounts.get(id), v })).filter((r) => r.a && r.a.player);
    rows.sort((x, y) => y.v - x.v);
    return rows.slice(0, limit).map((r, i) => ({
      pos: i + 1,
      me: !!user && r.a.id === user.id,
      pcode: r.a.player.code,
      pname: r.a.player.name,
      pavatar: r.a.player.avatar,
      pthumb: r.a.player.thumb || null,
      pvalue: r.v,
    }));
  };
  const limitOf = (v) => (Number.isInteger(v) && v > 0 && v <= 100 ? v : 0);
  const lb = (a, { user }) => {
    if (!KINDS.includes(a.p_kind) || a.p_kind === 'puzzle') throw refuse('bad_kind');
    const limit = limitOf(a.p_limit);
    if (!limit) throw refuse('bad_arguments');
    if (a.p_kind === 'friends' && !user) throw refuse('not_signed_in', 401);
    return board(a.p_kind, limit, user);
  };
  cloud.rpc('zuvra_leaderboard2', { auth: 'any', args: ['p_kind', 'p_limit'] }, lb);
  cloud.rpc('zuvra_leaderboard', { auth: 'any', args: ['p_kind', 'p_limit'] }, lb);
  // The puzzle area may own this board; the results area only fills in when it does not.
  if (!cloud.functions.has('zuvra_puz_board')) {
    cloud.rpc('zuvra_puz_board', { auth: 'any', args: ['p_limit'] }, (a, { user }) => {
      const limit = limitOf(a.p_limit);
      if (!limit) throw refuse('bad_arguments');
      return board('puzzle', limit, user);
    });
  }

  cloud.control('GET', 'results', () => data());
  cloud.control('POST', 'results/board', (body) => {
    if (!body || !KINDS.includes(body.kind) || !Array.isArray(body.rows)) throw refuse('bad_board');
    data().boards[body.kind] = body.rows;
    return { ok: true };
  });
}
