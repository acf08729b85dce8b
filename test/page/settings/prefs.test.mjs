// Reading the device preferences back from storage, and the QR codes drawn at build time.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import QRCode from 'qrcode';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { qrPath, shareAddresses, SHARE_PATHS } from '../../../tools/make-qr.mjs';

const PREFS = ['page/screens/base/kit.js', 'page/screens/base/prefs.js', 'page/screens/settings/prefs.js'];

function prefsWith(stored) {
  return loadPage({ scripts: ['settings'], files: PREFS, storage: makeStorage(stored) });
}

test('stored frame rates read as 30, 60 or 120', () => {
  for (const [v, cap] of [['30', 30], ['60', 60], ['120', 120], ['90', 120], ['', 120], ['60.0', 120], [null, 120]]) {
    const p = prefsWith(v === null ? {} : { 'zuvrad.fps': v });
    assert.equal(p.json('fpsCap'), cap, `stored ${JSON.stringify(v)}`);
  }
});

test('font records: each field falls back to its default on its own; unreadable data gives both defaults', () => {
  const cases = [
    [undefined, { f: 'system', z: 'm' }],
    ['{"f":"nunito","z":"l"}', { f: 'nunito', z: 'l' }],
    ['{"f":"comic","z":"xl"}', { f: 'system', z: 'xl' }],
    ['{"f":"poppins","z":3}', { f: 'poppins', z: 'm' }],
    ['not json', { f: 'system', z: 'm' }],
    ['["nunito"]', { f: 'system', z: 'm' }],
  ];
  for (const [stored, want] of cases) {
    const p = prefsWith(stored === undefined ? {} : { 'zuvrad.font': stored });
    assert.deepEqual(p.json('prefFont()'), want, `stored ${stored}`);
  }
});

test('motion, vibration and a failing storage', () => {
  assert.deepEqual(prefsWith({ 'zuvrad.motion': '1' }).json('[motionReduced, REDUCED, SPEED]'), [true, true, 20]);
  assert.deepEqual(prefsWith({ 'zuvrad.motion': 'yes' }).json('[motionReduced, REDUCED, SPEED]'), [false, false, 1]);
  assert.equal(prefsWith({ 'zuvra.vib': '0' }).json('vibOn'), false);
  assert.equal(prefsWith({ 'zuvra.vib': 'off' }).json('vibOn'), true, 'anything but "0" is on');
  const storage = makeStorage({ 'zuvrad.motion': '1', 'zuvrad.fps': '30' });
  storage.failing = true;
  const p = loadPage({ scripts: ['settings'], files: PREFS, storage });
  assert.deepEqual(p.json('[motionReduced, fpsCap, vibOn]'), [false, 120, true], 'unreadable storage gives the defaults');
});

test('the committed QR codes match both settings files', () => {
  execFileSync(process.execPath, [join(ROOT, 'tools/make-qr.mjs'), '--check'], { stdio: 'pipe' });
});

test('a QR path draws exactly the dark modules, with a two-module margin', () => {
  const addr = 'https://example.test/zuvra/';
  const { size, path } = qrPath(addr);
  const q = QRCode.create(addr, { errorCorrectionLevel: 'M' });
  assert.equal(size, q.modules.size + 4);
  const dark = new Set();
  for (const m of path.matchAll(/M(\d+) (\d+)h(\d+)v1h-\3z/g)) {
    for (let k = 0; k < Number(m[3]); k++) dark.add(`${Number(m[1]) + k - 2},${Number(m[2]) - 2}`);
  }
  let want = 0;
  for (let y = 0; y < q.modules.size; y++) {
    for (let x = 0; x < q.modules.size; x++) {
      const on = !!q.modules.data[y * q.modules.size + x];
      if (on) want++;
      assert.equal(dark.has(`${x},${y}`), on, `module ${x},${y}`);
    }
  }
  assert.equal(dark.size, want);
});

test('share addresses follow the web site address; none without one', () => {
  assert.deepEqual(shareAddresses(''), {});
  const a = shareAddresses('https://zuvra.example/oyun/');
  assert.equal(a.site, 'https://zuvra.example/oyun/');
  assert.equal(a.apk, `https://zuvra.example/oyun/${SHARE_PATHS.apk}`);
  // The page derives the same addresses from the same table.
  const p = loadPage({ scripts: ['settings'], files: ['page/screens/base/kit.js', 'page/screens/settings/share.js'], globals: { URL } });
  const built = p.json('shareLinks()');
  const want = shareAddresses('http://127.0.0.1:18432/');
  assert.deepEqual(built, want);
});
