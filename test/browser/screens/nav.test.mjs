// Layers, history, the back action, the toast and the two-press buttons.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { seed, TEST } from './seed.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const T0 = Date.UTC(2026, 11, 15, 9, 0, 0);

async function start(opts = {}) {
  const t = await openPage(browser, { storage: seed('tr', { 'zuvrad.seen': '1' }), test: TEST, clock: { time: T0 }, goto: false, ...opts });
  // Well after the install, however slow the machine: no page timer exists yet.
  await t.page.clock.pauseAt(T0 + 60000);
  await t.load();
  await t.page.clock.runFor(1100); // the splash is gone
  return t;
}

const ev = (t, fn, arg) => t.page.evaluate(fn, arg);
const where = (t) => ev(t, () => ({ cur: curLayer(), navCur, stack: navStack.slice() }));

test('go, back and resetNav keep the history the way the screens expect', async () => {
  const t = await start();
  assert.deepEqual(await where(t), { cur: 'intro', navCur: 'intro', stack: [] });
  await ev(t, () => go('settingsPanel'));
  assert.deepEqual(await where(t), { cur: 'settingsPanel', navCur: 'settingsPanel', stack: ['intro'] });
  await ev(t, () => go('settingsPanel'));
  assert.deepEqual((await where(t)).stack, ['intro'], 'going to the current layer does not grow the history');
  await ev(t, () => go('howPanel'));
  assert.deepEqual(await where(t), { cur: 'howPanel', navCur: 'howPanel', stack: ['intro', 'settingsPanel'] });
  await ev(t, () => back());
  assert.deepEqual(await where(t), { cur: 'settingsPanel', navCur: 'settingsPanel', stack: ['intro'] });
  await ev(t, () => back());
  await ev(t, () => back());
  assert.deepEqual(await where(t), { cur: null, navCur: null, stack: [] }, 'an empty history shows the bare board');
  // From the bare board, back returns to the bare board.
  await ev(t, () => go('settingsPanel'));
  assert.deepEqual((await where(t)).stack, []);
  await ev(t, () => back());
  assert.equal((await where(t)).cur, null);
  await ev(t, () => { go('intro'); go('settingsPanel'); go('howPanel'); resetNav('pause'); });
  assert.deepEqual(await where(t), { cur: 'pause', navCur: 'pause', stack: [] });
  // Exactly one layer shows, and every other layer of the list is hidden.
  const shown = await ev(t, () => LAYERS.filter((id) => $(id) && !$(id).hidden));
  assert.deepEqual(shown, ['pause']);
  assert.equal(await ev(t, () => LAYERS.length), 41);
  assert.deepEqual(await ev(t, () => LAYERS.filter((id) => !$(id))), [], 'every layer has its element');
  // The road and leaderboard tabs swap screens without growing the history.
  await ev(t, () => { resetNav('intro'); go('roadPanel'); keepHistory(() => go('lbPanel')); });
  assert.deepEqual(await where(t), { cur: 'lbPanel', navCur: 'lbPanel', stack: ['intro'] });
  await t.close();
});

test('the dock shows on its tabs only, with the current tab marked', async () => {
  const t = await start();
  const dock = () => ev(t, () => ({
    shown: !$('dock').hidden,
    body: document.body.classList.contains('has-dock'),
    on: [...document.querySelectorAll('#dock button.on')].map((b) => b.id),
    current: [...document.querySelectorAll('#dock [aria-current="page"]')].map((b) => b.id),
  }));
  assert.deepEqual(await dock(), { shown: true, body: true, on: ['dockHome'], current: ['dockHome'] });
  for (const [layer, tab] of [['shopPanel', 'shopBtn'], ['lbPanel', 'dockRoad'], ['roadPanel', 'dockRoad'], ['collPanel', 'dockProf'], ['profilePage', 'dockProf'], ['tasksPage', 'dockTasks']]) {
    await ev(t, (id) => showLayer(id), layer);
    assert.deepEqual(await dock(), { shown: true, body: true, on: [tab], current: [tab] }, layer);
  }
  for (const layer of ['settingsPanel', 'pause', null]) {
    await ev(t, (id) => showLayer(id), layer);
    assert.deepEqual(await dock(), { shown: false, body: false, on: [], current: [] }, String(layer));
  }
  // Tabs: tasks opens from the menu and its back returns there; home goes back to the menu.
  await ev(t, () => openMenu());
  await t.page.click('#dockTasks');
  assert.deepEqual(await where(t), { cur: 'tasksPage', navCur: 'tasksPage', stack: ['intro'] });
  await t.page.click('#tasksBack');
  assert.equal((await where(t)).cur, 'intro');
  // The menu's login streak card leads to the page its streak comes from.
  await t.page.click('#hsStreak');
  assert.deepEqual(await where(t), { cur: 'tasksPage', navCur: 'tasksPage', stack: ['intro'] });
  await t.page.click('#tasksBack');
  await ev(t, () => go('settingsPanel'));
  await ev(t, () => showLayer('tasksPage'));
  await t.page.click('#dockHome');
  assert.deepEqual(await where(t), { cur: 'intro', navCur: 'intro', stack: [] });
  await t.close();
});

test('dots follow the dots they mirror', async () => {
  const t = await start();
  const dots = () => ev(t, () => ['drawerDot', 'tasksDot', 'shopDot'].map((id) => $(id).hidden));
  // A login reward waiting today shows on the shop's dot from the start.
  const canClaim = await ev(t, () => typeof Login !== 'undefined' && Login.status().can);
  assert.deepEqual(await dots(), [true, true, !canClaim]);
  await ev(t, () => { $('chatDot').hidden = false; $('rewardDot') && ($('rewardDot').hidden = false); });
  const hasReward = await ev(t, () => !!$('rewardDot'));
  assert.deepEqual(await dots(), [false, true, !hasReward]);
  await ev(t, () => { $('chatDot').hidden = true; });
  assert.equal((await dots())[0], true);
  await t.close();
});

test('the back action answers for each situation, first rule first', async () => {
  const t = await start();
  const backFrom = (setup) => ev(t, (code) => {
    openMenu();
    (0, eval)(code);
    const handled = window.zuvraBack();
    return { handled, cur: curLayer(), stack: navStack.slice() };
  }, setup);
  assert.deepEqual(await backFrom(''), { handled: false, cur: 'intro', stack: [] });
  assert.deepEqual(await backFrom("go('settingsPanel')"), { handled: true, cur: 'intro', stack: [] });
  assert.deepEqual(await backFrom("go('settingsPanel'); go('howPanel')"), { handled: true, cur: 'settingsPanel', stack: ['intro'] });
  // Floats close first and leave the layer as it was.
  assert.deepEqual(await backFrom("go('settingsPanel'); $('drawer').hidden = false; $('drawerOv').hidden = false"), { handled: true, cur: 'settingsPanel', stack: ['intro'] });
  assert.equal(await ev(t, () => $('drawer').hidden && $('drawerOv').hidden), true);
  assert.deepEqual(await backFrom("$('modeSheet').hidden = false"), { handled: true, cur: 'intro', stack: [] });
  assert.equal(await ev(t, () => $('modeSheet').hidden), true);
  // The first-profile form is where the page starts: nothing to go back to.
  assert.deepEqual(await backFrom("resetNav('profileForm')"), { handled: false, cur: 'profileForm', stack: [] });
  // The update dialog: a later button that is there is pressed; a mandatory update stays.
  const upd = await ev(t, () => {
    openMenu();
    const ov = $('updOv');
    ov.hidden = false;
    const b = $('updLater');
    let pressed = 0;
    b.addEventListener('click', () => { pressed++; ov.hidden = true; });
    const first = window.zuvraBack();
    const afterFirst = [pressed, ov.hidden];
    ov.hidden = false;
    b.hidden = true;
    const second = window.zuvraBack();
    const res = { first, afterFirst, second, pressed, stays: !ov.hidden, cur: curLayer() };
    b.hidden = false;
    ov.hidden = true;
    return res;
  });
  assert.deepEqual(upd, { first: true, afterFirst: [1, true], second: true, pressed: 1, stays: true, cur: 'intro' });
  // A running tour only ends.
  const tour = await ev(t, () => {
    go('settingsPanel');
    if (typeof tourI === 'undefined') window.tourI = 0; else tourI = 0;
    $('mtour').hidden = false;
    const handled = window.zuvraBack();
    return { handled, tourI, hidden: $('mtour').hidden, cur: curLayer() };
  });
  assert.deepEqual(tour, { handled: true, tourI: -1, hidden: true, cur: 'settingsPanel' });
  // Nothing showing and no round in play: the host does its own back.
  assert.deepEqual(await backFrom("resetNav(null); if (typeof state !== 'undefined') state = 'intro'"), { handled: false, cur: null, stack: [] });
  await t.close();
});

test('the toast shows for 1.8 s, and a newer one gets its own full 1.8 s', async () => {
  const t = await start();
  const on = () => ev(t, () => [$('note').classList.contains('on'), $('note').textContent]);
  await ev(t, () => note('bir'));
  await t.page.clock.runFor(1000);
  await ev(t, () => note('iki'));
  await t.page.clock.runFor(1799);
  assert.deepEqual(await on(), [true, 'iki']);
  await t.page.clock.runFor(1);
  assert.deepEqual(await on(), [false, 'iki']);
  await t.close();
});

test('two-press buttons arm with their question and are reset when their screen opens', async () => {
  const t = await start();
  const state = (id) => ev(t, (i) => ({ arm: $(i).dataset.arm || '', confirm: $(i).classList.contains('confirm'), text: $(i).textContent.trim() }), id);
  // The menu's new-round button: the second press ends the paused round.
  await ev(t, () => {
    window.__ended = 0;
    window.endMatch = () => { window.__ended++; };
    $('newRound').hidden = false;
  });
  await t.page.click('#newRound');
  assert.deepEqual(await state('newRound'), { arm: '1', confirm: true, text: 'Emin misin? Devam eden tur bırakılmış sayılır' });
  assert.equal(await ev(t, () => window.__ended), 0);
  await ev(t, () => openMenu());
  assert.deepEqual(await state('newRound'), { arm: '', confirm: false, text: 'Yeni oyun' });
  await ev(t, () => { $('newRound').hidden = false; });
  await t.page.click('#newRound');
  await t.page.click('#newRound');
  assert.equal(await ev(t, () => window.__ended), 1);
  assert.deepEqual(await state('newRound'), { arm: '', confirm: false, text: 'Yeni oyun' });
  // The pause overlay's restart is reset by every pause.
  await ev(t, () => { confirmPress('restart', 'Emin misin? Bu tur bırakılmış sayılır'); });
  assert.equal((await state('restart')).arm, '1');
  await ev(t, () => { newGame('normal'); openPause(true); });
  assert.deepEqual(await state('restart'), { arm: '', confirm: false, text: 'Yeniden başlat' });
  await t.close();
});

test('the drawer and the play-mode sheet open, close and remember the mode', async () => {
  const t = await start();
  await t.page.click('#drawerBtn');
  assert.deepEqual(await ev(t, () => [$('drawer').hidden, $('drawerOv').hidden, $('drawerBtn').getAttribute('aria-expanded')]), [false, false, 'true']);
  await t.page.clock.runFor(60);
  assert.equal(await ev(t, () => document.activeElement && document.activeElement.id), 'drawerClose');
  await ev(t, () => $('drawerOv').click());
  assert.deepEqual(await ev(t, () => [$('drawer').hidden, $('drawerOv').hidden, $('drawerBtn').getAttribute('aria-expanded')]), [true, true, 'false']);
  await t.page.click('#drawerBtn');
  await t.page.click('#drawerClose');
  assert.equal(await ev(t, () => $('drawer').hidden), true);
  // A layer change closes an open drawer.
  await t.page.click('#drawerBtn');
  await ev(t, () => go('settingsPanel'));
  assert.equal(await ev(t, () => $('drawer').hidden), true);
  await ev(t, () => openMenu());

  await t.page.click('#modeBtn');
  assert.equal(await ev(t, () => $('modeSheet').hidden), false);
  await t.page.click('#modeSheet [data-mode="blitz"]');
  const card = () => ev(t, () => ({
    sheet: $('modeSheet').hidden, name: $('modeName').textContent, meta: $('modeMeta').textContent,
    key: $('modeCard').dataset.mode, stored: localStorage.getItem('zuvrad.mode'),
    pressed: [...document.querySelectorAll('#modeSheet [data-mode]')].filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.dataset.mode),
  }));
  const blitz = { sheet: true, name: 'Yıldırım Maç', meta: '1 dk · hızlı tur', key: 'blitz', stored: 'blitz', pressed: ['blitz'] };
  assert.deepEqual(await card(), blitz);
  await t.page.reload();
  await t.page.clock.runFor(1100);
  assert.deepEqual(await card(), blitz, 'the choice survives a reload');
  // A tap on the sheet's backdrop closes it; a tap on its card does not.
  await t.page.click('#modeBtn');
  await t.page.click('#modeSheet h2');
  assert.equal(await ev(t, () => $('modeSheet').hidden), false);
  await ev(t, () => $('modeSheet').click());
  assert.equal(await ev(t, () => $('modeSheet').hidden), true);
  await t.close();
});

test('a stored mode that does not exist is ignored', async () => {
  const t = await start({ storage: seed('tr', { 'zuvrad.seen': '1', 'zuvrad.mode': 'turbo' }) });
  assert.deepEqual(await ev(t, () => [pmSel, $('modeCard').dataset.mode, $('modeName').textContent]), ['normal', 'normal', 'Normal Oyun']);
  await t.close();
});

test('play starts the chosen mode, and continues a paused round whatever is chosen', async (ctx) => {
  const t = await start();
  if (!(await ev(t, () => typeof newGame === 'function' && typeof hasMatch === 'function'))) {
    await t.close();
    ctx.skip('the round lifecycle has not landed');
    return;
  }
  await ev(t, () => pmChoose('blitz'));
  await t.page.click('#play');
  assert.deepEqual(await ev(t, () => [state, curLayer(), typeof BLITZ === 'undefined' ? true : BLITZ]), ['play', null, true]);
  // A daily choice presses the daily button.
  await ev(t, () => {
    openMenu();
    pmChoose('daily');
    window.__daily = 0;
    $('dailyBtn').addEventListener('click', () => { window.__daily++; });
  });
  if (!(await ev(t, () => hasMatch()))) {
    await t.page.click('#play');
    assert.equal(await ev(t, () => window.__daily), 1);
  }
  // With a paused round that has moves, play resumes it.
  await ev(t, () => {
    newGame('normal');
    for (let i = 0; i < G.n; i++) if (G.rings[0].slots[i] === -1) { place(0, i); break; }
    openPause(true);
    openMenu();
  });
  assert.deepEqual(await ev(t, () => [hasMatch(), state, $('play').textContent.trim(), $('newRound').hidden]), [true, 'paused', 'Devam et', false]);
  await t.page.click('#play');
  assert.deepEqual(await ev(t, () => [state, curLayer(), window.__daily]), ['play', null, 1]);
  await t.close();
});

test('the back action in a round: pause from play, resume from pause, the menu from the result', async (ctx) => {
  const t = await start();
  if (!(await ev(t, () => typeof newGame === 'function'))) { await t.close(); ctx.skip('no rounds yet'); return; }
  const step = () => ev(t, () => ({ handled: window.zuvraBack(), st: state, cur: curLayer() }));
  await ev(t, () => newGame('normal'));
  assert.deepEqual(await step(), { handled: true, st: 'paused', cur: 'pause' });
  assert.deepEqual(await step(), { handled: true, st: 'play', cur: null });
  // The result overlay: back opens the menu.
  await ev(t, () => { resetNav('over'); });
  const r = await step();
  assert.deepEqual([r.handled, r.cur], [true, 'intro']);
  // A profile form that can be cancelled presses its cancel button.
  const pf = await ev(t, () => {
    openMenu();
    go('profileForm');
    // The form's own cancel button when it has landed, else one that goes back as it does.
    let c = $('pfCancel');
    const made = !c;
    if (made) {
      c = document.createElement('button');
      c.id = 'pfCancel';
      c.addEventListener('click', () => back());
      $('profileForm').appendChild(c);
    }
    c.hidden = false;
    let n = 0;
    c.addEventListener('click', () => { n++; });
    const handled = window.zuvraBack();
    if (made) c.remove();
    return { handled, n, cur: curLayer() };
  });
  assert.deepEqual(pf, { handled: true, n: 1, cur: 'intro' });
  await t.close();
});

test('an overlay opened from a screen shows the board drawn behind its card, not a blank canvas', async () => {
  const t = await start();
  const centre = () => ev(t, () => {
    const cv = $('cv');
    const px = cv.getContext('2d').getImageData(Math.floor(cv.width / 2), Math.floor(cv.height / 2), 1, 1).data;
    return [px[0], px[1], px[2]];
  });
  await ev(t, () => go('settingsPanel'));
  // A resize while the board is covered clears the canvas and nothing redraws it there.
  await t.page.setViewportSize({ width: 440, height: 800 });
  await t.page.clock.runFor(500);
  await ev(t, () => go('lockOv'));
  const [r, g, b] = await centre();
  assert.ok(r + g + b > 200, `the board behind the overlay is drawn (centre pixel ${r},${g},${b})`);
  // A resize while the overlay is already open clears the canvas under it again.
  await ev(t, () => { window.__resized = new Promise((res) => window.addEventListener('resize', res, { once: true })); });
  await t.page.setViewportSize({ width: 400, height: 760 });
  await ev(t, () => window.__resized);
  const [r2, g2, b2] = await centre();
  assert.ok(r2 + g2 + b2 > 200, `the board behind the open overlay is drawn after a resize (centre pixel ${r2},${g2},${b2})`);
  // The menu is a screen, yet the board shows through its glass: a resize there redraws it too.
  await ev(t, () => openMenu());
  await ev(t, () => { window.__resized = new Promise((res) => window.addEventListener('resize', res, { once: true })); });
  await t.page.setViewportSize({ width: 420, height: 780 });
  await ev(t, () => window.__resized);
  const [r3, g3, b3] = await centre();
  assert.ok(r3 + g3 + b3 > 200, `the board behind the menu is drawn after a resize (centre pixel ${r3},${g3},${b3})`);
  await t.close();
});

test('a screen or card that opens starts at its top; going back finds a screen where it was left', async () => {
  const t = await start({ viewport: { width: 360, height: 560 } });
  const top = (sel) => ev(t, (s) => document.querySelector(s).scrollTop, sel);
  // Scrolled as a player does, with the wheel over it.
  const scrollDown = async (sel) => {
    const b = await ev(t, (s) => { const r = document.querySelector(s).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; }, sel);
    await t.page.mouse.move(b[0], b[1]);
    await t.page.mouse.wheel(0, 600);
    await t.page.waitForFunction((s) => document.querySelector(s).scrollTop > 0, sel, { polling: 50, timeout: 10000 });
  };
  const cases = [
    // how it opens, the element that scrolls
    [() => go('settingsPanel'), '#settingsPanel'],
    [() => resetNav('over'), '#over > .card'],
  ];
  for (const [open, sel] of cases) {
    await ev(t, open);
    await scrollDown(sel);
    await ev(t, () => resetNav(null));
    await ev(t, open);
    assert.equal(await top(sel), 0, `${sel} opens at its top`);
  }
  await ev(t, () => resetNav('intro'));
  await ev(t, () => go('settingsPanel'));
  await scrollDown('#settingsPanel');
  const left = await top('#settingsPanel');
  await ev(t, () => go('howPanel'));
  await ev(t, () => back());
  assert.equal(await top('#settingsPanel'), left, 'back returns to where the screen was left');
  await t.close();
});
