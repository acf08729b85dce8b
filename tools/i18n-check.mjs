#!/usr/bin/env node
// Checks that every Turkish source text the page shows has an English entry, byte for byte.
//
//   node tools/i18n-check.mjs [--json] [--page DIR]
//
// Texts come from the landed sources, as the build gathers them (page/build.json and each
// folder's files.json): string literals passed to __t, t2 and the helpers that translate their
// label argument, and the markup texts translateDom translates (text nodes, trimmed, and the
// placeholder, aria-label and title attributes; elements with data-en carry their English
// themselves). Texts without a letter (numbers, "/", "+0", "x2") need no entry. Exit status 1 when a
// key is missing. It also names the entries that no text uses (a test holds the page to none).
import { readFileSync, existsSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as acorn from 'acorn';
import { fillValues } from './build-page.mjs';
import { walk } from './page-members.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');

// Function name → index of the argument that is a Turkish source text.
export const TRANSLATING = { __t: 0, t2: 0, disarm: 1, confirmPress: 1, i18nCount: 1 };

const SCRIPT_KEYS = ['i18n', 'engine', 'dda', 'trophies', 'audio', 'main'];

function readJson(file) {
  return JSON.parse(readFileSync(file, 'utf8'));
}

function listed(pageDir, subs, element) {
  const out = [];
  for (const sub of subs || []) {
    const fj = join(pageDir, sub, 'files.json');
    if (!existsSync(fj)) continue;
    const names = readJson(fj)[element];
    if (!Array.isArray(names)) continue;
    for (const n of names) {
      const f = join(pageDir, sub, n);
      if (existsSync(f)) out.push(f);
    }
  }
  return out;
}

// Every string literal an argument may evaluate to: plain, template without holes, or either
// branch of a condition.
function literalTexts(node) {
  if (!node) return [];
  if (node.type === 'Literal' && typeof node.value === 'string') return [node.value];
  if (node.type === 'TemplateLiteral' && node.expressions.length === 0) return [node.quasis[0].value.cooked];
  if (node.type === 'ConditionalExpression') return [...literalTexts(node.consequent), ...literalTexts(node.alternate)];
  if (node.type === 'LogicalExpression') return [...literalTexts(node.left), ...literalTexts(node.right)];
  return [];
}

// A string the code writes: a literal, a template without holes, or literals joined with "+".
function constantText(node) {
  if (node.type === 'Literal' && typeof node.value === 'string') return node.value;
  if (node.type === 'TemplateLiteral' && node.expressions.length === 0) return node.quasis[0].value.cooked;
  if (node.type === 'BinaryExpression' && node.operator === '+') {
    const a = constantText(node.left);
    const b = a === null ? null : constantText(node.right);
    return b === null ? null : a + b;
  }
  return null;
}

// Every string a script writes, whole and, for a table whose fields are joined with "|", field by
// field: the texts a dictionary entry may be looked up by, through __t or any table that feeds it.
export function writtenTexts(text) {
  const ast = acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'script' });
  const out = new Set();
  walk(ast, (n) => {
    const s = constantText(n);
    if (s === null) return;
    for (const t of [s, ...s.split('|')]) {
      out.add(t);
      out.add(t.trim());
    }
  });
  return out;
}

export function scriptTexts(text, label) {
  const ast = acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'script', locations: true });
  const out = [];
  walk(ast, (n) => {
    if (n.type !== 'CallExpression' || n.callee.type !== 'Identifier') return;
    const idx = TRANSLATING[n.callee.name];
    if (idx === undefined) return;
    for (const s of literalTexts(n.arguments[idx])) out.push({ text: s, where: `${label}:${n.loc.start.line}` });
  });
  return out;
}

const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };
function decode(s) {
  return s.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (m, e) => {
    if (e[0] === '#') return String.fromCodePoint(e[1] === 'x' || e[1] === 'X' ? parseInt(e.slice(2), 16) : parseInt(e.slice(1), 10));
    return Object.prototype.hasOwnProperty.call(ENTITIES, e.toLowerCase()) ? ENTITIES[e.toLowerCase()] : m;
  });
}

const VOID = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
const ATTRS = ['placeholder', 'aria-label', 'title'];
// Sits on the element stack right above an element with data-en; no tag can be named so.
const EN_MARK = '#en';

// Our own static markup: tags, attributes and text, without scripts or styles inside.
export function markupTexts(html, label) {
  const out = [];
  const stack = [];
  let enDepth = 0;
  const re = /<!--[\s\S]*?-->|<\/?([A-Za-z][\w:-]*)((?:\s+[^\s=>/]+(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]+))?)*)\s*(\/?)>|([^<]+)/g;
  const lineAt = (i) => html.slice(0, i).split('\n').length;
  let m;
  while ((m = re.exec(html))) {
    if (m[0].startsWith('<!--')) continue;
    if (m[4] !== undefined) {
      const k = decode(m[4]).trim();
      if (k && enDepth === 0) out.push({ text: k, where: `${label}:${lineAt(m.index)}` });
      continue;
    }
    const tag = m[1].toLowerCase();
    if (m[0].startsWith('</')) {
      const i = stack.lastIndexOf(tag);
      if (i >= 0) {
        for (const e of stack.splice(i)) if (e === EN_MARK) enDepth--;
      }
      continue;
    }
    const attrs = {};
    const ar = /([^\s=>/]+)(?:\s*=\s*("([^"]*)"|'([^']*)'|([^\s>]+)))?/g;
    let a;
    while ((a = ar.exec(m[2]))) attrs[a[1].toLowerCase()] = decode(a[3] ?? a[4] ?? a[5] ?? '');
    for (const name of ATTRS) {
      if (attrs[name] !== undefined && attrs[name] !== '') out.push({ text: attrs[name], where: `${label}:${lineAt(m.index)} [${name}]`, attr: true });
    }
    const closed = m[3] === '/' || VOID.has(tag);
    if (!closed) {
      stack.push(tag);
      if (Object.prototype.hasOwnProperty.call(attrs, 'data-en')) {
        stack.push(EN_MARK);
        enDepth++;
      }
    }
  }
  return out;
}

export function mergedDictionary(pageDir, order) {
  const dict = {};
  for (const f of listed(pageDir, order.dictionary, 'dictionary')) Object.assign(dict, readJson(f));
  return dict;
}

// The suffix of the dictionary key that holds a text's English form for a count of one.
const ONE = '|1';

// A multiplier such as "x0" or "×2" is a number for this purpose.
const hasLetter = (s) => /\p{L}/u.test(s.replace(/(^|[^\p{L}])[x×](?=\d)/gu, '$1'));
const loose = (s) => s.replace(/…/g, '...').replace(/\s+/g, ' ').trim().normalize('NFC');

export function checkDictionary({ pageDir = join(ROOT, 'page') } = {}) {
  const order = readJson(join(pageDir, 'build.json'));
  const dict = mergedDictionary(pageDir, order);
  const rel = (f) => relative(dirname(pageDir), f);
  const found = [];
  const scriptFiles = SCRIPT_KEYS.flatMap((k) => listed(pageDir, (order.scripts || {})[k], k));
  // Sources as the build includes them, with the %ZUVRA:name% build values filled in.
  const source = (f) => fillValues(readFileSync(f, 'utf8').replace(/\r\n?/g, '\n'), f);
  for (const f of scriptFiles) found.push(...scriptTexts(source(f), rel(f)));
  for (const f of listed(pageDir, order.markup, 'markup')) found.push(...markupTexts(source(f), rel(f)));
  const looseKeys = new Map(Object.keys(dict).map((k) => [loose(k), k]));
  const missing = [];
  const seen = new Set();
  for (const item of found) {
    if (!hasLetter(item.text) || Object.prototype.hasOwnProperty.call(dict, item.text)) continue;
    const key = `${item.text}\u0000${item.where}`;
    if (seen.has(key)) continue;
    seen.add(key);
    const near = looseKeys.get(loose(item.text));
    missing.push({ ...item, near: near === undefined ? null : near });
  }
  // The English form for a count of one ("text|1") stands beside its text; without it, it is
  // never used.
  for (const k of Object.keys(dict)) {
    if (!k.endsWith(ONE) || Object.prototype.hasOwnProperty.call(dict, k.slice(0, -ONE.length))) continue;
    const near = looseKeys.get(loose(k.slice(0, -ONE.length)));
    missing.push({ text: k.slice(0, -ONE.length), where: `dictionary: ${JSON.stringify(k)}`, near: near === undefined ? null : near });
  }
  // An entry is used when a script writes its text or the markup shows it (outside an element
  // whose data-en gives its English); a form for one when its text is used.
  const written = new Set(found.map((f) => f.text));
  for (const f of scriptFiles) for (const t of writtenTexts(source(f))) written.add(t);
  const unused = Object.keys(dict).filter((k) => !written.has(k.endsWith(ONE) ? k.slice(0, -ONE.length) : k));
  return { missing, unused, texts: found.length, keys: Object.keys(dict).length };
}

function main(argv) {
  const at = argv.indexOf('--page');
  const pageDir = at >= 0 && argv[at + 1] ? resolve(argv[at + 1]) : join(ROOT, 'page');
  const { missing, unused, texts, keys } = checkDictionary({ pageDir });
  if (argv.includes('--json')) {
    console.log(JSON.stringify(missing, null, 1));
  } else if (missing.length) {
    for (const m of missing) {
      console.log(`${m.where}: no English for ${JSON.stringify(m.text)}${m.near !== null ? ` (the dictionary has ${JSON.stringify(m.near)})` : ''}`);
    }
    console.log(`i18n-check: ${missing.length} missing of ${texts} texts (${keys} dictionary keys)`);
  } else {
    console.log(`i18n-check: ${texts} texts, all in the dictionary (${keys} keys)`);
  }
  if (!argv.includes('--json')) for (const k of unused) console.log(`i18n-check: no text uses the entry ${JSON.stringify(k)}`);
  return missing.length ? 1 : 0;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.exitCode = main(process.argv.slice(2));
}
