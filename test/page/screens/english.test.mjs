// English texts that are fixed for the game are used as written; colour names are written one way.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as pageVm from '../../lib/page-vm.mjs';

const { pageScripts } = pageVm;

const DICT = JSON.parse(pageScripts().dictionary);

// Texts whose English is given: each must read so wherever its screen has landed.
const GIVEN = {
  Sistem: 'System',
  'Devam et': 'Resume',
  'Boş {0}': 'Free {0}',
  'Son {0} maçın skoru': 'Score of the last {0} matches',
  'Alan dolu! {0} sn içinde döndürüp patlat': 'Board full! Rotate and clear within {0}s',
  ' (sen)': ' (you)',
  'Oda kuruluyor…': 'Creating room…',
  // The result screen's count of all ring turns: "Turn" alone reads as a verb.
  Döndürme: 'Ring turns',
};

test('the given English texts are used as written', () => {
  const wrong = Object.entries(GIVEN).filter(([k, v]) => k in DICT && DICT[k] !== v).map(([k, v]) => `${k}: ${DICT[k]} (not ${v})`);
  assert.deepEqual(wrong, []);
  for (const k of ['Devam et', 'Boş {0}', 'Alan dolu! {0} sn içinde döndürüp patlat', 'Döndürme']) assert.ok(k in DICT, `${k} is in the dictionary`);
});

test('colour names are written one way in English: capitalised as names, in lists too', () => {
  const { loadPage } = pageVm;
  const page = loadPage({ scripts: [], files: ['page/cosmetics/palettes.js'] });
  const names = new Set([...page.json('PALETTES.flatMap((p) => p.names)'), ...page.json('BALL_PRESETS.flatMap((p) => p.names)'), 'Mavi', 'Mercan', 'Limon', 'Mint', 'Mor', 'Pembe']);
  const bad = [...names].filter((k) => !(k in DICT) || !/^\p{Lu}/u.test(DICT[k])).map((k) => `${k}: ${DICT[k]}`);
  assert.deepEqual(bad, []);
  // The colour-blind palette's line lists its colours by their names.
  const tr = 'Mavi, kızıl, sarı, yeşil, pembe, gök mavisi';
  const named = tr.split(', ').map((n) => DICT[n[0].toLocaleUpperCase('tr-TR') + n.slice(1)]);
  assert.equal(DICT[tr], named.join(', '));
});

test('the tutorial lower-cases a colour name inside a Turkish sentence only', async () => {
  const { loadPage } = pageVm;
  const names = { Mavi: 'Blue', Limon: 'Lemon' };
  for (const [lang, loc, want] of [['tr', 'tr-TR', ['mavi', 'Mercan', 'limon']], ['en', 'en-US', ['Blue', 'Mercan', 'Lemon']]]) {
    const page = loadPage({
      scripts: [],
      files: ['page/host/hooks.js', 'page/screens/base/kit.js', 'page/screens/tours/tutorial.js'],
      globals: { LANG: lang, LOC: loc, __t: (s) => (lang === 'en' && names[s]) || s, setRoundTutorial: () => {} },
    });
    assert.deepEqual(page.json('[tutColor(0, true), tutColor(1, false), tutColor(2, true)]'), want, lang);
  }
});
