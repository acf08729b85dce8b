// The backdrop-blur feature test: surfaces keep their blur unless the renderer cannot paint it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage } from '../../lib/page-vm.mjs';

const page = loadPage({ scripts: [], files: ['page/screens/surfaces.js'] });

// A window whose CSS.supports and matchMedia answer as told.
function win({ supports = ['backdrop-filter'], flat = false, css = true, media = true, throwing = false } = {}) {
  const w = {};
  if (css) w.CSS = { supports: (prop) => { if (throwing) throw new Error('no'); return supports.includes(prop); } };
  if (media) w.matchMedia = (q) => ({ matches: q === 'not all and (-webkit-transform-3d)' && flat, media: q });
  return w;
}

test('backdrop filters count as painted only where the renderer supports and composites them', () => {
  const cases = [
    ['a compositing browser', win(), true],
    ['the prefixed property only', win({ supports: ['-webkit-backdrop-filter'] }), true],
    ['a renderer that composites no layers', win({ flat: true }), false],
    ['no backdrop-filter at all', win({ supports: [] }), false],
    ['no CSS interface', win({ css: false }), false],
    ['CSS.supports throws', win({ throwing: true }), false],
    ['no matchMedia: trust the property', win({ media: false }), true],
  ];
  for (const [what, w, want] of cases) {
    page.context.__w = w;
    assert.equal(page.run('surfBlurPaints(__w)'), want, what);
  }
  page.context.__w = { CSS: { supports: () => true }, matchMedia: () => { throw new Error('x'); } };
  assert.equal(page.run('surfBlurPaints(__w)'), true, 'a failing media query keeps the blur');
});
