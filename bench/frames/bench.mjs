// What a player gets during a round: animation frames a second and the CPU of the whole browser
// (of the desktop program's process tree under Xvfb, and of Xvfb itself) while bench/frames/driver.js
// plays a round with taps, in every interface theme and in the heaviest look, on a phone
// (390x844 at pixel ratio 2) and in a desk window (1280x800), beside a simple canvas page (one
// canvas of the board's size redrawn every frame, tapped alike) measured in the same run, with the
// memory (PSS) the same processes hold at the end of the window (the display server apart). Every
// figure is also given as a ratio against the simple page's runs nearest to it, which makes the
// noise of a shared machine matter less; the load average is printed with the figures.
//
//   node bench/frames/bench.mjs [--quick] [--themes=glass,light] [--sizes=phone,desk]
//     [--renderers=chromium,desktop] [--seconds=N] [--repeat=N] [--against=OLD.html] [--no-heavy]
//     [--shots]
//
// --against weighs other builds of the page (main's, say; a comma-separated list of files, or of
// name=file) in the same run, each case of them right after the same case of this one. The
// desktop side runs every page in the page-file program (build/native/zuvra-pagefile: the desktop
// program with its page read from a file); FRAMES_DESK_ENV="NAME=value,..." adds to its
// environment (to weigh a renderer's setting), FRAMES_THREADS=1 splits the CPU by thread. --shots
// pictures every case's window mid-round, after its measured window (build/screenshots/frames-*.png).
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { withScript } from '../desktop/bench.mjs';
import { processCpu, processTree } from '../proc.mjs';

const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const DRIVER = readFileSync(new URL('./driver.js', import.meta.url), 'utf8');
const SHOTS = join(ROOT, 'build', 'screenshots');

const SIZES = {
  phone: { key: 'phone', name: 'phone 390x844 @2', width: 390, height: 844, dpr: 2, touch: true },
  desk: { key: 'desk', name: 'desk 1280x800', width: 1280, height: 800, dpr: 1, touch: false },
};
const GOAL_FPS = 0.95;

function options(argv) {
  const o = { quick: false, themes: null, sizes: ['phone', 'desk'], renderers: ['chromium', 'desktop'], seconds: 0, repeat: 0, against: null, heavy: true, shots: false };
  for (const a of argv) {
    const [k, v] = a.includes('=') ? [a.slice(0, a.indexOf('=')), a.slice(a.indexOf('=') + 1)] : [a, ''];
    if (k === '--quick') o.quick = true;
    else if (k === '--themes') o.themes = v.split(',').filter(Boolean);
    else if (k === '--sizes') o.sizes = v.split(',').filter(Boolean);
    else if (k === '--renderers') o.renderers = v.split(',').filter(Boolean);
    else if (k === '--seconds') o.seconds = Number(v);
    else if (k === '--repeat') o.repeat = Number(v);
    else if (k === '--against') o.against = v;
    else if (k === '--no-heavy') o.heavy = false;
    else if (k === '--shots') o.shots = true;
    else throw new Error(`unknown option ${a} (see bench/frames/run)`);
  }
  for (const s of o.sizes) if (!SIZES[s]) throw new Error(`unknown size ${s}: phone or desk`);
  for (const r of o.renderers) if (!['chromium', 'desktop'].includes(r)) throw new Error(`unknown renderer ${r}: chromium or desktop`);
  if (!o.seconds) o.seconds = o.quick ? 4 : 6;
  if (!o.repeat) o.repeat = o.quick ? 1 : 2;
  return o;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const sleepUntil = (t) => sleep(Math.max(0, t - Date.now()));
const loadavg = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const mean = (xs) => xs.reduce((s, x) => s + x, 0) / xs.length;
const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// CPU ms so far of every process below this one, by kind; with THREADS set, also by thread name
// within each kind ("renderer/CrRendererMain").
const THREADS = !!process.env.FRAMES_THREADS;
function cpuNow(kindOf) {
  const by = {};
  for (const pid of processTree(process.pid).slice(1)) {
    const p = processCpu(pid);
    if (!p) continue;
    const k = kindOf(pid, p.comm);
    if (!k) continue;
    by[k] = (by[k] || 0) + p.ms;
    if (!THREADS) continue;
    let tasks = [];
    try { tasks = readdirSync(`/proc/${pid}/task`); } catch {}
    for (const t of tasks) {
      const q = processCpu(`${pid}/task/${t}`);
      if (!q) continue;
      const name = `${k}/${q.comm.replace(/[0-9]+$/, '')}`;
      by[name] = (by[name] || 0) + q.ms;
    }
  }
  return by;
}
// PSS (MB) of the same processes but the display server: the memory the game holds during play.
function pssNow(kindOf) {
  let kb = 0;
  for (const pid of processTree(process.pid).slice(1)) {
    const p = processCpu(pid);
    const k = p && kindOf(pid, p.comm);
    if (!k || k === 'Xvfb') continue;
    try {
      const m = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (m) kb += Number(m[1]);
    } catch {}
  }
  return kb / 1024;
}
const cpuDelta = (a, b) => Object.fromEntries(Object.keys(b).map((k) => [k, b[k] - (a[k] || 0)]));

function chromiumKind(pid) {
  try {
    const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    if (!args[0].includes('chrom')) return null;
    return (args.find((a) => a.startsWith('--type=')) || '--type=browser').slice(7);
  } catch {
    return null;
  }
}
function desktopKind(pid, comm) {
  if (comm.startsWith('WebKitWebProc')) return 'web';
  if (comm.startsWith('WebKitNetwork')) return 'network';
  if (comm.startsWith('zuvra')) return 'program';
  if (comm === 'Xvfb') return 'Xvfb';
  return null;
}

// The page a case loads: the game (or the simple page) with the driver in front, told its case.
function casePage(html, c, o) {
  const kase = { simple: !!c.simple, theme: c.theme, look: c.look, seconds: o.seconds, warm: 1500, lead: 1200, tapMs: 330, touch: c.touch };
  return withScript(html, `window.__FRAMES_CASE__ = ${JSON.stringify(kase)};\n${DRIVER}`);
}

// The simple page: one canvas of the board's size and place within a few pixels (the board is
// the game column's width, at most 488 px, less 12 px each side, under the header and over the
// tray: 366x653 at 12,75 on the phone, 488x605 at 396,79 on the desk) on a plain background,
// redrawn every frame. A frame that paints fewer pixels is cheaper where nothing is composited.
const SIMPLE_PAGE = '<!doctype html><html><head><meta charset=utf-8><title>simple canvas</title>' +
  '<meta name="viewport" content="width=device-width,initial-scale=1">' +
  '<style>html,body{margin:0;height:100%;overflow:hidden;background:#0b0e14}' +
  'canvas{display:block;position:absolute;left:calc(50% - min(50vw - 12px,244px));top:77px;width:min(100vw - 24px,488px);height:calc(100vh - 193px);touch-action:none}</style>' +
  '</head><body><canvas id="cv"></canvas></body></html>';

// --- one measured run in each renderer -------------------------------------------------------

// With --shots each case's window is pictured once its measured window has passed, mid-round:
// build/screenshots/frames-<renderer>-<size>-<case>.png.
function shotFile(o, renderer, size, c) {
  if (!o.shots || !c) return null;
  mkdirSync(SHOTS, { recursive: true });
  return join(SHOTS, `frames-${renderer}-${size.key}-${c.label.replace(/[^a-z0-9]+/gi, '-').replace(/^-|-$/g, '').toLowerCase()}.png`);
}

async function chromiumRun(browser, page, size, shot) {
  const { serveHtml } = await import('../../test/lib/browser.mjs');
  const context = await browser.newContext({
    viewport: { width: size.width, height: size.height }, deviceScaleFactor: size.dpr, hasTouch: size.touch,
  });
  try {
    const tab = await context.newPage();
    await tab.goto(await serveHtml(page), { waitUntil: 'load' });
    const report = (kind) => tab.waitForFunction((k) => window.__frames && window.__frames.reports[k], kind, { polling: 100, timeout: 90000 })
      .then((h) => h.jsonValue());
    const menu = await report('menu');
    await tab.mouse.click(menu.play[0], menu.play[1]);
    const plan = await report('plan');
    await sleepUntil(plan.start);
    const a = cpuNow(chromiumKind);
    await sleepUntil(plan.end);
    const b = cpuNow(chromiumKind);
    const pss = pssNow(chromiumKind);
    if (shot) await tab.screenshot({ path: shot });
    const result = await report('result');
    return { ...result, cpu: cpuDelta(a, b), pss, wall: plan.end - plan.start };
  } finally {
    await context.close();
  }
}

// The pieces of one report of the page in the desktop program, once all have come.
function deskReport(opened, kind) {
  const parts = [];
  let n = 0;
  const prefix = `https://example.test/frames/${kind}/`;
  for (const u of opened) {
    if (!u.startsWith(prefix)) continue;
    const m = /^(\d+)\/(\d+)\?(.*)$/.exec(u.slice(prefix.length));
    if (!m) continue;
    parts[Number(m[1])] = m[3];
    n = Number(m[2]);
  }
  if (!n || parts.filter((x) => x !== undefined).length < n) return null;
  return JSON.parse(decodeURIComponent(parts.join('')));
}

async function desktopRun(desk, page, size, shot) {
  const { launch, findWindow, geometry, xdo, until, withTimeout, tryRun } = desk.harness;
  const { home, display } = desk;
  const file = join(home.root, `case-${++desk.n}.html`);
  writeFileSync(file, page);
  writeFileSync(home.windowStateFile, `40 40 ${size.width} ${size.height} 0\n`);
  const seen = home.opened().length;
  const env = { ...display.env, ...desk.env, ZUVRA_TEST_PAGE: file };
  if (size.dpr !== 1) env.GDK_SCALE = String(size.dpr);
  const run = launch(desk.program, [], env);
  try {
    const report = (kind) => until(`the page's ${kind}`, () => {
      if (run.child.exitCode !== null) throw new Error(`the program ended early: ${run.stderr()}`);
      return deskReport(home.opened().slice(seen), kind);
    }, { timeout: 90000, every: 40 });
    const menu = await report('menu');
    const id = await findWindow(display, run.child.pid, 60000);
    const g = geometry(display, id);
    await sleep(300);
    xdo(display, 'mousemove', '--sync', String(g.x + menu.play[0] * size.dpr), String(g.y + menu.play[1] * size.dpr));
    xdo(display, 'click', '1');
    const plan = await report('plan');
    await sleepUntil(plan.start);
    const a = cpuNow(desktopKind);
    await sleepUntil(plan.end);
    const b = cpuNow(desktopKind);
    const pss = pssNow(desktopKind);
    if (shot) tryRun('import', ['-window', id, shot], display.env);
    const result = await report('result');
    return { ...result, cpu: cpuDelta(a, b), pss, wall: plan.end - plan.start, window: `${g.width}x${g.height}` };
  } finally {
    run.child.kill('SIGTERM');
    await withTimeout(run.exited, 20000, 'the program to end').catch(() => run.child.kill('SIGKILL'));
  }
}

// --- the table ---------------------------------------------------------------------------------

const cores = (r) => Object.keys(r.cpu).filter((k) => !k.includes('/')).reduce((s, k) => s + r.cpu[k], 0) / r.wall;

function line(cells, widths) {
  return cells.map((c, i) => (i ? String(c).padStart(widths[i]) : String(c).padEnd(widths[i]))).join('  ');
}

async function series(label, o, runOne, cases, kindsShown) {
  console.log('');
  console.log(`== ${label} (load average ${loadavg()})`);
  const got = new Map(cases.map((c) => [c.key, []]));
  const simples = [];
  // A dot on stderr for every run, so that a long series shows it is going.
  const one = runOne;
  runOne = async (c) => {
    const r = await one(c);
    process.stderr.write('.');
    return r;
  };
  for (let rep = 0; rep < o.repeat; rep++) {
    // A simple-page run before every few cases and one at the end; a case is weighed against the
    // simple runs on both sides of its block.
    const blocks = [];
    for (let i = 0; i < cases.length; i += 4) blocks.push(cases.slice(i, i + 4));
    let before = await runOne(null);
    simples.push(before);
    for (const block of blocks) {
      const done = [];
      for (const c of block) done.push([c, await runOne(c)]);
      const after = await runOne(null);
      simples.push(after);
      const ref = { fps: mean([before.fps, after.fps]), cores: mean([cores(before), cores(after)]) };
      for (const [c, r] of done) got.get(c.key).push({ r, ref });
      before = after;
    }
  }
  process.stderr.write('\n');
  const fpsS = median(simples.map((s) => s.fps));
  const coreS = median(simples.map((s) => cores(s)));
  const split = (rs) => kindsShown.map((k) => `${k} ${median(rs.map((r) => (r.cpu[k] || 0) / r.wall)).toFixed(2)}`).join(', ');
  const threads = (rs) => {
    const names = new Set(rs.flatMap((r) => Object.keys(r.cpu).filter((k) => k.includes('/'))));
    return [...names].map((k) => [k, median(rs.map((r) => (r.cpu[k] || 0) / r.wall))]).filter(([, v]) => v >= 0.01)
      .sort((a, b) => b[1] - a[1]).map(([k, v]) => `${k} ${v.toFixed(2)}`).join(', ');
  };
  console.log(`simple canvas page: ${fpsS.toFixed(1)} frames/s, CPU ${coreS.toFixed(2)} cores (${split(simples)}), ` +
    `PSS ${median(simples.map((s) => s.pss)).toFixed(0)} MB, ` +
    `${simples.length} runs of ${o.seconds} s; load average now ${loadavg()}`);
  if (THREADS) console.log(`    threads: ${threads(simples)}`);
  const widths = [28, 7, 7, 6, 6, 7, 7, 6, 10];
  console.log(line(['case', 'fps', 'x simple', 'p90 ms', 'worst', 'CPU', 'x simple', 'PSS MB', 'taps/placed'], widths) + '   CPU by process (cores)');
  const rows = [];
  for (const c of cases) {
    const rs = got.get(c.key);
    const fps = median(rs.map((x) => x.r.fps));
    const fr = median(rs.map((x) => x.r.fps / x.ref.fps));
    const cr = median(rs.map((x) => cores(x.r) / x.ref.cores));
    const p90 = median(rs.map((x) => x.r.p90));
    const worst = Math.max(...rs.map((x) => x.r.worst));
    const c0 = median(rs.map((x) => cores(x.r)));
    const taps = rs.map((x) => `${x.r.taps}/${x.r.placed}`).join(' ');
    rows.push({ c, fr, cr });
    const pss = median(rs.map((x) => x.r.pss));
    console.log(line([c.label, fps.toFixed(1), `${fr.toFixed(2)}x`, p90.toFixed(0), worst.toFixed(0), c0.toFixed(2), `${cr.toFixed(2)}x`, pss.toFixed(0), taps], widths) +
      `   ${split(rs.map((x) => x.r))}` + (rs[0].r.ui && c.theme && rs[0].r.ui !== c.theme ? `  (page shows ${rs[0].r.ui})` : ''));
    if (THREADS) console.log(`    threads: ${threads(rs.map((x) => x.r))}`);
    for (const x of rs) if (x.r.extra) console.log(`    extra: ${JSON.stringify(x.r.extra)}`);
  }
  const bad = rows.filter((x) => !x.c.other && x.fr < GOAL_FPS);
  console.log(bad.length ? `goal (>= ${GOAL_FPS}x the simple page's frames) missed by: ${bad.map((x) => x.c.label).join(', ')}`
    : `goal (>= ${GOAL_FPS}x the simple page's frames) met by every case of this build`);
  return rows;
}

async function main() {
  const o = options(process.argv.slice(2));
  const game = readFileSync(join(ROOT, 'dist/index.html'), 'utf8');
  // Other builds: "name=file" or a file, named by its folder (build/before/index.html: "before").
  const others = (o.against ? o.against.split(',') : []).map((a) => {
    const [name, file] = a.includes('=') ? a.split('=') : [basename(dirname(a)) === '.' ? basename(a) : basename(dirname(a)), a];
    return { name, html: readFileSync(file, 'utf8') };
  });
  // The interface themes as the page lists them ("auto" borrows one of them).
  const themeSrc = readFileSync(join(ROOT, 'page/cosmetics/uitheme.js'), 'utf8');
  const themeIds = [...themeSrc.matchAll(/^\s*\['([a-z]+)', '[^']+', \d+, '[a-z]+', [01], '#/gm)].map((m) => m[1]);
  const allThemes = themeIds.length ? themeIds : ['glass', 'light'];
  const themes = o.themes || (o.quick ? ['glass', 'light'] : allThemes);
  console.log(`frames during a round with taps; ${o.seconds} s windows, ${o.repeat} repeat(s); load average at start ${loadavg()} on ${readFileSync('/proc/cpuinfo', 'utf8').match(/^processor/gm).length} cores`);
  console.log(`this build: dist/index.html${others.length ? `; other builds (rows marked with their names): ${o.against}` : ''}`);

  const caseList = (size) => {
    const base = themes.map((t) => ({ theme: t, look: 'plain', label: t }));
    if (o.heavy) base.push({ theme: 'glass', look: 'heavy', label: 'glass, heaviest look' });
    const out = [];
    for (const b of base) {
      out.push({ ...b, key: b.label, touch: size.touch, html: game });
      for (const x of others) out.push({ ...b, key: `${b.label} (${x.name})`, label: `${b.label} (${x.name})`, other: true, touch: size.touch, html: x.html });
    }
    return out;
  };

  if (o.renderers.includes('chromium')) {
    const { launchBrowser } = await import('../../test/lib/browser.mjs');
    const browser = await launchBrowser();
    try {
      for (const s of o.sizes) {
        const size = SIZES[s];
        const cases = caseList(size);
        const runOne = (c) => chromiumRun(browser, casePage(c ? c.html : SIMPLE_PAGE, c || { simple: true, touch: size.touch }, o), size, shotFile(o, 'chromium', size, c));
        await series(`Chromium without a GPU, ${size.name}`, o, runOne, cases, ['renderer', 'gpu-process', 'browser']);
      }
    } finally {
      await browser.close();
    }
  }

  if (o.renderers.includes('desktop')) {
    const program = join(ROOT, 'build/native/zuvra-pagefile');
    if (!existsSync(program)) {
      console.log(`\ndesktop: ${program} is missing; run make native`);
      return;
    }
    const harness = await import('../../test/desktop/harness.mjs');
    const home = harness.makeHome();
    const display = await harness.startDisplay(home, { screen: '1600x1800x24' });
    const { mkdirSync } = await import('node:fs');
    mkdirSync(join(home.windowStateFile, '..'), { recursive: true });
    const extra = Object.fromEntries((process.env.FRAMES_DESK_ENV || '').split(',').filter(Boolean).map((kv) => [kv.slice(0, kv.indexOf('=')), kv.slice(kv.indexOf('=') + 1)]));
    const desk = { harness, home, display, program, n: 0, env: extra };
    try {
      for (const s of o.sizes) {
        const size = SIZES[s];
        const cases = caseList(size);
        const runOne = (c) => desktopRun(desk, casePage(c ? c.html : SIMPLE_PAGE, c || { simple: true, touch: size.touch }, o), size, shotFile(o, 'desktop', size, c));
        await series(`desktop program under Xvfb (WebKitGTK, no GPU), ${size.name}`, o, runOne, cases, ['web', 'program', 'Xvfb']);
      }
    } finally {
      await display.stop();
      await home.cleanup();
    }
  }
  console.log(`\nload average at the end: ${loadavg()}`);
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : e);
  process.exit(1);
});
