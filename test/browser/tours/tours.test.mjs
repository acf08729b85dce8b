// Guided tours: once per screen, ended by the last step, "Geç" or the back action; the test hook.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { start, seed, ev, tick, store, text, shown, click, reload } from '../settings/kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const tour = (t) => ev(t, () => ({ i: tourI, screen: tourScreen, n: tourSteps.length, shown: !document.getElementById('mtour').hidden, title: document.getElementById('mtTitle').textContent }));

test('the menu tour starts once after the splash and ends by its last step', async () => {
  const storage = seed('tr');
  delete storage['zuvrad.menuTour'];
  const t = await start(browser, { storage, test: null });
  await tick(t, 600);
  const first = await tour(t);
  assert.equal(first.screen, 'intro');
  assert.equal(first.i, 0);
  assert.equal(first.shown, true);
  assert.equal(first.title, 'Oyna');
  const expected = await ev(t, () => TOUR.filter((s) => !!tourTarget(s, 'intro')).map((s) => s.title));
  assert.equal(first.n, expected.length);
  assert.equal(await text(t, 'mtStep'), `1 / ${first.n}`);
  const titles = [];
  for (let k = 0; k < first.n; k++) {
    titles.push(await text(t, 'mtTitle'));
    assert.equal(await text(t, 'mtNext'), k === first.n - 1 ? 'Başla' : 'İleri');
    await click(t, '#mtNext');
  }
  assert.deepEqual(titles, expected);
  assert.equal((await tour(t)).i, -1);
  assert.equal(await shown(t, 'mtour'), false);
  assert.equal(await store(t, 'zuvrad.menuTour'), '1');
  await reload(t);
  await tick(t, 800);
  assert.equal((await tour(t)).i, -1, 'seen once, never again');
  await t.close();
});

test('a screen tour starts 420 ms after its screen opens, once; leaving sooner starts none', async () => {
  const t = await start(browser, { test: null });
  await ev(t, () => openSettings());
  await tick(t, 200);
  await ev(t, () => back());
  await tick(t, 600);
  assert.equal((await tour(t)).i, -1, 'left within 420 ms');
  assert.equal(await store(t, 'zuvrad.tour.settingsPanel'), null);
  await ev(t, () => openSettings());
  await tick(t, 500);
  const s = await tour(t);
  assert.deepEqual([s.screen, s.i, s.title], ['settingsPanel', 0, 'Bölümler']);
  const rendered = await ev(t, () => SCREEN_TOURS.settingsPanel.filter((x) => !!tourTarget(x, 'settingsPanel')).length);
  assert.equal(s.n, rendered, 'steps whose targets are not rendered are left out');
  assert.equal(await text(t, 'mtText'), 'Ayarlar bölümlere ayrıldı. Üstteki çubuktan istediğin bölüme atlayabilirsin.');
  // The highlight covers the target with 6 px to spare and the card sits below it.
  const box = await ev(t, () => {
    const h = document.getElementById('mtHole').getBoundingClientRect();
    const el = document.getElementById('setNav').getBoundingClientRect();
    const c = document.getElementById('mtCard').getBoundingClientRect();
    return { dl: el.left - h.left, dt: el.top - h.top, cardGap: c.top - h.bottom };
  });
  assert.equal(box.dl, 6);
  assert.ok(box.dt >= 0 && box.dt <= 6, `top ${box.dt}`);
  assert.equal(Math.round(box.cardGap), 18);
  for (let k = 0; k < s.n - 1; k++) await click(t, '#mtNext');
  assert.equal(await text(t, 'mtNext'), 'Tamam', 'the last step of a screen tour');
  await click(t, '#mtNext');
  assert.equal(await store(t, 'zuvrad.tour.settingsPanel'), '1');
  await ev(t, () => { back(); openSettings(); });
  await tick(t, 600);
  assert.equal((await tour(t)).i, -1, 'not again');
  await t.close();
});

test('"Geç" and the back action end a tour at once and mark it seen', async () => {
  const t = await start(browser, { test: null });
  await ev(t, () => openFeedback());
  await tick(t, 500);
  assert.deepEqual([(await tour(t)).screen, (await tour(t)).n], ['feedbackPanel', 3]);
  await click(t, '#mtSkip');
  assert.equal((await tour(t)).i, -1);
  assert.equal(await store(t, 'zuvrad.tour.feedbackPanel'), '1');
  assert.equal(await ev(t, () => curLayer()), 'feedbackPanel', 'the screen stays');
  await ev(t, () => openShare());
  await tick(t, 500);
  assert.equal((await tour(t)).screen, 'sharePanel');
  assert.equal(await ev(t, () => window.zuvraBack()), true);
  assert.equal((await tour(t)).i, -1);
  assert.equal(await ev(t, () => curLayer()), 'sharePanel', 'the back action only ended the tour');
  assert.equal(await store(t, 'zuvrad.tour.sharePanel'), '1');
  await t.close();
});

test('a tour whose targets are all hidden is marked seen without showing; only the rendered block of a screen counts', async () => {
  const t = await start(browser, { test: null });
  await ev(t, () => { ['fbKind', 'fbText', 'fbSend'].forEach((id) => { document.getElementById(id).hidden = true; }); openFeedback(); });
  await tick(t, 500);
  assert.equal(await shown(t, 'mtour'), false);
  assert.equal(await store(t, 'zuvrad.tour.feedbackPanel'), '1');
  // Friends: a signed-in and a signed-out block, only one of them rendered.
  await ev(t, () => {
    document.getElementById('frIn').hidden = false;
    document.getElementById('frOut').hidden = true;
    go('frPanel');
  });
  await tick(t, 500);
  const f = await tour(t);
  assert.deepEqual([f.screen, f.n, await text(t, 'mtText')], ['frPanel', 1, 'Arkadaş kodunla arkadaş ekle, isteklerini yönet ve arkadaşlarının skorlarını gör.']);
  await t.close();
});

test('the test hook keeps tours away until t.tour is "1"; "Tanıtımlar" shows them all again', async () => {
  const t = await start(browser, { test: { noTour: true } });
  await ev(t, () => openSettings());
  await tick(t, 600);
  assert.equal((await tour(t)).i, -1);
  assert.equal(await ev(t, () => tourSeen('settingsPanel')), true);
  await ev(t, () => { localStorage.setItem('t.tour', '1'); back(); openSettings(); });
  await tick(t, 600);
  assert.equal((await tour(t)).screen, 'settingsPanel');
  await click(t, '#mtSkip');
  await ev(t, () => localStorage.setItem('zuvrad.tour.shopPanel', '1'));
  await click(t, '#tourBtn');
  assert.equal(await store(t, 'zuvrad.menuTour'), null);
  assert.equal(await store(t, 'zuvrad.tour.settingsPanel'), null);
  assert.equal(await store(t, 'zuvrad.tour.shopPanel'), null, 'every screen\'s flag is removed');
  assert.equal(await ev(t, () => curLayer()), 'intro');
  await tick(t, 300);
  const m = await tour(t);
  assert.deepEqual([m.screen, m.i, m.title], ['intro', 0, 'Oyna']);
  await t.close();
});

test('tours in English', async () => {
  const t = await start(browser, { lang: 'en', test: null });
  await ev(t, () => openFeedback());
  await tick(t, 500);
  assert.deepEqual([await text(t, 'mtTitle'), await text(t, 'mtText'), await text(t, 'mtNext'), await text(t, 'mtSkip')],
    ['Kind', 'A bug, an idea or something else? Pick the kind first.', 'Next', 'Skip']);
  await t.close();
});
