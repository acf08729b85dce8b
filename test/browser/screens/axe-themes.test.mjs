// Every interface theme's own colours read: axe-core's contrast rule alone (the whole sweep runs in
// the default theme only, axe.test.mjs) on the layers that show most of a palette — the menu, the
// play-mode sheet, a round, its pause card and settings — in each theme.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { axeFaults } from '../../lib/axe.mjs';
import { textContrast, contrastOver } from '../../lib/a11y.mjs';
import { start, ev, tick, settle } from './axe-kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const LAYERS = [
  ['menu', () => {}, 'intro'],
  ['play-mode sheet', () => openModeSheet(), 'modeSheet'],
  ['the round', () => document.getElementById('play').click(), 'hud'],
  ['pause', () => { document.getElementById('play').click(); openPause(true); }, 'pause'],
  ['settings', () => openSettings(), 'settingsPanel'],
];

test('text reads at 4.5:1 (3:1 when large) in every interface theme on the menu, the mode sheet, a round, the pause card and settings', async () => {
  const t = await start(browser, 'tr');
  // "auto" shows "light" or "dark", both in the list.
  const themes = await ev(t, () => UI_THEMES.filter((x) => !x.auto).map((x) => x.id));
  const faults = [];
  for (const id of themes) {
    for (const [name, open, shown] of LAYERS) {
      const ended = await ev(t, (x) => {
        const going = state === 'play' || state === 'paused';
        if (going) endMatch();
        adminAll = true;
        setUITheme(x);
        adminAll = false;
        openMenu();
        return going;
      }, id);
      await tick(t, ended ? 1200 : 100);
      await ev(t, () => openMenu());
      await ev(t, open);
      await tick(t, 400);
      await settle(t);
      assert.ok(await ev(t, (i) => { const e = document.getElementById(i); return !!e && !e.hidden && e.getClientRects().length > 0; }, shown), `${id} ${name}: #${shown} shows`);
      assert.equal(await ev(t, () => curUI.id), id);
      for (const f of await axeFaults(t.page, { rules: ['color-contrast'] })) faults.push(`${id} ${name}: ${f}`);
      if (name === 'menu') {
        // Held down, the play button's label still reads; on glass's gradient axe cannot tell (it
        // leaves gradients for review), so every stop of it counts.
        const box = await t.page.locator('#play').boundingBox();
        await t.page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await t.page.mouse.down();
        await settle(t);
        const c = await textContrast(t.page, '#play .lbl');
        if (!(c.ratio >= 4.5)) faults.push(`${id} menu: #play held down ${c.ratio}`);
        await t.page.mouse.move(1, 1);
        await t.page.mouse.up();
        // The dock's current tab: its label sits on a soft pill painted by ::before, which axe
        // leaves for review, so the pill is laid over what the protocol reports behind the label.
        const tab = '#dock > button.on > span:not(.dot):not(.ripple)';
        const bare = await textContrast(t.page, tab);
        const pill = await ev(t, () => {
          const s = getComputedStyle(document.querySelector('#dock > button.on'), '::before');
          return { color: s.backgroundColor, opacity: Number(s.opacity) };
        });
        const onPill = bare.backgrounds.map((b) => contrastOver(bare.color, pill.color, pill.opacity, b));
        if (!(Math.min(bare.ratio, ...onPill) >= 4.5)) faults.push(`${id} menu: the dock's current tab ${Math.min(bare.ratio, ...onPill).toFixed(2)}`);
      }
    }
  }
  assert.deepEqual(faults, []);
  await t.close();
});
