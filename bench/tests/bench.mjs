// Where the test suites' time goes: each suite's wall time, how full its runners were, the time
// its last files ran on while runners stood idle, and its longest files and tests.
//
//   node bench/tests/bench.mjs [--logs] [--top N] [SUITE...]      (SUITE: page, browser, native)
//
// Without --logs the suites run here, one after another as in `make test`, at CONCURRENCY
// runners (default: as scripts/test-all.sh), their logs kept in build/bench-tests; with --logs the
// figures come from the logs of the last `make test` in build/test-logs. Node suites are read from
// the runner's --times file, the
// native suite from ctest's own lines ("Start" and the result with its seconds), its timeline
// rebuilt from their order. Browser pages come from the test kit's trace (ZUVRA_TEST_TRACE): tabs
// opened and documents loaded per file, and the time closing waited for requests.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { join, relative, resolve } from 'node:path';


const NODE_SUITES = { page: ['test/page', 'test/tools'], browser: ['test/browser'] };
const ALL = ['page', 'browser', 'native'];

const argv = process.argv.slice(2);
const fromLogs = argv.includes('--logs');
const topAt = argv.indexOf('--top');
const TOP = topAt >= 0 ? Number(argv[topAt + 1]) : 12;
const named = argv.filter((a, i) => !a.startsWith('--') && argv[i - 1] !== '--top');
const suites = named.length ? named : ALL;
for (const s of suites) if (!ALL.includes(s)) throw new Error(`no suite ${s} (${ALL.join(', ')})`);

const cores = availableParallelism();
const CONCURRENCY = Number(process.env.CONCURRENCY || Math.max(2, Math.floor(cores / 2)));
const LOGS = fromLogs ? 'build/test-logs' : 'build/bench-tests';
const loadavg = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

function testFiles(dirs) {
  const out = [];
  const walk = (d) => {
    if (!existsSync(d)) return;
    for (const e of readdirSync(d).sort()) {
      const p = join(d, e);
      if (statSync(p).isDirectory()) walk(p);
      else if (e.endsWith('.test.mjs')) out.push(p);
    }
  };
  dirs.forEach(walk);
  return out.sort();
}

function runQuiet(cmd, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(cmd, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    const chunks = [];
    child.stdout.on('data', (d) => chunks.push(d));
    child.stderr.on('data', (d) => chunks.push(d));
    child.on('error', reject);
    child.on('exit', (code) => resolve({ code, text: Buffer.concat(chunks).toString('utf8') }));
  });
}

// Every suite as a list of jobs {name, start, end} (ms) with its tests {name, file, ms}.
function nodeSuite(name) {
  const t = JSON.parse(readFileSync(join(LOGS, `${name}.times.json`), 'utf8'));
  const jobs = t.files.filter((f) => f.start !== null && f.end !== null)
    .map((f) => ({ name: f.file, start: f.start, end: f.end }));
  const tests = t.files.flatMap((f) => f.tests.map((x) => ({ name: x.name, file: f.file, ms: x.ms, ok: x.ok })));
  return { name, concurrency: t.concurrency, wall: t.wall, jobs, tests };
}

// ctest prints "Start  N: name" as a test starts and "Test  #N: name ...   Passed   1.23 sec" as it
// ends; a test starts when the one before it ended, so the ends seen so far give the clock.
function nativeSuite(text, concurrency) {
  const starts = new Map();
  const jobs = [];
  let clock = 0;
  for (const line of text.split('\n')) {
    let m = line.match(/^\s*Start\s+(\d+): (\S+)/);
    if (m) {
      starts.set(m[2], clock);
      continue;
    }
    m = line.match(/Test\s+#\d+: (\S+) \.*\s*(?:\*{3})?(\w[\w ]*?)\s+([\d.]+) sec/);
    if (m) {
      const start = starts.get(m[1]) ?? clock;
      const end = start + Math.round(Number(m[3]) * 1000);
      clock = Math.max(clock, end);
      jobs.push({ name: m[1], start, end, result: m[2] });
    }
  }
  const real = text.match(/Total Test time \(real\) =\s+([\d.]+) sec/);
  return {
    name: 'native',
    concurrency,
    wall: real ? Math.round(Number(real[1]) * 1000) : clock,
    jobs,
    tests: jobs.map((j) => ({ name: j.name, file: '', ms: j.end - j.start, ok: j.result === 'Passed' })),
  };
}

async function gather(name) {
  if (name === 'native') {
    const log = join(LOGS, 'native.log');
    if (!fromLogs) {
      if (!existsSync('build/native/CTestTestfile.cmake')) throw new Error('no build/native: run make native');
      const r = await runQuiet('ctest', ['--test-dir', 'build/native', '-j', String(CONCURRENCY)]);
      writeFileSync(log, r.text);
      return nativeSuite(r.text, CONCURRENCY);
    }
    // make test runs ctest at the node suites' concurrency.
    const page = join(LOGS, 'page.times.json');
    const conc = existsSync(page) ? JSON.parse(readFileSync(page, 'utf8')).concurrency : CONCURRENCY;
    return nativeSuite(readFileSync(log, 'utf8'), conc);
  }
  if (!fromLogs) {
    const times = join(LOGS, `${name}.times.json`);
    const files = testFiles(NODE_SUITES[name]);
    rmSync(join(LOGS, 'pages.jsonl'), { force: true });
    const r = await runQuiet('node', ['scripts/run-node-tests.mjs', '--times', times, String(CONCURRENCY), ...files]);
    const failed = (r.text.match(/^ℹ fail (\d+)/m) || [])[1];
    if (r.code !== 0) console.log(`note: ${name} did not pass (${failed ?? '?'} failed); its figures count the failures too`);
  }
  return nodeSuite(name);
}

const s = (ms) => (ms / 1000).toFixed(1).padStart(7) + ' s';
const pct = (x) => (100 * x).toFixed(0).padStart(3) + ' %';

// How long the suite ran with k runners busy, for every k: the end of a suite with one file left.
function occupancy(jobs, wall) {
  const ev = jobs.flatMap((j) => [[j.start, 1], [j.end, -1]]).sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const at = new Map();
  let busy = 0;
  let t = 0;
  for (const [time, d] of ev) {
    at.set(busy, (at.get(busy) || 0) + (time - t));
    busy += d;
    t = time;
  }
  at.set(0, (at.get(0) || 0) + Math.max(0, wall - t));
  return at;
}

// Tabs and page loads per file, from the kit's trace.
function pages(jobs) {
  const file = join(LOGS, 'pages.jsonl');
  if (!existsSync(file)) return;
  const per = new Map();
  for (const line of readFileSync(file, 'utf8').split('\n').filter(Boolean)) {
    const e = JSON.parse(line);
    const f = relative(process.cwd(), e.file || '?');
    const p = per.get(f) || { tabs: 0, loads: 0, openMs: 0, waitMs: 0 };
    p.tabs++; p.loads += e.loads; p.openMs += e.openMs; p.waitMs += e.waitMs;
    per.set(f, p);
  }
  const all = [...per.values()].reduce((a, p) => ({ tabs: a.tabs + p.tabs, loads: a.loads + p.loads, waitMs: a.waitMs + p.waitMs }), { tabs: 0, loads: 0, waitMs: 0 });
  console.log(`pages: ${all.tabs} tabs, ${all.loads} loads, closing waited ${s(all.waitMs).trim()} for requests; most loads:`);
  const took = new Map(jobs.map((j) => [j.name, j.end - j.start]));
  for (const [f, p] of [...per].sort((a, b) => b[1].loads - a[1].loads).slice(0, TOP)) {
    const ms = took.get(f);
    console.log(`  ${String(p.loads).padStart(4)} loads ${String(p.tabs).padStart(4)} tabs  ` +
      `${ms ? (ms / 1000 / Math.max(1, p.loads)).toFixed(1).padStart(6) + ' s a load' : ''.padStart(13)}  ${f}`);
  }
}

function report(suite) {
  const { name, jobs, tests, wall, concurrency } = suite;
  const work = jobs.reduce((a, j) => a + (j.end - j.start), 0);
  const lastStart = Math.max(0, ...jobs.map((j) => j.start));
  const occ = occupancy(jobs, wall);
  const under = [...occ].filter(([k]) => k < concurrency).reduce((a, [, ms]) => a + ms, 0);
  const count = name === 'native' ? `${jobs.length} tests` : `${jobs.length} files, ${tests.length} tests`;
  console.log(`== ${name}: ${count}, ` +
    `${CONCURRENCY === concurrency ? '' : 'logged at '}${concurrency} runners`);
  console.log(`wall time:           ${s(wall)}`);
  console.log(`runner time (sum):   ${s(work)}   runners busy ${pct(work / Math.max(1, wall * concurrency))}`);
  console.log(`fewer than ${concurrency} busy:  ${s(under)}   one alone: ${s(occ.get(1) || 0)}   after the last start: ${s(wall - lastStart)}`);
  const longest = [...jobs].sort((a, b) => (b.end - b.start) - (a.end - a.start)).slice(0, TOP);
  console.log(`longest ${name === 'native' ? 'tests' : 'files'} (share of runner time, start-end):`);
  for (const j of longest) {
    console.log(`  ${s(j.end - j.start)} ${pct((j.end - j.start) / Math.max(1, work))}  ` +
      `${(j.start / 1000).toFixed(0).padStart(5)}-${(j.end / 1000).toFixed(0).padEnd(5)} ${j.name}`);
  }
  if (name === 'browser') pages(jobs);
  if (name !== 'native') {
    console.log('longest tests:');
    for (const t of [...tests].sort((a, b) => b.ms - a.ms).slice(0, TOP)) {
      console.log(`  ${s(t.ms)}  ${t.file.replace(/^test\//, '')}: ${t.name.slice(0, 90)}`);
    }
  }
  return wall;
}

mkdirSync(LOGS, { recursive: true });
if (!fromLogs) process.env.ZUVRA_TEST_TRACE = resolve(LOGS, 'pages.jsonl');
console.log(`${fromLogs ? 'from the logs of the last make test' : `running at ${CONCURRENCY} runners`}; ` +
  `${cores} cores, load ${loadavg()}`);
let total = 0;
for (const name of suites) {
  const t0 = Date.now();
  const suite = await gather(name);
  total += report(suite);
  if (!fromLogs) console.log(`(run in ${s(Date.now() - t0).trim()}, load now ${loadavg()})`);
}
console.log(`== all: ${s(total)} of test time over ${suites.join(', ')}`);
