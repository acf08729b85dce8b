// The board's damage bookkeeping: the edit script between two frames' calls, and the keys and
// boxes the recorder gives each drawing call.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage } from '../../lib/page-vm.mjs';

const page = () => loadPage({ scripts: [], files: ['page/board/damage.js'] });

// A 2D context that draws nothing: what the recorder reads of it is its state and text metrics
// (a text is 6 px a character wide, 8 above the baseline and 2 below).
const FAKE_CTX = `(() => {
  const x = { globalAlpha: 1, globalCompositeOperation: 'source-over', fillStyle: '#000000', strokeStyle: '#000000',
    lineWidth: 1, lineCap: 'butt', lineJoin: 'miter', miterLimit: 10, lineDashOffset: 0, shadowOffsetX: 0,
    shadowOffsetY: 0, shadowBlur: 0, shadowColor: 'rgba(0, 0, 0, 0)', font: '10px sans-serif', textAlign: 'start',
    textBaseline: 'alphabetic', direction: 'ltr', letterSpacing: '0px', wordSpacing: '0px', fontKerning: 'auto',
    fontStretch: 'normal', fontVariantCaps: 'normal', textRendering: 'auto', imageSmoothingEnabled: true,
    imageSmoothingQuality: 'low', filter: 'none', canvas: { width: 400, height: 300 } };
  const stack = [];
  let dash = [];
  const noop = () => {};
  for (const k of ['beginPath', 'closePath', 'moveTo', 'lineTo', 'quadraticCurveTo', 'bezierCurveTo', 'arcTo', 'arc',
    'ellipse', 'rect', 'roundRect', 'fill', 'stroke', 'clip', 'fillRect', 'strokeRect', 'clearRect', 'fillText',
    'strokeText', 'drawImage', 'putImageData', 'setTransform', 'transform', 'translate', 'scale', 'rotate']) x[k] = noop;
  x.save = () => stack.push({ ...x, dash });
  x.restore = () => { const s = stack.pop(); if (s) { Object.assign(x, s); dash = s.dash; } };
  x.setLineDash = (d) => { dash = d.slice(); };
  x.getLineDash = () => dash.slice();
  x.measureText = (t) => ({ actualBoundingBoxLeft: 0, actualBoundingBoxRight: 6 * t.length, actualBoundingBoxAscent: 8,
    actualBoundingBoxDescent: 2, fontBoundingBoxAscent: 9, fontBoundingBoxDescent: 3 });
  x.createLinearGradient = () => ({ addColorStop: noop });
  return x;
})()`;

// The longest common subsequence's length, the slow way.
function lcs(a, b) {
  const t = Array.from({ length: a.length + 1 }, () => new Array(b.length + 1).fill(0));
  for (let i = 1; i <= a.length; i++) {
    for (let j = 1; j <= b.length; j++) t[i][j] = a[i - 1] === b[j - 1] ? t[i - 1][j - 1] + 1 : Math.max(t[i - 1][j], t[i][j - 1]);
  }
  return t[a.length][b.length];
}

test('the edit script keeps a longest common subsequence in order and marks the rest, or gives up past its limit', () => {
  const p = page();
  let seed = 7;
  const rnd = (n) => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed % n;
  };
  const cases = [[[], []], [['a'], []], [[], ['a', 'b']], [['a', 'b', 'c'], ['a', 'b', 'c']], [['a', 'b'], ['b', 'a']]];
  for (let k = 0; k < 200; k++) {
    const a = Array.from({ length: rnd(30) }, () => 'abcd'[rnd(4)]);
    const b = a.filter(() => rnd(5)).map((v) => (rnd(6) ? v : 'abcde'[rnd(5)]));
    for (let e = rnd(4); e > 0; e--) b.splice(rnd(b.length + 1), 0, 'x');
    cases.push([a, b]);
  }
  for (const [a, b] of cases) {
    const d = p.json(`(() => { const r = bdDamageDiff(${JSON.stringify(a)}, ${JSON.stringify(b)}, 1000); return { gone: [...r.gone], added: [...r.added] }; })()`);
    const keptA = a.filter((_, i) => !d.gone[i]);
    const keptB = b.filter((_, i) => !d.added[i]);
    assert.deepEqual(keptA, keptB, `${a.join('')} -> ${b.join('')}`);
    assert.equal(keptA.length, lcs(a, b), `${a.join('')} -> ${b.join('')}: not the shortest script`);
  }
  assert.equal(p.run('bdDamageDiff(["a","b","c","d"], ["w","x","y","z"], 7)'), null);
  assert.notEqual(p.run('bdDamageDiff(["a","b","c","d"], ["w","x","y","z"], 8)'), null);
});

// Each case draws on a fresh recorder and gives the box of its last call (null: the whole canvas).
const BOXES = [
  ['a rectangle, padded for anti-aliasing', 'fillRect(10, 20, 30, 40)', [8, 18, 42, 62]],
  ['a rectangle under scale and translation', 'setTransform(2, 0, 0, 2, 5, 5); fillRect(10, 20, 30, 40)', [23, 43, 87, 127]],
  ['a rotated rectangle covers its corners', 'translate(100, 100); rotate(Math.PI / 2); fillRect(0, 0, 10, 20)', [78, 98, 102, 112]],
  ['a circle', 'beginPath(); arc(50, 60, 10, 0, 7); fill()', [38, 48, 62, 72]],
  ['a stroke adds half its width times the miter limit', 'lineWidth = 4; beginPath(); moveTo(10, 10); lineTo(50, 10); stroke()', [-12, -12, 72, 32]],
  ['a round-joined stroke adds half its width', 'lineWidth = 4; lineJoin = "round"; beginPath(); moveTo(10, 10); lineTo(50, 10); stroke()', [6, 6, 54, 14]],
  ['a sheared stroke is padded by a bound on the longest axis', 'transform(1, 0, 1, 1, 0, 0); lineWidth = 4; lineJoin = "round"; beginPath(); moveTo(0, 0); lineTo(10, 0); stroke()', [-5, -5, 15, 5]],
  ['a curve holds its control points', 'beginPath(); moveTo(0, 0); quadraticCurveTo(50, 80, 100, 0); fill()', [-2, -2, 102, 82]],
  ['a shadow adds its blur and offset', 'shadowColor = "#000"; shadowBlur = 5; shadowOffsetY = 10; fillRect(10, 10, 10, 10)', [-4, 6, 34, 44]],
  ['a transparent shadow adds nothing', 'shadowBlur = 5; shadowOffsetY = 10; fillRect(10, 10, 10, 10)', [8, 8, 22, 22]],
  ['a picture at its own size, scaled and cut', 'drawImage({ width: 16, height: 8 }, 4, 4)', [1, 1, 23, 15]],
  ['a picture drawn into a box', 'drawImage({ width: 16, height: 8 }, 4, 4, 32, 16)', [1, 1, 39, 23]],
  ['a part of a picture drawn into a box', 'drawImage({ width: 16, height: 8 }, 0, 0, 8, 8, 40, 40, 10, 10)', [37, 37, 53, 53]],
  ['a text by its measured ink and some slack', 'fillText("abc", 100, 50)', [95, 37, 123, 57]],
  ['a Path2D is not looked into', 'fill({ path: 1 })', null],
  ['a mode that clears outside the shape', 'globalCompositeOperation = "destination-in"; fillRect(0, 0, 1, 1)', null],
  ['a filter', 'filter = "blur(2px)"; fillRect(0, 0, 1, 1)', null],
  ['pixels put in', 'putImageData({}, 0, 0)', null],
  ['a restore brings the transform back', 'save(); scale(3, 3); restore(); fillRect(10, 10, 10, 10)', [8, 8, 22, 22]],
];

test('the recorder boxes each call in device pixels with what it can paint beyond its shape', () => {
  const p = page();
  for (const [what, calls, want] of BOXES) {
    const got = p.json(`(() => { const c = new BdDamageCtx(${FAKE_CTX}); with (c) { ${calls}; } const b = c.boxes[c.boxes.length - 1]; return b && b.map(Math.round); })()`);
    assert.deepEqual(got, want, what);
  }
});

test('the same calls in the same state get the same keys in every frame; a state, a clip or a repainted picture changes them', () => {
  const p = page();
  p.run(`var rec = new BdDamageCtx(${FAKE_CTX}); var pic = { width: 8, height: 8 };
    function frame(alpha, clipW) {
      rec.begin();
      rec.fillStyle = '#ff0000';
      rec.fillRect(0, 0, 10, 10);
      rec.save();
      rec.globalAlpha = alpha;
      rec.drawImage(pic, 5, 5);
      rec.restore();
      rec.save();
      rec.beginPath(); rec.rect(1, 1, clipW, 2); rec.clip();
      rec.fillRect(0, 0, 10, 10);
      rec.restore();
      return rec.keys.slice();
    }`);
  const one = p.json('frame(1, 2)');
  assert.equal(one.length, 3);
  assert.deepEqual(p.json('frame(1, 2)'), one);
  const same = (a, b) => a.map((k, i) => k === b[i]);
  assert.deepEqual(same(p.json('frame(0.5, 2)'), one), [true, false, true]);
  assert.deepEqual(same(p.json('frame(1, 3)'), one), [true, true, false]);
  p.run('bdDamageVersions.set(pic, 5)');
  assert.deepEqual(same(p.json('frame(1, 2)'), one), [true, false, true]);
});

test('the box of a frame is that of the calls gone and added, clamped to the canvas', () => {
  const p = page();
  const box = (prev, cur) => p.json(`bdDamageBox(${prev}, ${cur}, 100, 50)`);
  assert.equal(box('null', '{ keys: [], boxes: [] }'), null);
  const A = '{ keys: ["a", "b", "c"], boxes: [[0, 0, 100, 50], [10, 10, 20, 20], [-5, 40, 30, 70]] }';
  assert.deepEqual(box(A, A), [0, 0, 0, 0]);
  assert.deepEqual(box(A, '{ keys: ["a", "c"], boxes: [[0, 0, 100, 50], [-5, 40, 30, 70]] }'), [10, 10, 10, 10]);
  assert.deepEqual(box(A, '{ keys: ["a", "b", "d"], boxes: [[0, 0, 100, 50], [10, 10, 20, 20], [60.5, 1.5, 70, 3]] }'), [0, 1, 70, 49]);
  assert.equal(box(A, '{ keys: ["a", "b", "e"], boxes: [[0, 0, 100, 50], [10, 10, 20, 20], null] }'), null);
});
