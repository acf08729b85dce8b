#!/usr/bin/env node
// How the page meets a failure of code that is not its own, counted from the syntax trees of its
// scripts in the order page/build.json loads them (make structure prints these figures):
//
//   node tools/page-failures.mjs [--json] [--list] [--page DIR]
//
// - guards by name: `typeof name` of a name that is not a local. One cannot fail in the page as
//   built when it names a function declaration of its own folder (in its own script element or
//   an earlier one: a script's function declarations all exist before any of its code runs) or
//   of an earlier script element; and one on any other name an earlier script element declares
//   tests only its value;
// - empty catches: a catch clause without a statement (a comment is none);
// - safe-call wrappers: functions that call what their first parameter names (the function, or
//   the global of that name) inside a try whose catch does not throw, by how the catch reports
//   the failure (an error, a warning or nothing), with the number of calls of each.
import { readFileSync, existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as acorn from 'acorn';
import { analyze } from 'eslint-scope';
import { walk } from './page-members.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const SCRIPT_KEYS = ['i18n', 'engine', 'dda', 'trophies', 'audio', 'main'];
const GLOBAL_OBJECTS = new Set(['window', 'globalThis', 'self']);

// Every script file in load order: { path, folder (of its files.json), element (its script's
// place) }.
function loadOrder(pageDir) {
  const order = JSON.parse(readFileSync(join(pageDir, 'build.json'), 'utf8'));
  const out = [];
  SCRIPT_KEYS.forEach((key, element) => {
    for (const folder of order.scripts[key] || []) {
      const list = join(pageDir, folder, 'files.json');
      if (!existsSync(list)) continue;
      for (const name of JSON.parse(readFileSync(list, 'utf8'))[key] || []) out.push({ path: `${folder}/${name}`, folder, element });
    }
  });
  return out;
}

const isFn = (n) => n && /^(FunctionDeclaration|FunctionExpression|ArrowFunctionExpression)$/.test(n.type);

// The names under which fn holds what its first parameter names: the parameter, and locals set
// from the global of that name (const f = globalThis[name]).
function firstParamNames(fn) {
  const p = fn.params[0];
  if (!p || p.type !== 'Identifier') return null;
  const names = new Set([p.name]);
  walk(fn.body, (n) => {
    if (n.type === 'VariableDeclarator' && n.id.type === 'Identifier' && n.init && n.init.type === 'MemberExpression' && n.init.computed
      && n.init.object.type === 'Identifier' && GLOBAL_OBJECTS.has(n.init.object.name) && n.init.property.type === 'Identifier' && n.init.property.name === p.name) {
      names.add(n.id.name);
    }
  });
  return { param: p.name, names };
}

// Does the block hand on to what the first parameter names: a call of it as a statement of its
// own or as what it returns (f(...); return f(...); return globalThis[name](...))?
function handsOn(block, held) {
  let found = false;
  walk(block, (n, parent) => {
    if (n.type !== 'CallExpression' || !parent || (parent.type !== 'ReturnStatement' && parent.type !== 'ExpressionStatement' && parent.type !== 'ArrowFunctionExpression')) return;
    const c = n.callee;
    if (c.type === 'Identifier' && held.names.has(c.name)) found = true;
    if (c.type === 'MemberExpression' && c.computed && c.object.type === 'Identifier' && GLOBAL_OBJECTS.has(c.object.name)
      && c.property.type === 'Identifier' && c.property.name === held.param) found = true;
  });
  return found;
}

// How a wrapper's catch reports what it caught: 'error', 'warning', 'nothing'; null when fn has no
// try that hands on to what its first parameter names and goes on after a failure.
function wrapperReport(fn) {
  const held = firstParamNames(fn);
  if (!held) return null;
  let how = null;
  // Its own tries, not those of the functions it makes.
  const tries = [];
  const own = (n) => {
    if (!n || typeof n.type !== 'string' || isFn(n)) return;
    if (n.type === 'TryStatement') tries.push(n);
    for (const v of Object.values(n)) {
      if (Array.isArray(v)) v.forEach(own);
      else if (v && typeof v.type === 'string' && v !== n.loc) own(v);
    }
  };
  own(fn.body.type === 'BlockStatement' ? { type: 'Block', body: fn.body.body } : fn.body);
  for (const n of tries) {
    if (!n.handler || !handsOn(n.block, held)) continue;
    let throws = false;
    let said = 'nothing';
    walk(n.handler.body, (m) => {
      if (m.type === 'ThrowStatement') throws = true;
      if (m.type === 'CallExpression' && m.callee.type === 'MemberExpression' && !m.callee.computed && m.callee.object.type === 'Identifier'
        && m.callee.object.name === 'console') {
        if (m.callee.property.name === 'error') said = 'error';
        else if (said === 'nothing' && /^(warn|log|info|debug)$/.test(m.callee.property.name)) said = 'warning';
      }
    });
    if (!throws) how = said;
  }
  return how;
}

export function failureFigures(pageDir = join(ROOT, 'page')) {
  const files = loadOrder(pageDir).map((f) => {
    const text = readFileSync(join(pageDir, f.path), 'utf8').replace(/\r\n?/g, '\n');
    const ast = acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'script', locations: true, ranges: true });
    return { ...f, ast, manager: analyze(ast, { ecmaVersion: 2025, sourceType: 'script' }) };
  });
  // The page's top-level names: where each is declared and whether as a function.
  const owners = new Map();
  for (const f of files) {
    for (const node of f.ast.body) {
      const add = (name, fn) => { if (!owners.has(name)) owners.set(name, { file: f, fn }); };
      if (node.type === 'FunctionDeclaration') add(node.id.name, true);
      else if (node.type === 'ClassDeclaration') add(node.id.name, false);
      else if (node.type === 'VariableDeclaration') {
        for (const d of node.declarations) if (d.id.type === 'Identifier') add(d.id.name, false);
      }
    }
  }
  const guards = { total: 0, page: 0, cannotFail: [], earlier: [] };
  const emptyCatches = [];
  const wrappers = [];
  const wrapperNames = new Map();
  for (const f of files) {
    const operands = new Set();
    walk(f.ast, (n) => {
      if (n.type === 'UnaryExpression' && n.operator === 'typeof' && n.argument.type === 'Identifier') operands.add(n.argument);
      if (n.type === 'CatchClause' && !n.body.body.length) emptyCatches.push(`${f.path}:${n.loc.start.line}`);
    });
    for (const scope of f.manager.scopes) {
      for (const ref of scope.references) {
        if (!operands.has(ref.identifier) || (ref.resolved && ref.resolved.scope.type !== 'global')) continue;
        guards.total++;
        const o = owners.get(ref.identifier.name);
        if (!o) continue;
        guards.page++;
        const earlier = o.file.element < f.element;
        const at = `${f.path}:${ref.identifier.loc.start.line}: ${ref.identifier.name}`;
        if (o.fn && (earlier || (o.file.folder === f.folder && o.file.element === f.element))) guards.cannotFail.push(at);
        else if (earlier) guards.earlier.push(at);
      }
    }
    // Top-level functions and the methods of top-level object literals.
    for (const node of f.ast.body) {
      const found = [];
      if (node.type === 'FunctionDeclaration') found.push([node.id.name, node]);
      if (node.type === 'VariableDeclaration') {
        for (const d of node.declarations) {
          if (d.id.type !== 'Identifier' || !d.init) continue;
          if (isFn(d.init)) found.push([d.id.name, d.init]);
          if (d.init.type === 'ObjectExpression') {
            for (const p of d.init.properties) {
              if (p.type === 'Property' && !p.computed && p.key.type === 'Identifier' && isFn(p.value)) found.push([`${d.id.name}.${p.key.name}`, p.value]);
            }
          }
        }
      }
      for (const [name, fn] of found) {
        const report = wrapperReport(fn);
        if (!report) continue;
        const w = { name, where: `${f.path}:${fn.loc.start.line}`, reports: report, calls: 0 };
        wrappers.push(w);
        wrapperNames.set(name, w);
      }
    }
  }
  const calleeName = (c) => (c.type === 'Identifier' ? c.name
    : c.type === 'MemberExpression' && !c.computed && c.object.type === 'Identifier' ? `${c.object.name}.${c.property.name}` : null);
  for (const f of files) walk(f.ast, (n) => { if (n.type === 'CallExpression' && wrapperNames.has(calleeName(n.callee))) wrapperNames.get(calleeName(n.callee)).calls++; });
  return {
    guards: { total: guards.total, page: guards.page, cannotFail: guards.cannotFail.length, earlier: guards.earlier.length, list: guards.cannotFail, earlierList: guards.earlier },
    emptyCatches: { total: emptyCatches.length, list: emptyCatches },
    wrappers,
  };
}

export function failureReport(s, { list = false } = {}) {
  const lines = [
    `guards by name: ${s.guards.total}, ${s.guards.page} on the page's own names: ${s.guards.cannotFail} on a function of the same folder or of an earlier script, which cannot fail, and ${s.guards.earlier} on another name of an earlier script`,
    `empty catches: ${s.emptyCatches.total}`,
    `safe-call wrappers: ${s.wrappers.length} (${s.wrappers.reduce((a, w) => a + w.calls, 0)} calls)${s.wrappers.length ? ':' : ''}`,
    ...s.wrappers.map((w) => `  ${w.name} [${w.where}], reports ${w.reports}, ${w.calls} call${w.calls === 1 ? '' : 's'}`),
  ];
  if (list) {
    lines.push('guards that cannot fail:', ...s.guards.list.map((g) => `  ${g}`));
    lines.push('guards on another name of an earlier script:', ...s.guards.earlierList.map((g) => `  ${g}`));
    lines.push('empty catches:', ...s.emptyCatches.list.map((g) => `  ${g}`));
  }
  return lines.join('\n');
}

function main(argv) {
  let pageDir = join(ROOT, 'page');
  let json = false;
  let list = false;
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--json') json = true;
    else if (argv[i] === '--list') list = true;
    else if (argv[i] === '--page' && i + 1 < argv.length) pageDir = resolve(argv[++i]);
    else {
      console.error(`page-failures: unknown argument ${argv[i]}`);
      process.exit(2);
    }
  }
  const s = failureFigures(pageDir);
  console.log(json ? JSON.stringify(s, null, 1) : failureReport(s, { list }));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main(process.argv.slice(2));
