// Short names for the page's long top-level names, written into the minified scripts.
//
// esbuild shortens the locals of a classic script but none of its top-level names: they are the
// page's shared names, which every other script reaches through the one global scope. Most of them
// are never reached from outside the page's own code, so the build may give them short names, as
// long as it gives a name the same short name in every file, never one that a local of a file that
// uses the name already has (it would capture it) or that means something else (a page name, a
// browser or host global, a word of the tests), and never renames a name that something reaches
// other than through the code's own references. What may be renamed is the build's to say
// (page/build.json and tools/build-page.mjs); this file finds the short names and rewrites the code.
import * as acorn from 'acorn';
import { analyze } from 'eslint-scope';
import { walk } from './page-members.mjs';

const RESERVED = new Set(`await break case catch class const continue debugger default delete do else enum export extends
  false finally for function if implements import in instanceof interface let new null package private protected public
  return static super switch this throw true try typeof var void while with yield async of get set undefined NaN Infinity
  eval arguments`.split(/\s+/));

const FIRST = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_$';
const NEXT = `${FIRST}0123456789`;

// Every identifier, shortest first: a … $, aa … $$, aaa ….
function* identifiers() {
  for (let len = 1; ; len++) {
    const idx = new Array(len).fill(0);
    for (;;) {
      let s = FIRST[idx[0]];
      for (let i = 1; i < len; i++) s += NEXT[idx[i]];
      yield s;
      let i = len - 1;
      for (; i >= 0; i--) {
        idx[i]++;
        if (idx[i] < (i === 0 ? FIRST.length : NEXT.length)) break;
        idx[i] = 0;
      }
      if (i < 0) break;
    }
  }
}

function parse(code, label) {
  try {
    return acorn.parse(code, { ecmaVersion: 'latest', sourceType: 'script', ranges: true });
  } catch (e) {
    throw new Error(`${label}: does not parse: ${e.message}`);
  }
}

// What a minified script file says of names: the identifiers that stand for top-level names (its
// own declarations and every reference that leaves the file's scopes: `global`, name → identifier
// nodes) and every name bound anywhere inside it (`bound`: what a short name must not be, in a file
// that uses the name it stands for).
export function scanNames(code, label) {
  const ast = parse(code, label);
  const manager = analyze(ast, { ecmaVersion: 2025, sourceType: 'script' });
  const global = new Map();
  const add = (id) => {
    if (!global.has(id.name)) global.set(id.name, []);
    global.get(id.name).push(id);
  };
  const top = manager.globalScope;
  for (const v of top.variables) {
    v.identifiers.forEach(add);
    v.references.forEach((r) => add(r.identifier));
  }
  top.through.forEach((r) => add(r.identifier));
  const bound = new Set();
  for (const scope of manager.scopes) for (const v of scope.variables) bound.add(v.name);
  const dynamic = manager.scopes.some((s) => s.type === 'with' || s.directCallToEvalScope);
  return { ast, global, bound, dynamic };
}

// Short names for `candidates` (name → how often the page writes it), the most written first: the
// shortest identifier that is not reserved, not in `taken`, not given already and bound in none of
// the files that use the name (`users`: name → the scans of those files), nor one of the candidates.
// A name gains nothing from a short name as long as itself and is left out.
export function planShortNames(candidates, users, taken) {
  const plan = new Map();
  const given = new Set(candidates.keys());
  const pool = [];
  const gen = identifiers();
  const poolAt = (i) => {
    while (pool.length <= i) pool.push(gen.next().value);
    return pool[i];
  };
  const order = [...candidates.entries()].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  for (const [name] of order) {
    const scans = users.get(name) || [];
    for (let i = 0; ; i++) {
      const s = poolAt(i);
      if (s.length >= name.length) break;
      if (RESERVED.has(s) || taken.has(s) || given.has(s) || scans.some((f) => f.bound.has(s))) continue;
      plan.set(name, s);
      given.add(s);
      break;
    }
  }
  return plan;
}

// The file's code with every identifier that stands for a renamed top-level name written as its
// short name; a shorthand property ({ name }) keeps its key ({ name: short }).
export function applyShortNames(code, scan, plan) {
  const shorthand = new Set();
  walk(scan.ast, (n) => {
    if (n.type === 'Property' && n.shorthand) shorthand.add(n.key.start);
  });
  const edits = [];
  for (const [name, ids] of scan.global) {
    const short = plan.get(name);
    if (short === undefined) continue;
    const seen = new Set();
    for (const id of ids) {
      if (seen.has(id.start)) continue;
      seen.add(id.start);
      edits.push([id.start, id.end, shorthand.has(id.start) ? `${name}:${short}` : short]);
    }
  }
  edits.sort((a, b) => b[0] - a[0]);
  let out = code;
  for (const [start, end, text] of edits) out = out.slice(0, start) + text + out.slice(end);
  return out;
}
