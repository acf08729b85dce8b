import { test } from 'node:test';
import assert from 'node:assert/strict';
import { progressPage, dictionary } from './helpers.mjs';

test('every text of the trophy and economy tables has its English', () => {
  const p = progressPage({ boot: false });
  const texts = p.json(`[
    ...REWARDS_FIXED.flatMap((r) => [r.name, r.desc]), 'Dolanga Ustası', 'Unvan',
    ...Object.values(RARITY).map((r) => r.name),
    ...Object.values(BOXES).flatMap((b) => [b.name, b.short]),
    ...Object.values(ECON_META).flatMap((m) => [m.name, m.desc]),
  ]`);
  const dict = dictionary();
  assert.deepEqual(texts.filter((s) => !Object.prototype.hasOwnProperty.call(dict, s)), []);
});

test('reward names: metadata, road rewards, titles, themes and palettes; gotText joins what was paid', () => {
  const p = progressPage({
    before: `progLooksAdd({
      uiThemes: () => [{ id: 'sand', name: 'Kum', price: 1200, rar: 'rare' }],
      palettes: () => [{ id: 'vivid', name: 'Canlı' }, { id: 'th_fruit', name: 'Meyve Bahçesi', theme: 'Yemek' }],
    })`,
  });
  const names = p.json("['badge_heart', 'ball_pearl', 'title_3', 'ui:sand', 'pal:vivid', 'pal:th_fruit', 'ui:none', 'nothing', ''].map(rewardName)");
  assert.deepEqual(names, ['Kalp rozeti', 'İnci küreler', 'Dolanga Ustası III', 'Kum arayüz teması', 'Canlı paleti', 'Meyve Bahçesi teması', '', '', '']);
  // A set part is named by its set, even when the id is a box item too.
  p.run("progLooksAdd({ isPart: (id) => id === 'ring_beads', partName: (id) => 'Pastane halkası' })");
  assert.equal(p.run("rewardName('ring_beads')"), 'Pastane halkası');
  assert.deepEqual(p.json(`[
    gotText({ id: 'badge_moon' }), gotText({ gold: 1200 }), gotText({ box: 'gold', boxes: 1 }), gotText({ box: 'silver', boxes: 3 }),
    gotText({ gold: 250, dupOf: 'ball_gem' }), gotText({ gold: 40, box: 'bronze', boxes: 2 }), gotText({}), gotText(null)]`), [
    'Ay rozeti', '+1.200 altın', 'Altın kutu', '3× Gümüş kutu', '+250 altın', '+40 altın · 2× Bronz kutu', '', '']);
  assert.deepEqual(p.json("[boxName('legend'), boxShort('silver'), boxName('tin'), rarityName('epic'), goldShow(1234567)]"),
    ['Efsanevi kutu', 'Gümüş', '', 'Epik', '1.234.567']);
});
