// Where the page's start-up goes in headless Chromium, from a trace of each load.
//
//   node bench/page/startup.mjs [PAGE.html [OTHER.html]]      (default: dist/index.html)
//
// Each load is a returning player's (a profile, the tutorial done, the splash seen) with a
// desktop bridge that answers every command, so the page sends desk_ready as in the program.
// Per load: desk_ready after navigation start and the first frame after it (the page's own
// clock), the main thread's busy time before desk_ready (the renderer's top-level tasks), what
// of it is style, layout, parsing and script, and the JavaScript self time per function (the
// trace's CPU samples up to desk_ready). With two pages the loads alternate, so the machine's
// load hits both alike, and the figures come side by side with their ratio.
//
// ZUVRA_BENCH_RUNS (9) sets the loads per page; ZUVRA_BENCH_TOP (15) the functions listed.
import { readFileSync } from 'node:fs';
import { launchBrowser, serveHtml } from '../../test/lib/browser.mjs';

const RUNS = Number(process.env.ZUVRA_BENCH_RUNS || 9);
const TOP = Number(process.env.ZUVRA_BENCH_TOP || 15);
const CATEGORIES = [
  'toplevel', 'blink.user_timing', 'devtools.timeline', 'disabled-by-default-devtools.timeline',
  'v8', 'v8.execute', 'disabled-by-default-v8.cpu_profiler',
];

// The start-up work the table follows by name, callees included (ZUVRA_BENCH_FNS adds more).
const WATCH = [
  'translateDom', 'palBoot', 'boardInit', 'setsBoot', 'setsBuild', 'registerParts', 'econBuildPools',
  'progStartEconomy', 'newGame', 'resize', 'buildSprites', 'draw', 'openMenu', 'checkSets', 'fmtNum',
  'dayKey', 'startSplash',
].concat((process.env.ZUVRA_BENCH_FNS || '').split(',').filter(Boolean));

const loadavg = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

export const median = (xs) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return NaN;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Runs before the page (outside its policy): a returning player, the bridge, and the first frame
// once desk_ready has gone.
function prepare() {
  if (!localStorage.getItem('zuvrap.active')) {
    localStorage.setItem('zuvrap.list', JSON.stringify([{ id: 'p1', name: 'Deniz', av: 2, created: 1 }]));
    localStorage.setItem('zuvrap.active', 'p1');
    localStorage.setItem('zuvra.tutDone', '1');
    localStorage.setItem('zuvrad.seen', '1');
  }
  window.__ZUVRA_DESK__ = { invoke: () => Promise.resolve(null) };
  window.__startup = null;
  (function frame() {
    const ready = performance.getEntriesByName('zuvra:ready')[0];
    if (ready) window.__startup = { ready: ready.startTime, frame: performance.now() };
    else requestAnimationFrame(frame);
  })();
}

// Self time of each trace phase on one thread between two trace times (complete events and
// begin/end pairs, nested by time: a phase's time less its children's), and the busy time (the
// outermost phases' sum).
function phaseSelf(events, from, to) {
  const spans = [];
  const open = [];
  for (const e of [...events].sort((x, y) => x.ts - y.ts)) {
    if (e.ph === 'X' && e.dur >= 0) spans.push({ name: e.name, ts: e.ts, end: e.ts + e.dur });
    else if (e.ph === 'B') open.push(e);
    else if (e.ph === 'E' && open.length) {
      const b = open.pop();
      spans.push({ name: b.name, ts: b.ts, end: e.ts });
    }
  }
  const inside = spans.filter((s) => s.ts >= from && s.ts < to).sort((x, y) => x.ts - y.ts || y.end - x.end);
  const self = new Map();
  const stack = [];
  let busy = 0;
  for (const s of inside) {
    while (stack.length && stack[stack.length - 1].end <= s.ts) stack.pop();
    const end = Math.min(s.end, to);
    const d = end - s.ts;
    if (!stack.length) busy += d;
    self.set(s.name, (self.get(s.name) || 0) + d);
    if (stack.length) {
      const parent = stack[stack.length - 1].name;
      self.set(parent, self.get(parent) - d);
    }
    stack.push({ name: s.name, end });
  }
  return { busy, self };
}

// The page's scripts by their first line (0-based, as the profiler counts): each is named by the
// end mark the build puts at its end ("zuvra:end:main"), else by its place.
export function scriptsOf(html) {
  const lines = html.split('\n');
  const out = [];
  for (let i = 0; i < lines.length; i++) {
    if (!/^<script>/.test(lines[i])) continue;
    let name = `script ${out.length + 1}`;
    for (let j = i; j < lines.length; j++) {
      const m = /zuvra:end:([a-z0-9]+)/.exec(lines[j]);
      if (m) {
        name = m[1];
        break;
      }
      if (j > i && /^<\/script>/.test(lines[j])) break;
    }
    out.push({ line: i, name });
  }
  return out;
}

// A function's name in the table: an anonymous one by its script (a script's own top level
// starts at its first line).
function fnLabel(cf, scripts) {
  if (cf.functionName) return cf.functionName;
  const line = cf.lineNumber ?? -1;
  let s = null;
  for (const x of scripts) if (x.line <= line) s = x;
  if (!s) return `(anonymous ${line}:${cf.columnNumber})`;
  return line === s.line && cf.columnNumber <= 8 ? `(top level of ${s.name})` : `(anonymous in ${s.name} ${line}:${cf.columnNumber})`;
}

// JavaScript time per function from the trace's CPU samples before a trace time: self (the
// function on top of the stack) and total (anywhere on it, once per sample).
function jsTimes(events, pid, tid, to, scripts) {
  const label = new Map();
  const parent = new Map();
  const self = new Map();
  const total = new Map();
  const add = (m, k, v) => m.set(k, (m.get(k) || 0) + v);
  const chunks = events.filter((e) => e.pid === pid && (e.name === 'Profile' || e.name === 'ProfileChunk'));
  const ids = new Set(chunks.filter((e) => e.name === 'Profile' && e.tid === tid).map((e) => e.id));
  const samples = [];
  let t = 0;
  for (const e of chunks) {
    if (!ids.has(e.id)) continue;
    if (e.name === 'Profile') {
      t = e.args.data.startTime;
      continue;
    }
    const data = e.args.data || {};
    const prof = data.cpuProfile || {};
    for (const n of prof.nodes || []) {
      label.set(n.id, fnLabel(n.callFrame || {}, scripts));
      if (n.parent !== undefined) parent.set(n.id, n.parent);
    }
    const deltas = data.timeDeltas || [];
    (prof.samples || []).forEach((id, i) => {
      t += deltas[i] || 0;
      samples.push({ id, t });
    });
  }
  // A sample stands for the time until the next one.
  for (let i = 0; i + 1 < samples.length; i++) {
    const { id, t: at } = samples[i];
    if (at >= to) break;
    const d = Math.min(samples[i + 1].t, to) - at;
    add(self, label.get(id) || '(unknown)', d);
    const seen = new Set();
    for (let n = id; n !== undefined; n = parent.get(n)) {
      const name = label.get(n);
      if (name && !seen.has(name)) {
        seen.add(name);
        add(total, name, d);
      }
    }
  }
  return { self, total };
}

async function load(browser, url, scripts) {
  const context = await browser.newContext({ viewport: { width: 460, height: 820 } });
  const page = await context.newPage();
  await page.addInitScript(prepare);
  await browser.startTracing(page, { categories: CATEGORIES });
  await page.goto(url, { waitUntil: 'load' });
  const st = await page.waitForFunction(() => window.__startup, null, { timeout: 120000 }).then((h) => h.jsonValue());
  const trace = JSON.parse((await browser.stopTracing()).toString('utf8'));
  await context.close();
  const events = trace.traceEvents || trace;
  const readyEv = events.filter((e) => e.name === 'zuvra:ready' && e.cat && e.cat.includes('blink.user_timing')).pop();
  if (!readyEv) throw new Error('no desk_ready mark in the trace');
  const { pid, tid } = readyEv;
  const readyTs = readyEv.ts;
  const navTs = readyTs - st.ready * 1000;
  const main = events.filter((e) => e.pid === pid && e.tid === tid);
  const { busy, self } = phaseSelf(main, navTs, readyTs);
  const js = jsTimes(events, pid, tid, readyTs, scripts);
  let jsTotal = 0;
  for (const [name, us] of js.self) if (!/^\((program|idle|garbage collector|root)\)$/.test(name)) jsTotal += us;
  return {
    ready: st.ready, frame: st.frame - st.ready, busy: busy / 1000,
    phases: new Map([...self].map(([k, v]) => [k, v / 1000])),
    js: new Map([...js.self].map(([k, v]) => [k, v / 1000])), jsTotal: jsTotal / 1000,
    incl: new Map([...js.total].map(([k, v]) => [k, v / 1000])),
  };
}

const fmt = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-');

function report(names, runs) {
  const rows = [];
  const col = (fn) => names.map((n) => median(runs[n].map(fn)));
  rows.push(['desk_ready after navigation start', ...col((r) => r.ready)]);
  rows.push(['first frame after desk_ready', ...col((r) => r.frame)]);
  rows.push(['main thread busy before desk_ready', ...col((r) => r.busy)]);
  const phases = new Map();
  for (const n of names) {
    for (const r of runs[n]) for (const [p, ms] of r.phases) phases.set(p, (phases.get(p) || 0) + ms);
  }
  const topPhases = [...phases].sort((a, b) => b[1] - a[1]).slice(0, 10);
  for (const [p] of topPhases) rows.push([`  self in ${p}`, ...col((r) => r.phases.get(p) || 0)]);
  rows.push(['JavaScript self time before desk_ready', ...col((r) => r.jsTotal)]);
  const fns = new Map();
  for (const n of names) {
    for (const r of runs[n]) for (const [f, ms] of r.js) fns.set(f, (fns.get(f) || 0) + ms);
  }
  const top = [...fns].filter(([f]) => !/^\((program|idle|root)\)$/.test(f)).sort((a, b) => b[1] - a[1]).slice(0, TOP);
  for (const [f] of top) rows.push([`  ${f}`, ...col((r) => r.js.get(f) || 0)]);
  // Start-up work by its entry points, callees included.
  rows.push(['JavaScript total time (callees included)', ...names.map(() => '')]);
  for (const f of WATCH) rows.push([`  ${f}`, ...col((r) => r.incl.get(f) || 0)]);
  const head = ['ms, median of ' + RUNS, ...names];
  if (names.length === 2) {
    head.push('ratio');
    for (const r of rows) r.push(r[1] > 0 ? (r[2] / r[1]).toFixed(2) : '-');
  }
  const lines = [head, ...rows.map((r) => r.map((x, i) => (i === 0 || typeof x === 'string' ? x : fmt(x))))];
  const w = head.map((_, i) => Math.max(...lines.map((l) => String(l[i]).length)));
  return lines.map((l) => l.map((x, i) => (i ? String(x).padStart(w[i]) : String(x).padEnd(w[i]))).join('  ')).join('\n');
}

async function main() {
  const files = process.argv.slice(2);
  if (!files.length) files.push(new URL('../../dist/index.html', import.meta.url).pathname);
  const names = files.map((f, i) => (files.length > 1 ? `${'AB'[i]}: ${f.split('/').pop()}` : f.split('/').pop()));
  const browser = await launchBrowser();
  const before = loadavg();
  const runs = Object.fromEntries(names.map((n) => [n, []]));
  try {
    const urls = [];
    const scripts = [];
    for (const f of files) {
      const html = readFileSync(f, 'utf8');
      urls.push(await serveHtml(html));
      scripts.push(scriptsOf(html));
    }
    // A warm-up load of each, then alternating pairs (each pair starts where the last one ended).
    for (let i = 0; i < urls.length; i++) await load(browser, urls[i], scripts[i]);
    for (let k = 0; k < RUNS; k++) {
      const order = k % 2 ? [...urls.keys()].reverse() : [...urls.keys()];
      for (const i of order) runs[names[i]].push(await load(browser, urls[i], scripts[i]));
    }
  } finally {
    await browser.close();
  }
  console.log(`load average before / after: ${before} / ${loadavg()}`);
  console.log(report(names, runs));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  main().catch((e) => {
    console.error(e.stack || e);
    process.exit(1);
  });
}
