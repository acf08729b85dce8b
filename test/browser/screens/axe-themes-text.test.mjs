// Gold, green and red are fills (coins, bars, the confirm button) and also text: prices, rewards,
// a theme's status, the shop's unaffordable price. In every interface theme that text reads at
// 4.5:1, as do the account screen's divider, the puzzle editor's message and locked achievements.
// axe-core's contrast rule alone, on each layer's own element.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { axeFaults } from '../../lib/axe.mjs';
import { start, ev, tick, settle } from './axe-kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Each layer, what opens it, its element and what must show on it for the check to mean anything.
const LAYERS = [
  ['themes', () => openUIThemes(), 'uiPanel', '.ui-card.cur .ui-st, .ui-card.locked .ui-st'],
  ['collection: interface', () => { openColl(); document.querySelector('#collTabs [data-tab="ui"]').click(); }, 'collPanel', '.ui-card.locked .ui-st'],
  ['shop', () => openShop(), 'shopPanel', '.shop-price.low b'],
  ['achievements', () => openAch(), 'achPanel', '.ach-reward .sub, .ach-item.locked .ach-name'],
  ['trophy road', () => openRoad(), 'roadPanel', '.road-at'],
  ['daily missions', () => openDayPanel(), 'dayPanel', '.db-gold span'],
  ['account', () => openAuth(), 'authPanel', '.author span'],
  ['puzzle editor', () => PuzEdit.open(), 'puzEdit', '#peMsg'],
];

test('gold, green and red text, the account divider, the editor message and locked achievements read in every interface theme', async () => {
  const t = await start(browser, 'tr');
  const themes = await ev(t, () => UI_THEMES.filter((x) => !x.auto).map((x) => x.id));
  const faults = [];
  for (const id of themes) {
    for (const [name, open, layer, shows] of LAYERS) {
      await ev(t, (x) => { closeCollPrev(); adminAll = true; setUITheme(x); adminAll = false; openMenu(); }, id);
      await tick(t, 100);
      await ev(t, open);
      await tick(t, 400);
      await settle(t);
      assert.ok(await ev(t, ([l, s]) => !document.getElementById(l).hidden && !!document.getElementById(l).querySelector(s), [layer, shows]), `${id} ${name}: ${shows} shows`);
      for (const f of await axeFaults(t.page, { include: '#' + layer, rules: ['color-contrast'] })) faults.push(`${id} ${name}: ${f}`);
    }
  }
  assert.deepEqual(faults, []);
  await t.close();
});
