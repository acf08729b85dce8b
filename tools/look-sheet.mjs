#!/usr/bin/env node
// Review sheets of the collection's looks, drawn by the page itself in headless Chromium and
// written as PNG files under build/screenshots:
//   covers.png     the 300 set covers in list order
//   decos.png      the 22 board decorations on a light and a dark disc
//   menus.png      the 21 menu patterns over their gradient, on the light and a dark theme
//   auras.png      every aura type (and every circling glyph) on the board at four moments
//   bursts.png     every burst type at four moments of its 0.625 s
//
//   node tools/look-sheet.mjs
import { chromium } from 'playwright-core';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildPage } from './build-page.mjs';
import { servePage, writePng } from './icon-sheet.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const OUT = join(ROOT, 'build/screenshots');

// --- Drawn in the page ---------------------------------------------------------------------------

export function drawCoverSheet({ size = 64, cols = 20 }) {
  const cellW = size + 16;
  const cellH = size + 22;
  const c = document.createElement('canvas');
  c.width = cols * cellW;
  c.height = Math.ceil(SETS.length / cols) * cellH;
  const x = c.getContext('2d');
  x.fillStyle = '#F4F1EA';
  x.fillRect(0, 0, c.width, c.height);
  let drawn = 0;
  SETS.forEach((s, i) => {
    const ox = (i % cols) * cellW + 8;
    const oy = Math.floor(i / cols) * cellH + 4;
    x.save();
    x.translate(ox, oy);
    try {
      drawSetCover(x, s, size);
      drawn++;
    } catch (e) {
      /* left blank: the count tells */
    }
    x.restore();
    x.fillStyle = '#292B30';
    x.font = '600 9px sans-serif';
    x.textAlign = 'center';
    x.fillText(s.id.slice(0, 14), ox + size / 2, oy + size + 12);
  });
  return { url: c.toDataURL('image/png'), drawn };
}

export function drawDecoSheet({ rr = 70, cols = 4 }) {
  const cellW = 4 * rr + 36;
  const cellH = 2 * rr + 34;
  const c = document.createElement('canvas');
  c.width = cols * cellW;
  c.height = Math.ceil(DECO_NAMES.length / cols) * cellH;
  const x = c.getContext('2d');
  x.fillStyle = '#F4F1EA';
  x.fillRect(0, 0, c.width, c.height);
  DECO_NAMES.forEach((name, i) => {
    const ox = (i % cols) * cellW;
    const oy = Math.floor(i / cols) * cellH;
    [[['#FFFFFF', '#EEE8DC'], false], [['#2E2A3A', '#12101A'], true]].forEach(([bg, dark], k) => {
      const X = ox + 10 + rr + k * (2 * rr + 12);
      const Y = oy + 8 + rr;
      const g = x.createRadialGradient(X - 0.3 * rr, Y - 0.35 * rr, 0.1 * rr, X, Y, rr);
      g.addColorStop(0, bg[0]);
      g.addColorStop(1, bg[1]);
      x.beginPath();
      x.arc(X, Y, rr, 0, Math.PI * 2);
      x.fillStyle = g;
      x.fill();
      x.save();
      drawBoardDeco(x, name, rr, dark, X, Y);
      x.restore();
    });
    x.fillStyle = '#292B30';
    x.font = '600 13px sans-serif';
    x.fillText(name, ox + 10, oy + cellH - 8);
  });
  return { url: c.toDataURL('image/png'), count: DECO_NAMES.length };
}

// The menu patterns as real CSS backgrounds, in a grid put over the page for its screenshot.
export function buildMenuGrid() {
  const names = Object.keys(MENU_TILES);
  const grid = document.createElement('div');
  grid.id = 'lookSheetGrid';
  grid.style.cssText = 'position:fixed;left:0;top:0;z-index:99999;display:grid;grid-template-columns:repeat(6,150px);gap:8px;padding:8px;background:#F4F1EA;font:600 12px sans-serif;color:#292B30';
  for (const name of names) {
    const set = SETS.find((s) => s.menu.pat === name);
    const [c0, c1] = set ? set.menu.c : ['#F6EEFF', '#E7D8FF'];
    for (const dark of [false, true]) {
      const tile = document.createElement('div');
      tile.style.cssText = 'height:96px;border-radius:12px;display:flex;align-items:flex-end;padding:6px;box-sizing:border-box;box-shadow:inset 0 0 0 1px rgba(0,0,0,.08)';
      tile.style.background = dark
        ? `${menuPattern(name, '#FFFFFF')}, linear-gradient(180deg, color-mix(in srgb, ${c1} 10%, #1B1F2A), #1B1F2A)`
        : `${menuPattern(name, c1)}, linear-gradient(180deg, ${c0}, ${c1})`;
      tile.style.color = dark ? '#FFFFFF' : '#292B30';
      tile.textContent = name + (set ? ` · ${set.id}` : '');
      grid.appendChild(tile);
    }
  }
  document.body.appendChild(grid);
  return names.length;
}

// Auras and bursts on the real board: each row wears one look, each column is one moment.
export function drawFxSheet({ kind }) {
  const saved = { equip: { ...tro.equip }, unlocked: { ...tro.unlocked }, bursts: bursts.slice() };
  const rows = [];
  if (kind === 'aura') {
    const seen = new Set();
    for (const s of SETS) {
      const key = s.aura.t === 'zuvra' ? `zuvra ${s.aura.g}` : s.aura.t;
      if (seen.has(key)) continue;
      seen.add(key);
      rows.push({ label: `${key} · ${s.id}`, set: s });
    }
  } else {
    const seen = new Set();
    for (const s of SETS) {
      if (seen.has(s.burst)) continue;
      seen.add(s.burst);
      rows.push({ label: `${s.burst} · ${s.id}`, set: s });
    }
  }
  const moments = kind === 'aura' ? [0.2, 1.1, 2.3, 3.6] : [0.1, 0.35, 0.6, 0.85];
  const cr = 0.17 * R;
  const half = kind === 'aura' ? cr + 42 : sr * 4.8;
  const px = Math.round(2 * half * dpr);
  const labelW = 170;
  // Long lists fold into two groups of columns.
  const groups = rows.length > 14 ? 2 : 1;
  const perGroup = Math.ceil(rows.length / groups);
  const groupW = labelW + moments.length * (px + 8) + 16;
  const c = document.createElement('canvas');
  c.width = groups * groupW;
  c.height = perGroup * (px + 8) + 24;
  const x = c.getContext('2d');
  x.fillStyle = '#F4F1EA';
  x.fillRect(0, 0, c.width, c.height);
  x.font = '600 12px sans-serif';
  x.fillStyle = '#292B30';
  for (let gi = 0; gi < groups; gi++) {
    moments.forEach((m, j) => x.fillText(kind === 'aura' ? `t = ${m} s` : `t = ${m}`, gi * groupW + labelW + j * (px + 8) + 4, 16));
  }
  const bx = cx;
  const by = kind === 'aura' ? cy : cy - 0.56 * R;
  rows.forEach((row, i) => {
    const id = partId(row.set, kind);
    const bg = partId(row.set, 'bg');
    tro.unlocked[id] = true;
    tro.unlocked[bg] = true;
    // Each look on its own set's background, as a player wearing the set sees it.
    tro.equip = { [kind]: id, bg };
    applyLook();
    const ox = Math.floor(i / perGroup) * groupW;
    const oy = 24 + (i % perGroup) * (px + 8);
    moments.forEach((m, j) => {
      bursts.length = 0;
      if (kind === 'burst') bursts.push({ x: bx, y: by, t: m, type: row.set.burst, c: '#FF6B5E', seed: 0.3 });
      draw(kind === 'aura' ? m : 1);
      x.drawImage(bdCanvas, Math.round((bx - half) * dpr), Math.round((by - half) * dpr), px, px, ox + labelW + j * (px + 8), oy, px, px);
    });
    x.fillStyle = '#292B30';
    x.fillText(row.label, ox + 6, oy + px / 2);
  });
  tro.equip = saved.equip;
  tro.unlocked = saved.unlocked;
  bursts.length = 0;
  bursts.push(...saved.bursts);
  applyLook();
  draw(1);
  return { url: c.toDataURL('image/png'), rows: rows.length };
}

// --- Writing -------------------------------------------------------------------------------------

// Draws every sheet on a page that shows a round in play; used by the look test too.
export async function makeLookSheets(page) {
  const out = { written: [] };
  const covers = await page.evaluate(drawCoverSheet, {});
  out.covers = covers.drawn;
  out.written.push(writePng(join(OUT, 'covers.png'), covers.url));
  const decos = await page.evaluate(drawDecoSheet, {});
  out.decos = decos.count;
  out.written.push(writePng(join(OUT, 'decos.png'), decos.url));
  out.menus = await page.evaluate(buildMenuGrid);
  const file = join(OUT, 'menus.png');
  await page.locator('#lookSheetGrid').screenshot({ path: file });
  await page.evaluate(() => document.getElementById('lookSheetGrid').remove());
  out.written.push(file);
  for (const kind of ['aura', 'burst']) {
    const fx = await page.evaluate(drawFxSheet, { kind });
    out[`${kind}s`] = fx.rows;
    out.written.push(writePng(join(OUT, `${kind}s.png`), fx.url));
  }
  return out;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking'] });
  const server = await servePage(buildPage({ settingsFile: join(ROOT, 'config/settings.test.json') }).html);
  const page = await browser.newPage({ viewport: { width: 460, height: 820 } });
  await page.addInitScript(() => {
    localStorage.setItem('zuvra.tutDone', '1');
    localStorage.setItem('zuvrad.menuTour', '1');
    localStorage.setItem('zuvrad.seen', '1');
  });
  await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
  await page.waitForTimeout(1500);
  await page.evaluate(() => {
    newGame('normal');
    for (const ring of G.rings) ring.slots.fill(-1);
    draw(1);
  });
  const r = await makeLookSheets(page);
  for (const f of r.written) console.log(f);
  await browser.close();
  server.close();
}
