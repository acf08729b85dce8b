// The page's guards by name: `typeof name === 'function'` (or any other typeof of a name that is
// not a local), and the helpers that call a function by its name through globalThis[name] behind
// the same test. A guard on a name that nothing declares is a call that silently does nothing,
// which is what a renamed or removed function leaves behind; the build refuses it, and so a plain
// call of such a name (subscibe(...), which throws only once it runs).
//
// The event channel's calls are what the build follows of who hears what, so they keep to the
// forms it can read: each names its event in a written-out text, and a subscriber subscribes at
// its file's top level, once, as the file runs.
import { analyze } from 'eslint-scope';
import globals from 'globals';
import { scanMembers, checkMembers, writtenNames, walk } from './page-members.mjs';

// Names the hosts give the page: the Android host object and the desktop shell's bridge.
export const HOST_GLOBALS = ['ZuvraNative', '__ZUVRA_DESK__'];

const KNOWN_GLOBALS = new Set([...Object.keys(globals.browser), ...Object.keys(globals.builtin), ...HOST_GLOBALS]);

const GLOBAL_OBJECTS = new Set(['window', 'globalThis']);
// The event channel's two functions; their first argument names an event.
const CHANNEL = new Set(['subscribe', 'emit']);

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

// A caller by name that also takes the function itself tells the two apart (typeof p === 'string').
function takesFunctions(fn) {
  const p = fn.params[0];
  let found = false;
  walk(fn.body, (n) => {
    if (n.type === 'BinaryExpression' && /^[!=]==?$/.test(n.operator) && n.left.type === 'UnaryExpression' && n.left.operator === 'typeof'
      && n.left.argument.type === 'Identifier' && n.left.argument.name === p.name && n.right.type === 'Literal' && n.right.value === 'string') found = true;
  });
  return found;
}

// An argument that can only be a text put together (`a${b}`, 'a' + b): no function.
const formedText = (n) => (n.type === 'TemplateLiteral' && n.expressions.length > 0) || (n.type === 'BinaryExpression' && n.operator === '+');

// An expression as a message names it: a name or a chain of fixed members, else an ellipsis.
function shortText(n) {
  if (n.type === 'Identifier') return n.name;
  if (n.type === 'MemberExpression' && !n.computed && n.property.type === 'Identifier') return `${shortText(n.object)}.${n.property.name}`;
  if (n.type === 'TemplateLiteral') return '`…`';
  return '…';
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
export function scanGuards(ast, label, { members = true, folder = null } = {}) {
  const operands = new Set();
  const callees = new Set();
  const channel = [];
  const out = { guards: [], globalNames: [], callers: [], dual: [], calls: [], computed: [], called: [], forms: [] };
  const topLevel = new Set(ast.body.filter((n) => n.type === 'ExpressionStatement').map((n) => n.expression));
  walk(ast, (n) => {
    if ((n.type === 'CallExpression' || n.type === 'NewExpression') && n.callee.type === 'Identifier') {
      callees.add(n.callee);
      if (n.type === 'CallExpression' && CHANNEL.has(n.callee.name)) channel.push(n);
    }
    if (n.type === 'UnaryExpression' && n.operator === 'typeof' && n.argument.type === 'Identifier') operands.add(n.argument);
    else if (n.type === 'AssignmentExpression') {
      const name = globalProperty(n.left);
      if (name) out.globalNames.push(name);
    } else if (n.type === 'CallExpression' && n.arguments[0]) {
      const callee = calleeName(n.callee);
      const a0 = n.arguments[0];
      const where = `${label}:${n.loc.start.line}`;
      if (!callee) return;
      const named = writtenNames(a0);
      if (named) for (const name of named) out.calls.push({ callee, name, where });
      else out.computed.push({ callee, where, text: `${callee}(${shortText(a0)})`, formed: formedText(a0) });
    }
  });
  for (const node of ast.body) {
    if (node.type === 'FunctionDeclaration' && callsByName(node)) {
      out.callers.push(node.id.name);
      if (takesFunctions(node)) out.dual.push(node.id.name);
    }
    if (node.type !== 'VariableDeclaration') continue;
    for (const d of node.declarations) {
      if (d.id.type !== 'Identifier' || !d.init) continue;
      if (isFunction(d.init) && callsByName(d.init)) {
        out.callers.push(d.id.name);
        if (takesFunctions(d.init)) out.dual.push(d.id.name);
      }
      if (d.init.type !== 'ObjectExpression') continue;
      for (const p of d.init.properties) {
        if (p.type === 'Property' && !p.computed && p.key.type === 'Identifier' && isFunction(p.value) && callsByName(p.value)) {
          out.callers.push(`${d.id.name}.${p.key.name}`);
        }
      }
    }
  }
  const scopes = analyze(ast, { ecmaVersion: 2025, sourceType: 'script' });
  const shared = new Set();
  for (const scope of scopes.scopes) {
    for (const ref of scope.references) {
      if (ref.resolved && ref.resolved.scope.type !== 'global') continue;
      shared.add(ref.identifier);
      const where = `${label}:${ref.identifier.loc.start.line}`;
      if (operands.has(ref.identifier)) out.guards.push({ name: ref.identifier.name, where });
      else if (callees.has(ref.identifier)) out.called.push({ name: ref.identifier.name, where, at: ref.identifier.start });
    }
  }
  for (const call of channel) {
    if (!shared.has(call.callee)) continue;
    const where = `${label}:${call.loc.start.line}`;
    const a0 = call.arguments[0];
    if (!a0 || a0.type !== 'Literal' || typeof a0.value !== 'string') {
      out.forms.push({ where, form: 'event', text: `${call.callee.name}(${a0 ? shortText(a0) : ''})` });
    } else if (call.callee.name === 'subscribe' && !topLevel.has(call)) out.forms.push({ where, form: 'subscribe', text: a0.value });
  }
  out.called.sort((a, b) => a.at - b.at);
  if (members) out.members = scanMembers(ast, scopes, label, folder);
  return out;
}

// Every guard of the page against its declared names (top-level declarations of all its scripts
// and the names it sets on the global object) and the known browser and host globals, and every
// member guard on the page's own objects against their members (page-members.mjs, over the scans
// that carry what it needs). Answers the number of guards checked and the ones that guard
// nothing, in source order: `unknown` names, `missing` members ({ where, object, member }), and
// the member guards checked apart; `undeclared`, the plain calls of a name nothing declares;
// `forms`, the channel's calls and calls by name the build cannot follow ({ where, form, text });
// with them what the member check found of the event channel (`events`: unknown, unsent, unheard
// names; `hearers`: folders its table and its subscribers disagree on), of the play modes' fields
// (`fields`) and the forms it cannot follow (`memberForms`).
export function checkGuards(scans, declared) {
  const names = new Set(declared);
  const callers = new Set();
  const dual = new Set();
  for (const s of scans) {
    s.globalNames.forEach((n) => names.add(n));
    s.callers.forEach((n) => callers.add(n));
    (s.dual || []).forEach((n) => dual.add(n));
  }
  // Of a caller that also takes the function itself, only an argument that can be no function
  // names by an expression.
  const byExpression = (c) => callers.has(c.callee) && (!dual.has(c.callee) || c.formed);
  const known = (n) => names.has(n) || KNOWN_GLOBALS.has(n);
  const guards = scans.flatMap((s) => [...s.guards, ...s.calls.filter((c) => callers.has(c.callee))]);
  const forms = scans.flatMap((s) => [...s.forms, ...s.computed.filter(byExpression).map((c) => ({ where: c.where, form: 'byName', text: c.text }))]);
  const withMembers = scans.filter((s) => s.members);
  const members = withMembers.length ? checkMembers(withMembers.map((s) => s.members))
    : { checked: 0, missing: [], uncalled: [], events: null, fields: [], forms: [] };
  return {
    checked: guards.length + members.checked, unknown: guards.filter((g) => !known(g.name)), missing: members.missing, uncalled: members.uncalled, members: members.checked,
    undeclared: scans.flatMap((s) => s.called.filter((c) => !known(c.name))), forms,
    events: members.events, fields: members.fields, memberForms: members.forms,
  };
}
