// The puzzle core in node:vm with the rules engine and the day keys, without a document.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { ROOT } from '../../lib/paths.mjs';

// The DOM-free files of the puzzle folder: everything the main script lists but the page side.
const PAGE_SIDE = new Set(['preview.js', 'panel.js', 'result.js', 'share.js', 'editor.js', 'link.js', 'codefield.js']);
const list = JSON.parse(readFileSync(join(ROOT, 'page/puzzles/files.json'), 'utf8')).main;
export const PUZZLE_FILES = list.filter((f) => !PAGE_SIDE.has(f)).map((f) => `page/puzzles/${f}`);

export function puzzlePage({ storage = makeStorage(), globals = {} } = {}) {
  return loadPage({
    scripts: ['settings', 'engine'],
    storage,
    files: ['page/host/hooks.js', 'page/screens/base/dom.js', 'page/match/daily.js', ...PUZZLE_FILES],
    globals: { __t: (s) => s, LOC: 'tr-TR', setRoundPuzzle: () => {}, setProgPuzzles: () => {}, ...globals },
  });
}

// Level 1 as players first meet it.
export const LEVEL1 = { b: ['1...........', '.....1......', '.0.........0'], o: [0, 8, 6], q: '10', s: 'p0.1 p2.0', c: 2 };

export const B32 = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';

// A format-2 code written field by field from raw numbers, with no checks: the test's own
// encoder, so that codes with out-of-range fields can be made too.
// f = {c, slots: 36 values (0 empty, 1..6 colour + 1, 7 stone), offs: 3, queue: [...], moves: [[type, ring, number]], extra}
export function rawZ2(f) {
  let bits = '';
  const put = (v, w) => { bits += v.toString(2).padStart(w, '0').slice(-w); };
  put(f.c, 3);
  for (const v of f.slots) put(v, 3);
  for (const o of f.offs) put(o, 4);
  put(f.qlen ?? f.queue.length, 5);
  for (const q of f.queue) put(q, 3);
  put(f.mlen ?? f.moves.length, 8);
  for (const [t, r, v] of f.moves) { put(t, 2); put(r, 2); put(v, 4); }
  if (f.extra) bits += f.extra;
  while (bits.length % 5) bits += '0';
  let out = 'Z2';
  for (let k = 0; k < bits.length; k += 5) out += B32[parseInt(bits.slice(k, k + 5), 2)];
  return out;
}

// The raw fields of a record, for rawZ2.
export function fieldsOf(p) {
  const slot = (ch) => (ch === '.' ? 0 : ch === 'x' ? 7 : Number(ch) + 1);
  const type = { p: 0, r: 1, R: 2 };
  return {
    c: p.c,
    slots: p.b.join('').split('').map(slot),
    offs: p.o.slice(),
    queue: p.q.split('').map(Number),
    moves: p.s.split(' ').map((m) => [type[m[0]], Number(m[1]), Number(m.slice(3))]),
  };
}

// The format-1 code of any JSON text.
export function z1(text) {
  return 'Z1' + Buffer.from(text, 'utf8').toString('base64url');
}
