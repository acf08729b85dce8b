// Member guards of the page's own objects: `typeof Bridge.flush === 'function'`, or a helper that
// tests and calls a member by name (mSend(Vs, 'board')). A guard on a member that the object never
// has is a call that silently does nothing, which a renamed method leaves behind.
//
// What an expression can stand for is worked out over the whole page at once, without running it:
// the object and array literals and functions it may be (through variables, parameters, `this`,
// calls of page functions, returns, fields and elements), or "unknown": anything from outside the
// page's own literals (the browser, stored data, `new`, `await`). An object literal's members are
// its keys and every member written to it anywhere (x.m = ..., Object.assign, defineProperty, a
// spread).
//
// A value "escapes" when it reaches code not followed here: an argument of a call of something
// unknown (not its receiver, nor the `this` given to f.call and f.bind: a browser method gives its
// object no members), the field of something unknown, a value thrown or awaited, the return of an
// async function, a global named by a string (a call by name), and whatever an escaped value
// holds. An escaped function may be called with anything; an escaped object may also hold every
// member written to something unknown. A member written under a computed key is taken to be one
// the page names itself, in a string or as the key of an object literal (it builds its keys from
// its own texts and tables); a key put together from pieces (`on${x}`, 'bg_' + id), or a copy of
// something unknown (Object.assign, a spread), may give an object any member at all. A function
// that copies one parameter's members into another under their own keys (the back-end client's
// merge of what its parts made) is followed as the copy each call makes, so the merged object has
// exactly the members of what was merged into it.
//
// Checked are the guards on the page's own top-level objects (what a top-level name may hold),
// when everything the guarded expression may stand for is such an object and none of them can
// have been given any member at all: the check never refuses what the page could really hold.
// A guard is `typeof x.m`, a helper called with the member's name (mSend(Vs, 'board'), and a
// helper that hands its parameter on to one, puzSend('check') for mSend(Puz, 'check')),
// `x.m && x.m(...)` (also at the end of a longer test), `'m' in x` and `x.m?.(...)`; a plain call
// x.m(...) is judged the same way, and a call by name whose name is not written out (a text, or a
// choice between texts) is refused, since no check could follow it.
//
// The page's event channel is followed as the calls it stands for: what emit('name', ...) hands
// on reaches the subscribers of that name, and nothing else. Its names are checked against its
// table (EVENTS): a name the table lacks, and a name of the table that nothing emits or nothing
// hears; each entry names the folders that hear it, and the folders of its subscribers must be
// those. Every read of a member of a play mode's record (a record of the table ROUND_MODES, as
// roundMode() answers it or a fact carries it) must name a field that some record has, and a
// record is not read by destructuring or under a computed key.
const UNK = Symbol('unknown');
const UNKNOWN = new Set([UNK]);
// Members every plain object has.
const OBJECT_MEMBERS = new Set(Object.getOwnPropertyNames(Object.prototype));
// Object.<name>(x, ...) answers x.
const IDENTITY_CALLS = new Set(['freeze', 'seal', 'preventExtensions', 'assign', 'defineProperty', 'defineProperties']);
// Object.<name>(x, ...) calls that give x nothing; any other may give it any member.
const OBJECT_READS = new Set(['keys', 'values', 'entries', 'getOwnPropertyNames', 'getOwnPropertyDescriptor', 'getOwnPropertyDescriptors',
  'getPrototypeOf', 'hasOwn', 'is', 'isFrozen', 'isSealed', 'isExtensible', 'fromEntries', 'create', 'groupBy', 'freeze', 'seal', 'preventExtensions']);
// Calls by name on these are name guards, checked against the page's names.
const GLOBAL_OBJECTS = new Set(['window', 'globalThis', 'self']);
// Array methods that add their arguments as elements; every other one hands the elements out.
const LIST_ADDS = new Set(['push', 'unshift']);
// Function members that call the function with a `this` of the caller's choosing.
const THIS_CALLS = new Set(['call', 'apply', 'bind']);
const ELEMENTS = Symbol('elements');
const COMPUTED = Symbol('computed');
const ASSIGNING = new Set(['=', '||=', '&&=', '??=']);
// The event channel: its table, and its two functions by the argument that names an event.
const EVENT_TABLE = 'EVENTS';
const CHANNEL = new Set(['subscribe', 'emit']);
// Tables of records whose every member read must be a field one of them has.
const RECORD_TABLES = ['ROUND_MODES'];

// An expression that can only answer a primitive (a number, a text, a boolean, a regular
// expression): nothing the check follows.
const PRIMITIVE = new Set(['Literal', 'TemplateLiteral', 'BinaryExpression', 'UnaryExpression', 'UpdateExpression']);
const primitive = (e) => !e || PRIMITIVE.has(e.type);

// Shared answers, never changed: nothing, and only the unknown.
const NONE = new Set();
// Kept on the nodes and variables themselves, out of sight of the walks: an identifier's
// variable key, a key's atoms, a function's returns and `this`, a literal's fields.
const KEY = Symbol('key');
const DECL = Symbol('declares');
const ARGS = Symbol('arguments');
const ATOMS = Symbol('atoms');
const RETS = Symbol('returns');
const THIS = Symbol('this');
const FIELDS = Symbol('fields');
const slot = (o, k) => o[k] || (o[k] = new Set());

const isFn = (a) => a !== UNK && (a.type === 'FunctionExpression' || a.type === 'ArrowFunctionExpression' || a.type === 'FunctionDeclaration');
const isObj = (a) => a !== UNK && a.type === 'ObjectExpression';
const isList = (a) => a !== UNK && a.type === 'ArrayExpression';

// The keys of a node that may hold nodes, per node type: acorn gives every node of a type the
// same keys (null where a part is missing).
const CHILD_KEYS = new Map();
const NOT_CHILDREN = new Set(['type', 'start', 'end', 'loc', 'range', 'raw', 'regex', 'bigint']);
function childKeys(node) {
  let keys = CHILD_KEYS.get(node.type);
  if (!keys) {
    keys = Object.keys(node).filter((k) => !NOT_CHILDREN.has(k) && (node[k] === null || typeof node[k] === 'object'));
    CHILD_KEYS.set(node.type, keys);
  }
  return keys;
}

export function walk(node, visit, parent = null) {
  if (!node || typeof node.type !== 'string') return;
  visit(node, parent);
  for (const key of childKeys(node)) {
    const v = node[key];
    if (Array.isArray(v)) for (const c of v) walk(c, visit, node);
    else if (v && typeof v.type === 'string') walk(v, visit, node);
  }
}

// The member a non-computed or literal-keyed access names, else null.
function memberName(m) {
  if (!m.computed && m.property.type === 'Identifier') return m.property.name;
  if (m.computed && m.property.type === 'Literal' && (typeof m.property.value === 'string' || typeof m.property.value === 'number')) return String(m.property.value);
  return null;
}

// Two chains of names and fixed members that name the same thing (x.m and x.m in x.m && x.m()).
function sameChain(a, b) {
  if (!a || !b || a.type !== b.type) return false;
  if (a.type === 'Identifier') return a.name === b.name && a[KEY] === b[KEY];
  if (a.type === 'ThisExpression') return true;
  return a.type === 'MemberExpression' && memberName(a) !== null && memberName(a) === memberName(b) && sameChain(a.object, b.object);
}

// A computed key put together from pieces of text (`on${name}`, 'bg_' + id): it can name anything.
function formedKey(m) {
  const text = (e) => (e.type === 'Literal' && typeof e.value === 'string') || e.type === 'TemplateLiteral'
    || (e.type === 'BinaryExpression' && e.operator === '+' && (text(e.left) || text(e.right)));
  const k = m.property;
  return m.computed && ((k.type === 'TemplateLiteral' && k.expressions.length > 0) || (k.type === 'BinaryExpression' && text(k)));
}

// The names a call by name may pass: a written-out text, or a choice between such texts
// (c ? 'ui' : 'unlock'); else null.
export function writtenNames(e) {
  if (e.type === 'Literal' && typeof e.value === 'string') return [e.value];
  if (e.type === 'TemplateLiteral' && !e.expressions.length) return [e.quasis[0].value.cooked];
  if (e.type !== 'ConditionalExpression') return null;
  const a = writtenNames(e.consequent);
  const b = a && writtenNames(e.alternate);
  return b && [...a, ...b];
}

function keyName(p) {
  if (!p.computed && p.key.type === 'Identifier') return p.key.name;
  if (p.key.type === 'Literal') return String(p.key.value);
  return null;
}

// `Object.<name>` with the browser's Object: the name, else null.
function objectCall(c) {
  return c.type === 'MemberExpression' && !c.computed && c.object.type === 'Identifier' && c.object.name === 'Object'
    && typeof c.object[KEY] === 'string' ? c.property.name : null;
}

// A function that copies the members of one parameter into another under their own keys (for
// (const k of Object.keys(src)) or for (const k in src), then into[k] = ...): { into, from }, the
// parameters' places, and the writes that copy; else null. Whatever it leaves out, a call of it
// gives `into` no member that `src` lacks.
function copierOf(fn) {
  const params = fn.params.map((p) => (p.type === 'Identifier' ? p[KEY] : null));
  const place = (e) => (e && e.type === 'Identifier' && e[KEY] ? params.indexOf(e[KEY]) : -1);
  let found = null;
  const writes = [];
  walk(fn.body, (n) => {
    if (n.type !== 'ForOfStatement' && n.type !== 'ForInStatement') return;
    const k = n.left.type === 'VariableDeclaration' ? n.left.declarations[0].id : null;
    if (!k || k.type !== 'Identifier') return;
    const src = n.type === 'ForInStatement' ? n.right
      : n.right.type === 'CallExpression' && objectCall(n.right.callee) === 'keys' ? n.right.arguments[0] : null;
    const from = place(src);
    if (from < 0) return;
    walk(n.body, (w) => {
      if (w.type !== 'AssignmentExpression' || w.operator !== '=' || w.left.type !== 'MemberExpression' || !w.left.computed) return;
      const into = place(w.left.object);
      if (into < 0 || into === from || w.left.property.type !== 'Identifier' || w.left.property[KEY] !== k[KEY]) return;
      if (found && (found.into !== into || found.from !== from)) return;
      found = { into, from };
      writes.push(w);
    });
  });
  return found && { ...found, writes };
}

// The folders each entry of the channel's table names as its hearers ({ kind, hearers: [...] },
// written out), with where the entry stands; the entries that name none go to `bare`.
function eventHearers(tables, sites, bare) {
  const out = new Map();
  for (const t of tables) {
    for (const p of t.properties) {
      if (p.type !== 'Property' || keyName(p) === null) continue;
      const where = `${sites.get(t).label}:${p.loc.start.line}`;
      const v = p.value.type === 'ObjectExpression' ? p.value.properties.find((q) => q.type === 'Property' && keyName(q) === 'hearers') : null;
      const list = v && v.value.type === 'ArrayExpression' ? v.value.elements : null;
      if (!list || !list.every((e) => e && e.type === 'Literal' && typeof e.value === 'string')) bare.push({ where, name: keyName(p) });
      else out.set(keyName(p), { where, folders: new Set(list.map((e) => e.value)) });
    }
  }
  return out;
}

// One script, for the page-wide check: every identifier gets the key of its variable (a name for
// the global scope, shared by all scripts; an object of its own for a local), declarations are
// marked, and the names the script declares at the top are listed. `manager` is its eslint-scope
// analysis, not kept; `ast` comes from acorn with locations.
export function scanMembers(ast, manager, label, folder = null) {
  const locals = new Map();
  const keyOf = (v) => {
    if (v.scope.type === 'global') return v.name;
    let k = locals.get(v);
    if (!k) locals.set(v, (k = { local: v.name }));
    return k;
  };
  const declared = [];
  for (const scope of manager.scopes) {
    if (scope.type === 'global') for (const v of scope.variables) declared.push(v.name);
    for (const v of scope.variables) {
      for (const id of v.identifiers) {
        id[KEY] = keyOf(v);
        id[DECL] = true;
      }
    }
    for (const ref of scope.references) {
      const v = ref.resolved;
      ref.identifier[KEY] = v ? keyOf(v) : ref.identifier.name;
      if (v && v.name === 'arguments' && !v.defs.length) ref.identifier[ARGS] = true;
    }
  }
  return { ast, label, declared, folder };
}

// What the page-wide pass reads, collected from every scan once.
function collectPage(scans) {
  const P = {
    declared: new Set(), // top-level names and names hung on the global object
    globals: new Set(), // keys of top-level names
    fns: new Map(), // function node → { scan, returns }
    usesArguments: new Set(),
    thisOf: new Map(), // `this` → the function it belongs to (none at the top level)
    classParts: new Set(), // functions of classes: called by instances not followed
    sites: new Map(), // object or array literal → its scan
    flows: [], // { key, scan, expr } or { key, atom }
    writes: [], // { scan, object, name (null: computed), formed, value (null: unknown) }
    copies: [], // { scan, target, source, unknownValues }: Object.assign, defineProperties, {...source}
    widens: [], // { scan, expr }: what expr may be may be given any member (Object.setPrototypeOf, ...)
    iterations: [], // { key, scan, expr }: a loop variable takes the elements of expr
    calls: [], // { scan, call }
    escapes: [], // { scan, expr }: what expr may be escapes
    spills: [], // { scan, expr }: what the fields and elements of expr hold escapes
    guards: [], // { scan, expr or key, text, member, where, at, call }: call, a plain call of the member
    destructured: [], // { scan, expr, where }: a pattern takes members of what expr may be
    paramPatterns: [], // { pattern, where }: a parameter's pattern takes members of its arguments
    keyedReads: [], // { scan, expr, where }: a member of what expr may be read under a computed key
    forms: [], // { where, form, text }: what the check cannot follow
    subs: [], // { scan, name, fn, where }: subscribe('name', fn)
    emits: [], // { scan, name, args, where }: emit('name', ...args)
    reads: [], // { scan, expr, text, member, where, at }: a member read, for the record tables
    texts: new Set(), // the page's own strings and object keys: what a computed key may be
  };
  // Top-level functions that test a member of their first parameter named by their second
  // (typeof obj[name]), or a member of one page object named by their first parameter (typeof
  // sfx[name]): their calls with a written-out name guard that member.
  const callerOf = new Map();
  const namedCalls = [];
  // Calls already guarded by the test before them (x.m && x.m()): not judged again as plain calls.
  const guardedCalls = new Set();
  const topFns = [];
  // A variable's key: a local's own (from scanMembers), or one key per global name for all
  // scripts.
  const globalKeys = new Map();
  const gKey = (name) => {
    let k = globalKeys.get(name);
    if (!k) globalKeys.set(name, (k = { global: name }));
    return k;
  };

  const text = (node) => {
    if (node.type === 'Identifier') return node.name;
    if (node.type === 'MemberExpression' && !node.computed) return `${text(node.object)}.${node.property.name}`;
    if (node.type === 'CallExpression') return `${text(node.callee)}()`;
    return '(…)';
  };
  for (const s of scans) {
    s.key = (id) => {
      const k = id[KEY];
      return k === undefined ? null : typeof k === 'string' ? gKey(k) : k;
    };
    for (const name of s.declared) {
      P.declared.add(name);
      P.globals.add(gKey(name));
    }
  }
  // Top-level functions that copy one parameter's members into another under the same keys: each
  // call is followed as the copy it makes, and their own keyed write is not one.
  const copiers = new Map();
  const copyWrites = new Set();
  for (const s of scans) {
    for (const node of s.ast.body) {
      const d = node.type === 'VariableDeclaration' && node.declarations.length === 1 ? node.declarations[0] : null;
      const [name, fn] = node.type === 'FunctionDeclaration' ? [node.id.name, node] : d && d.id.type === 'Identifier' && isFn(d.init) ? [d.id.name, d.init] : [];
      const c = fn && copierOf(fn);
      if (!c) continue;
      copiers.set(name, c);
      c.writes.forEach((w) => copyWrites.add(w));
    }
  }

  for (const s of scans) {
    const fnStack = [];
    const ownFn = () => {
      for (let k = fnStack.length - 1; k >= 0; k--) if (fnStack[k].type !== 'ArrowFunctionExpression') return fnStack[k];
      return null;
    };
    const bindPattern = (p, init) => {
      if (!p) return;
      if (p.type === 'Identifier') {
        const k = s.key(p);
        if (k) P.flows.push(init === UNK ? { key: k, atom: UNK } : { key: k, scan: s, expr: init });
      } else if (p.type === 'ObjectPattern') {
        if (init !== UNK) P.destructured.push({ scan: s, expr: init, where: `${s.label}:${p.loc.start.line}` });
        for (const q of p.properties) {
          if (q.type === 'RestElement') {
            if (init !== UNK) P.spills.push({ scan: s, expr: init });
            bindPattern(q.argument, UNK);
          } else {
            const k = keyName(q);
            bindPattern(q.value, init !== UNK && k !== null ? { type: '#member', object: init, name: k } : UNK);
          }
        }
      } else if (p.type === 'ArrayPattern') {
        if (init !== UNK) P.spills.push({ scan: s, expr: init });
        p.elements.forEach((e) => bindPattern(e, UNK));
      } else if (p.type === 'RestElement') bindPattern(p.argument, UNK);
      else if (p.type === 'AssignmentPattern') {
        bindPattern(p.left, init);
        bindPattern(p.left, p.right);
      }
    };
    const assignPattern = (p) => {
      if (!p) return;
      if (p.type === 'Identifier') P.flows.push({ key: s.key(p), atom: UNK });
      else if (p.type === 'MemberExpression') P.writes.push({ scan: s, object: p.object, name: memberName(p), formed: formedKey(p), value: null });
      else if (p.type === 'ObjectPattern') p.properties.forEach((q) => assignPattern(q.type === 'RestElement' ? q.argument : q.value));
      else if (p.type === 'ArrayPattern') p.elements.forEach(assignPattern);
      else if (p.type === 'RestElement') assignPattern(p.argument);
      else if (p.type === 'AssignmentPattern') assignPattern(p.left);
    };
    // The top-level function whose body this is, with its name.
    let top = null;
    const noteCaller = (m) => {
      const fn = fnStack[0];
      if (!top || !fn || fn !== top.fn) return;
      const [p0, p1] = fn.params;
      const isParam = (id, p) => p && p.type === 'Identifier' && typeof p[KEY] === 'object' && id[KEY] === p[KEY];
      if (isParam(m.object, p0) && isParam(m.property, p1)) callerOf.set(top.name, { object: 0, member: 1 });
      else if (isParam(m.property, p0) && !GLOBAL_OBJECTS.has(m.object.name) && typeof m.object[KEY] === 'string') {
        callerOf.set(top.name, { global: m.object.name, member: 0 });
      }
    };
    const visit = (n, parent) => {
      if (!n || typeof n.type !== 'string') return;
      if (parent === s.ast) {
        if (n.type === 'FunctionDeclaration') top = { name: n.id.name, fn: n };
        else if (n.type === 'VariableDeclaration' && n.declarations.length === 1 && n.declarations[0].id.type === 'Identifier' && isFn(n.declarations[0].init)) {
          top = { name: n.declarations[0].id.name, fn: n.declarations[0].init };
        } else top = null;
        if (top) topFns.push(top);
      }
      const fn = isFn(n);
      if (fn) {
        P.fns.set(n, { scan: s, returns: [] });
        for (const q of n.params) walk(q, (pat) => { if (pat.type === 'ObjectPattern') P.paramPatterns.push({ pattern: pat, where: `${s.label}:${pat.loc.start.line}` }); });
        if (parent && (parent.type === 'MethodDefinition' || parent.type === 'PropertyDefinition')) P.classParts.add(n);
        fnStack.push(n);
      }
      const inFn = fnStack[fnStack.length - (fn ? 2 : 1)];
      switch (n.type) {
        case 'Literal':
          if (typeof n.value === 'string') P.texts.add(n.value);
          break;
        case 'TemplateLiteral':
          if (!n.expressions.length) P.texts.add(n.quasis[0].value.cooked);
          break;
        case 'ThisExpression':
          P.thisOf.set(n, ownFn());
          break;
        case 'Identifier':
          if (n[ARGS] && ownFn()) P.usesArguments.add(ownFn());
          break;
        case 'ObjectExpression':
          P.sites.set(n, s);
          for (const p of n.properties) {
            if (p.type === 'SpreadElement') P.copies.push({ scan: s, target: n, source: p.argument });
            else if (keyName(p) !== null) P.texts.add(keyName(p));
          }
          break;
        case 'ArrayExpression':
          P.sites.set(n, s);
          break;
        case 'NewExpression':
          for (const a of n.arguments) P.escapes.push({ scan: s, expr: a.type === 'SpreadElement' ? a.argument : a });
          break;
        case 'TaggedTemplateExpression':
          for (const e of n.quasi.expressions) P.escapes.push({ scan: s, expr: e });
          break;
        case 'AwaitExpression':
        case 'YieldExpression':
          if (n.argument) P.escapes.push({ scan: s, expr: n.argument });
          break;
        case 'ThrowStatement':
          P.escapes.push({ scan: s, expr: n.argument });
          break;
        case 'VariableDeclarator':
          if (n.init) bindPattern(n.id, n.init);
          break;
        case 'FunctionDeclaration':
          if (n.id) P.flows.push({ key: s.key(n.id), atom: n });
          break;
        case 'ClassDeclaration':
          if (n.id) P.flows.push({ key: s.key(n.id), atom: UNK });
          break;
        case 'CatchClause':
          if (n.param) bindPattern(n.param, UNK);
          break;
        case 'ForInStatement':
        case 'ForOfStatement': {
          const decl = n.left.type === 'VariableDeclaration' ? n.left.declarations[0].id : null;
          if (n.type === 'ForOfStatement' && decl && decl.type === 'Identifier') P.iterations.push({ key: s.key(decl), scan: s, expr: n.right });
          else {
            if (decl) walk(decl, (q) => { if (q.type === 'Identifier' && q[DECL]) P.flows.push({ key: s.key(q), atom: UNK }); });
            else assignPattern(n.left);
            if (n.type === 'ForOfStatement') P.spills.push({ scan: s, expr: n.right });
          }
          break;
        }
        case 'AssignmentExpression':
          if (copyWrites.has(n)) break;
          if (n.left.type === 'Identifier') {
            if (ASSIGNING.has(n.operator)) P.flows.push({ key: s.key(n.left), scan: s, expr: n.right });
          } else if (n.left.type === 'MemberExpression') {
            P.writes.push({ scan: s, object: n.left.object, name: memberName(n.left), formed: formedKey(n.left), value: ASSIGNING.has(n.operator) ? n.right : { type: 'Literal' } });
            const g = n.left.object;
            if (g.type === 'Identifier' && GLOBAL_OBJECTS.has(g.name) && typeof g[KEY] === 'string' && memberName(n.left)) P.declared.add(memberName(n.left));
          } else assignPattern(n.left);
          break;
        case 'UpdateExpression':
          if (n.argument.type === 'MemberExpression') P.writes.push({ scan: s, object: n.argument.object, name: memberName(n.argument), formed: false, value: { type: 'Literal' } });
          break;
        case 'UnaryExpression': {
          if (n.operator !== 'typeof') break;
          const a = n.argument.type === 'ChainExpression' ? n.argument.expression : n.argument;
          if (a.type !== 'MemberExpression') break;
          if (a.computed && a.object.type === 'Identifier' && a.property.type === 'Identifier') noteCaller(a);
          const name = memberName(a);
          if (name !== null) P.guards.push({ scan: s, expr: a.object, text: text(a.object), member: name, where: `${s.label}:${a.loc.start.line}`, at: a.start });
          break;
        }
        case 'LogicalExpression': {
          // x.m && x.m(...), also at the end of a longer test (x && x.m && x.m(...)): a guard on x.m.
          const call = n.right.type === 'ChainExpression' ? n.right.expression : n.right;
          const test = n.left.type === 'LogicalExpression' && n.left.operator === '&&' ? n.left.right : n.left;
          if (n.operator === '&&' && test.type === 'MemberExpression' && memberName(test) !== null && call.type === 'CallExpression'
            && sameChain(test, call.callee)) {
            P.guards.push({ scan: s, expr: test.object, text: text(test.object), member: memberName(test), where: `${s.label}:${n.loc.start.line}`, at: n.start });
            guardedCalls.add(call);
          }
          break;
        }
        case 'BinaryExpression':
          // 'm' in x: a guard on x.m.
          if (n.operator === 'in' && n.left.type === 'Literal' && typeof n.left.value === 'string') {
            P.guards.push({ scan: s, expr: n.right, text: text(n.right), member: n.left.value, where: `${s.label}:${n.loc.start.line}`, at: n.start });
          }
          break;
        case 'MemberExpression':
          if (memberName(n) === null) P.keyedReads.push({ scan: s, expr: n.object, text: text(n.object), where: `${s.label}:${n.loc.start.line}` });
          if (memberName(n) !== null && !(parent && parent.type === 'AssignmentExpression' && parent.left === n) && !(parent && parent.type === 'UpdateExpression')) {
            P.reads.push({ scan: s, expr: n.object, text: text(n.object), member: memberName(n), where: `${s.label}:${n.loc.start.line}`, at: n.start });
          }
          break;
        case 'ReturnStatement':
          if (inFn && n.argument) P.fns.get(inFn).returns.push(n.argument);
          break;
        case 'CallExpression': {
          const c = n.callee;
          const oc = objectCall(c);
          const [a0, a1] = n.arguments;
          if (oc === 'assign') n.arguments.slice(1).forEach((a) => P.copies.push({ scan: s, target: a0, source: a.type === 'SpreadElement' ? a.argument : a }));
          else if (oc === 'defineProperty' && a1) {
            P.writes.push({ scan: s, object: a0, name: a1.type === 'Literal' && typeof a1.value === 'string' ? a1.value : null, formed: false, value: null });
          } else if (oc === 'defineProperties' && a1) {
            // The descriptors of an object (getters kept): that object's members.
            const of = a1.type === 'CallExpression' && objectCall(a1.callee) === 'getOwnPropertyDescriptors';
            P.copies.push({ scan: s, target: a0, source: of ? a1.arguments[0] : a1, unknownValues: true });
          } else if (oc && OBJECT_READS.has(oc)) {
            // Object.values(x) and the like hand out what x holds.
            if (a0) P.spills.push({ scan: s, expr: a0.type === 'SpreadElement' ? a0.argument : a0 });
          } else if (oc && a0) P.widens.push({ scan: s, expr: a0 });
          // x.m?.(...): a guard on x.m; a plain x.m(...) calls a member x must have.
          if (c.type === 'MemberExpression' && memberName(c) !== null && (n.optional || !guardedCalls.has(n))) {
            P.guards.push({ scan: s, expr: c.object, text: text(c.object), member: memberName(c), where: `${s.label}:${n.loc.start.line}`, at: n.start, call: !n.optional });
          }
          const named = a0 && a0.type === 'Literal' && typeof a0.value === 'string' ? a0.value : null;
          const channel = c.type === 'Identifier' && CHANNEL.has(c.name) && s.key(c) === gKey(c.name) && named !== null ? c.name : null;
          const where = `${s.label}:${n.loc.start.line}`;
          // The channel's calls are followed as the subscribers' calls they stand for, below.
          if (channel === 'subscribe') P.subs.push({ scan: s, name: named, fn: a1 || null, where });
          else if (channel === 'emit') P.emits.push({ scan: s, name: named, args: n.arguments.slice(1), where });
          else if (!oc) P.calls.push({ scan: s, call: n });
          const copier = c.type === 'Identifier' && s.key(c) === gKey(c.name) ? copiers.get(c.name) : null;
          if (copier && n.arguments[copier.into] && n.arguments[copier.from]) P.copies.push({ scan: s, target: n.arguments[copier.into], source: n.arguments[copier.from] });
          if (c.type === 'Identifier' && s.key(c) === gKey(c.name)) namedCalls.push({ scan: s, call: n, top });
          break;
        }
        default:
      }
      for (const key of childKeys(n)) {
        const v = n[key];
        if (Array.isArray(v)) for (const c of v) visit(c, n);
        else if (v && typeof v.type === 'string') visit(v, n);
      }
      if (fn) fnStack.pop();
    };
    visit(s.ast, null);
  }
  // A top-level function that hands its parameter on as the member's name to such a helper, with
  // a top-level object (puzSend(name) calls mSend(Puz, name)), calls that member by name too.
  for (let grew = true; grew;) {
    grew = false;
    for (const { name, fn } of topFns) {
      if (callerOf.has(name)) continue;
      walk(fn.body, (n) => {
        if (callerOf.has(name) || n.type !== 'CallExpression' || n.callee.type !== 'Identifier' || typeof n.callee[KEY] !== 'string') return;
        const m = callerOf.get(n.callee.name);
        const arg = m && n.arguments[m.member];
        const k = arg && arg.type === 'Identifier' ? fn.params.findIndex((p) => p.type === 'Identifier' && typeof p[KEY] === 'object' && p[KEY] === arg[KEY]) : -1;
        if (k < 0) return;
        const obj = m.global !== undefined ? { name: m.global } : n.arguments[m.object];
        if (!obj || (m.global === undefined && (obj.type !== 'Identifier' || typeof obj[KEY] !== 'string' || GLOBAL_OBJECTS.has(obj.name)))) return;
        callerOf.set(name, { global: obj.name, member: k });
        grew = true;
      });
    }
  }
  for (const { scan, call, top: inFn } of namedCalls) {
    const m = callerOf.get(call.callee.name);
    if (!m) continue;
    const spread = call.arguments.findIndex((a) => a.type === 'SpreadElement');
    if (call.arguments.length <= m.member && spread < 0) continue;
    const arg = spread >= 0 && spread <= m.member ? null : call.arguments[m.member];
    const where = `${scan.label}:${call.loc.start.line}`;
    const named = arg ? writtenNames(arg) : null;
    if (!named) {
      // A helper that hands its own parameter on is a call by name itself, checked where it is called.
      const own = inFn && callerOf.get(inFn.name);
      const param = own && inFn.fn.params[own.member];
      if (!(arg && arg.type === 'Identifier' && param && param.type === 'Identifier' && arg[KEY] === param[KEY])) {
        P.forms.push({ where, form: 'byName', text: `${call.callee.name}(…)` });
      }
      continue;
    }
    for (const member of named) {
      if (m.global !== undefined) P.guards.push({ scan, key: gKey(m.global), text: m.global, member, where, at: call.start });
      else if (call.arguments[m.object]) P.guards.push({ scan, expr: call.arguments[m.object], text: text(call.arguments[m.object]), member, where, at: call.start });
    }
  }
  P.gKey = gKey;
  const order = new Map(scans.map((s, k) => [s, k]));
  P.guards.sort((a, b) => order.get(a.scan) - order.get(b.scan) || a.at - b.at);
  return P;
}

// The page-wide pass over every script's scan: how many member guards could be checked, the ones
// on a member the object does not have and the ones that could not be checked, as { where,
// object, member } (with `why` for the latter), in source order.
//
// Every flow, call, write, copy and literal of the page is a step that reads some of what is
// known and adds to it; a step runs again only when something it read has grown, until nothing
// grows any more.
export function checkMembers(scans) {
  const P = collectPage(scans);
  const gained = new Map(); // object literal → member names written to it
  const keyed = new Set(); // object literals written under a computed key
  const wide = new Set(); // object literals that may have been given any member at all
  const escaped = new Set();
  const anyNames = new Set(); // members written to something unknown
  let anyKeyed = false; // something unknown was written under a computed key
  let anyWide = false; // something unknown may have been given any member

  // Steps and what they read: a step reading a token (a set of atoms, or a state's token) runs
  // again when the token is notified; the token keeps its readers.
  const queue = [];
  let current = null;
  const token = (map, k) => {
    let t = map.get(k);
    if (!t) map.set(k, (t = {}));
    return t;
  };
  const states = new Map(); // atom → token of its escaped / keyed / wide / gained state
  const allFields = new Map(); // literal → token of any of its fields
  const names = new Map(); // member name → token of anyNames having it
  const ANY_KEYED = {};
  const ANY_WIDE = {};
  const dep = (t) => {
    if (!current || t.last === current) return;
    t.last = current;
    (t.readers || (t.readers = new Set())).add(current);
  };
  const notify = (t) => {
    if (t.readers) for (const step of t.readers) if (!step.queued) { step.queued = true; queue.push(step); }
  };
  const setIn = (map, k) => {
    let v = map.get(k);
    if (!v) map.set(k, (v = new Set()));
    return v;
  };
  const read = (set) => {
    dep(set);
    return set;
  };
  const grow = (set, atoms) => {
    let grew = false;
    for (const a of atoms) {
      if (!set.has(a)) {
        set.add(a);
        grew = true;
      }
    }
    if (grew) notify(set);
    return grew;
  };
  const fieldSet = (site, name) => setIn(site[FIELDS] || (site[FIELDS] = new Map()), name);
  const growField = (site, name, atoms) => {
    if (grow(fieldSet(site, name), atoms)) notify(token(allFields, site));
  };
  const state = (a) => token(states, a);
  const mark = (set, a) => {
    if (!set.has(a)) {
      set.add(a);
      notify(state(a));
    }
  };
  const escape = (atoms) => { for (const a of atoms) if (a !== UNK) mark(escaped, a); };
  const accessor = (site, name, kind) => site.properties.find((p) => p.type === 'Property' && p.kind === kind && keyName(p) === name);
  const keysOf = (site) => {
    dep(state(site));
    const out = new Set(gained.get(site) || []);
    for (const p of site.properties) if (p.type === 'Property') out.add(keyName(p));
    return out;
  };
  // May site hold a member of this name that its literal and its named writes do not show?
  const unseen = (site, name) => {
    dep(state(site));
    if (wide.has(site) || (keyed.has(site) && P.texts.has(name))) return true;
    if (!escaped.has(site)) return false;
    dep(ANY_WIDE);
    dep(token(names, name));
    dep(ANY_KEYED);
    return anyWide || anyNames.has(name) || (anyKeyed && P.texts.has(name));
  };
  const valOfKey = (k) => {
    if (k === null || (k.global !== undefined && !P.declared.has(k.global))) return UNKNOWN;
    return read(slot(k, ATOMS));
  };
  const elementsOf = (atoms, out) => {
    for (const a of atoms) {
      if (isList(a)) for (const v of read(fieldSet(a, ELEMENTS))) out.add(v);
      else out.add(UNK);
    }
    return out;
  };
  // A list's members are the browser's (its methods), unknown like any other.
  function memberInto(a, name, out) {
    if (!isObj(a)) {
      out.add(UNK);
      return;
    }
    for (const v of read(fieldSet(a, name))) out.add(v);
    if (P.texts.has(name)) for (const v of read(fieldSet(a, COMPUTED))) out.add(v);
    if (wide.has(a) || (escaped.has(a) && unseen(a, name))) out.add(UNK);
    else dep(state(a));
  }
  // Every member of a (a computed read).
  function anyMemberInto(a, out) {
    if (!isObj(a)) return elementsOf([a], out);
    dep(token(allFields, a));
    dep(state(a));
    for (const atoms of (a[FIELDS] || new Map()).values()) for (const v of atoms) out.add(v);
    if (wide.has(a) || escaped.has(a)) out.add(UNK);
    return out;
  }
  const both = (a, b) => (!b.size ? a : !a.size ? b : new Set([...a, ...b]));
  function val(s, e) {
    if (!e) return NONE;
    switch (e.type) {
      case '#member': {
        const out = new Set();
        for (const a of val(s, e.object)) memberInto(a, e.name, out);
        return out;
      }
      case 'Identifier': {
        if (e[ARGS]) return UNKNOWN;
        if (e.name === 'undefined' && typeof e[KEY] === 'string' && !P.declared.has('undefined')) return NONE;
        return valOfKey(s.key(e));
      }
      case 'ThisExpression': {
        const fn = P.thisOf.get(e);
        return fn ? read(slot(fn, THIS)) : UNKNOWN;
      }
      case 'ObjectExpression':
      case 'ArrayExpression':
      case 'FunctionExpression':
      case 'ArrowFunctionExpression':
        return new Set([e]);
      case 'ConditionalExpression':
        return both(val(s, e.consequent), val(s, e.alternate));
      case 'LogicalExpression':
        return both(val(s, e.left), val(s, e.right));
      case 'SequenceExpression':
        return val(s, e.expressions[e.expressions.length - 1]);
      case 'AssignmentExpression':
        return ASSIGNING.has(e.operator) ? val(s, e.right) : NONE;
      case 'ChainExpression':
        return val(s, e.expression);
      case 'MemberExpression': {
        const name = memberName(e);
        const out = new Set();
        for (const a of val(s, e.object)) {
          if (name === null) anyMemberInto(a, out);
          else memberInto(a, name, out);
        }
        return out;
      }
      case 'CallExpression': {
        const c = e.callee;
        if (IDENTITY_CALLS.has(objectCall(c))) return val(s, e.arguments[0]);
        const out = new Set();
        const method = c.type === 'MemberExpression' ? memberName(c) : null;
        const answer = (f, bound) => {
          if (bound) out.add(f);
          else if (f.async || f.generator) out.add(UNK);
          else for (const r of read(slot(f, RETS))) out.add(r);
        };
        if (THIS_CALLS.has(method)) {
          for (const f of val(s, c.object)) {
            if (isFn(f)) answer(f, method === 'bind');
            else if (isObj(f)) {
              if (keysOf(f).has(method)) {
                const v = new Set();
                memberInto(f, method, v);
                for (const g of v) if (isFn(g)) answer(g, false); else if (!isObj(g) && !isList(g)) out.add(UNK);
              }
            } else if (!isList(f)) out.add(UNK);
          }
        } else {
          for (const f of val(s, c)) {
            if (isFn(f)) answer(f, false);
            else if (!isObj(f) && !isList(f)) out.add(UNK);
          }
        }
        // A list's own methods (find, pop, slice, ...) may answer its elements.
        if (c.type === 'MemberExpression') for (const a of val(s, c.object)) if (isList(a)) elementsOf([a], out);
        return out;
      }
      case 'Literal':
      case 'TemplateLiteral':
      case 'BinaryExpression':
      case 'UnaryExpression':
      case 'UpdateExpression':
        return NONE;
      default:
        return UNKNOWN;
    }
  }
  // The targets of a call, each once per state of its arguments: visit(fn or UNK, self, args
  // (atoms per parameter, or null for f.bind(x)), spilled (what hands its elements to them)).
  // Values only grow, so arguments of the sizes they had last time are the same, and a target
  // handled with them is not handled again. Nothing seen yet calls nothing yet: the step runs again
  // when more is seen.
  function callTargets(s, call, memo, visit) {
    const c = call.callee;
    // From a spread on, no argument is known where it lands.
    const from = call.arguments.findIndex((a) => a.type === 'SpreadElement');
    const args = (from < 0 ? call.arguments : call.arguments.slice(0, from)).map((a) => val(s, a));
    if (from >= 0) args.spread = true;
    const method = c.type === 'MemberExpression' ? memberName(c) : null;
    const recv = c.type === 'MemberExpression' ? val(s, c.object) : NONE;
    const sizes = [recv.size, ...args.map((a) => a.size)];
    if (memo.sizes.length !== sizes.length || memo.sizes.some((v, i) => v !== sizes[i])) {
      memo.sizes = sizes;
      memo.done.clear();
    }
    const once = (f) => {
      if (memo.done.has(f)) return false;
      memo.done.add(f);
      return true;
    };
    const member = (f) => {
      if (isFn(f)) {
        if (once(f)) visit(f, recv, args);
      } else if (!isObj(f) && !isList(f) && once(UNK)) visit(UNK, recv, args);
    };
    if (!THIS_CALLS.has(method)) {
      for (const f of val(s, c)) member(f);
      return;
    }
    const self = args[0] || UNKNOWN;
    for (const f of recv) {
      if (isFn(f)) {
        if (!once(f)) continue;
        if (method === 'call') visit(f, self, Object.assign(args.slice(1), { spread: args.spread }));
        else if (method === 'apply') visit(f, self, f.params.map(() => UNKNOWN), args[1]);
        else visit(f, self, args.length > 1 ? f.params.map(() => UNKNOWN) : null);
      } else if (isObj(f)) {
        // An object's own method of that name, if it has one; a function's `call` otherwise.
        if (keysOf(f).has(method)) {
          const v = new Set();
          memberInto(f, method, v);
          v.forEach(member);
        }
      } else if (!isList(f) && once(UNK)) {
        // Its `this` is the receiver of an unknown call, taken to give it nothing.
        visit(UNK, NONE, args.slice(1));
      }
    }
  }
  function bindParam(scan, p, atoms) {
    if (p.type === 'Identifier') grow(slot(scan.key(p), ATOMS), atoms);
    else if (p.type === 'AssignmentPattern') {
      bindParam(scan, p.left, atoms);
      bindParam(scan, p.left, val(scan, p.right));
    } else {
      if (p.type === 'ObjectPattern') patternAtoms(p, atoms);
      walk(p, (n) => { if (n.type === 'Identifier' && n[DECL]) grow(slot(scan.key(n), ATOMS), UNKNOWN); });
    }
  }
  // What each object pattern of a parameter takes apart, for the record tables: the argument, or
  // the member of it that an outer pattern names.
  function patternAtoms(p, atoms) {
    grow(slot(p, ATOMS), atoms);
    for (const q of p.properties) {
      if (q.type !== 'Property') continue;
      const inner = q.value.type === 'AssignmentPattern' ? q.value.left : q.value;
      const k = keyName(q);
      if (inner.type !== 'ObjectPattern' || k === null) continue;
      const out = new Set();
      for (const a of atoms) memberInto(a, k, out);
      patternAtoms(inner, out);
    }
  }
  // A call of fn with `this` and arguments: what goes into a rest parameter (an array not
  // followed) escapes, and so does every argument of a function reading `arguments`.
  function enter(fn, self, args) {
    const scan = P.fns.get(fn).scan;
    grow(slot(fn, THIS), self);
    const rest = fn.params.findIndex((p) => p.type === 'RestElement');
    if (rest >= 0) args.slice(rest).forEach(escape);
    if (P.usesArguments.has(fn)) args.forEach(escape);
    fn.params.forEach((p, i) => bindParam(scan, p, (rest >= 0 && i >= rest) || (args.spread && i >= args.length) ? UNKNOWN : args[i] || NONE));
  }
  // A write of value under name (null: a computed key) to what targets may be.
  function write(targets, name, value) {
    for (const t of targets) {
      if (isObj(t)) {
        const setter = name !== null && accessor(t, name, 'set');
        if (setter) enter(setter.value, [t], [value]);
        if (name === null) {
          mark(keyed, t);
          growField(t, COMPUTED, value);
        } else {
          const g = setIn(gained, t);
          if (!g.has(name)) {
            g.add(name);
            notify(state(t));
          }
          growField(t, name, value);
        }
      } else if (isList(t)) {
        if (name === null) growField(t, ELEMENTS, value);
        else escape(value);
      } else {
        escape(value);
        if (t !== UNK) escape([t]);
        else if (name !== null) {
          if (!anyNames.has(name)) {
            anyNames.add(name);
            notify(token(names, name));
          }
        } else if (!anyKeyed) {
          anyKeyed = true;
          notify(ANY_KEYED);
        }
      }
    }
  }
  // What targets may be may now hold any member.
  function widen(targets) {
    for (const t of targets) {
      if (isObj(t)) mark(wide, t);
      else if (t === UNK && !anyWide) {
        anyWide = true;
        notify(ANY_WIDE);
      }
    }
  }

  const steps = [];
  const step = (run) => steps.push({ run, queued: true });
  for (const f of P.flows) if (f.key && (f.atom !== undefined || !primitive(f.expr))) step(() => grow(slot(f.key, ATOMS), f.atom !== undefined ? [f.atom] : val(f.scan, f.expr)));
  // A global named by a string may be reached by name.
  for (const k of P.globals) if (P.texts.has(k.global)) step(() => escape(valOfKey(k)));
  for (const it of P.iterations) step(() => grow(slot(it.key, ATOMS), elementsOf(val(it.scan, it.expr), new Set())));
  for (const [fn, info] of P.fns) {
    step(() => {
      const r = slot(fn, RETS);
      if (fn.type === 'ArrowFunctionExpression' && fn.expression) grow(r, val(info.scan, fn.body));
      else for (const e of info.returns) grow(r, val(info.scan, e));
      if (fn.async || fn.generator) escape(read(r));
      dep(state(fn));
      if (escaped.has(fn)) {
        enter(fn, UNKNOWN, fn.params.map(() => UNKNOWN));
        escape(read(r));
      }
    });
  }
  for (const { scan, call } of P.calls) {
    const c = call.callee;
    const method = c.type === 'MemberExpression' ? memberName(c) : null;
    // A browser function (Math.max, console.log) given only primitives: nothing to follow.
    let root = c;
    while (root.type === 'MemberExpression') root = root.object;
    if (root.type === 'Identifier' && !P.declared.has(root.name) && typeof root[KEY] === 'string'
      && call.arguments.every((a) => a.type !== 'SpreadElement' && primitive(a))) continue;
    const memo = { sizes: [], done: new Set() };
    step(() => {
      let listAdd = false;
      if (c.type === 'MemberExpression') {
        for (const a of val(scan, c.object)) {
          if (!isList(a)) continue;
          if (LIST_ADDS.has(method)) {
            listAdd = true;
            call.arguments.forEach((arg) => growField(a, ELEMENTS, arg.type === 'SpreadElement' ? elementsOf(val(scan, arg.argument), new Set()) : val(scan, arg)));
          } else escape(read(fieldSet(a, ELEMENTS)));
        }
      }
      for (const arg of call.arguments) if (arg.type === 'SpreadElement') escape(elementsOf(val(scan, arg.argument), new Set()));
      callTargets(scan, call, memo, (fn, self, args, spilled) => {
        if (fn === UNK) {
          if (!listAdd) args.forEach(escape);
          return;
        }
        if (spilled) escape(elementsOf(spilled, new Set()));
        if (args) enter(fn, self, args);
        else grow(slot(fn, THIS), self);
      });
    });
  }
  // What an event's emitter hands on reaches the subscribers of its name.
  const heard = new Map();
  for (const sb of P.subs) (heard.get(sb.name) || heard.set(sb.name, []).get(sb.name)).push(sb);
  for (const e of P.emits) {
    for (const sb of heard.get(e.name) || []) {
      if (!sb.fn) continue;
      // Entering again with what is known already adds nothing: the step may run as often as its
      // arguments grow.
      step(() => {
        const args = e.args.map((a) => (a.type === 'SpreadElement' ? UNKNOWN : val(e.scan, a)));
        for (const f of val(sb.scan, sb.fn)) if (isFn(f)) enter(f, NONE, args);
      });
    }
  }
  for (const { scan, expr } of P.escapes) step(() => escape(val(scan, expr)));
  for (const { scan, expr } of P.widens) step(() => widen(val(scan, expr)));
  for (const { scan, expr } of P.spills) step(() => { for (const a of val(scan, expr)) escape(anyMemberInto(a, new Set())); });
  for (const w of P.writes) {
    step(() => {
      const targets = val(w.scan, w.object);
      if (w.formed) widen(targets);
      write(targets, w.name, w.value ? val(w.scan, w.value) : UNKNOWN);
    });
  }
  for (const c of P.copies) {
    step(() => {
      const targets = val(c.scan, c.target);
      for (const a of val(c.scan, c.source)) {
        if (isObj(a) && !wide.has(a)) {
          dep(state(a));
          for (const k of keysOf(a)) {
            const v = new Set();
            if (c.unknownValues) v.add(UNK);
            else memberInto(a, k, v);
            write(targets, k, v);
          }
          if (keyed.has(a)) write(targets, null, read(fieldSet(a, COMPUTED)));
        } else if (!isFn(a)) {
          if (isList(a)) escape(read(fieldSet(a, ELEMENTS)));
          widen(targets);
        }
      }
    });
  }
  for (const [site, scan] of P.sites) {
    const parts = isList(site) ? site.elements : site.properties;
    if (parts.every((p) => !p || (p.type === 'Property' && p.kind === 'init' && keyName(p) !== null && keyName(p) !== '__proto__' && primitive(p.value)))) continue;
    step(() => {
      if (isList(site)) {
        for (const e of site.elements) {
          if (e) growField(site, ELEMENTS, e.type === 'SpreadElement' ? elementsOf(val(scan, e.argument), new Set()) : val(scan, e));
        }
        return;
      }
      for (const p of site.properties) {
        if (p.type !== 'Property') continue;
        const k = keyName(p);
        if (k === null) write([site], null, val(scan, p.value));
        else if (k === '__proto__' && !p.computed && !p.method && !p.shorthand) widen([site]);
        else if (p.kind === 'init') growField(site, k, val(scan, p.value));
        else if (p.kind === 'get') {
          grow(slot(p.value, THIS), [site]);
          growField(site, k, read(slot(p.value, RETS)));
        }
      }
    });
    // What an escaped literal holds escapes with it.
    step(() => {
      dep(state(site));
      if (!escaped.has(site)) return;
      dep(token(allFields, site));
      for (const atoms of (site[FIELDS] || new Map()).values()) escape(atoms);
      if (isObj(site)) for (const p of site.properties) if (p.type === 'Property' && p.kind !== 'init') escape([p.value]);
    });
  }
  for (const fn of P.classParts) escaped.add(fn);
  queue.push(...steps);
  for (let i = 0; i < queue.length; i++) {
    const s = queue[i];
    s.queued = false;
    current = s;
    s.run();
    current = null;
    // The queue's done part goes now and then, so it does not grow without end.
    if (i > 100000) {
      queue.splice(0, i + 1);
      i = -1;
    }
  }

  // The page's own objects: what its top-level names may hold.
  const own = new Set();
  for (const k of P.globals) for (const a of valOfKey(k)) if (isObj(a)) own.add(a);
  let checked = 0;
  let calls = 0;
  const missing = [];
  const uncalled = [];
  const unchecked = [];
  for (const g of P.guards) {
    const atoms = [...(g.key ? valOfKey(g.key) : val(g.scan, g.expr))];
    const why = !atoms.length ? 'nothing seen' : atoms.some((a) => !isObj(a)) ? 'not only objects'
      : atoms.some((a) => !own.has(a)) ? 'not a top-level object' : atoms.some((a) => wide.has(a) || (escaped.has(a) && anyWide)) ? 'any member' : '';
    if (why) {
      if (!g.call) unchecked.push({ where: g.where, object: g.text, member: g.member, why });
      continue;
    }
    if (g.call) calls++;
    else checked++;
    if (OBJECT_MEMBERS.has(g.member) || atoms.some((a) => keysOf(a).has(g.member) || unseen(a, g.member))) continue;
    (g.call ? uncalled : missing).push({ where: g.where, object: g.text, member: g.member });
  }

  // The channel's names against its table, when the page has one, and who hears each against
  // the folders its entry names (hearers: [...]).
  const events = { unknown: [], unsent: [], unheard: [], bare: [], absent: [], undeclared: [] };
  const tables = P.declared.has(EVENT_TABLE) ? [...valOfKey(P.gKey(EVENT_TABLE))].filter(isObj) : [];
  if (tables.length) {
    const names = new Set(tables.flatMap((t) => [...keysOf(t)]));
    for (const c of [...P.subs, ...P.emits]) if (!names.has(c.name) || OBJECT_MEMBERS.has(c.name)) events.unknown.push({ where: c.where, name: c.name });
    const sent = new Set(P.emits.map((e) => e.name));
    const subscribed = new Set(P.subs.map((x) => x.name));
    for (const n of names) {
      if (!sent.has(n)) events.unsent.push(n);
      if (!subscribed.has(n)) events.unheard.push(n);
    }
    const hearers = eventHearers(tables, P.sites, events.bare);
    for (const [name, { where, folders }] of hearers) {
      const by = new Set(P.subs.filter((x) => x.name === name).map((x) => x.scan.folder));
      for (const folder of folders) if (!by.has(folder) && subscribed.has(name)) events.absent.push({ where, name, folder });
    }
    for (const x of P.subs) {
      const entry = hearers.get(x.name);
      if (entry && !entry.folders.has(x.scan.folder)) events.undeclared.push({ where: x.where, name: x.name, folder: x.scan.folder });
    }
  }

  // Member reads of the records of a table: each names a field one of its records has. A read
  // is checked when all it may stand for are such records (or a plain {} nothing fills).
  const fields = [];
  for (const table of RECORD_TABLES) {
    if (!P.declared.has(table)) continue;
    const records = new Set();
    for (const t of valOfKey(P.gKey(table))) {
      if (!isObj(t)) continue;
      for (const atoms of (t[FIELDS] || new Map()).values()) for (const a of atoms) if (isObj(a)) records.add(a);
    }
    if (!records.size) continue;
    const empty = (a) => isObj(a) && !a.properties.length && !(gained.get(a) || NONE).size && !escaped.has(a) && !wide.has(a) && !keyed.has(a);
    for (const r of P.reads) {
      const atoms = [...val(r.scan, r.expr)];
      if (!atoms.some((a) => records.has(a)) || !atoms.every((a) => records.has(a) || empty(a))) continue;
      if (OBJECT_MEMBERS.has(r.member) || [...records].some((a) => keysOf(a).has(r.member) || unseen(a, r.member))) continue;
      fields.push({ where: r.where, table, object: r.text, member: r.member });
    }
    // A record read by destructuring or under a computed key names fields the check cannot see.
    const record = (atoms) => [...atoms].some((a) => records.has(a));
    for (const d of P.destructured) if (record(val(d.scan, d.expr))) P.forms.push({ where: d.where, form: 'record', text: `${table}: {…}` });
    for (const d of P.paramPatterns) if (record(d.pattern[ATOMS] || NONE)) P.forms.push({ where: d.where, form: 'record', text: `${table}: {…}` });
    for (const r of P.keyedReads) if (record(val(r.scan, r.expr))) P.forms.push({ where: r.where, form: 'record', text: `${table}: ${r.text}[…]` });
  }
  const forms = P.forms.sort((a, b) => a.where.localeCompare(b.where, 'en', { numeric: true }));
  return { checked, calls, missing, uncalled, unchecked, events, fields, forms };
}
