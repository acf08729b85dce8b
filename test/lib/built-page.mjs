// The assembled page for tests, built once for a given state of its sources instead of once per
// test process: every test file runs in a process of its own, and the build (parsing, the name and
// guard checks, minifying) took seconds of each.
//
//   builtPage({ settingsFile, overrides, testScript, readable })   // as buildPage, same result
//
// An entry is keyed by the contents of everything the build reads (the page folder, identity.json,
// the settings file, the build tools, the locked package versions, the words of the folders whose
// names keep their length) and the options, so a changed source builds again. Entries live in build/cache (or the folder given); the latest few stay.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildPage, outsideWords } from '../../tools/build-page.mjs';
import { ROOT } from './paths.mjs';

const CACHE = join(ROOT, 'build', 'cache');
const KEEP = 8;

function hashTree(hash, dir) {
  for (const e of readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const p = join(dir, e.name);
    if (e.isDirectory()) hashTree(hash, p);
    else if (e.isFile()) hash.update(`\0${p}\0`).update(readFileSync(p));
  }
}

function keyOf(opts) {
  const { settingsFile = join(ROOT, 'config/settings.json'), pageDir = join(ROOT, 'page'), ...rest } = opts;
  const hash = createHash('sha256');
  hash.update(JSON.stringify({ settingsFile, pageDir, rest }));
  for (const file of [settingsFile, join(ROOT, 'identity.json'), join(ROOT, 'package-lock.json')]) {
    hash.update(`\0${file}\0`).update(readFileSync(file));
  }
  for (const name of readdirSync(join(ROOT, 'tools')).filter((n) => n.endsWith('.mjs')).sort()) {
    hash.update(`\0${name}\0`).update(readFileSync(join(ROOT, 'tools', name)));
  }
  hashTree(hash, pageDir);
  // A name that a test (or any other outside file) starts to use keeps its length from then on.
  hash.update(`\0outside\0${outsideWords(rest.outside).join('\n')}`);
  return hash.digest('hex').slice(0, 32);
}

function prune(cache) {
  const entries = readdirSync(cache)
    .filter((n) => /^test-page-[0-9a-f]+\.json$/.test(n))
    .map((n) => ({ n, t: statSync(join(cache, n)).mtimeMs }))
    .sort((a, b) => b.t - a.t);
  for (const { n } of entries.slice(KEEP)) rmSync(join(cache, n), { force: true });
}

export function builtPage(opts = {}, cache = CACHE) {
  const file = join(cache, `test-page-${keyOf(opts)}.json`);
  try {
    return JSON.parse(readFileSync(file, 'utf8'));
  } catch {
    // Not built yet.
  }
  const page = buildPage(opts);
  try {
    mkdirSync(cache, { recursive: true });
    // Written whole under another name first: a process reading at the same time never sees half.
    const tmp = `${file}.${process.pid}`;
    writeFileSync(tmp, JSON.stringify(page));
    renameSync(tmp, file);
    prune(cache);
  } catch {
    // A read-only tree still tests, building in every process.
  }
  return page;
}
