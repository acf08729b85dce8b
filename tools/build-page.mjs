#!/usr/bin/env node
// Assembles the game page, dist/index.html, from page/<subsystem>/ sources.
//
//   node tools/build-page.mjs [--settings config/settings.json] [--out dist/index.html]
//                             [--names build/page-names.json] [--set name=value ...] [--readable]
//                             [--sizes] [--short-names build/page-short-names.json]
//
// It prints the page's bytes by element; --sizes adds them by folder and the largest files.
// --short-names writes which long top-level names the minified scripts shortened, and to what.
//
// The scripts and style sheets are minified; --readable keeps their names, statements and layout
// (comments dropped) for reading and debugging in the browser's tools.
//
// --set replaces one text value of the settings file (a test page naming a back-end on a port the
// system chose: --set backendUrl=http://127.0.0.1:40123).
//
// The element order is fixed (head, style, markup, eight scripts, fonts, track). Each subsystem
// declares its own files in page/<subsystem>/files.json, keyed by element: "style", "markup",
// "fonts", and the script names of page/build.json ("i18n", "engine", "dda", "trophies", "audio",
// "main"); the "layout" of page/build.json orders the markup files in the document. Page sources
// may use %ZUVRA:name% inside string literals for the build identity (identity.json) and the
// deployment settings; the build replaces them with the escaped value.
import { readFileSync, writeFileSync, mkdirSync, existsSync, renameSync, readdirSync, statSync, rmSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { basename, dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as acorn from 'acorn';
import { transformSync } from 'esbuild';
import { analyze } from 'eslint-scope';
import globals from 'globals';
import { scanGuards, checkGuards, HOST_GLOBALS } from './page-guards.mjs';
import { layerFaults, structureInputs } from './page-structure.mjs';
import { scanNames, planShortNames, applyShortNames } from './page-rename.mjs';
import { walk } from './page-members.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const PAGE = join(ROOT, 'page');

export class BuildError extends Error {}

function fail(msg) {
  throw new BuildError(msg);
}

function readJson(file, what) {
  let text;
  try {
    text = readFileSync(file, 'utf8');
  } catch (e) {
    fail(`${what}: cannot read ${rel(file)}: ${e.message}`);
  }
  try {
    return JSON.parse(text);
  } catch (e) {
    fail(`${what}: ${rel(file)} is not valid JSON: ${e.message}`);
  }
}

function rel(file) {
  return relative(ROOT, file) || file;
}

const lf = (s) => s.replace(/\r\n?/g, '\n');

// Values the page sources may ask for with %ZUVRA:name%.
function tokenTable(identity, settings) {
  const table = {};
  for (const [k, v] of Object.entries(identity)) table[k] = v;
  for (const [k, v] of Object.entries(settings)) {
    if (typeof v === 'string' || typeof v === 'number' || typeof v === 'boolean') table[k] = String(v);
  }
  return table;
}

function substitute(text, file, tokens) {
  return text.replace(/%ZUVRA:([A-Za-z0-9_]+)%/g, (m, name) => {
    if (!Object.hasOwn(tokens, name)) fail(`${rel(file)}: unknown build value %ZUVRA:${name}%`);
    return JSON.stringify(tokens[name]).slice(1, -1);
  });
}

function originOf(url, what) {
  if (!url) return null;
  let u;
  try {
    u = new URL(url);
  } catch {
    fail(`settings: ${what} is not an address: ${url}`);
  }
  if (u.protocol !== 'https:' && !(u.protocol === 'http:' && /^(127\.0\.0\.1|localhost)$/.test(u.hostname))) {
    fail(`settings: ${what} must be https (plain http only on the loopback): ${url}`);
  }
  return u.origin;
}

// Script 1: the online settings and the ad rules, from the deployment settings.
function settingsScript(settings) {
  const cloud = {
    url: settings.backendUrl || '',
    key: settings.backendKey || '',
    keyPrefix: settings.backendKeyPrefix || '',
    userDomain: settings.backendUserDomain || '',
    googleWebClientId: settings.googleWebClientId || '',
    vsVerifyUrl: settings.vsVerifyUrl || '',
  };
  const ads = settings.ads || {};
  return [
    `window.ZUVRA_CLOUD = ${JSON.stringify(cloud)};`,
    `window.ZUVRA_ADS = Object.assign(${JSON.stringify(ads)}, window.ZUVRA_ADS || {});`,
  ].join('\n');
}

// One mark on the page's performance timeline; nothing where the page has no such timeline.
function pageMark(name) {
  return `try{performance.mark(${JSON.stringify(`zuvra:${name}`)})}catch{}`;
}

function subsystemFiles(pageDir, sub) {
  const file = join(pageDir, sub, 'files.json');
  if (!existsSync(file)) return {};
  const list = readJson(file, 'build');
  if (typeof list !== 'object' || list === null || Array.isArray(list)) fail(`${rel(file)}: must be an object of file lists`);
  return list;
}

// The folder whose files.json lists a file, as page/build.json names it (screens/tours).
function listingFolder(pageDir, file) {
  let dir = dirname(file);
  while (dir.startsWith(pageDir) && dir !== pageDir && !existsSync(join(dir, 'files.json'))) dir = dirname(dir);
  return relative(pageDir, dir).split(/[\\/]/).join('/');
}

function gather(pageDir, subs, element) {
  const out = [];
  for (const sub of subs) {
    const lists = subsystemFiles(pageDir, sub);
    const names = lists[element];
    if (names === undefined) continue;
    if (!Array.isArray(names)) fail(`page/${sub}/files.json: "${element}" must be a list`);
    for (const name of names) {
      const file = join(pageDir, sub, name);
      if (!existsSync(file)) fail(`page/${sub}/files.json: "${element}" lists ${name}, which does not exist`);
      out.push(file);
    }
  }
  return out;
}

// Markup lives with its feature, so the folders' files come in folder order; `layout` (the file
// names of page/build.json, without .html) puts them back into the document's order. Every markup
// file has exactly one place in it, and a name belongs to one folder only.
function laidOut(files, layout) {
  if (layout === undefined) return files;
  if (!Array.isArray(layout)) fail('page/build.json: "layout" must be a list');
  const byName = new Map();
  for (const f of files) {
    const name = basename(f).replace(/\.html$/, '');
    if (byName.has(name)) fail(`two markup files named ${name}: ${rel(byName.get(name))} and ${rel(f)}`);
    byName.set(name, f);
  }
  const out = [];
  const placed = new Set();
  for (const name of layout) {
    if (placed.has(name)) fail(`page/build.json: "layout" places ${name} twice`);
    placed.add(name);
    if (!byName.has(name)) fail(`page/build.json: "layout" places ${name}, which no folder lists as markup`);
    out.push(byName.get(name));
    byName.delete(name);
  }
  const left = [...byName.values()].map(rel);
  if (left.length) fail(`page/build.json: "layout" leaves out markup: ${left.join(', ')}`);
  return out;
}

// Top-level names a classic script puts into the shared global scope.
export function topLevelNames(ast) {
  const names = [];
  const addPattern = (p) => {
    if (!p) return;
    switch (p.type) {
      case 'Identifier': names.push(p.name); break;
      case 'ObjectPattern': p.properties.forEach((q) => addPattern(q.type === 'RestElement' ? q.argument : q.value)); break;
      case 'ArrayPattern': p.elements.forEach(addPattern); break;
      case 'RestElement': addPattern(p.argument); break;
      case 'AssignmentPattern': addPattern(p.left); break;
    }
  };
  for (const node of ast.body) {
    if (node.type === 'VariableDeclaration') node.declarations.forEach((d) => addPattern(d.id));
    else if ((node.type === 'FunctionDeclaration' || node.type === 'ClassDeclaration') && node.id) names.push(node.id.name);
  }
  return names;
}

function parseScript(text, label) {
  try {
    return acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'script', locations: true, ranges: true });
  } catch (e) {
    const where = e.loc ? `:${e.loc.line}:${e.loc.column + 1}` : '';
    fail(`${label}${where}: does not parse: ${e.message.replace(/ \(\d+:\d+\)$/, '')}`);
  }
}

// Top-level declarations of a classic script with their kinds: var and function declarations
// are properties of the global object (read through typeof, globalThis[name] and window[name]),
// let, const and class only names of the shared scope. Minifying must keep every one as it was.
function topLevelKinds(ast) {
  const out = [];
  for (const node of ast.body) {
    if (node.type === 'VariableDeclaration') out.push(...topLevelNames({ body: [node] }).map((n) => `${node.kind} ${n}`));
    else if (node.type === 'FunctionDeclaration' || node.type === 'ClassDeclaration') {
      out.push(`${node.type === 'ClassDeclaration' ? 'class' : 'function'} ${node.id.name}`);
    }
  }
  return out.sort();
}

// esbuild keeps some comments where it does not minify; they go, since they may hold any character.
function withoutComments(text, label) {
  const cuts = [];
  try {
    acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'script', onComment: (block, _t, start, end) => cuts.push([start, end, block]) });
  } catch (e) {
    fail(`${label}: does not parse once rewritten: ${e.message}`);
  }
  let out = text;
  for (const [start, end, block] of cuts.reverse()) out = out.slice(0, start) + (block ? ' ' : '') + out.slice(end);
  return out.replace(/[ \t]+$/gm, '');
}

// A const inside a function or block that nothing assigns to behaves as a let: the same scope, the
// same dead zone before its declaration, the same binding per loop turn. As let, esbuild can join it
// with the declarations around it, and each keyword is two bytes shorter. Top-level ones stay as
// written (their kinds are the page's shared names), and so does every one that code assigns to
// (that assignment throws), and a file with a direct eval or a with statement keeps all of them.
function nestedConstsAsLet(text, ast) {
  const manager = analyze(ast, { ecmaVersion: 2025, sourceType: 'script' });
  if (manager.scopes.some((s) => s.type === 'with' || s.directCallToEvalScope)) return text;
  const top = new Set(ast.body);
  const keep = new Set();
  const found = new Set();
  for (const scope of manager.scopes) {
    for (const v of scope.variables) {
      for (const def of v.defs) {
        if (def.type !== 'Variable' || def.parent.kind !== 'const' || top.has(def.parent)) continue;
        found.add(def.parent);
        if (v.references.some((r) => r.isWrite() && !r.init)) keep.add(def.parent);
      }
    }
  }
  let out = text;
  for (const node of [...found].filter((n) => !keep.has(n)).sort((a, b) => b.start - a.start)) {
    if (out.slice(node.start, node.start + 5) !== 'const') fail(`internal: no const at ${node.start}`);
    out = `${out.slice(0, node.start)}let  ${out.slice(node.start + 5)}`;
  }
  return out;
}

// Scripts are minified: every byte of the page passes the web view's loader and parser before the
// game starts. Layout, syntax and the names of locals shrink; top-level names are the page's shared
// names and stay (esbuild renames none in a script without a module format; the build checks it).
// The readable form keeps names and statements as written and drops only the comments. Characters
// outside ASCII become escapes: the web view keeps a text with a single such character in two bytes
// a character, and copies the whole text again for every piece of the document it receives.
function compact(text, label, { readable, ast }) {
  let out;
  try {
    out = transformSync(readable ? text : nestedConstsAsLet(text, ast), {
      loader: 'js', target: 'esnext', charset: 'ascii', legalComments: 'none', ...(readable ? {} : { minify: true }),
    }).code;
  } catch (e) {
    fail(`${label}: cannot be minified: ${e.message}`);
  }
  if (readable) out = withoutComments(out, label);
  out = out.replace(/\n*$/, '');
  checkNoClose(out, 'script', label);
  const wide = /[^\x00-\x7f]/.exec(out);
  if (wide) {
    const code = wide[0].codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
    fail(`${label}: keeps "${wide[0]}" (U+${code}) where the build cannot escape it (in a regular expression, write \\u${code})`);
  }
  const before = topLevelKinds(ast);
  const after = topLevelKinds(parseScript(out, `${label} (minified)`));
  if (before.join('\n') !== after.join('\n')) {
    const lost = before.filter((d) => !after.includes(d));
    const gained = after.filter((d) => !before.includes(d));
    fail(`${label}: minifying changed its top-level names (lost: ${lost.join(', ') || 'none'}; gained: ${gained.join(', ') || 'none'})`);
  }
  return out;
}

const hex4 = (c) => c.charCodeAt(0).toString(16).padStart(4, '0');

// Data text in ASCII (see compact): JSON's own escape for every character outside it.
function jsonAscii(text) {
  return text.replace(/[^\x00-\x7f]/g, (c) => `\\u${hex4(c)}`);
}

// JSON as the text of a script element: the HTML parser ends that element at "</script" and reads
// "<!--" as the start of an escaped section, so neither may appear; JSON's own escapes keep both
// out ("\/" is "/"), and every other "<" stays one byte.
function dataScriptText(json) {
  return json.replace(/<\//g, '<\\/').replace(/<!/g, '\\u003c!');
}

// A style sheet minified (readable: only without its comments), in ASCII with CSS's own escapes
// (see compact).
function cssCompact(text, label, { readable }) {
  let out;
  try {
    out = transformSync(text, { loader: 'css', charset: 'ascii', legalComments: 'none', ...(readable ? {} : { minify: true }) }).code;
  } catch (e) {
    fail(`${label}: cannot be minified: ${e.message}`);
  }
  out = out.replace(/\n*$/, '');
  if (!readable) out = tighter(out);
  checkNoClose(out, 'style', label);
  return out;
}

// Spaces esbuild keeps where they are optional: around "*" and "/" inside calc() (unlike those
// around "+" and "-"; outside calc() a spaced "*" is a selector's), and after the colon of a custom
// property (its value is read without leading white space).
function tighter(css) {
  return css.split(/("(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*')/).map((part, i) => {
    if (i % 2) return part; // a string
    let out = '';
    let at = 0;
    for (const m of part.matchAll(/calc\(/gi)) {
      if (m.index < at) continue;
      let depth = 0;
      let end = m.index + 4;
      for (; end < part.length; end++) {
        if (part[end] === '(') depth++;
        else if (part[end] === ')' && --depth === 0) break;
      }
      out += part.slice(at, m.index) + part.slice(m.index, end + 1).replace(/ ([*/]) /g, '$1');
      at = end + 1;
    }
    return (out + part.slice(at)).replace(/([{;]--[\w-]+): /g, '$1:');
  }).join('');
}

// A start tag, its attributes quoted or not.
const START_TAG = /<[a-zA-Z][\w:-]*(?:\s+[\w:.@-]+(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'=<>`]+))?)*\s*\/?>/g;

// Markup as the HTML parser reads it, in fewer bytes: without the indentation of its lines (a run of
// white space that holds a line break renders as one space either way, and stays a run of white
// space, so every text node stays), and without the quotes of attribute values that need none (the
// same value either way; kept before "/>", where the slash would join the value), and without its
// comments, which nothing reads (a run of white space they stood in stays one). The content of
// pre and textarea, where white space shows, stays as written.
function markupText(text, { readable }) {
  if (readable) return text;
  return text.split(/(<(pre|textarea)\b[\s\S]*?<\/\2>)/i).map((part, i) => {
    if (i % 3 === 1) return part;
    if (i % 3 === 2) return '';
    let out = part.replace(/<!--[\s\S]*?-->/g, '').replace(/\n[ \t]+/g, '\n').replace(/\n{2,}/g, '\n');
    if (i === 0) out = out.replace(/^\n/, ''); // the files are joined with a line break
    return out.replace(START_TAG, (tag) => tag.replace(/(\s[\w:.@-]+=)"([^\s"'=<>`&]+)"(?!\/)/g, '$1$2'));
  }).join('');
}

// The member guard check reads the whole page at once and costs about what parsing it does. Its
// answer depends only on the scripts as written (the settings' values fill texts, which name no
// member) and on the check's own code, so it is kept in build/cache under a digest of both and
// the next build of the same sources (the test page, every test that builds one) takes it from
// there. A cache that cannot be read or written is no cache.
const MEMBER_CACHE = join(ROOT, 'build', 'cache');
const MEMBER_CACHE_KEEP = 6;

function memberCacheFile(files) {
  const h = createHash('sha256');
  for (const tool of ['page-guards.mjs', 'page-members.mjs']) h.update(readFileSync(join(ROOT, 'tools', tool)));
  for (const f of files) h.update(`\0${rel(f)}\0`).update(readFileSync(f));
  return join(MEMBER_CACHE, `member-guards-${h.digest('hex').slice(0, 32)}.json`);
}

function memberCacheRead(file) {
  try {
    const v = JSON.parse(readFileSync(file, 'utf8'));
    return Number.isInteger(v.checked) && ['missing', 'uncalled', 'fields', 'forms'].every((k) => Array.isArray(v[k])) && v.events ? v : null;
  } catch {
    return null;
  }
}

function memberCacheWrite(file, verdict) {
  try {
    mkdirSync(MEMBER_CACHE, { recursive: true });
    const tmp = `${file}.${process.pid}.tmp`;
    writeFileSync(tmp, JSON.stringify(verdict));
    renameSync(tmp, file);
    const kept = readdirSync(MEMBER_CACHE).filter((n) => n.startsWith('member-guards-') && n.endsWith('.json'))
      .map((n) => ({ n, t: statSync(join(MEMBER_CACHE, n)).mtimeMs })).sort((a, b) => b.t - a.t);
    for (const { n } of kept.slice(MEMBER_CACHE_KEEP)) rmSync(join(MEMBER_CACHE, n), { force: true });
  } catch { /* the next build checks again */ }
}

// The layer check reads the whole page's syntax trees too (tools/page-structure.mjs); its answer
// is kept beside the member check's, under a digest of the files it read and its own code.
function layerVerdict(pageDir) {
  const h = createHash('sha256');
  for (const tool of ['page-structure.mjs', 'page-guards.mjs', 'page-members.mjs', 'build-page.mjs']) h.update(readFileSync(join(ROOT, 'tools', tool)));
  for (const f of structureInputs(pageDir)) h.update(`\0${rel(f)}\0`).update(readFileSync(f));
  const file = join(MEMBER_CACHE, `layers-${h.digest('hex').slice(0, 32)}.json`);
  try {
    const v = JSON.parse(readFileSync(file, 'utf8'));
    if (Array.isArray(v.faults)) return v.faults;
  } catch { /* not kept yet */ }
  const faults = layerFaults(pageDir);
  try {
    mkdirSync(MEMBER_CACHE, { recursive: true });
    const tmp = `${file}.${process.pid}.tmp`;
    writeFileSync(tmp, JSON.stringify({ faults }));
    renameSync(tmp, file);
    const kept = readdirSync(MEMBER_CACHE).filter((n) => n.startsWith('layers-') && n.endsWith('.json'))
      .map((n) => ({ n, t: statSync(join(MEMBER_CACHE, n)).mtimeMs })).sort((a, b) => b.t - a.t);
    for (const { n } of kept.slice(MEMBER_CACHE_KEEP)) rmSync(join(MEMBER_CACHE, n), { force: true });
  } catch { /* the next build checks again */ }
  return faults;
}

// Forms the checks cannot follow, by the name page-guards.mjs and page-members.mjs give them.
const UNFOLLOWED = {
  event: "an event named by an expression (the channel's names are written out, for the build to check them against EVENTS)",
  subscribe: "a subscriber inside a function or a block (hearers subscribe at their file's top level, where the build sees each one)",
  byName: 'a call by name whose name is an expression (the build checks written-out names only)',
  record: "a play mode's record read by destructuring or under a computed key (the build checks its fields by name)",
};

// The folders whose files may reach the page's names from outside its code: the tests (in
// Node's vm and in the browser, by name), the benchmarks, the tools, the setup scripts and the
// native program (which runs script in the web view).
export const OUTSIDE = ['test', 'bench', 'tools', 'scripts', 'src'];

const WORD = /[A-Za-z_$][\w$]*/g;
const wordsCache = new Map();

function textFiles(dir, out = []) {
  let entries;
  try {
    entries = readdirSync(dir, { withFileTypes: true });
  } catch {
    return out;
  }
  for (const e of entries.sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const p = join(dir, e.name);
    if (e.isDirectory()) textFiles(p, out);
    else if (e.isFile()) out.push(p);
  }
  return out;
}

// Every word of the text files under the folders (files with a NUL byte are not text). Reading
// them all costs more than a build of a cached page, so the set is kept in build/cache under a
// digest of the files' names, sizes and times; a cache that cannot be read or written is none.
function wordsUnder(dirs, skip = new Set()) {
  const files = [];
  const sig = createHash('sha256');
  for (const file of dirs.flatMap((d) => textFiles(resolve(ROOT, d)))) {
    if (skip.has(file)) continue;
    let st;
    try {
      st = statSync(file);
    } catch {
      continue;
    }
    const key = `${file}\0${st.size}\0${st.mtimeMs}\0${st.ctimeMs}`;
    files.push({ file, key });
    sig.update(`${key}\n`);
  }
  const cacheFile = join(MEMBER_CACHE, `words-${sig.digest('hex').slice(0, 32)}.json`);
  try {
    const kept = JSON.parse(readFileSync(cacheFile, 'utf8'));
    if (Array.isArray(kept)) return new Set(kept);
  } catch { /* not kept yet */ }
  const words = new Set();
  for (const { file, key } of files) {
    let found = wordsCache.get(key);
    if (!found) {
      let buf;
      try {
        buf = readFileSync(file);
      } catch {
        continue;
      }
      found = buf.includes(0) ? [] : [...new Set(buf.toString('utf8').match(WORD) || [])];
      wordsCache.set(key, found);
    }
    for (const w of found) words.add(w);
  }
  try {
    mkdirSync(MEMBER_CACHE, { recursive: true });
    const tmp = `${cacheFile}.${process.pid}.tmp`;
    writeFileSync(tmp, JSON.stringify([...words]));
    renameSync(tmp, cacheFile);
    const kept = readdirSync(MEMBER_CACHE).filter((n) => n.startsWith('words-') && n.endsWith('.json'))
      .map((n) => ({ n, t: statSync(join(MEMBER_CACHE, n)).mtimeMs })).sort((a, b) => b.t - a.t);
    for (const { n } of kept.slice(MEMBER_CACHE_KEEP)) rmSync(join(MEMBER_CACHE, n), { force: true });
  } catch { /* the next build reads them again */ }
  return words;
}

// The words of the `outside` folders, sorted: what decides, with the page's own sources, which
// names keep their length (a cache of built pages keys on it).
export function outsideWords(outside = OUTSIDE) {
  return [...wordsUnder(outside)].sort();
}

// Short names for long top-level names: the scripts are smaller by about a twentieth. A name gets
// one when it is declared as var, let, const or function, when the files of one script element
// alone use it (the vm tests run some scripts as built next to other scripts' own sources, which
// name each other in full), and when nothing can reach it but the page's own references to it: no
// string or template of any script holds it as a word (what the page calls by name, through
// globalThis, it writes as a string), no script reads it as a property of the global object, no
// markup, style sheet or data file of the page holds it, no test script given to the build, and no
// file of `outside` (so a test, a benchmark or the native program finds every name it uses). The
// short names are no page name, no name a script reaches as a global, no browser or host global,
// no word of those files, and bound in no file that uses the name they stand for; the build checks
// after rewriting that every reference still reaches its declaration and that no renamed name is
// left. Answers the map of long names to short ones.
function shortenNames({ files, settings, testScript, pageDir, order, outside, names }) {
  const scans = files.map((f) => ({ f, scan: scanNames(f.code, f.label) }));
  if (scans.some((s) => s.scan.dynamic)) return new Map();
  const keep = new Set();
  const taken = new Set([...names.keys(), ...Object.keys(globals.browser), ...Object.keys(globals.builtin), ...HOST_GLOBALS]);
  const hold = (word) => {
    keep.add(word);
    taken.add(word);
  };
  const elements = new Map();
  for (const { f, scan } of scans) {
    for (const name of scan.global.keys()) {
      taken.add(name);
      if (!elements.has(name)) elements.set(name, f.key);
      else if (elements.get(name) !== f.key) keep.add(name);
    }
    walk(f.ast, (n) => {
      if ((n.type === 'Literal' && typeof n.value === 'string') || n.type === 'TemplateElement') {
        for (const w of String(n.type === 'Literal' ? n.value : n.value.cooked ?? n.value.raw).match(WORD) || []) hold(w);
      } else if (n.type === 'MemberExpression' && !n.computed && n.object.type === 'Identifier'
        && GLOBAL_OBJECT_NAMES.has(n.object.name) && n.property.type === 'Identifier') hold(n.property.name);
    });
  }
  for (const w of `${settings}\n${testScript || ''}`.match(WORD) || []) hold(w);
  const fontFiles = new Set(gather(pageDir, order.fonts || [], 'fonts'));
  const scriptSet = new Set(files.map((f) => resolve(ROOT, f.label)));
  const pageWords = wordsUnder([pageDir], new Set([...fontFiles, ...scriptSet, join(pageDir, order.track || '')]));
  for (const w of pageWords) hold(w);
  for (const w of wordsUnder(outside)) hold(w);

  const kinds = new Map();
  for (const f of files) {
    for (const d of topLevelKinds(f.ast)) {
      const [kind, name] = d.split(' ');
      kinds.set(name, kind);
    }
  }
  const candidates = new Map();
  const users = new Map();
  for (const { scan } of scans) {
    for (const [name, ids] of scan.global) {
      if (!kinds.has(name) || kinds.get(name) === 'class' || keep.has(name)) continue;
      candidates.set(name, (candidates.get(name) || 0) + ids.length);
      if (!users.has(name)) users.set(name, []);
      users.get(name).push(scan);
    }
  }
  const plan = planShortNames(candidates, users, taken);
  for (const { f, scan } of scans) {
    if (![...scan.global.keys()].some((n) => plan.has(n))) continue;
    const code = applyShortNames(f.code, scan, plan);
    const after = scanNames(code, `${f.label} (short names)`);
    for (const [name, ids] of scan.global) {
      const now = plan.get(name) ?? name;
      const left = plan.has(name) ? after.global.get(name) : null;
      if (left) fail(`${f.label}: short names left ${name} behind`);
      if ((after.global.get(now) || []).length !== ids.length) fail(`${f.label}: the short name ${now} of ${name} does not reach it everywhere`);
    }
    const want = topLevelKinds(f.ast).map((d) => d.replace(/ (.*)/, (m, n) => ` ${plan.get(n) ?? n}`)).sort();
    const got = topLevelKinds(parseScript(code, `${f.label} (short names)`));
    if (want.join('\n') !== got.join('\n')) fail(`${f.label}: short names changed its top-level declarations`);
    f.code = code;
  }
  return plan;
}

const GLOBAL_OBJECT_NAMES = new Set(['window', 'globalThis', 'self', 'top', 'parent', 'frames']);

function checkNoClose(text, tag, label) {
  if (new RegExp(`</${tag}`, 'i').test(text)) fail(`${label}: contains "</${tag}", which would end its element early`);
}

function withOverrides(settings, overrides) {
  const out = { ...settings };
  for (const [k, v] of Object.entries(overrides || {})) {
    if (!Object.hasOwn(settings, k) || typeof settings[k] !== 'string') fail(`settings: ${k} is not a text setting`);
    if (typeof v !== 'string') fail(`settings: the value for ${k} must be a text`);
    out[k] = v;
  }
  return out;
}

// `testScript` (tests only, never the shipped page): one more script after the main script, with
// its digest in the policy; a desktop test drives the page with it where no browser kit reaches.
// `outside`: the folders whose words are names that something outside the page's own code may
// reach (see shortenNames); a test of the build gives its own.
export function buildPage({
  settingsFile = join(ROOT, 'config/settings.json'), pageDir = PAGE, overrides, testScript, readable = false, outside = OUTSIDE,
} = {}) {
  const identity = readJson(join(ROOT, 'identity.json'), 'build');
  const settings = withOverrides(readJson(settingsFile, 'settings'), overrides);
  const order = readJson(join(pageDir, 'build.json'), 'build');
  const tokens = tokenTable(identity, settings);

  const load = (file) => substitute(lf(readFileSync(file, 'utf8')), file, tokens);

  // Scripts: each file parses on its own, no two files declare the same top-level name, every
  // guard by name names something the page declares or a browser or host global, and every member
  // guard on the page's own objects a member they have.
  const scriptKeys = ['i18n', 'engine', 'dda', 'trophies', 'audio', 'main'];
  const memberCache = memberCacheFile(scriptKeys.flatMap((key) => gather(pageDir, order.scripts[key] || [], key)));
  const memberVerdict = memberCacheRead(memberCache);
  const owners = new Map();
  const guardScans = [];
  const declare = (names, label) => {
    for (const n of names) {
      if (owners.has(n)) fail(`duplicate top-level name "${n}": declared in ${owners.get(n)} and in ${label}`);
      owners.set(n, label);
    }
  };
  // Bytes of each source file in the page, by element: the build's size report (`sizes`).
  const fileSizes = [];
  const scriptFiles = [];
  const compactFiles = (files, key) => {
    for (const file of files) {
      const text = load(file);
      const label = rel(file);
      checkNoClose(text, 'script', label);
      const ast = parseScript(text, label);
      declare(topLevelNames(ast), label);
      guardScans.push(scanGuards(ast, label, { members: !memberVerdict, folder: listingFolder(pageDir, file) }));
      scriptFiles.push({ key, label, ast, code: compact(text, label, { readable, ast }) });
    }
  };

  const s1 = settingsScript(settings);
  const s1Ast = parseScript(s1, 'online settings');
  declare(topLevelNames(s1Ast), 'online settings');
  // The online settings hold the deployment's values, none of the page's objects.
  guardScans.push(scanGuards(s1Ast, 'online settings', { members: false }));
  for (const key of scriptKeys) compactFiles(gather(pageDir, order.scripts[key] || [], key), key);
  const short = readable ? new Map() : shortenNames({ files: scriptFiles, settings: s1, testScript, pageDir, order, outside, names: owners });
  // Start-up marks (the desktop benchmark reads them back): the first script's start and the end
  // of each script, on the page's performance timeline.
  const scripts = [{ text: `${pageMark('first')}\n${s1}\n${pageMark('end:settings')}` }];
  for (const key of scriptKeys) {
    // The readable form names each file; the minified one keeps a file a line, no more.
    const parts = scriptFiles.filter((f) => f.key === key).map((f) => {
      const code = readable ? `// ${f.label}\n${f.code}` : f.code;
      fileSizes.push({ element: key, file: f.label, bytes: Buffer.byteLength(code) + 1 });
      return code;
    });
    scripts.push({ key, text: `${parts.join('\n')}\n${pageMark(`end:${key}`)}` });
  }
  const guards = checkGuards(guardScans, owners.keys());
  if (memberVerdict) {
    guards.checked += memberVerdict.checked;
    for (const k of ['missing', 'uncalled', 'events', 'fields']) guards[k] = memberVerdict[k];
    guards.memberForms = memberVerdict.forms;
  } else {
    memberCacheWrite(memberCache, {
      checked: guards.members, missing: guards.missing, uncalled: guards.uncalled, events: guards.events, fields: guards.fields, forms: guards.memberForms,
    });
  }
  const listed = (list, show) => list.map((g) => `${g.where}: ${show(g)}`).join('; ');
  if (guards.unknown.length) fail(`a guard names something the page does not declare (renamed or removed?): ${listed(guards.unknown, (g) => g.name)}`);
  if (guards.undeclared.length) fail(`a call of a name the page does not declare (misspelt, renamed or removed?): ${listed(guards.undeclared, (g) => g.name)}`);
  const forms = [...guards.forms, ...guards.memberForms];
  for (const [form, what] of Object.entries(UNFOLLOWED)) {
    const list = forms.filter((f) => f.form === form);
    if (list.length) fail(`${what}: ${listed(list, (f) => f.text)}`);
  }
  if (guards.missing.length) fail(`a guard names a member its object does not have (renamed or removed?): ${listed(guards.missing, (g) => `${g.object}.${g.member}`)}`);
  if (guards.uncalled.length) fail(`a call of a member its object does not have (renamed or removed?): ${listed(guards.uncalled, (g) => `${g.object}.${g.member}`)}`);
  const ev = guards.events || { unknown: [], unsent: [], unheard: [], bare: [], absent: [], undeclared: [] };
  if (ev.unknown.length) fail(`an event the channel's table (EVENTS) does not have: ${ev.unknown.map((e) => `${e.where}: ${e.name}`).join('; ')}`);
  if (ev.unsent.length) fail(`an event of the channel's table that nothing emits: ${ev.unsent.join(', ')}`);
  if (ev.unheard.length) fail(`an event of the channel's table that nothing hears: ${ev.unheard.join(', ')}`);
  if (ev.bare.length) fail(`an event of the channel's table that names no hearers ({ kind, hearers: [folders] }): ${listed(ev.bare, (e) => e.name)}`);
  if (ev.undeclared.length) {
    fail(`an event heard by a folder its entry in EVENTS does not name (add it to the hearers, or drop the subscriber): ${listed(ev.undeclared, (e) => `${e.name} (${e.folder})`)}`);
  }
  if (ev.absent.length) {
    fail(`an event whose entry in EVENTS names a folder that does not hear it (a subscriber lost?): ${listed(ev.absent, (e) => `${e.name} (${e.folder})`)}`);
  }
  if (guards.fields.length) {
    const list = guards.fields.map((g) => `${g.where}: ${g.object}.${g.member}`).join('; ');
    fail(`a field that no record of its table (${[...new Set(guards.fields.map((g) => g.table))].join(', ')}) has (renamed or removed?): ${list}`);
  }
  // The folders stand in layers: a folder uses only the folders below it in page/build.json's
  // "layers", but for the uses its "upward" allows, each with its reason.
  const layers = layerVerdict(pageDir);
  if (layers.length) fail(`the page's folders out of their layers (page/build.json): ${layers.join('; ')}`);
  if (testScript) {
    const text = lf(String(testScript));
    checkNoClose(text, 'script', 'test script');
    parseScript(text, 'test script');
    scripts.push({ key: 'test', text });
  }

  // The English dictionary, as data: each subsystem keeps its own entries; they merge into one.
  const dict = {};
  const dictOwner = {};
  for (const file of gather(pageDir, order.dictionary, 'dictionary')) {
    const part = readJson(file, 'dictionary');
    if (typeof part !== 'object' || part === null || Array.isArray(part)) fail(`${rel(file)}: must be one object`);
    for (const [k, v] of Object.entries(part)) {
      if (typeof v !== 'string') fail(`${rel(file)}: the entry for ${JSON.stringify(k)} is not a text`);
      if (Object.hasOwn(dict, k) && dict[k] !== v) {
        fail(`dictionary: ${JSON.stringify(k)} is ${JSON.stringify(dict[k])} in ${dictOwner[k]} but ${JSON.stringify(v)} in ${rel(file)}`);
      }
      dict[k] = v;
      dictOwner[k] = rel(file);
    }
  }
  const dictText = jsonAscii(dataScriptText(JSON.stringify(dict, null, 0)));
  // An entry in two folders' dictionaries counts once, for the last.
  const dictBytes = new Map();
  for (const [k, v] of Object.entries(dict)) {
    const n = jsonAscii(dataScriptText(`${JSON.stringify(k)}:${JSON.stringify(v)}`)).length + 1;
    dictBytes.set(dictOwner[k], (dictBytes.get(dictOwner[k]) || 0) + n);
  }
  for (const [file, bytes] of dictBytes) fileSizes.push({ element: 'dictionary', file, bytes });

  const cssOf = (files, element) => files.map((f) => {
    const t = load(f);
    checkNoClose(t, 'style', rel(f));
    const css = cssCompact(t, rel(f), { readable });
    const out = readable ? `/* ${rel(f)} */\n${css}` : css;
    fileSizes.push({ element, file: rel(f), bytes: Buffer.byteLength(out) + 1 });
    return out;
  }).join('\n');
  const style = cssOf(gather(pageDir, order.style, 'style'), 'style');
  const fonts = cssOf(gather(pageDir, order.fonts, 'fonts'), 'fonts');

  const markupFiles = laidOut(gather(pageDir, order.markup, 'markup'), order.layout);
  const markup = markupFiles.length
    ? markupFiles.map((f) => {
      const out = markupText(load(f).replace(/\n*$/, ''), { readable });
      fileSizes.push({ element: 'markup', file: rel(f), bytes: Buffer.byteLength(out) + 1 });
      return out;
    }).join('\n')
    : '<div id="app" lang="tr"></div>';

  const trackFile = join(pageDir, order.track);
  const track = existsSync(trackFile) ? readFileSync(trackFile).toString('base64') : '';

  // The browser hashes the script's text after turning line ends into LF: hash exactly that.
  const digest = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
  const body = (text) => `\n${text}\n`;
  const executable = scripts.map((s) => body(s.text));

  const connect = [...new Set([
    originOf(settings.backendUrl, 'backendUrl'),
    originOf(settings.webBaseUrl, 'webBaseUrl'),
    originOf(settings.vsVerifyUrl, 'vsVerifyUrl'),
  ].filter(Boolean))];
  const csp = [
    `default-src 'none'`,
    `script-src ${executable.map(digest).join(' ')}`,
    `style-src 'unsafe-inline'`,
    `img-src data: blob:`,
    `font-src data:`,
    `connect-src ${connect.length ? connect.join(' ') : "'none'"}`,
    `media-src 'none'`,
    `object-src 'none'`,
    `frame-src 'none'`,
    `worker-src 'none'`,
    `manifest-src 'none'`,
    `base-uri 'none'`,
    `form-action 'none'`,
  ].join('; ');

  const parts = [
    ['head', '<meta charset="utf-8">'],
    ['head', `<meta http-equiv="Content-Security-Policy" content="${csp}">`],
    ['head', '<meta name="referrer" content="no-referrer">'],
    ['head', '<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover">'],
    ['head', '<meta name="theme-color" content="#F8F6F0">'],
    ['head', `<title>${identity.title}</title>`],
    ['style', `<style>\n${style}\n</style>`],
    ['markup', markup],
    ['settings', `<script>${executable[0]}</script>`],
    ['dictionary', `<script type="application/json" id="i18nEn">${dictText}</script>`],
    ...executable.slice(1).map((t, i) => [scripts[i + 1].key, `<script>${t}</script>`]),
    ['fonts', readable ? '<!-- Embedded font faces: after the scripts, so they do not hold up the first picture. -->' : '<!-- fonts -->'],
    ['fonts', `<style>\n${fonts}\n</style>`],
    ['track', `<script type="text/plain" id="zuvraTrack">${track}</script>`],
  ];
  const lines = parts.map((p) => p[1]);
  const html = lines.join('\n').replace(/\n/g, '\r\n') + '\r\n';
  const names = Object.fromEntries([...owners.entries()].sort((a, b) => a[0].localeCompare(b[0])));
  const shortNames = Object.fromEntries([...short.entries()].sort((a, b) => a[0].localeCompare(b[0])));
  const elements = {};
  for (const [name, text] of parts) elements[name] = (elements[name] || 0) + Buffer.byteLength(text.replace(/\n/g, '\r\n')) + 2;
  const sizes = { total: Buffer.byteLength(html), elements, files: fileSizes };
  return { html, csp, names, shortNames, dict, scripts: executable, guards: guards.checked, sizes };
}

// The page's bytes by element, in one line; `detail` adds them by folder (each folder's files in
// every element: scripts, style, markup, dictionary, fonts) and the largest files. What is not in
// a file is the elements' frame: tags, line ends, the start-up marks, the head.
export function sizeReport(sizes, { detail = false, pageDir = PAGE, top = 40 } = {}) {
  const el = Object.entries(sizes.elements).map(([k, v]) => `${k} ${v}`).join(', ');
  const out = [`${sizes.total} bytes (${sizes.total - (sizes.elements.track || 0)} without the track): ${el}`];
  if (!detail) return out.join('\n');
  const kinds = ['style', 'markup', 'dictionary', 'fonts'];
  const kindOf = (e) => (kinds.includes(e) ? e : 'scripts');
  const columns = ['scripts', ...kinds];
  const folders = new Map();
  for (const f of sizes.files) {
    const folder = relative(pageDir, dirname(join(ROOT, f.file))) || '.';
    if (!folders.has(folder)) folders.set(folder, Object.fromEntries(columns.map((c) => [c, 0])));
    folders.get(folder)[kindOf(f.element)] += f.bytes;
  }
  const pad = (v, n = 9) => String(v).padStart(n);
  const sum = (row) => columns.reduce((a, c) => a + row[c], 0);
  const rows = [...folders.entries()].sort((a, b) => sum(b[1]) - sum(a[1]));
  const width = Math.max(...rows.map(([f]) => f.length), 6);
  out.push('', `${'folder'.padEnd(width)} ${columns.map((c) => pad(c, 11)).join('')} ${pad('total')}`);
  for (const [folder, row] of rows) out.push(`${folder.padEnd(width)} ${columns.map((c) => pad(row[c], 11)).join('')} ${pad(sum(row))}`);
  const inFiles = sizes.files.reduce((a, f) => a + f.bytes, 0);
  out.push(`${'(frame)'.padEnd(width)} ${pad(sizes.total - (sizes.elements.track || 0) - inFiles, 11 * columns.length + 10)}`);
  const byFile = new Map();
  for (const f of sizes.files) byFile.set(`${f.element} ${f.file}`, (byFile.get(`${f.element} ${f.file}`) || 0) + f.bytes);
  out.push('', `the ${top} largest files:`);
  for (const [k, v] of [...byFile.entries()].sort((a, b) => b[1] - a[1]).slice(0, top)) out.push(`${pad(v)} ${k}`);
  return out.join('\n');
}

// Fills the %ZUVRA:name% values of one source text, as the build does.
export function fillValues(text, file, settingsFile = join(ROOT, 'config/settings.json')) {
  const identity = readJson(join(ROOT, 'identity.json'), 'build');
  return substitute(text, file, tokenTable(identity, readJson(settingsFile, 'settings')));
}

function main(argv) {
  const args = { settings: join(ROOT, 'config/settings.json'), out: join(ROOT, 'dist/index.html'), names: null, 'short-names': null, readable: false, sizes: false };
  const overrides = {};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--set') {
      const m = i + 1 < argv.length ? /^([A-Za-z0-9_]+)=(.*)$/s.exec(argv[++i]) : null;
      if (!m) fail('--set needs name=value');
      overrides[m[1]] = m[2];
    } else if (a === '--readable') {
      args.readable = true;
    } else if (a === '--sizes') {
      args.sizes = true;
    } else if (a === '--settings' || a === '--out' || a === '--names' || a === '--short-names') {
      if (i + 1 >= argv.length) fail(`${a} needs a value`);
      args[a.slice(2)] = resolve(argv[++i]);
    } else fail(`unknown argument ${a}`);
  }
  const { html, names, shortNames, sizes } = buildPage({ settingsFile: args.settings, overrides, readable: args.readable });
  mkdirSync(dirname(args.out), { recursive: true });
  writeFileSync(args.out, html);
  console.log(`build-page: ${rel(args.out)}: ${sizeReport(sizes, { detail: args.sizes })}`);
  for (const [file, value] of [[args.names, names], [args['short-names'], shortNames]]) {
    if (!file) continue;
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, JSON.stringify(value, null, 1) + '\n');
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    main(process.argv.slice(2));
  } catch (e) {
    if (e instanceof BuildError) {
      console.error(`build-page: ${e.message}`);
      process.exit(1);
    }
    throw e;
  }
}
