#!/usr/bin/env node
// Contact sheets of the icon library and of the palettes with their motifs, drawn by the page
// itself in headless Chromium and written as PNG files under build/screenshots.
//
//   node tools/icon-sheet.mjs                  every icon (icons.png) and every palette (motifs.png)
//   node tools/icon-sheet.mjs burger pizza     only these icons (icons-part.png)
//   node tools/icon-sheet.mjs --from 0 --to 60 a slice of the library, in list order
//   --cols N                                   icons per row (default 8)
//
// Each icon shows at sphere size and large, on a light and a dark sphere, with its name.
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildPage } from './build-page.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const OUT = join(ROOT, 'build/screenshots');

// Runs in the page: one sheet of icons on spheres, as a PNG data URL.
export function drawIconSheet({ names, cols = 8, small = 18, large = 46 }) {
  const light = '#EDD750';
  const dark = '#5A2FA0';
  const cellW = 2 * (small * 2 + 10) + 2 * (large * 2 + 10) + 10;
  const cellH = large * 2 + 34;
  const rows = Math.ceil(names.length / cols);
  const c = document.createElement('canvas');
  c.width = cols * cellW;
  c.height = rows * cellH;
  const x = c.getContext('2d');
  x.fillStyle = '#F4F1EA';
  x.fillRect(0, 0, c.width, c.height);
  const sphere = (px, py, r, col) => {
    const g = x.createRadialGradient(px - 0.34 * r, py - 0.38 * r, 0.08 * r, px, py, 1.02 * r);
    g.addColorStop(0, shade(col, 0.32));
    g.addColorStop(0.5, col);
    g.addColorStop(1, shade(col, -0.12));
    x.beginPath();
    x.arc(px, py, r, 0, Math.PI * 2);
    x.fillStyle = g;
    x.fill();
  };
  const missing = [];
  names.forEach((name, i) => {
    const ox = (i % cols) * cellW;
    const oy = Math.floor(i / cols) * cellH;
    let px = ox + 8;
    const cy = oy + 8 + large;
    for (const [r, col] of [[small, light], [small, dark], [large, light], [large, dark]]) {
      sphere(px + r, cy, r, col);
      if (!drawIcon(x, name, px + r, cy, 0.64 * r, col)) missing.push(name);
      px += 2 * r + 10;
    }
    x.fillStyle = '#292B30';
    x.font = '600 13px sans-serif';
    x.fillText(`${i}. ${name}`, ox + 8, oy + cellH - 8);
  });
  return { url: c.toDataURL('image/png'), missing: [...new Set(missing)] };
}

// Runs in the page: every palette as a row of its six spheres with its motif, on its backdrop.
export function drawMotifSheet({ cols = 2, r = 26 }) {
  const list = PALETTES.filter((p) => p.motif);
  const cellW = 6 * (2 * r + 12) + 40;
  const cellH = 2 * r + 44;
  const c = document.createElement('canvas');
  c.width = cols * cellW;
  c.height = Math.ceil(list.length / cols) * cellH;
  const x = c.getContext('2d');
  x.fillStyle = '#F4F1EA';
  x.fillRect(0, 0, c.width, c.height);
  list.forEach((p, i) => {
    const ox = (i % cols) * cellW;
    const oy = Math.floor(i / cols) * cellH;
    const bg = p.board && p.board.bg ? p.board.bg : ['#FFFFFF', '#E8E8E8'];
    const g = x.createLinearGradient(ox, oy, ox, oy + cellH);
    g.addColorStop(0, bg[0]);
    g.addColorStop(1, bg[1]);
    x.fillStyle = g;
    x.fillRect(ox + 4, oy + 4, cellW - 8, cellH - 8);
    p.colors.forEach((col, k) => {
      const m = ox + 24 + k * (2 * r + 12) + r;
      const my = oy + 10 + r;
      x.save();
      const s = x.createRadialGradient(m - 0.34 * r, my - 0.38 * r, 0.08 * r, m, my, 1.02 * r);
      s.addColorStop(0, shade(col, 0.32));
      s.addColorStop(0.5, col);
      s.addColorStop(1, shade(col, -0.12));
      x.beginPath();
      x.arc(m, my, r, 0, Math.PI * 2);
      x.fillStyle = s;
      x.fill();
      // drawMotif draws around (m, m); move the origin so the sphere's centre lands there.
      x.translate(m - my, 0);
      drawMotif(x, my, r, k, col, p.motif);
      x.restore();
    });
    const dark = bg[1] && hexLab(bg[1])[0] < 50;
    x.fillStyle = dark ? '#FFFFFF' : '#292B30';
    x.font = '600 13px sans-serif';
    x.fillText(`${p.id} · ${p.motif}`, ox + 24, oy + cellH - 12);
  });
  return { url: c.toDataURL('image/png') };
}

export function servePage(html) {
  return new Promise((ok) => {
    const server = createServer((req, res) => {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end(html);
    });
    server.listen(0, '127.0.0.1', () => ok(server));
  });
}

export function writePng(file, url) {
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
  return file;
}

// Opens the page and draws the asked sheets; used by the sheet test too.
export async function makeSheets({ browser, page: given, names = null, from = 0, to = Infinity, motifs = true, cols = 8 } = {}) {
  let own = null;
  let server = null;
  let page = given;
  if (!page) {
    own = browser || await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking'] });
    server = await servePage(buildPage({ settingsFile: join(ROOT, 'config/settings.test.json') }).html);
    page = await own.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
  }
  const all = await page.evaluate(() => Object.keys(ICONS));
  const pick = names || all.slice(from, to);
  const written = [];
  const sheet = await page.evaluate(drawIconSheet, { names: pick, cols });
  written.push(writePng(join(OUT, names || from > 0 || to < all.length ? 'icons-part.png' : 'icons.png'), sheet.url));
  if (motifs) written.push(writePng(join(OUT, 'motifs.png'), (await page.evaluate(drawMotifSheet, {})).url));
  if (own) {
    if (!browser) await own.close();
    else await page.close();
    server.close();
  }
  return { written, missing: sheet.missing, count: pick.length };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const opt = (k) => { const i = args.indexOf(k); return i >= 0 ? Number(args.splice(i, 2)[1]) : undefined; };
  const from = opt('--from') ?? 0;
  const to = opt('--to') ?? Infinity;
  const cols = opt('--cols') ?? 8;
  const names = args.length ? args : null;
  const r = await makeSheets({ names, from, to, cols, motifs: !names && from === 0 && to === Infinity });
  for (const f of r.written) console.log(f);
  if (r.missing.length) {
    console.error(`not in the library: ${r.missing.join(', ')}`);
    process.exitCode = 1;
  }
}
