// What each of the program's features costs at start-up: the same-page shell alone, the shell
// with one of the program's features added (bench/desktop/same_page.cpp lists them), the shell
// with all of them, and the program, in rounds whose order turns round each time. Each side's
// wall time and CPU time of the process tree at ready; each figure against the plain shell is
// the median of the rounds' ratios. Other builds of the program (one step taken back, say) join
// as sides of their own; other builds of the page are compared by their document alone.
//
//   node bench/desktop/variants.mjs PROGRAM FLOOR SAME_PAGE_SHELL PAGEFILE_PROGRAM FIXTURE_PAGE PACKED_PAGE
//
// ZUVRA_BENCH_PAIRS (11) rounds; ZUVRA_BENCH_MEM (0) runs of each side of their own for the
// peak PSS up to ready, by process; ZUVRA_BENCH_FEATURES (all) the features, comma-separated, "none"
// for the plain shell only; ZUVRA_BENCH_PROGRAMS more programs, "name=path,..."; ZUVRA_BENCH_PAGES
// more pages, "name=path,...", whose document alone (scripts inert) is timed in the page-file
// program beside the packed page's, ZUVRA_BENCH_MARKS (5) loads of each; ZUVRA_BENCH_WHERE=1
// times instead, beside the other sides, the floor and each page's document alone in the
// shell, parsed and laid out; ZUVRA_BENCH_WHOLE=1 adds the shell, and with WHERE the documents
// alone, given the page in one piece rather than through the scheme.
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, makeHome, startDisplay, withTimeout } from '../../test/desktop/harness.mjs';
import { aligned, deskMarks, inert, median, once, pageRun, pssByProcess, reporter, withScript } from './bench.mjs';

const [program, floor, samePage, , , packedPage] = process.argv.slice(2);
const PAIRS = Number(process.env.ZUVRA_BENCH_PAIRS || 11);
const ALL = ['headers', 'reply', 'window', 'lang', 'policy', 'show'];
const FEATURES = (process.env.ZUVRA_BENCH_FEATURES || ALL.join(',')).split(',').filter((f) => f && f !== 'none');
const list = (v) => (v || '').split(',').filter(Boolean).map((x) => x.split('='));
const PROGRAMS = list(process.env.ZUVRA_BENCH_PROGRAMS);
const PAGES = list(process.env.ZUVRA_BENCH_PAGES);
const WHERE = process.env.ZUVRA_BENCH_WHERE === '1';
const MEM_RUNS = Number(process.env.ZUVRA_BENCH_MEM || 0);
const IDENTIFIER = JSON.parse(readFileSync(new URL('../../identity.json', import.meta.url), 'utf8')).identifier;
const loadavg = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

async function peakPss(side, env, marker) {
  rmSync(marker, { force: true });
  const run = launch(side.bin, side.args, { ...env, ZUVRA_SMOKE_OUT: marker, ZUVRA_FLOOR_OUT: marker });
  let peak = { total: 0 };
  const end = Date.now() + 100000;
  while (!existsSync(marker)) {
    if (run.child.exitCode !== null || Date.now() > end) throw new Error(`${side.name} never got ready`);
    const now = pssByProcess(run.child.pid);
    if (!existsSync(marker) && now.total > peak.total) peak = now;
    await new Promise((r) => setTimeout(r, 5));
  }
  await withTimeout(run.exited, 20000, 'exit');
  return peak;
}

async function timing(env, home) {
  const marker = join(home.root, 'ready');
  const shell = (name, features) => ({ name, bin: samePage, args: [packedPage, IDENTIFIER, ...features] });
  const sides = [
    { name: 'program', bin: program, args: ['--smoke'] },
    ...PROGRAMS.map(([name, bin]) => ({ name, bin, args: ['--smoke'] })),
    shell('shell', []),
    ...FEATURES.map((f) => shell(`shell +${f}`, [f])),
    ...(FEATURES.length > 1 ? [shell('shell +all', FEATURES)] : []),
    ...(process.env.ZUVRA_BENCH_WHOLE === '1' ? [shell('shell, page whole', ['whole'])] : []),
  ];
  // Where the program's cost above the floor goes: the floor, the document alone in the shell
  // (parsed; styled and laid out as a whole), then the page's scripts up to desk_ready.
  if (WHERE) {
    sides.push({ name: 'floor', bin: floor, args: [] });
    for (const [name, file] of [['this page', packedPage], ...PAGES]) {
      const alone = join(home.root, `alone-${sides.length}.html`);
      writeFileSync(alone, inert(readFileSync(file, 'utf8')));
      for (const how of ['parsed', 'laid-out'])
        sides.push({ name: `${name} alone ${how}`, bin: samePage, args: [alone, IDENTIFIER, how] });
      if (process.env.ZUVRA_BENCH_WHOLE === '1')
        sides.push({ name: `${name} alone parsed, whole`, bin: samePage, args: [alone, IDENTIFIER, 'parsed', 'whole'] });
    }
  }
  for (const side of sides) await once(side.bin, side.args, env, marker);
  const rounds = [];
  for (let i = 0; i < PAIRS; i++) {
    const round = {};
    for (const side of i % 2 ? [...sides].reverse() : sides) round[side.name] = await once(side.bin, side.args, env, marker);
    rounds.push(round);
  }
  const mem = {};
  for (let i = 0; i < MEM_RUNS; i++) {
    for (const side of i % 2 ? [...sides].reverse() : sides) {
      const p = await peakPss(side, env, marker);
      if (!mem[side.name] || p.total > mem[side.name].total) mem[side.name] = p;
    }
  }
  const mb = (kb) => (kb / 1024).toFixed(1);
  const of = (name, f) => median(rounds.map((r) => f(r[name]))).toFixed(0);
  const ratio = (a, b, f) => median(rounds.map((r) => f(r[a]) / f(r[b]))).toFixed(3);
  // The middle half of the rounds' ratios: how far one figure can be trusted at this load.
  const spread = (a, b, f) => {
    const xs = rounds.map((r) => f(r[a]) / f(r[b])).sort((x, y) => x - y);
    return `${xs[Math.floor((xs.length - 1) / 4)].toFixed(2)}-${xs[Math.ceil((3 * (xs.length - 1)) / 4)].toFixed(2)}`;
  };
  const wall = (x) => x.ms, cpu = (x) => x.cpu.total;
  const rows = [['side', 'wall ms', 'CPU ms (own + web + other)', '/shell wall', '/shell CPU', 'quartiles', '/program wall', '/program CPU',
    ...(MEM_RUNS ? ['peak PSS MB (own + web + other)', '/shell PSS'] : [])]];
  for (const s of sides) {
    const c = (k) => of(s.name, (x) => x.cpu[k]);
    rows.push([s.name, of(s.name, wall), `${c('total')} (${c('own')} + ${c('web')} + ${c('other')})`,
      ratio(s.name, 'shell', wall), ratio(s.name, 'shell', cpu), spread(s.name, 'shell', cpu),
      ratio(s.name, 'program', wall), ratio(s.name, 'program', cpu),
      ...(MEM_RUNS ? [`${mb(mem[s.name].total)} (${mb(mem[s.name].own)} + ${mb(mem[s.name].web)} + ${mb(mem[s.name].other)})`,
        (mem[s.name].total / mem.shell.total).toFixed(3)] : [])]);
  }
  return rows;
}

async function documents(env, home) {
  const game = readFileSync(new URL('../../dist/index.html', import.meta.url), 'utf8');
  const pages = [
    { name: 'floor', html: withScript('<!doctype html><meta charset=utf-8><title>floor</title>', reporter({ game: false })) },
    { name: 'this page', html: withScript(inert(game), reporter({ game: false })) },
    ...PAGES.map(([name, file]) => ({ name, html: withScript(inert(readFileSync(file, 'utf8')), reporter({ game: false })) })),
  ];
  const runs = await deskMarks(pages, env, home);
  const dcl = (r) => r.rows['DOMContentLoaded end'];
  const rows = [['document alone', 'bytes', 'DOMContentLoaded ms', '/floor', '/this page']];
  for (const p of pages) {
    const pair = (other) => median(runs[p.name].map((r, i) => dcl(r) / dcl(runs[other][i]))).toFixed(3);
    rows.push([p.name, Buffer.byteLength(p.html), median(runs[p.name].map(dcl)).toFixed(0), pair('floor'), pair('this page')]);
  }
  return rows;
}

const print = (rows) => console.log(aligned(rows));

async function main() {
  const home = makeHome();
  const display = await startDisplay(home);
  try {
    const env = display.env;
    // The program's player is a returning one, as in the main bench.
    const seed = join(home.root, 'seed.html');
    writeFileSync(seed, withScript(readFileSync(new URL('../../dist/index.html', import.meta.url), 'utf8'), reporter({ game: true })));
    await pageRun(seed, 'game', env, home);
    const before = loadavg();
    const rows = PAIRS > 0 ? await timing(env, home) : null;
    const docs = PAGES.length && !WHERE ? await documents(env, home) : null;
    console.log(`load average before / after: ${before} / ${loadavg()}`);
    if (rows) {
      console.log(`start to ready, medians of ${PAIRS} rounds; ratios are medians of the rounds' ratios:`);
      print(rows);
    }
    if (docs) {
      console.log('');
      print(docs);
    }
  } finally {
    await display.stop();
    await home.cleanup();
  }
}

main().catch((e) => {
  console.error(e.stack || e);
  process.exit(1);
});
