// Colour and easing helpers of the board drawing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadPage } from '../../lib/page-vm.mjs';

const page = () => loadPage({ scripts: [], files: ['page/board/guards.js', 'page/board/color.js'] });

test('hexRgb reads "#rrggbb" in either case and the rgb()/rgba() text shade writes; anything else reads as black', () => {
  const p = page();
  assert.deepEqual(p.json('hexRgb("#3D9BF0")'), [61, 155, 240]);
  assert.deepEqual(p.json('hexRgb("#ff6b5e")'), [255, 107, 94]);
  assert.deepEqual(p.json('hexRgb("rgb(1,2,3)")'), [1, 2, 3]);
  assert.deepEqual(p.json('hexRgb(" rgba(255, 107, 94, 0.5) ")'), [255, 107, 94]);
  assert.deepEqual(p.json('hexRgb(shade("#3D9BF0", 0.3))'), [119, 185, 245]);
  assert.equal(p.run('shade(shade("#808080", -0.5), 0.5)'), 'rgb(160,160,160)');
  for (const bad of ['"#FFF"', '"3D9BF0"', '"#GG0000"', 'null', 'undefined', '"rgb(1,2)"', '"rgb(-1,2,3)"', '"hsl(1,2%,3%)"']) {
    assert.deepEqual(p.json(`hexRgb(${bad})`), [0, 0, 0], bad);
  }
});

test('shade mixes towards white or black by the fraction; rgba keeps the channels', () => {
  const p = page();
  const cases = [
    ['"#3D9BF0", 0', 'rgb(61,155,240)'],
    ['"#3D9BF0", 1', 'rgb(255,255,255)'],
    ['"#3D9BF0", -1', 'rgb(0,0,0)'],
    ['"#808080", 0.5', 'rgb(192,192,192)'],
    ['"#808080", -0.5', 'rgb(64,64,64)'],
    ['"#FF6B5E", 0.32', 'rgb(255,154,146)'],
    ['"#FF6B5E", -0.42', 'rgb(148,62,55)'],
  ];
  for (const [args, want] of cases) assert.equal(p.run(`shade(${args})`), want, args);
  assert.equal(p.run('rgba("#292B30", 0.55)'), 'rgba(41,43,48,0.55)');
});

test('easeOut and settleEase run from 0 to 1; settleEase overshoots on the way', () => {
  const p = page();
  assert.equal(p.run('easeOut(0)'), 0);
  assert.equal(p.run('easeOut(1)'), 1);
  assert.ok(Math.abs(p.run('easeOut(0.5)') - 0.875) < 1e-12);
  assert.ok(Math.abs(p.run('settleEase(0)')) < 1e-12);
  assert.equal(p.run('settleEase(1)'), 1);
  const peak = Math.max(...p.json('Array.from({length: 101}, (_, k) => settleEase(k / 100))'));
  assert.ok(peak > 1 && peak < 1.1, `peak ${peak}`);
});

test('translation without the localisation code fills the placeholders of the Turkish text', () => {
  const p = page();
  assert.equal(p.run('bdT("Boş {0}", [5])'), 'Boş 5');
  assert.equal(p.run('bdT("Boş {0}")'), 'Boş {0}');
  assert.equal(p.run('bdT("{0}/{1} {0}", [1, 2])'), '1/2 1');
});
