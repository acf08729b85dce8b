// What the sound effects of a tap cost, on a real running audio context in Chromium: the nodes a
// tap builds, the main thread's time in the effect calls, the main thread's CPU per tap in all
// (with the clean-up when voices end and the garbage they leave), and the audio threads' CPU per
// second (of every renderer, so read it against the idle figure), for taps that place a sphere
// and clear three, four a second for some seconds, the music off. Each figure is against a
// stretch of the same length without taps.
//
//   node bench/audio/effects.mjs [--against OLD.html] [SECONDS]    (bench/audio/run effects ...)
import { readdirSync, readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { launchBrowser, openPage } from '../../test/lib/browser.mjs';
import { processCpu, processTree } from '../proc.mjs';

const argv = process.argv.slice(2);
const against = argv.includes('--against') ? argv[argv.indexOf('--against') + 1] : null;
const SECONDS = Number(argv.find((a) => /^\d+$/.test(a)) || 8);
const TURNS = 3;

// CPU ms of every renderer's audio output thread so far.
function audioThreadMs() {
  let ms = 0;
  for (const pid of processTree(process.pid)) {
    let tasks = [];
    try {
      if (!readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const t of tasks) {
      const p = processCpu(`${pid}/task/${t}`);
      if (p && p.comm.startsWith('AudioOutputDevi')) ms += p.ms;
    }
  }
  return ms;
}

async function open(browser, html) {
  const t = await openPage(browser, { html, storage: { 'zuvrad.piano31': '1', 'zuvrad.lang': 'en' }, test: { noTour: true } });
  // A real press lets the context run.
  await t.page.mouse.click(5, 5);
  await t.page.evaluate(async () => {
    const made = (window.__made = {});
    for (const name of ['createGain', 'createBiquadFilter', 'createOscillator', 'createStereoPanner', 'createBufferSource']) {
      const real = BaseAudioContext.prototype[name];
      BaseAudioContext.prototype[name] = function (...a) { made[name] = (made[name] || 0) + 1; return real.apply(this, a); };
    }
    const ctx = new AudioContext({ latencyHint: 'balanced' });
    await ctx.resume();
    window.__eng = ZuvraAudio.build(ctx, {});
    window.__eng.setPref('musicOn', false);
    window.__ctx = ctx;
  });
  await t.page.waitForTimeout(1500);
  t.cdp = await t.context.newCDPSession(t.page);
  await t.cdp.send('Performance.enable');
  return t;
}

const thread = async (t) => (await t.cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value * 1000;

// One stretch of SECONDS: taps four a second (or none), in the given style.
async function stretch(t, style, taps) {
  await t.page.evaluate((s) => { window.__eng.setPref('style', s); for (const k in window.__made) window.__made[k] = 0; }, style);
  const a = await thread(t), au = audioThreadMs();
  const sync = await t.page.evaluate(async ([seconds, taps]) => {
    const eng = window.__eng;
    let ms = 0, n = 0;
    const end = performance.now() + seconds * 1000;
    while (performance.now() < end) {
      if (taps) {
        const s = performance.now();
        eng.sfx.place(n % 6);
        eng.sfx.pops(3, 1 + (n % 3), 0.055);
        ms += performance.now() - s;
        n++;
      }
      await new Promise((r) => setTimeout(r, 250));
    }
    return { ms, n, made: { ...window.__made } };
  }, [SECONDS, taps]);
  const b = await thread(t), au2 = audioThreadMs();
  return { main: b - a, audio: (au2 - au) / SECONDS, ...sync };
}

async function main() {
  const browser = await launchBrowser();
  try {
    console.log(`sound effects of a tap (place + pops of 3), 4 taps a second for ${SECONDS} s, music off; load average ${loadavg().map((v) => v.toFixed(2)).join(' ')}`);
    const pages = { now: await open(browser) };
    if (against) pages.other = await open(browser, readFileSync(against, 'utf8'));
    for (const style of ['piano', 'ambient']) {
      const rows = {};
      for (let k = 0; k < TURNS; k++) {
        for (const [name, t] of Object.entries(pages)) {
          const idle = await stretch(t, style, false);
          const busy = await stretch(t, style, true);
          (rows[name] ||= []).push({ idle, busy });
        }
      }
      for (const [name, runs] of Object.entries(rows)) {
        const med = (f) => runs.map(f).sort((x, y) => x - y)[runs.length >> 1];
        // Nodes from the last turn: the first builds what later ones reuse.
        const n = runs.at(-1).busy.n;
        const made = runs.at(-1).busy.made;
        const nodes = Object.values(made).reduce((s, v) => s + v, 0) / n;
        console.log(`  ${style.padEnd(8)} ${name === 'now' ? 'this build ' : 'other build'}: ${nodes.toFixed(1)} nodes a tap ` +
          `(${Object.entries(made).map(([k, v]) => `${k.replace('create', '')} ${(v / n).toFixed(1)}`).join(', ')}); ` +
          `in the calls ${med((r) => r.busy.ms / r.busy.n).toFixed(3)} ms a tap; main thread ${med((r) => (r.busy.main - r.idle.main) / r.busy.n).toFixed(3)} ms a tap; ` +
          `audio thread ${med((r) => r.busy.audio).toFixed(1)} ms/s (idle ${med((r) => r.idle.audio).toFixed(1)})`);
      }
    }
    for (const t of Object.values(pages)) await t.close();
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
