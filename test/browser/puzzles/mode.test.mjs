// Playing puzzles as a player does: the levels from the panel, the free first hint, hints, undo
// and stars, gold once per level, the turn hint, and the attempt that runs out of moves.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openPuzzles, run, look, tapSlot, turnRing, play, result, progress, gold } from './kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const done = (n) => Object.fromEntries(Array.from({ length: n }, (_, k) => [k + 1, 1]));
const grid = (t) => t.page.evaluate(() => [...document.querySelectorAll('#puzLevels .puz-lv')].slice(0, 4)
  .map((b) => [b.dataset.lv, b.disabled, b.classList.contains('next'), b.querySelector('[role=img]')?.getAttribute('aria-label') || '']));

test('level 1: the free first hint, three stars, gold once and level 2 opens', async () => {
  const t = await openPuzzles(browser, { extra: { 'zuvrad.mode': 'puzzle' } });
  // The mode card's play button opens the puzzle panel.
  await t.page.locator('#play').click();
  assert.equal((await look(t)).layer, 'puzPanel');
  assert.equal(await t.page.locator('#puzCount').textContent(), '0/60');
  assert.deepEqual(await grid(t), [['1', false, true, ''], ['2', true, false, ''], ['3', true, false, ''], ['4', true, false, '']]);
  const gold0 = await gold(t);
  await t.page.locator('.puz-lv[data-lv="1"]').click();
  let v = await look(t);
  assert.deepEqual([v.mode, v.level, v.layer, v.note, v.best], ['puzzle', 1, null, 'Bölüm 1', '1']);
  assert.deepEqual([v.fill, v.hint], ['Kalan 4', 'Bütün renkli küreleri patlat']);
  assert.equal(await t.page.locator('#puzUndo').isDisabled(), true);
  // 900 ms in, the first hint comes free: the slot of the first placement glows.
  await run(t, 950);
  v = await look(t);
  assert.deepEqual([v.note, v.hints], ['Parlayan yuvaya koy', 0]);
  assert.deepEqual(await t.page.evaluate(() => [hintSlot.r, hintSlot.i]), [0, 1]);
  await play(t, 'p0.1');
  v = await look(t);
  assert.deepEqual([v.fill, v.hint, v.undoN], ['Kalan 2', 'Bütün renkli küreleri patlat', 1]);
  await play(t, 'p2.0');
  assert.equal((await look(t)).state, 'ending');
  await run(t, 950);
  assert.deepEqual(await result(t), {
    layer: 'puzOver', title: 'Bölüm 1 tamam!', line: '1/60 bölüm tamamlandı. +10 altın', stars: '3/3',
    starNote: 'İpucusuz çözdün!', next: true, share: true, code: null, primary: ['puzNext'],
  });
  // The level's 10 gold, and the first solved level's achievement with its own 60.
  assert.equal(await gold(t), gold0 + 10 + 60);
  assert.deepEqual(await t.page.evaluate(() => Object.keys(Wallet.st.done).sort()), ['ach:puz1', 'puz:1']);
  assert.deepEqual(await progress(t), { done: { 1: 1 }, daily: {}, arch: {}, stars: { 1: 3 }, intro: 1 });

  // The list: level 2 is open and next, level 3 still closed.
  await t.page.locator('#puzList').click();
  assert.equal((await look(t)).layer, 'puzPanel');
  assert.equal(await t.page.locator('#puzCount').textContent(), '1/60');
  assert.deepEqual(await grid(t), [['1', false, false, '3/3'], ['2', false, true, ''], ['3', true, false, ''], ['4', true, false, '']]);
  // Back from the list lands on the menu, with a normal round laid out behind it.
  await t.page.locator('#puzPanel [data-nav="back"]').click();
  v = await look(t);
  assert.deepEqual([v.layer, v.mode, v.state], ['intro', 'normal', 'intro']);

  // Level 1 again: no free hint any more, and no second gold.
  await t.page.evaluate(() => Puz.open());
  await t.page.locator('.puz-lv[data-lv="1"]').click();
  await run(t, 950);
  assert.equal(await t.page.evaluate(() => hintSlot), null);
  await play(t, 'p0.1 p2.0');
  await run(t, 950);
  assert.equal((await result(t)).line, '1/60 bölüm tamamlandı.');
  assert.equal(await gold(t), gold0 + 70);
  await t.close();
});

// Level 5: "p2.6 r2.4 p0.9 p2.0" — a placement, a turn of the outer ring, two placements.
test('hints, undo and the turn hint; the stars follow the hints, never the undos', async () => {
  const t = await openPuzzles(browser, { extra: { 'zuvra.puz': JSON.stringify({ done: done(4), stars: { 1: 3, 2: 3, 3: 2, 4: 1 } }) } });
  await t.page.evaluate(() => Puz.open());
  await t.page.locator('.puz-lv[data-lv="5"]').click();
  const start = (await look(t)).sig;
  await t.page.keyboard.press('h');
  let v = await look(t);
  assert.deepEqual([v.note, v.hints], ['Parlayan yuvaya koy', 1]);
  assert.deepEqual(await t.page.evaluate(() => [hintSlot.r, hintSlot.i]), [2, 6]);
  await tapSlot(t, 2, 6);
  assert.equal((await look(t)).undoN, 1);

  // A drag of the middle ring that comes back where it began records no move.
  const [cx, cy, rad] = await t.page.evaluate(() => {
    const box = document.getElementById('cv').getBoundingClientRect();
    const [x, y] = slotPos(1, 3);
    return [box.left + cx, box.top + cy, Math.hypot(x - cx, y - cy)];
  });
  const at = (a) => [cx + Math.sin(a) * rad, cy - Math.cos(a) * rad];
  await t.page.mouse.move(...at(0.3));
  await t.page.mouse.down();
  for (const a of [0.5, 0.8, 1.2, 0.8, 0.5, 0.3]) {
    await t.page.mouse.move(...at(a), { steps: 3 });
    await run(t, 150); // slow enough not to count as a tap
  }
  await t.page.mouse.up();
  await run(t, 500);
  v = await look(t);
  assert.deepEqual([v.undoN, v.offs], [1, [0, 5, 0]]);

  // The turn hint names the ring, the slots and the way, and picks the ring for the arrow keys.
  await t.page.locator('#puzHint').click();
  v = await look(t);
  assert.deepEqual([v.note, v.hints], ['Dış halkayı 4 yuva saat yönünde çevir', 2]);
  for (let k = 0; k < 4; k++) await t.page.keyboard.press('ArrowRight');
  v = await look(t);
  assert.deepEqual([v.offs, v.undoN], [[0, 5, 4], 5]); // each key press is a turn of its own

  // Undo: one turn, then the rest and the placement; it costs no star.
  await t.page.keyboard.press('Control+z');
  v = await look(t);
  assert.deepEqual([v.offs, v.undoN, v.hints], [[0, 5, 3], 4, 2]);
  for (let k = 0; k < 4; k++) await t.page.locator('#puzUndo').click();
  v = await look(t);
  assert.deepEqual([v.sig, v.undoN, v.queue, v.hints], [start, 0, '102', 2]);
  assert.equal(await t.page.locator('#puzUndo').isDisabled(), true);

  // Off the solution's path a hint is refused and counts nothing.
  await tapSlot(t, 0, 0);
  await t.page.keyboard.press('h');
  v = await look(t);
  assert.deepEqual([v.note, v.hints], ['Çözüm yolundan çıktın. Yeniden başlatırsan ipucu verebilirim.', 2]);
  await t.page.keyboard.press('Control+z');
  await play(t, 'p2.6 r2.4 p0.9 p2.0');
  await run(t, 950);
  const gold0 = await gold(t);
  let r = await result(t);
  assert.deepEqual([r.title, r.line, r.stars, r.starNote], ['Bölüm 5 tamam!', '5/60 bölüm tamamlandı. +10 altın', '2/3', 'İpucusuz çözersen 3 yıldız']);

  // Three hints give one star; the better stars stay and no gold comes twice.
  await t.page.locator('#puzAgain').click();
  for (let k = 0; k < 3; k++) await t.page.keyboard.press('h');
  assert.equal((await look(t)).hints, 3);
  await play(t, 'p2.6 r2.4 p0.9 p2.0');
  await run(t, 950);
  r = await result(t);
  assert.deepEqual([r.line, r.stars], ['5/60 bölüm tamamlandı.', '1/3']);
  assert.equal(await gold(t), gold0);
  assert.equal((await progress(t)).stars[5], 2);
  await t.close();
});

// One empty slot, two spheres queued and nothing that can ever make three of a colour.
const STUCK = { b: ['0.1xxxxxxxxx', 'xxxxxxxxxxxx', 'xxxxxxxxxxxx'], o: [0, 0, 0], q: '01', s: '', c: 2 };

test('a full board that no turn can clear ends the attempt, spheres queued or not', async () => {
  const t = await openPuzzles(browser);
  await t.page.evaluate((p) => Puz.startCustom(p, 'test'), STUCK);
  let v = await look(t);
  assert.deepEqual([v.mode, v.level, v.note], ['puzzle', 'C', 'Bulmacanı çöz: hamlelerin çözüm olarak kaydedilir']);
  // No hints in one's own puzzle: the button is hidden and H does nothing.
  assert.equal(await t.page.locator('#puzHint').isVisible(), false);
  await t.page.keyboard.press('h');
  assert.equal((await look(t)).hints, 0);
  await tapSlot(t, 0, 1);
  v = await look(t);
  assert.deepEqual([v.queue, v.state], ['1', 'ending']);
  await run(t, 950);
  assert.deepEqual(await result(t), {
    layer: 'puzOver', title: 'Küreler bitti', line: 'Tahtada 3 küre kaldı. Sırayı ve halka konumlarını düşünerek tekrar dene.',
    stars: null, starNote: null, next: false, share: false, code: null, primary: ['puzAgain'],
  });
  // The same custom puzzle again, in its mode.
  await t.page.locator('#puzAgain').click();
  v = await look(t);
  assert.deepEqual([v.mode, v.level, v.queue, v.layer], ['puzzle', 'C', '01', null]);
  assert.equal(await t.page.evaluate(() => Puz.cmode), 'test');
  // The back action on the result presses "Bölüm listesi": after an editor test, the editor.
  await tapSlot(t, 0, 1);
  await run(t, 950);
  assert.equal(await t.page.evaluate(() => window.zuvraBack()), true);
  assert.deepEqual(await t.page.evaluate(() => [curLayer(), navStack.slice()]), ['puzEdit', ['intro', 'puzPanel']]);
  await t.close();
});

test('a friend’s puzzle: stars without bookkeeping, and the pause screen’s restart', async () => {
  const t = await openPuzzles(browser);
  const code = await t.page.evaluate(() => Puz.encode(PUZZLES[2]));
  await t.page.evaluate((c) => Puz.openCode(c), code);
  assert.deepEqual([(await look(t)).note, (await look(t)).best], ['Arkadaşının bulmacası', '✎']);
  await play(t, 'r2.2');
  await t.page.locator('#pauseBtn').click();
  await t.page.locator('#restart').click();
  let v = await look(t);
  assert.deepEqual([v.layer, v.offs, v.undoN], [null, [4, 2, 8], 0]);
  await play(t, 'r2.2 p2.6 p0.6');
  await run(t, 950);
  const r = await result(t);
  assert.deepEqual([r.title, r.line, r.stars, r.share, r.next, r.primary], ['Bulmaca çözüldü!', 'Bulmacayı yapan arkadaşına haber ver!', '3/3', true, false, ['puzShare']]);
  assert.deepEqual(await progress(t), {});
  await t.close();
});
