// The puzzle screens as a player with some progress sees them, in both languages: the panel, a
// level in play with its hint, the result, its share card and the editor. Pictures go to
// build/screenshots; the checks here are the ones a look would make (texts in place, nothing cut).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { openPuzzles, run, play, result, SHOTS, dayBefore, TODAY } from './kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const J = JSON.stringify;
const PROGRESS = {
  done: { 1: 1, 2: 1, 3: 1, 4: 1, 5: 1, 6: 1, 7: 1 },
  daily: { [dayBefore(1)]: 1, [dayBefore(2)]: 1, [dayBefore(4)]: 1 },
  arch: { [dayBefore(5)]: 1 },
  stars: { 1: 3, 2: 3, 3: 2, 4: 3, 5: 1, 6: 2, 7: 3, [`D${dayBefore(1)}`]: 3, [`D${dayBefore(2)}`]: 2, [`D${dayBefore(4)}`]: 3, [`D${dayBefore(5)}`]: 1 },
  intro: 1,
};
const DRAFT = { b: ['0.1..2....x.', '..2...0.1...', '1....x..0.2.'], q: '0122' };

// No text sticks out of its box, and no text of the panel, result or editor is left untranslated.
function overflowing() {
  const out = [];
  for (const el of document.querySelectorAll('#puzPanel button, #puzPanel .sec-t, #puzOver .btn, #puzOver h2, #puzEdit .btn, #puzEdit .pe-msg')) {
    if (el.offsetParent && el.scrollWidth > el.clientWidth + 1 && !el.closest('.puz-arch')) out.push(el.textContent.trim());
  }
  return out;
}

for (const lang of ['tr', 'en']) {
  test(`the puzzle screens in ${lang === 'tr' ? 'Turkish' : 'English'}`, async () => {
    const t = await openPuzzles(browser, {
      lang,
      extra: { 'zuvra.puz': J(PROGRESS), 'zuvra.puzDraft': J(DRAFT) },
    });
    const mine = await t.page.evaluate(() => [Puz.encode(PUZZLES[5]), Puz.encode(PUZZLES[11])]);
    await t.page.evaluate((m) => localStorage.setItem('zuvra.puzMine', JSON.stringify(m.map((code, k) => ({ code, at: 1000 - k })))), mine);
    await t.page.evaluate(() => Puz.open());
    await run(t, 400);
    assert.deepEqual(await t.page.evaluate(overflowing), []);
    const head = await t.page.locator('#puzDaily').textContent();
    assert.match(head, lang === 'tr' ? /Günün bulmacası10 Mart · Herkese aynı bulmacaSeri: 2 gün/ : /Daily puzzleMarch 10 · The same puzzle for everyoneStreak: 2 days/);
    await t.page.screenshot({ path: join(SHOTS, `puzzles-panel-${lang}.png`) });

    await t.page.locator('.puz-lv[data-lv="8"]').click();
    await play(t, 'p0.0');
    await t.page.keyboard.press('h');
    await run(t, 400);
    await t.page.screenshot({ path: join(SHOTS, `puzzles-play-${lang}.png`) });
    const hud = await t.page.evaluate(() => [document.getElementById('fill').textContent, document.getElementById('hint').textContent, document.getElementById('note').textContent]);
    assert.deepEqual(hud, lang === 'tr'
      ? ['Kalan 6', 'Bütün renkli küreleri patlat', 'Parlayan yuvaya koy']
      : ['Left 6', 'Pop every coloured sphere', 'Drop it in the glowing slot']);

    await play(t, 'p1.8 r2.1 p0.6 p1.8');
    await run(t, 1600);
    const r = await result(t);
    assert.deepEqual([r.title, r.line, r.stars], lang === 'tr'
      ? ['Bölüm 8 tamam!', '8/60 bölüm tamamlandı. +10 altın', '2/3']
      : ['Level 8 done!', '8/60 levels completed. +10 gold', '2/3']);
    assert.deepEqual(await t.page.evaluate(overflowing), []);
    await t.page.screenshot({ path: join(SHOTS, `puzzles-result-${lang}.png`) });
    const card = await t.page.evaluate(() => Puz.card().toDataURL('image/png'));
    writeFileSync(join(SHOTS, `puzzles-card-${lang}.png`), Buffer.from(card.split(',')[1], 'base64'));

    await t.page.locator('#puzList').click();
    await t.page.locator('#puzMake').click();
    await run(t, 400);
    assert.deepEqual(await t.page.evaluate(overflowing), []);
    await t.page.screenshot({ path: join(SHOTS, `puzzles-editor-${lang}.png`) });
    await t.page.evaluate(() => { document.getElementById('puzEdit').scrollTop = 1e6; });
    await run(t, 100);
    await t.page.screenshot({ path: join(SHOTS, `puzzles-editor-list-${lang}.png`) });
    assert.equal(await t.page.locator('#peMineList .pe-mine-row').count(), 2);
    await t.close();
  });
}

test('English counts of one: a first day of the puzzle streak, one sphere left', async () => {
  const t = await openPuzzles(browser, { lang: 'en' });
  const daily = await t.page.evaluate((d) => Puz.daily(d), TODAY);
  await t.page.evaluate(() => Puz.open());
  await run(t, 400);
  await t.page.locator('#puzDaily').click();
  await play(t, daily.s);
  await run(t, 1000);
  assert.equal((await result(t)).line, 'Puzzle streak: 1 day. A new puzzle awaits you tomorrow. +15 gold');
  await t.page.locator('#puzList').click();
  await run(t, 400);
  assert.equal(await t.page.locator('#puzDaily .puz-streak').textContent(), 'Streak: 1 day');
  // The line of a failed attempt, by the spheres left on the board.
  const lines = await t.page.evaluate(() => [1, 2].map((left) => puzResultLine({ win: false, left })));
  assert.deepEqual(lines, [
    '1 sphere is left on the board. Think about the queue and the ring positions, and try again.',
    '2 spheres are left on the board. Think about the queue and the ring positions, and try again.',
  ]);
  await t.close();
});
