// One desktop test case against the real program under Xvfb:
//   node test/desktop/run.mjs CASE TEST_PROGRAM RELEASE_PROGRAM
// TEST_PROGRAM is the program packing the fixture page (fixture/index.html); RELEASE_PROGRAM packs
// the game. Exit 0 = pass, 77 = skipped, anything else = failure.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  SKIP, close, geometry, key, launch, links, makeHome, netState, pictures, readies, runCase, sleep, startDisplay,
  startFixture, until, webProcesses, withTimeout, xdo, tryRun,
} from './harness.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const [name, testBin, releaseBin] = process.argv.slice(2);

const start = (display, home, bin = testBin, args = [], env = display.env) => startFixture(display, home, bin, args, env);

function readState(home) {
  return existsSync(home.windowStateFile) ? readFileSync(home.windowStateFile, 'utf8') : null;
}
const numbers = (line) => line.trim().split(' ').map(Number);


const cases = {
  async smoke_writes_ready_line(display, home) {
    const out = join(home.root, 'smoke.txt');
    const run = launch(testBin, ['--smoke'], { ...display.env, ZUVRA_SMOKE_OUT: out });
    const r = await withTimeout(run.exited, 60000, 'the smoke run');
    assert.equal(r.code, 0, `signal ${r.signal}\n${r.err}`);
    // The fixture reports "4.1.0" only when every bridge check passed; otherwise it says which failed.
    assert.equal(readFileSync(out, 'utf8'), 'ok 4.1.0 50\n');
    assert.equal(readState(home), null, 'a smoke run never writes pencere.txt');
  },

  async smoke_without_out_file(display, home) {
    const r1 = await withTimeout(launch(testBin, ['--smoke'], display.env).exited, 60000, 'smoke run');
    assert.equal(r1.code, 0, 'no result file still ends with 0\n' + r1.err);
    const missing = join(home.root, 'no', 'such', 'folder', 'smoke.txt');
    const r2 = await withTimeout(
      launch(testBin, ['--smoke'], { ...display.env, ZUVRA_SMOKE_OUT: missing }).exited, 60000, 'smoke run');
    assert.equal(r2.code, 0, r2.err);
    assert.equal(existsSync(join(home.root, 'no')), false);
  },

  async no_display_exits_101(display, home) {
    const env = { ...home.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const r = await withTimeout(launch(testBin, [], env).exited, 30000, 'the program without a display');
    assert.equal(r.code, 101);
    assert.match(r.err, /^ZÜVRA açılamadı: \S/);
  },

  async first_start_fits_monitor(display, home) {
    const run = await start(display, home);
    // 1024 px high at scale 1: 90 % is 921.6, capped at 860; width 0.56 × 860 = 481.6.
    const g = geometry(display, run.id);
    assert.equal(g.width, 482);
    assert.equal(g.height, 860);
    assert.ok(Math.abs(g.x + g.width / 2 - 640) <= 16, `centred across: ${JSON.stringify(g)}`);
    assert.ok(Math.abs(g.y + g.height / 2 - 512) <= 40, `centred down: ${JSON.stringify(g)}`);
    // The page is really drawn: the fixture's composited blue square shows in the window.
    await until('the page drawn in the window', () => {
      const px = tryRun('import', ['-window', run.id, '-crop', '1x1+420+60', 'txt:-'], display.env) || '';
      return px.includes("srgb(61,155,240)");
    });
    await close(display, run);
    const [, , w, h, flag] = numbers(readState(home));
    assert.deepEqual([w, h, flag], [482, 860, 0]);

    // A short screen: the height stays at least 560 and the width at least 380.
    const fresh = makeHome();
    const small = await startDisplay(fresh, { screen: '1024x600x24' });
    try {
      const r2 = await start(small, fresh);
      assert.deepEqual([geometry(small, r2.id).width, geometry(small, r2.id).height], [380, 560]);
    } finally {
      await small.stop();
      await fresh.cleanup();
    }
  },

  async window_shows_the_program_icons_and_class(display, home) {
    const run = await start(display, home);
    // The window manager reads the icon list from the window: the packed sizes in bundle order
    // (GDK's X11 backend keeps the list under its size limit and leaves the 256-pixel one out).
    const icon = tryRun('xprop', ['-id', run.id, '_NET_WM_ICON'], display.env) || '';
    assert.deepEqual([...icon.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`), ['32x32', '128x128'],
      icon.slice(0, 200));
    // A desktop finds its name and icons through the window's class: the application id, as the
    // installed desktop entry is named.
    const wmClass = tryRun('xprop', ['-id', run.id, 'WM_CLASS'], display.env) || '';
    assert.match(wmClass, /= "com\.zuvra\.game\.desktop", /, wmClass);
    await close(display, run);
  },

  async close_saves_and_restores(display, home) {
    // Under a Turkish locale (decimal comma), as a player in Türkiye runs it.
    if (process.env.ZUVRA_TEST_LOCPATH && existsSync(join(process.env.ZUVRA_TEST_LOCPATH, 'tr_TR.UTF-8'))) {
      Object.assign(display.env, { LOCPATH: process.env.ZUVRA_TEST_LOCPATH, LANG: 'tr_TR.UTF-8', LC_ALL: 'tr_TR.UTF-8' });
    }
    const first = await start(display, home);
    xdo(display, 'windowsize', '--sync', first.id, '520', '700');
    xdo(display, 'windowmove', '--sync', first.id, '100', '90');
    await until('the new size', () => geometry(display, first.id).width === 520);
    await sleep(200);
    await close(display, first);
    const saved = readState(home);
    assert.match(saved, /^-?\d+ -?\d+ 520 700 0\n$/);

    // Restored as saved, and closing again writes the same line: the round trip is stable.
    const second = await start(display, home);
    const g = geometry(display, second.id);
    assert.deepEqual([g.width, g.height], [520, 700]);
    await close(display, second);
    assert.equal(readState(home), saved);

    // A hand-edited file: tabs, line breaks and exponents are read.
    writeFileSync(home.windowStateFile, ' 100\t90\r\n5.4e2\u00a07e2 0 ');
    const third = await start(display, home);
    assert.deepEqual([geometry(display, third.id).width, geometry(display, third.id).height], [540, 700]);
    third.child.kill();
    await third.exited;

    // A comma between numbers makes the file unusable: fitted as on a first start.
    writeFileSync(home.windowStateFile, '100,90 540 700 0\n');
    const fourth = await start(display, home);
    assert.deepEqual([geometry(display, fourth.id).width, geometry(display, fourth.id).height], [482, 860]);
    fourth.child.kill();
    await fourth.exited;
  },

  async scale_two_saves_logical_pixels(display, home) {
    // GDK_SCALE=2: 1024 physical rows are 512 logical, so the window gets the minimum 380 × 560
    // logical pixels (760 × 1120 physical); the file holds logical pixels and reads back the same.
    const scaled = { ...display, env: { ...display.env, GDK_SCALE: '2' } };
    const first = await start(scaled, home);
    assert.deepEqual([geometry(scaled, first.id).width, geometry(scaled, first.id).height], [760, 1120]);
    await close(scaled, first);
    const saved = readState(home);
    assert.match(saved, /^-?\d+ -?\d+ 380 560 0\n$/);
    const second = await start(scaled, home);
    assert.deepEqual([geometry(scaled, second.id).width, geometry(scaled, second.id).height], [760, 1120]);
    await close(scaled, second);
    assert.equal(readState(home), saved);
  },

  async maximize_saved_and_restored(display, home) {
    // Maximized on a first start: nothing to remember, no file.
    const a = await start(display, home);
    tryRun('wmctrl', ['-i', '-r', a.id, '-b', 'add,maximized_vert,maximized_horz'], display.env);
    await until('maximized', () => netState(display, a.id).includes('_NET_WM_STATE_MAXIMIZED_VERT'));
    await close(display, a);
    assert.equal(readState(home), null);

    const b = await start(display, home);
    await close(display, b);
    const plain = readState(home);
    assert.match(plain, / 0\n$/);

    const c = await start(display, home);
    tryRun('wmctrl', ['-i', '-r', c.id, '-b', 'add,maximized_vert,maximized_horz'], display.env);
    await until('maximized', () => netState(display, c.id).includes('_NET_WM_STATE_MAXIMIZED_VERT'));
    await close(display, c);
    assert.equal(readState(home), plain.replace(/ 0\n$/, ' 1\n'), 'the last normal geometry with the flag 1');

    const d = await start(display, home);
    await until('restored maximized', () => netState(display, d.id).includes('_NET_WM_STATE_MAXIMIZED_VERT'));
    await close(display, d);
    assert.equal(readState(home), plain.replace(/ 0\n$/, ' 1\n'));
  },

  async closing_early_outlives_the_late_show(display, home) {
    // The window is shown 4 s after start whatever the page does. Closed sooner, with the exit held
    // 5 s, that timer fires while the program winds down: it must find the application still there.
    const slow = join(dirname(testBin), 'libzuvra-slow-exit.so');
    const env = { ...display.env, LD_PRELOAD: slow, ZUVRA_TEST_SLOW_EXIT_MS: '5000' };
    const t0 = Date.now();
    const run = await start(display, home, testBin, [], env);
    if (Date.now() - t0 > 3500) console.log('note: the start took over 3.5 s; the late show may have come first');
    await close(display, run);
  },

  async f11_toggles_fullscreen(display, home) {
    const run = await start(display, home);
    await key(display, run, 'F11');
    await until('full screen', () => netState(display, run.id).includes('_NET_WM_STATE_FULLSCREEN'));
    await until('the screen size', () => geometry(display, run.id).width === 1280);
    await key(display, run, 'F11');
    await until('back from full screen', () => !netState(display, run.id).includes('_NET_WM_STATE_FULLSCREEN'));
    await until('the earlier size', () => geometry(display, run.id).width === 482);
    // Closed in full screen on a first start: no earlier geometry, nothing written.
    await key(display, run, 'F11');
    await until('full screen', () => netState(display, run.id).includes('_NET_WM_STATE_FULLSCREEN'));
    await close(display, run);
    assert.equal(readState(home), null);
  },

  async https_link_opens_browser(display, home) {
    const run = await start(display, home);
    const g = geometry(display, run.id);
    xdo(display, 'mousemove', '--sync', String(g.x + 100), String(g.y + 100));
    xdo(display, 'click', '1');
    await until('the link in the browser', () => links(home).includes('https://example.test/zuvra?from=link'));
    await key(display, run, 'w'); // window.open goes past decide-policy to "create"
    await until('window.open in the browser', () => links(home).includes('https://example.test/zuvra?from=open'));
    await key(display, run, 'h'); // http: refused, opens nothing
    await key(display, run, 'm'); // mailto: refused, opens nothing
    // The page stayed on the local origin: it still saves (it refuses anywhere else).
    await key(display, run, 's');
    await until('a saved picture', () => pictures(join(home.home, 'Pictures')).length === 1);
    assert.deepEqual(links(home), ['https://example.test/zuvra?from=link', 'https://example.test/zuvra?from=open']);
    await close(display, run);
  },

  async save_image_writes_png(display, home) {
    const before = Math.floor(Date.now() / 1000);
    const run = await start(display, home);
    await key(display, run, 's');
    const [file] = await until('a saved picture', () => {
      const p = pictures(join(home.home, 'Pictures'));
      return p.length ? p : null;
    });
    await until('the whole file', () => readFileSync(file).length > 100);
    const png = readFileSync(file);
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    const t = Number(file.match(/zuvra-skor-(\d+)\.png$/)[1]);
    assert.ok(t >= before && t <= Math.floor(Date.now() / 1000), 'named by the Unix time');
    await close(display, run);

    // A configured XDG Pictures folder wins over ~/Pictures.
    const other = makeHome();
    mkdirSync(other.config, { recursive: true });
    writeFileSync(join(other.config, 'user-dirs.dirs'), 'XDG_PICTURES_DIR="$HOME/Resimler"\n');
    const env = { ...other.env, DISPLAY: display.display };
    const run2 = await start({ ...display, env }, other);
    await key({ ...display, env }, run2, 's');
    await until('a picture in the XDG folder', () => pictures(join(other.home, 'Resimler')).length === 1);
    assert.equal(pictures(join(other.home, 'Pictures')).length, 0);
    await close({ ...display, env }, run2);
    await other.cleanup();
  },

  async storage_survives_restart(display, home) {
    // The fixture counts its runs in local storage and saves on "c" only from the second run on;
    // it answers the key once it is done with it.
    const answer = (r) => links(home).includes('https://example.test/answer?c=' + r);
    const first = await start(display, home);
    await key(display, first, 'c');
    await until('the first run to answer "c"', () => answer('not-saved'));
    assert.equal(pictures(join(home.home, 'Pictures')).length, 0);
    await close(display, first);
    const second = await start(display, home);
    await key(display, second, 'c');
    await until('the second run to answer "c"', () => answer('saved'));
    assert.equal(pictures(join(home.home, 'Pictures')).length, 1);
    await close(display, second);
    assert.ok(existsSync(join(home.data, 'com.zuvra.game.desktop')), 'web data under XDG_DATA_HOME');
  },

  async page_returns_after_web_process_crash(display, home) {
    const run = await start(display, home);
    const [web] = await until('the web process', () => {
      const w = webProcesses(run.child.pid);
      return w.length ? w : null;
    });
    const before = readies(home);
    process.kill(web, 'SIGKILL');
    await until('the page to report ready again', () => readies(home) > before, { timeout: 60000 });
    await close(display, run);
  },

  async page_unpacked_ahead_off_the_main_thread(display, home) {
    // The spy holds the first unpacking until the web view has asked for the page: that request
    // must wait for the bytes unpacked on a thread of their own, and the page still arrive whole.
    const log = join(home.root, 'unpack.log');
    const out = join(home.root, 'smoke.txt');
    const env = { ...display.env, LD_PRELOAD: join(dirname(testBin), 'libzuvra-unpack-spy.so'),
      ZUVRA_TEST_UNPACK_LOG: log, ZUVRA_SMOKE_OUT: out };
    const r = await withTimeout(launch(testBin, ['--smoke'], env).exited, 60000, 'the smoke run');
    assert.equal(r.code, 0, `signal ${r.signal}\n${r.err}`);
    assert.equal(readFileSync(out, 'utf8'), 'ok 4.1.0 50\n', 'the fixture passes its checks only when it came whole');
    // A reload after a web-process crash would unpack anew: only the first unpacking is the start's.
    assert.equal(readFileSync(log, 'utf8').split('\n')[0], 'unpack other asked ok', 'off the main thread, awaited');
  },

  async release_smoke_real_page(display, home) {
    const page = readFileSync(join(ROOT, 'dist', 'index.html'), 'utf8');
    if (!page.includes('desk_ready')) {
      console.log('skipped: the game page does not report desk_ready yet');
      return SKIP;
    }
    const out = join(home.root, 'smoke.txt');
    const r = await withTimeout(
      launch(releaseBin, ['--smoke'], { ...display.env, ZUVRA_SMOKE_OUT: out }).exited, 100000, 'the smoke run');
    assert.equal(r.code, 0, `signal ${r.signal}\n${r.err}`);
    assert.equal(readFileSync(out, 'utf8'), 'ok 4.1.0 50\n');
  },
};

runCase(cases, name, { noDisplay: ['no_display_exits_101'] });
