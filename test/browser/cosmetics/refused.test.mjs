// When the device keeps nothing (storage full to its quota, or refusing every write), the ball
// designer and the screens that put a look on say so where the player pressed, keep nothing
// half-way, and show what the device holds; once it takes writes again the same press lands.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { REFUSALS } from '../../lib/full-storage.mjs';
import { start, seed, ev, tick } from '../settings/kit.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

const pal = (id, name, c0) => ({ id, name, colors: [c0, '#FF6B5E', '#FFC73A', '#2FCB9A', '#9670F5', '#FF8CC6'] });
const BALLS = { v: 1, mode: 'custom', id: 'a', marks: 'on', pals: [pal('a', 'Bir', '#101010'), pal('b', 'İki', '#3D9BF0')] };
const line = (t, id) => ev(t, (i) => { const e = document.getElementById(i); return e.hidden ? null : e.textContent; }, id);
const toastsFrom = (t) => ev(t, () => { window.__said = []; const show = note; window.note = (x, ms) => { window.__said.push(x); show(x, ms); }; });
const said = (t) => ev(t, () => window.__said.slice());

test('the ball designer: save, apply and delete say on the screen that nothing was kept, and land once the device takes them', async () => {
  for (const [how, refuse, allow] of REFUSALS) {
    const t = await start(browser, { storage: seed('tr', { 'zuvra.balls': JSON.stringify(BALLS) }) });
    await ev(t, () => openSettings());
    await tick(t, 300);
    await t.page.locator('#ballBtn').click();
    await tick(t, 300);
    await toastsFrom(t);
    const held = await ev(t, () => localStorage.getItem('zuvra.balls'));
    const colours = await ev(t, () => COLORS.slice());
    // A ready-made set, edited: saving makes a new palette, applying makes it the setting.
    await t.page.locator('#ballPresets [data-preset="cvd"]').click();
    await t.page.locator('#ballSwatches [data-c="#FAFAFA"]').click();
    await refuse(t.page);
    const cases = [
      ['#ballSave', 'Palet kaydedilemedi: bu cihaz kaydı kabul etmedi. Renklerin bu ekranda duruyor.'],
      ['#ballApply', 'Top renkleri uygulanamadı: bu cihaz kaydı kabul etmedi. Oyundaki renkler olduğu gibi kaldı.'],
    ];
    for (const [button, msg] of cases) {
      await t.page.locator(button).click();
      await tick(t, 100);
      assert.equal(await line(t, 'ballMsg'), msg, `${how} ${button}`);
      assert.deepEqual(await ev(t, () => [localStorage.getItem('zuvra.balls') === JSON.stringify(BALLS), BALLS.pals.length, BALLS.id, document.getElementById('ballLabel').textContent]),
        [true, 2, 'a', 'Kişisel renkler (kaydedilmedi)'], `${how} ${button}: the setting as stored, the colours still on screen`);
      assert.deepEqual(await ev(t, () => COLORS.slice()), colours, `${how} ${button}: the colours in play stay`);
    }
    assert.equal(await ev(t, () => localStorage.getItem('zuvra.balls')), held);
    assert.ok(!(await said(t)).some((x) => /Palet kaydedildi|Top renkleri uygulandı/.test(x)), `${how}: no word of saving`);
    if (how.startsWith('full')) await t.page.screenshot({ path: join(DIR, 'designer-refused.png') });
    // An edit clears the word; once the device takes writes the same apply lands.
    await t.page.locator('#ballSwatches [data-c="#1E1E1E"]').click();
    assert.equal(await line(t, 'ballMsg'), null);
    await allow(t.page);
    await t.page.locator('#ballApply').click();
    await tick(t, 100);
    assert.equal(await line(t, 'ballMsg'), null, how);
    assert.deepEqual((await said(t)).at(-1), 'Top renkleri uygulandı', how);
    const s = await ev(t, () => JSON.parse(localStorage.getItem('zuvra.balls')));
    assert.deepEqual([s.pals.length, s.mode, s.id === s.pals[2].id, s.pals[2].colors[0]], [3, 'custom', true, '#1E1E1E'], how);
    // Deleting the palette in force, two presses. A full storage takes a record that shrinks.
    await refuse(t.page);
    const gone = s.pals[2].id;
    await t.page.locator(`#ballMine [data-del="${gone}"]`).click();
    await t.page.locator(`#ballMine [data-del="${gone}"]`).click();
    const kept = await ev(t, () => JSON.parse(localStorage.getItem('zuvra.balls')));
    assert.deepEqual(await ev(t, () => BALLS), kept, how);
    if (kept.pals.length === 3) {
      assert.equal(await line(t, 'ballMsg'), 'Palet silinemedi: bu cihaz kaydı kabul etmedi.', how);
      assert.deepEqual(await ev(t, () => [BALLS.id, COLORS[0]]), [gone, '#1E1E1E'], `${how}: the palette in force stays`);
    } else {
      assert.deepEqual([await line(t, 'ballMsg'), kept.pals.length, kept.mode], [null, 2, 'theme'], how);
    }
    // The settings' two shortcuts: the switch shows what is kept, and neither claims it applied.
    await t.page.locator('#ballBack').click();
    await tick(t, 300);
    await refuse(t.page);
    const setting = () => ev(t, () => ({
      stored: JSON.parse(localStorage.getItem('zuvra.balls')), live: JSON.parse(JSON.stringify(BALLS)),
      marks: document.getElementById('marksTog').getAttribute('aria-pressed'),
    }));
    for (const [button, done] of [['#marksTog', null], ['#cvdBtn', 'Renk körü dostu renkler uygulandı']]) {
      const was = await setting();
      const n = (await said(t)).length;
      await t.page.locator(button).click();
      await tick(t, 50);
      const now = await setting();
      const words = (await said(t)).slice(n);
      assert.deepEqual(now.live, now.stored, `${how} ${button}: what is in force is what is stored`);
      assert.equal(now.marks, now.live.marks === 'off' ? 'false' : 'true', `${how} ${button}`);
      // A full storage takes a record that does not grow.
      if (JSON.stringify(now.stored) === JSON.stringify(was.stored)) {
        assert.deepEqual(words, ['Top renkleri uygulanamadı: bu cihaz kaydı kabul etmedi. Oyundaki renkler olduğu gibi kaldı.'], `${how} ${button}`);
      } else {
        assert.deepEqual([how.startsWith('full'), words], [true, done ? [done] : []], `${how} ${button}`);
      }
    }
    await t.close();
  }
});

test('putting a look on: a part, a set, the default look and an interface theme say so when the device keeps nothing', async () => {
  for (const [how, refuse, allow] of REFUSALS) {
    const tro = { v: 1, total: 0, unlocked: { ring_fruit: true, 'ui:lavender': true }, equip: {}, settled: [], history: [], protected: [] };
    const t = await start(browser, { storage: seed('tr', { 'zuvra.trophy': JSON.stringify(tro) }) });
    // Two parts of the first set are the player's (a whole one would open its completion card),
    // and its background is worn.
    const set = await ev(t, () => {
      const parts = setParts(SETS[0]).filter((id) => ['bg', 'aura'].includes(partKind(id)));
      troUnlock(parts);
      troWear({ bg: parts.find((id) => partKind(id) === 'bg') });
      return SETS[0].id;
    });
    await toastsFrom(t);
    const worn = () => ev(t, () => ({ stored: JSON.parse(localStorage.getItem('zuvra.trophy')).equip, live: { ...tro.equip }, ui: [localStorage.getItem('zuvra.ui'), document.documentElement.dataset.ui] }));
    const held = await worn();
    assert.deepEqual(held.stored, held.live);
    await ev(t, () => openColl());
    await tick(t, 300);
    await refuse(t.page);

    // A part from its preview: the preview stays open and says so.
    await ev(t, () => openCollPrev('ring_fruit'));
    await tick(t, 300);
    // Filled again before each press: looking at a part takes its new mark off, which frees room.
    await refuse(t.page);
    await t.page.locator('#cpUse').click();
    await tick(t, 100);
    assert.equal(await line(t, 'cpMsg'), 'Kullanılamadı: bu cihaz kaydı kabul etmedi. Görünümün olduğu gibi kaldı.', how);
    assert.deepEqual([await ev(t, () => isShown('collPrev')), await worn()], [true, held], `${how}: part`);
    if (how.startsWith('full')) await t.page.screenshot({ path: join(DIR, 'look-refused.png') });
    await t.page.locator('#collPrevClose').click();
    // A whole set.
    await ev(t, (id) => openCollPrev(null, id), set);
    await tick(t, 300);
    assert.equal(await line(t, 'cpMsg'), null, 'a new preview starts without the word');
    await refuse(t.page);
    await t.page.locator('#cpUse').click();
    await tick(t, 100);
    assert.equal(await line(t, 'cpMsg'), 'Set uygulanamadı: bu cihaz kaydı kabul etmedi. Görünümün olduğu gibi kaldı.', how);
    assert.deepEqual(await worn(), held, `${how}: set`);
    await t.page.locator('#collPrevClose').click();
    // The default look.
    await refuse(t.page);
    await t.page.locator('#collReset').click();
    await tick(t, 100);
    assert.equal(await line(t, 'collMsg'), 'Varsayılana dönülemedi: bu cihaz kaydı kabul etmedi. Görünümün olduğu gibi kaldı.', how);
    assert.deepEqual(await worn(), held, `${how}: reset`);
    // An owned interface theme from the theme shop: the selection stays previewed, the bar says so.
    await ev(t, () => openUIThemes('lavender'));
    await tick(t, 300);
    await refuse(t.page);
    await t.page.locator('#uiApply').click();
    await tick(t, 100);
    assert.equal(await line(t, 'uiSelNote'), 'Tema uygulanamadı: bu cihaz kaydı kabul etmedi. Arayüzün olduğu gibi kaldı.', how);
    assert.deepEqual([(await worn()).stored, (await worn()).live, await ev(t, () => uiChosen())], [held.stored, held.live, held.ui[0]], `${how}: theme`);
    assert.ok(!(await said(t)).some((x) => /uygulandı|dönüldü/.test(x)), `${how}: no word of wearing`);

    // The device takes writes again: the same presses land.
    await allow(t.page);
    await t.page.locator('#uiApply').click();
    await tick(t, 100);
    assert.deepEqual([await ev(t, () => JSON.parse(localStorage.getItem('zuvra.trophy')).equip.ui), await ev(t, () => localStorage.getItem('zuvra.ui'))], ['ui:lavender', 'lavender'], how);
    await t.page.locator('#uiBack').click();
    await tick(t, 300);
    await ev(t, () => openCollPrev('ring_fruit'));
    await tick(t, 300);
    await t.page.locator('#cpUse').click();
    await tick(t, 100);
    assert.equal(await ev(t, () => [isShown('collPrev'), JSON.parse(localStorage.getItem('zuvra.trophy')).equip.ring].join()), 'false,ring_fruit', how);
    await t.close();
  }
});

test('putting a look on from the shop\'s inventory, a box\'s reveal and the achievements\' palettes says so when the device keeps nothing', async () => {
  const REFUSED = 'Kullanılamadı: bu cihaz kaydı kabul etmedi. Görünümün olduğu gibi kaldı.';
  for (const [how, refuse] of REFUSALS) {
    const tro = { v: 1, total: 0, unlocked: { ring_beads: true }, equip: {}, settled: [], history: [], protected: [] };
    const wallet = { v: 2, gold: 0, boxes: [{ id: 'b1', type: 'bronze', src: 'test', t: 1 }], opened: [], seen: {} };
    const t = await start(browser, { storage: seed('tr', { 'zuvra.trophy': JSON.stringify(tro), 'zuvra.wallet': JSON.stringify(wallet), 'zuvra.palette': 'vivid' }) });
    await toastsFrom(t);
    // What the device holds and what is worn: the same after a refused press.
    const worn = () => ev(t, () => ({
      equip: JSON.parse(localStorage.getItem('zuvra.trophy')).equip, live: { ...tro.equip },
      palette: [localStorage.getItem('zuvra.palette'), palId],
    }));
    // Either the device took it (a full storage takes a record that shrinks), or the player is told.
    const told = async (what, before, msg) => {
      const now = await worn();
      assert.deepEqual(now.live, now.equip, `${how} ${what}: what is worn is what is stored`);
      assert.equal(now.palette[0], now.palette[1], `${how} ${what}`);
      if (JSON.stringify(now) === JSON.stringify(before)) assert.equal(await msg(), REFUSED, `${how} ${what}`);
      else assert.ok(how.startsWith('full'), `${how} ${what}: kept`);
    };

    // A box opened while the device takes writes; its look put on once it does not.
    await ev(t, () => openBoxDetail('bronze'));
    await tick(t, 300);
    await t.page.locator('#bdOpen').click();
    await tick(t, 1500);
    let before = await worn();
    await refuse(t.page);
    await t.page.locator('.bd-use').click();
    await tick(t, 50);
    await told('box', before, () => line(t, 'bdMsg'));

    // The shop's inventory.
    await ev(t, () => { resetNav('intro'); openShop(); });
    await tick(t, 300);
    before = await worn();
    await refuse(t.page);
    await t.page.locator('#shopColl button[data-use="ring_beads"]').click();
    await tick(t, 50);
    await told('inventory', before, async () => (await said(t)).at(-1));
    assert.equal(await ev(t, () => document.querySelector('#shopColl button[data-use="ring_beads"]').textContent), rewardOnText(before.live.ring === 'ring_beads'), how);

    // A palette of the achievements screen.
    await ev(t, () => { resetNav('intro'); openAch(); });
    await tick(t, 300);
    before = await worn();
    await refuse(t.page);
    await t.page.locator('#achPanel [data-pal="pastel"]').click();
    await tick(t, 50);
    await told('palette', before, async () => (await said(t)).at(-1));
    await t.close();
  }
});

function rewardOnText(on) {
  return on ? 'Kullanılıyor' : 'Kullan';
}
