// The updater in the real program under Xvfb, against the local HTTPS update host:
//   node test/desktop/update.mjs CASE TEST_PROGRAM RELEASE_PROGRAM PAGEFILE_PROGRAM
// TEST_PROGRAM packs the fixture page, PAGEFILE_PROGRAM the page named by ZUVRA_TEST_PAGE (the game
// page with a watcher); both take the test settings' update host, which the environment names.
// Exit 0 = pass, anything else = failure. Screenshot: build/screenshots/desktop-update-dialog.png.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { findWindow, geometry, launch, runCase, sleep, tryRun, until, withTimeout, xdo } from './harness.mjs';
import { makeAuthority, startUpdateHost } from '../updatehost/host.mjs';
import { buildPage } from '../../tools/build-page.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const [name, testBin, releaseBin, pageBin] = process.argv.slice(2);

// The host and the environment that names it to the test programs.
async function updateHost(home) {
  const host = await startUpdateHost({ authority: makeAuthority(home.root, 'trusted') });
  const tmp = join(home.root, 'tmp');
  mkdirSync(tmp, { recursive: true });
  const env = { ZUVRA_TEST_UPDATE_CA: host.caFile, ZUVRA_TEST_UPDATE_ADDR: host.addr, TMPDIR: tmp };
  return { host, env, tmp };
}

const opened = (home, prefix) => home.opened().filter((u) => u.startsWith(prefix));

// Where the system's loader finds a library by its name.
function systemLibrary(soname) {
  const line = execFileSync('ldconfig', ['-p'], { encoding: 'utf8' }).split('\n').find((l) => l.trim().startsWith(soname + ' '));
  assert.ok(line, `${soname} is installed`);
  return line.slice(line.indexOf('=>') + 2).trim();
}

// The Turkish locale built for the tests, where there is one.
function turkish() {
  const loc = process.env.ZUVRA_TEST_LOCPATH;
  return loc && existsSync(join(loc, 'tr_TR.UTF-8')) ? { LOCPATH: loc, LANG: 'tr_TR.UTF-8', LC_ALL: 'tr_TR.UTF-8' } : {};
}

// Put after the game page's scripts: once the update dialog is open and its transitions have
// ended, its texts and the centre of "Şimdi Güncelle" go out through open_url.
const DIALOG_REPORT = 'https://example.test/update-dialog?';
const DIALOG_WATCH = `
(() => {
  const el = (id) => document.getElementById(id);
  const report = () => {
    const texts = {};
    for (const id of ['updCur', 'updNew', 'updDesc', 'updNow', 'updLater']) texts[id] = el(id).textContent;
    const r = el('updNow').getBoundingClientRect();
    const data = { texts, now: [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] };
    DESK('open_url', { url: '${DIALOG_REPORT}' + encodeURIComponent(JSON.stringify(data)) });
  };
  const watch = () => {
    const ov = el('updOv');
    if (!ov || ov.hidden) return setTimeout(watch, 100);
    setTimeout(() => {
      const running = ov.getAnimations ? ov.getAnimations({ subtree: true }) : [];
      Promise.all(running.map((a) => a.finished.catch(() => {}))).then(() => setTimeout(report, 100));
    }, 100);
  };
  watch();
})();
`;

// The fixture page's check (key "p"): what it reported, with the program still running.
async function checkInFixture(display, home, env) {
  const run = launch(testBin, [], { ...display.env, ...env });
  const id = await findWindow(display, run.child.pid, 60000);
  await until('the page to report ready', () => opened(home, 'https://example.test/ready').length, { timeout: 60000 });
  xdo(display, 'windowactivate', '--sync', id);
  xdo(display, 'key', '--clearmodifiers', 'p');
  const [report] = await until('the check to answer', () => {
    alive(run);
    const r = opened(home, 'https://example.test/update?');
    return r.length ? r : null;
  }, { timeout: 60000 });
  return { run, id, q: new URL(report).searchParams };
}

// A program that ended while a case waits for it fails the case at once, saying how.
function alive(run) {
  const { exitCode, signalCode } = run.child;
  if (exitCode !== null || signalCode !== null) throw new Error(`the program ended (${signalCode || `status ${exitCode}`})\n${run.stderr()}`);
}

const cases = {
  async update_check_leaves_the_page_running(display, home) {
    const { host, env } = await updateHost(home);
    // The host holds its answer; the page's 50-ms timer must keep counting meanwhile.
    const hold = 1500;
    host.setFile('/raw/guncelleme.json', JSON.stringify({
      schema: 1,
      latest: { version: '4.2.0', code: 60, minCode: 55 },
      windows: { code: 61, url: 'https://updates.zuvra.test/releases/a.exe', sha256: 'c'.repeat(64) },
    }), { hold });
    const { run, q } = await checkInFixture(display, home, env);
    assert.equal(q.get('error'), null, `the check failed: ${q.get('error')}`);
    assert.equal(q.get('code'), '50');
    const latest = JSON.parse(q.get('latest'));
    assert.deepEqual(latest, { version: '4.2.0', code: 61, minCode: 1, mandatory: false,
      url: 'https://updates.zuvra.test/releases/a.exe', sha256: 'c'.repeat(64) });
    assert.ok(Number(q.get('ticks')) >= 10, `the page went on while the host held its answer (${q.get('ticks')} ticks of 50 ms in ${hold} ms)`);
    const req = host.requests.find((r) => r.path === '/raw/guncelleme.json');
    assert.ok(req, 'the manifest was asked for');
    assert.match(req.query, /^\?t=\d+$/);
    assert.equal(req.ua, 'ZUVRA-Windows/4.1.0');
    run.child.kill();
    await run.exited;
    await host.close();
  },

  // A manifest the reader refuses for a byte that is not UTF-8: its refusal quotes the byte, and
  // the page must still see the call fail.
  async update_check_failure_rejects(display, home) {
    const { host, env } = await updateHost(home);
    host.setFile('/raw/guncelleme.json', Buffer.from('7b2261223a22ff227d', 'hex'));
    const { run, q } = await checkInFixture(display, home, env);
    assert.equal(q.get('resolved'), null, `the call resolved with ${q.get('resolved')}`);
    assert.match(q.get('error') || '', /^net: .*UTF-8/, 'rejected as a failed manifest read');
    assert.ok(q.get('error').includes('\uFFFD'), `the bad byte is replaced: ${q.get('error')}`);
    run.child.kill();
    await run.exited;
    await host.close();
  },

  // A libcurl cut in half first in LD_LIBRARY_PATH would fault the loader that maps it: it is
  // found short on its file before anything maps it, the check fails with the reason, and the
  // program and its page go on (a second check says the same).
  async update_check_damaged_http_client(display, home) {
    const { host, env } = await updateHost(home);
    host.setFile('/raw/guncelleme.json', JSON.stringify({ schema: 1, latest: { version: '4.1.0', code: 50 } }));
    const lib = join(home.root, 'lib');
    mkdirSync(lib);
    const real = readFileSync(systemLibrary('libcurl.so.4'));
    writeFileSync(join(lib, 'libcurl.so.4'), real.subarray(0, real.length >> 1));
    const { run, id, q } = await checkInFixture(display, home, { ...env, LD_LIBRARY_PATH: lib });
    assert.match(q.get('error') || '', /^net: the HTTP client could not be started: .*libcurl\.so\.4 is cut short: \d+ of the \d+ bytes it needs$/,
      `the check's failure: ${q.get('error')}`);
    xdo(display, 'windowactivate', '--sync', id);
    xdo(display, 'key', '--clearmodifiers', 'p');
    const again = await until('the second check to answer', () => {
      alive(run);
      const r = opened(home, 'https://example.test/update?');
      return r.length >= 2 ? new URL(r[1]).searchParams : null;
    }, { timeout: 60000 });
    assert.equal(again.get('error'), q.get('error'));
    alive(run);
    assert.deepEqual(host.requests, [], 'nothing reached the host');
    run.child.kill();
    await run.exited;
    await host.close();
  },

  async update_dialog_installs(display, home) {
    const { host, env, tmp } = await updateHost(home);
    const argsFile = join(home.root, 'installer-args.txt');
    const installer = `#!/bin/sh\nprintf '%s\\n' "$@" > '${argsFile}'\n`;
    const sha256 = createHash('sha256').update(installer).digest('hex');
    const url = 'https://updates.zuvra.test/releases/ZUVRA-Setup-4.2.0.exe';
    host.setFile('/releases/ZUVRA-Setup-4.2.0.exe', installer);
    host.setFile('/raw/guncelleme.json', JSON.stringify({
      schema: 1,
      latest: { version: '4.2.0', code: 60, title: 'Halkalar artık daha akıcı dönüyor', notes: 'Dönüşler yenilendi.' },
      windows: { version: '4.2.0', code: 60, url, sha256, size: Buffer.byteLength(installer) },
    }));

    // The release program ignores the test host's environment: it has no update host. Its page
    // checks 2.5 s after start; nothing outside can see that, so it is given the time.
    const release = launch(releaseBin, [], { ...display.env, ...env });
    await findWindow(display, release.child.pid, 60000);
    await sleep(4500);
    release.child.kill();
    await release.exited;
    assert.deepEqual(host.requests, [], 'the release program never asked the test host');

    // The game page as shipped, with a watcher that says where the dialog's button is once it
    // stands still; a player in Türkiye, on a first start.
    const { html } = buildPage({ settingsFile: join(ROOT, 'config/settings.json'), testScript: DIALOG_WATCH });
    const page = join(home.root, 'index.html');
    writeFileSync(page, html);
    const run = launch(pageBin, [], { ...display.env, ...turkish(), ...env, ZUVRA_TEST_PAGE: page });
    const id = await findWindow(display, run.child.pid, 60000);
    const dialog = await until('the update dialog', () => {
      const r = opened(home, DIALOG_REPORT);
      return r.length ? JSON.parse(decodeURIComponent(r[0].slice(DIALOG_REPORT.length))) : null;
    }, { timeout: 90000 });
    assert.deepEqual(dialog.texts, { updCur: '4.1.0', updNew: '4.2.0', updDesc: 'Halkalar artık daha akıcı dönüyor',
      updNow: 'Şimdi Güncelle', updLater: 'Daha Sonra' });
    assert.equal(host.requests.filter((r) => r.path === '/raw/guncelleme.json').length, 1, 'one silent check');
    const shots = join(ROOT, 'build/screenshots');
    mkdirSync(shots, { recursive: true });
    assert.notEqual(tryRun('import', ['-window', id, join(shots, 'desktop-update-dialog.png')], display.env), null,
      'a screenshot of the dialog');

    // "Şimdi Güncelle" pressed: download, verification, installer, exit.
    const g = geometry(display, id);
    xdo(display, 'mousemove', '--sync', String(g.x + dialog.now[0]), String(g.y + dialog.now[1]));
    xdo(display, 'click', '1');
    await until('the download', () => host.requests.some((r) => r.path === '/releases/ZUVRA-Setup-4.2.0.exe'), { timeout: 30000 });
    await until('the installer to run', () => existsSync(argsFile) && readFileSync(argsFile, 'utf8').length > 0, { timeout: 30000 });
    const started = Date.now();
    const r = await withTimeout(run.exited, 30000, 'the program to end after starting the installer');
    const gap = Date.now() - started;
    assert.equal(r.code, 0, `signal ${r.signal}\n${r.err}`);
    assert.ok(gap >= 400, `the program ends about 0.7 s after the installer starts (${gap} ms)`);
    assert.equal(readFileSync(argsFile, 'utf8'), '/P\n/R\n');
    const file = join(tmp, 'ZUVRA-guncelleme', `ZUVRA-Setup-${sha256.slice(0, 12)}.exe`);
    assert.equal(readFileSync(file, 'utf8'), installer, 'the verified installer stays');
    assert.equal(statSync(join(tmp, 'ZUVRA-guncelleme')).mode & 0o777, 0o700);
    assert.equal(existsSync(home.windowStateFile), false, 'an exit request saves no geometry');
    await host.close();
  },
};

runCase(cases, name);
