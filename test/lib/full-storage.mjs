// A page's local storage that says no, in the two ways a browser's does: filled to its real quota,
// or refusing every write (private modes, a full disk). They fail differently: a full storage
// still takes a write that shrinks a record, a refusing one takes nothing.
//
//   await fillStorage(page, 0);    // to the quota, then `free` characters given back
//   await emptyFill(page);         // the filler gone again
//   await refuseWrites(page, true) // every write of localStorage throws, until called with false

// Filler keys: pieces of halving sizes while they fit, then a tail key grown by halving, so that
// the quota is reached to the character; then `free` characters are given back. Pieces stay from
// one call to the next (only the tail is grown again): each write of megabytes costs seconds.
export function fillStorage(page, free) {
  return page.evaluate((leave) => {
    localStorage.removeItem('zz.tail');
    const pieces = Object.keys(localStorage).filter((k) => k.startsWith('zz.p'));
    for (let step = 1 << 22; step >= 1 << 12; step >>= 1) {
      for (;;) {
        try {
          localStorage.setItem('zz.p' + pieces.length, 'x'.repeat(step));
          pieces.push('zz.p' + pieces.length);
        } catch (e) {
          break;
        }
      }
    }
    let len = 0;
    for (let step = 1 << 12; step >= 1; step >>= 1) {
      try {
        localStorage.setItem('zz.tail', 'x'.repeat(len + step));
        len += step;
      } catch (e) { /* over the quota: a smaller step */ }
    }
    if (leave <= len) {
      localStorage.setItem('zz.tail', 'x'.repeat(len - leave));
    } else {
      const big = pieces.reduce((a, k) => (localStorage.getItem(k).length > localStorage.getItem(a).length ? k : a));
      localStorage.setItem(big, 'x'.repeat(localStorage.getItem(big).length - leave));
    }
  }, free);
}

export function emptyFill(page) {
  return page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('zz.')).forEach((k) => localStorage.removeItem(k)));
}

export function refuseWrites(page, on) {
  return page.evaluate((refuse) => {
    const proto = Storage.prototype;
    if (!proto.__realSetItem) proto.__realSetItem = proto.setItem;
    const real = proto.__realSetItem;
    proto.setItem = refuse
      ? function setItem(k, v) {
        if (this === window.localStorage) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return real.call(this, k, v);
      }
      : real;
  }, on);
}

// The two ways, as [name, make it say no, let it take writes again].
export const REFUSALS = [
  ['full to its quota', (page) => fillStorage(page, 0), (page) => emptyFill(page)],
  ['refusing every write', (page) => refuseWrites(page, true), (page) => refuseWrites(page, false)],
];
