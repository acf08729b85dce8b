// What a test page costs while it waits: CPU seconds of each of Chromium's processes over a few
// seconds of a tab at rest, for a bare tab and for the test kit's tab (test/lib/browser.mjs), on
// the first-start screen (a focused name field, the glass theme's drifting blobs) and on a
// returning player's menu under the light theme (most tests' seed) and under glass.
//
//   node bench/tests/idle.mjs [SECONDS]        (bench/tests/run idle [SECONDS])
import { readFileSync } from 'node:fs';
import { processCpu, processTree } from '../proc.mjs';
import { launchBrowser, openPage, serveHtml } from '../../test/lib/browser.mjs';
import { testPage } from '../../test/lib/page-vm.mjs';
import { returningPlayer } from '../../test/lib/seed.mjs';

const SECONDS = Number(process.argv[2] || 6);

// CPU seconds of this process's descendants, by Chromium process type.
function cpuByType() {
  const by = {};
  for (const pid of processTree(process.pid).slice(1)) {
    const p = processCpu(pid);
    if (!p) continue;
    let args = [];
    try {
      // Chromium rewrites its children's command lines into one space-separated string.
      args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    } catch { continue; }
    const type = (args.find((a) => a.startsWith('--type=')) || '--type=browser').slice(7);
    by[type] = (by[type] || 0) + p.ms / 1000;
  }
  return by;
}

async function measure(open) {
  const tab = await open();
  await new Promise((ok) => setTimeout(ok, 1500)); // the entry animations end
  const a = cpuByType();
  await new Promise((ok) => setTimeout(ok, SECONDS * 1000));
  const b = cpuByType();
  await tab.close();
  const out = {};
  for (const k of Object.keys(b)) out[k] = b[k] - (a[k] || 0);
  return out;
}

async function bareTab(browser, storage) {
  const context = await browser.newContext({ viewport: { width: 460, height: 820 } });
  const page = await context.newPage();
  await page.addInitScript((entries) => { for (const [k, v] of entries) localStorage.setItem(k, v); },
    Object.entries(storage).map(([k, v]) => [k, typeof v === 'string' ? v : JSON.stringify(v)]));
  await page.goto(await serveHtml(testPage().html), { waitUntil: 'load' });
  return { close: () => context.close() };
}

const browser = await launchBrowser();
const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
console.log(`a tab at rest for ${SECONDS} s, CPU seconds per process (load ${load})`);
const screens = {
  'first start': {},
  'menu, light': returningPlayer('en'),
  'menu, glass': returningPlayer('en', { 'zuvra.ui': 'glass' }),
};
for (const [screen, storage] of Object.entries(screens)) {
  for (const [kind, open] of [
    ['bare tab', () => bareTab(browser, storage)],
    ['kit tab', () => openPage(browser, { storage })],
  ]) {
    const by = await measure(open);
    const total = Object.values(by).reduce((s, v) => s + v, 0);
    const parts = Object.entries(by).filter(([, v]) => v >= 0.01).sort((x, y) => y[1] - x[1])
      .map(([k, v]) => `${k} ${v.toFixed(2)}`).join(', ');
    console.log(`${screen.padEnd(11)} ${kind.padEnd(9)} ${total.toFixed(2)} s (${Math.round((100 * total) / SECONDS)} % of a core): ${parts}`);
  }
}
await browser.close();
