// Start-up of the desktop program under Xvfb, beside a floor: process start to desk_ready for
// the real program with the real page (its --smoke result file appears at desk_ready), and
// process start to the loaded event of a minimal WebKitGTK window on a custom scheme. Also the
// peak PSS of each process tree and the size of the binary.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, makeHome, startDisplay, withTimeout } from '../../test/desktop/harness.mjs';

const [program, floor] = process.argv.slice(2);
const RUNS = Number(process.env.ZUVRA_BENCH_RUNS || 7);

function children() {
  const kids = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!kids.has(ppid)) kids.set(ppid, []);
      kids.get(ppid).push(Number(d));
    } catch {}
  }
  return kids;
}

function treePss(root) {
  const kids = children();
  let total = 0;
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop();
    try {
      const m = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (m) total += Number(m[1]);
    } catch {}
    todo.push(...(kids.get(pid) || []));
  }
  return total; // kB
}

async function once(bin, args, env, marker, { sample = false } = {}) {
  rmSync(marker, { force: true });
  const t0 = process.hrtime.bigint();
  const run = launch(bin, args, { ...env, ZUVRA_SMOKE_OUT: marker, ZUVRA_FLOOR_OUT: marker });
  let peak = 0, ready = null, sampled = 0;
  while (ready === null) {
    if (existsSync(marker)) {
      ready = Number(process.hrtime.bigint() - t0) / 1e6;
      break;
    }
    if (run.child.exitCode !== null) throw new Error(`${bin} ended early: ${run.stderr()}`);
    if (sample && sampled++ % 10 === 0) peak = Math.max(peak, treePss(run.child.pid));
    if (Number(process.hrtime.bigint() - t0) > 100e9) throw new Error(`${bin} never got ready`);
    await new Promise((r) => setTimeout(r, 2));
  }
  if (sample) peak = Math.max(peak, treePss(run.child.pid));
  const r = await withTimeout(run.exited, 20000, 'exit');
  if (r.code !== 0) throw new Error(`${bin} exited ${r.code}: ${r.err}`);
  return { ms: ready, pssKb: peak };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function main() {
  const page = readFileSync(new URL('../../dist/index.html', import.meta.url), 'utf8');
  if (!page.includes('desk_ready')) {
    console.log('desktop: the packed page does not report desk_ready; nothing to measure');
    return;
  }
  const home = makeHome();
  const display = await startDisplay(home);
  try {
    const marker = join(home.root, 'ready');
    const progEnv = display.env;
    // Warm-up: first start creates the data folders and fills caches; players start warm.
    await once(program, ['--smoke'], progEnv, marker);
    await once(floor, [], progEnv, marker);
    // Timing runs read nothing of the processes; memory is sampled in runs of its own.
    const prog = [], flo = [], progMem = [], floMem = [];
    for (let i = 0; i < RUNS; i++) {
      prog.push(await once(program, ['--smoke'], progEnv, marker));
      flo.push(await once(floor, [], progEnv, marker));
    }
    for (let i = 0; i < 3; i++) {
      progMem.push(await once(program, ['--smoke'], progEnv, marker, { sample: true }));
      floMem.push(await once(floor, [], progEnv, marker, { sample: true }));
    }
    const p = median(prog.map((r) => r.ms)), f = median(flo.map((r) => r.ms));
    const mb = (kb) => (kb / 1024).toFixed(1);
    console.log(`desktop start to desk_ready (median of ${RUNS}): ${p.toFixed(0)} ms`);
    console.log(`floor start to page loaded (median of ${RUNS}): ${f.toFixed(0)} ms`);
    console.log(`ratio program / floor: ${(p / f).toFixed(2)}`);
    const peak = (rs) => mb(Math.max(...rs.map((r) => r.pssKb)));
    console.log(`peak PSS of the process tree up to ready (highest of 3): program ${peak(progMem)} MB, floor ${peak(floMem)} MB`);
    const size = statSync(program).size;
    const stripped = join(tmpdir(), `zuvra-stripped-${process.pid}`);
    let strippedSize = null;
    try {
      execFileSync('strip', ['-o', stripped, program]);
      strippedSize = statSync(stripped).size;
    } catch {}
    rmSync(stripped, { force: true });
    console.log(`binary size: ${size} bytes` + (strippedSize ? ` (${strippedSize} stripped)` : ''));
  } finally {
    await display.stop();
    await home.cleanup();
  }
}

main().catch((e) => {
  console.error(e.stack || e);
  process.exit(1);
});
