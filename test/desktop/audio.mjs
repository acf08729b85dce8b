// The game page's sound in the real desktop program under Xvfb:
//   node test/desktop/audio.mjs RELEASE_PROGRAM
// Clicks start the audio engine inside WebKit (a real X click is a user gesture); the page must
// keep running in the same web process, draw, and close cleanly, with nothing alarming on the
// error stream. Exit 0 = pass, 77 = skipped.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { children, findWindow, launch, makeHome, sleep, startDisplay, tryRun, until, withTimeout, xdo } from './harness.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const [releaseBin] = process.argv.slice(2);

function webProcesses(pid) {
  const found = [];
  const todo = [pid];
  while (todo.length) {
    const p = todo.pop();
    let kids = [];
    try { kids = readFileSync(`/proc/${p}/task/${p}/children`, 'utf8').split(' ').filter(Boolean).map(Number); } catch {}
    for (const k of kids) {
      todo.push(k);
      try { if (readFileSync(`/proc/${k}/comm`, 'utf8').startsWith('WebKitWebProces')) found.push(k); } catch {}
    }
  }
  return found;
}

// One pixel of the window, as "r,g,b".
function pixel(display, id, x, y) {
  const out = tryRun('import', ['-window', id, '-crop', `1x1+${x}+${y}`, 'txt:-'], display.env) || '';
  const m = /srgb\((\d+),(\d+),(\d+)\)/.exec(out);
  return m ? m.slice(1).join(',') : null;
}

async function main() {
  const page = existsSync(join(ROOT, 'dist/index.html')) ? readFileSync(join(ROOT, 'dist/index.html'), 'utf8') : '';
  if (!page.includes('zuvraTrack') || !page.includes('ZuvraAudio')) {
    console.log('skipped: the page has no audio engine');
    return 77;
  }
  const home = makeHome();
  const display = await startDisplay(home);
  try {
    const run = launch(releaseBin, [], display.env);
    const id = await findWindow(display, run.child.pid, 60000);
    // The menu is drawn (not one flat colour) before the clicks.
    await until('the page drawn', () => {
      const a = pixel(display, id, 230, 40);
      const b = pixel(display, id, 230, 500);
      return a && b && a !== '0,0,0' && b !== '0,0,0';
    }, { timeout: 60000, every: 250 });
    await sleep(2500); // the splash leaves
    const [web] = await until('the web process', () => { const w = webProcesses(run.child.pid); return w.length ? w : null; });
    xdo(display, 'windowactivate', '--sync', id);
    // Empty spots of the menu: the first press creates and resumes the context.
    for (const [x, y] of [[20, 300], [440, 300], [20, 320]]) {
      xdo(display, 'mousemove', '--window', id, String(x), String(y));
      xdo(display, 'click', '1');
      await sleep(400);
    }
    await sleep(4000); // engine built, reverb impulse made, the music pumped for a while
    assert.equal(run.child.exitCode, null, `the program runs\n${run.stderr()}`);
    assert.deepEqual(webProcesses(run.child.pid), [web], 'the same web process: nothing crashed');
    const shots = join(ROOT, 'build', 'screenshots');
    mkdirSync(shots, { recursive: true });
    tryRun('import', ['-window', id, join(shots, 'desktop-audio.png')], display.env);
    tryRun('wmctrl', ['-i', '-c', id], display.env);
    const r = await withTimeout(run.exited, 30000, 'the program to end');
    assert.equal(r.code, 0, `closed with status 0 (signal ${r.signal})\n${r.err}`);
    const alarming = r.err.split('\n').filter((l) => /CRITICAL|Segmentation|Aborted|JavaScript|audio.*(fail|error)/i.test(l));
    assert.deepEqual(alarming, [], 'no alarming line on the error stream');
    return 0;
  } finally {
    for (const c of children) if (c.exitCode === null && c.signalCode === null) c.kill('SIGKILL');
    await display.stop();
    await home.cleanup();
  }
}

main().then((code) => process.exit(code), (e) => {
  console.error(e && e.stack ? e.stack : e);
  process.exit(1);
});
