// The board's damage bookkeeping: what changed between two frames' parts (their keys matched as
// many times as each comes), the boxes merged into a few, and grown to hold the parts a clip must
// not cut.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage } from '../../lib/page-vm.mjs';

const page = () => {
  const p = loadPage({ scripts: [], files: ['page/board/damage.js'] });
  p.run('var dpr = 2;');
  return p;
};

// A frame of things [key, box] given as one part each (cut: a clip may cut the part).
const frame = (things, cut = false) => `(() => { const P = new BdParts(); for (const [k, b] of ${JSON.stringify(things)}) P.add(() => {}, k, b, ${cut}); return P; })()`;

test('what changed is the boxes of the things one frame shows and the other does not, clamped; the whole canvas without a frame before or for a thing without a box', () => {
  const p = page();
  const rects = (prev, cur) => p.json(`bdDamageRects(${prev}, ${cur}, 100, 50)`);
  const A = frame([['a', [0, 0, 100, 50]], ['b', [10, 10, 20, 20]], ['c', [-5, 40, 30, 70]]]);
  assert.equal(rects('null', frame([])), null);
  assert.deepEqual(rects(A, A), []);
  assert.deepEqual(rects(A, frame([['a', [0, 0, 100, 50]], ['c', [-5, 40, 30, 70]]])), [[10, 10, 20, 20]], 'a thing gone');
  assert.deepEqual(rects(A, frame([['a', [0, 0, 100, 50]], ['b', [10, 10, 20, 20]], ['d', [60.5, 1.5, 70, 3]], ['c', [-5, 40, 30, 70]]])), [[60, 1, 70, 3]], 'a thing added, the others in a new order');
  assert.deepEqual(rects(A, frame([['a', [0, 0, 100, 50]], ['b', [10, 10, 20, 20]], ['d', [60.5, 1.5, 70, 3]]])), [[0, 1, 70, 50]], 'one gone, one added, near enough to be one box');
  assert.equal(rects(A, frame([['a', [0, 0, 100, 50]], ['b', [10, 10, 20, 20]], ['c', [-5, 40, 30, 70]], ['e', null]])), null);
  assert.equal(rects(frame([['u', null], ['b', [1, 1, 2, 2]]]), frame([['v', null], ['b', [1, 1, 2, 2]]])), null, 'a thing over the whole canvas changed');
  // Keys are counted: a thing shown twice and then once is gone once.
  const twice = frame([['s', [0, 0, 4, 4]], ['s', [0, 0, 4, 4]]]);
  assert.deepEqual(rects(twice, frame([['s', [0, 0, 4, 4]]])), [[0, 0, 4, 4]]);
  assert.deepEqual(rects(twice, twice), []);
});

test('boxes are merged while that paints fewer pixels than a box of its own costs, and into at most four', () => {
  const p = page();
  const merge = (boxes, w = 2000, h = 2000) => p.json(`bdDamageMerge(${JSON.stringify(boxes)}, ${w}, ${h})`);
  const cases = [
    ['two boxes far apart stay two', [[0, 0, 50, 50], [1000, 1000, 1050, 1050]], [[0, 0, 50, 50], [1000, 1000, 1050, 1050]]],
    ['two boxes side by side are one', [[0, 0, 50, 50], [52, 0, 100, 50]], [[0, 0, 100, 50]]],
    ['a box inside another is that one', [[0, 0, 500, 500], [10, 10, 20, 20]], [[0, 0, 500, 500]]],
    ['boxes that mostly overlap are one', [[0, 0, 300, 300], [10, 10, 310, 310]], [[0, 0, 310, 310]]],
    ['boxes that meet at a corner stay two: their union holds many pixels neither has', [[0, 0, 300, 300], [200, 200, 500, 500]], [[0, 0, 300, 300], [200, 200, 500, 500]]],
    ['a merge that comes near a third takes it in too', [[0, 0, 40, 200], [100, 0, 140, 200], [45, 0, 95, 200]], [[0, 0, 140, 200]]],
    ['edges are rounded out, clamped, and empty boxes dropped', [[-10.5, 3.2, 9.5, 8.7], [1990.2, 5, 2100, 6], [30, 30, 30, 40]], [[0, 3, 10, 9], [1990, 5, 2000, 6]]],
    ['five far apart become four: the two whose box holds the fewest pixels more are merged', [[0, 0, 10, 10], [500, 0, 510, 10], [1000, 0, 1010, 10], [0, 1000, 10, 1010], [1000, 1200, 1010, 1210]], [[0, 0, 510, 10], [1000, 0, 1010, 10], [0, 1000, 10, 1010], [1000, 1200, 1010, 1210]]],
  ];
  for (const [what, boxes, want] of cases) assert.deepEqual(merge(boxes), want, what);
});

test('a box grows to hold whole the parts it meets that a clip may not cut, and boxes that then meet are one', () => {
  const p = page();
  p.run(`var P = new BdParts();
    P.add(() => {}, 'under', null, true);
    P.add(() => {}, 'picture', [0, 0, 600, 600], true);
    P.add(() => {}, 'ring', [100, 100, 300, 300]);
    P.add(() => {}, 'link', [280, 280, 320, 320]);
    P.more('link2', [700, 700, 720, 720]);
    P.add(() => {}, 'edge', [950, 950, 1100, 1100]);
    P.add(() => {}, 'far', [1500, 1500, 1600, 1600]);`);
  const hold = (rects) => p.json(`bdDamageHold(P, ${JSON.stringify(rects)}, 1000, 1000)`);
  // The ring holds the link, whose part shows a thing far off too; the pictures may be cut.
  assert.deepEqual(hold([[150, 150, 160, 160]]), [[100, 100, 720, 720]], 'the ring, the link and its other thing, whole');
  assert.deepEqual(hold([[150, 150, 160, 160], [710, 710, 715, 715]]), [[100, 100, 720, 720]], 'two boxes that come to meet are one');
  assert.deepEqual(hold([[800, 50, 820, 60]]), [[800, 50, 820, 60]], 'only pictures there: the box stays');
  assert.deepEqual(hold([[990, 990, 1000, 1000]]), [[950, 950, 1000, 1000]], 'a part past the canvas is held as far as the canvas');
  assert.equal(p.json('bdPartMeets(P, 5, [[1499, 1499, 1501, 1501]])'), true);
  assert.equal(p.json('bdPartMeets(P, 3, [[500, 500, 510, 510]])'), false);
  assert.equal(p.json('bdPartMeets(P, 3, [[705, 705, 706, 706]])'), true, 'a part meets a box where any of its things does');
  assert.equal(p.json('bdPartMeets(P, 0, [[500, 500, 510, 510]])'), true, 'a part over the whole canvas meets every box');
});
