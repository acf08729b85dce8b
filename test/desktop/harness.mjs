// Runs the desktop program for real: Xvfb on a free display, openbox, a fresh HOME and XDG
// folders per test, and a fake default browser that logs what it is asked to open.
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function until(what, fn, { timeout = 30000, every = 50 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(every);
  }
}

// Fresh folders and an environment that points only at them.
export function makeHome() {
  const root = mkdtempSync(join(tmpdir(), 'zuvra-desk-'));
  const dirs = {
    root,
    home: join(root, 'home'),
    config: join(root, 'config'),
    data: join(root, 'data'),
    cache: join(root, 'cache'),
    runtime: join(root, 'runtime'),
  };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true });
  chmodSync(dirs.runtime, 0o700);

  // The fake browser: registered as the default https handler, it appends its arguments.
  const browserLog = join(root, 'browser.log');
  const browser = join(root, 'fake-browser');
  writeFileSync(browser, `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a" >> '${browserLog}'; done\n`);
  chmodSync(browser, 0o755);
  mkdirSync(join(dirs.data, 'applications'), { recursive: true });
  writeFileSync(
    join(dirs.data, 'applications', 'fake-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${browser} %u\n` +
      `MimeType=x-scheme-handler/https;x-scheme-handler/http;\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(dirs.config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\nx-scheme-handler/http=fake-browser.desktop\n',
  );

  const env = {
    PATH: process.env.PATH,
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    XDG_DATA_DIRS: '/usr/local/share:/usr/share',
    LANG: 'C.UTF-8',
  };
  return {
    ...dirs,
    env,
    browserLog,
    opened: () => (existsSync(browserLog) ? readFileSync(browserLog, 'utf8').split('\n').filter(Boolean) : []),
    windowStateFile: join(dirs.config, 'com.zuvra.game.desktop', 'pencere.txt'),
    // WebKit's helper processes may still write their caches for a moment after the program.
    cleanup: async () => {
      for (let i = 0; i < 20; i++) {
        try {
          rmSync(root, { recursive: true, force: true });
          return;
        } catch {
          await sleep(150);
        }
      }
    },
  };
}

// Xvfb with -displayfd picks a free display and tells us which; openbox manages windows. Several
// test runs may race for the same display number: a start that loses the race is tried again.
function spawnXvfb(home, screen) {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-noreset', '-nolisten', 'tcp', '-screen', '0', screen], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    env: { PATH: process.env.PATH, HOME: home.home },
  });
  let stderr = '';
  xvfb.stderr.on('data', (d) => (stderr += d));
  const number = new Promise((resolve, reject) => {
    let text = '';
    const t = setTimeout(() => reject(new Error('Xvfb did not start: ' + stderr)), 30000);
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) {
        clearTimeout(t);
        resolve(text.trim());
      }
    });
    xvfb.on('exit', (code) => { clearTimeout(t); reject(new Error(`Xvfb exited ${code}: ${stderr}`)); });
  });
  return { xvfb, number };
}

export async function startDisplay(home, { screen = '1280x1024x24' } = {}) {
  let xvfb, number;
  for (let attempt = 1; ; attempt++) {
    const started = spawnXvfb(home, screen);
    xvfb = started.xvfb;
    try {
      number = await started.number;
      break;
    } catch (e) {
      if (xvfb.exitCode === null && xvfb.signalCode === null) xvfb.kill('SIGKILL');
      if (attempt >= 6 || !/already (running|active)/i.test(e.message)) throw e;
      await sleep(200 * attempt);
    }
  }
  const display = ':' + number;
  const env = { ...home.env, DISPLAY: display };
  const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore', env });
  await until('openbox', () => tryRun('wmctrl', ['-m'], env) !== null, { timeout: 10000 });
  return {
    display,
    env,
    async stop() {
      for (const p of [wm, xvfb]) {
        if (p.exitCode !== null || p.signalCode !== null) continue;
        const gone = new Promise((r) => p.once('exit', r));
        p.kill('SIGTERM');
        await withTimeout(gone, 5000, 'the display to stop').catch(() => p.kill('SIGKILL'));
      }
    },
  };
}

export function tryRun(cmd, args, env) {
  try {
    return execFileSync(cmd, args, { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], timeout: 10000 });
  } catch {
    return null;
  }
}

// Every program started, so a failed case can still end them.
export const children = [];

// The program under test, with its exit awaited as a promise.
export function launch(bin, args, env) {
  const child = spawn(bin, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  let out = '', err = '';
  child.stdout.on('data', (d) => (out += d));
  child.stderr.on('data', (d) => (err += d));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal, out, err })));
  return { child, exited, stderr: () => err };
}

export async function withTimeout(promise, ms, what) {
  let t;
  const timer = new Promise((_, reject) => (t = setTimeout(() => reject(new Error(`timed out: ${what}`)), ms)));
  try {
    return await Promise.race([promise, timer]);
  } finally {
    clearTimeout(t);
  }
}

// The program's visible top-level window, found by its process id.
export async function findWindow(display, pid, timeout = 15000) {
  const id = await until(
    'the window to be shown',
    () => {
      const out = tryRun('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], display.env);
      const ids = out ? out.split('\n').filter(Boolean) : [];
      return ids.length ? ids[ids.length - 1] : null;
    },
    { timeout },
  );
  return id;
}

// Client area geometry on the root window.
export function geometry(display, id) {
  const out = tryRun('xwininfo', ['-id', id], display.env) || '';
  const num = (label) => Number((out.match(new RegExp(label + ':\\s*(-?\\d+)')) || [])[1]);
  return { x: num('Absolute upper-left X'), y: num('Absolute upper-left Y'), width: num('Width'), height: num('Height') };
}

export function netState(display, id) {
  return tryRun('xprop', ['-id', id, '_NET_WM_STATE'], display.env) || '';
}

export function xdo(display, ...args) {
  return tryRun('xdotool', args, display.env);
}

// The fixture page opens https://example.test/ready in the browser once it has reported ready.
export const readies = (home) => home.opened().filter((u) => u.startsWith('https://example.test/ready')).length;
export const links = (home) => home.opened().filter((u) => !u.startsWith('https://example.test/ready'));

// Starts the fixture program normally and returns handles for driving it.
export async function startFixture(display, home, bin, args = [], env = display.env) {
  const before = readies(home);
  const run = launch(bin, args, env);
  const id = await findWindow(display, run.child.pid, 60000);
  await until('the page to report ready', () => readies(home) > before, { timeout: 60000 });
  return { ...run, id };
}

export async function close(display, run) {
  tryRun('wmctrl', ['-i', '-c', run.id], display.env);
  const r = await withTimeout(run.exited, 30000, 'the program to end after closing its window');
  assert.equal(r.code, 0, `closing the window ends the program with status 0 (signal ${r.signal})\n${r.err}`);
}

export async function key(display, run, k) {
  xdo(display, 'windowactivate', '--sync', run.id);
  xdo(display, 'key', '--clearmodifiers', k);
}

// The pictures saved under a pictures folder: "zuvra-skor-T.png", "zuvra-skor-T-2.png" … (never
// a temporary file still being written).
export function pictures(dir) {
  const d = join(dir, 'ZUVRA');
  return existsSync(d) ? readdirSync(d).filter((f) => /^zuvra-skor-\d+(-\d+)?\.png$/.test(f)).map((f) => join(d, f)) : [];
}

// WebKit's web processes below the program (their pids), found through /proc.
export function webProcesses(pid) {
  const found = [];
  const todo = [pid];
  while (todo.length) {
    const p = todo.pop();
    let kids = [];
    try {
      kids = readFileSync(`/proc/${p}/task/${p}/children`, 'utf8').split(' ').filter(Boolean).map(Number);
    } catch {}
    for (const k of kids) {
      todo.push(k);
      try {
        if (readFileSync(`/proc/${k}/comm`, 'utf8').startsWith('WebKitWebProces')) found.push(k);
      } catch {}
    }
  }
  return found;
}

export const SKIP = 77;

// Runs one named case with a fresh home and display, ends what it started, and exits with the
// case's status: 0 pass, 77 skipped, 1 failure. `--list` as the name prints the names of the
// cases, one a line: the build makes one test of each, so the cases are named here only.
export function runCase(cases, name, { noDisplay = [] } = {}) {
  if (name === '--list') {
    process.stdout.write(Object.keys(cases).join('\n') + '\n', () => process.exit(0));
    return;
  }
  const main = async () => {
    const fn = cases[name];
    if (!fn) {
      console.error(`unknown case ${name}; cases: ${Object.keys(cases).join(', ')}`);
      return 2;
    }
    const home = makeHome();
    let display = null;
    try {
      display = noDisplay.includes(name) ? null : await startDisplay(home);
      const r = await fn(display, home);
      return r === SKIP ? SKIP : 0;
    } finally {
      for (const c of children) if (c.exitCode === null && c.signalCode === null) c.kill('SIGKILL');
      if (display) await display.stop();
      await home.cleanup();
    }
  };
  main().then(
    (code) => process.exit(code),
    (e) => {
      console.error(e && e.stack ? e.stack : e);
      process.exit(1);
    },
  );
}

// The start of a script a desktop case packs into the page: `mark(m)` tells the test back-end,
// `ready()` is true once the menu stands, `wait(fn, then)` runs then once fn holds.
export const PAGE_DRIVER_KIT = `
  const mark = (m) => fetch(ZUVRA_CLOUD.url + '/__test/mark', { method: 'POST', body: JSON.stringify({ mark: m }) }).catch(() => {});
  const ready = () => {
    const s = document.getElementById('splash');
    return typeof Bridge === 'object' && Bridge && (!s || s.hidden || getComputedStyle(s).display === 'none');
  };
  const wait = (fn, then) => { const t = setInterval(() => { if (fn()) { clearInterval(t); then(); } }, 100); };
`;
