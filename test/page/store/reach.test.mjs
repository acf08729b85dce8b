// Nothing on the page writes local storage past `store`, which reads every refusal; the one write
// whose refusal says nothing of the device is read by its caller.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { scanStorage, checkPageStorage } from '../../../tools/page-storage.mjs';

test('a write past store, or a dropped answer of a copy kept only when it fits, is found', () => {
  const cases = [
    // [source, findings]
    ["localStorage.setItem('zuvrad.a', '1');", ['local storage reached past store']],
    ["window.localStorage.removeItem('k');", ['local storage reached past store']],
    ["const ls = globalThis['localStorage']; ls.setItem('k', 'v');", ['local storage reached past store']],
    ["function f() { try { return localStorage; } catch (e) { return null; } }", ['local storage reached past store']],
    ["Storage.prototype.setItem.call(x, 'k', 'v');", ['the Storage interface used past store']],
    ["store.local.ifRoom('zuvrabak', text);", ['a store.local.ifRoom answer nothing reads']],
    ["f(), store.local.ifRoom('zuvrabak', text), g();", ['a store.local.ifRoom answer nothing reads']],
    // What is fine: the owner's own ways, a storage event's area compared, a local of that name,
    // an answer that is read.
    ["store.local.set('zuvrad.a', '1'); store.set('zuvra.b', '2'); store.whole(() => {});", []],
    ["addEventListener('storage', (e) => { if (e.storageArea !== localStorage) return; });", []],
    ["function f(localStorage) { localStorage.setItem('k', 'v'); }", []],
    ["const ok = store.local.ifRoom('zuvrabak', t); if (!store.local.ifRoom('k', t)) drop(); const r = () => store.local.ifRoom('k', t);", []],
    ["sessionStorage.setItem('k', 'v'); x.localStorage = 1;", []],
  ];
  for (const [text, want] of cases) {
    assert.deepEqual(scanStorage(text, 'case').map((f) => f.what), want, text);
  }
  assert.equal(scanStorage('\n\nlocalStorage.clear();', 'page/x.js')[0].where, 'page/x.js:3');
});

test('the page reaches local storage through store alone', () => {
  assert.deepEqual(checkPageStorage(), []);
});
