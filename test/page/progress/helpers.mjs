// The trophy script and the economy's DOM-free files in node:vm, with the page's storage wrapper
// and start-up hooks, and a plain placeholder filler in place of the localisation script.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { ROOT } from '../../lib/paths.mjs';

export { makeStorage };

// The progress files that load without a document.
export const CORE_FILES = ['econ.js', 'wallet.js', 'economy.js', 'admin.js', 'reward-text.js', 'boot.js'];

export function fill(text, args) {
  return args ? String(text).replace(/\{(\d+)\}/g, (m, k) => (args[k] === undefined ? m : String(args[k]))) : text;
}

// A page with trophies and the economy; `boot` runs start-up steps 4 and 9 as the page does.
export function progressPage({ storage = makeStorage(), globals = {}, boot = true, before = '' } = {}) {
  const files = ['page/host/hooks.js', ...CORE_FILES.map((f) => `page/progress/${f}`)];
  const p = loadPage({ scripts: ['settings', 'trophies'], storage, files, globals: { __t: fill, LOC: 'tr-TR', ...globals } });
  if (before) p.run(before);
  if (boot) p.run("runBootHooks(4); runBootHooks(9);");
  return p;
}

// Math.random of the page replaced by a seeded xorshift.
export function seedRandom(p, seed) {
  p.run(`(() => { let s = ${seed >>> 0 || 1}; Math.random = () => { s ^= s << 13; s >>>= 0; s ^= s >>> 17; s ^= s << 5; s >>>= 0; return s / 4294967296; }; })()`);
}

export function dictionary() {
  const order = JSON.parse(readFileSync(join(ROOT, 'page/build.json'), 'utf8'));
  const dict = {};
  for (const sub of order.dictionary) {
    let fj;
    try { fj = JSON.parse(readFileSync(join(ROOT, 'page', sub, 'files.json'), 'utf8')); } catch { continue; }
    for (const f of fj.dictionary || []) Object.assign(dict, JSON.parse(readFileSync(join(ROOT, 'page', sub, f), 'utf8')));
  }
  return dict;
}
