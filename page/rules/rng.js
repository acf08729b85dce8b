// Seeded random source: xorshift32 (13, 17, 5). Daily rounds, versus verification, puzzles and the
// tutorial replay seeds, so the sequence and the seed conversion must never change.
function makeRng(seed) {
  let s = 0;
  try {
    s = Number(seed) >>> 0; // ToUint32: wraps negatives; NaN and non-numbers give 0
  } catch (e) {
    s = 0; // a symbol
  }
  if (s === 0) s = 1;
  return function next() {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    s >>>= 0;
    return s / 4294967296;
  };
}
