// Start-up: the menu opens behind the splash, the hosts hear that the page is ready, and the
// splash leaves on time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { testPage } from '../../lib/page-vm.mjs';
import { seed, TEST } from './seed.mjs';
import { setsPage } from '../../page/cosmetics/sets-kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const T0 = Date.UTC(2026, 11, 15, 9, 0, 0);

// The page on a paused fake clock, so every timer fires only when the test moves time on.
async function start(opts = {}) {
  const t = await openPage(browser, { storage: seed('tr'), test: TEST, clock: { time: T0 }, goto: false, ...opts });
  // Well after the install, however slow the machine: no page timer exists yet.
  await t.page.clock.pauseAt(T0 + 60000);
  await t.load();
  return t;
}

const splashState = (t) => t.page.evaluate(() => {
  const s = document.getElementById('splash');
  return s ? s.className.split(/\s+/).filter(Boolean).sort().join(' ') || 'on' : 'gone';
});

test('in the desktop shell desk_ready goes once, with the version, 30 ms after start', async () => {
  const t = await start({ desk: true });
  assert.deepEqual(await t.deskCalls(), []);
  await t.page.clock.runFor(29);
  assert.deepEqual(await t.deskCalls(), []);
  await t.page.clock.runFor(1);
  assert.deepEqual(await t.deskCalls(), [{ cmd: 'desk_ready', args: { v: '4.1.0' } }]);
  await t.page.clock.runFor(5000);
  assert.deepEqual((await t.deskCalls()).filter((c) => c.cmd === 'desk_ready').length, 1);
  // The menu is up, with an empty history, and the board stands behind it.
  assert.deepEqual(await t.page.evaluate(() => ({
    cur: curLayer(), stack: navStack.length, cls: document.documentElement.classList.contains('desk'),
    st: typeof state === 'undefined' ? 'intro' : state,
  })), { cur: 'intro', stack: 0, cls: true, st: 'intro' });
  await t.close();
});

// Start-up reads the board's size once, after the round, the looks and the menu are in place, and
// has the board drawn behind the menu before any frame runs (the clock is paused).
test('start-up reads the board size once and leaves the board drawn behind the menu before any frame', async (ctx) => {
  const probe = await start();
  const saved = await probe.page.evaluate(() => {
    newGame('normal');
    for (let r = 0; r < 3; r++) for (let i = 0; i < G.n; i++) if (G.rings[r].slots[i] === -1) { place(r, i); saveMatch(); return localStorage.getItem('zuvra.match'); }
    return null;
  });
  await probe.close();
  const countReads = () => {
    window.__stageReads = 0;
    const box = Element.prototype.getBoundingClientRect;
    Element.prototype.getBoundingClientRect = function () {
      if (this.id === 'stage') window.__stageReads++;
      return box.call(this);
    };
  };
  const cases = [
    { name: 'light theme, a fresh round behind the menu', storage: seed('tr'), state: 'intro' },
    { name: 'glass theme', storage: seed('tr', { 'zuvra.ui': 'glass' }), state: 'intro' },
    { name: 'a kept round, restored paused', storage: seed('tr', { 'zuvra.match': saved, 'zuvrad.seen': '1' }), state: 'paused' },
  ];
  for (const c of cases) {
    await ctx.test(c.name, async () => {
      const t = await start({ storage: c.storage, init: countReads });
      const before = await t.page.evaluate(() => ({
        reads: window.__stageReads, frames: drawCount, state, picture: $('cv').toDataURL(), w: W,
      }));
      assert.equal(before.state, c.state);
      assert.equal(before.frames, 0);
      assert.equal(before.reads, 1);
      assert.ok(before.w > 0);
      // A draw of the same moment paints what start-up left on the canvas.
      const again = await t.page.evaluate(() => {
        draw(performance.now() / 1000);
        return $('cv').toDataURL();
      });
      assert.ok(before.picture === again, 'the canvas at load differs from a fresh draw');
      await t.close();
    });
  }
});

test('a failing desk_ready is ignored, and without a splash element it is still sent', async () => {
  // The built markup writes a value that needs no quotes without them.
  const html = testPage().html.replace(/<div id="?splash"?[\s\S]*?<\/svg>\s*<div class="?splash-word"?>ZÜVRA<\/div>\s*<\/div>/, '');
  assert.ok(!/id="?splash[\s">]/.test(html));
  const t = await start({ html, desk: { replies: { desk_ready: { error: 'boom' } } } });
  await t.page.clock.runFor(30);
  assert.deepEqual(await t.deskCalls(), [{ cmd: 'desk_ready', args: { v: '4.1.0' } }]);
  await t.page.clock.runFor(2000);
  assert.equal(await t.page.evaluate(() => curLayer()), 'intro');
  await t.close();
});

test('the splash: 1.5 s on the first start, 0.6 s after it, 0.2 s with reduced motion, a tap ends it', async () => {
  const cases = [
    { name: 'first start', storage: seed('tr'), ms: 1500, cls: 'on' },
    { name: 'seen', storage: seed('tr', { 'zuvrad.seen': '1' }), ms: 600, cls: 'quick' },
    { name: 'reduced motion (system)', storage: seed('tr'), reducedMotion: 'reduce', ms: 200, cls: 'quick' },
    { name: 'reduced motion (setting)', storage: seed('tr', { 'zuvrad.motion': '1' }), ms: 200, cls: 'quick' },
  ];
  for (const c of cases) {
    const t = await start({ storage: c.storage, reducedMotion: c.reducedMotion });
    assert.equal(await splashState(t), c.cls, c.name);
    assert.equal(await t.page.evaluate(() => localStorage.getItem('zuvrad.seen')), '1', c.name);
    await t.page.clock.runFor(c.ms - 1);
    assert.equal(await splashState(t), c.cls, c.name);
    await t.page.clock.runFor(1);
    assert.equal(await splashState(t), c.cls === 'on' ? 'out' : 'out quick', c.name);
    await t.page.clock.runFor(399);
    assert.notEqual(await splashState(t), 'gone', c.name);
    await t.page.clock.runFor(1);
    assert.equal(await splashState(t), 'gone', c.name);
    await t.close();
  }
  const t = await start();
  await t.page.clock.runFor(100);
  await t.page.dispatchEvent('#splash', 'pointerdown');
  assert.equal(await splashState(t), 'out');
  await t.page.clock.runFor(400);
  assert.equal(await splashState(t), 'gone');
  // The timer that would have ended it later changes nothing.
  await t.page.clock.runFor(2000);
  assert.equal(await t.page.evaluate(() => curLayer()), 'intro');
  await t.close();
});

test('a storage that refuses writes still opens the menu; the splash counts as first', async () => {
  const t = await start({
    init: () => {
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k, v) {
        if (String(k) === 'zuvrad.seen') throw new Error('quota');
        return set.call(this, k, v);
      };
    },
  });
  assert.equal(await splashState(t), 'on');
  await t.page.clock.runFor(1900);
  assert.equal(await splashState(t), 'gone');
  assert.equal(await t.page.evaluate(() => curLayer()), 'intro');
  await t.close();
});

test('inside the Android application the splash goes at once and appReady follows 30 ms later', async () => {
  const t = await start({ android: true, userAgent: 'Mozilla/5.0 (Linux; Android 14) ZUVRAApp/4.1.0' });
  assert.equal(await splashState(t), 'gone');
  assert.equal(await t.page.evaluate(() => localStorage.getItem('zuvrad.seen')), '1');
  const ready = async () => (await t.nativeCalls()).filter((c) => c.method === 'appReady');
  await t.page.clock.runFor(29);
  assert.deepEqual(await ready(), []);
  await t.page.clock.runFor(1);
  assert.deepEqual(await ready(), [{ method: 'appReady', args: [] }]);
  await t.page.clock.runFor(3000);
  assert.equal((await ready()).length, 1);
  assert.deepEqual(await t.page.evaluate(() => [IN_APP, DESK, curLayer()]), [true, null, 'intro']);
  await t.close();
});

test('a host object without appReady leaves the splash to run as in a browser', async () => {
  const t = await start({ android: true, init: () => { delete window.ZuvraNative.appReady; } });
  assert.equal(await splashState(t), 'on');
  await t.page.clock.runFor(1900);
  assert.equal(await splashState(t), 'gone');
  assert.deepEqual((await t.nativeCalls()).filter((c) => c.method === 'appReady'), []);
  await t.close();
});

test('a round kept from the last visit is offered again, paused, with its note', async (ctx) => {
  const probe = await start();
  const has = await probe.page.evaluate(() => typeof restoreMatch === 'function' && typeof saveMatch === 'function');
  if (!has) {
    await probe.close();
    ctx.skip('the saved round has not landed');
    return;
  }
  // Play one placement, let the page save the round, then open the page again.
  await probe.page.evaluate(() => {
    newGame('normal');
    for (let r = 0; r < 3; r++) for (let i = 0; i < G.n; i++) if (G.rings[r].slots[i] === -1) { place(r, i); saveMatch(); return; }
  });
  // The round as the page stored it: the record and the seal that says its last save landed.
  const [saved, seal] = await probe.page.evaluate(() => ['zuvra.match', 'zuvra.matchSeal'].map((k) => localStorage.getItem(k)));
  await probe.close();
  assert.ok(saved && saved.length > 10);
  const t = await start({ storage: seed('tr', { 'zuvra.match': saved, 'zuvra.matchSeal': seal, 'zuvrad.seen': '1' }) });
  assert.equal(await t.page.evaluate(() => state), 'paused');
  await t.page.clock.runFor(400);
  assert.equal(await t.page.evaluate(() => $('note').textContent), 'Yarım kalan turun kaydedildi: kaldığın yerden devam edebilirsin');
  assert.equal(await t.page.evaluate(() => $('play').textContent.trim()), 'Devam et');
  await t.close();
});

// The collection and the box pools as start-up leaves them: the sets and parts in the order an
// eager build from scratch gives (outside the page), and pools a rebuild would not change.
test('start-up leaves the collection tables and the box pools as a build from scratch gives them', async () => {
  const eager = setsPage();
  const want = { sets: eager.json('SETS.map((s) => s.id)'), parts: eager.json('[...PART_SET.keys()]') };
  assert.equal(want.parts.length, 2400);
  const t = await start();
  const got = await t.page.evaluate(() => {
    const pools = () => JSON.stringify({ BOX_ITEMS, BOX_POOL, ITEM_RARITY });
    const live = pools();
    econBuildPools();
    return {
      sets: SETS.map((s) => s.id), parts: [...PART_SET.keys()], rebuilt: pools() === live,
      themes: econUiThemes().map((x) => 'ui:' + x.id).filter((id) => !BOX_POOL.includes(id)),
      partsPooled: BOX_POOL.filter((id) => PART_SET.has(id)).length,
    };
  });
  assert.deepEqual(got.sets, want.sets);
  assert.deepEqual(got.parts, want.parts);
  assert.ok(got.rebuilt, 'the live pools differ from a rebuild');
  assert.deepEqual(got.themes, [], 'every paid interface theme can come out of a box');
  assert.equal(got.partsPooled, 2400);
  await t.close();
});
