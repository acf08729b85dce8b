import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as acorn from 'acorn';
import { ROOT } from '../../lib/paths.mjs';

const FILES = JSON.parse(readFileSync(join(ROOT, 'page/versus/files.json'), 'utf8')).main;

// Assignments to the versus phase (vsCur.phase, vsCur['phase']) by the function they sit in.
function phaseWriters(node, fn, out) {
  if (!node || typeof node.type !== 'string') return out;
  let inFn = fn;
  if (node.type === 'FunctionDeclaration') inFn = node.id.name;
  if (node.type === 'VariableDeclarator' && node.id.type === 'Identifier' && node.init && /Function/.test(node.init.type)) inFn = node.id.name;
  const target = node.type === 'AssignmentExpression' ? node.left : node.type === 'UpdateExpression' ? node.argument : null;
  if (target && target.type === 'MemberExpression' && target.object.type === 'Identifier' && target.object.name === 'vsCur'
    && (target.computed ? target.property.value === 'phase' : target.property.name === 'phase')) out.push(inFn || 'top level');
  for (const [k, v] of Object.entries(node)) {
    if (k === 'type') continue;
    if (Array.isArray(v)) v.forEach((c) => phaseWriters(c, inFn, out));
    else if (v && typeof v === 'object' && typeof v.type === 'string') phaseWriters(v, inFn, out);
  }
  return out;
}

test('the versus phase changes in one place', () => {
  const writers = [];
  for (const f of FILES) {
    const tree = acorn.parse(readFileSync(join(ROOT, 'page/versus', f), 'utf8'), { ecmaVersion: 'latest', sourceType: 'script' });
    for (const w of phaseWriters(tree, null, [])) writers.push(`${f}: ${w}`);
  }
  assert.deepEqual(writers, ['vs-core.js: vsPhase']);
});
