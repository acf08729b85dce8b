#!/usr/bin/env node
// The characters the page can show, collected from its sources: the text of every string and
// template in the scripts, every text and attribute of the markup, every string of the style
// sheets (content: "…"), both sides of every dictionary, and the build identity. The embedded font
// faces are cut to this set (tools/make-fonts.py asks for it), and a test holds the committed faces
// to it, so a new text with a new character cannot fall out of the fonts unnoticed.
//
//   node tools/page-chars.mjs [--json]     prints the set (as text, or as a JSON list of code points)
//
// Besides what the sources hold, the set always has printable ASCII (digits, punctuation and the
// Latin letters a player's name or a code may use), the Turkish letters, the spaces number and date
// formatting puts in, and the combining dot a non-Turkish lower-casing of "İ" leaves; it is closed
// under upper- and lower-casing in both languages, since the style sheet upper-cases some fields.
import { readFileSync, readdirSync } from 'node:fs';
import { join, relative, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as acorn from 'acorn';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');

export const TURKISH = 'çğıİöşüÇĞÖŞÜ';
// No-break and narrow no-break spaces (Intl's number and time formats), the combining dot above.
const ALWAYS = '\u00a0\u202f\u0307';

function walk(dir, out = []) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) walk(p, out);
    else out.push(p);
  }
  return out.sort();
}

function scriptTexts(text, file) {
  const out = [];
  try {
    for (const t of acorn.tokenizer(text, { ecmaVersion: 'latest', sourceType: 'script', allowHashBang: true })) {
      if (t.type === acorn.tokTypes.string || t.type === acorn.tokTypes.template) out.push(String(t.value ?? ''));
    }
  } catch (e) {
    throw new Error(`${relative(ROOT, file)}: does not parse: ${e.message}`);
  }
  return out;
}

const NAMED = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };

function markupText(text, file) {
  return text.replace(/<!--[\s\S]*?-->/g, '').replace(/&(#x[0-9a-f]+|#\d+|\w+);/gi, (m, e) => {
    if (e[0] === '#') return String.fromCodePoint(e[1].toLowerCase() === 'x' ? parseInt(e.slice(2), 16) : Number(e.slice(1)));
    if (Object.hasOwn(NAMED, e)) return NAMED[e];
    throw new Error(`${relative(ROOT, file)}: the character reference ${m} is not known here; write the character itself`);
  });
}

// The strings of a style sheet, with CSS escapes read ("\2022 " is •).
function styleTexts(text) {
  const out = [];
  const body = text.replace(/\/\*[\s\S]*?\*\//g, '');
  for (const m of body.matchAll(/"((?:[^"\\\n]|\\.)*)"|'((?:[^'\\\n]|\\.)*)'/g)) {
    const s = m[1] ?? m[2];
    out.push(s.replace(/\\([0-9a-f]{1,6}) ?|\\(.)/gi, (_, hex, ch) => (hex ? String.fromCodePoint(parseInt(hex, 16)) : ch)));
  }
  return out;
}

function jsonTexts(value, out = []) {
  if (typeof value === 'string') out.push(value);
  else if (Array.isArray(value)) value.forEach((v) => jsonTexts(v, out));
  else if (value && typeof value === 'object') {
    for (const [k, v] of Object.entries(value)) {
      out.push(k);
      jsonTexts(v, out);
    }
  }
  return out;
}

// Texts of one source file, by its kind; other files (the music track) hold no text.
export function fileTexts(file, text = readFileSync(file, 'utf8')) {
  if (file.endsWith('.js')) return scriptTexts(text, file);
  if (file.endsWith('.html')) return [markupText(text, file)];
  if (file.endsWith('.css')) return styleTexts(text);
  if (file.endsWith('.json')) return jsonTexts(JSON.parse(text));
  return [];
}

// The set as sorted code points. `pageDir` and `identity` are for tests.
export function pageChars({ pageDir = join(ROOT, 'page'), identity = join(ROOT, 'identity.json') } = {}) {
  const texts = [ALWAYS, TURKISH];
  for (let c = 0x20; c < 0x7f; c++) texts.push(String.fromCharCode(c));
  // Our own fonts.css holds only data: what it could add is the faces themselves.
  for (const file of walk(pageDir)) if (!file.endsWith('fonts.css')) texts.push(...fileTexts(file));
  texts.push(...jsonTexts(JSON.parse(readFileSync(identity, 'utf8'))));
  const set = new Set();
  const add = (s) => {
    for (const ch of s) {
      const cp = ch.codePointAt(0);
      if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) continue; // controls: nothing to draw
      set.add(cp);
    }
  };
  for (const t of texts) {
    add(t);
    for (const f of [(s) => s.toLocaleUpperCase('tr'), (s) => s.toLocaleLowerCase('tr'), (s) => s.toUpperCase(), (s) => s.toLowerCase()]) add(f(t));
  }
  return [...set].sort((a, b) => a - b);
}

// The set a fonts.css says its faces were made for ("characters: 20-7E A0 …"), as code points;
// null when it says none.
export function fontsMadeFor(css) {
  const m = /characters: ([0-9A-F -]+?) \*\//.exec(css);
  if (!m) return null;
  const out = new Set();
  for (const part of m[1].trim().split(/\s+/)) {
    const [a, b = a] = part.split('-').map((h) => parseInt(h, 16));
    for (let c = a; c <= b; c++) out.add(c);
  }
  return out;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const chars = pageChars();
  if (process.argv.includes('--json')) console.log(JSON.stringify(chars));
  else console.log(String.fromCodePoint(...chars));
}
