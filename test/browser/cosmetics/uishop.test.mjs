// The theme shop in the real page: the live preview, buying with two presses (exactly the price,
// one gold short, disarming), "Sistem" following the device, leaving the shop, and the callers
// elsewhere that now reach the real themes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { start, seed, ev, tick, store } from '../settings/kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const ui = (t) => ev(t, () => ({
  data: document.documentElement.dataset.ui,
  dark: document.documentElement.classList.contains('ui-dark'),
  bg: document.documentElement.style.getPropertyValue('--bg'),
  meta: document.querySelector('meta[name="theme-color"]').content,
  cur: curUI && curUI.id,
}));
const bar = (t) => ev(t, () => {
  const a = document.getElementById('uiApply');
  return { name: document.getElementById('uiSelName').textContent, note: document.getElementById('uiSelNote').textContent, act: a.textContent, disabled: a.disabled, armed: a.classList.contains('confirm') };
});
const card = (t, id) => t.page.locator(`#uiList .ui-card[data-id="${id}"]`);
const status = (t, id) => card(t, id).locator('.ui-st').textContent();

async function openShop(t, gold) {
  await ev(t, (g) => { Wallet.st.gold = g; Wallet.save(); openSettings(); }, gold);
  await tick(t, 300);
  await t.page.locator('#uiSetBtn').click();
  await tick(t, 300);
  assert.equal(await ev(t, () => curLayer()), 'uiPanel');
}

test('buying with exactly the price: preview, arm, disarm on another card, confirm, 0 gold left', async () => {
  const t = await start(browser);
  await ev(t, () => { const show = note; window.__notes = []; window.note = (x) => { window.__notes.push(x); show(x); }; });
  await openShop(t, 1200);
  assert.equal(await ev(t, () => document.getElementById('uiGold').textContent), '1.200 altın');
  assert.equal(await ev(t, () => document.querySelectorAll('#uiList .ui-card').length), 16);
  assert.equal(await status(t, 'light'), '✓ Kullanılıyor');
  assert.equal(await status(t, 'glass'), 'Ücretsiz');
  assert.equal(await status(t, 'lavender'), '1.200 altın');
  assert.deepEqual(await bar(t), { name: 'Aydınlık', note: 'Şu an kullanılıyor', act: 'Kullanılıyor', disabled: true, armed: false });

  await card(t, 'lavender').click();
  assert.deepEqual(await ui(t), { data: 'lavender', dark: false, bg: '#F3F0FA', meta: '#F3F0FA', cur: 'lavender' });
  assert.deepEqual(await bar(t), { name: 'Lavanta', note: 'Önizleniyor · altınla açılır', act: 'Satın al · 1.200', disabled: false, armed: false });
  await t.page.locator('#uiApply').click();
  assert.deepEqual(await bar(t), { name: 'Lavanta', note: 'Önizleniyor · altınla açılır', act: 'Onayla: 1.200 altın', disabled: false, armed: true });
  // Another card in between disarms: the next press on lavender arms again, it does not buy.
  await card(t, 'sand').click();
  await card(t, 'lavender').click();
  await t.page.locator('#uiApply').click();
  assert.equal(await ev(t, () => Wallet.st.gold), 1200);
  await t.page.locator('#uiApply').click();

  assert.deepEqual(await ev(t, () => [Wallet.st.gold, tro.unlocked['ui:lavender'], tro.equip.ui, Wallet.st.pend.length, Wallet.st.log.at(-1).why, Wallet.st.log.at(-1).gold]),
    [0, true, 'ui:lavender', 0, 'ui', -1200]);
  assert.equal(await store(t, 'zuvra.ui'), 'lavender');
  assert.deepEqual(await ev(t, () => window.__notes), ['Lavanta teması açıldı', 'Lavanta teması uygulandı']);
  assert.equal(await status(t, 'lavender'), '✓ Kullanılıyor');
  assert.deepEqual(await bar(t), { name: 'Lavanta', note: 'Şu an kullanılıyor', act: 'Kullanılıyor', disabled: true, armed: false });
  assert.equal(await ev(t, () => document.getElementById('uiGold').textContent), '0 altın');
  // The progression's own rules see the bought theme now.
  assert.deepEqual(await ev(t, () => [rewardOpen('ui:lavender'), owned('ui:lavender'), rewardOn('ui:lavender'), rewardOpen('ui:galaxy')]), [true, true, true, false]);
  await t.close();
});

test('one gold short: the purchase cannot start; leaving the shop ends the preview and repaints the settings row', async () => {
  const t = await start(browser);
  await openShop(t, 2499);
  await card(t, 'neon').click();
  assert.equal((await ui(t)).data, 'neon');
  assert.deepEqual(await bar(t), { name: 'Neon Gece', note: 'Önizleniyor · 2.500 altın gerekli', act: 'Satın al · 2.500', disabled: true, armed: false });
  await ev(t, () => { buyUITheme('neon'); });
  assert.equal(await ev(t, () => Wallet.st.gold), 2499);
  // An open theme is only previewed until applied.
  await card(t, 'dark').click();
  assert.deepEqual(await bar(t), { name: 'Karanlık', note: 'Önizleniyor — uygulamak için dokun', act: 'Uygula', disabled: false, armed: false });
  await t.page.locator('#uiBack').click();
  await tick(t, 300);
  assert.equal(await ev(t, () => curLayer()), 'settingsPanel');
  assert.deepEqual(await ui(t), { data: 'light', dark: false, bg: '#F8F6F0', meta: '#F8F6F0', cur: 'light' });
  assert.equal(await ev(t, () => document.getElementById('uiCur').textContent), 'Aydınlık');
  // The back action of the host goes through the same button.
  await t.page.locator('#uiSetBtn').click();
  await card(t, 'oled').click();
  assert.equal(await ev(t, () => window.zuvraBack()), true);
  assert.equal((await ui(t)).data, 'light');
  // The shop's interface card opens the themes; a theme item's picture is its miniature.
  await ev(t, () => resetNav('intro'));
  await t.page.locator('#shopBtn').click();
  await tick(t, 300);
  await t.page.locator('#shopPanel .shop-ui').click();
  await tick(t, 300);
  assert.equal(await ev(t, () => curLayer()), 'uiPanel');
  assert.match(await ev(t, () => itemIcon('ui:neon', 36)), /class="iico ui-ico".*<svg class="uithumb" viewBox="0 0 72 96"/);
  await t.close();
});

test('"Sistem" follows the device\'s light or dark mode while the page is open', async () => {
  const t = await start(browser);
  await t.page.emulateMedia({ colorScheme: 'dark' });
  await openShop(t, 0);
  await card(t, 'auto').click();
  assert.deepEqual(await ui(t), { data: 'dark', dark: true, bg: '#1B1C20', meta: '#1B1C20', cur: 'dark' });
  await t.page.locator('#uiApply').click();
  assert.equal(await store(t, 'zuvra.ui'), 'auto');
  assert.equal(await status(t, 'auto'), '✓ Kullanılıyor');
  await t.page.emulateMedia({ colorScheme: 'light' });
  await t.page.waitForFunction(() => document.documentElement.dataset.ui === 'light', null, { polling: 50, timeout: 5000 });
  assert.deepEqual(await ui(t), { data: 'light', dark: false, bg: '#F8F6F0', meta: '#F8F6F0', cur: 'light' });
  await t.page.emulateMedia({ colorScheme: 'dark' });
  await t.page.waitForFunction(() => document.documentElement.dataset.ui === 'dark', null, { polling: 50, timeout: 5000 });
  assert.equal((await ui(t)).data, 'dark');
  // Using a theme won as a reward goes through the real theme; taking it off chooses light.
  await ev(t, () => { tro.unlocked['ui:galaxy'] = true; useReward('ui:galaxy'); });
  assert.equal((await ui(t)).data, 'galaxy');
  await ev(t, () => useReward('ui:galaxy'));
  assert.deepEqual(await ev(t, () => [curUI.id, tro.equip.ui]), ['light', 'ui:light']);
  await t.close();
});

test('a first start of this version shows glass to a player who had light; the choice survives a reload', async () => {
  const storage = seed('tr');
  delete storage['zuvrad.glass41'];
  const t = await start(browser, { storage });
  assert.deepEqual(await ev(t, () => [curUI.id, document.documentElement.dataset.ui, localStorage.getItem('zuvrad.glass41'), localStorage.getItem('zuvra.ui')]),
    ['glass', 'glass', '1', 'glass']);
  assert.equal(await ev(t, () => bdGlass()), true, 'the board draws its glass look');
  await t.close();
});
