// The cosmetics, the trophy record and the economy in node:vm, started as the page starts them
// (steps 4, 9, 11 and the closing 14.1/14.2), with a plain placeholder filler for __t.
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { CORE_FILES, fill } from '../progress/helpers.mjs';

export { makeStorage };

export const COSMETICS = ['colors.js', 'palettes.js', 'balls.js', 'current.js', 'icon-lang.js', 'icons.js', 'motifs.js',
  'themes.js', 'sets.js', 'deco.js', 'effects.js', 'look.js', 'cover.js'].map((f) => `page/cosmetics/${f}`);

// A page with the collection built. `boot` false stops before step 11; `steps` picks the steps run.
export function setsPage({ storage = makeStorage(), globals = {}, before = '', steps = ['4', '9', '11', '14.1', '14.2'] } = {}) {
  const files = ['page/screens/base/dom.js', 'page/host/hooks.js', 'page/board/color.js', ...COSMETICS, ...CORE_FILES.map((f) => `page/progress/${f}`)];
  const p = loadPage({ scripts: ['settings', 'trophies'], storage, files, globals: { __t: fill, LOC: 'tr-TR', ...globals } });
  if (before) p.run(before);
  for (const s of steps) p.run(`runBootHooks(${JSON.stringify(s)})`);
  return p;
}

// A stored progression record owning these ids.
export function troWith(ids, extra = {}) {
  return JSON.stringify({ v: 1, total: 0, unlocked: Object.fromEntries(ids.map((i) => [i, true])), equip: {}, settled: [], history: [], protected: [], ...extra });
}

// Every part of a set as ids (the page's own rule).
export const partsOf = (p, id) => p.json(`setParts(SET_BY_ID.get(${JSON.stringify(id)}))`);
