import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pageChars, fontsMadeFor, TURKISH } from '../../tools/page-chars.mjs';
import { ROOT } from '../lib/paths.mjs';

const IDENTITY = join(ROOT, 'identity.json');

// A page folder of the given files (path → text).
function pageOf(files) {
  const dir = mkdtempSync(join(tmpdir(), 'zuvra-chars-'));
  for (const [file, text] of Object.entries(files)) {
    mkdirSync(join(dir, file, '..'), { recursive: true });
    writeFileSync(join(dir, file), text);
  }
  return dir;
}

const has = (set, ch) => set.includes(ch.codePointAt(0));

test('the characters come from every kind of source text, never from code or comments', () => {
  const dir = pageOf({
    'a/x.js': "// § in a comment\nconst A = '★', B = `₺ ${A}`, R = /¶/; /* © */ note('\\u2665');\n",
    'a/markup/m.html': '<p title="Ağaç ♦">&#x2663; &amp; &#9824;</p><!-- ¤ -->\n',
    'a/x.css': '/* ¥ */ .x::after { content: "\\2022 x"; } .y::before { content: \'✗\' }\n',
    'a/i18n-en.json': '{"Kafe": "café", "Dönüş": "Return"}',
    'a/fonts/fonts.css': '/* ¬ only data */',
  });
  const chars = pageChars({ pageDir: dir, identity: IDENTITY });
  const cases = [
    ['★', true, 'a script string'], ['₺', true, 'a template'], ['♥', true, 'an escape in a string'],
    ['§', false, 'a line comment'], ['©', false, 'a block comment'], ['¶', false, 'a regular expression'],
    ['♦', true, 'a markup attribute'], ['♣', true, 'a hexadecimal reference'], ['♠', true, 'a decimal reference'], ['¤', false, 'a markup comment'],
    ['•', true, 'a CSS escape'], ['✗', true, 'a CSS string'], ['¥', false, 'a CSS comment'],
    ['é', true, 'a dictionary value'], ['É', true, 'the upper case of a text'], ['ü', true, 'a dictionary key'], ['¬', false, 'the font file'],
    ['Ü', true, 'the identity (the title)'],
  ];
  for (const [ch, want, where] of cases) assert.equal(has(chars, ch), want, `${ch} from ${where}`);
  // Always there: printable ASCII (digits, punctuation), the Turkish letters, the formatting spaces.
  for (const ch of [...TURKISH, '0', '9', '%', '~', ' ', '\u00a0', '\u202f']) assert.ok(has(chars, ch), `${ch} always`);
  assert.ok(!chars.some((c) => c < 0x20 || (c >= 0x7f && c < 0xa0)), 'no control characters');
});

test('a character reference the collector cannot read stops it', () => {
  const dir = pageOf({ 'a/m.html': '<p>&hellip;</p>' });
  assert.throws(() => pageChars({ pageDir: dir, identity: IDENTITY }), /a\/m\.html: the character reference &hellip; is not known/);
});

test('the committed font faces were made for every character the page can show', () => {
  const css = readFileSync(join(ROOT, 'page/screens/fonts/fonts.css'), 'utf8');
  const made = fontsMadeFor(css);
  assert.ok(made, 'fonts.css names the characters it was made for');
  const missing = pageChars().filter((c) => !made.has(c));
  assert.deepEqual(missing.map((c) => `U+${c.toString(16).toUpperCase().padStart(4, '0')} ${String.fromCodePoint(c)}`), [],
    'a text shows characters the faces lack: run /usr/bin/python3 tools/make-fonts.py');
  // And the check does find one: the same faces against a page with a new symbol.
  const dir = pageOf({ 'a/x.js': "const NEW_TEXT = 'Kalp ♥';\n" });
  assert.ok(pageChars({ pageDir: dir, identity: IDENTITY }).some((c) => !made.has(c)));
});
