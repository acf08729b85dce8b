#!/usr/bin/env node
// Figures of the page's structure, read from the syntax trees of its scripts (every .js file a
// files.json lists), to see where shared state is written and which folders lean on which:
//
//   node tools/page-structure.mjs [--json] [--page DIR]      (make structure)
//
// - writers of the round `G`, the progression record `tro` and the statistics `life`: assignments
//   and updates of the name or of a member chain rooted at it (destructuring targets and delete
//   included), and calls of a mutating method on such a chain (tro.unlocked.push(...),
//   Object.assign(G.x, ...)); a local copy (const g = G; g.score = 1) is not followed;
// - where the element #score is written: $('score') or getElementById('score') whose element is
//   changed, or a call of a page helper that changes the element its first argument names;
// - comparisons of `MODE`: MODE itself, a function that returns it (bdMode()) or a local set from
//   either, on one side of ==, ===, != or !==, a switch over it (one per case) or an includes(...);
// - what page/board uses of match, progress, puzzles, versus and the tours: plain names, and for
//   an object the members it reaches (Puz.snap, also through mSend(Puz, 'snap')); the round's
//   readable state is listed apart;
// - page files over 750 lines;
// - dependencies between the page's folders, each folder with a files.json of its own (a file
//   uses a name declared in another folder: a call, a read or a typeof test, wherever it runs), the
//   cycles they form (strongly connected sets of folders), and, with the folders' order of
//   page/build.json ("layers", bottom first), every use of a name of a folder that is not below
//   the user's, and the ones of those the order allows ("upward").
import { readFileSync, readdirSync, existsSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as acorn from 'acorn';
import { analyze } from 'eslint-scope';
import { scanGuards } from './page-guards.mjs';
import { walk } from './page-members.mjs';
import { topLevelNames } from './build-page.mjs';
import { failureFigures, failureReport } from './page-failures.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');

export const LONG_FILE = 750;
// What the board may read of the round: what it draws, and whether the round refused the turn it
// reported. (The play mode reaches it as the record of the board laid out, not as MODE.)
export const ROUND_READS = ['G', 'state', 'busy', 'best', 'roundRefusedTurn'];
// Folders under page/ whose names the board should not use.
export const BOARD_OUTSIDE = ['match', 'progress', 'puzzles', 'versus', 'screens/tours'];
const WATCHED = ['G', 'tro', 'life'];
const MUTATORS = new Set(['push', 'pop', 'shift', 'unshift', 'splice', 'sort', 'reverse', 'fill', 'copyWithin', 'add', 'delete', 'clear', 'set']);
const ELEMENT_CHANGES = /^(add|remove|toggle|replace|setAttribute|removeAttribute|toggleAttribute|append|prepend|replaceChildren|replaceWith|insertAdjacentHTML|insertAdjacentText|appendChild|removeChild|setProperty|removeProperty)$/;
const COMPARE = new Set(['==', '===', '!=', '!==']);
const TEXT_FILES = /\.(js|css|html|json)$/;

function filesUnder(dir, keep) {
  const out = [];
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) out.push(...filesUnder(p, keep));
    else if (keep(e.name)) out.push(p);
  }
  return out.sort();
}

const slash = (p) => p.split('\\').join('/');

// Every script a files.json lists: { path (inside the page folder), folder (its top-level
// folder), sub (the folder of its files.json) }.
function pageScripts(pageDir) {
  const out = [];
  for (const list of filesUnder(pageDir, (n) => n === 'files.json')) {
    const sub = slash(relative(pageDir, dirname(list)));
    for (const names of Object.values(JSON.parse(readFileSync(list, 'utf8')))) {
      if (!Array.isArray(names)) continue;
      for (const name of names) if (name.endsWith('.js')) out.push({ path: `${sub}/${name}`, folder: sub.split('/')[0], sub });
    }
  }
  return out;
}

const isFn = (n) => n && /^(FunctionDeclaration|FunctionExpression|ArrowFunctionExpression)$/.test(n.type);
const stringArg = (call, i = 0) => {
  const a = call.arguments[i];
  return a && a.type === 'Literal' && typeof a.value === 'string' ? a.value : null;
};

// The identifier a member chain starts from (G in G.rings[0].x), or null.
function rootOf(node) {
  let n = node;
  while (n && (n.type === 'MemberExpression' || n.type === 'ChainExpression')) n = n.type === 'ChainExpression' ? n.expression : n.object;
  return n && n.type === 'Identifier' ? n : null;
}

// Identifiers and member chains an assignment target writes.
function patternTargets(p, out = []) {
  if (!p) return out;
  if (p.type === 'Identifier' || p.type === 'MemberExpression') out.push(p);
  else if (p.type === 'ObjectPattern') p.properties.forEach((q) => patternTargets(q.type === 'RestElement' ? q.argument : q.value, out));
  else if (p.type === 'ArrayPattern') p.elements.forEach((e) => patternTargets(e, out));
  else if (p.type === 'RestElement') patternTargets(p.argument, out);
  else if (p.type === 'AssignmentPattern') patternTargets(p.left, out);
  return out;
}

// Is `inner` the start of the member chain `outer` (el.style in el.style.color)?
function chainStarts(outer, inner) {
  for (let n = outer; n; n = n.type === 'MemberExpression' ? n.object : null) if (n === inner) return true;
  return false;
}

// $('id') or document.getElementById('id').
function isElementLookup(n) {
  if (!n || n.type !== 'CallExpression' || !n.arguments.length) return false;
  const c = n.callee;
  return (c.type === 'Identifier' && c.name === '$')
    || (c.type === 'MemberExpression' && !c.computed && c.property.type === 'Identifier' && c.property.name === 'getElementById');
}

// The body of the innermost function around each node.
function enclosingBodies(ast) {
  const out = new Map();
  const stack = [ast];
  const visit = (node) => {
    if (!node || typeof node.type !== 'string') return;
    out.set(node, stack[stack.length - 1]);
    const fn = isFn(node);
    if (fn) stack.push(node.body);
    for (const key of Object.keys(node)) {
      const v = node[key];
      if (Array.isArray(v)) v.forEach(visit);
      else if (v && typeof v.type === 'string') visit(v);
    }
    if (fn) stack.pop();
  };
  visit(ast);
  return out;
}

const useAt = (uses, name, line) => {
  if (!uses.has(name) || line < uses.get(name)) uses.set(name, line);
};

// One script parsed, with its scopes: which identifiers are the shared global names.
function parseFile(text, path) {
  const ast = acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'script', locations: true, ranges: true });
  const manager = analyze(ast, { ecmaVersion: 2025, sourceType: 'script' });
  const refOf = new Map();
  const uses = new Map(); // global name → the first line that uses it
  for (const scope of manager.scopes) {
    for (const ref of scope.references) {
      refOf.set(ref.identifier, ref);
      if (!ref.resolved || ref.resolved.scope.type === 'global') useAt(uses, ref.identifier.name, ref.identifier.loc.start.line);
    }
  }
  const isGlobal = (id) => {
    const ref = refOf.get(id);
    return !!ref && (!ref.resolved || ref.resolved.scope.type === 'global');
  };
  const topFns = [];
  for (const node of ast.body) {
    if (node.type === 'FunctionDeclaration') topFns.push([node.id.name, node]);
    if (node.type === 'VariableDeclaration') {
      for (const d of node.declarations) if (d.id.type === 'Identifier' && isFn(d.init)) topFns.push([d.id.name, d.init]);
    }
  }
  const guards = scanGuards(ast, path, { members: false });
  return { path, ast, manager, isGlobal, uses, topFns, guards, declares: [...topLevelNames(ast), ...guards.globalNames], bodies: enclosingBodies(ast) };
}

const returnsOf = (fn) => {
  if (fn.body.type !== 'BlockStatement') return [fn.body];
  const out = [];
  walk(fn.body, (n) => { if (n.type === 'ReturnStatement' && n.argument) out.push(n.argument); });
  return out;
};

// The global name an expression stands for: the name itself, a branch of ?: or && / || that is
// it, or a call of a reader (a function without parameters that returns it); else null.
function globalValue(n, file, readers, locals) {
  if (!n) return null;
  if (n.type === 'Identifier') return (file.isGlobal(n) ? n.name : null) || locals.get(n) || null;
  if (n.type === 'ConditionalExpression') return globalValue(n.consequent, file, readers, locals) || globalValue(n.alternate, file, readers, locals);
  if (n.type === 'LogicalExpression') return globalValue(n.left, file, readers, locals) || globalValue(n.right, file, readers, locals);
  if (n.type === 'CallExpression' && n.callee.type === 'Identifier' && !n.arguments.length && file.isGlobal(n.callee)) return readers.get(n.callee.name) || null;
  return null;
}

// Page-wide helpers, found before the figures: readers (bdMode → MODE, bdPuz → Puz), calls of a
// member by name (mSend(obj, name): its object and member parameters), and element writers
// (mText(id, text) changes the element id names).
function pageHelpers(files) {
  const readers = new Map();
  for (let again = true; again;) {
    again = false;
    for (const f of files) {
      for (const [name, fn] of f.topFns) {
        if (readers.has(name) || fn.params.length) continue;
        const g = returnsOf(fn).map((r) => globalValue(r, f, readers, new Map())).find(Boolean);
        if (g) {
          readers.set(name, g);
          again = true;
        }
      }
    }
  }
  const memberCallers = new Map();
  const elementWriters = new Set();
  for (const f of files) {
    for (const [name, fn] of f.topFns) {
      const [p0, p1] = fn.params;
      if (p0 && p1 && p0.type === 'Identifier' && p1.type === 'Identifier') {
        walk(fn.body, (n) => {
          if (n.type === 'MemberExpression' && n.computed && n.object.type === 'Identifier' && n.object.name === p0.name
            && n.property.type === 'Identifier' && n.property.name === p1.name) memberCallers.set(name, [0, 1]);
        });
      }
      if (!p0 || p0.type !== 'Identifier') continue;
      walk(fn.body, (n, parent) => {
        if (!isElementLookup(n) || n.arguments[0].type !== 'Identifier' || n.arguments[0].name !== p0.name) return;
        if (elementChanged(n, parent, f)) elementWriters.add(name);
      });
    }
  }
  return { readers, memberCallers, elementWriters };
}

// Is the element a lookup gives changed: a member of it written, or changed by a method, directly
// or through the local it is kept in?
function elementChanged(lookup, parent, file) {
  const body = file.bodies.get(lookup) || file.ast;
  const memberChanged = (member) => {
    let changed = false;
    walk(body, (n) => {
      if (changed) return;
      if (n.type === 'AssignmentExpression' && chainStarts(n.left, member)) changed = true;
      else if (n.type === 'UpdateExpression' && chainStarts(n.argument, member)) changed = true;
      else if (n.type === 'CallExpression' && n.callee.type === 'MemberExpression' && !n.callee.computed
        && chainStarts(n.callee, member) && ELEMENT_CHANGES.test(n.callee.property.name)) changed = true;
    });
    return changed;
  };
  if (parent && parent.type === 'MemberExpression' && parent.object === lookup) return memberChanged(parent);
  if (!parent || parent.type !== 'VariableDeclarator' || parent.id.type !== 'Identifier') return false;
  const v = file.manager.getDeclaredVariables(parent)[0];
  if (!v) return false;
  let changed = false;
  walk(body, (n, p) => {
    if (!changed && n.type === 'MemberExpression' && n.object.type === 'Identifier' && v.references.some((r) => r.identifier === n.object)) {
      changed = memberChanged(n);
    }
  });
  return changed;
}

// The figures of one file.
function fileFigures(file, helpers) {
  const { readers, memberCallers, elementWriters } = helpers;
  const writes = {};
  const noteWrite = (target, line) => {
    const id = rootOf(target);
    if (!id || !file.isGlobal(id) || !WATCHED.includes(id.name)) return;
    (writes[id.name] ||= []).push(line);
  };
  const locals = new Map(); // identifier → the global it holds, for locals set from one
  const value = (n) => globalValue(n, file, readers, locals);
  const isMode = (n) => value(n) === 'MODE';
  const modeCompares = [];
  const members = new Map(); // "Obj.member" → first line
  let scoreWritten = false;
  walk(file.ast, (n, parent) => {
    const line = n.loc.start.line;
    if (n.type === 'VariableDeclarator' && n.id.type === 'Identifier' && n.init) {
      const g = value(n.init);
      const v = g && file.manager.getDeclaredVariables(n)[0];
      if (v) v.references.forEach((r) => { if (r.identifier !== n.id) locals.set(r.identifier, g); });
    }
    if (n.type === 'AssignmentExpression') patternTargets(n.left).forEach((t) => noteWrite(t, line));
    else if (n.type === 'UpdateExpression') noteWrite(n.argument, line);
    else if (n.type === 'UnaryExpression' && n.operator === 'delete') noteWrite(n.argument, line);
    else if ((n.type === 'ForInStatement' || n.type === 'ForOfStatement') && n.left.type !== 'VariableDeclaration') patternTargets(n.left).forEach((t) => noteWrite(t, line));
    else if (n.type === 'MemberExpression' && !n.computed && n.property.type === 'Identifier') {
      const g = value(n.object);
      if (g && !members.has(`${g}.${n.property.name}`)) members.set(`${g}.${n.property.name}`, line);
    } else if (n.type === 'BinaryExpression' && COMPARE.has(n.operator)) {
      if (isMode(n.left) || isMode(n.right)) modeCompares.push(line);
    } else if (n.type === 'SwitchStatement' && isMode(n.discriminant)) {
      n.cases.forEach((k) => { if (k.test) modeCompares.push(k.loc.start.line); });
    } else if (n.type === 'CallExpression') {
      const c = n.callee;
      const method = c.type === 'MemberExpression' && !c.computed && c.property.type === 'Identifier' ? c.property.name : null;
      if (method && MUTATORS.has(method) && c.object.type === 'MemberExpression') noteWrite(c.object, line);
      if (method === 'assign' && c.object.type === 'Identifier' && c.object.name === 'Object' && n.arguments[0]) noteWrite(n.arguments[0], line);
      if (method === 'includes' && n.arguments.some(isMode)) modeCompares.push(line);
      if (c.type === 'Identifier' && memberCallers.has(c.name)) {
        const [o, m] = memberCallers.get(c.name);
        const g = value(n.arguments[o]);
        const name = stringArg(n, m);
        if (g && name !== null && !members.has(`${g}.${name}`)) members.set(`${g}.${name}`, line);
      }
      if (stringArg(n) === 'score') {
        if (isElementLookup(n) && elementChanged(n, parent, file)) scoreWritten = true;
        if (c.type === 'Identifier' && elementWriters.has(c.name)) scoreWritten = true;
      }
    }
  });
  return { writes, modeCompares, members, scoreWritten };
}

// Strongly connected sets of more than one node (Tarjan), each sorted, largest first.
export function cycles(nodes, edges) {
  let index = 0;
  const idx = new Map();
  const low = new Map();
  const stack = [];
  const on = new Set();
  const out = [];
  const strong = (v) => {
    idx.set(v, index);
    low.set(v, index++);
    stack.push(v);
    on.add(v);
    for (const w of edges.get(v) || []) {
      if (!idx.has(w)) {
        strong(w);
        low.set(v, Math.min(low.get(v), low.get(w)));
      } else if (on.has(w)) low.set(v, Math.min(low.get(v), idx.get(w)));
    }
    if (low.get(v) !== idx.get(v)) return;
    const set = [];
    let w;
    do {
      w = stack.pop();
      on.delete(w);
      set.push(w);
    } while (w !== v);
    if (set.length > 1) out.push(set.sort());
  };
  for (const v of nodes) if (!idx.has(v)) strong(v);
  return out.sort((a, b) => b.length - a.length || a[0].localeCompare(b[0]));
}

// The folders' order (page/build.json "layers": bottom first, a list for folders side by side)
// against what they use of each other: a folder may use only folders below it. Each use that is
// not is listed with its first file:line; "upward" allows some ("a > b": { why, names }), and
// `faults` says what the build refuses: a folder left out of the order or named twice, a use that
// goes up unallowed, an allowance without its reason or for a use that no longer goes up.
export function layerFigures(folders, edgeWhere, layers, upward) {
  const faults = [];
  const order = (Array.isArray(layers) ? layers : []).map((l) => (Array.isArray(l) ? l : [l]));
  const rank = new Map();
  order.forEach((l, i) => l.forEach((f) => {
    if (rank.has(f)) faults.push(`page/build.json: "layers" places ${f} twice`);
    else if (!folders.includes(f)) faults.push(`page/build.json: "layers" places ${f}, which is no folder of scripts`);
    rank.set(f, i);
  }));
  const unplaced = folders.filter((f) => !rank.has(f));
  for (const f of unplaced) faults.push(`page/build.json: "layers" leaves out ${f}`);
  const allowed = new Map();
  for (const [pair, a] of Object.entries(upward || {})) {
    if (!a || typeof a.why !== 'string' || !a.why.trim() || !Array.isArray(a.names)) {
      faults.push(`page/build.json: "upward" ${pair} needs its reason ("why") and its "names"`);
      continue;
    }
    for (const n of a.names) allowed.set(`${pair}: ${n}`, a.why);
  }
  const up = [];
  for (const pair of Object.keys(edgeWhere).sort()) {
    const [from, to] = pair.split(' > ');
    if (!rank.has(from) || !rank.has(to) || rank.get(to) < rank.get(from)) continue;
    for (const name of Object.keys(edgeWhere[pair]).sort()) {
      const why = allowed.get(`${pair}: ${name}`) || null;
      up.push({ from, to, name, where: edgeWhere[pair][name], why });
      if (!why) faults.push(`${edgeWhere[pair][name]}: uses ${name} of ${to}, which is not below ${from} in page/build.json's "layers"`);
    }
  }
  const going = new Set(up.map((u) => `${u.from} > ${u.to}: ${u.name}`));
  const stale = [...allowed.keys()].filter((k) => !going.has(k));
  for (const k of stale) faults.push(`page/build.json: "upward" allows ${k}, which no longer goes up`);
  return { order, unplaced, upward: up, stale, faults };
}

// What the build refuses of the folders' layers, and the files the answer depends on (every
// script a files.json lists, and page/build.json), so that the build can keep it.
export function structureInputs(pageDir = join(ROOT, 'page')) {
  return [join(pageDir, 'build.json'), ...pageScripts(pageDir).map((s) => join(pageDir, s.path))];
}

export function layerFaults(pageDir = join(ROOT, 'page')) {
  const s = pageStructure(pageDir);
  return s.layers ? s.layers.faults : ['page/build.json: "layers" must give the order of the page\'s folders, bottom first'];
}

const lineCount = (text) => text.split('\n').length - (text.endsWith('\n') ? 1 : 0);

export function pageStructure(pageDir = join(ROOT, 'page')) {
  const scripts = pageScripts(pageDir);
  const files = scripts.map((s) => Object.assign(parseFile(readFileSync(join(pageDir, s.path), 'utf8'), s.path), s));
  const owner = new Map(); // top-level name → the script that declares it
  for (const f of files) for (const n of f.declares) if (!owner.has(n)) owner.set(n, f);
  // Calls by name (a helper that looks its argument up on the global object) are uses too.
  const callers = new Set(files.flatMap((f) => f.guards.callers));
  for (const f of files) for (const c of f.guards.calls) if (callers.has(c.callee)) useAt(f.uses, c.name, Number(c.where.split(':').pop()));
  const helpers = pageHelpers(files);
  const figures = new Map(files.map((f) => [f.path, fileFigures(f, helpers)]));

  const writers = {};
  for (const name of WATCHED) {
    const list = {};
    for (const [path, fig] of figures) if (fig.writes[name]) list[path] = fig.writes[name].length;
    writers[name] = { files: list, folders: [...new Set(Object.keys(list).map((p) => p.split('/')[0]))].sort() };
  }
  const modeFiles = {};
  for (const [path, fig] of figures) if (fig.modeCompares.length) modeFiles[path] = fig.modeCompares.length;
  const score = [...figures].filter(([, fig]) => fig.scoreWritten).map(([p]) => p).sort();

  // Folder dependencies; what the board uses of the folders it should leave alone.
  const folders = [...new Set(scripts.map((s) => s.sub))].sort();
  const edges = new Map(folders.map((f) => [f, new Set()]));
  const edgeNames = {};
  const edgeWhere = {}; // "a > b" → name → the first file:line of a that uses it
  const boardUses = {};
  const roundReads = new Set();
  const areaOf = (sub) => BOARD_OUTSIDE.find((a) => sub === a || sub.startsWith(`${a}/`));
  for (const f of files) {
    const fig = figures.get(f.path);
    // An object reached through a reader (mSend(bdPuz(), 'snap')) is used here too.
    const used = new Map(f.uses);
    for (const [k, line] of fig.members) useAt(used, k.split('.')[0], line);
    for (const [name, line] of used) {
      const o = owner.get(name);
      if (!o || o === f) continue;
      if (o.sub !== f.sub) {
        const pair = `${f.sub} > ${o.sub}`;
        edges.get(f.sub).add(o.sub);
        ((edgeNames[pair] ||= new Set())).add(name);
        (edgeWhere[pair] ||= {})[name] ||= `${f.path}:${line}`;
      }
      if (f.folder !== 'board') continue;
      if (ROUND_READS.includes(name)) {
        roundReads.add(name);
        continue;
      }
      const area = areaOf(o.sub);
      if (!area) continue;
      // An object counts by the members the file reaches, a plain name by itself.
      const reached = [...fig.members.keys()].filter((k) => k.startsWith(`${name}.`));
      for (const thing of reached.length ? reached : [name]) ((boardUses[area] ||= {})[thing] ||= new Set()).add(f.path.split('/').pop());
    }
  }
  const board = {};
  for (const area of BOARD_OUTSIDE) {
    if (boardUses[area]) board[area] = Object.fromEntries(Object.keys(boardUses[area]).sort().map((k) => [k, [...boardUses[area][k]].sort()]));
  }
  const longFiles = filesUnder(pageDir, (n) => TEXT_FILES.test(n))
    .map((f) => ({ path: slash(relative(pageDir, f)), lines: lineCount(readFileSync(f, 'utf8')) }))
    .filter((f) => f.lines > LONG_FILE)
    .sort((a, b) => b.lines - a.lines);

  const order = existsSync(join(pageDir, 'build.json')) ? JSON.parse(readFileSync(join(pageDir, 'build.json'), 'utf8')) : {};
  return {
    scripts: scripts.length,
    folders: folders.length,
    layers: order.layers ? layerFigures(folders, edgeWhere, order.layers, order.upward || {}) : null,
    writers,
    score,
    mode: { total: Object.values(modeFiles).reduce((a, b) => a + b, 0), files: modeFiles },
    board: { count: Object.values(board).reduce((a, n) => a + Object.keys(n).length, 0), uses: board, roundReads: [...roundReads].sort() },
    longFiles,
    cycles: cycles(folders, edges),
    edges: Object.fromEntries(Object.keys(edgeNames).sort().map((k) => [k, [...edgeNames[k]].sort()])),
  };
}

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

export function report(s) {
  const lines = [`page scripts: ${s.scripts} in ${plural(s.folders, 'folder')}`];
  const fileList = (list) => Object.keys(list).sort().map((f) => `${f} (${list[f]})`).join(', ');
  for (const [name, w] of Object.entries(s.writers)) {
    const n = Object.keys(w.files).length;
    lines.push(`${name} written in ${plural(n, 'file')} of ${plural(w.folders.length, 'folder')}${n ? ` (${w.folders.join(', ')})` : ''}`);
    if (n) lines.push(`  ${fileList(w.files)}`);
  }
  lines.push(`#score written from ${plural(s.score.length, 'file')}${s.score.length ? `: ${s.score.join(', ')}` : ''}`);
  lines.push(`MODE compared ${plural(s.mode.total, 'time')} in ${plural(Object.keys(s.mode.files).length, 'file')}`);
  if (s.mode.total) lines.push(`  ${fileList(s.mode.files)}`);
  lines.push(`board uses ${plural(s.board.count, 'thing')} of ${BOARD_OUTSIDE.join(', ')} (and reads ${s.board.roundReads.join(', ') || 'nothing'} of the round)`);
  for (const [area, uses] of Object.entries(s.board.uses)) {
    lines.push(`  ${area} (${Object.keys(uses).length}): ${Object.entries(uses).map(([k, where]) => `${k} [${where.join(' ')}]`).join(', ')}`);
  }
  lines.push(`page files over ${LONG_FILE} lines: ${s.longFiles.length ? s.longFiles.map((f) => `${f.path} (${f.lines})`).join(', ') : 'none'}`);
  if (!s.cycles.length) lines.push('folder dependency cycles: none');
  for (const c of s.cycles) lines.push(`folder dependency cycle: ${c.length} of ${s.folders} folders (${c.join(', ')})`);
  if (s.layers) {
    lines.push(`layers, bottom first: ${s.layers.order.map((l) => l.join(', ')).join(' | ')}`);
    const pairs = [...new Set(s.layers.upward.map((u) => `${u.from} > ${u.to}`))];
    const open = s.layers.upward.filter((u) => !u.why).length;
    lines.push(`upward uses: ${s.layers.upward.length ? `${s.layers.upward.length} in ${plural(pairs.length, 'pair')} of folders${open ? `, ${open} not allowed` : ', each allowed'}` : 'none'}`);
    for (const pair of pairs) {
      const list = s.layers.upward.filter((u) => `${u.from} > ${u.to}` === pair);
      const whys = [...new Set(list.map((u) => u.why || 'NOT ALLOWED'))];
      lines.push(`  ${pair} (${list.length}): ${whys.join('; ')}`);
      lines.push(`    ${list.map((u) => `${u.name} [${u.where}]`).join(', ')}`);
    }
    for (const f of s.layers.faults.filter((m) => m.startsWith('page/build.json'))) lines.push(`  ${f}`);
  }
  const fromBoard = Object.keys(s.edges).filter((k) => k.startsWith('board > '));
  lines.push(`board depends on: ${fromBoard.map((k) => `${k.slice(8)} (${s.edges[k].length})`).join(', ') || 'nothing'}`);
  return lines.join('\n');
}

function main(argv) {
  let pageDir = join(ROOT, 'page');
  let json = false;
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--json') json = true;
    else if (argv[i] === '--page' && i + 1 < argv.length) pageDir = resolve(argv[++i]);
    else {
      console.error(`page-structure: unknown argument ${argv[i]}`);
      process.exit(2);
    }
  }
  if (!existsSync(pageDir) || !statSync(pageDir).isDirectory()) {
    console.error(`page-structure: no page folder at ${pageDir}`);
    process.exit(2);
  }
  const s = pageStructure(pageDir);
  // With them, how the page meets a failure of another's code (tools/page-failures.mjs).
  const failures = failureFigures(pageDir);
  console.log(json ? JSON.stringify({ ...s, failures }, null, 1) : `${report(s)}\n${failureReport(failures)}`);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main(process.argv.slice(2));
