#!/usr/bin/env node
// Writes page/cosmetics/icons.js, the icon library, from the authored pictures in tools/icons/.
// Each picture is a list of operations (text of the icon language, made with the helpers of
// tools/icons/shapes.mjs) or one literal line; the page gets one line per icon, in list order.
//
//   node tools/make-icons.mjs           rewrite the library
//   node tools/make-icons.mjs --check   fail when the library is not what the pictures give
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import food from './icons/food.mjs';
import sport from './icons/sport.mjs';
import { music, games } from './icons/music-games.mjs';
import { space, animals } from './icons/space-animals.mjs';
import { places, nature } from './icons/places-nature.mjs';
import { mystery, fantasy, vehicles } from './icons/tales.mjs';
import { fashion, cinema, celebrations, everyday } from './icons/everyday.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const LIBRARY = join(ROOT, 'page/cosmetics/icons.js');

export const GROUPS = [
  ['Food and drink', food],
  ['Sport', sport],
  ['Music', music],
  ['Games and play', games],
  ['Space and science', space],
  ['Animals', animals],
  ['Cities and places', places],
  ['Nature', nature],
  ['Mystery', mystery],
  ['Fantasy', fantasy],
  ['Vehicles', vehicles],
  ['Fashion', fashion],
  ['Cinema', cinema],
  ['Celebrations', celebrations],
  ['Everyday things', everyday],
];

export function iconEntries() {
  const out = [];
  for (const [group, list] of GROUPS) {
    for (const [name, parts] of list) {
      const src = Array.isArray(parts) ? parts.flat(Infinity).join('|') : String(parts);
      out.push({ group, name, src });
    }
  }
  return out;
}

// The page's own unpacker (page/cosmetics/icon-lang.js) and its characters.
function pageUnpacker() {
  const context = vm.createContext({});
  vm.runInContext(readFileSync(join(ROOT, 'page/cosmetics/icon-lang.js'), 'utf8'), context);
  return vm.runInContext('({ chars: ICON_PACK, nums: ICON_NUMS, mid: ICON_PACK_MID, headChars: ICON_HEAD_CHARS, heads: ICON_HEADS, unpack: iconUnpack })', context);
}

// An icon's text packed as iconUnpack reads it: each head in one character (or written out between
// colons), each number in one character (a common one), two (hundredths), three ("~", a whole
// number) or as written between "~~" and a comma. Checked against the page's unpacker.
export function packIcon(src, unpacker = pageUnpacker()) {
  const { chars, nums, mid, headChars, heads } = unpacker;
  const n = chars.length;
  const pair = (k) => chars[nums.length + Math.floor((k + mid) / n)] + chars[(k + mid) % n];
  const packed = src.split('|').map((op) => {
    const colon = op.indexOf(':');
    const at = heads.indexOf(op.slice(0, colon));
    const head = at >= 0 ? headChars[at] : `:${op.slice(0, colon)}:`;
    return head + op.slice(colon + 1).split(',').map((t) => {
      const v = Number(t);
      const k = Math.round(v * 100);
      if (nums.includes(t)) return chars[nums.indexOf(t)];
      if (k / 100 === v && Math.abs(k) <= mid) return pair(k);
      if (Number.isInteger(v) && Math.abs(v) <= mid) return `~${pair(v)}`;
      return `~~${t},`;
    }).join('');
  }).join('|');
  if (unpacker.unpack(packed) !== src) throw new Error(`make-icons: cannot pack ${JSON.stringify(src)} (it unpacks to ${JSON.stringify(unpacker.unpack(packed))})`);
  return packed;
}

export function libraryText() {
  const unpacker = pageUnpacker();
  const lines = [
    '// The icon library: every named picture in the icon language (see icon-lang.js), one line each,',
    '// packed (iconUnpack); each is unpacked to its text when first read.',
    '// Written by tools/make-icons.mjs from the pictures in tools/icons/; change them there.',
    '',
    'const ICONS = {',
  ];
  let last = null;
  for (const { group, name, src } of iconEntries()) {
    if (group !== last) {
      lines.push(`  // ${group}`);
      last = group;
    }
    lines.push(`  ${name}: '${packIcon(src, unpacker)}',`);
  }
  lines.push('};', '', 'iconLibraryUnpack(ICONS);', '');
  return lines.join('\n');
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const text = libraryText();
  if (process.argv.includes('--check')) {
    const now = readFileSync(LIBRARY, 'utf8');
    if (now !== text) {
      console.error('page/cosmetics/icons.js differs from tools/icons/: run node tools/make-icons.mjs');
      process.exit(1);
    }
  } else {
    writeFileSync(LIBRARY, text);
    console.log(`${LIBRARY}: ${iconEntries().length} icons`);
  }
}
