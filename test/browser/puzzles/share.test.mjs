// Sharing a puzzle result: the card goes to the browser's share sheet with the text of its kind
// (level, daily, a friend's puzzle, the player's own test solve), a card that cannot be drawn
// says so, and "Ana menü" leaves for the menu with a normal round behind it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openPuzzles, run, look, play, result } from './kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const J = JSON.stringify;
const ROW = '............';
const URL = 'http://127.0.0.1:18432/';

// A share sheet that takes every file and records what it was given.
function shareSpy() {
  window.__shared = [];
  Object.defineProperty(navigator, 'canShare', { value: () => true, configurable: true });
  Object.defineProperty(navigator, 'share', {
    value: (d) => { window.__shared.push({ text: d.text, files: (d.files || []).map((f) => [f.name, f.type, f.size > 0]) }); return Promise.resolve(); },
    configurable: true,
  });
}

async function shareNow(t) {
  await t.page.locator('#puzShare').click();
  await run(t, 100);
  return t.page.evaluate(() => window.__shared.at(-1) || null);
}

test('each kind of solve shares its card with its own text', async () => {
  const t = await openPuzzles(browser, {
    init: shareSpy,
    extra: { 'zuvra.puz': J({ intro: 1 }), 'zuvra.puzDraft': J({ b: ['00..........', ROW, ROW], q: '0' }) },
  });
  // Level 1 with two hints: two stars of three.
  await t.page.evaluate(() => Puz.open());
  await t.page.locator('.puz-lv[data-lv="1"]').click();
  await t.page.keyboard.press('h');
  await play(t, 'p0.1');
  await t.page.keyboard.press('h');
  await play(t, 'p2.0');
  await run(t, 950);
  assert.equal((await result(t)).stars, '2/3');
  assert.deepEqual(await shareNow(t), {
    text: `ZÜVRA bulmaca 1. bölümü çözdüm ★★☆ Sen de dene: ${URL}`,
    files: [['zuvra-skor.png', 'image/png', true]],
  });

  // Today's puzzle, from the panel's card.
  await t.page.locator('#puzList').click();
  await t.page.locator('#puzDaily').click();
  await play(t, await t.page.evaluate(() => Puz.daily().s));
  await run(t, 950);
  assert.equal((await result(t)).title, 'Günün bulmacası tamam!');
  assert.equal((await shareNow(t)).text, `ZÜVRA günün bulmacasını çözdüm ★★★ Sen de dene: ${URL}`);

  // A friend's code.
  await t.page.evaluate(() => Puz.openCode(Puz.encode(PUZZLES[0])));
  await play(t, 'p0.1 p2.0');
  await run(t, 950);
  assert.equal((await shareNow(t)).text, `ZÜVRA'da arkadaşımın bulmacasını çözdüm ★★★ Sen de dene: ${URL}`);

  // The player's own draft, solved in its test: the link carries the new code.
  await t.page.locator('#puzList').click();
  await t.page.locator('#puzMake').click();
  await t.page.locator('#peTry').click();
  await play(t, 'p0.2');
  await run(t, 950);
  const r = await result(t);
  assert.equal(r.title, 'Bulmacan hazır!');
  assert.equal((await shareNow(t)).text, `ZÜVRA'da bir bulmaca yaptım, çözebilir misin? ${URL}?puz=${r.code}`);

  // A card that cannot be drawn says so under the button, and nothing is shared.
  const before = await t.page.evaluate(() => window.__shared.length);
  await t.page.evaluate(() => { window.__getContext = HTMLCanvasElement.prototype.getContext; HTMLCanvasElement.prototype.getContext = () => null; });
  await t.page.locator('#puzShare').click();
  await run(t, 100);
  assert.deepEqual(await t.page.evaluate(() => [window.__shared.length, document.getElementById('puzShareNote').hidden, document.getElementById('puzShareNote').textContent]),
    [before, false, 'Skor kartı hazırlanamadı.']);
  // Canvases work again for the board laid out next.
  await t.page.evaluate(() => { HTMLCanvasElement.prototype.getContext = window.__getContext; });

  // "Ana menü": the menu, a normal round laid out behind it.
  await t.page.locator('#puzMenu').click();
  const v = await look(t);
  assert.deepEqual([v.layer, v.mode, v.state], ['intro', 'normal', 'intro']);
  await t.close();
});
