import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, writeFileSync, readFileSync, existsSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import vm from 'node:vm';
import { transformSync } from 'esbuild';
import { buildPage, BuildError, sizeReport } from '../../tools/build-page.mjs';
import { ROOT } from '../lib/paths.mjs';

const FIXTURE = join(ROOT, 'test/tools/fixtures/page');
const TEST_SETTINGS = join(ROOT, 'config/settings.test.json');

// A private copy of the fixture page that a test may change.
function fixtureCopy(changes = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'zuvra-page-'));
  cpSync(FIXTURE, dir, { recursive: true });
  for (const [file, text] of Object.entries(changes)) writeFileSync(join(dir, file), text);
  return dir;
}

function settingsFile(values) {
  const base = JSON.parse(readFileSync(join(ROOT, 'config/settings.json'), 'utf8'));
  const file = join(mkdtempSync(join(tmpdir(), 'zuvra-settings-')), 'settings.json');
  writeFileSync(file, JSON.stringify({ ...base, ...values }));
  return file;
}

const scriptsOf = (html) => [...html.replace(/\r\n/g, '\n').matchAll(/<script([^>]*)>([\s\S]*?)<\/script>/g)]
  .map((m) => ({ attrs: m[1], text: m[2] }));

test('the document has its elements in the fixed order, CR LF line ends and no doctype', () => {
  const { html } = buildPage({ pageDir: FIXTURE, settingsFile: TEST_SETTINGS });
  assert.ok(!/\n/.test(html.replace(/\r\n/g, '')), 'every line ends with CR LF');
  assert.ok(!/<!doctype/i.test(html));
  const tags = [...html.matchAll(/<(meta|title|style|div|script)\b([^>]*)>|<!--/g)]
    .map((m) => (m[0] === '<!--' ? 'comment' : m[1] + (/id="?(\w+)/.exec(m[2])?.[1] ? '#' + /id="?(\w+)/.exec(m[2])[1] : '')))
    .filter((t) => !t.startsWith('div') || t === 'div#app');
  assert.deepEqual(tags, [
    'meta', 'meta', 'meta', 'meta', 'meta', 'title', 'style', 'div#app',
    'script', 'script#i18nEn', 'script', 'script', 'script', 'script', 'script', 'script',
    'comment', 'style', 'script#zuvraTrack',
  ]);
  assert.match(html, /^<meta charset="utf-8">\r\n<meta http-equiv="Content-Security-Policy" content="default-src 'none'; script-src /);
  assert.match(html, /<meta name="referrer" content="no-referrer">\r\n<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover">\r\n<meta name="theme-color" content="#F8F6F0">\r\n<title>ZÜVRA<\/title>/);
  assert.ok(html.endsWith(`<script type="text/plain" id="zuvraTrack">${Buffer.from('ID3-not-really-a-track').toString('base64')}</script>\r\n`));
});

test('the policy lists the digests of the seven executable scripts as the browser sees them', () => {
  const { html, csp } = buildPage({ pageDir: FIXTURE, settingsFile: TEST_SETTINGS });
  const scripts = scriptsOf(html);
  const executable = scripts.filter((s) => !/type=/.test(s.attrs));
  assert.equal(executable.length, 7);
  const expected = executable.map((s) => `'sha256-${createHash('sha256').update(s.text).digest('base64')}'`);
  const listed = /script-src ([^;]+);/.exec(csp)[1].split(' ');
  assert.deepEqual(listed, expected);
  assert.equal(
    csp.replace(/script-src [^;]+;/, 'script-src X;').replace(/connect-src [^;]+;/, 'connect-src Y;'),
    "default-src 'none'; script-src X; style-src 'unsafe-inline'; img-src data: blob:; font-src data:; connect-src Y; " +
      "media-src 'none'; object-src 'none'; frame-src 'none'; worker-src 'none'; manifest-src 'none'; base-uri 'none'; form-action 'none'",
  );
});

test('connect-src follows the deployment settings', async (t) => {
  const cases = [
    { name: 'offline', values: {}, want: "'none'" },
    {
      name: 'back-end and front-end',
      values: { backendUrl: 'https://api.example.test/v1', webBaseUrl: 'https://play.example.test/', vsVerifyUrl: 'https://play.example.test/api/public/vs-verify' },
      want: 'https://api.example.test https://play.example.test',
    },
    { name: 'loopback test servers', values: { backendUrl: 'http://127.0.0.1:18431' }, want: 'http://127.0.0.1:18431' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const { csp } = buildPage({ pageDir: FIXTURE, settingsFile: settingsFile(c.values) });
      assert.equal(/connect-src ([^;]+);/.exec(csp)[1], c.want);
    });
  }
  await t.test('a text setting replaced at build time reaches script 1 and the policy', () => {
    const { html, csp } = buildPage({ pageDir: FIXTURE, settingsFile: TEST_SETTINGS, overrides: { backendUrl: 'http://127.0.0.1:40999' } });
    assert.match(/connect-src ([^;]+);/.exec(csp)[1], /^http:\/\/127\.0\.0\.1:40999 /);
    const window = {};
    new Function('window', scriptsOf(html)[0].text)(window);
    assert.equal(window.ZUVRA_CLOUD.url, 'http://127.0.0.1:40999');
    assert.throws(() => buildPage({ pageDir: FIXTURE, settingsFile: TEST_SETTINGS, overrides: { ads: 'x' } }), /not a text setting/);
    assert.throws(() => buildPage({ pageDir: FIXTURE, settingsFile: TEST_SETTINGS, overrides: { backendUrl: 'http://example.test' } }), /must be https/);
  });
  await t.test('a test script runs after the main script, under the policy', () => {
    const plain = buildPage({ pageDir: FIXTURE, settingsFile: TEST_SETTINGS });
    const { html, csp } = buildPage({ pageDir: FIXTURE, settingsFile: TEST_SETTINGS, testScript: 'window.__driven = 1;' });
    const runs = scriptsOf(html).filter((x) => !/type=/.test(x.attrs));
    assert.equal(runs.length, scriptsOf(plain.html).filter((x) => !/type=/.test(x.attrs)).length + 1);
    assert.equal(runs[runs.length - 1].text.trim(), 'window.__driven = 1;');
    assert.equal(csp.split("'sha256-").length, plain.csp.split("'sha256-").length + 1);
    assert.throws(() => buildPage({ pageDir: FIXTURE, settingsFile: TEST_SETTINGS, testScript: 'let (' }), /test script.*does not parse/);
  });
  await t.test('plain http off the loopback is refused', () => {
    assert.throws(() => buildPage({ pageDir: FIXTURE, settingsFile: settingsFile({ backendUrl: 'http://api.example.test' }) }), /must be https/);
  });
});

test('script 1 carries the online settings and lets existing ad rules win', () => {
  const { html } = buildPage({ pageDir: FIXTURE, settingsFile: TEST_SETTINGS });
  const s1 = scriptsOf(html)[0].text;
  const window = { ZUVRA_ADS: { interstitialEvery: 5 } };
  new Function('window', s1)(window);
  assert.deepEqual(window.ZUVRA_CLOUD, {
    url: 'http://127.0.0.1:18431', key: 'test-publishable-key', keyPrefix: 'test-publishable-',
    userDomain: 'players.zuvra.invalid', googleWebClientId: 'test-web-client.apps.example', vsVerifyUrl: 'http://127.0.0.1:18432/api/public/vs-verify',
  });
  assert.deepEqual(window.ZUVRA_ADS, { interstitialEvery: 5, revive: true, rewardedProtect: false });
});

test('build values, dictionaries and sources are merged as declared', () => {
  const { html, dict, names } = buildPage({ pageDir: FIXTURE, settingsFile: TEST_SETTINGS });
  assert.match(html, /const VERSION_SEEN ?= ?"4\.1\.0";/);
  assert.match(html, /window\.__backend ?= ?"http:\/\/127\.0\.0\.1:18431";/);
  assert.deepEqual(dict, { 'Merhaba': 'Hello', 'Güle güle': 'Bye' });
  assert.equal(names.fromA, 'test/tools/fixtures/page/one/main-a.js');
  const i18n = scriptsOf(html).find((s) => /id="i18nEn"/.test(s.attrs));
  assert.deepEqual(JSON.parse(i18n.text), dict);
});

test('the dictionary keeps markup in its texts without closing its element or opening an escaped section', () => {
  const entries = {
    '<b>Kalın</b> yazı': '<b>Bold</b> text',
    'Bitti</script><script>window.__x=1</script>': 'Done</SCRIPT >',
    '<!-- yorum --> <script>': '<!--<script>-->',
    'Ters \\</ çizgi': 'Back\\<\\/ slash',
  };
  const dir = fixtureCopy({ 'one/en.json': JSON.stringify({ Merhaba: 'Hello', ...entries }) });
  const { html, dict } = buildPage({ pageDir: dir, settingsFile: TEST_SETTINGS });
  // The element ends where the HTML parser ends it: at the first "</script".
  const text = /<script type="application\/json" id="i18nEn">([\s\S]*?)<\/script/i.exec(html)[1];
  assert.doesNotMatch(text, /<\/|<!/);
  assert.deepEqual(JSON.parse(text), dict);
  assert.deepEqual(dict, { Merhaba: 'Hello', ...entries, 'Güle güle': 'Bye' });
  assert.match(text, /"<b>Kal/, 'any other "<" is written as itself');
});

// A fixture page with one more main-script file (and any other changes).
function withMainFile(text, changes = {}) {
  const dir = fixtureCopy({ ...changes, 'one/main-b.js': text });
  const files = JSON.parse(readFileSync(join(dir, 'one/files.json'), 'utf8'));
  files.main.push('main-b.js');
  writeFileSync(join(dir, 'one/files.json'), JSON.stringify(files));
  return dir;
}

const mainOf = (html) => scriptsOf(html).filter((s) => !/type=/.test(s.attrs)).at(-1).text;
const MODES = [{ name: 'minified', readable: false }, { name: 'readable', readable: true }];

test('scripts lose their comments and layout, never a string, a template text or a statement', async (t) => {
  const source = [
    '// a comment line',
    'const FOLD = `two  spaces\n  and a line`; /* a block comment */',
    'const SLASHES = "// not a comment", RE = /a  b/g;',
    'let n = 1',
    '++n',
    'function gone() { return',
    '  5',
    '}',
    'const obj = {',
    '  // a comment inside an object → with an arrow',
    '  k: 1,',
    '};',
    'window.__out = { FOLD, SLASHES, re: RE.source, n, gone: gone(), src: fromA(), k: obj.k };',
  ].join('\n');
  const dir = withMainFile(source);
  for (const mode of MODES) {
    await t.test(mode.name, () => {
      const main = mainOf(buildPage({ pageDir: dir, settingsFile: TEST_SETTINGS, readable: mode.readable }).html);
      assert.doesNotMatch(main, /a comment line|a block comment|inside an object/);
      // The readable form names each file; the minified one keeps each on a line of its own.
      if (mode.readable) assert.match(main, /\/\/ \S*one\/main-b\.js\n/, 'each file keeps its label');
      else assert.match(main, /\nconst FOLD ?=/, 'each file starts a line');
      const window = {};
      new Function('window', 'performance', main)(window, { mark() {} });
      // Line breaks that end statements stay statement ends ("++n" its own, "return" returning nothing).
      assert.deepEqual(window.__out, { FOLD: 'two  spaces\n  and a line', SLASHES: '// not a comment', re: 'a  b', n: 2, gone: undefined, src: 'a', k: 1 });
    });
  }
});

test('a nested const nothing assigns to is minified as a let, with the same scope, dead zone and loop bindings', async (t) => {
  const source = [
    'const TOP_CONST = 1;',
    'function nestedConsts() {',
    '  const turns = [];',
    '  for (const i of [1, 2, 3]) { const twice = i * 2; turns.push(() => twice); }',
    '  let early;',
    '  try { early = typeof later; } catch (e) { early = e.name; }',
    '  const later = 5;',
    '  const fixed = 1;',
    '  let thrown = null;',
    '  try { fixed = 2; } catch (e) { thrown = e.name; }',
    '  { const inner = "block"; turns.push(() => inner); }',
    '  return { turns: turns.map((f) => f()), early, later, fixed, thrown };',
    '}',
    'window.__c = { ...nestedConsts(), top: TOP_CONST };',
  ].join('\n');
  // A direct eval may assign to any of them: such a file keeps its consts.
  const evaluating = 'function withEval(code) { const kept = 1; eval(code); return kept; }\nwindow.__e = withEval;';
  const cases = [
    { name: 'plain', source, want: { minified: 2, readable: 7 } },
    { name: 'with eval', source: evaluating, want: { minified: 1, readable: 1 } },
  ];
  for (const c of cases) {
    const dir = withMainFile(c.source);
    for (const mode of MODES) {
      await t.test(`${c.name}, ${mode.name}`, () => {
        const main = mainOf(buildPage({ pageDir: dir, settingsFile: TEST_SETTINGS, readable: mode.readable }).html);
        const window = {};
        new Function('window', 'performance', main)(window, { mark() {} });
        // The new file's own text: its line, or the readable form's section under its label.
        const file = mode.readable ? main.split(/^\/\/ /m).find((f) => /^\S*one\/main-b\.js/.test(f)) : main.split('\n').find((l) => /window\.__[ce]=/.test(l));
        // Minified: the top-level const, and the one assigned to.
        assert.equal(file.match(/\bconst\b/g).length, c.want[mode.name]);
        if (window.__e) {
          assert.equal(window.__e('1'), 1);
          assert.throws(() => window.__e('kept = 2'), TypeError);
          return;
        }
        assert.deepEqual(window.__c, { turns: [2, 4, 6, 'block'], early: 'ReferenceError', later: 5, fixed: 1, thrown: 'TypeError', top: 1 });
        assert.match(file, /\bconst TOP_CONST ?=/, 'a top-level const stays');
      });
    }
  }
});

test('minifying shortens locals but keeps every top-level name, its kind and what reads it by name', async (t) => {
  const source = [
    'var shared_var = 1;',
    'let shared_let = 2;',
    'const shared_const = 3, { shared_a, nested: [shared_b] } = { shared_a: 4, nested: [5] };',
    'function shared_fn(aLongParameterName) { const aLongLocalName = aLongParameterName * 2; return aLongLocalName; }',
    'class SharedClass { twice(v) { return shared_fn(v); } }',
    'function shared_unused() { return "kept"; }',
    // Another script of the page reads these: through the shared scope, typeof, the global object.
    'window.__read = () => ({',
    '  scope: [shared_var, shared_let, shared_const, shared_a, shared_b, new SharedClass().twice(3)],',
    "  typeofs: ['shared_fn', 'SharedClass', 'shared_unused'].map((n) => typeof globalThis[n]), classInScope: typeof SharedClass,",
    "  viaGlobal: globalThis['shared_unused'](), varOnGlobal: globalThis.shared_var, letOnGlobal: 'shared_let' in globalThis,",
    '});',
  ].join('\n');
  const dir = withMainFile(source);
  const seen = {};
  for (const mode of MODES) {
    await t.test(mode.name, () => {
      const { html, names } = buildPage({ pageDir: dir, settingsFile: TEST_SETTINGS, readable: mode.readable });
      const main = mainOf(html);
      // Classic scripts in one context, as the browser runs them: var and function on the global object.
      const context = vm.createContext({ performance: { mark() {} } });
      context.window = vm.runInContext('globalThis', context);
      vm.runInContext(main, context);
      const read = JSON.parse(vm.runInContext('JSON.stringify(window.__read())', context));
      assert.deepEqual(read, {
        // A class, like let and const, names the shared scope but is no property of the global object.
        scope: [1, 2, 3, 4, 5, 6], typeofs: ['function', 'undefined', 'function'], classInScope: 'function',
        viaGlobal: 'kept', varOnGlobal: 1, letOnGlobal: false,
      });
      assert.equal(/aLongLocalName|aLongParameterName/.test(main), mode.readable, 'locals shrink only when minified');
      seen[mode.name] = names;
    });
  }
  assert.deepEqual(seen.minified, seen.readable);
});

test('long names that one script alone uses get short names where only the page\'s own references reach them; the rest keep theirs', async (t) => {
  const source = [
    'const longTableName = { first: 1 };',
    'let longCounterName = 0;',
    'function longHelperName(x) { longCounterName += x; return longTableName.first + x; }',
    'function longWithLocals(e, t, n) { const a = 1, b = 2; return [e, t, n, a, b, longHelperName(3)]; }',
    'function calledByString() { return "by string"; }',
    'var onTheGlobalObject = 7;',
    'function readByAnOutsideFile() { return "outside"; }',
    'function readByTheTestScript() { return "test script"; }',
    'function engineReadsThis() { return "engine"; }',
    'class LongClassName { v() { return 1; } }',
    "window.__read = () => ({ sum: longHelperName(2), counter: longCounterName, table: { longTableName }, locals: longWithLocals(4, 5, 6),",
    "  byString: globalThis['calledByString'](), viaWindow: window.onTheGlobalObject, kinds: [typeof longHelperName, typeof longTableName],",
    "  outside: readByAnOutsideFile(), engine: window.__engine(), cls: new LongClassName().v(), fromA: fromA() });",
  ].join('\n');
  const engine = "function engineOwnHelper() { return 'own'; }\nwindow.__engine = () => engineReadsThis() + engineOwnHelper();\n";
  const dir = withMainFile(source, { 'one/engine.js': engine });
  const outside = mkdtempSync(join(tmpdir(), 'zuvra-outside-'));
  writeFileSync(join(outside, 'a.test.mjs'), "page.evaluate(() => readByAnOutsideFile());\n");
  const testScript = 'window.__t = readByTheTestScript();';
  const seen = {};
  for (const mode of MODES) {
    await t.test(mode.name, () => {
      const { html, shortNames } = buildPage({ pageDir: dir, settingsFile: TEST_SETTINGS, readable: mode.readable, outside: [outside], testScript });
      const scripts = scriptsOf(html).filter((s) => !/type=/.test(s.attrs)).map((s) => s.text);
      const context = vm.createContext({ performance: { mark() {} } });
      context.window = vm.runInContext('globalThis', context);
      for (const s of scripts) vm.runInContext(s, context);
      seen[mode.name] = JSON.parse(vm.runInContext('JSON.stringify(window.__read())', context));
      const main = scripts.at(-2);
      const renamed = ['fromA', 'VERSION_SEEN', 'longTableName', 'longCounterName', 'longHelperName', 'longWithLocals', 'engineOwnHelper'];
      if (mode.readable) {
        assert.deepEqual(shortNames, {}, 'the readable form keeps every name');
        return;
      }
      assert.deepEqual(Object.keys(shortNames).sort(), renamed.sort());
      for (const [name, short] of Object.entries(shortNames)) {
        assert.ok(short.length < name.length, name);
        assert.doesNotMatch(scripts.join('\n'), new RegExp(`(function|let|const) ${name}\\b`), name);
      }
      assert.match(main, /\{longTableName:\w+\}/, 'a shorthand property keeps its key');
      for (const kept of ['calledByString', 'onTheGlobalObject', 'readByAnOutsideFile', 'readByTheTestScript', 'engineReadsThis', 'LongClassName']) {
        assert.match(main, new RegExp(`(function|var|class|const) ${kept}\\b`), kept);
      }
    });
  }
  assert.deepEqual(seen.minified, seen.readable);
  assert.deepEqual(seen.minified, {
    sum: 3, counter: 2, table: { longTableName: { first: 1 } }, locals: [4, 5, 6, 1, 2, 4], byString: 'by string', viaWindow: 7,
    kinds: ['function', 'object'], outside: 'outside', engine: 'engineown', cls: 1, fromA: 'a',
  });
});

test('scripts, the dictionary and style sheets reach the page in ASCII and keep their meaning', async (t) => {
  const css = [
    '/* Ölçü: a comment line */',
    '.a/**/.b { content: "/* kept */ ×"; }',
    '.c /* between */ .d { color: red }',
    "@media (min-width: 1px) { .e::after { content: '\u2013' } }",
    '.f * .g { width: calc((100% - 2px) / 3 * var(--fz)); content: "calc(1 * 2)" }',
    ':root { --tok: #FFF; --say: "a; --b: c"; }',
  ].join('\n');
  const js = "window.__tr = { s: 'Işık', t: `Çay ${'ğ'}`, k: { 'Ü': 1 }.Ü };\n";
  const dir = withMainFile(js, { 'one/base.css': css });
  for (const mode of MODES) {
    await t.test(mode.name, () => {
      const { html, dict } = buildPage({ pageDir: dir, settingsFile: TEST_SETTINGS, readable: mode.readable });
      const body = html.slice(html.indexOf('<style>'));
      assert.doesNotMatch(body, /[^\x00-\x7f]/, 'nothing after the head is outside ASCII');
      const style = /<style>([\s\S]*?)<\/style>/.exec(html.replace(/\r\n/g, '\n'))[1];
      assert.doesNotMatch(style, /a comment line|between/);
      assert.match(style, /\/\* kept \*\//, 'a string that looks like a comment is a string');
      // The rules as a CSS parser reads them: a compound selector, a descendant one, the strings'
      // characters as CSS escapes, the media block.
      const rules = transformSync(style, { loader: 'css', charset: 'ascii' }).code;
      assert.match(rules, /^\.a\.b \{\n {2}content: "\/\* kept \*\/ \\d7";\n\}$/m);
      assert.match(rules, /^\.c \.d \{\n {2}color: red;\n\}$/m);
      assert.match(rules, /^@media \(min-width: 1px\) \{\n {2}\.e::?after \{\n {4}content: "\\2013";\n {2}\}\n\}$/m);
      // A spaced "*" is a selector's; in calc() its spaces may go, but not those around "-".
      assert.match(rules, /^\.f \* \.g \{\n {2}width: calc\(\(100% - 2px\) ?\/ ?3 ?\* ?var\(--fz\)\);\n {2}content: "calc\(1 \* 2\)";\n\}$/m);
      if (!mode.readable) assert.match(style, /calc\(\(100% - 2px\)\/3\*var\(--fz\)\)/);
      // A custom property's value as written, its leading space optional, never inside a string.
      assert.match(rules, /^:root \{\n {2}--tok: ?#FFF;\n {2}--say: ?"a; --b: c";\n\}$/m);
      if (!mode.readable) assert.match(style, /\{--tok:#FFF;--say:"a; --b: c"\}/);
      assert.equal(/\/\* \S*one\/base\.css \*\//.test(style), mode.readable, 'the readable form names each file');
      const scripts = scriptsOf(html);
      assert.deepEqual(JSON.parse(scripts.find((s) => /id="i18nEn"/.test(s.attrs)).text), dict);
      const window = {};
      new Function('window', 'performance', mainOf(html))(window, { mark() {} });
      assert.deepEqual(window.__tr, { s: 'Işık', t: 'Çay ğ', k: 1 });
    });
  }
});

test('markup loses indentation, needless quotes and comments, never a text node, a value or white space that shows', async (t) => {
  const markup = [
    '<!-- the file starts with a comment -->',
    '<div id="app" lang="tr">',
    '  <!-- a comment line -->',
    '  <p class="x y" data-n="12" title="a&amp;b">',
    '    <b>1</b><!-- between --> <i>kupa</i>',
    '  </p>',
    '  <svg viewBox="0 0 24 24"><circle r="7"/><path d="M1 2" fill="none" /></svg>',
    '  <pre>  two\n    four</pre>',
    '  <textarea id="t" rows="2">\n  typed\n</textarea>',
    '</div>',
  ].join('\n');
  const dir = fixtureCopy({ 'one/app.html': markup });
  const cases = [
    {
      readable: false,
      want: [
        '<div id=app lang=tr>',
        '<p class="x y" data-n=12 title="a&amp;b">',
        '<b>1</b> <i>kupa</i>',
        '</p>',
        // Before "/>" the quotes stay: r=7/> would read as the value "7/".
        '<svg viewBox="0 0 24 24"><circle r="7"/><path d="M1 2" fill=none /></svg>',
        '<pre>  two\n    four</pre>',
        '<textarea id="t" rows="2">\n  typed\n</textarea>',
        '</div>',
      ].join('\n'),
    },
    { readable: true, want: markup },
  ];
  for (const c of cases) {
    await t.test(c.readable ? 'readable' : 'minified', () => {
      const html = buildPage({ pageDir: dir, settingsFile: TEST_SETTINGS, readable: c.readable }).html.replace(/\r\n/g, '\n');
      const at = html.indexOf(c.readable ? '<!-- the file' : '<div id');
      assert.equal(html.slice(at, html.indexOf('</div>\n<script>', at) + 6), c.want);
      // A file that started with a comment starts its line, with no empty line before it.
      if (!c.readable) assert.match(html.slice(0, at + 1), /<\/style>\n<$/);
    });
  }
});

test('the build refuses broken sources with a message that says where', async (t) => {
  const cases = [
    {
      name: 'a top-level name declared twice',
      changes: { 'two/main-b.js': 'let fromA = 1;\n' },
      error: /duplicate top-level name "fromA": declared in .*one\/main-a\.js and in .*two\/main-b\.js/,
    },
    {
      name: 'the same name in two different scripts',
      changes: { 'two/audio.js': 'var VERSION_SEEN;\n' },
      error: /duplicate top-level name "VERSION_SEEN": declared in .*two\/audio\.js and in .*one\/main-a\.js/,
    },
    { name: 'a file that does not parse', changes: { 'one/dda.js': 'ok();\nfunction (\n' }, error: /one\/dda\.js:2:\d+: does not parse/ },
    { name: 'an unknown build value', changes: { 'one/engine.js': 'const X = "%ZUVRA:nothing%";\n' }, error: /unknown build value %ZUVRA:nothing%/ },
    { name: 'a script that would close its element', changes: { 'one/engine.js': 'const s = "</script>";\n' }, error: /contains "<\/script"/ },
    { name: 'one text translated two ways', changes: { 'two/en.json': '{"Merhaba": "Hi"}' }, error: /"Merhaba" is "Hello" in .*one\/en\.json but "Hi" in .*two\/en\.json/ },
    {
      name: 'a character the build cannot escape',
      changes: { 'two/main-b.js': 'const FOLDED = /İ/g;\n' },
      error: /two\/main-b\.js: keeps "İ" \(U\+0130\) .*write \\u0130/,
    },
    { name: 'a listed file that is missing', changes: { 'two/files.json': '{"main": ["gone.js"]}' }, error: /lists gone\.js, which does not exist/ },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const dir = fixtureCopy(c.changes);
      assert.throws(() => buildPage({ pageDir: dir, settingsFile: TEST_SETTINGS }), (e) => e instanceof BuildError && c.error.test(e.message));
    });
  }
});

// The fixture with markup in both folders: `one` and `two` list their markup files, `layout`
// orders them (left out: no layout).
function withMarkup({ one, two, layout }) {
  const files = {};
  for (const name of [...one, ...two.map((n) => `two/${n}`)]) {
    const path = name.includes('/') ? name : `one/${name}`;
    files[path] = `<div id="${basename(path, '.html')}"></div>\n`;
  }
  const dir = fixtureCopy(files);
  const edit = (file, change) => writeFileSync(join(dir, file), JSON.stringify(change(JSON.parse(readFileSync(join(dir, file), 'utf8')))));
  edit('one/files.json', (f) => ({ ...f, markup: one }));
  edit('two/files.json', (f) => ({ ...f, markup: two }));
  edit('build.json', (b) => ({ ...b, markup: ['one', 'two'], ...(layout ? { layout } : {}) }));
  return dir;
}

test('markup from several folders takes the document order the layout gives', async (t) => {
  const ids = (html) => [...html.matchAll(/<div id="?(\w+)/g)].map((m) => m[1]);
  await t.test('the layout interleaves the folders', () => {
    const dir = withMarkup({ one: ['top.html', 'low.html'], two: ['mid.html', 'end.html'], layout: ['top', 'mid', 'low', 'end'] });
    assert.deepEqual(ids(buildPage({ pageDir: dir, settingsFile: TEST_SETTINGS }).html), ['top', 'mid', 'low', 'end']);
  });
  await t.test('without a layout the folders come in order', () => {
    const dir = withMarkup({ one: ['top.html', 'low.html'], two: ['mid.html'] });
    assert.deepEqual(ids(buildPage({ pageDir: dir, settingsFile: TEST_SETTINGS }).html), ['top', 'low', 'mid']);
  });
  const refused = [
    ['a file the layout leaves out', { one: ['top.html'], two: ['mid.html'], layout: ['top'] }, /leaves out markup: .*two\/mid\.html/],
    ['a name no folder holds', { one: ['top.html'], two: [], layout: ['top', 'gone'] }, /places gone, which no folder lists/],
    ['one name in two folders', { one: ['top.html'], two: ['top.html'], layout: ['top'] }, /two markup files named top: .*one\/top\.html and .*two\/top\.html/],
    ['a name placed twice', { one: ['top.html'], two: [], layout: ['top', 'top'] }, /places top twice/],
  ];
  for (const [name, markup, error] of refused) {
    await t.test(`refused: ${name}`, () => {
      assert.throws(() => buildPage({ pageDir: withMarkup(markup), settingsFile: TEST_SETTINGS }), (e) => e instanceof BuildError && error.test(e.message));
    });
  }
});

// The fixture's folders stand in layers, `one` below `two` (two/main-b.js uses fromA of one);
// `layers` and `upward` replace the fixture's, `up` gives one a use of a name of two.
function withLayers({ layers = ['one', 'two'], upward, up = false }) {
  const changes = {};
  if (up) {
    changes['one/main-a.js'] = 'const VERSION_SEEN = "%ZUVRA:version%";\nfunction fromA() {\n  return typeof fromB === "function" ? fromB() : "a";\n}\n';
    changes['two/main-b.js'] = `${readFileSync(join(FIXTURE, 'two/main-b.js'), 'utf8')}function fromB() { return 'b'; }\n`;
  }
  const dir = fixtureCopy(changes);
  const order = JSON.parse(readFileSync(join(dir, 'build.json'), 'utf8'));
  delete order.layers;
  writeFileSync(join(dir, 'build.json'), JSON.stringify({ ...order, ...(layers ? { layers } : {}), ...(upward ? { upward } : {}) }));
  return dir;
}

test('the folders stand in the layers the build gives them: a folder uses only the folders below it', async (t) => {
  const why = 'one asks two, for the test';
  const accepted = [
    ['a use of a folder below', {}],
    ['a use that goes up with its reason', { up: true, upward: { 'one > two': { why, names: ['fromB'] } } }],
  ];
  for (const [name, c] of accepted) {
    await t.test(`accepted: ${name}`, () => assert.ok(buildPage({ pageDir: withLayers(c), settingsFile: TEST_SETTINGS }).html));
  }
  const refused = [
    ['a use of a folder above, with the file and line', { up: true }, /one\/main-a\.js:3: uses fromB of two, which is not below one/],
    ['a use of a folder side by side', { layers: [['one', 'two']] }, /two\/main-b\.js:1: uses fromA of one, which is not below two/],
    ['a folder the order leaves out', { layers: ['one'] }, /"layers" leaves out two/],
    ['a folder placed twice', { layers: ['one', 'two', 'one'] }, /"layers" places one twice/],
    ['a name that is no folder of scripts', { layers: ['one', 'two', 'three'] }, /"layers" places three, which is no folder of scripts/],
    ['no order at all', { layers: null }, /"layers" must give the order/],
    ['an allowance without its reason', { up: true, upward: { 'one > two': { names: ['fromB'] } } }, /"upward" one > two needs its reason/],
    ['an allowance for a use that no longer goes up', { upward: { 'one > two': { why, names: ['fromB'] } } }, /"upward" allows one > two: fromB, which no longer goes up/],
  ];
  for (const [name, c, error] of refused) {
    await t.test(`refused: ${name}`, () => {
      assert.throws(() => buildPage({ pageDir: withLayers(c), settingsFile: TEST_SETTINGS }), (e) => e instanceof BuildError && error.test(e.message));
    });
  }
});

const CALLERS = [
  'function callIt(name) { const f = globalThis[name]; return typeof f === "function" ? f() : undefined; }',
  'const kit = { has(name) { return typeof window[name] === "function"; } };',
].join('\n');

test('a guard by name must name a declared page name or a browser or host global', async (t) => {
  await t.test('renaming a function that another file calls behind a guard stops the build', () => {
    const dir = fixtureCopy({ 'one/main-a.js': 'const VERSION_SEEN = "%ZUVRA:version%";\nfunction fromOne() { return "a"; }\n' });
    assert.throws(() => buildPage({ pageDir: dir, settingsFile: TEST_SETTINGS }),
      (e) => e instanceof BuildError && /two\/main-b\.js:1: fromA/.test(e.message) && /renamed or removed/.test(e.message));
  });
  const accepted = [
    ['a name of another script, declared later', 'window.__x = typeof laterName;\nfunction laterName() {}'],
    ['browser and host globals', 'typeof requestAnimationFrame === "function"; typeof ZuvraNative; typeof __ZUVRA_DESK__; typeof structuredClone;'],
    ['a name the page hangs on the global object', 'window.zuvraHook = () => 1;\nglobalThis["zuvraOther"] = 2;\ntypeof zuvraHook; typeof zuvraOther; typeof ZUVRA_CLOUD;'],
    ['locals of every kind', [
      'function f(cb, { pick }, ...rest) { return [typeof cb, typeof pick, typeof rest]; }',
      'try { f(); } catch (err) { typeof err; }',
      '{ let later; typeof later; }',
      'for (const item of []) typeof item;',
      'const g = function named() { return typeof named; };',
      'class K { m() { return typeof K; } }',
    ].join('\n')],
    ['calls by name of declared names', `${CALLERS}\ncallIt('fromA'); kit.has('callIt'); other('not checked');\nfunction other() {}`],
  ];
  for (const [name, text] of accepted) {
    await t.test(`accepted: ${name}`, () => {
      const { guards } = buildPage({ pageDir: withMainFile(text), settingsFile: TEST_SETTINGS });
      assert.ok(guards > 0);
    });
  }
  const refused = [
    ['a name only another function has as its local', 'function a(x) { return typeof x; }\nfunction b() { return typeof x === "function"; }', /one\/main-b\.js:2: x/],
    ['a name after the block that declared it', '{ let inner = 1; }\nwindow.__y = typeof inner;', /one\/main-b\.js:2: inner/],
    ['a call by name of nothing', `${CALLERS}\ncallIt('goneName');\nkit.has('alsoGone');`, /one\/main-b\.js:3: goneName; .*one\/main-b\.js:4: alsoGone/],
  ];
  for (const [name, text, error] of refused) {
    await t.test(`refused: ${name}`, () => {
      assert.throws(() => buildPage({ pageDir: withMainFile(text), settingsFile: TEST_SETTINGS }), (e) => e instanceof BuildError && error.test(e.message));
    });
  }
});

// A member test and call by name, as the page's helpers do it.
const SEND = 'function send(obj, name, ...a) { return obj && typeof obj[name] === "function" ? obj[name](...a) : undefined; }';

test('a member guard on one of the page\'s own objects must name a member it has', async (t) => {
  const refused = [
    ['a method of an object literal, misspelt', 'const Shop = { open() {}, close() {} };\nif (typeof Shop.opne === "function") Shop.opne();', /one\/main-b\.js:2: Shop\.opne/],
    ['a module made by a closure, through a local name', [
      'const Store = (() => { const api = { get() { return 1; } }; api.set = () => {}; return api; })();',
      'function readIt() { const s = typeof Store !== "undefined" ? Store : null; return s && typeof s.put === "function" ? s.put() : null; }',
    ].join('\n'), /one\/main-b\.js:2: s\.put/],
    ['a call by name through a helper', `${SEND}\nconst Duel = { op() {} };\nsend(Duel, 'opp', 1);`, /one\/main-b\.js:3: Duel\.opp/],
    ['a helper that tests one object\'s members', 'const SND = { pop() {} };\nfunction sound(name) { if (typeof SND[name] === "function") SND[name](); }\nsound(\'popp\');', /one\/main-b\.js:3: SND\.popp/],
    ['an object made later, by a function that sets the name', 'let Client = null;\nfunction makeClient() { const api = { a() {} }; Client = api; }\nmakeClient();\ntypeof Client.b;', /one\/main-b\.js:4: Client\.b/],
    ['a computed key the page never names', 'const T = {};\nfor (const k of ["x", "y"]) T[k] = 1;\ntypeof T.q;', /one\/main-b\.js:3: T\.q/],
  ];
  for (const [name, text, error] of refused) {
    await t.test(`refused: ${name}`, () => {
      assert.throws(() => buildPage({ pageDir: withMainFile(text), settingsFile: TEST_SETTINGS }),
        (e) => e instanceof BuildError && /a guard names a member its object does not have \(renamed or removed\?\)/.test(e.message) && error.test(e.message));
    });
  }
  const accepted = [
    ['members written after the literal, in any file', 'typeof Shop.open; typeof Shop.late; typeof Shop.more; typeof Shop.hasOwnProperty;', {
      'one/main-a.js': `${readFileSync(join(FIXTURE, 'one/main-a.js'), 'utf8')}const Shop = { open() {} };\nShop.late = () => 1;\nObject.assign(Shop, { more() {} });\n`,
    }],
    ['members hung on through their descriptors, getters included', [
      'const Puzzles = { start() {} };',
      'function extend(members) { Object.defineProperties(Puzzles, Object.getOwnPropertyDescriptors(members)); }',
      'extend({ hint() {}, get left() { return 2; } });',
      'typeof Puzzles.hint; typeof Puzzles.left;',
    ].join('\n')],
    ['members parts add through a list of functions', [
      'const PARTS = [];',
      'function part(fn) { PARTS.push(fn); }',
      'let Cloud = null;',
      'function makeCloud() { const br = { api: null }; const api = { on() {} }; br.api = api; for (const p of PARTS) p(br); Cloud = api; }',
      'part((br) => { br.api.sync = () => 1; });',
      'makeCloud();',
      `${SEND}\nsend(Cloud, 'sync'); typeof Cloud.on;`,
    ].join('\n')],
    ['an object that reaches code not followed, and a member written to something unknown', [
      'const Bag = { a: 1 };',
      'const held = [Bag];',
      'held.forEach((o) => { o.added = 1; });',
      'typeof Bag.added;',
    ].join('\n')],
    ['a key put together from pieces', 'const T = {};\nfor (const k of ["x"]) T["is_" + k] = 1;\ntypeof T.is_x;'],
    ['what the check cannot know: stored data, parameters, the browser\'s objects', [
      'const Saved = JSON.parse("{}");',
      'function g(o) { return typeof o.nothing; }',
      'typeof Saved.whatever; typeof navigator.clipboard; typeof document.nothingHere;',
    ].join('\n')],
  ];
  for (const [name, text, changes] of accepted) {
    await t.test(`accepted: ${name}`, () => {
      assert.doesNotThrow(() => buildPage({ pageDir: withMainFile(text, changes), settingsFile: TEST_SETTINGS }));
    });
  }
  await t.test('a checked member is counted once the page has the guard', () => {
    const base = buildPage({ pageDir: withMainFile('const Shop = { open() {} };'), settingsFile: TEST_SETTINGS }).guards;
    const more = buildPage({ pageDir: withMainFile('const Shop = { open() {} };\ntypeof Shop.open;'), settingsFile: TEST_SETTINGS }).guards;
    assert.equal(more, base + 1);
  });
});

// A client merged from what its parts answer, as the back-end client is: its members are its own
// and those some part made, not every name the page writes (the list of its surface included).
const CLIENT = [
  'const PARTS = [];',
  'function part(make) { PARTS.push(make); }',
  'function merge(into, ops, names) { for (const name of Object.keys(ops)) { const fn = ops[name]; if (names.includes(name) && typeof fn === "function") into[name] = fn; } }',
  'function mergeIn(into, ops) { for (const k in ops) into[k] = ops[k]; }',
  'const SURFACE = ["on", "flush", "sync", "open"];',
  'let Client = null;',
  'function makeClient() { const api = { on() {} }; const br = {}; for (const make of PARTS) { const made = make(br); merge(api, made.api || {}, SURFACE); mergeIn(br, made.ops || {}); } Client = api; }',
  'part(() => ({ api: { flush() {} }, ops: { link() {} } }));',
  'part((br) => ({ api: { open: () => br.link() } }));',
  'makeClient();',
].join('\n');

test('a client merged from its parts has the members its parts made, and no other', async (t) => {
  const refused = [
    ['a guard on a name of its surface no part made', `${CLIENT}\ntypeof Client.sync === "function";`, /a guard names a member its object does not have .*one\/main-b\.js:11: Client\.sync/],
    ['a plain call of an internal operation', `${CLIENT}\nClient.link();`, /a call of a member its object does not have .*one\/main-b\.js:11: Client\.link/],
  ];
  for (const [name, text, error] of refused) {
    await t.test(`refused: ${name}`, () => {
      assert.throws(() => buildPage({ pageDir: withMainFile(text), settingsFile: TEST_SETTINGS }), (e) => e instanceof BuildError && error.test(e.message));
    });
  }
  await t.test('accepted: its own members and those of each part', () => {
    assert.doesNotThrow(() => buildPage({ pageDir: withMainFile(`${CLIENT}\nClient.on(); Client.flush(); typeof Client.open === "function";`), settingsFile: TEST_SETTINGS }));
  });
});

// The page's channel and its play modes in small: a table of event names, a record table read
// through a reader and through the facts the channel carries, and a helper that hands its member
// name on to a call by name (puzSend for mSend(Puz, name)).
const TABLES = [
  'const EVENTS = Object.freeze({ placed: { kind: "fact", hearers: ["one"] }, ended: { kind: "strict", hearers: ["one"] } });',
  'const EVENT_SUBS = new Map();',
  'function subscribe(name, fn) { (EVENT_SUBS.get(name) || EVENT_SUBS.set(name, []).get(name)).push(fn); }',
  'function emit(name, ...args) { for (const fn of EVENT_SUBS.get(name) || []) fn(...args); return true; }',
  'const BASE = { id: "normal", counts: true, label: () => "Rekor" };',
  'const ROUND_MODES = { normal: BASE, timed: Object.assign({}, BASE, { id: "timed", box: "timed" }), puzzle: { id: "puzzle", undo() {} } };',
  'let MODE = "normal";',
  'function roundMode() { return Object.hasOwn(ROUND_MODES, MODE) ? ROUND_MODES[MODE] : BASE; }',
  SEND,
  'const Puz = { check() {}, hud() {} };',
  'function puzSend(name, ...args) { return typeof Puz !== "undefined" ? send(Puz, name, ...args) : undefined; }',
  'function place() { const m = roundMode(); emit("placed", { mode: m, r: 0 }); emit("ended", { mode: m }); return m.counts && m.label(); }',
  'subscribe("placed", (f) => f.mode.counts);',
  'subscribe("ended", (s) => s.mode.box);',
].join('\n');

test('the names the page keeps in its tables are checked: events, play-mode fields and the puzzle hooks, and both short guard forms', async (t) => {
  await t.test('accepted: the small page as it stands', () => {
    assert.doesNotThrow(() => buildPage({ pageDir: withMainFile(`${TABLES}\npuzSend('check'); send(Puz, 'hud');\nPuz.check && Puz.check(); Puz.hud?.();\nconst open = (f) => f.mode.undo;\nsubscribe('placed', open);`), settingsFile: TEST_SETTINGS }));
  });
  const refused = [
    ['an event the table does not have, emitted', `${TABLES}\nemit('placd', {});`, /an event the channel's table \(EVENTS\) does not have: .*one\/main-b\.js:\d+: placd/],
    ['an event the table does not have, heard', `${TABLES}\nsubscribe('endd', () => {});`, /does not have: .*one\/main-b\.js:\d+: endd/],
    ['an event of the table nothing emits', TABLES.replace('placed: {', 'scored: { kind: "fact", hearers: ["one"] }, placed: {').concat('\nsubscribe("scored", () => {});'), /nothing emits: scored/],
    ['an event of the table nothing hears', TABLES.replace('placed: {', 'scored: { kind: "fact", hearers: ["one"] }, placed: {').concat('\nemit("scored");'), /nothing hears: scored/],
    ['a play-mode field no record has, through the reader', `${TABLES}\nfunction f() { return roundMode().furnitur; }`, /a field that no record of its table \(ROUND_MODES\) has \(renamed or removed\?\): .*one\/main-b\.js:\d+: roundMode\(\)\.furnitur/],
    ['a play-mode field no record has, on a fact', `${TABLES}\nsubscribe('placed', (f) => f.mode.countz);`, /ROUND_MODES\) has .*f\.mode\.countz/],
    ['a puzzle hook through the helper that hands it on', `${TABLES}\npuzSend('chek');`, /a guard names a member its object does not have .*one\/main-b\.js:\d+: Puz\.chek/],
    ['x.m && x.m()', `${TABLES}\nPuz.chek && Puz.chek();`, /its object does not have .*Puz\.chek/],
    ['x.m?.()', `${TABLES}\nPuz.hudd?.();`, /its object does not have .*Puz\.hudd/],
  ];
  for (const [name, text, error] of refused) {
    await t.test(`refused: ${name}`, () => {
      assert.throws(() => buildPage({ pageDir: withMainFile(text), settingsFile: TEST_SETTINGS }), (e) => e instanceof BuildError && error.test(e.message));
    });
  }
});

test('the size report adds up: the elements to the page, each file to its element and its folder', () => {
  const { html, sizes } = buildPage({ pageDir: FIXTURE, settingsFile: TEST_SETTINGS });
  assert.equal(sizes.total, Buffer.byteLength(html));
  assert.deepEqual(Object.keys(sizes.elements), ['head', 'style', 'markup', 'settings', 'dictionary', 'i18n', 'engine', 'dda', 'trophies', 'audio', 'main', 'fonts', 'track']);
  assert.equal(Object.values(sizes.elements).reduce((a, b) => a + b, 0), sizes.total);
  // The track element is its base64 text and its tags, nothing more.
  assert.equal(sizes.elements.track, `<script type="text/plain" id="zuvraTrack">${Buffer.from('ID3-not-really-a-track').toString('base64')}</script>\r\n`.length);
  const inFiles = {};
  for (const f of sizes.files) inFiles[f.element] = (inFiles[f.element] || 0) + f.bytes;
  for (const [element, bytes] of Object.entries(inFiles)) {
    assert.ok(bytes > 0 && bytes <= sizes.elements[element], `${element}: ${bytes} bytes of files in ${sizes.elements[element]}`);
    assert.ok(sizes.elements[element] - bytes < 200, `${element}: only tags and marks outside its files`);
  }
  assert.deepEqual(Object.keys(inFiles).sort(), ['audio', 'dda', 'dictionary', 'engine', 'fonts', 'i18n', 'main', 'markup', 'style', 'trophies']);
  const report = sizeReport(sizes, { detail: true, pageDir: FIXTURE });
  assert.match(report.split('\n')[0], new RegExp(`^${sizes.total} bytes \\(${sizes.total - sizes.elements.track} without the track\\): head \\d+, style \\d+, .*, track ${sizes.elements.track}$`));
  const row = (folder) => report.split('\n').find((l) => l.startsWith(`${folder} `)).trim().split(/\s+/).slice(1).map(Number);
  const one = row('one');
  const two = row('two');
  // scripts, style, markup, dictionary, fonts, total
  assert.equal(one[0], ['i18n', 'engine', 'dda', 'main'].reduce((a, e) => a + sizes.files.filter((f) => f.element === e && f.file.includes('/one/')).reduce((x, f) => x + f.bytes, 0), 0));
  assert.equal(one[1], inFiles.style);
  assert.equal(one[2], inFiles.markup);
  assert.equal(two[4], inFiles.fonts);
  assert.equal(one[3] + two[3], inFiles.dictionary);
  assert.equal(one[5], one.slice(0, 5).reduce((a, b) => a + b, 0));
});

// The forms the checks cannot follow, and the channel's hearers: each broken form is refused
// with its file and line, and the forms that say the same thing in a way the checks read build.
const EITHER = 'function either(fn, ...a) { const f = typeof fn === "string" ? globalThis[fn] : fn; return typeof f === "function" ? f(...a) : undefined; }';

test('the build refuses what its checks cannot follow: undeclared calls, unwritten names, hidden subscribers and hearers the table does not name', async (t) => {
  const two = readFileSync(join(FIXTURE, 'two/main-b.js'), 'utf8');
  const inTwo = (text) => ({ 'two/main-b.js': `${two}${text}\n` });
  const both = TABLES.replace('placed: { kind: "fact", hearers: ["one"] }', 'placed: { kind: "fact", hearers: ["one", "two"] }');
  const refused = [
    ['a hearer the table names, dropped', both, {}, /names a folder that does not hear it \(a subscriber lost\?\): .*one\/main-b\.js:1: placed \(two\)/],
    ['a hearer the table does not name', TABLES, inTwo("subscribe('placed', () => 1);"), /heard by a folder its entry in EVENTS does not name .*two\/main-b\.js:\d+: placed \(two\)/],
    ['an entry that names no hearers', TABLES.replace('placed: { kind: "fact", hearers: ["one"] }', 'placed: "fact"'), {}, /names no hearers .*one\/main-b\.js:1: placed$/],
    ['a misspelt call at the top level', `${TABLES}\nsubscibe('placed', () => {});`, {}, /a call of a name the page does not declare .*one\/main-b\.js:15: subscibe/],
    ['a misspelt call inside a function, and a class nothing declares', `${TABLES}\nfunction later() {\n  emitt('placed');\n  return new Placed();\n}`, {},
      /does not declare .*one\/main-b\.js:16: emitt; .*one\/main-b\.js:17: Placed/],
    ['an event named by a variable', `${TABLES}\nfunction f(name) { emit(name, {}); }`, {}, /an event named by an expression .*one\/main-b\.js:15: emit\(name\)/],
    ['an event named by a template with a part', `${TABLES}\nconst k = 'plac';\nsubscribe(\`\${k}ed\`, () => {});`, {}, /named by an expression .*one\/main-b\.js:16: subscribe\(`…`\)/],
    ['a subscriber inside a function', `${TABLES}\nfunction late() {\n  subscribe('placed', () => {});\n}\nlate();`, {}, /a subscriber inside a function or a block .*one\/main-b\.js:16: placed/],
    ['a subscriber inside a block', `${TABLES}\nif (typeof emit === 'function') subscribe('placed', () => {});`, {}, /subscriber inside a function or a block .*one\/main-b\.js:15: placed/],
    ['a mode record taken apart', `${TABLES}\nfunction f() { const { counts } = roundMode(); return counts; }`, {}, /a play mode's record read by destructuring .*one\/main-b\.js:15: ROUND_MODES/],
    ['a mode record taken apart in a parameter', `${TABLES}\nsubscribe('placed', ({ mode: { counts } }) => counts);`, {}, /read by destructuring .*one\/main-b\.js:15: ROUND_MODES/],
    ['a mode field under a computed key', `${TABLES}\nfunction f(k) { return roundMode()[k]; }`, {}, /read by destructuring or under a computed key .*one\/main-b\.js:15: ROUND_MODES: roundMode\(\)\[…\]/],
    ['a guard at the end of a longer test', `${TABLES}\nfunction f() { return typeof Puz !== 'undefined' && Puz.chek && Puz.chek(); }`, {}, /a guard names a member its object does not have .*one\/main-b\.js:15: Puz\.chek/],
    ["'m' in x", `${TABLES}\nfunction f() { return 'chek' in Puz; }`, {}, /a guard names a member its object does not have .*one\/main-b\.js:15: Puz\.chek/],
    ['a plain call of a member the object never has', `${TABLES}\nfunction f() { return Puz.chek(); }`, {}, /a call of a member its object does not have .*one\/main-b\.js:15: Puz\.chek/],
    ['a puzzle hook named by a variable', `${TABLES}\nfunction f(done) { const hook = done ? 'check' : 'hud'; return puzSend(hook); }`, {}, /a call by name whose name is an expression .*one\/main-b\.js:15: puzSend/],
    ['a member named by a variable', `${TABLES}\nfunction f(k) { return send(Puz, 'x' + k); }`, {}, /a call by name whose name is an expression .*one\/main-b\.js:15: send/],
    ['a name called by a variable', `${CALLERS}\nfunction f(k) { return callIt(k); }`, {}, /a call by name whose name is an expression .*one\/main-b\.js:3: callIt\(k\)/],
    ['a name put together, to a helper that also takes functions', `${EITHER}\nfunction f(k) { return either('draw' + k); }`, {}, /a call by name whose name is an expression .*one\/main-b\.js:2: either/],
  ];
  for (const [name, text, changes, error] of refused) {
    await t.test(`refused: ${name}`, () => {
      assert.throws(() => buildPage({ pageDir: withMainFile(text, changes), settingsFile: TEST_SETTINGS }), (e) => e instanceof BuildError && error.test(e.message));
    });
  }
  const accepted = [
    ['every hearer the table names, in its own folder', both, inTwo("subscribe('placed', (f) => f.mode.counts);")],
    ['a choice between written-out names, and helpers that hand their own parameter on', [
      TABLES,
      "function puzDone(name) { return puzSend(name); }",
      "function f(done) { return puzSend(done ? 'check' : 'hud') || puzDone('check') || callIt(done ? 'f' : 'send'); }",
      CALLERS,
    ].join('\n')],
    ['a helper that also takes functions, given functions', `${EITHER}\nfunction f(g) { return either(g) || either(() => 1) || either(f) || either('f'); }`],
    ['calls of names declared later, hung on the global object, or the browser\'s', `${TABLES}\nwindow.hung = () => 1;\nhung(); later(); requestAnimationFrame(() => {}); new Map();\nfunction later() {}`],
    ['a mode record read by its fields, and the fact taken apart', `${TABLES}\nsubscribe('placed', ({ mode, r }) => mode.counts && r);\nfunction f() { const m = roundMode(); return m.label(); }`],
    ['members the object has, called plainly and tested every way', `${TABLES}\nfunction f() { return Puz.check() || ('hud' in Puz && Puz && Puz.hud && Puz.hud()); }`],
  ];
  for (const [name, text, changes] of accepted) {
    await t.test(`accepted: ${name}`, () => {
      assert.doesNotThrow(() => buildPage({ pageDir: withMainFile(text, changes), settingsFile: TEST_SETTINGS }));
    });
  }
});

test('dist/index.html is the page as built from the shipped settings', { skip: !existsSync(join(ROOT, 'dist/index.html')) && 'dist not built' }, () => {
  const { html } = buildPage();
  assert.equal(readFileSync(join(ROOT, 'dist/index.html'), 'utf8'), html);
});
