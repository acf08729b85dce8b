#!/usr/bin/env node
// Draws the application icons: the logo mark (three concentric rings and three coloured dots,
// as on the splash) on a rounded light tile. Run from anywhere: node icons/generate.mjs
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const INK = [0x29, 0x2b, 0x30];
const TILE = [0xf8, 0xf6, 0xf0];
const DOTS = [
  { c: [0xff, 0x6b, 0x5e], r: 7, x: 80.4, y: 19.6 },
  { c: [0x3d, 0x9b, 0xf0], r: 6.5, x: 35.5, y: 75.1 },
  { c: [0xff, 0xc7, 0x3a], r: 5.5, x: 62.5, y: 58.6 },
];
const RINGS = [15, 29, 43];

// Layers from bottom to top; each answers whether a point (in the 100-unit box) is inside.
function layers(size) {
  // Strokes stay at least a pixel wide at small sizes.
  const half = Math.max(2.2, (1.1 * 100) / size) / 2;
  const tile = (x, y) => {
    const r = 18, lo = 1, hi = 99;
    const cx = Math.min(Math.max(x, lo + r), hi - r), cy = Math.min(Math.max(y, lo + r), hi - r);
    return x >= lo && x <= hi && y >= lo && y <= hi && (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
  };
  return [
    { c: TILE, in: tile },
    { c: INK, in: (x, y) => RINGS.some((r) => Math.abs(Math.hypot(x - 50, y - 50) - r) <= half) },
    ...DOTS.map((d) => ({ c: d.c, in: (x, y) => (x - d.x) ** 2 + (y - d.y) ** 2 <= d.r * d.r })),
  ];
}

function draw(size) {
  const png = new PNG({ width: size, height: size });
  const ls = layers(size);
  const n = 5; // samples per axis
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const x = ((px + (sx + 0.5) / n) * 100) / size, y = ((py + (sy + 0.5) / n) * 100) / size;
          let top = null;
          for (const l of ls) if (l.in(x, y)) top = l.c;
          if (top) { r += top[0]; g += top[1]; b += top[2]; a += 1; }
        }
      }
      const i = (py * size + px) * 4;
      png.data[i] = a ? Math.round(r / a) : 0;
      png.data[i + 1] = a ? Math.round(g / a) : 0;
      png.data[i + 2] = a ? Math.round(b / a) : 0;
      png.data[i + 3] = Math.round((255 * a) / (n * n));
    }
  }
  return PNG.sync.write(png, { colorType: 6 });
}

// An ICO file whose images are PNGs.
function ico(images) {
  const head = Buffer.alloc(6 + 16 * images.length);
  head.writeUInt16LE(0, 0);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(images.length, 4);
  let offset = head.length;
  images.forEach(({ size, data }, k) => {
    const e = 6 + 16 * k;
    head.writeUInt8(size >= 256 ? 0 : size, e);
    head.writeUInt8(size >= 256 ? 0 : size, e + 1);
    head.writeUInt16LE(1, e + 4);
    head.writeUInt16LE(32, e + 6);
    head.writeUInt32LE(data.length, e + 8);
    head.writeUInt32LE(offset, e + 12);
    offset += data.length;
  });
  return Buffer.concat([head, ...images.map((i) => i.data)]);
}

const out = { '32x32.png': 32, '128x128.png': 128, '128x128@2x.png': 256 };
const drawn = new Map();
const get = (s) => (drawn.has(s) ? drawn.get(s) : drawn.set(s, draw(s)).get(s));
for (const [name, size] of Object.entries(out)) writeFileSync(join(HERE, name), get(size));
writeFileSync(join(HERE, 'icon.ico'), ico([16, 32, 48, 256].map((size) => ({ size, data: get(size) }))));
