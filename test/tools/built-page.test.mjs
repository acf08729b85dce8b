import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildPage } from '../../tools/build-page.mjs';
import { builtPage } from '../lib/built-page.mjs';
import { ROOT } from '../lib/paths.mjs';

const FIXTURE = join(ROOT, 'test/tools/fixtures/page');
const TEST_SETTINGS = join(ROOT, 'config/settings.test.json');

const tmp = (what) => mkdtempSync(join(tmpdir(), `zuvra-${what}-`));
const entries = (cache) => readdirSync(cache).filter((n) => n.startsWith('test-page-'));

test('a built page is taken from the cache until anything the build reads changes', () => {
  const pageDir = tmp('page');
  cpSync(FIXTURE, pageDir, { recursive: true });
  const settingsFile = join(tmp('settings'), 'settings.json');
  writeFileSync(settingsFile, readFileSync(TEST_SETTINGS));
  const cache = tmp('cache');
  const outside = tmp('outside');
  const opts = { pageDir, settingsFile, outside: [outside] };

  assert.deepEqual(builtPage(opts, cache), buildPage(opts));
  assert.equal(entries(cache).length, 1);
  // A second call reads the entry: marked by hand, the mark comes back.
  const [entry] = entries(cache);
  const kept = JSON.parse(readFileSync(join(cache, entry), 'utf8'));
  writeFileSync(join(cache, entry), JSON.stringify({ ...kept, html: 'from the cache' }));
  assert.equal(builtPage(opts, cache).html, 'from the cache');

  // Each change is a page of its own, built afresh, never the entry of before.
  const changes = [
    ['a script', () => writeFileSync(join(pageDir, 'one/main-a.js'), "function fromA() { return 'changed'; }\n"), opts],
    ['the track', () => writeFileSync(join(pageDir, 'two/track.bin'), 'another track'), opts],
    ['the dictionary', () => writeFileSync(join(pageDir, 'one/en.json'), '{"Merhaba": "Hello", "Yeni": "New"}'), opts],
    ['the settings file', () => writeFileSync(settingsFile, JSON.stringify({
      ...JSON.parse(readFileSync(TEST_SETTINGS, 'utf8')), backendKeyPrefix: 'sb_changed_' })), opts],
    ['an option', () => {}, { ...opts, testScript: 'window.__driven = 1;' }],
    ['a word of an outside file', () => writeFileSync(join(outside, 'a.test.mjs'), 'fromA();\n'), opts],
  ];
  for (const [what, change, o] of changes) {
    const before = entries(cache).length;
    change();
    const page = builtPage(o, cache);
    assert.notEqual(page.html, 'from the cache', what);
    assert.deepEqual(page, buildPage(o), what);
    assert.equal(entries(cache).length, before + 1, what);
  }
  assert.match(builtPage(opts, cache).html, /changed/);
});

test('the cache keeps its latest entries only, and a cache that cannot be written still builds', () => {
  const cache = tmp('cache');
  for (let i = 0; i < 10; i++) builtPage({ pageDir: FIXTURE, settingsFile: TEST_SETTINGS, testScript: `window.__n = ${i};` }, cache);
  assert.equal(entries(cache).length, 8);

  const file = join(tmp('cache'), 'a-file');
  writeFileSync(file, '');
  const opts = { pageDir: FIXTURE, settingsFile: TEST_SETTINGS };
  assert.deepEqual(builtPage(opts, join(file, 'cache')), buildPage(opts));
});
