// Start-up of the desktop program under Xvfb, beside a same-page shell and a floor.
//
//   node bench/desktop/bench.mjs PROGRAM FLOOR SAME_PAGE_SHELL PAGEFILE_PROGRAM FIXTURE_PAGE PACKED_PAGE
//
// Timing: process start to desk_ready of the real program with the real page (its --smoke result
// file appears at desk_ready), against the same-page shell (bench/desktop/same_page.cpp: the very
// page the program packs, ready at the page's own desk_ready) and the floor (bench/desktop/
// floor.cpp: a blank page, ready at its one script message), in rounds whose order turns round
// each time so that the machine's load hits every side alike; each figure is the median of the
// rounds' ratios, for the wall time and for the CPU time the process tree has used at ready (less
// sensitive to the load than the wall time). Memory: the peak PSS of each process tree up to
// ready. Marks: where the time goes, from the page's own performance timeline
// (first script, end of each script, each start-up step, the start-up block, desk_ready) and its
// navigation timing, read back from the program under Xvfb (the page-file program with a small
// reporter script in front; the report leaves through open_url to the fake browser) and from
// headless Chromium, for the floor's page, the desktop test page, the real page, and the real
// page's document alone (its scripts made inert: what its bytes cost before any script runs),
// with the peak PSS of the page-file program for the floor's page, the document alone and the game.
//
// ZUVRA_BENCH_PAIRS (21), ZUVRA_BENCH_MEM (3) and ZUVRA_BENCH_MARKS (5) set the run counts.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { launch, makeHome, startDisplay, withTimeout } from '../../test/desktop/harness.mjs';
import { processCpu, processTree as tree } from '../proc.mjs';

const [program, floor, samePage, pagefile, fixturePage, packedPage] = process.argv.slice(2);
const PAIRS = Number(process.env.ZUVRA_BENCH_PAIRS || 21);
const MEM_RUNS = Number(process.env.ZUVRA_BENCH_MEM || 3);
const MARK_RUNS = Number(process.env.ZUVRA_BENCH_MARKS || 5);
const GOAL_SAME = 1.05;  // time and memory, against the same-page shell
const GOAL_TIME = 1.40;
const GOAL_MEM = 1.20;
// The program shows its window 4 s after start whatever the page does; a start slower than that
// (a loaded machine) then paints the page while it starts, and so does the same-page shell.
const SHOW_FALLBACK_MS = 4000;
const IDENTIFIER = JSON.parse(readFileSync(new URL('../../identity.json', import.meta.url), 'utf8')).identifier;

const loadavg = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const now = () => performance.timeOrigin + performance.now();

export function treePss(root) {
  let total = 0;
  for (const pid of tree(root)) {
    try {
      const m = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (m) total += Number(m[1]);
    } catch {}
  }
  return total; // kB
}

// PSS by process (kB): the side's own, the web process, the other helpers; `private` the same
// for the pages no other process shares, which other programs on a busy machine do not thin out.
export function pssByProcess(root) {
  const out = { own: 0, web: 0, other: 0 }, priv = { own: 0, web: 0, other: 0 };
  const todo = [root];
  while (todo.length) {
    const pid = todo.pop();
    try {
      for (const t of readdirSync(`/proc/${pid}/task`))
        todo.push(...readFileSync(`/proc/${pid}/task/${t}/children`, 'utf8').trim().split(' ').filter(Boolean).map(Number));
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const kb = (field) => Number((rollup.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm')) || [0, 0])[1]);
      const who = pid === root ? 'own' : comm.startsWith('WebKitWebProc') ? 'web' : 'other';
      out[who] += kb('Pss');
      priv[who] += kb('Private_Clean') + kb('Private_Dirty');
    } catch {}
  }
  return { ...out, total: out.own + out.web + out.other, private: { ...priv, total: priv.own + priv.web + priv.other } };
}

// CPU time (ms) used so far by the tree: the program's own process, the web process, the rest.
export function treeCpu(root) {
  const cpu = { own: 0, web: 0, other: 0 };
  for (const pid of tree(root)) {
    const p = processCpu(pid);
    if (p) cpu[pid === root ? 'own' : p.comm.startsWith('WebKitWebProc') ? 'web' : 'other'] += p.ms;
  }
  return { ...cpu, total: cpu.own + cpu.web + cpu.other };
}

// One start to ready: the program writes its result file at desk_ready, the shells at theirs.
// Without sampling: the wall time and the tree's CPU time at ready. With it: the peak PSS of
// the tree over the samples taken wholly before ready (after it the program shows its window,
// the shells end: neither is start-up).
export async function once(bin, args, env, marker, { sample = false } = {}) {
  rmSync(marker, { force: true });
  const t0 = process.hrtime.bigint();
  const run = launch(bin, args, { ...env, ZUVRA_SMOKE_OUT: marker, ZUVRA_FLOOR_OUT: marker });
  let peak = 0, ready = null, cpu = null;
  while (ready === null) {
    if (existsSync(marker)) {
      ready = Number(process.hrtime.bigint() - t0) / 1e6;
      if (!sample) cpu = treeCpu(run.child.pid);
      break;
    }
    if (run.child.exitCode !== null) throw new Error(`${bin} ended early: ${run.stderr()}`);
    if (sample) {
      const kb = treePss(run.child.pid);
      if (!existsSync(marker)) peak = Math.max(peak, kb);
    }
    if (Number(process.hrtime.bigint() - t0) > 100e9) throw new Error(`${bin} never got ready`);
    await new Promise((r) => setTimeout(r, 2));
  }
  const r = await withTimeout(run.exited, 20000, 'exit');
  if (r.code !== 0) throw new Error(`${bin} exited ${r.code}: ${r.err}`);
  return { ms: ready, cpu, pssKb: peak };
}

// A bench's body with a display and fresh folders of its own, both ended after it.
export async function withDisplay(body) {
  const home = makeHome();
  const display = await startDisplay(home);
  try {
    return await body(home, display);
  } finally {
    await display.stop();
    await home.cleanup();
  }
}

export const median = (xs) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return NaN;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// --- marks ---------------------------------------------------------------------------------------

// The reporter: once the page is loaded (and, for the game, has sent desk_ready), it hands the
// performance timeline to the bench. For the game page it first seeds a returning player, so the
// start measured is the menu's (a first start opens the profile form instead).
export function reporter({ game }) {
  return `
(function () {
  'use strict';
  var game = ${game ? 'true' : 'false'};
  if (game && !localStorage.getItem('zuvrap.active')) {
    localStorage.setItem('zuvrap.list', JSON.stringify([{ id: 'p1', name: 'Deniz', av: 2, created: 1 }]));
    localStorage.setItem('zuvrap.active', 'p1');
    localStorage.setItem('zuvra.tutDone', '1');
    localStorage.setItem('zuvrad.seen', '1');
  }
  function send() {
    var nav = performance.getEntriesByType('navigation')[0] || {};
    var out = { origin: performance.timeOrigin, lang: document.documentElement.lang || '', marks: {}, frame: frameAt,
      nav: { responseStart: nav.responseStart, responseEnd: nav.responseEnd, domInteractive: nav.domInteractive,
             domContentLoaded: nav.domContentLoadedEventEnd, load: nav.loadEventStart } };
    performance.getEntriesByType('mark').forEach(function (m) {
      if (!(m.name in out.marks)) out.marks[m.name] = m.startTime;
    });
    window.__benchMarks = out;
    // open_url takes addresses of up to 2048 characters: the report goes in numbered pieces.
    var desk = window.__ZUVRA_DESK__, text = encodeURIComponent(JSON.stringify(out)), size = 1800;
    var n = Math.ceil(text.length / size);
    for (var i = 0; desk && i < n; i++) {
      desk.invoke('open_url', { url: 'https://example.test/marks/' + i + '/' + n + '?' + text.slice(i * size, (i + 1) * size) });
    }
  }
  // The first frame the page draws once desk_ready is sent: what the player sees first.
  var frameAt = null;
  (function frame() {
    if (game && performance.getEntriesByName('zuvra:ready').length) frameAt = performance.now();
    else requestAnimationFrame(frame);
  })();
  function check() {
    var done = document.readyState === 'complete' && (!game || frameAt !== null);
    setTimeout(done ? send : check, done ? 0 : 20);
  }
  addEventListener('load', check);
})();
`;
}

// The page with a script in front of its own, under its policy when it has one.
export function withScript(html, js) {
  const digest = `'sha256-${createHash('sha256').update(js, 'utf8').digest('base64')}'`;
  const out = html.includes('script-src ') ? html.replace('script-src ', `script-src ${digest} `) : html;
  const m = /<\/title>(\r?\n)?/i.exec(out);
  if (!m) throw new Error('a page without a title');
  const at = m.index + m[0].length;
  return `${out.slice(0, at)}<script>${js}</script>${m[1] || ''}${out.slice(at)}`;
}

// The game's document with none of its scripts run: what its bytes alone cost the web view. Its
// document element gets the class the main script sets first, so the markup under the splash is
// styled and laid out as once the page runs (page/screens/style/base.css keeps it out before).
export function inert(html) {
  return `<html class="page-main">${html.replace(/<script>/g, '<script type="text/plain">')}`;
}

const FLOOR_PAGE = '<!doctype html><meta charset=utf-8><title>floor</title>' +
  "<script>addEventListener('DOMContentLoaded',function(){})</script>";

// The rows of the table: navigation timing and the page's marks, each in ms.
function rowsOf(report, base) {
  const rows = {};
  const at = (t) => (Number.isFinite(t) ? report.origin + t - base : NaN);
  rows['navigation start'] = report.origin - base;
  rows['response end'] = at(report.nav.responseEnd);
  for (const [name, t] of Object.entries(report.marks)) rows[name.replace(/^zuvra:/, '')] = at(t);
  if (report.frame !== null && report.frame !== undefined) rows['first frame after ready'] = at(report.frame);
  rows['document parsed'] = at(report.nav.domInteractive);
  rows['DOMContentLoaded end'] = at(report.nav.domContentLoaded);
  rows['load event'] = at(report.nav.load);
  return rows;
}

// The report's pieces, once all of them have come (they may come in any order).
export function reportOf(opened) {
  const parts = [];
  let n = 0;
  for (const u of opened) {
    const m = /^https:\/\/example\.test\/marks\/(\d+)\/(\d+)\?(.*)$/.exec(u);
    if (!m) continue;
    parts[Number(m[1])] = m[3];
    n = Number(m[2]);
  }
  if (!n || parts.filter((x) => x !== undefined).length < n) return null;
  return JSON.parse(decodeURIComponent(parts.join('')));
}

// One start of the page-file program on a page file, up to the page's report: the report, the
// moment of the start, and (with sample) the peak PSS of the process tree until then.
export async function pageRun(file, name, env, home, { sample = false } = {}) {
  const seen = home.opened().length;
  const base = now();
  const run = launch(pagefile, [], { ...env, ZUVRA_TEST_PAGE: file });
  let report = null, peak = 0, n = 0;
  const end = Date.now() + 60000;
  while (!(report = reportOf(home.opened().slice(seen)))) {
    if (run.child.exitCode !== null) throw new Error(`${pagefile} ended early: ${run.stderr()}`);
    if (Date.now() > end) throw new Error(`no report from the ${name} page`);
    if (sample && n++ % 5 === 0) peak = Math.max(peak, treePss(run.child.pid));
    await new Promise((r) => setTimeout(r, sample ? 5 : 10));
  }
  if (sample) peak = Math.max(peak, treePss(run.child.pid));
  run.child.kill('SIGTERM');
  await withTimeout(run.exited, 20000, 'exit');
  return { report, base, peak };
}

function pageFiles(pages, home, tag) {
  return pages.map((p, i) => {
    const file = join(home.root, `${tag}-${i}.html`);
    writeFileSync(file, p.html);
    return file;
  });
}

// Peak PSS of the page-file program's tree up to each page's report, runs of their own.
async function deskPss(pages, env, home, runs) {
  const out = Object.fromEntries(pages.map((p) => [p.name, 0]));
  const files = pageFiles(pages, home, 'pss');
  for (let k = 0; k < runs; k++) {
    for (let i = 0; i < pages.length; i++) {
      const { peak } = await pageRun(files[i], pages[i].name, env, home, { sample: true });
      out[pages[i].name] = Math.max(out[pages[i].name], peak);
    }
  }
  return out;
}

export async function deskMarks(pages, env, home) {
  const out = Object.fromEntries(pages.map((p) => [p.name, []]));
  const files = pageFiles(pages, home, 'marks');
  // A first run seeds the player and warms the caches.
  for (let k = -1; k < MARK_RUNS; k++) {
    for (let i = 0; i < pages.length; i++) {
      const { report, base } = await pageRun(files[i], pages[i].name, env, home);
      if (k >= 0) out[pages[i].name].push({ rows: rowsOf(report, base), lang: report.lang });
    }
  }
  return out;
}

async function chromiumMarks(pages) {
  const { launchBrowser, serveHtml } = await import('../../test/lib/browser.mjs');
  const browser = await launchBrowser();
  const out = Object.fromEntries(pages.map((p) => [p.name, []]));
  try {
    const urls = [];
    for (const p of pages) urls.push(await serveHtml(p.html));
    for (let k = -1; k < MARK_RUNS; k++) {
      for (let i = 0; i < pages.length; i++) {
        const context = await browser.newContext({ viewport: { width: 460, height: 820 } });
        const page = await context.newPage();
        // A desktop shell that answers every command, so the game sends desk_ready as there.
        await page.addInitScript(() => {
          window.__ZUVRA_DESK__ = { invoke: () => Promise.resolve(null) };
        });
        await page.goto(urls[i], { waitUntil: 'load' });
        const report = await page.waitForFunction(() => window.__benchMarks, null, { timeout: 60000 }).then((h) => h.jsonValue());
        await context.close();
        if (k >= 0) out[pages[i].name].push({ rows: rowsOf(report, report.origin), lang: report.lang });
      }
    }
  } finally {
    await browser.close();
  }
  return out;
}

// The rows in the order of start-up; marks the page may add later go before the script's end.
const ROW_ORDER = [
  'navigation start', 'response end', 'first', 'end:settings', 'end:i18n', 'end:engine', 'end:dda',
  'end:trophies', 'end:audio', ...Array.from({ length: 13 }, (_, i) => `step:${i + 1}`), 'block', 'end:main',
  'ready', 'first frame after ready', 'document parsed', 'DOMContentLoaded end', 'load event',
];

function table(columns) {
  const med = (runs, row) => median(runs.map((r) => r.rows[row]));
  const names = new Set();
  for (const c of columns) for (const r of c.runs) Object.keys(r.rows).forEach((n) => names.add(n));
  const extra = [...names].filter((n) => !ROW_ORDER.includes(n));
  const at = ROW_ORDER.indexOf('end:main');
  const order = [...ROW_ORDER.slice(0, at), ...extra, ...ROW_ORDER.slice(at)].filter((n) => names.has(n));
  const head = ['mark (ms, median)', ...columns.map((c) => c.title)];
  const lines = [head];
  const prev = columns.map(() => 0);
  for (const row of order) {
    lines.push([row, ...columns.map((c, i) => {
      const v = med(c.runs, row);
      if (!Number.isFinite(v)) return '-';
      if (!c.delta) return v.toFixed(0);
      const d = v - prev[i];
      prev[i] = v;
      return `${v.toFixed(0)} (${d >= 0 ? "+" : ""}${d.toFixed(0)})`;
    })]);
  }
  return aligned(lines);
}

// Rows of cells as text: the first column to the left, the others to the right.
export function aligned(rows) {
  const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => String(r[i]).length)));
  return rows.map((r) => r.map((x, i) => (i ? String(x).padStart(widths[i]) : String(x).padEnd(widths[i]))).join('  ')).join('\n');
}

async function main() {
  const game = readFileSync(new URL('../../dist/index.html', import.meta.url), 'utf8');
  if (!game.includes('desk_ready')) {
    console.log('desktop: the packed page does not report desk_ready; nothing to measure');
    return;
  }
  const home = makeHome();
  const display = await startDisplay(home);
  const loadBefore = loadavg();
  try {
    const marker = join(home.root, 'ready');
    const env = display.env;
    const pages = [
      { name: 'floor', html: withScript(FLOOR_PAGE, reporter({ game: false })) },
      { name: 'test page', html: withScript(readFileSync(fixturePage, 'utf8'), reporter({ game: false })) },
      { name: 'game', html: withScript(game, reporter({ game: true })), game: true },
      { name: 'document alone', html: withScript(inert(game), reporter({ game: false })) },
    ];
    // Marks first: their first run seeds the returning player the timed runs then start as.
    const desk = await deskMarks(pages, env, home);
    // The three sides: the program, the same-page shell (bench/desktop/same_page.cpp: the least a
    // WebKitGTK program does to show the very page the program packs) and the floor.
    const sides = [
      { name: 'program', bin: program, args: ['--smoke'] },
      { name: 'same-page shell', bin: samePage, args: [packedPage, IDENTIFIER] },
      { name: 'floor', bin: floor, args: [] },
    ];
    // Warm-up: the first start of each fills its caches; players start warm.
    for (const side of sides) await once(side.bin, side.args, env, marker);
    // Timing runs read the processes only at ready; memory is sampled in runs of its own. The
    // order turns round every round, so drift hits every side alike.
    const order = (i) => (i % 2 ? [...sides].reverse() : sides);
    const rounds = [];
    for (let i = 0; i < PAIRS; i++) {
      const round = {};
      for (const side of order(i)) round[side.name] = await once(side.bin, side.args, env, marker);
      rounds.push(round);
    }
    const mem = Object.fromEntries(sides.map((side) => [side.name, 0]));
    for (let i = 0; i < MEM_RUNS; i++) {
      for (const side of order(i)) {
        const { pssKb } = await once(side.bin, side.args, env, marker, { sample: true });
        mem[side.name] = Math.max(mem[side.name], pssKb);
      }
    }
    const pss = await deskPss(pages.filter((p) => p.name !== 'test page'), env, home, MEM_RUNS);
    const chrome = await chromiumMarks(pages);
    const loadAfter = loadavg();

    const mb = (kb) => (kb / 1024).toFixed(1);
    const verdict = (v, goal) => (v <= goal ? `within ${goal.toFixed(2)}x` : `above ${goal.toFixed(2)}x`);
    const of = (name, f) => median(rounds.map((r) => f(r[name])));
    const ratio = (a, b, f) => median(rounds.map((r) => f(r[a]) / f(r[b])));
    const wall = (x) => x.ms, cpu = (x) => x.cpu.total;
    console.log(`load average before / after: ${loadBefore} / ${loadAfter}`);
    console.log(`start to ready, median of ${PAIRS} rounds (wall; CPU time of the process tree at ready: its own process, ` +
      `the web process, the other helpers):`);
    for (const side of sides) {
      const c = (k) => of(side.name, (x) => x.cpu[k]).toFixed(0);
      const slow = rounds.filter((r) => r[side.name].ms > SHOW_FALLBACK_MS).length;
      console.log(`  ${side.name.padEnd(16)} ${of(side.name, wall).toFixed(0).padStart(6)} ms   CPU ${c('total').padStart(6)} ms ` +
        `(${c('own')} + ${c('web')} + ${c('other')})` + (slow ? `; ${slow} of ${PAIRS} after the 4 s show` : ''));
    }
    const line = (a, b, goal) => {
      const w = ratio(a, b, wall), c = ratio(a, b, cpu);
      console.log(`ratio ${a} / ${b}, median of ${PAIRS} alternating pairs: wall ${w.toFixed(2)} (${verdict(w, goal)}), ` +
        `CPU ${c.toFixed(2)} (${verdict(c, goal)})`);
    };
    line('program', 'same-page shell', GOAL_SAME);
    line('program', 'floor', GOAL_TIME);
    line('same-page shell', 'floor', Infinity);
    console.log(`peak PSS of the process tree up to ready (highest of ${MEM_RUNS}): ` +
      sides.map((side) => `${side.name} ${mb(mem[side.name])} MB`).join(', ') + '; ratios program / same-page shell ' +
      `${(mem.program / mem['same-page shell']).toFixed(2)} (${verdict(mem.program / mem['same-page shell'], GOAL_SAME)}), ` +
      `program / floor ${(mem.program / mem.floor).toFixed(2)} (${verdict(mem.program / mem.floor, GOAL_MEM)})`);
    const dcl = (runs) => median(runs.map((r) => r.rows['DOMContentLoaded end']));
    const alone = dcl(desk['document alone']), bare = dcl(desk.floor);
    console.log(`the game's document alone (its scripts inert), start to DOMContentLoaded in the page-file program: ` +
      `${alone.toFixed(0)} ms; the floor's page: ${bare.toFixed(0)} ms; ratio ${(alone / bare).toFixed(2)}`);
    console.log(`peak PSS in the page-file program (highest of ${MEM_RUNS}): the document alone ${mb(pss['document alone'])} MB, ` +
      `the game ${mb(pss.game)} MB, the floor's page ${mb(pss.floor)} MB; ratios to the floor's page ` +
      `${(pss['document alone'] / pss.floor).toFixed(2)} and ${(pss.game / pss.floor).toFixed(2)}`);
    const size = statSync(program).size;
    const stripped = join(tmpdir(), `zuvra-stripped-${process.pid}`);
    let strippedSize = null;
    try {
      execFileSync('strip', ['-o', stripped, program]);
      strippedSize = statSync(stripped).size;
    } catch {}
    rmSync(stripped, { force: true });
    console.log(`binary size: ${size} bytes` + (strippedSize ? ` (${strippedSize} stripped)` : ''));
    console.log('');
    console.log(`where the time goes (median of ${MARK_RUNS} loads; desktop: ms from process start, the page-file` +
      ` program; Chromium: ms from navigation start; (+n): since the row above; language "${desk.game[0]?.lang}"):`);
    console.log(table([
      { title: 'desk floor', runs: desk.floor },
      { title: 'desk test', runs: desk['test page'] },
      { title: 'desk game', runs: desk.game, delta: true },
      { title: 'desk alone', runs: desk['document alone'] },
      { title: 'chromium floor', runs: chrome.floor },
      { title: 'chromium test', runs: chrome['test page'] },
      { title: 'chromium game', runs: chrome.game, delta: true },
      { title: 'chromium alone', runs: chrome['document alone'] },
    ]));
  } finally {
    await display.stop();
    await home.cleanup();
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  main().catch((e) => {
    console.error(e.stack || e);
    process.exit(1);
  });
}
