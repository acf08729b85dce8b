// Desktop cases with hostile input and failures: calls a hostile script could make, garbage
// (a folder, 50 MB, a FIFO) where pencere.txt belongs, a damaged page, a web process that keeps
// crashing, a second start, storage that cannot be written. Called like run.mjs:
// node test/desktop/robustness.mjs CASE TEST_PROGRAM
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  children, close, geometry, key, launch, links, netState, pictures, readies, runCase, startFixture, tryRun, until,
  webProcesses, withTimeout, xdo,
} from './harness.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const [name, testBin] = process.argv.slice(2);
const start = (display, home) => startFixture(display, home, testBin);

// The fixture reports answers as https://example.test/answer?KEY=VALUE through the fake browser.
const answer = (home, k) => {
  const prefix = `https://example.test/answer?${k}=`;
  const u = home.opened().find((x) => x.startsWith(prefix));
  return u === undefined ? null : decodeURIComponent(u.slice(prefix.length));
};

// The bounding box of the error page's reload button (the accent colour, focused or not), or null.
function accentBox(display, id, save) {
  const shot = tryRun('sh', ['-c', `import -window ${id} png:- | tee '${save}' | convert png:- -fuzz 8% ` +
    `-fill '#00FF00' -opaque '#FF7A45' -opaque '#E8642F' -fuzz 0 -fill black +opaque '#00FF00' -trim ` +
    `-format '%w %h %X %Y' info:`], display.env);
  const m = shot && shot.match(/^(\d+) (\d+) \+(\d+) \+(\d+)$/);
  if (!m) return null;
  const [w, h, x, y] = m.slice(1).map(Number);
  return w > 20 && h > 20 ? { w, h, x, y } : null;
}

// A private session bus for one case; its address, and a stop.
async function startBus(home) {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'], env: home.env,
  });
  children.push(bus);
  let out = '';
  bus.stdout.on('data', (d) => (out += d));
  const address = await until('the session bus', () => (out.includes('\n') ? out.split('\n')[0].trim() : null), { timeout: 10000 });
  return address;
}

const cases = {
  async hostile_calls_are_refused(display, home) {
    const run = await start(display, home);
    await key(display, run, 'f'); // https in an iframe, an object, an embed and a blank frame
    await key(display, run, 'n');
    assert.equal(await until('the nested call answered', () => answer(home, 'nested')),
      'rejected command call refused: nested deeper than 64 levels');
    await key(display, run, 'b');
    assert.equal(await until('the huge call answered', () => answer(home, 'huge'), { timeout: 60000 }),
      'rejected command call refused: longer than 33554432 bytes');
    await key(display, run, 'u');
    assert.equal(await until('the NUL address answered', () => answer(home, 'nul')), 'rejected url');
    await key(display, run, 'l'); // another path of the local origin: refused, the game stays
    await key(display, run, 's'); // saves only from the page itself
    await until('a saved picture', () => pictures(join(home.home, 'Pictures')).length === 1);
    assert.deepEqual(links(home).filter((u) => !u.startsWith('https://example.test/answer?')), [],
      'no frame, NUL address or other path reached the browser');
    await close(display, run);
  },

  async unreadable_window_state_is_fitted(display, home) {
    mkdirSync(home.windowStateFile, { recursive: true }); // a folder where the file belongs
    const a = await start(display, home);
    assert.deepEqual([geometry(display, a.id).width, geometry(display, a.id).height], [482, 860]);
    await close(display, a);
    assert.ok(statSync(home.windowStateFile).isDirectory(), 'the write fails silently and leaves the folder');

    rmSync(home.windowStateFile, { recursive: true });
    writeFileSync(home.windowStateFile, '100 90 540 700 0' + ' '.repeat(50 * 1000 * 1000));
    const b = await start(display, home);
    assert.deepEqual([geometry(display, b.id).width, geometry(display, b.id).height], [482, 860], 'too long: not read');
    await close(display, b);
    assert.match(readFileSync(home.windowStateFile, 'utf8'), /^-?\d+ -?\d+ 482 860 0\n$/, 'replaced by a good line');

    // A FIFO: read without waiting at the start, and the close waits for no reader either.
    rmSync(home.windowStateFile);
    execFileSync('mkfifo', [home.windowStateFile]);
    const c = await start(display, home);
    assert.deepEqual([geometry(display, c.id).width, geometry(display, c.id).height], [482, 860], 'a FIFO: not read');
    await close(display, c);
    assert.ok(statSync(home.windowStateFile).isFIFO(), 'left as it is');
  },

  async repeated_crashes_show_the_error_page(display, home) {
    const run = await start(display, home);
    const crash = async () => {
      const before = readies(home);
      const [web] = await until('a web process', () => {
        const w = webProcesses(run.child.pid);
        return w.length ? w : null;
      });
      process.kill(web, 'SIGKILL');
      return before;
    };
    const t1 = Date.now();
    let before = await crash();
    await until('the page back after the first crash', () => readies(home) > before, { timeout: 60000 });
    before = await crash();
    await until('the page back after the second crash', () => readies(home) > before, { timeout: 60000 });
    assert.ok(Date.now() - t1 >= 9000, 'the second reload waits for the interval');

    before = await crash();
    const shot = join(ROOT, 'build', 'screenshots', 'desktop-crash-page.png');
    mkdirSync(dirname(shot), { recursive: true });
    const box = await until('the error page with its button', () => accentBox(display, run.id, shot), { timeout: 60000 });
    assert.equal(readies(home), before, 'the error page is not the game page');
    // The fixture says lang="tr" and the system is English: the page's choice wins, and
    // "Yeniden yükle" is a wider button than "Reload".
    assert.ok(box.w > 140, `the Turkish button: ${JSON.stringify(box)}`);

    xdo(display, 'mousemove', '--window', run.id, String(box.x + box.w / 2), String(box.y + box.h / 2));
    xdo(display, 'click', '1');
    await until('the page back from the error page', () => readies(home) > before, { timeout: 60000 });
    await close(display, run);
  },

  async second_start_hands_over_on_the_session_bus(display, home) {
    const address = await startBus(home);
    const bus = { ...display, env: { ...display.env, DBUS_SESSION_BUS_ADDRESS: address } };
    const first = await start(bus, home);
    xdo(bus, 'windowminimize', '--sync', first.id);
    await until('minimized', () => netState(bus, first.id).includes('_NET_WM_STATE_HIDDEN'));
    const second = await withTimeout(launch(testBin, [], bus.env).exited, 60000, 'the second start');
    assert.equal(second.code, 0, second.err);
    assert.doesNotMatch(second.err, /zaten açık|already open/, 'handed over, nothing to say');
    await until('the first window back in front', () =>
      !netState(bus, first.id).includes('_NET_WM_STATE_HIDDEN') && (xdo(bus, 'getactivewindow') || '').trim() === first.id);
    await close(bus, first);
  },

  async second_start_without_a_bus_uses_the_lock(display, home) {
    assert.equal(display.env.DBUS_SESSION_BUS_ADDRESS, undefined);
    const first = await start(display, home);
    const second = await withTimeout(launch(testBin, [], display.env).exited, 60000, 'the second start');
    assert.equal(second.code, 0, second.err);
    assert.match(second.err, /^ZÜVRA is already open\.\n$/);
    const out = join(home.root, 'smoke.txt');
    const smoke = await withTimeout(launch(testBin, ['--smoke'], { ...display.env, ZUVRA_SMOKE_OUT: out }).exited,
      60000, 'a smoke run beside it');
    assert.equal(smoke.code, 101, 'an unattended test cannot run beside the game');
    assert.match(smoke.err, /^ZÜVRA açılamadı: the game is already open\n$/);
    assert.equal(existsSync(out), false);
    await key(display, first, 's'); // the first plays on
    await until('a saved picture', () => pictures(join(home.home, 'Pictures')).length === 1);
    await close(display, first);
    const again = await start(display, home); // the lock went with the first program
    await close(display, again);
  },

  async damaged_page_ends_the_start(display, home) {
    // The packed page cut short as it is unpacked, or with one bit changed that Brotli cannot
    // see (it still unpacks to its full size): the program says so and ends, in a player's start
    // as in a smoke run, instead of a window that stays blank or a page that is not the one built
    // (or a smoke run's 90 s).
    const out = join(home.root, 'smoke.txt');
    for (const damage of ['cut', 'flip']) {
      const spy = { LD_PRELOAD: join(dirname(testBin), 'libzuvra-unpack-spy.so'), ZUVRA_TEST_UNPACK_DAMAGE: damage };
      for (const args of [[], ['--smoke']]) {
        const what = `${damage}, ${args.join(' ') || 'a player\'s start'}`;
        const r = await withTimeout(launch(testBin, args, { ...display.env, ...spy, ZUVRA_SMOKE_OUT: out }).exited,
          60000, `the start (${what})`);
        assert.equal(r.code, 101, `${what}: signal ${r.signal}\n${r.err}`);
        assert.match(r.err, /^ZÜVRA açılamadı: the packaged page "\/index\.html" is damaged$/m, what);
        assert.equal(r.err.match(/açılamadı/g).length, 1, `said once: ${r.err}`);
      }
    }
    assert.equal(existsSync(out), false, 'no smoke result');
  },

  async unwritable_storage_is_said_once(display, home) {
    writeFileSync(join(home.data, 'com.zuvra.game.desktop'), 'a file where the storage folder belongs');
    const run = await start(display, home);
    await close(display, run);
    const { err } = await run.exited;
    const said = err.split('\n').filter((l) => l.includes('progress will not be kept'));
    assert.equal(said.length, 1, err);
    assert.match(said[0], /^ZÜVRA: game progress will not be kept; this folder cannot be written: .*com\.zuvra\.game\.desktop \(.+\)$/);
  },
};

runCase(cases, name);
