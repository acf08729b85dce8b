import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage } from '../../lib/page-vm.mjs';

// callOut runs another's code and carries on past its failure, which it reports as an error.
test('callOut answers what the call answers, reports a throw as an error and carries on', () => {
  const errors = [];
  const warnings = [];
  const console = { error: (...a) => errors.push(a.map(String).join(' ')), warn: (...a) => warnings.push(a), log() {} };
  const p = loadPage({ scripts: ['settings'], globals: { console } });
  p.run(`function twice(n) { return n * 2; }
    function broken() { throw new Error('painter broke'); }`);
  const cases = [
    // [the call, what it answers, the error reported]
    ["callOut(twice, 4)", 8, null],
    ["callOut('twice', 5)", 10, null],
    ["callOut((a, b) => a + b, 'x', 'y')", 'xy', null],
    ["callOut('noSuchFunction', 1)", undefined, null],
    ["callOut(undefined)", undefined, null],
    ["callOut(broken)", undefined, /^broken failed: Error: painter broke$/],
    ["callOut('broken')", undefined, /^broken failed: Error: painter broke$/],
    ["callOut(() => { throw new TypeError('no'); })", undefined, /^a call failed: TypeError: no$/],
  ];
  for (const [code, want, error] of cases) {
    errors.length = 0;
    assert.equal(p.run(code), want, code);
    if (error) assert.match(errors.join('\n'), error, code);
    else assert.deepEqual(errors, [], code);
  }
  assert.deepEqual(warnings, []);
});
