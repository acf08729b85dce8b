// The puzzle core in the page: the daily puzzle is the same as Node's, a "puz" link opens its
// puzzle once the player stands on the menu, and the panel's code field opens or refuses codes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { puzzlePage, LEVEL1 } from '../../page/puzzles/helpers.mjs';

const T0 = Date.UTC(2026, 2, 10, 9, 0, 0);
const L1_CODE = 'Z290000000000G0000G00000GGR8G0G140';
const BAD = 'Bu bulmaca kodu geçersiz ya da eksik kopyalanmış.';
const SHOTS = join(ROOT, 'build/screenshots');

let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(SHOTS, { recursive: true }); });
after(async () => { await browser?.close(); });

// The page on a paused fake clock, opened at its address with the given query and fragment.
async function start({ query = '', lang = 'tr', storage } = {}) {
  const t = await openPage(browser, { storage: storage || returningPlayer(lang), test: { noTour: true }, clock: { time: T0 }, goto: false });
  await t.page.clock.pauseAt(T0 + 60000);
  await t.page.goto(t.url + query, { waitUntil: 'load' });
  return t;
}

const view = (t) => t.page.evaluate(() => ({
  mode: MODE,
  level: Puz.level,
  layer: curLayer(),
  rings: G ? G.rings.map((r) => r.slots.join(',')) : null,
  offs: G ? G.offs.slice() : null,
  queue: G ? G.queue.join('') : null,
  note: document.getElementById('note').classList.contains('on') ? document.getElementById('note').textContent : '',
  address: location.search + location.hash,
}));

const level1Rings = LEVEL1.b.map((ring) => Array.from(ring, (ch) => (ch === '.' ? -1 : Number(ch))).join(','));

test('the daily puzzle of 60 days in a row is the same in the page as in Node', async () => {
  const days = Array.from({ length: 60 }, (_, k) => new Date(Date.UTC(2026, 2, 1 + k)).toISOString().slice(0, 10));
  const node = puzzlePage();
  const want = days.map((d) => JSON.stringify(node.json(`Puz.daily(${JSON.stringify(d)})`)));
  const t = await start();
  const got = await t.page.evaluate((list) => list.map((d) => JSON.stringify(Puz.daily(d))), days);
  assert.ok(want.every((w) => w !== 'null'));
  assert.deepEqual(got, want);
  await t.close();
});

test('a puz link waits for the menu, opens the friend’s puzzle and leaves the address', async () => {
  const t = await start({ query: `?lang=x&puz=${L1_CODE}&y=2#top` });
  // Taken off the address at once; the others stay as they were.
  assert.equal((await view(t)).address, '?lang=x&y=2#top');
  // The first start's splash stands for 1.5 s: nothing opens under it.
  await t.page.clock.runFor(1500);
  assert.equal((await view(t)).mode, 'normal');
  await t.page.clock.runFor(500);
  const v = await view(t);
  assert.deepEqual([v.mode, v.level, v.layer, v.rings, v.offs, v.queue, v.note],
    ['puzzle', 'C', null, level1Rings, LEVEL1.o, LEVEL1.q, 'Arkadaşının bulmacası']);
  assert.equal(await t.page.evaluate(() => Puz.cmode), 'play');
  // Played with the engine: the first placement of the solution clears its three spheres.
  const box = await t.page.evaluate(() => { const [x, y] = slotPos(0, 1); const r = document.getElementById('cv').getBoundingClientRect(); return [r.left + x, r.top + y]; });
  await t.page.mouse.click(box[0], box[1]);
  assert.deepEqual(await t.page.evaluate(() => [G.rings[0].slots[1], G.rings[1].slots[5], G.queue.join('')]), [-1, -1, '0']);
  await t.close();
});

test('a bad puz link says so on the menu; a link that never reaches the menu is dropped after a minute', async () => {
  const bad = await start({ query: `?puz=${L1_CODE.slice(0, -4)}` });
  assert.equal((await view(bad)).address, '');
  await bad.page.clock.runFor(2000);
  const v = await view(bad);
  assert.deepEqual([v.mode, v.layer, v.note], ['normal', 'intro', BAD]);
  await bad.close();

  const away = await start({ query: `?puz=${L1_CODE}` });
  await away.page.clock.runFor(1000);
  await away.page.evaluate(() => go('settingsPanel'));
  await away.page.clock.runFor(60000);
  await away.page.evaluate(() => back());
  await away.page.clock.runFor(2000);
  const w = await view(away);
  assert.deepEqual([w.mode, w.layer, w.note], ['normal', 'intro', '']);
  await away.close();
});

for (const lang of ['tr', 'en']) {
  test(`the code field opens a code and refuses a bad one with its message (${lang})`, async () => {
    const t = await start({ lang, storage: returningPlayer(lang, { 'zuvrad.seen': '1' }) });
    await t.page.clock.runFor(1000);
    await t.page.evaluate(() => go('puzPanel'));
    const field = t.page.locator('#puzCode');
    assert.equal(await field.isVisible(), false);
    await t.page.locator('#puzCodeBtn').click();
    assert.equal(await field.isVisible(), true);
    assert.equal(await t.page.evaluate(() => document.activeElement.id), 'puzCode');
    assert.equal(await field.getAttribute('placeholder'), lang === 'tr' ? 'Bulmaca kodu (Z1…)' : 'Puzzle code (Z1…)');
    await field.fill(L1_CODE.replace('G', 'g'));
    const size = () => t.page.locator('#puzCodeGo').evaluate((b) => [b.offsetWidth, b.offsetHeight]);
    const before = await size();
    await t.page.locator('#puzCodeGo').click();
    // The press ripple stays out of the button's layout.
    assert.deepEqual(await size(), before);
    const msg = t.page.locator('#puzCodeMsg');
    assert.equal(await msg.textContent(), lang === 'tr' ? BAD : 'This puzzle code is invalid or was not copied in full.');
    assert.equal(await msg.isVisible(), true);
    assert.equal((await view(t)).layer, 'puzPanel');
    await t.page.screenshot({ path: join(SHOTS, `puzzles-code-field-${lang}.png`) });
    // A new attempt clears the complaint; Enter opens a pasted link.
    await field.fill(`https://zuvra.example/?puz=${L1_CODE}`);
    assert.equal(await msg.textContent(), '');
    await field.press('Enter');
    const v = await view(t);
    assert.deepEqual([v.mode, v.level, v.layer, v.rings], ['puzzle', 'C', null, level1Rings]);
    assert.equal(await field.inputValue(), '');
    // The button hides the field again.
    await t.page.evaluate(() => go('puzPanel'));
    await t.page.locator('#puzCodeBtn').click();
    assert.equal(await field.isVisible(), false);
    assert.equal(await t.page.locator('#puzCodeBtn').getAttribute('aria-expanded'), 'false');
    await t.close();
  });
}

test('opening a code quits a paused normal round first, so it is settled and not overwritten later', async () => {
  const t = await start({ storage: returningPlayer('tr', { 'zuvrad.seen': '1' }) });
  await t.page.clock.runFor(1000);
  await t.page.locator('#play').click();
  await t.page.evaluate(() => {
    const [r, i] = empties(G)[0];
    place(r, i);
  });
  await t.page.clock.runFor(1500);
  await t.page.evaluate(() => { openPause(); go('puzPanel'); });
  assert.equal(await t.page.evaluate(() => hasMatch() && !!localStorage.getItem('zuvra.match')), true);
  await t.page.locator('#puzCodeBtn').click();
  await t.page.locator('#puzCode').fill(L1_CODE);
  await t.page.locator('#puzCodeGo').click();
  assert.deepEqual(await t.page.evaluate(() => [MODE, Puz.level, localStorage.getItem('zuvra.match')]), ['puzzle', 'C', '']);
  await t.close();
});
