// The menu's main action is in reach without a scroll in every window the page supports: phones
// upright and on their side, and desk windows down to the desktop program's smallest. A tap at
// the play button's centre lands on it, not on the floating dock, and starts the round.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { seed, TEST } from './seed.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

const T0 = Date.UTC(2026, 11, 15, 9, 0, 0);

const WINDOWS = [
  // [width, height, what]
  [844, 390, 'a large phone on its side'],
  [740, 360, 'a phone on its side'],
  [667, 375, 'a small phone on its side'],
  [568, 320, 'the smallest phone on its side'],
  [390, 844, 'a phone upright'],
  [360, 640, 'a small phone upright'],
  [360, 560, 'the desktop program\'s smallest window'],
  [1280, 800, 'a desk window'],
];

test('a tap at the centre of the menu\'s play button lands on it in every window, the dock shown', async () => {
  for (const [width, height, what] of WINDOWS) {
    for (const lang of ['tr', 'en']) {
      const t = await openPage(browser, {
        storage: seed(lang, { 'zuvrad.seen': '1' }), test: TEST, clock: { time: T0 }, viewport: { width, height }, hasTouch: true, goto: false,
      });
      await t.page.clock.pauseAt(T0 + 30000);
      await t.load();
      await t.page.clock.runFor(1200);
      const at = await t.page.evaluate(() => {
        const p = document.getElementById('play').getBoundingClientRect();
        const x = p.left + p.width / 2;
        const y = p.top + p.height / 2;
        const hit = document.elementFromPoint(x, y);
        return { x, y, bottom: p.bottom, onPlay: !!hit && !!hit.closest('#play'), hit: hit ? hit.id || hit.getAttribute('class') || hit.tagName : '', dock: !document.getElementById('dock').hidden, scrolled: document.getElementById('intro').scrollTop };
      });
      const where = `${what} (${width}x${height}), ${lang}`;
      assert.ok(at.dock, `${where}: the dock shows`);
      assert.ok(at.onPlay && at.bottom <= height, `${where}: the centre is on ${at.hit}`);
      if (width === 844 && height === 390) {
        // The screen's entry fades run on the document's timeline, which the paused clock holds.
        await t.page.evaluate(() => document.getAnimations().forEach((a) => { if (Number.isFinite(a.effect.getComputedTiming().endTime)) a.finish(); }));
        await t.page.screenshot({ path: join(DIR, `menu-side-${lang}.png`) });
      }
      await t.page.touchscreen.tap(at.x, at.y);
      await t.page.clock.runFor(300);
      assert.deepEqual(await t.page.evaluate(() => [state, curLayer()]), ['play', null], `${where}: the tap starts the round`);
      assert.equal(at.scrolled, 0);
      await t.close();
    }
  }
});
