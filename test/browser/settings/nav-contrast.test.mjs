// The settings' section bar: the entry just chosen reads at 4.5:1 or more in every interface theme,
// hovered, focused from the keyboard, pressed, and on its way there. The smooth scroll a press
// starts can hold the page's style transitions: a chosen entry caught half-way between its two
// looks showed the same colour for its text and its background.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { textContrast } from '../../lib/a11y.mjs';
import { start, seed, ev, tick } from './kit.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

const ON = '#setNav > .pfb.on';

// The chosen entry's contrast now and at every quarter of any change of look still running on it
// (the changes are held there, then let finish).
async function lowest(t) {
  const stops = await ev(t, (sel) => document.querySelector(sel).getAnimations().length ? [0, 0.25, 0.5, 0.75, 1] : [1], ON);
  let low = null;
  for (const f of stops) {
    await ev(t, ([sel, at]) => {
      for (const a of document.querySelector(sel).getAnimations()) {
        a.pause();
        a.currentTime = at * a.effect.getComputedTiming().duration;
      }
    }, [ON, f]);
    const c = await textContrast(t.page, ON);
    const ratio = c.ratio === null ? 0 : c.ratio;
    if (!low || ratio < low.ratio) low = { ratio, at: f, color: c.color, backgrounds: c.backgrounds };
  }
  await ev(t, (sel) => { for (const a of document.querySelector(sel).getAnimations()) a.finish(); }, ON);
  return low;
}

test('the chosen section entry reads in every theme: chosen with the mouse, hovered, pressed, chosen from the keyboard', async () => {
  const t = await start(browser, { lang: 'en', viewport: { width: 1280, height: 800 }, storage: seed('en') });
  const themes = await ev(t, () => UI_THEMES.map((x) => x.id));
  const entry = (i) => t.page.locator('#setNav > .pfb').nth(i);
  const box = async (i) => { const b = await entry(i).boundingBox(); return [b.x + b.width / 2, b.y + b.height / 2]; };
  const low = [];
  const check = async (theme, state) => {
    const c = await lowest(t);
    if (!(c.ratio >= 4.5)) low.push(`${theme} ${state}: ${c.ratio.toFixed(2)} at ${c.at * 100}% (${c.color} on ${c.backgrounds.join(', ') || 'no plain backdrop'})`);
  };
  for (const theme of themes) {
    await ev(t, (x) => { adminAll = true; setUITheme(x); adminAll = false; resetNav('intro'); openSettings(); }, theme);
    await tick(t, 300);
    // Chosen with the mouse, which stays on it: hovered and focused while the screen scrolls.
    await entry(4).click();
    await check(theme, 'chosen, hovered');
    // Pressed again and held.
    await t.page.mouse.move(...await box(4));
    await t.page.mouse.down();
    await check(theme, 'pressed');
    await t.page.mouse.up();
    // The pointer gone, the focus kept.
    await t.page.mouse.move(5, 795);
    await check(theme, 'focused');
    // The next entry from the keyboard, then hovered too.
    await t.page.keyboard.press('Tab');
    await t.page.keyboard.press('Enter');
    assert.equal(await ev(t, (sel) => document.querySelector(sel) === document.activeElement && document.activeElement.matches(':focus-visible'), ON), true, theme);
    await check(theme, 'chosen from the keyboard');
    await t.page.mouse.move(...await box(5));
    await check(theme, 'keyboard focus, hovered');
    if (theme === 'glass' || theme === 'light') await t.page.screenshot({ path: join(DIR, `settings-nav-on-${theme}.png`), clip: { x: 360, y: 0, width: 560, height: 160 } });
  }
  assert.equal(low.join('\n'), '', 'chosen entries below 4.5:1');
  await t.close();
});
