import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { failureFigures, failureReport } from '../../tools/page-failures.mjs';

// A small page in two script elements: `base` loads in the first, `feat` and `late` in the last.
function page(files, scripts) {
  const dir = mkdtempSync(join(tmpdir(), 'zuvra-failures-'));
  const lists = {};
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(dir, path)), { recursive: true });
    writeFileSync(join(dir, path), text);
    const [folder, name] = [dirname(path), path.slice(dirname(path).length + 1)];
    const key = Object.keys(scripts).find((k) => scripts[k].includes(folder));
    ((lists[folder] ||= {})[key] ||= []).push(name);
  }
  for (const [folder, list] of Object.entries(lists)) writeFileSync(join(dir, folder, 'files.json'), JSON.stringify(list));
  writeFileSync(join(dir, 'build.json'), JSON.stringify({ scripts }));
  return dir;
}

test('guards that cannot fail, empty catches and safe-call wrappers, counted', () => {
  const dir = page({
    'base/kit.js': [
      'function baseFn() {}',
      'const BASE_T = {};',
      'function quiet(fn, ...a) { try { return fn(...a); } catch (e) { return undefined; } }',
      'function loud(name, ...a) { const f = globalThis[name]; if (typeof f !== "function") return; try { return f(...a); } catch (e) { console.error(name, e); } }',
      'function rethrows(fn) { try { return fn(); } catch (e) { console.warn(e); throw e; } }',
      // Calls its parameter inside a try of a function it makes: no wrapper.
      'function later(run) { setTimeout(() => { try { run(); } catch (e) { /* gone */ } }, 1); }',
      'function usesLate() { return typeof lateFn === "function"; }',
    ].join('\n'),
    'feat/a.js': [
      'function featFn() {}',
      'const watch = { warn(fn) { try { fn(); } catch (e) { console.warn("feat", e); } } };',
      // Cannot fail: its own folder's function, an earlier script's. Another name of an earlier
      // script; a later folder's function in the same script; a browser name; a local.
      'function g(x) { return [typeof featFn, typeof baseFn, typeof BASE_T, typeof lateFn, typeof fetch, typeof x]; }',
      'quiet(featFn); quiet(baseFn); loud("featFn"); watch.warn(g);',
      'try { featFn(); } catch (e) {}',
      'try { baseFn(); } catch (e) { /* a comment is no statement */ }',
      'try { baseFn(); } catch (e) { featFn(); }',
    ].join('\n'),
    'late/b.js': 'function lateFn() {}\n',
  }, { i18n: ['base'], main: ['feat', 'late'] });
  const s = failureFigures(dir);
  // usesLate's guard is on a function of a later script: it can fail while the first one runs.
  assert.deepEqual(s.guards, { total: 6, page: 5, cannotFail: 2, earlier: 1, list: ['feat/a.js:3: featFn', 'feat/a.js:3: baseFn'], earlierList: ['feat/a.js:3: BASE_T'] });
  assert.deepEqual(s.emptyCatches, { total: 3, list: ['base/kit.js:6', 'feat/a.js:5', 'feat/a.js:6'] });
  assert.deepEqual(s.wrappers.map((w) => [w.name, w.reports, w.calls]), [['quiet', 'nothing', 2], ['loud', 'error', 1], ['watch.warn', 'warning', 1]]);
  assert.match(failureReport(s), /^guards by name: 6, 5 on the page's own names: 2 .*cannot fail, and 1 .*\nempty catches: 3\nsafe-call wrappers: 3 \(4 calls\):\n {2}quiet \[base\/kit\.js:3\], reports nothing, 2 calls\n/);
});
