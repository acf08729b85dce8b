// The page without a pointer: focus goes into a layer that opens, stays in a modal one, comes back
// where it was when it closes, and never reaches what an opaque layer covers; the board is a named
// control whose score changes are said aloud; and a round is played to its end with keys alone.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { seed, TEST } from './seed.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const T0 = Date.UTC(2026, 11, 15, 9, 0, 0);

async function start(opts = {}) {
  const { lang = 'tr', storage = seed(lang, { 'zuvrad.seen': '1' }), ...rest } = opts;
  const t = await openPage(browser, { storage, test: TEST, clock: { time: T0 }, goto: false, ...rest });
  await t.page.clock.pauseAt(T0 + 60000);
  await t.load();
  await t.page.clock.runFor(1100);
  return t;
}

const ev = (t, fn, arg) => t.page.evaluate(fn, arg);
const tick = (t, ms) => t.page.clock.runFor(ms);
// The focused element: its id, else its tag, and the layer or part of the page it is in.
const focus = (t) => ev(t, () => {
  const a = document.activeElement;
  const home = a && a.closest('#app > *');
  return { id: a ? a.id || a.tagName.toLowerCase() : '', in: home ? home.id : '' };
});

// A control reached by the keyboard and pressed with Enter.
async function enter(t, sel) {
  await t.page.locator(sel).focus();
  await t.page.keyboard.press('Enter');
  await tick(t, 100);
}

// Where Tab goes, n presses from here: the parts of the page the focus passes through.
async function tabWalk(t, n = 40) {
  const seen = new Set();
  for (let k = 0; k < n; k++) {
    await t.page.keyboard.press('Tab');
    const f = await focus(t);
    if (f.id !== 'body') seen.add(f.in || f.id);
  }
  return [...seen].sort();
}

test('what an opaque layer covers is out of reach: Tab stays on the menu, the first-profile form, the pause card and the drawer', async () => {
  const t = await start();
  assert.deepEqual(await tabWalk(t), ['dock', 'intro'], 'the menu and its dock, not the heads-up display under them');
  await enter(t, '#drawerBtn');
  assert.deepEqual(await tabWalk(t, 16), ['drawer']);
  await t.page.keyboard.press('Escape');
  await ev(t, () => closeFloat());
  // In play, the pause card is modal.
  await ev(t, () => openMenu());
  await t.page.locator('#play').click();
  await t.page.keyboard.press('Escape');
  assert.equal(await ev(t, () => curLayer()), 'pause');
  assert.equal((await focus(t)).in, 'pause', 'the opened card takes the focus');
  assert.deepEqual(await tabWalk(t, 16), ['pause']);
  await t.close();
  // A new player's first form.
  const n = await start({ storage: { 'zuvrad.lang': 'tr', 'zuvrad.seen': '1' } });
  assert.equal(await ev(n, () => curLayer()), 'profileForm');
  assert.deepEqual(await tabWalk(n, 24), ['profileForm']);
  await n.close();
});

test('a layer that opens takes the focus and gives it back where it was when it closes', async () => {
  const t = await start();
  // The drawer's settings: focus goes into the settings screen, and back to the drawer's button.
  await enter(t, '#drawerBtn');
  await enter(t, '#setBtn');
  assert.equal(await ev(t, () => curLayer()), 'settingsPanel');
  assert.equal((await focus(t)).in, 'settingsPanel');
  // On to the ball designer and back: the button that opened it has the focus again.
  await enter(t, '#ballBtn');
  assert.equal((await focus(t)).in, 'ballPanel');
  await enter(t, '#ballBack');
  assert.deepEqual(await focus(t), { id: 'ballBtn', in: 'settingsPanel' });
  await enter(t, '#setClose');
  assert.deepEqual(await focus(t), { id: 'drawerBtn', in: 'intro' });
  // The pause card from the heads-up display's button, and back to it.
  await enter(t, '#play');
  assert.equal(await ev(t, () => state), 'play');
  assert.deepEqual(await focus(t), { id: 'cv', in: 'stage' }, 'a round puts the focus on the board');
  await enter(t, '#pauseBtn');
  assert.equal((await focus(t)).in, 'pause');
  await enter(t, '#resume');
  assert.deepEqual(await focus(t), { id: 'pauseBtn', in: 'hud' });
  await t.close();
});

test('a field focused by the code that opens its layer keeps the focus; the account\'s notice stays in reach over any layer', async () => {
  const t = await start();
  // Shown and focused in one go, before the focus keeper hears of the layer.
  await ev(t, () => { openAuth(); document.getElementById('authUser').focus(); });
  await tick(t, 100);
  assert.deepEqual(await focus(t), { id: 'authUser', in: 'authPanel' });
  await t.page.keyboard.type('deniz');
  assert.equal(await t.page.locator('#authUser').inputValue(), 'deniz', 'every letter typed lands in the field');
  // A word about the progress, raised while a layer covers the stage, and one raised before.
  await ev(t, () => acctNotice('Bir söz'));
  await tick(t, 100);
  assert.equal(await ev(t, () => !!document.querySelector('#acctNote').closest('[inert]')), false);
  await t.page.locator('#acctNote .acctnoteok').click({ timeout: 5000 });
  assert.equal(await t.page.locator('#acctNote').count(), 0);
  await t.close();
});

// The slot the keyboard fills and what is in it, as the page stands.
const keySlot = (t) => ev(t, () => {
  const s = bdKeySlot();
  return s ? { r: s.r, i: s.i, v: G.rings[s.r].slots[s.i] } : null;
});

// The board's own pixels around the slot the keyboard marks: the marker's ring passes there.
const markerPixels = (t) => ev(t, () => {
  draw(performance.now() / 1000);
  const s = bdTopSlot(2);
  const [x, y] = slotPos(s.r, s.i);
  const d = bdCanvas.getContext('2d').getImageData(Math.round((x + sr * 1.22) * dpr) - 2, Math.round(y * dpr) - 2, 5, 5).data;
  return Array.from(d).join(',');
});

test('the board is a named control; a score change is said once, politely; Enter fills the marked slot and a taken one is refused', async () => {
  const t = await start();
  await t.page.locator('#play').click();
  await tick(t, 200);
  const board = t.page.getByRole('application');
  assert.match(await board.getAttribute('aria-label'), /^Oyun tahtası: Skor 0, \d+ boş yuva, sıradaki küre: \S/);
  assert.match(await ev(t, () => document.getElementById(document.getElementById('cv').getAttribute('aria-describedby')).textContent), /Enter ya da Boşluk/);
  // Two spheres of the current colour after ring 2's top slot, nothing of it beside or inward.
  await ev(t, () => {
    const c = G.queue[0];
    const top = bdTopSlot(2).i;
    const at = (k) => (top + k + G.n) % G.n;
    G.rings[2].slots[at(0)] = -1;
    G.rings[2].slots[at(1)] = c;
    G.rings[2].slots[at(2)] = c;
    G.rings[2].slots[at(-1)] = (c + 1) % 4;
    for (let i = 0; i < G.n; i++) G.rings[1].slots[i] = -1;
    updateHUD();
    window.__said = [];
    new MutationObserver(() => window.__said.push(document.getElementById('bdSay').textContent))
      .observe(document.getElementById('bdSay'), { childList: true, characterData: true, subtree: true });
  });
  const before = await markerPixels(t);
  await t.page.keyboard.press('ArrowUp');
  await tick(t, 50);
  const top = await keySlot(t);
  assert.equal(top.r, 2, 'the first key selects the outer ring');
  assert.notEqual(await markerPixels(t), before, 'the selected slot is marked');
  await t.page.keyboard.press('Enter');
  await tick(t, 3000);
  const after = await ev(t, () => ({ score: G.score, moves: G.moves, said: window.__said, name: document.getElementById('cv').getAttribute('aria-label') }));
  assert.ok(after.score > 0 && after.moves === 1, 'the placement cleared a group');
  assert.deepEqual(after.said, [`Skor ${after.score} (+${after.score})`], 'said once, when the score came to rest');
  assert.match(after.name, new RegExp(`^Oyun tahtası: Skor ${after.score}, `));
  // A taken top slot: Enter is refused as a tap there is, and the marker shows it broken.
  await ev(t, () => { G.rings[2].slots[bdTopSlot(2).i] = 3; updateHUD(); });
  await t.page.keyboard.press('ArrowUp');
  await t.page.keyboard.press('Enter');
  await tick(t, 300);
  assert.deepEqual(await ev(t, () => [G.moves, G.rings[2].slots[bdTopSlot(2).i]]), [1, 3]);
  // The pointer takes over: the marker goes.
  await t.page.mouse.move(30, 300);
  await t.page.mouse.move(40, 310);
  assert.equal(await keySlot(t), null);
  await t.close();
});

test('a round played to its end with the keyboard alone, started and started again with Enter', async () => {
  for (const lang of ['tr', 'en']) {
    const t = await start({ lang });
    await t.page.keyboard.press('Enter');
    await tick(t, 200);
    assert.equal(await ev(t, () => state), 'play');
    let turns = 0;
    let presses = 0;
    for (; presses < 1500; presses++) {
      const st = await ev(t, () => state);
      if (st !== 'play') break;
      const s = await keySlot(t);
      if (!s) {
        await t.page.keyboard.press('ArrowUp');
      } else if (s.v !== -1 && turns < 12) {
        // Turning brings another slot to the top.
        await t.page.keyboard.press('ArrowRight');
        turns++;
      } else if (s.v !== -1) {
        await t.page.keyboard.press('ArrowDown');
        turns = 0;
      } else {
        await t.page.keyboard.press('Enter');
        turns = 0;
        await tick(t, 900);
      }
      await tick(t, 30);
    }
    await tick(t, 1500);
    const end = await ev(t, () => ({ st: state, layer: curLayer(), moves: G.moves, focus: document.activeElement.closest('#over') !== null }));
    assert.deepEqual([end.st, end.layer, end.focus], ['over', 'over', true], `${lang}: the round ended, its result has the focus (${presses} presses)`);
    assert.ok(end.moves >= 10, `${lang}: ${end.moves} spheres placed`);
    await t.page.keyboard.press('Enter');
    await tick(t, 300);
    assert.deepEqual(await ev(t, () => [state, curLayer(), G.moves]), ['play', null, 0], `${lang}: Enter on the result starts the next round`);
    await t.close();
  }
});

// The tutorial's step as a player sees it: the slot that glows, the ring to turn, the card's
// key line and where the keyboard's marker is.
const tutView = (t) => ev(t, () => {
  const s = TUT && TUT.step;
  const k = bdKeySlot();
  const keys = document.getElementById('tutKeys');
  return {
    step: TUT ? TUT.i + 1 : 0, hi: s && s.hi && !s.rot ? s.hi : null, rot: s && s.rot ? s.rot.r : -1, avoid: s && s.avoid,
    final: !!(s && s.final), wait: !!(TUT && TUT.wait), mark: k && [k.r, k.i], free: k ? G.rings[k.r].slots[k.i] === -1 : false,
    keys: keys && !keys.hidden ? keys.textContent : '',
  };
});

// What the tutorial's card says of the keys on a computer, in each language.
const TUT_KEYS = {
  tr: { turn: 'Klavyede: ↑ ↓ halka seçer, ← → seçili halkayı çevirir.', place: 'Klavyede: ↑ ↓ halka seçer, ← → işareti halkada gezdirir, Enter küreyi koyar.' },
  en: { turn: 'On the keyboard: ↑ ↓ picks a ring, ← → turns the selected ring.', place: 'On the keyboard: ↑ ↓ picks a ring, ← → moves the marker round it, Enter places the sphere.' },
};

test('a new player makes the first profile and plays the tutorial to its end with the keyboard alone', async () => {
  for (const lang of ['tr', 'en']) {
    const t = await start({ storage: { 'zuvrad.lang': lang, 'zuvrad.seen': '1' } });
    await tick(t, 100);
    assert.deepEqual(await focus(t), { id: 'pfName', in: 'profileForm' });
    await t.page.keyboard.type('Deniz');
    await t.page.keyboard.press('Tab');
    await t.page.keyboard.press('Enter');
    await tick(t, 300);
    assert.equal((await tutView(t)).step, 1, `${lang}: the first profile starts the tutorial`);
    assert.deepEqual(await focus(t), { id: 'cv', in: 'stage' });
    const done = [];
    const said = {};
    for (let presses = 0; presses < 120; presses++) {
      const v = await tutView(t);
      if (v.final || !v.step) break;
      if (v.wait) {
        // The step succeeded: the next one comes.
        done.push(v.step);
        await tick(t, 1800);
        continue;
      }
      said[v.step] = v.keys;
      let key;
      if (!v.mark) key = 'ArrowUp';
      else if (v.rot >= 0) key = v.mark[0] < v.rot ? 'ArrowUp' : 'ArrowLeft';
      else if (v.hi && v.mark[0] !== v.hi[0]) key = v.mark[0] < v.hi[0] ? 'ArrowUp' : 'ArrowDown';
      else if (v.hi && v.mark[1] !== v.hi[1]) key = 'ArrowRight';
      else if (!v.free || (v.avoid && v.mark[0] === v.avoid[0] && v.mark[1] === v.avoid[1])) key = 'ArrowRight';
      else key = 'Enter';
      await t.page.keyboard.press(key);
      await tick(t, key === 'Enter' ? 700 : 60);
    }
    assert.deepEqual(done, [1, 2, 3, 4, 5], `${lang}: every step done with keys`);
    const { turn, place } = TUT_KEYS[lang];
    assert.deepEqual(said, { 1: place, 2: place, 3: turn, 4: place, 5: place }, `${lang}: each step's card names its keys`);
    const end = await tutView(t);
    assert.ok(end.final, `${lang}: the final card shows`);
    assert.deepEqual(await focus(t), { id: 'tutGo', in: 'stage' }, `${lang}: the final card covers the board and takes its focus`);
    await t.page.keyboard.press('Enter');
    await tick(t, 300);
    assert.deepEqual(await ev(t, () => [TUT, state, store.get('zuvra.tutDone'), Profiles.list.map((p) => p.name), document.activeElement.id]),
      [null, 'play', '1', ['Deniz'], 'cv'], `${lang}: the round starts with the board focused`);
    await t.close();
  }
});

// Openers in lists: the list is often drawn again while what it opened is up (the collection on a
// preview's close, the profiles screen on the form's cancel), and the focus must still come back
// to the card or button that opened it, found again by what it stands for.
test('a preview, sheet or dialog opened from a list gives the focus back to the item that opened it', async () => {
  const openers = [
    // [what, set-up, the opener, the surface it opens, the control that closes it]
    ['a set card of the collection', () => openColl(), '#collList [data-set]', 'collPrev', '#collPrevClose'],
    ['a part tile of the collection', () => { openColl(); document.querySelector('#collTabs [data-tab="parts"]').click(); }, '#collList [data-part]', 'collPrev', '#collPrevClose'],
    ['a theme card of the collection', () => { openColl(); document.querySelector('#collTabs [data-tab="ui"]').click(); }, '#collList .ui-card', 'uiPanel', '#uiBack'],
    ['a box of the shop', () => document.getElementById('shopBtn').click(), '#shopMine [data-box]', 'boxDetail', '#boxDetail .scr-h .back'],
    ['a profile of the profiles screen', () => openProfiles(), '#profilesPanel [data-pedit]', 'profileForm', '#pfCancel'],
    ['the play-mode sheet of the menu', () => openMenu(), '#modeBtn', 'modeSheet', '#modeClose'],
    ['the drawer of the menu', () => openMenu(), '#drawerBtn', 'drawer', '#drawerClose'],
  ];
  const wallet = { v: 2, gold: 0, boxes: [{ id: 'sv0', type: 'silver', src: 'test', t: 1 }] };
  const t = await start({ storage: seed('tr', { 'zuvrad.seen': '1', 'zuvra.wallet': wallet }) });
  for (const [what, setUp, opener, surface, close] of openers) {
    await ev(t, setUp);
    await tick(t, 300);
    // Not the first of the list, where a heading's neighbour would pass by chance.
    const item = t.page.locator(opener).nth((await t.page.locator(opener).count()) > 1 ? 1 : 0);
    const mark = await item.evaluate((el) => ({ id: el.id, data: { ...el.dataset } }));
    await item.focus();
    await t.page.keyboard.press('Enter');
    await tick(t, 300);
    assert.equal((await focus(t)).in, surface, `${what}: the focus goes into what opened`);
    await enter(t, close);
    await tick(t, 200);
    const back = await ev(t, () => { const a = document.activeElement; return { id: a.id, data: { ...a.dataset }, connected: a.isConnected }; });
    assert.deepEqual(back, { ...mark, connected: true }, `${what}: the focus is back on the item that opened it`);
    await ev(t, () => openMenu());
    await tick(t, 200);
  }
  await t.close();
});
