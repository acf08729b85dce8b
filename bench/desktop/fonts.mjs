// How much of the page's start-up in the program is the web view looking fonts up: the page-file
// program under Xvfb with bench/desktop/font_spy.cpp preloaded, the game page's start-up marks,
// and per stretch between them the web process's font lookups through fontconfig and the time its
// main thread spent in fontconfig (medians of the loads). Fontconfig is slow at a lookup that it
// answers with another family: WebKit then checks the family against every alias fontconfig has
// for it, so each family of a style's font stack that this machine lacks costs about a millisecond,
// once per size and weight of text that the page styles.
//
//   node bench/desktop/fonts.mjs PROGRAM FLOOR SAME_PAGE_SHELL PAGEFILE_PROGRAM FIXTURE_PAGE PACKED_PAGE
//
// ZUVRA_BENCH_MARKS (5) loads of each page; ZUVRA_BENCH_PAGES more pages, "name=path,...", whose
// loads alternate with the packed page's.
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { launch, withTimeout } from '../../test/desktop/harness.mjs';
import { aligned, median, reportOf, reporter, treeCpu, withDisplay, withScript } from './bench.mjs';

const [, , , pagefile, , packedPage] = process.argv.slice(2);
const RUNS = Number(process.env.ZUVRA_BENCH_MARKS || 5);
const SPY = join(dirname(pagefile), 'libzuvra-bench-fontspy.so');
const PAGES = [['packed page', packedPage],
  ...(process.env.ZUVRA_BENCH_PAGES || '').split(',').filter(Boolean).map((x) => x.split('='))];
const loadavg = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

// The stretches of start-up, by the page's marks: the document before its first script, the
// scripts before the main one, the main script's text and top level (to step 1), its steps, the
// closing block (the first full style and layout), then up to desk_ready and the first frame.
const STRETCHES = [
  ['before the first script', null, 'first'],
  ['scripts 1-7', 'first', 'end:audio'],
  ['main script to step 1', 'end:audio', 'step:1'],
  ['steps 2-13', 'step:1', 'step:13'],
  ['closing block', 'step:13', 'block'],
  ['block to desk_ready', 'block', 'ready'],
  ['desk_ready to first frame', 'ready', 'frame'],
];

// One load: the page's marks on the monotonic clock, and the web process's spy lines.
async function load(file, env, home, spyDir) {
  rmSync(spyDir, { recursive: true, force: true });
  mkdirSync(spyDir, { recursive: true });
  const seen = home.opened().length;
  const mono0 = Number(process.hrtime.bigint()) / 1e6;
  const wall0 = performance.timeOrigin + performance.now();
  const run = launch(pagefile, [], { ...env, ZUVRA_TEST_PAGE: file, LD_PRELOAD: SPY, ZUVRA_FONT_SPY: spyDir });
  let report = null;
  const end = Date.now() + 60000;
  while (!(report = reportOf(home.opened().slice(seen)))) {
    if (run.child.exitCode !== null) throw new Error(`${pagefile} ended early: ${run.stderr()}`);
    if (Date.now() > end) throw new Error('no report from the page');
    await new Promise((r) => setTimeout(r, 10));
  }
  const cpu = treeCpu(run.child.pid);
  run.child.kill('SIGTERM');
  await withTimeout(run.exited, 20000, 'exit');
  const mono = (t) => report.origin + t - wall0 + mono0;
  const marks = { start: mono0 };
  for (const [name, t] of Object.entries(report.marks)) marks[name.replace(/^zuvra:/, '')] = mono(t);
  if (report.frame !== null && report.frame !== undefined) marks.frame = mono(report.frame);
  const web = readdirSync(spyDir).filter((f) => /WebKitWebProc/.test(f)).map((f) => join(spyDir, f))
    .sort((a, b) => statSync(b).size - statSync(a).size)[0];
  const lines = web ? readFileSync(web, 'utf8').trim().split('\n').map((l) => l.split(' ').map(Number)) : [];
  return { marks, lines, cpuWeb: cpu.web };
}

// The spy's totals at a moment: its last line before it.
function totalsAt(lines, t) {
  let out = [0, 0];
  for (const [at, n, ms] of lines) {
    if (at > t) break;
    out = [n, ms];
  }
  return out;
}

function stretches({ marks, lines }) {
  return STRETCHES.map(([, from, to]) => {
    const a = from ? marks[from] : marks.start, b = marks[to];
    if (!Number.isFinite(a) || !Number.isFinite(b)) return null;
    const [n0, ms0] = totalsAt(lines, a), [n1, ms1] = totalsAt(lines, b);
    return { ms: b - a, lookups: n1 - n0, fcMs: ms1 - ms0 };
  });
}

async function main() {
  const game = (path) => withScript(readFileSync(path, 'utf8'), reporter({ game: true }));
  const loadBefore = loadavg();
  await withDisplay(async (home, display) => {
    const files = PAGES.map(([, path], i) => {
      const file = join(home.root, `fonts-${i}.html`);
      writeFileSync(file, game(path));
      return file;
    });
    const results = PAGES.map(() => []);
    // The first load seeds the returning player and warms the caches.
    for (let k = -1; k < RUNS; k++) {
      const order = k % 2 ? files.map((_, i) => i) : files.map((_, i) => files.length - 1 - i);
      for (const i of order) {
        const r = await load(files[i], display.env, home, join(home.root, 'spy'));
        if (k >= 0) results[i].push({ parts: stretches(r), cpuWeb: r.cpuWeb, lookups: r.lines.at(-1)?.[1] ?? 0 });
      }
    }
    console.log(`load average before / after: ${loadBefore} / ${loadavg()}`);
    console.log(`font lookups of the web process through fontconfig, by stretch of start-up (median of ${RUNS} loads ` +
      'of the page-file program; ms: the stretch; lookups and the ms its main thread spent in fontconfig):');
    const rows = [['stretch', ...PAGES.map(([name]) => name)]];
    const cell = (runs, f) => {
      const v = median(runs.map(f));
      return Number.isFinite(v) ? v.toFixed(0) : '-';
    };
    STRETCHES.forEach(([label], s) => {
      rows.push([label, ...results.map((runs) => {
        const p = runs.map((r) => r.parts[s]).filter(Boolean);
        return `${cell(p, (x) => x.ms)} ms, ${cell(p, (x) => x.lookups)} lookups, ${cell(p, (x) => x.fcMs)} ms`;
      })]);
    });
    rows.push(['web process CPU at the report', ...results.map((runs) => `${cell(runs, (r) => r.cpuWeb)} ms`)]);
    rows.push(['lookups up to the report', ...results.map((runs) => cell(runs, (r) => r.lookups))]);
    console.log(aligned(rows));
  });
}

main().catch((e) => {
  console.error(e.stack || e);
  process.exit(1);
});
