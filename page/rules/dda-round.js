// From a finished round's placement log to performance, skill and level.

function roundMetrics(g) {
  const log = g && Array.isArray(g.log) ? g.log.filter(rulesIsRecord) : [];
  const k = log.length;
  const num = (x) => (typeof x === 'number' && Number.isFinite(x) ? x : 0);
  const hits = log.filter((row) => num(row.cleared) > 0);
  const recent = log.slice(-DDA.WINDOW);
  const sumCleared = log.reduce((s, row) => s + num(row.cleared), 0);
  return {
    moves: g ? num(g.moves) : 0,
    score: g ? num(g.score) : 0,
    clearRate: k ? hits.length / k : 0,
    recentClearRate: recent.length ? recent.filter((row) => num(row.cleared) > 0).length / recent.length : 0,
    perMove: k ? (sumCleared + (g ? num(g.rotCleared) : 0)) / k : 0,
    avgGroup: hits.length ? hits.reduce((s, row) => s + num(row.cleared), 0) / hits.length : 0,
    chainRate: hits.length ? hits.filter((row) => row.chain === true).length / hits.length : 0,
    avgFill: k ? log.reduce((s, row) => s + num(row.fill), 0) / k : 0,
  };
}

function roundPerformance(m) {
  const surv = ddaClamp(Math.log2(Math.max(1, m.moves) / DDA.TARGET_MOVES), -1, 1);
  const clr = ddaClamp((m.clearRate - DDA.TARGET_CLEAR) / 0.15, -1, 1);
  const fill = ddaClamp((DDA.TARGET_FILL - m.avgFill) / 0.25, -1, 1);
  const perf = 50 + 50 * (DDA.W_SURV * surv + DDA.W_CLEAR * clr + DDA.W_FILL * fill);
  return { perf, surv, clr, fill };
}

// A new profile after one counted round; the given profile is left as it was.
function ddaEndRound(profile, g) {
  const p = rulesIsRecord(profile) ? rulesCopy(profile) : ddaDefaultProfile();
  const fin = (x) => typeof x === 'number' && Number.isFinite(x);
  if (!Array.isArray(p.history)) p.history = [];
  if (!fin(p.skill)) p.skill = DDA.START_SKILL;
  if (!fin(p.level)) p.level = 0;
  if (!fin(p.rounds)) p.rounds = 0;
  const metrics = roundMetrics(g);
  const perf = roundPerformance(metrics).perf;
  if (metrics.moves < DDA.MIN_MOVES) return { profile: p, changed: 0, perf, metrics, skipped: true };

  p.perfEma = fin(p.perfEma) ? p.perfEma + DDA.EMA * (perf - p.perfEma) : perf;
  p.rounds += 1;
  if (p.rounds >= 3) {
    const step = ddaClamp(DDA.GAIN * (p.perfEma - 50), -DDA.STEP_CAP, DDA.STEP_CAP);
    p.skill = ddaClamp(p.skill + step, 0, 100);
  }
  const band = 100 / DDA_MAX;
  const up = (p.level + 0.5) * band + DDA.HYST;
  const down = (p.level - 0.5) * band - DDA.HYST;
  let changed = 0;
  if (p.skill > up && p.level < DDA_MAX) {
    p.level += 1;
    changed = 1;
  } else if (p.skill < down && p.level > 0) {
    p.level -= 1;
    changed = -1;
  }
  const r2 = (x) => Math.round(x * 100) / 100;
  p.history.push({
    moves: metrics.moves,
    score: metrics.score,
    perf: Math.round(perf),
    skill: Math.round(p.skill),
    level: p.level,
    clear: r2(metrics.clearRate),
    fill: r2(metrics.avgFill),
  });
  p.history = p.history.slice(-12);
  return { profile: p, changed, perf, metrics, skipped: false };
}

// Least-squares slope of perf over the last five counted rounds (0 with fewer than three).
function ddaTrend(profile) {
  const rows = profile && Array.isArray(profile.history) ? profile.history : [];
  const ys = rows.slice(-5).map((row) => (row && typeof row.perf === 'number' ? row.perf : NaN)).filter(Number.isFinite);
  const m = ys.length;
  if (m < 3) return 0;
  const mx = (m - 1) / 2;
  const my = ys.reduce((s, y) => s + y, 0) / m;
  let sxy = 0;
  let sxx = 0;
  for (let x = 0; x < m; x++) {
    sxy += (x - mx) * (ys[x] - my);
    sxx += (x - mx) * (x - mx);
  }
  return sxy / sxx;
}
