// Puzzle tests in Chromium: a page on a paused fake clock, and a player's hands — slot taps with
// the mouse and ring turns with the arrow keys — to play a solution as written.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { openPage } from '../../lib/browser.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { ROOT } from '../../lib/paths.mjs';

export const T0 = Date.UTC(2026, 2, 10, 9, 0, 0); // 10 March 2026, 12:00 in Istanbul
export const TODAY = '2026-03-10';
export const SHOTS = join(ROOT, 'build/screenshots');
mkdirSync(SHOTS, { recursive: true });

export function dayBefore(n) {
  return new Date(T0 - n * 86400000).toISOString().slice(0, 10);
}

// A returning player's page, past its splash. `extra` adds storage keys; `storage` replaces all.
export async function openPuzzles(browser, { lang = 'tr', extra = {}, storage, ...rest } = {}) {
  const t = await openPage(browser, {
    storage: storage || returningPlayer(lang, { 'zuvrad.seen': '1', ...extra }),
    test: { noTour: true },
    clock: { time: T0 - 60000 },
    goto: false,
    ...rest,
  });
  await t.page.clock.pauseAt(T0);
  await t.load();
  await t.page.clock.runFor(2000);
  return t;
}

export const run = (t, ms) => t.page.clock.runFor(ms);

export function look(t) {
  return t.page.evaluate(() => {
    const txt = (id) => { const el = document.getElementById(id); return el ? el.textContent : null; };
    const noteEl = document.getElementById('note');
    return {
      mode: MODE, state, level: Puz.level, layer: curLayer(), hints: Puz.hints, undoN: Puz.undoN,
      note: noteEl.classList.contains('on') ? noteEl.textContent : '',
      sig: G ? Puz.sig(G) : null, fill: txt('fill'), hint: txt('hint'), best: txt('best'),
      queue: G ? G.queue.join('') : null, offs: G ? G.offs.slice() : null,
    };
  });
}

// The screen point of a slot where its ring comes to rest (a turning ring may still be easing).
async function slotPoint(t, r, i) {
  return t.page.evaluate(([r, i]) => {
    const a = i * step + views[r].target;
    const rr = R * RF[r];
    const box = document.getElementById('cv').getBoundingClientRect();
    return [box.left + cx + rr * Math.sin(a), box.top + cy - rr * Math.cos(a)];
  }, [r, i]);
}

export async function tapSlot(t, r, i) {
  const [x, y] = await slotPoint(t, r, i);
  await t.page.mouse.click(x, y);
}

// The arrow keys: Up and Down pick a ring (a first press, or one after a pause, picks the outer
// ring), Left and Right turn the picked ring one slot.
export async function turnRing(t, r, to) {
  const [from, pick] = await t.page.evaluate((r) => [G.offs[r], kbRing >= 0 && bdNowMs() - kbAt <= 2600 ? kbRing : -1], r);
  let d = (((to - from) % 12) + 12) % 12;
  if (d > 6) d -= 12;
  let at = pick;
  if (at < 0) {
    await t.page.keyboard.press('ArrowDown');
    at = 2;
  }
  for (; at > r; at--) await t.page.keyboard.press('ArrowDown');
  for (; at < r; at++) await t.page.keyboard.press('ArrowUp');
  for (let k = 0; k < Math.abs(d); k++) await t.page.keyboard.press(d > 0 ? 'ArrowRight' : 'ArrowLeft');
}

// Plays a solution text ("p0.1 R1.0 …") as a player would.
export async function play(t, s) {
  for (const m of s.split(' ')) {
    const r = Number(m[1]);
    const v = Number(m.slice(3));
    if (m[0] === 'p') await tapSlot(t, r, v);
    else await turnRing(t, r, v);
  }
}

// The result overlay as the player reads it.
export function result(t) {
  return t.page.evaluate(() => {
    const el = (id) => document.getElementById(id);
    const shown = (id) => !!el(id) && !el(id).hidden;
    const stars = el('puzOvStars');
    return {
      layer: curLayer(),
      title: el('puzOvTitle').textContent,
      line: el('puzOvLine').textContent,
      stars: shown('puzOvStars') ? stars.querySelector('[role=img]').getAttribute('aria-label') : null,
      starNote: shown('puzOvStarNote') ? el('puzOvStarNote').textContent : null,
      next: shown('puzNext'),
      share: shown('puzShare'),
      code: shown('puzOvCode') ? el('puzOvCode').textContent : null,
      primary: ['puzNext', 'puzShare', 'puzAgain'].filter((id) => shown(id) && el(id).classList.contains('primary')),
    };
  });
}

export function progress(t) {
  return t.page.evaluate(() => JSON.parse(localStorage.getItem('zuvra.puz') || '{}'));
}

export function gold(t) {
  return t.page.evaluate(() => (Wallet.st ? Wallet.st.gold : null));
}
