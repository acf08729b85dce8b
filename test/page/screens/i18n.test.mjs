// Language choice, __t and t2, run in the localisation script alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';

// The localisation script with a stand-in document that holds only the dictionary element.
function i18n({ stored, languages, language, dict = { 'Boş {0}': 'Free {0}', ' (sen)': ' (you)', Oyna: 'Play' }, dictText, storageFails = false } = {}) {
  const storage = makeStorage(stored === undefined ? {} : { 'zuvrad.lang': stored });
  storage.failing = storageFails;
  const text = dictText !== undefined ? dictText : JSON.stringify(dict);
  const document = {
    documentElement: { lang: 'tr' },
    getElementById: (id) => (id === 'i18nEn' ? { textContent: text } : null),
  };
  return loadPage({ scripts: ['i18n'], storage, globals: { document, navigator: { languages, language } } });
}

test('the language: a stored choice, else the browser\'s first preferred language', () => {
  const cases = [
    [{ stored: 'tr', languages: ['en-US'] }, 'tr', 'tr-TR'],
    [{ stored: 'en', languages: ['tr-TR'] }, 'en', 'en-US'],
    [{ stored: 'de', languages: ['tr-TR'] }, 'tr', 'tr-TR'],
    [{ stored: 'TR', languages: ['de'] }, 'en', 'en-US'],
    [{ languages: ['TR'] }, 'tr', 'tr-TR'],
    [{ languages: ['tr'] }, 'tr', 'tr-TR'],
    [{ languages: ['de-DE', 'tr-TR'] }, 'en', 'en-US'],
    [{ languages: [], language: 'tr-TR' }, 'tr', 'tr-TR'],
    [{ languages: undefined, language: undefined }, 'en', 'en-US'],
    [{ stored: 'en', languages: ['tr-TR'], storageFails: true }, 'tr', 'tr-TR'],
  ];
  for (const [opts, lang, loc] of cases) {
    const p = i18n(opts);
    assert.deepEqual([p.run('LANG'), p.run('LOC')], [lang, loc], JSON.stringify(opts));
  }
});

test('__t looks up exact keys in English only and fills numbered placeholders', () => {
  const en = i18n({ stored: 'en' });
  const tr = i18n({ stored: 'tr' });
  assert.equal(en.run("__t('Boş {0}', [5])"), 'Free 5');
  assert.equal(tr.run("__t('Boş {0}', [5])"), 'Boş 5');
  assert.equal(en.run("__t('Boş {0}')"), 'Free {0}');
  assert.equal(en.run("__t('Boş {0}', [])"), 'Free {0}');
  assert.equal(en.run("__t('{0}-{1}-{0}', ['a', 'b'])"), 'a-b-a');
  assert.equal(en.run("__t('{1} {10}', ['x', 'y'])"), 'y {10}');
  assert.equal(en.run("__t('{0}', ['$&'])"), '$&');
  // White space is part of the key.
  assert.equal(en.run("__t(' (sen)')"), ' (you)');
  assert.equal(en.run("__t('(sen)')"), '(sen)');
  assert.equal(en.run("__t('Oyna ')"), 'Oyna ');
  assert.equal(en.run("__t('Bilinmeyen')"), 'Bilinmeyen');
  // Inherited names of plain objects are no keys.
  assert.equal(en.run("__t('constructor')"), 'constructor');
  assert.equal(en.run("__t('toString')"), 'toString');
});

test('t2 fills an already translated text; the English has no key of its own', () => {
  const en = i18n({ stored: 'en' });
  assert.equal(en.run("t2(__t('Boş {0}'), [7])"), 'Free 7');
  assert.equal(en.run("t2('Free {0}', [7])"), 'Free 7');
});

test('a dictionary that does not parse, or is not an object, leaves the Turkish', () => {
  for (const dictText of ['{"Oyna": ', '["Play"]', 'null', '']) {
    const en = i18n({ stored: 'en', dictText });
    assert.equal(en.run('LANG'), 'en');
    assert.equal(en.run("__t('Oyna')"), 'Oyna', dictText);
  }
});

test('in Turkish the dictionary is not even read', () => {
  const tr = i18n({ stored: 'tr', dictText: '{broken' });
  assert.deepEqual(tr.json('I18N_EN'), {});
});

test('i18nCount: English takes the form for one from "text|1"; other counts, Turkish and texts without it keep the one form', () => {
  const dict = { gün: 'days', 'gün|1': 'day', 'Seri: {0} gün': 'Streak: {0} days', 'Seri: {0} gün|1': 'Streak: {0} day', 'Boş {0}': 'Free {0}' };
  const en = i18n({ stored: 'en', dict });
  const tr = i18n({ stored: 'tr', dict });
  const cases = [
    // page, count, text, args, shown
    [en, 1, 'gün', undefined, 'day'],
    [en, '1', 'gün', undefined, 'day'],
    [en, 0, 'gün', undefined, 'days'],
    [en, 2, 'gün', undefined, 'days'],
    [en, 1.5, 'gün', undefined, 'days'],
    [en, 1, 'Seri: {0} gün', ['1'], 'Streak: 1 day'],
    [en, 21, 'Seri: {0} gün', ['21'], 'Streak: 21 days'],
    [en, 1, 'Boş {0}', [1], 'Free 1'],
    [en, 1, 'Bilinmeyen {0}', [1], 'Bilinmeyen 1'],
    [tr, 1, 'gün', undefined, 'gün'],
    [tr, 1, 'Seri: {0} gün', [1], 'Seri: 1 gün'],
  ];
  for (const [p, n, text, args, want] of cases) {
    assert.equal(p.run(`i18nCount(${JSON.stringify(n)}, ${JSON.stringify(text)}, ${JSON.stringify(args)})`), want, `${p.run('LANG')} ${n} ${text}`);
  }
});

test('numbers in the interface language: grouping, whole numbers, fractions by option set', () => {
  const pages = { tr: i18n({ stored: 'tr' }), en: i18n({ stored: 'en' }) };
  const one = { minimumFractionDigits: 1, maximumFractionDigits: 1 };
  const two = { minimumFractionDigits: 2, maximumFractionDigits: 2 };
  const cases = [
    // call, Turkish, English
    ['i18nInt(12480)', '12.480', '12,480'],
    ['i18nInt(-1234567)', '-1.234.567', '-1,234,567'],
    ['i18nInt(999)', '999', '999'],
    ['i18nInt("1500")', '1.500', '1,500'],
    // Math.round: halves go up, also below zero.
    ['i18nInt(2.5)', '3', '3'],
    ['i18nInt(-2.5)', '-2', '-2'],
    ['i18nInt(1234.4)', '1.234', '1,234'],
    ['i18nInt(NaN)', '0', '0'],
    ['i18nInt("x")', '0', '0'],
    ['i18nInt(undefined)', '0', '0'],
    ['i18nInt(null)', '0', '0'],
    // Without options a fraction stays, to three digits.
    ['i18nNum(1.5)', '1,5', '1.5'],
    ['i18nNum(-0.12345)', '-0,123', '-0.123'],
    ['i18nNum("2500")', '2.500', '2,500'],
    // Option sets in turn: each keeps its own formatter.
    [`i18nNum(1234.56, ${JSON.stringify(one)})`, '1.234,6', '1,234.6'],
    [`i18nNum(1234.56, ${JSON.stringify(two)})`, '1.234,56', '1,234.56'],
    [`i18nNum(2, ${JSON.stringify(two)})`, '2,00', '2.00'],
    [`i18nNum(-0.25, ${JSON.stringify(one)})`, '-0,3', '-0.3'],
    ['i18nNum(1234.56)', '1.234,56', '1,234.56'],
    // Figures as they come: fractions kept, anything not finite as 0.
    ['i18nFinite(1.5)', '1,5', '1.5'],
    ['i18nFinite("12480")', '12.480', '12,480'],
    ['i18nFinite(Infinity)', '0', '0'],
    ['i18nFinite(NaN)', '0', '0'],
    ['i18nFinite(undefined)', '0', '0'],
    // Options Intl refuses write the plain number.
    ['i18nNum(5, { minimumFractionDigits: 30 })', '5', '5'],
  ];
  for (const [call, tr, en] of cases) {
    assert.deepEqual([pages.tr.run(call), pages.en.run(call)], [tr, en], call);
  }
});
