// The editor's draft (profile key zuvra.puzDraft): three rings at offsets 0, 0, 0 and a queue of
// at most 24 spheres, the brushes, the five checks and the record a test solve starts from.
// No document here; the editor screen draws and wires it.

const PUZ_DRAFT_KEY = 'zuvra.puzDraft';
const PUZ_DRAFT_QUEUE_RE = /^[0-5]{0,24}$/;
// Brushes in their order: the six colours, the stone, the eraser; each paints its slot value.
const PUZ_BRUSHES = ['0', '1', '2', '3', '4', '5', 'x', '.'];

function puzEmptyDraft() {
  return { b: ['............', '............', '............'], q: '' };
}

function puzDraftOk(d) {
  return puzIsObj(d) && Array.isArray(d.b) && d.b.length === 3
    && d.b.every((ring) => typeof ring === 'string' && PUZ_RING_RE.test(ring))
    && typeof d.q === 'string' && PUZ_DRAFT_QUEUE_RE.test(d.q);
}

// The stored draft; a damaged or foreign one reads as the empty draft.
function puzDraftLoad() {
  const d = store.json(PUZ_DRAFT_KEY);
  return puzDraftOk(d) ? { b: d.b.slice(), q: d.q } : puzEmptyDraft();
}

// Stores a draft (a damaged one as the empty draft): {draft, kept}, kept false when the device
// refused it.
function puzDraftKeep(d) {
  const v = puzDraftOk(d) ? { b: d.b.slice(), q: d.q } : puzEmptyDraft();
  return { draft: v, kept: store.setJson(PUZ_DRAFT_KEY, v) };
}

function puzDraftSave(d) {
  return puzDraftKeep(d).draft;
}

// A tap with a brush: the slot takes the brush's value, or empties when it already holds it.
function puzDraftTap(d, r, i, brush) {
  const ring = d.b[r];
  const v = ring[i] === brush ? '.' : brush;
  const b = d.b.slice();
  b[r] = ring.slice(0, i) + v + ring.slice(i + 1);
  return { b, q: d.q };
}

// Appends a sphere; refused (null) once the queue holds 24.
function puzDraftAdd(d, c) {
  if (d.q.length >= PUZ_MAX_QUEUE) return null;
  return { b: d.b.slice(), q: d.q + String(c) };
}

function puzDraftDrop(d, k) {
  return { b: d.b.slice(), q: d.q.slice(0, k) + d.q.slice(k + 1) };
}

function puzColourName(c) {
  const names = typeof COLOR_NAMES !== 'undefined' && Array.isArray(COLOR_NAMES) ? COLOR_NAMES : [];
  return names[c] !== undefined ? __t(names[c]) : String(c + 1);
}

// The first failing check's message, or '' when the draft can be tried.
function puzDraftCheck(d) {
  const board = d.b.join('');
  let spheres = 0;
  for (const ch of board) if (ch >= '0' && ch <= '5') spheres++;
  if (spheres < 2) return __t('Tahtaya en az 2 renkli küre koy.');
  if (!d.q.length) return __t('Küre sırasına en az 1 küre ekle.');
  if (!board.includes('.')) return __t('Tahtada en az bir boş yuva olmalı.');
  const count = [0, 0, 0, 0, 0, 0];
  for (const ch of board + d.q) if (ch >= '0' && ch <= '5') count[Number(ch)]++;
  const few = count.findIndex((n) => n > 0 && n < 3);
  if (few >= 0) return __t('{0} renginden toplam en az 3 küre olmalı (tahta + sıra).', [puzColourName(few)]);
  if (PuzGen.groupsExist(d.b.map((ring) => Array.from(ring, puzSlotValue)), [0, 0, 0])) {
    return __t('Başlangıçta birbirine değen 3 aynı renk olmamalı.');
  }
  return '';
}

// The record a test solve starts from: the draft at offsets 0, 0, 0 with no solution yet.
function puzDraftRecord(d) {
  let top = -1;
  for (const ch of d.b.join('') + d.q) if (ch >= '0' && ch <= '5') top = Math.max(top, Number(ch));
  return { b: d.b.slice(), o: [0, 0, 0], q: d.q, s: '', c: Math.max(2, top + 1) };
}
