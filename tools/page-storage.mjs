// Who reaches local storage. The page's one way there is `store` (page/store/store.js), which
// reads the answer of every write itself: a refusal turns `store.refused` true and tells the player
// once a visit. A write made past it (localStorage.setItem, a Storage method borrowed from the
// prototype) has a refusal nothing reads; so has `store.local.ifRoom`, the one write that says
// nothing of the device, when its caller drops the answer. scanStorage names both.
//
//   node tools/page-storage.mjs     # the page's sources, one line a finding; status 1 with any
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as acorn from 'acorn';
import { analyze } from 'eslint-scope';
import { walk } from './page-members.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const STORE_OWNER = 'page/store/store.js';

const GLOBAL_OBJECTS = new Set(['window', 'globalThis', 'self']);
// Comparing a storage object with it (a storage event's area) reads nothing and writes nothing.
const SAME = new Set(['===', '!==', '==', '!=']);

const propName = (m) => (!m.computed && m.property.type === 'Identifier' ? m.property.name
  : m.computed && m.property.type === 'Literal' ? String(m.property.value) : null);

// `a.b.c` of a member chain of plain names, else null.
function chain(n) {
  if (n.type === 'Identifier') return n.name;
  if (n.type !== 'MemberExpression') return null;
  const o = chain(n.object);
  const p = propName(n);
  return o && p ? `${o}.${p}` : null;
}

// The findings of one script's text: [{ where, what }].
export function scanStorage(text, label) {
  const ast = acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'script', locations: true, ranges: true });
  const out = [];
  const at = (n, what) => out.push({ where: `${label}:${n.loc.start.line}`, what });
  const parents = new Map();
  walk(ast, (n, parent) => parents.set(n, parent));
  const compared = (n) => {
    const p = parents.get(n);
    return !!p && p.type === 'BinaryExpression' && SAME.has(p.operator);
  };
  // Names of the page's global scope that no declaration of this file shadows.
  const globalRefs = new Set();
  for (const scope of analyze(ast, { ecmaVersion: 2025, sourceType: 'script' }).scopes) {
    for (const ref of scope.references) {
      if (!ref.resolved || ref.resolved.scope.type === 'global') globalRefs.add(ref.identifier);
    }
  }
  walk(ast, (n, parent) => {
    if (n.type === 'Identifier' && globalRefs.has(n)) {
      if (n.name === 'localStorage' && !compared(n)) at(n, 'local storage reached past store');
      if (n.name === 'Storage') at(n, 'the Storage interface used past store');
    } else if (n.type === 'MemberExpression' && n.object.type === 'Identifier' && GLOBAL_OBJECTS.has(n.object.name)
      && propName(n) === 'localStorage' && !compared(n)) {
      at(n, 'local storage reached past store');
    } else if (n.type === 'CallExpression' && chain(n.callee) === 'store.local.ifRoom'
      && (parent.type === 'ExpressionStatement' || (parent.type === 'SequenceExpression' && parent.expressions.at(-1) !== n))) {
      at(n, 'a store.local.ifRoom answer nothing reads');
    }
  });
  return out;
}

function pageFiles(dir) {
  const out = [];
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) out.push(...pageFiles(p));
    else if (e.name.endsWith('.js')) out.push(p);
  }
  return out.sort();
}

// Every page script but the owner's.
export function checkPageStorage(root = ROOT) {
  const found = [];
  for (const file of pageFiles(join(root, 'page'))) {
    const label = relative(root, file);
    if (label === STORE_OWNER) continue;
    found.push(...scanStorage(readFileSync(file, 'utf8'), label));
  }
  return found;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const found = checkPageStorage();
  for (const f of found) console.log(`${f.where}: ${f.what}`);
  process.exit(found.length ? 1 : 0);
}
