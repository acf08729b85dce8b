// The toast shows a whole text: the longest texts the page's sources hand to it, in both
// languages, on a narrow phone and in the desktop program's default window (460 × 820).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import * as acorn from 'acorn';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { layoutOf } from '../../lib/layout.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { seed, TEST } from './seed.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// Calls that show their text as the toast (the page's own `note` and the folders' thin wrappers
// around it), and the calls that pass a call on by name (`cosCall('note', …)`).
const TOASTERS = new Set(['note', 'bdNote', 'uiNote', 'dailyNote', 'puzNote', 'mNote']);
const BY_NAME = new Set(['cosCall', 'pfCall', 'callOut']);
// Translators: the argument that holds the Turkish source text.
const TRANSLATORS = { __t: 0, cosT: 0, bdT: 0, t2: 0, i18nCount: 1 };

function sources(dir, out = []) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) sources(p, out);
    else if (e.name.endsWith('.js')) out.push(p);
  }
  return out;
}

// The source texts that reach a toast, found in the syntax of every page script.
function toastTexts() {
  const found = new Set();
  const texts = (node) => {
    if (!node || typeof node !== 'object') return;
    if (node.type === 'CallExpression' && node.callee.type === 'Identifier' && Object.hasOwn(TRANSLATORS, node.callee.name)) {
      const a = node.arguments[TRANSLATORS[node.callee.name]];
      if (a && a.type === 'Literal' && typeof a.value === 'string') found.add(a.value);
    }
    for (const v of Object.values(node)) {
      if (Array.isArray(v)) v.forEach(texts);
      else if (v && typeof v.type === 'string') texts(v);
    }
  };
  const visit = (node) => {
    if (!node || typeof node !== 'object') return;
    if (node.type === 'CallExpression' && node.callee.type === 'Identifier') {
      const name = node.callee.name;
      if (TOASTERS.has(name) && node.arguments[0]) texts(node.arguments[0]);
      const [first, second] = node.arguments;
      if (BY_NAME.has(name) && first && first.value === 'note' && second) texts(second);
    }
    for (const v of Object.values(node)) {
      if (Array.isArray(v)) v.forEach(visit);
      else if (v && typeof v.type === 'string') visit(v);
    }
  };
  for (const file of sources(join(ROOT, 'page'))) {
    visit(acorn.parse(readFileSync(file, 'utf8'), { ecmaVersion: 'latest', sourceType: 'script' }));
  }
  return [...found];
}

// A placeholder takes a long value of the kind it stands for (a look's or a player's name).
const fill = (s) => s.replace(/\{\d+\}/g, 'Şeker küreler');
const LONGEST = 8;

async function start(lang, viewport) {
  const t = await openPage(browser, { storage: seed(lang, { 'zuvrad.seen': '1' }), test: TEST, clock: { time: Date.UTC(2026, 11, 15, 9) }, goto: false, viewport, reducedMotion: 'reduce' });
  await t.page.clock.pauseAt(Date.UTC(2026, 11, 15, 9, 1));
  await t.load();
  await t.page.clock.runFor(1100);
  return t;
}

test('the page hands its toasts scores of texts, the saved-round one among them', () => {
  const all = toastTexts();
  assert.ok(all.length > 30, `${all.length} toast texts found`);
  assert.ok(all.includes('Yarım kalan turun kaydedildi: kaldığın yerden devam edebilirsin'));
  assert.ok(all.includes('Varsayılan ZÜVRA görünümüne dönüldü'), 'a text passed on by name');
});

test('the longest toasts show whole, wrapped to at most three lines, in both languages at 360 px and in the desktop window', async () => {
  const all = toastTexts();
  for (const [lang, viewport] of [['tr', { width: 360, height: 720 }], ['en', { width: 360, height: 720 }], ['tr', { width: 460, height: 820 }]]) {
    const t = await start(lang, viewport);
    const shown = await t.page.evaluate((list) => list.map((s) => __t(s)), all);
    const longest = [...new Set(shown.map(fill))].sort((a, b) => b.length - a.length).slice(0, LONGEST);
    for (const text of longest) {
      await t.page.evaluate((s) => note(s), text);
      const r = await layoutOf(t.page, '#note');
      const box = await t.page.evaluate(() => {
        const n = document.getElementById('note');
        const b = n.getBoundingClientRect();
        const s = document.getElementById('stage').getBoundingClientRect();
        return { lines: Math.round((n.clientHeight - 16) / parseFloat(getComputedStyle(n).lineHeight)), inStage: b.left >= s.left && b.right <= s.right };
      });
      const where = `${lang} ${viewport.width} px: ${text}`;
      assert.deepEqual({ cut: r.cut, outside: r.outside, whole: r.texts.join('') }, { cut: [], outside: [], whole: text }, where);
      assert.ok(box.lines >= 1 && box.lines <= 3, `${where}: ${box.lines} lines`);
      assert.ok(box.inStage, `${where}: wider than the stage`);
    }
    await t.close();
  }
});
