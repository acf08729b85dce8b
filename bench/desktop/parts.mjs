// Which part of the document costs the web view its memory and time: the packed page's document
// alone (scripts inert) beside copies of it with one part taken out or cut up, each loaded in the
// same-page shell through the custom scheme and ready at DOMContentLoaded, styled and laid out. Rounds turn their order
// round each time; each side's wall and CPU time at ready are medians, and so are its peaks up to
// ready over the sampled runs: the tree's PSS, the web process's PSS and private pages (those no
// other process shares: other programs on a busy machine do not thin them out), its own private.
// Read the inert documents with care: with no script to run, the parser takes each 8,192-byte
// block of a long text as it comes and grows the text each time; with the scripts run, the track
// comes while the main script runs and is taken in larger pieces, and on a busy machine so is all.
//
//   node bench/desktop/parts.mjs SAME_PAGE_SHELL FLOOR PACKED_PAGE
//
// ZUVRA_BENCH_PAIRS (7) timed rounds, ZUVRA_BENCH_MEM (3) sampled rounds; ZUVRA_BENCH_PARTS the
// documents, comma-separated (all of them by default); ZUVRA_BENCH_SCRIPTS=1 keeps the scripts
// (ready at desk_ready) instead of making them inert; ZUVRA_BENCH_FEATURES more sides, comma-separated,
// each the first document in the shell with features of its own joined by "+" (same_page.cpp
// lists them: "whole", "noaccel+viewer").
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, makeHome, startDisplay, withTimeout } from '../../test/desktop/harness.mjs';
import { aligned, inert, median, once, pssByProcess, reporter, withScript } from './bench.mjs';

const [samePage, floor, packedPage] = process.argv.slice(2);
const PAIRS = Number(process.env.ZUVRA_BENCH_PAIRS || 7);
const MEM_RUNS = Number(process.env.ZUVRA_BENCH_MEM || 3);
const SCRIPTS = process.env.ZUVRA_BENCH_SCRIPTS === '1';
const IDENTIFIER = JSON.parse(readFileSync(new URL('../../identity.json', import.meta.url), 'utf8')).identifier;
const loadavg = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

// An element's text by its opening tag's pattern: the offsets of the text between its tags.
function textOf(html, open) {
  const m = open.exec(html);
  if (!m) throw new Error(`no element ${open}`);
  const from = m.index + m[0].length;
  const tag = m[0].slice(1).split(/[\s>]/)[0];
  const to = html.indexOf(`</${tag}>`, from);
  return { from, to };
}
const cut = (html, { from, to }, text = '') => html.slice(0, from) + text + html.slice(to);
// The longest script by its text: the page's main script.
function mainScript(html) {
  let best = { from: 0, to: 0 };
  for (const m of html.matchAll(/<script>/g)) {
    const from = m.index + m[0].length, to = html.indexOf('</script>', from);
    if (to - from > best.to - best.from) best = { from, to };
  }
  return best;
}
const TRACK = /<script type="text\/plain" id="zuvraTrack">/;
const FONTS = /<style>(?=[^<]*@font-face)/;

// Each variant takes the page as built and gives the document to load.
const VARIANTS = {
  'as built': (h) => h,
  'no track': (h) => cut(h, textOf(h, TRACK)),
  'no fonts': (h) => cut(h, textOf(h, FONTS)),
  'no styles': (h) => {
    const a = cut(h, textOf(h, FONTS));
    return cut(a, textOf(a, /<style>/));
  },
  'no dictionary': (h) => cut(h, textOf(h, /<script type="application\/json" id="i18nEn">/)),
  'no main script': (h) => cut(h, mainScript(h)),
  'no track or main script': (h) => {
    const a = cut(h, textOf(h, TRACK));
    return cut(a, mainScript(a));
  },
  // The same characters in elements of 8,000: no one long text.
  'track in 8000s': (h) => {
    const at = textOf(h, TRACK), text = h.slice(at.from, at.to);
    const parts = [];
    for (let i = 0; i < text.length; i += 8000) parts.push(text.slice(i, i + 8000));
    return h.slice(0, at.from) + parts.join('</script><script type="text/plain">') + h.slice(at.to);
  },
};

// The peaks up to ready of one run: the tree's PSS, the web process's own PSS, and the private
// pages of the side's own process and of the web process.
async function peak(side, env, marker) {
  rmSync(marker, { force: true });
  const run = launch(side.bin, side.args, { ...env, ZUVRA_FLOOR_OUT: marker });
  const p = { pss: 0, web: 0, privOwn: 0, privWeb: 0 };
  const end = Date.now() + 100000;
  while (!existsSync(marker)) {
    if (run.child.exitCode !== null || Date.now() > end) throw new Error(`${side.name} never got ready`);
    const now = pssByProcess(run.child.pid);
    if (!existsSync(marker)) {
      p.pss = Math.max(p.pss, now.total);
      p.web = Math.max(p.web, now.web);
      p.privOwn = Math.max(p.privOwn, now.private.own);
      p.privWeb = Math.max(p.privWeb, now.private.web);
    }
    await new Promise((r) => setTimeout(r, 5));
  }
  await withTimeout(run.exited, 20000, 'exit');
  return p;
}

async function main() {
  const names = process.env.ZUVRA_BENCH_PARTS ? process.env.ZUVRA_BENCH_PARTS.split(',') : Object.keys(VARIANTS);
  const home = makeHome();
  const display = await startDisplay(home);
  try {
    const env = display.env;
    const page = readFileSync(packedPage, 'utf8');
    const marker = join(home.root, 'ready');
    const how = SCRIPTS ? [] : ['laid-out'];
    if (SCRIPTS) {
      // A returning player, as in the main bench: the shell shares the program's data store.
      const seed = join(home.root, 'seed.html');
      writeFileSync(seed, withScript(page, reporter({ game: true })));
      await once(samePage, [seed, IDENTIFIER], env, marker);
    }
    const sides = [{ name: 'floor', bin: floor, args: [], bytes: 0 }];
    for (const name of names) {
      if (!VARIANTS[name]) throw new Error(`no document "${name}"; there are: ${Object.keys(VARIANTS).join(', ')}`);
      const html = VARIANTS[name](page);
      const file = join(home.root, `part-${sides.length}.html`);
      writeFileSync(file, SCRIPTS ? html : inert(html));
      sides.push({ name, bin: samePage, args: [file, IDENTIFIER, ...how], bytes: Buffer.byteLength(html) });
    }
    for (const f of (process.env.ZUVRA_BENCH_FEATURES || '').split(',').filter(Boolean)) {
      const first = sides[1];
      sides.push({ ...first, name: `${first.name}, ${f}`, args: [...first.args, ...f.split('+')] });
    }
    const before = loadavg();
    for (const s of sides) await once(s.bin, s.args, env, marker);
    const rounds = [];
    for (let i = 0; i < PAIRS; i++) {
      const round = {};
      for (const s of i % 2 ? [...sides].reverse() : sides) round[s.name] = await once(s.bin, s.args, env, marker);
      rounds.push(round);
    }
    const mem = Object.fromEntries(sides.map((s) => [s.name, []]));
    for (let i = 0; i < MEM_RUNS; i++)
      for (const s of i % 2 ? [...sides].reverse() : sides) mem[s.name].push(await peak(s, env, marker));
    console.log(`load average before / after: ${before} / ${loadavg()}`);
    console.log(`${SCRIPTS ? 'the page with its scripts, ready at desk_ready' : 'the document alone (scripts inert), ready at DOMContentLoaded, laid out'}, ` +
      `same-page shell; medians of ${PAIRS} rounds; peaks (MB) up to ready, medians of ${MEM_RUNS} runs:`);
    const mb = (kb) => (kb / 1024).toFixed(1);
    const base = names[0];
    const peaks = (name, k) => median(mem[name].map((p) => p[k]));
    const rows = [['document', 'bytes', 'wall ms', 'CPU ms (own + web + other)', `CPU /${base}`,
      'tree PSS', `-${base}`, 'web PSS', 'web private', `-${base}`, 'own private']];
    for (const s of sides) {
      const of = (f) => median(rounds.map((r) => f(r[s.name])));
      const c = (k) => of((x) => x.cpu[k]).toFixed(0);
      rows.push([s.name, s.bytes, of((x) => x.ms).toFixed(0), `${c('total')} (${c('own')} + ${c('web')} + ${c('other')})`,
        median(rounds.map((r) => r[s.name].cpu.total / r[base].cpu.total)).toFixed(3),
        ...(MEM_RUNS ? [mb(peaks(s.name, 'pss')), mb(peaks(s.name, 'pss') - peaks(base, 'pss')), mb(peaks(s.name, 'web')),
          mb(peaks(s.name, 'privWeb')), mb(peaks(s.name, 'privWeb') - peaks(base, 'privWeb')), mb(peaks(s.name, 'privOwn'))]
          : ['-', '-', '-', '-', '-', '-'])]);
    }
    console.log(aligned(rows));
  } finally {
    await display.stop();
    await home.cleanup();
  }
}

main().catch((e) => {
  console.error(e.stack || e);
  process.exit(1);
});
