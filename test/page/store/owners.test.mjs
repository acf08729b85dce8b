// Shared things of the page have one owner: local storage is reached through `store`, and the
// tables one subsystem keeps are changed by its own code only (the others call its registration).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import * as acorn from 'acorn';
import { ROOT } from '../../lib/paths.mjs';

function pageFiles(dir = join(ROOT, 'page')) {
  const out = [];
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) out.push(...pageFiles(p));
    else if (e.name.endsWith('.js')) out.push(relative(ROOT, p));
  }
  return out.sort();
}

function walk(node, visit) {
  if (!node || typeof node.type !== 'string') return;
  visit(node);
  for (const v of Object.values(node)) {
    if (Array.isArray(v)) for (const c of v) walk(c, visit);
    else if (v && typeof v === 'object') walk(v, visit);
  }
}

// The identifier a write lands on: `x = …`, `x.y = …`, `x[k] += …`, `x.y.z++`.
function writtenName(target) {
  let t = target;
  while (t && t.type === 'MemberExpression') t = t.object;
  return t && t.type === 'Identifier' ? t.name : null;
}

function scan(file, onWrite, onRef) {
  const ast = acorn.parse(readFileSync(join(ROOT, file), 'utf8'), { ecmaVersion: 'latest', sourceType: 'script', locations: true });
  walk(ast, (n) => {
    if (n.type === 'AssignmentExpression') onWrite(writtenName(n.left), n);
    else if (n.type === 'UpdateExpression') onWrite(writtenName(n.argument), n);
    else if (n.type === 'UnaryExpression' && n.operator === 'delete') onWrite(writtenName(n.argument), n);
    else if (n.type === 'Identifier' && onRef) onRef(n.name, n);
  });
}

const FILES = pageFiles();

test('only the owner of a shared table writes it', () => {
  const OWNERS = {
    ACH_REWARDS: 'page/progress/ach.js',
    CANVAS_BG: 'page/board/geometry.js',
    TH: 'page/board/geometry.js',
    adminAll: 'page/progress/wallet.js',
    tourI: 'page/screens/tours/tours.js',
    tourScreen: 'page/screens/tours/tours.js',
  };
  const wrong = [];
  for (const file of FILES) {
    scan(file, (name, n) => {
      if (name && Object.hasOwn(OWNERS, name) && OWNERS[name] !== file) wrong.push(`${file}:${n.loc.start.line} writes ${name}`);
    });
  }
  assert.deepEqual(wrong, []);
});

test('local storage is reached through the store only', () => {
  // The modules whose own record is read and written directly, and one storage-event test.
  const DIRECT = new Set([
    'page/store/store.js',
    'page/audio/prefs.js',
    'page/progress/tabs.js',
  ]);
  const wrong = [];
  for (const file of FILES) {
    if (DIRECT.has(file)) continue;
    scan(file, () => {}, (name, n) => {
      if (name === 'localStorage') wrong.push(`${file}:${n.loc.start.line}`);
    });
  }
  assert.deepEqual(wrong, []);
});

test('the device\'s settings under the profile prefix are listed in one place', () => {
  // A list (or set) that names them: only the storage owner keeps one; the others ask it.
  const lists = [];
  for (const file of FILES) {
    const ast = acorn.parse(readFileSync(join(ROOT, file), 'utf8'), { ecmaVersion: 'latest', sourceType: 'script', locations: true });
    walk(ast, (n) => {
      if (n.type === 'ArrayExpression' && n.elements.some((e) => e && e.type === 'Literal' && e.value === 'zuvra.vib')) lists.push(`${file}:${n.loc.start.line}`);
    });
  }
  assert.equal(lists.length, 1, lists.join(', '));
  assert.match(lists[0], /^page\/store\/store\.js:/);
});
