// Motifs and icons on real canvases in the page: sprites with a motif carry marks only when the
// motif leaves them, every icon shows at sphere size, drawing leaves the context as it was, and the
// contact sheets of the icons and of the palettes with their motifs are written.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { statSync } from 'node:fs';
import { launchBrowser } from '../../lib/browser.mjs';
import { start, seed, ev } from '../settings/kit.mjs';
import { makeSheets } from '../../../tools/icon-sheet.mjs';

let browser;
let t;
before(async () => {
  browser = await launchBrowser();
  t = await start(browser, { storage: seed('tr', { 'zuvra.palV2': '1' }) });
});
after(async () => {
  await t?.close();
  await browser?.close();
});

test('a sprite carries the colour marks only under a palette whose motif leaves them', async () => {
  const cases = await ev(t, () => {
    PALETTES.push({
      id: 't_probe', name: 'Deneme', colors: themeColors({ h: 6, s: 0.66, l: 0.55 }), names: ['Mavi', 'Kırmızı', 'Sarı', 'Yeşil', 'Mor', 'Turuncu'],
      lock: 'inv', board: { bg: ['#FFF4E0', '#F6DEB5'] }, motif: 'icons:t_probe', icons: ['burger', 'cheese', 'tomato', 'lettuce', 'ketchup', 'fry'],
    });
    const pixels = (k) => {
      const c = makeSprite(k);
      return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
    };
    const out = {};
    for (const id of ['vivid', 'th_autumn', 'th_faces', 'th_court', 't_probe']) {
      applyPalette(id);
      const same = [];
      for (let k = 0; k < 6; k++) {
        BALLS.marks = 'on';
        const on = pixels(k);
        BALLS.marks = 'off';
        const off = pixels(k);
        same.push(on.every((v, i) => v === off[i]));
      }
      out[id] = { motif: MOTIF, same };
    }
    BALLS.marks = 'on';
    applyPalette('vivid');
    return out;
  });
  const all = (v) => Array(6).fill(v);
  assert.deepEqual(cases.vivid, { motif: null, same: all(false) });
  assert.deepEqual(cases.th_autumn, { motif: 'leaf', same: all(false) });
  assert.deepEqual(cases.th_faces, { motif: 'face', same: all(true) });
  assert.deepEqual(cases.th_court, { motif: 'sport', same: all(true) });
  assert.deepEqual(cases.t_probe, { motif: 'icons:t_probe', same: all(true) });
});

test('every icon shows at sphere size, and icons and motifs leave a scaled context as they found it', async () => {
  const res = await ev(t, () => {
    const c = document.createElement('canvas');
    c.width = 40;
    c.height = 40;
    const x = c.getContext('2d');
    const faint = [];
    for (const name of Object.keys(ICONS)) {
      x.clearRect(0, 0, 40, 40);
      drawIcon(x, name, 20, 20, 11, '#5A2FA0');
      const d = x.getImageData(0, 0, 40, 40).data;
      let n = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i] > 128) n++;
      if (n < 40) faint.push(`${name}:${n}`);
    }
    const y = document.createElement('canvas').getContext('2d');
    y.scale(2, 2);
    y.fillStyle = '#123456';
    y.lineWidth = 3;
    const snap = () => JSON.stringify([y.getTransform().toString(), y.fillStyle, y.strokeStyle, y.lineWidth, y.lineCap, y.shadowBlur, y.shadowColor, y.globalAlpha]);
    const was = snap();
    const changed = [];
    for (const name of ['star', 'naruto', 'burger']) {
      drawIcon(y, name, 20, 20, 10, '#3D9BF0');
      if (snap() !== was) changed.push(name);
    }
    for (const m of ['sport', 'cat', 'glow', 'vinyl', 'planet', 'sprinkle', 'icons:t_probe']) {
      drawMotif(y, 20, 10, 2, '#3D9BF0', m);
      if (snap() !== was) changed.push(m);
    }
    // A repeated small icon is copied from a bitmap: the same picture as the path drawing.
    const pic = (times) => {
      const k = document.createElement('canvas');
      k.width = 48;
      k.height = 48;
      const z = k.getContext('2d');
      z.scale(2, 2);
      for (let i = 0; i < times; i++) {
        z.clearRect(0, 0, 24, 24);
        drawIcon(z, 'cupcake', 12, 12, 7.3, '#2f6abc');
      }
      return z.getImageData(0, 0, 48, 48).data;
    };
    const direct = pic(1);
    const copied = pic(3);
    let diff = 0;
    let ink = 0;
    for (let i = 0; i < direct.length; i++) {
      diff += Math.abs(direct[i] - copied[i]);
      ink += direct[i];
    }
    return { faint, changed, copyDiff: diff / ink, tiles: ICON_TILES.size };
  });
  assert.deepEqual(res.faint, []);
  assert.deepEqual(res.changed, []);
  assert.ok(res.tiles > 0 && res.copyDiff < 0.03, `${res.tiles} tiles; copied icon differs by ${res.copyDiff}`);
});

test('contact sheets of all icons and of the palettes with their motifs', async () => {
  const out = await makeSheets({ page: t.page });
  assert.deepEqual(out.missing, []);
  assert.equal(out.count, 526);
  assert.equal(out.written.length, 2);
  for (const f of out.written) assert.ok(statSync(f).size > 50000, f);
});
