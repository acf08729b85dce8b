// Runs the page's classic scripts in one node:vm context, the way the browser shares one global
// scope between them. Scripts come from the page as the build assembles it with the test settings.
import vm from 'node:vm';
import { join } from 'node:path';
import { readFileSync } from 'node:fs';
import { fillValues } from '../../tools/build-page.mjs';
import { builtPage } from './built-page.mjs';
import { ROOT } from './paths.mjs';

// Script elements of index.html by name, in document order ("dictionary" is data, not code).
export const SCRIPT_NAMES = ['settings', 'dictionary', 'i18n', 'engine', 'dda', 'trophies', 'audio', 'main'];

let cached = null;
export function testPage() {
  if (!cached) cached = builtPage({ settingsFile: join(ROOT, 'config/settings.test.json') });
  return cached;
}

// One page source file as the build would include it.
export function sourceFile(file) {
  const text = readFileSync(join(ROOT, file), 'utf8').replace(/\r\n?/g, '\n');
  return fillValues(text, file, join(ROOT, 'config/settings.test.json'));
}

// The text of each script element of an assembled page, keyed by name.
export function pageScripts(html = testPage().html) {
  const out = {};
  const re = /<script([^>]*)>([\s\S]*?)<\/script>/g;
  let m;
  let i = 0;
  while ((m = re.exec(html)) && i < SCRIPT_NAMES.length) {
    out[SCRIPT_NAMES[i++]] = m[2].replace(/\r\n?/g, '\n');
  }
  return out;
}

// A localStorage stand-in. `failing` makes every call throw (quota, private mode, ...);
// `failOn` narrows that to some methods, e.g. new Set(['setItem']). `quota` (characters of keys
// and values together) refuses a write that would go over it, as a full browser storage does;
// `refuse(key)` refuses the writes of some keys only.
export function makeStorage(initial = {}) {
  const map = new Map(Object.entries(initial).map(([k, v]) => [k, String(v)]));
  const s = {
    failing: false,
    failOn: null,
    quota: null,
    refuse: null,
    writes: [],
    check(method) {
      if (s.failing && (!s.failOn || s.failOn.has(method))) throw new Error(`storage ${method} failed`);
    },
    used() {
      let n = 0;
      for (const [k, v] of map) n += k.length + v.length;
      return n;
    },
    getItem(k) { s.check('getItem'); k = String(k); return map.has(k) ? map.get(k) : null; },
    setItem(k, v) {
      s.check('setItem');
      k = String(k);
      v = String(v);
      if (s.refuse && s.refuse(k)) throw new Error(`storage refused ${k}`);
      const grow = k.length + v.length - (map.has(k) ? k.length + map.get(k).length : 0);
      if (s.quota !== null && s.used() + grow > s.quota) throw new Error('QuotaExceededError');
      s.writes.push([k, v]);
      map.set(k, v);
    },
    removeItem(k) { s.check('removeItem'); map.delete(String(k)); },
    clear() { s.check('clear'); map.clear(); },
    key(i) { s.check('key'); return [...map.keys()][i] ?? null; },
    get length() { return map.size; },
    dump() { return Object.fromEntries(map); },
  };
  return s;
}

// The page's storage owner: in the page it opens the first script element built from files.
export const STORE_FILE = 'page/store/store.js';
// The one way to run another's code and carry on past its failure, after it in the same script.
export const CALL_FILE = 'page/store/calls.js';
// The owner of writing numbers, in the same first script: every folder calls it unguarded.
export const NUM_FILE = 'page/screens/base/i18n-num.js';

// Loads the named script elements into a fresh context, then single source `files` (paths from the
// project root, with build values filled in) for code of the main script that can be tried alone.
// The storage and number owners come first, as in the page, unless their script element is among
// `scripts`; numbers follow the LOC of `globals`.
// `globals` are set on the global object first (they may replace Math, Date, a Bridge, ...).
export function loadPage({ scripts = ['settings', 'engine', 'dda'], files = [], storage = makeStorage(), globals = {}, html } = {}) {
  const texts = pageScripts(html);
  const sandbox = { console, localStorage: storage, setTimeout, clearTimeout, ...globals };
  // A stand-in __t knows no forms for a count of one: its counted texts go through it alone.
  if (typeof globals.__t === 'function' && !('i18nCount' in globals)) sandbox.i18nCount = (n, text, args) => globals.__t(text, args);
  const context = vm.createContext(sandbox);
  sandbox.window = vm.runInContext('globalThis', context);
  if (!scripts.includes('i18n')) {
    for (const file of [STORE_FILE, CALL_FILE, NUM_FILE]) vm.runInContext(sourceFile(file), context, { filename: file });
  }
  for (const name of scripts) {
    if (name === 'dictionary') continue;
    if (!(name in texts)) throw new Error(`no script named ${name}`);
    vm.runInContext(texts[name], context, { filename: `index.html#${name}` });
  }
  for (const file of files) {
    vm.runInContext(sourceFile(file), context, { filename: file });
  }
  return {
    context,
    storage,
    // Runs code in the page's scope and hands back its value (objects stay in the page's realm).
    run: (code) => vm.runInContext(code, context),
    // Same, but the value comes back as plain data of this realm (safe for deepStrictEqual).
    json: (code) => {
      const text = vm.runInContext(`JSON.stringify(${code})`, context);
      return text === undefined ? undefined : JSON.parse(text);
    },
  };
}
