// Loads the engine scripts as the page does and adds test-only helpers to the page scope.
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';

export { makeStorage };

// Test-only helpers, evaluated in the page's realm (names start with t so they never shadow
// the page's own).
const HELPERS = String.raw`
// A counting wrapper around a random source: every draw is visible to the test.
function tCounted(rng) {
  const f = function () { f.calls += 1; return rng(); };
  f.calls = 0;
  return f;
}
// A source that hands out the given values in order, then repeats the last one.
function tScripted(values) {
  let k = 0;
  return tCounted(() => values[Math.min(k++, values.length - 1)]);
}
// Board from one text per ring: "." empty, "x" stone, digits colours.
function tSetRings(g, rows) {
  rows.forEach((row, r) => {
    g.rings[r].slots = [...row].map((ch) => (ch === '.' ? -1 : ch === 'x' ? STONE : Number(ch)));
  });
  return g;
}
function tRings(g) {
  return g.rings.map((ring) => ring.slots.map((v) => (v === -1 ? '.' : v === STONE ? 'x' : String(v))).join(''));
}
// A state from a preset with some keys changed, a given board, offsets, queue and pending drops.
function tState(mode, over, rows, extra) {
  const cfg = presetFor(mode);
  Object.assign(cfg, { startSpheres: 0 }, over || {});
  const g = newGameState(cfg, tCounted(makeRng(99)));
  if (rows) tSetRings(g, rows);
  if (extra) Object.assign(g, JSON.parse(JSON.stringify(extra)));
  g.rng.calls = 0;
  return g;
}
// Everything but the random source, as plain data.
function tSnap(g) {
  const { rng, ...rest } = g;
  return JSON.stringify(rest);
}
`;

export function engine({ storage, globals, files = [] } = {}) {
  const p = loadPage({ scripts: ['settings', 'engine', 'dda'], files, storage, globals });
  p.run(HELPERS);
  return p;
}

// The xorshift32 generator written independently with BigInt, to check makeRng against.
export function refXorshift(seed) {
  const M = (1n << 32n) - 1n;
  let s = BigInt.asUintN(32, BigInt(Math.trunc(seed)));
  if (s === 0n) s = 1n;
  return () => {
    s = (s ^ (s << 13n)) & M;
    s = s ^ (s >> 17n);
    s = (s ^ (s << 5n)) & M;
    return Number(s) / 2 ** 32;
  };
}
