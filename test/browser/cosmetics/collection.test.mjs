// The collection screen in the real page: counters and texts, tabs and chips, paging of the parts,
// covers drawn lazily, the preview with its sources and use, "Yeni" cleared for a whole set, the
// reset, the back action, and stored ids that reach the screen only as text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { start, seed, ev, tick, store } from '../settings/kit.mjs';
import { ariaFaults, textContrast } from '../../lib/a11y.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const troWith = (ids, equip = {}) => JSON.stringify({ v: 1, total: 0, unlocked: Object.fromEntries(ids.map((i) => [i, true])), equip, settled: [], history: [], protected: [] });
const text = (t, sel) => t.page.locator(sel).first().textContent();
const count = (t, sel) => t.page.locator(sel).count();

async function openColl(t) {
  await ev(t, () => openColl());
  await tick(t, 300);
  assert.equal(await ev(t, () => curLayer()), 'collPanel');
}

test('one part of 2400: counters, ring at 2 %, "%0", the worn row, the reset, the note', async () => {
  const t = await start(browser, { storage: seed('tr', { 'zuvra.trophy': troWith(['ring_fruit'], { ring: 'ring_fruit' }), 'zuvra.palette': 'vivid' }) });
  const base = await ev(t, () => collCounts().have - 1);
  await openColl(t);
  const have = base + 1;
  assert.equal(await text(t, '#collCount'), `${have} / 2.400`);
  assert.equal(await text(t, '#collPct'), '%0');
  assert.equal(await text(t, '#collLine'), `${have}/2.400 parça · 0 set tamamlandı`);
  if (base === 0) {
    const dash = await ev(t, () => document.getElementById('collArc').getAttribute('stroke-dasharray'));
    assert.equal(Number(dash.split(' ')[0]).toFixed(1), (0.02 * 2 * Math.PI * 20).toFixed(1), 'at least 2 % of the ring');
  }
  assert.equal(await count(t, '#collUsed .coll-used-i'), 1);
  assert.equal(await ev(t, () => document.querySelector('#collUsed .coll-used-i').title), 'Meyve Bahçesi halkası');
  assert.equal(await ev(t, () => document.getElementById('collReset').disabled), false);
  await ev(t, () => { const show = note; window.__notes = []; window.note = (x) => { window.__notes.push(x); show(x); }; });
  await t.page.locator('#collReset').click();
  assert.deepEqual(await ev(t, () => [window.__notes, tro.equip.ring]), [['Varsayılan ZÜVRA görünümüne dönüldü'], 'off']);
  assert.equal(await text(t, '#collUsed'), 'Varsayılan ZÜVRA görünümü kullanılıyor');
  assert.equal(await ev(t, () => document.getElementById('collReset').disabled), true);
  assert.match(await text(t, '.coll-note'), /^Parçalar kutulardan, Kupa Yolu'ndan/);
  await t.close();
});

test('in English: "0%", the part and set counts, one set complete, "More (2,310)"', async () => {
  const t = await start(browser, { lang: 'en', storage: seed('en', { 'zuvra.trophy': troWith(['ring_fruit']) }) });
  await openColl(t);
  const have = await ev(t, () => collCounts().have);
  assert.equal(await text(t, '#collPct'), '0%');
  assert.equal(await text(t, '#collLine'), `${have}/2,400 parts · 0 sets complete`);
  // Every part of one set: one set complete.
  const more = await ev(t, () => { for (const id of setParts(SETS[0])) tro.unlocked[id] = true; renderColl(); return collCounts().have; });
  assert.equal(await text(t, '#collLine'), `${more}/2,400 parts · 1 set complete`);
  await t.page.locator('#collTabs [data-tab="parts"]').click();
  assert.equal(await text(t, '#collMore'), 'More (2,310)');
  await t.close();
});

test('tabs, chips and paging: 90 tiles then 90 more, the owned switch, the categories, the theme cards', async () => {
  const t = await start(browser, { storage: seed('tr', { 'zuvra.trophy': troWith(['bg_fruit']) }) });
  await openColl(t);
  const sets = await count(t, '#collList .coll-set');
  assert.equal(sets, 300, 'the sets list is not paged');
  // Covers come as their cards come near the view, once each.
  const drawn = await count(t, '#collList .coll-cov img');
  assert.ok(drawn > 0 && drawn < 60, `covers near the view only: ${drawn}`);
  await ev(t, () => { const p = document.getElementById('collPanel'); p.scrollTop = p.scrollHeight; });
  await t.page.waitForFunction(() => document.querySelector('#collList .coll-set:last-child .coll-cov img'), null, { polling: 50, timeout: 5000 });
  assert.equal(await ev(t, () => [...document.querySelectorAll('#collList .coll-cov')].every((c) => c.querySelectorAll('img').length <= 1)), true);

  await t.page.locator('#collCats [data-chip="Sinema"]').click();
  const cats = await ev(t, () => [...document.querySelectorAll('#collList .coll-set')].map((b) => SET_BY_ID.get(b.dataset.set).cat));
  assert.ok(cats.length > 0 && cats.every((c) => c === 'Sinema'));
  await t.page.locator('#collOwned').click();
  assert.equal(await text(t, '#collList .empty'), 'Bu kategoride henüz parçan yok.');
  await t.page.locator('#collOwned').click();

  await t.page.locator('#collTabs [data-tab="parts"]').click();
  assert.equal(await count(t, '#collList .coll-part'), 90);
  assert.equal(await ev(t, () => document.getElementById('collCats').firstChild.dataset.chip), 'all');
  const have = await ev(t, () => collCounts().have);
  // The count left is grouped as every number of the page is: "2.310", not the bare "2310".
  assert.equal(await text(t, '#collMore'), 'Daha fazla (2.310)');
  assert.equal(await ev(t, () => document.querySelector('#collList .coll-part').dataset.part), have === 1 ? 'bg_fruit' : await ev(t, () => collPartList({})[0]));
  await t.page.locator('#collMore').click();
  assert.equal(await count(t, '#collList .coll-part'), 180);
  assert.equal(await text(t, '#collMore'), 'Daha fazla (2.220)');
  await t.page.locator('#collCats [data-chip="ring"]').click();
  assert.equal(await count(t, '#collList .coll-part'), 90, 'a filter starts at 90 again');
  assert.ok(await ev(t, () => [...document.querySelectorAll('#collList .coll-part')].every((b) => b.dataset.part.startsWith('ring_'))));
  assert.equal(await count(t, '#collList .coll-part.locked .coll-lock'), 90);
  await t.page.locator('#collOwned').click();
  assert.equal(await text(t, '#collList .empty'), 'Henüz bu türde parçan yok. Kutulardan ve Kupa Yolundan kazanabilirsin.');

  await t.page.locator('#collTabs [data-tab="ui"]').click();
  assert.equal(await ev(t, () => document.getElementById('collBar').hidden), true);
  assert.equal(await count(t, '#collList .ui-card'), 16);
  await t.page.locator('#collList .ui-card[data-id="oled"]').click();
  assert.deepEqual(await ev(t, () => [curLayer(), document.documentElement.dataset.ui, document.getElementById('uiSelName').textContent]), ['uiPanel', 'oled', 'Gece Siyahı']);
  await t.page.locator('#uiBack').click();
  assert.deepEqual(await ev(t, () => [curLayer(), document.documentElement.dataset.ui]), ['collPanel', 'light']);
  await t.close();
});

test('the preview: "Yeni" cleared for the whole set, sources, listening, use, the back action closes it first', async () => {
  const owned = ['bg_fruit', 'ring_fruit', 'sfx_fruit'];
  const t = await start(browser, { storage: seed('tr', { 'zuvra.trophy': troWith(owned), 'zuvra.collKnown': '[]' }) });
  await openColl(t);
  assert.deepEqual(await ev(t, () => collNewIds()), owned);
  assert.equal(await count(t, '#collList .coll-set[data-set="fruit"] .coll-new'), 1);
  await t.page.locator('#collList .coll-set[data-set="fruit"]').click();
  assert.equal(await ev(t, () => !document.getElementById('collPrev').hidden), true);
  assert.deepEqual(await ev(t, () => collNewIds()), [], 'all eight parts are seen, not only the shown ones');
  assert.equal(await text(t, '#cpTitle'), 'Meyve Bahçesi');
  assert.match(await text(t, '#cpMeta'), /^Yemek seti · 8 parça /);
  assert.equal(await text(t, '#cpSrc'), '3/8 parça sende');
  assert.equal(await text(t, '#cpHint'), 'Setin bütün parçaları birlikte.');
  assert.equal(await count(t, '#cpParts .cp-part'), 8);
  assert.deepEqual(await ev(t, () => [document.getElementById('cpListen').hidden, document.getElementById('cpUse').textContent]), [false, 'Seti uygula']);
  // The animation draws frames while open.
  const h1 = await ev(t, () => document.getElementById('cpCanvas').toDataURL().length);
  assert.ok(h1 > 2000, 'the miniature is drawn');

  await ev(t, () => { window.__packs = []; const f = ZuvraAudio.setPack; ZuvraAudio.setPack = (p) => { window.__packs.push(p ? p.perc : null); return f(p); }; });
  await t.page.locator('#cpListen').click();
  await tick(t, 2300);
  assert.deepEqual(await ev(t, () => window.__packs), [await ev(t, () => SET_BY_ID.get('fruit').sfx.perc), null], 'the set\'s pack, then the worn one again');

  // A locked part of the set: its source.
  await t.page.locator('#cpParts .cp-part[data-part="pop_fruit"]').click();
  assert.equal(await text(t, '#cpTitle'), 'Meyve Bahçesi eşleşme efekti');
  const src = await ev(t, () => collSource('pop_fruit'));
  assert.match(src, /^Kutudan çıkabilir: .+/);
  assert.equal(await text(t, '#cpSrc'), src);
  assert.equal(await ev(t, () => document.getElementById('cpUse').hidden), true);
  assert.equal(await ev(t, () => window.zuvraBack()), true);
  assert.deepEqual(await ev(t, () => [document.getElementById('collPrev').hidden, curLayer()]), [true, 'collPanel'], 'back closes the preview first');

  await t.page.locator('#collList .coll-set[data-set="fruit"]').click();
  await t.page.locator('#cpParts .cp-part[data-part="ring_fruit"]').click();
  assert.equal(await text(t, '#cpSrc'), 'Sende var');
  await t.page.locator('#cpUse').click();
  assert.deepEqual(await ev(t, () => [tro.equip.ring, document.getElementById('collPrev').hidden]), ['ring_fruit', true]);
  await t.page.locator('#collList .coll-set[data-set="fruit"]').click();
  await ev(t, () => { const show = note; window.__notes = []; window.note = (x) => { window.__notes.push(x); show(x); }; });
  await t.page.locator('#cpUse').click();
  assert.deepEqual(await ev(t, () => window.__notes), ['Meyve Bahçesi uygulandı (3 parça)']);
  assert.equal(await ev(t, () => tro.equip.bg), 'bg_fruit');
  // A tap outside the card closes.
  await t.page.locator('#collList .coll-part, #collList .coll-set').first().click();
  await t.page.mouse.click(8, 8);
  assert.equal(await ev(t, () => document.getElementById('collPrev').hidden), true);
  await t.close();
});

test('stored lists and names reach the screen only as text; unknown ids are dropped', async () => {
  const bad = '<img src=x onerror="window.__pwned=1">';
  const t = await start(browser, { storage: seed('tr', {
    'zuvra.trophy': troWith(['bg_fruit']),
    'zuvra.collKnown': JSON.stringify([bad]),
    'zuvra.collNew': JSON.stringify([bad, 'bg_fruit', 'ui:neon']),
  }) });
  await openColl(t);
  await t.page.locator('#collTabs [data-tab="parts"]').click();
  assert.equal(await count(t, '#collList .coll-new'), 1);
  assert.deepEqual(await ev(t, () => [document.querySelectorAll('#collPanel img:not(.setcov)').length, window.__pwned]), [0, undefined]);
  assert.equal(await ev(t, () => openCollPrev(window.__bad)), false, 'an id that is no part opens nothing');
  // The settings look rows open the parts of their kind.
  await ev(t, () => { back(); openSettings(); });
  await tick(t, 300);
  await t.page.locator('#settingsPanel [data-kind="ring"]').click();
  assert.deepEqual(await ev(t, () => [curLayer(), COLL.tab, COLL.kind]), ['collPanel', 'parts', 'ring']);
  assert.equal(await store(t, 'zuvra.collNew') !== null, true);
  await t.close();
});

test('every rarity tag reads at 4.5:1 or more on its card, list tile and preview, in every interface theme', async () => {
  // Reduced motion: a card still popping in has no plain backdrop to measure against.
  const t = await start(browser, { reducedMotion: 'reduce' });
  const themes = await ev(t, () => UI_THEMES.map((x) => x.id));
  const RARITIES = ['common', 'rare', 'epic', 'legend'];
  // [place, how to show it, the tag]
  const PLACES = [
    ['set card', () => {}, '#collList .coll-set .coll-rar'],
    ['part tile', () => { document.querySelector('#collTabs [data-tab="parts"]').click(); }, '#collList .coll-part .coll-pmeta'],
    ['preview', () => { document.querySelector('#collTabs [data-tab="sets"]').click(); document.querySelector('#collList .coll-set').click(); }, '#cpMeta .coll-rar'],
  ];
  const low = [];
  for (const id of themes) {
    await ev(t, (x) => { adminAll = true; setUITheme(x); adminAll = false; resetNav('intro'); openColl(); }, id);
    await tick(t, 300);
    for (const [place, show, sel] of PLACES) {
      await ev(t, show);
      await tick(t, 300);
      for (const r of RARITIES) {
        await ev(t, ([s, r]) => { const el = document.querySelector(s); el.className = el.className.replace(/\br-\w+/, `r-${r}`); }, [sel, r]);
        const c = await textContrast(t.page, sel);
        if (!(c.ratio >= 4.5)) low.push(`${id} ${place} ${r}: ${c.ratio === null ? 'no plain backdrop' : c.ratio.toFixed(2)} (${c.color} on ${c.backgrounds.join(', ')})`);
      }
    }
    await ev(t, () => closeCollPrev());
  }
  assert.equal(low.join('\n'), '', 'rarity tags below 4.5:1');
  await t.close();
});

test('the tabs are a tablist: one selected tab in the tab order, the arrows, Home and End switch, the list is its panel', async () => {
  const t = await start(browser, { lang: 'en' });
  await openColl(t);
  assert.deepEqual(await ariaFaults(t.page), []);
  const tabs = t.page.getByRole('tablist', { name: 'Collection' }).getByRole('tab');
  assert.deepEqual(await tabs.allTextContents(), ['Sets', 'Parts', 'Interface']);
  const state = () => ev(t, () => ({
    tab: COLL.tab,
    selected: [...document.querySelectorAll('#collTabs [role="tab"]')].map((b) => b.getAttribute('aria-selected') === 'true' ? 1 : 0).join(''),
    stops: [...document.querySelectorAll('#collTabs [role="tab"]')].map((b) => b.tabIndex).join(','),
    focus: document.activeElement.dataset.tab || '',
    panel: document.getElementById(document.getElementById('collList').getAttribute('aria-labelledby')).textContent,
  }));
  assert.deepEqual(await state(), { tab: 'sets', selected: '100', stops: '0,-1,-1', focus: '', panel: 'Sets' });
  await t.page.locator('#collTabs [data-tab="sets"]').focus();
  for (const [key, want] of [['ArrowRight', 'parts'], ['ArrowRight', 'ui'], ['ArrowRight', 'sets'], ['ArrowLeft', 'ui'], ['Home', 'sets'], ['End', 'ui']]) {
    await t.page.keyboard.press(key);
    const s = await state();
    assert.deepEqual([s.tab, s.focus], [want, want], key);
  }
  assert.deepEqual(await state(), { tab: 'ui', selected: '001', stops: '-1,-1,0', focus: 'ui', panel: 'Interface' });
  assert.equal(await count(t, '#collList .ui-card'), 16);
  assert.deepEqual(await ariaFaults(t.page), []);
  await t.close();
});
