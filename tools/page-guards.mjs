// The page's guards by name: `typeof name === 'function'` (or any other typeof of a name that is
// not a local), and the helpers that call a function by its name through globalThis[name] behind
// the same test. A guard on a name that nothing declares is a call that silently does nothing,
// which is what a renamed or removed function leaves behind; the build refuses it.
import { analyze } from 'eslint-scope';
import globals from 'globals';
import { scanMembers, checkMembers } from './page-members.mjs';

// Names the hosts give the page: the Android host object and the desktop shell's bridge.
const HOST_GLOBALS = ['ZuvraNative', '__ZUVRA_DESK__'];

const KNOWN_GLOBALS = new Set([...Object.keys(globals.browser), ...Object.keys(globals.builtin), ...HOST_GLOBALS]);

const GLOBAL_OBJECTS = new Set(['window', 'globalThis']);

function walk(node, visit) {
  if (!node || typeof node.type !== 'string') return;
  visit(node);
  for (const key of Object.keys(node)) {
    const v = node[key];
    if (Array.isArray(v)) v.forEach((c) => walk(c, visit));
    else if (v && typeof v.type === 'string') walk(v, visit);
  }
}

// window.name / globalThis.name, or the same with a string key: the name, else null.
function globalProperty(node) {
  if (node.type !== 'MemberExpression' || node.object.type !== 'Identifier' || !GLOBAL_OBJECTS.has(node.object.name)) return null;
  if (!node.computed && node.property.type === 'Identifier') return node.property.name;
  if (node.computed && node.property.type === 'Literal' && typeof node.property.value === 'string') return node.property.value;
  return null;
}

// A function that looks up its first parameter on the global object calls by name.
function callsByName(fn) {
  const p = fn.params[0];
  if (!p || p.type !== 'Identifier') return false;
  let found = false;
  walk(fn.body, (n) => {
    if (n.type === 'MemberExpression' && n.computed && n.object.type === 'Identifier' && GLOBAL_OBJECTS.has(n.object.name)
      && n.property.type === 'Identifier' && n.property.name === p.name) found = true;
  });
  return found;
}

const isFunction = (n) => n && (n.type === 'FunctionExpression' || n.type === 'ArrowFunctionExpression');

// `name` or `object.method`, the way a call names its callee; null for anything else.
function calleeName(c) {
  if (c.type === 'Identifier') return c.name;
  if (c.type === 'MemberExpression' && !c.computed && c.object.type === 'Identifier' && c.property.type === 'Identifier') {
    return `${c.object.name}.${c.property.name}`;
  }
  return null;
}

// What one script file contributes: its guards on names that are not its locals, the names it
// hangs on the global object, its call-by-name helpers and its calls of such helpers with a
// written-out name, and (unless `members` is false) what the member check needs of it. `ast`
// comes from acorn with locations and ranges.
export function scanGuards(ast, label, { members = true } = {}) {
  const operands = new Set();
  const out = { guards: [], globalNames: [], callers: [], calls: [] };
  walk(ast, (n) => {
    if (n.type === 'UnaryExpression' && n.operator === 'typeof' && n.argument.type === 'Identifier') operands.add(n.argument);
    else if (n.type === 'AssignmentExpression') {
      const name = globalProperty(n.left);
      if (name) out.globalNames.push(name);
    } else if (n.type === 'CallExpression' && n.arguments[0] && n.arguments[0].type === 'Literal' && typeof n.arguments[0].value === 'string') {
      const callee = calleeName(n.callee);
      if (callee) out.calls.push({ callee, name: n.arguments[0].value, where: `${label}:${n.loc.start.line}` });
    }
  });
  for (const node of ast.body) {
    if (node.type === 'FunctionDeclaration' && callsByName(node)) out.callers.push(node.id.name);
    if (node.type !== 'VariableDeclaration') continue;
    for (const d of node.declarations) {
      if (d.id.type !== 'Identifier' || !d.init) continue;
      if (isFunction(d.init) && callsByName(d.init)) out.callers.push(d.id.name);
      if (d.init.type !== 'ObjectExpression') continue;
      for (const p of d.init.properties) {
        if (p.type === 'Property' && !p.computed && p.key.type === 'Identifier' && isFunction(p.value) && callsByName(p.value)) {
          out.callers.push(`${d.id.name}.${p.key.name}`);
        }
      }
    }
  }
  const scopes = analyze(ast, { ecmaVersion: 2025, sourceType: 'script' });
  for (const scope of scopes.scopes) {
    for (const ref of scope.references) {
      if (!operands.has(ref.identifier)) continue;
      if (ref.resolved && ref.resolved.scope.type !== 'global') continue;
      out.guards.push({ name: ref.identifier.name, where: `${label}:${ref.identifier.loc.start.line}` });
    }
  }
  if (members) out.members = scanMembers(ast, scopes, label);
  return out;
}

// Every guard of the page against its declared names (top-level declarations of all its scripts
// and the names it sets on the global object) and the known browser and host globals, and every
// member guard on the page's own objects against their members (page-members.mjs, over the scans
// that carry what it needs). Answers the number of guards checked and the ones that guard
// nothing, in source order: `unknown` names, `missing` members ({ where, object, member }), and
// the member guards checked apart; with them what the member check found of the event channel's
// names (`events`: unknown, unsent, unheard) and of the play modes' fields (`fields`).
export function checkGuards(scans, declared) {
  const names = new Set(declared);
  const callers = new Set();
  for (const s of scans) {
    s.globalNames.forEach((n) => names.add(n));
    s.callers.forEach((n) => callers.add(n));
  }
  const known = (n) => names.has(n) || KNOWN_GLOBALS.has(n);
  const guards = scans.flatMap((s) => [...s.guards, ...s.calls.filter((c) => callers.has(c.callee))]);
  const withMembers = scans.filter((s) => s.members);
  const members = withMembers.length ? checkMembers(withMembers.map((s) => s.members)) : { checked: 0, missing: [], events: null, fields: [] };
  return {
    checked: guards.length + members.checked, unknown: guards.filter((g) => !known(g.name)), missing: members.missing, members: members.checked,
    events: members.events, fields: members.fields,
  };
}
