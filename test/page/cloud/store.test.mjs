import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';

function page({ storage = makeStorage(), bridge } = {}) {
  const globals = bridge === undefined ? {} : { Bridge: bridge };
  return loadPage({ scripts: ['settings'], files: ['page/cloud/store.js'], storage, globals });
}

test('store.get gives the stored text, or null when absent or when storage fails', () => {
  const storage = makeStorage({ 'zuvra.a': 'x', 'zuvra.e': '' });
  const p = page({ storage });
  assert.deepEqual(p.json('[store.get("zuvra.a"), store.get("zuvra.e"), store.get("zuvra.none")]'), ['x', '', null]);
  storage.failing = true;
  assert.equal(p.run('store.get("zuvra.a")'), null);
});

test('store.set writes, then marks progress as changed for any key', () => {
  let touched = 0;
  const storage = makeStorage();
  const p = page({ storage, bridge: { touch: () => { touched += 1; } } });
  p.run('store.set("zuvra.a", "1"); store.set("zuvrad.x", "2"); store.set("other", "3")');
  assert.deepEqual(storage.dump(), { 'zuvra.a': '1', 'zuvrad.x': '2', other: '3' });
  assert.equal(touched, 3);
  // A failing write is ignored and still counts as a change.
  storage.failing = true;
  storage.failOn = new Set(['setItem']);
  assert.equal(p.run('store.set("zuvra.b", "4")'), undefined);
  assert.equal(touched, 4);
  assert.equal(p.run('store.get("zuvra.a")'), '1');
});

test('store.set works without a Bridge, without touch, and when touch throws', () => {
  for (const bridge of [undefined, null, {}, { touch: 5 }, { touch() { throw new Error('offline'); } }]) {
    const storage = makeStorage();
    const p = page({ storage, bridge });
    assert.doesNotThrow(() => p.run('store.set("zuvra.k", "v")'), String(bridge));
    assert.equal(storage.getItem('zuvra.k'), 'v');
  }
});
