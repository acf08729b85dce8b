// Pictures for people to look at (build/screenshots/keys-*.png): a long toast over a round at
// 360 px in both languages, and the keyboard's marked slot on the light and the glass board.
// Each checks what it is for.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { assertLayout } from '../../lib/layout.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { seed, TEST } from './seed.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser.close(); });

const T0 = Date.UTC(2026, 11, 15, 9, 0, 0);

async function start(lang, extra = {}, viewport = { width: 360, height: 720 }) {
  const t = await openPage(browser, { storage: seed(lang, { 'zuvrad.seen': '1', ...extra }), test: TEST, clock: { time: T0 }, goto: false, viewport, deviceScaleFactor: 2, reducedMotion: 'reduce' });
  await t.page.clock.pauseAt(T0 + 60000);
  await t.load();
  await t.page.clock.runFor(1100);
  return t;
}

async function shot(page, name) {
  const file = join(DIR, name);
  await page.screenshot({ path: file, timeout: 120000 });
  assert.ok(statSync(file).size > 10000, `${name} was written`);
}

test('a long toast over a round at 360 px, whole, in both languages', async () => {
  for (const lang of ['tr', 'en']) {
    const t = await start(lang);
    await t.page.keyboard.press('Enter');
    await t.page.clock.runFor(300);
    const text = await t.page.evaluate(() => __t('Yarım kalan turun kaydedildi: kaldığın yerden devam edebilirsin'));
    await t.page.evaluate((s) => note(s), text);
    await assertLayout(t.page, '#note', { texts: [text], what: `${lang} toast` });
    await shot(t.page, `keys-toast-${lang}.png`);
    await t.close();
  }
});

test('the keyboard marks the slot Enter fills, on the light and the glass board', async () => {
  for (const [look, extra] of [['light', {}], ['glass', { 'zuvra.ui': 'glass' }]]) {
    const t = await start('tr', extra, { width: 460, height: 820 });
    await t.page.keyboard.press('Enter');
    await t.page.clock.runFor(300);
    await t.page.keyboard.press('ArrowUp');
    await t.page.keyboard.press('ArrowDown');
    await t.page.keyboard.press('ArrowRight');
    await t.page.clock.runFor(400);
    const s = await t.page.evaluate(() => { const k = bdKeySlot(); return k && { r: k.r, free: G.rings[k.r].slots[k.i] === -1 }; });
    assert.deepEqual(s && s.r, 1, `${look}: the middle ring's top slot is marked`);
    await shot(t.page, `keys-marker-${look}.png`);
    await t.close();
  }
});

test("the tutorial's first step on the keys: the marker on the glowing slot and the card's key line", async () => {
  for (const lang of ['tr', 'en']) {
    const t = await start(lang, { 'zuvra.tutDone': '' }, { width: 460, height: 820 });
    await t.page.evaluate(() => tutStart());
    await t.page.clock.runFor(300);
    // The middle ring, four slots clockwise: the step's glowing slot.
    for (const k of ['ArrowUp', 'ArrowDown', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight']) await t.page.keyboard.press(k);
    await t.page.clock.runFor(400);
    const s = await t.page.evaluate(() => { const k = bdKeySlot(); return k && [k.r, k.i, TUT.step.hi]; });
    assert.deepEqual(s, [1, 4, [1, 4]], `${lang}: the marker is on the glowing slot`);
    await assertLayout(t.page, '#tut', { what: `${lang} tutorial card` });
    await shot(t.page, `keys-tutorial-${lang}.png`);
    await t.close();
  }
});
