// The back-end client as the page assembles it from its parts: a part that throws at start, or an
// operation that no part made, is an error of the page, and the browser kit fails the test on it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openPage } from '../../lib/browser.mjs';
import { browserAndCloud, cloudPage } from '../../lib/cloud.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { buildPage } from '../../../tools/build-page.mjs';
import { ROOT } from '../../lib/paths.mjs';

let browser;
let cloud;
browserAndCloud((b, c) => { browser = b; cloud = c; });

// The page built from a copy of its sources that `change(dir)` altered.
function alteredPage(change) {
  const dir = mkdtempSync(join(tmpdir(), 'zuvra-page-'));
  try {
    cpSync(join(ROOT, 'page'), dir, { recursive: true });
    change(dir);
    return buildPage({ pageDir: dir, settingsFile: join(ROOT, 'config/settings.test.json'), overrides: { backendUrl: cloud.url } }).html;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const edit = (file, from, to) => {
  const text = readFileSync(file, 'utf8');
  assert.ok(text.includes(from), `${from} in ${file}`);
  writeFileSync(file, text.replace(from, to));
};

test('a part of the client that throws at start, or an operation left unmade, fails the test that opened the page', async (t) => {
  const cases = [
    ['a part that throws', (dir) => {
      writeFileSync(join(dir, 'cloud/zz-broken.js'), "bridgePart('broken', () => { throw new Error('broken at start'); });\n");
      edit(join(dir, 'cloud/files.json'), '"leaderboard.js"', '"leaderboard.js", "zz-broken.js"');
    }, /part broken failed/],
    // Made out of the build's sight (its member check refuses the plain form, below).
    ['an operation no part made', (dir) => {
      edit(join(dir, 'cloud/sync.js'), 'return { ops, api, start };', "return { ops, api: Object.fromEntries(Object.entries(api).filter(([k]) => k !== 'touch')), start };");
    }, /no part made Bridge\.touch/],
  ];
  // The plain form does not build: a guard on Bridge.touch names a member no part makes.
  assert.throws(() => alteredPage((dir) => edit(join(dir, 'cloud/sync.js'), 'return { ops, api, start };', 'return { ops, start };')), /Bridge\.touch/);
  for (const [name, change, want] of cases) {
    await t.test(name, async () => {
      const html = alteredPage(change);
      const p = await openPage(browser, { html, storage: returningPlayer('tr', { 'zuvrad.seen': '1' }), test: { noTour: true } });
      await p.page.waitForFunction(() => typeof Bridge === 'object' && Bridge !== null);
      await assert.rejects(p.close(), (e) => /unexpected errors in the page/.test(e.message) && want.test(e.message));
    });
  }
  // The page as it is builds a client without either.
  const p = await openPage(browser, { html: cloudPage(cloud), storage: returningPlayer('tr', { 'zuvrad.seen': '1' }), test: { noTour: true } });
  await p.page.waitForFunction(() => typeof Bridge === 'object' && Bridge !== null && typeof Bridge.touch === 'function');
  await p.close();
});
