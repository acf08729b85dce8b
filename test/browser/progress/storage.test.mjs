// Storage that says no: local storage filled to its real quota (a filler key grown by halving,
// then shortened to leave a few characters), and a storage that refuses every write. A box
// opening and a round's settlement land whole or not at all, the screen says which, the player
// is told once that progress cannot be kept, and the game goes on.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { openGame, inPage, installBoards, placeAny } from '../match/helpers.mjs';
import { fillStorage as fillPage, emptyFill } from '../../lib/full-storage.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

// Filled to the quota with `free` characters given back, and emptied again (test/lib).
const fillStorage = (t, free) => fillPage(t.page, free);
const emptyStorageFill = (t) => emptyFill(t.page);

// Every text the toast showed, in order (the page's own element, watched from its first script).
function watchNotes() {
  window.__notes = [];
  document.addEventListener('DOMContentLoaded', () => {
    const el = document.getElementById('note');
    new MutationObserver(() => window.__notes.push(el.textContent)).observe(el, { childList: true, characterData: true, subtree: true });
  });
}

// The same, on a storage that refuses every write (private modes, a full disk).
function watchNotesRefused() {
  window.__notes = [];
  document.addEventListener('DOMContentLoaded', () => {
    const el = document.getElementById('note');
    new MutationObserver(() => window.__notes.push(el.textContent)).observe(el, { childList: true, characterData: true, subtree: true });
  });
  const real = Storage.prototype.setItem;
  Storage.prototype.setItem = function setItem(k, v) {
    if (this === window.localStorage) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    return real.call(this, k, v);
  };
}

const silver = (n) => Array.from({ length: n }, (_, i) => ({ id: `sv${i}`, type: 'silver', src: 'test', t: 1 }));

const text = (t, sel) => inPage(t, (s) => { const e = document.querySelector(s); return e && !e.hidden ? e.textContent.replace(/\s+/g, ' ').trim() : null; }, sel);

async function press(t, sel, ms = 300) {
  await t.page.click(sel);
  await t.page.clock.runFor(ms);
}

async function toBox(t, type) {
  await inPage(t, () => openMenu());
  await t.page.clock.runFor(300);
  await press(t, '#shopBtn');
  await press(t, `#shopMine [data-box="${type}"]`, 200);
  assert.equal(await inPage(t, () => curLayer()), 'boxDetail');
}

// What the device holds: the silver boxes of the stored wallet, its pending items, and the looks
// of the stored trophy record.
function stored(t) {
  return inPage(t, () => {
    const w = JSON.parse(localStorage.getItem('zuvra.wallet'));
    const tr = JSON.parse(localStorage.getItem('zuvra.trophy') || '{"unlocked":{}}');
    return { boxes: w.boxes.filter((b) => b.type === 'silver').map((b) => b.id), pend: w.pend, unlocked: Object.keys(tr.unlocked || {}) };
  });
}

test('a box opened on a nearly full storage lands whole or not at all, and the screen says which', async () => {
  const t = await openGame(browser, { storage: { 'zuvra.wallet': { v: 2, gold: 0, boxes: silver(5) } }, init: watchNotes });
  await toBox(t, 'silver');
  const outcomes = [];
  // Characters left free: none, a few, a trophy record's growth but not the wallet's, and room.
  for (const free of [0, 12, 60, 300, 20000]) {
    const held = await stored(t);
    await fillStorage(t, free);
    await t.page.click('#bdOpen');
    await t.page.clock.runFor(1400);
    const msg = await text(t, '#bdMsg');
    const res = await inPage(t, () => (bxStage.mode === 'shown' ? bxStage.res : null));
    const now = await stored(t);
    if (res) {
      // Whole: the box is gone, and its item is held, by the trophy record or still pending.
      assert.equal(now.boxes.length, held.boxes.length - 1, `${free} free`);
      assert.ok(now.unlocked.includes(res.id) || now.pend.includes(res.id), `${free} free: ${res.id} is kept`);
      assert.equal(await text(t, '.bd-res-sub'), 'Yeni! Envantere eklendi');
      outcomes.push([free, 'opened']);
    } else {
      // Not at all: the same box and looks as before, and the screen says so.
      assert.deepEqual(now, held, `${free} free`);
      assert.equal(msg, 'Kutu açılamadı: bu cihaz kaydı kabul etmedi. Kutun yerinde duruyor.');
      assert.equal(await inPage(t, () => Wallet.count('silver')), held.boxes.length, `${free} free: the page shows what is stored`);
      outcomes.push([free, 'refused']);
    }
    if (free === 60) await t.page.screenshot({ path: join(DIR, 'storage-box-refused.png') });
  }
  // An opening grows the wallet and the trophy record by 156 to about 190 characters, by the length
  // of the item's name (drawn at random): 300 free holds any of them.
  assert.deepEqual(outcomes, [[0, 'refused'], [12, 'refused'], [60, 'refused'], [300, 'opened'], [20000, 'opened']]);

  // The player heard once that progress cannot be kept here, for three refusals.
  await t.page.clock.runFor(500);
  assert.deepEqual((await inPage(t, () => window.__notes)).filter((n) => n === 'İlerlemen bu cihaza kaydedilemiyor').length, 1);
  // A reload finds what the screen showed.
  await emptyStorageFill(t);
  const held = await stored(t);
  await t.page.reload({ waitUntil: 'load' });
  await t.page.clock.runFor(2500);
  assert.equal(await inPage(t, () => Wallet.count('silver')), held.boxes.length);
  await t.close();
});

// Plays a normal round of `moves` placements from the menu (its score raised to 2400) and answers
// the records a settlement writes, as stored, and the round's id.
const ROUND_KEYS = ['zuvra.trophy', 'zuvra.life', 'zuvra.wallet', 'zuvra.daily', 'zuvra.dda'];
async function playRound(t, moves) {
  await press(t, '#play', 100);
  await installBoards(t);
  for (let k = 0; k < moves; k++) {
    await placeAny(t);
    await t.page.clock.runFor(1600);
  }
  const before = await inPage(t, (ks) => ks.map((k) => localStorage.getItem(k)), ROUND_KEYS);
  const id = await inPage(t, () => { G.score = 2400; return matchId; });
  return { before, id };
}

const storedRecords = (t) => inPage(t, (ks) => ks.map((k) => localStorage.getItem(k)), ROUND_KEYS);
const missionToasts = (t) => inPage(t, () => window.__notes.filter((n) => n.startsWith('Görev tamam')));

// The settlement of a 5-move round grows its records by some hundreds of characters and frees the
// saved round (over a thousand): with the freeing write first it fits on a device that has no room.
test('a round settled on a nearly full storage lands whole: what it grows fits in what its saved round frees', async () => {
  for (const free of [0, 80, 500, 50000]) {
    const t = await openGame(browser, { storage: { 'zuvra.trophy': { v: 1, total: 40 }, 'zuvra.wallet': { v: 2, gold: 10 } }, init: watchNotes });
    const { before, id } = await playRound(t, 5);
    await fillStorage(t, free);
    await inPage(t, () => endMatch());
    await t.page.clock.runFor(800);
    await emptyStorageFill(t);
    const after = await storedRecords(t);
    assert.equal(await text(t, '.tb-unsaved'), null, `${free} free`);
    assert.ok(JSON.parse(after[0]).settled.includes(id), `${free} free: the trophies of the round are kept`);
    assert.equal(JSON.parse(after[1]).rounds, JSON.parse(before[1] || '{"rounds":0}').rounds + 1, `${free} free: and its statistics`);
    assert.ok(JSON.parse(after[2]).done[`m:${id}`], `${free} free: and its gold`);
    assert.equal(JSON.parse(after[3]).list.find((m) => m.k === 'play1').p, 1, `${free} free: and its missions`);
    assert.deepEqual(await missionToasts(t), ['Görev tamam: Bir maç tamamla · ödülünü al'], `${free} free: the mission done is told`);
    // The round does not come back, and the game goes on.
    assert.equal(await inPage(t, () => localStorage.getItem('zuvra.match')), '');
    await press(t, '#again');
    assert.equal(await inPage(t, () => state), 'play');
    await t.close();
  }
});

// A device already full when the round began: nothing of the round was ever stored, so its
// settlement has nothing to free and is refused whole.
test('a round settled on a storage full from its start is kept not at all, and the screen claims nothing of it', async () => {
  const t = await openGame(browser, { storage: { 'zuvra.trophy': { v: 1, total: 40 }, 'zuvra.wallet': { v: 2, gold: 10 } }, init: watchNotes });
  // Not even the round laid out behind the menu stays stored.
  await inPage(t, () => localStorage.setItem('zuvra.match', ''));
  await fillStorage(t, 0);
  const { before } = await playRound(t, 5);
  assert.equal(await inPage(t, () => localStorage.getItem('zuvra.match')), '');
  await inPage(t, () => endMatch());
  await t.page.clock.runFor(300);
  assert.equal(await text(t, '.tb-unsaved'), 'Bu tur bu cihaza kaydedilemedi: kupaların, altının ve istatistiklerin olduğu gibi kaldı.');
  await t.page.screenshot({ path: join(DIR, 'storage-round-refused.png') });
  // The mission the round would have done is not done, and no toast says it is.
  await t.page.clock.runFor(3000);
  assert.deepEqual(await missionToasts(t), []);
  await emptyStorageFill(t);
  const after = await storedRecords(t);
  assert.deepEqual(after, before, 'every record as before');
  // The screen holds the gold the device holds: the 10 seeded (the placements could store nothing).
  assert.deepEqual(await inPage(t, () => [tro.total, Wallet.st.gold, document.getElementById('goldNote').hidden]), [40, 10, true]);
  // A record that was not kept is not shown as one.
  assert.deepEqual([await text(t, '#overBadge'), await text(t, '#overBest')], [null, '0']);
  await press(t, '#again');
  assert.equal(await inPage(t, () => state), 'play');
  await t.close();
});

test('a storage that refuses every write: nothing shows as done, the player is told once, in English too', async () => {
  const t = await openGame(browser, {
    storage: { 'zuvrad.lang': 'en', 'zuvra.wallet': { v: 2, gold: 600, boxes: silver(1) }, 'zuvra.trophy': { v: 1, total: 40 } },
    init: watchNotesRefused,
  });
  // Start-up already met a refused write: the word waits for the splash and then shows.
  assert.deepEqual(await inPage(t, () => window.__notes), ["Your progress can't be saved on this device"]);

  await toBox(t, 'silver');
  await t.page.click('#bdBuy');
  await t.page.click('#bdBuy');
  assert.equal(await text(t, '#bdMsg'), "Couldn't buy it: this device wouldn't save it. Your gold is still there.");
  await t.page.clock.runFor(400);
  await t.page.click('#bdOpen');
  assert.equal(await text(t, '#bdMsg'), "Couldn't open the box: this device wouldn't save it. Your box is still there.");
  assert.deepEqual(await inPage(t, () => [Wallet.st.gold, Wallet.count(), bxStage.mode]), [600, 1, 'idle']);
  await t.page.screenshot({ path: join(DIR, 'storage-refused-en.png') });

  // A whole round: its result says that nothing of it was kept; the next round starts.
  await inPage(t, () => { back(); openMenu(); });
  await t.page.clock.runFor(400);
  await press(t, '#play', 100);
  await installBoards(t);
  for (let k = 0; k < 5; k++) {
    await placeAny(t);
    await t.page.clock.runFor(1600);
  }
  await inPage(t, () => { G.score = 3000; endMatch(); });
  await t.page.clock.runFor(300);
  assert.equal(await text(t, '.tb-unsaved'), "This round couldn't be saved on this device: your trophies, gold and statistics stay as they were.");
  assert.deepEqual(await inPage(t, () => [tro.total, life.rounds, Wallet.st.gold]), [40, 0, 600]);
  await press(t, '#again');
  assert.equal(await inPage(t, () => state), 'play');
  assert.equal((await inPage(t, () => window.__notes)).filter((n) => n === "Your progress can't be saved on this device").length, 1);
  await t.close();
});
