// The dictionary check: every text the landed page sources show has its English entry.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { checkDictionary } from '../../tools/i18n-check.mjs';
import { ROOT } from '../lib/paths.mjs';

test('every text of the landed page has an English entry', () => {
  const { missing } = checkDictionary();
  const lines = missing.map((m) => `${m.where}: ${JSON.stringify(m.text)}${m.near !== null ? ` (dictionary: ${JSON.stringify(m.near)})` : ''}`);
  assert.deepEqual(lines, [], `texts without English:\n${lines.join('\n')}`);
});

test('every entry of the landed page\'s dictionary is a text the page uses', () => {
  const { unused } = checkDictionary();
  assert.deepEqual(unused, [], `entries no text uses:\n${unused.join('\n')}`);
});

function fixturePage(files) {
  const dir = mkdtempSync(join(tmpdir(), 'i18n-check-'));
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(join(dir, name, '..'), { recursive: true });
    writeFileSync(join(dir, name), typeof text === 'string' ? text : JSON.stringify(text));
  }
  return dir;
}

const FIXTURE = {
  'build.json': {
    markup: ['a'], dictionary: ['a', 'b'], scripts: { i18n: [], main: ['a', 'b'] },
  },
  'a/files.json': { main: ['a.js'], markup: ['m.html'], dictionary: ['en.json'] },
  'a/a.js': [
    "note(__t('Boş {0}', [n]));",
    "x.textContent = __t('Oda kuruluyor...');", // the dictionary spells it with "…"
    "y.textContent = name + __t(' (sen)');", // kept with its space
    "z.textContent = __t('(sen)');", // the trimmed form is another key
    "disarm('restart', 'Yeniden başlat');",
    "q.textContent = __t(on ? 'Açık' : 'Kapalı');",
    "log('Bu metin çevrilmez');",
    "w.textContent = __t(dynamicKey);",
    "u.textContent = i18nCount(n, '{0} kutu', [n]);",
  ].join('\n'),
  'a/m.html': [
    '<div id="r">',
    '  <h2> Ayarlar </h2>',
    '  <span data-en="Mode">Seçili <b>mod</b></span>',
    '  <input placeholder="Adın" aria-label="Oyuncu adı">',
    '  <span>0/36</span> <b>+0</b>',
    '  <!-- Yorum metni -->',
    '  <p>Yazı &amp; resim</p>',
    '</div>',
  ].join('\n'),
  'a/en.json': {
    'Boş {0}': 'Free {0}', 'Oda kuruluyor…': 'Creating room…', ' (sen)': ' (you)', Açık: 'On',
    Ayarlar: 'Settings', Adın: 'Your name', 'Yazı & resim': 'Text & picture',
    // A form for one whose text is not there (the text is spelt with "…").
    'Oda kuruluyor...|1': 'Creating room...',
  },
  'b/files.json': { main: ['b.js'], dictionary: ['en.json'] },
  'b/b.js': "t2(__t('Kapalı'), []);",
  'b/en.json': { 'Yeniden başlat': 'Restart' },
};

test('missing keys are reported byte for byte, with the near miss named', () => {
  const dir = fixturePage(FIXTURE);
  try {
    const { missing } = checkDictionary({ pageDir: dir });
    const got = missing.map((m) => [m.text, m.near]).sort();
    assert.deepEqual(got, [
      ['(sen)', ' (sen)'],
      ['Kapalı', null],
      ['Kapalı', null],
      ['Oda kuruluyor...', 'Oda kuruluyor…'],
      ['Oda kuruluyor...', 'Oda kuruluyor…'],
      ['Oyuncu adı', null],
      ['{0} kutu', null],
    ].sort());
    assert.match(missing.find((m) => m.text === '{0} kutu').where, /a\/a\.js:9$/);
    assert.ok(missing.some((m) => m.where === 'dictionary: "Oda kuruluyor...|1"'));
    assert.match(missing.find((m) => m.text === 'Oyuncu adı').where, /a\/m\.html:4 \[aria-label\]$/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('an entry no text uses is named: the page writes its text nowhere, or an element\'s data-en gives its English', () => {
  const dir = fixturePage({
    'build.json': { markup: ['a'], dictionary: ['a'], scripts: { i18n: [], main: ['a'] } },
    'a/files.json': { main: ['a.js'], markup: ['m.html'], dictionary: ['en.json'] },
    'a/a.js': [
      "const TABLE = ['pizza|Yemek|Pizza dilimi|r', 'sushi|Yemek|Suşi|e'];",
      "const HOW = '<li>Bir</li>' + '<li>{0}</li>';",
      "note(__t(HOW, [x]), __t(`Şablon`), i18nCount(n, '{0} kutu', [n]));",
      "const LATER = { title: '  Başlık  ' };",
      "log(`${n} taş`);",
    ].join('\n'),
    'a/m.html': '<div><h2>Ayarlar</h2><span data-en="Mode">Seçili mod</span><input placeholder="Adın"></div>',
    'a/en.json': {
      Yemek: 'Food', 'Pizza dilimi': 'Pizza slice', Suşi: 'Sushi', '<li>Bir</li><li>{0}</li>': '<li>One</li><li>{0}</li>', Şablon: 'Template',
      '{0} kutu': '{0} boxes', '{0} kutu|1': '{0} box', Başlık: 'Title', Ayarlar: 'Settings', Adın: 'Your name',
      'Seçili mod': 'Selected mode', '{0} taş': '{0} stones', 'Hiçbir yerde': 'Nowhere', 'Eski|1': 'Old', Bir: 'One',
    },
  });
  try {
    assert.deepEqual(checkDictionary({ pageDir: dir }).unused.sort(), ['Bir', 'Eski|1', 'Hiçbir yerde', 'Seçili mod', '{0} taş'].sort());
    const out = spawnSync(process.execPath, [join(ROOT, 'tools/i18n-check.mjs'), '--page', dir], { encoding: 'utf8' });
    assert.match(out.stdout, /no text uses the entry "Hiçbir yerde"/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('the command fails with the missing keys listed, and passes when all are there', () => {
  const dir = fixturePage(FIXTURE);
  try {
    const bad = spawnSync(process.execPath, [join(ROOT, 'tools/i18n-check.mjs'), '--page', dir], { encoding: 'utf8' });
    assert.equal(bad.status, 1);
    assert.match(bad.stdout, /no English for "Oda kuruluyor\.\.\." \(the dictionary has "Oda kuruluyor…"\)/);
    assert.match(bad.stdout, /7 missing of/);
    writeFileSync(join(dir, 'b/en.json'), JSON.stringify({
      'Yeniden başlat': 'Restart', Kapalı: 'Off', '(sen)': '(you)', 'Oda kuruluyor...': 'Creating room...', 'Oyuncu adı': 'Player name',
      '{0} kutu': '{0} boxes', '{0} kutu|1': '{0} box',
    }));
    const good = spawnSync(process.execPath, [join(ROOT, 'tools/i18n-check.mjs'), '--page', dir], { encoding: 'utf8' });
    assert.equal(good.status, 0, good.stdout);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
