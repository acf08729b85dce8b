// The progress page of helpers.mjs with the achievement, statistics and look files added (all
// DOM-free), and the palettes of the cosmetics folder when asked for.
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { CORE_FILES, fill } from './helpers.mjs';

export { makeStorage };

export const LOOK_FILES = ['ach.js', 'life.js', 'equip.js', 'looks.js', 'item-icons.js', 'chart.js', 'ui.js'];
const PALETTE_FILES = ['colors.js', 'palettes.js', 'balls.js', 'current.js'].map((f) => `page/cosmetics/${f}`);

// boot runs start-up steps 4, 7 and 9 as the page does; palettes loads the palette files first.
export function looksPage({ storage = makeStorage(), globals = {}, boot = true, palettes = false, before = '' } = {}) {
  const files = ['page/host/hooks.js', ...(palettes ? PALETTE_FILES : []),
    ...[...CORE_FILES, ...LOOK_FILES].map((f) => `page/progress/${f}`)];
  const p = loadPage({ scripts: ['settings', 'trophies'], storage, files, globals: { __t: fill, LOC: 'tr-TR', ...globals } });
  if (before) p.run(before);
  if (boot) p.run('runBootHooks(4); runBootHooks(7); runBootHooks(9);');
  return p;
}
