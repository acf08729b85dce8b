// The puzzle editor as an author uses it: brushes and taps, the queue, the five checks, clear and
// random fill, the test solve that makes a code, and the list of own puzzles with its copy buttons.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openPuzzles, run, look, tapSlot, result, SHOTS } from './kit.mjs';
import { REFUSALS } from '../../lib/full-storage.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const J = JSON.stringify;
const ROW = '............';

// The clipboard records what is copied, or refuses when told to.
function clipboardSpy() {
  window.__copied = [];
  window.__refuseCopy = false;
  const clip = {
    writeText: (text) => (window.__refuseCopy ? Promise.reject(new Error('denied')) : (window.__copied.push(text), Promise.resolve())),
  };
  Object.defineProperty(navigator, 'clipboard', { value: clip, configurable: true });
  document.execCommand = () => false;
}

async function openEditor(extra = {}, lang = 'tr') {
  const t = await openPuzzles(browser, { lang, extra, init: clipboardSpy });
  await t.page.evaluate(() => Puz.open());
  await t.page.locator('#puzMake').click();
  await run(t, 300);
  return t;
}

const ed = (t) => t.page.evaluate(() => ({
  msg: document.getElementById('peMsg').textContent,
  warn: document.getElementById('peMsg').classList.contains('warn'),
  tryOff: document.getElementById('peTry').disabled,
  draft: JSON.parse(localStorage.getItem('zuvra.puzDraft') || 'null'),
  unkept: document.getElementById('peKept').hidden ? null : document.getElementById('peKept').textContent,
  qlen: document.getElementById('peQLen').textContent,
  queue: [...document.querySelectorAll('#peQueue .pe-qb')].length,
  empty: document.querySelector('#peQueue .pe-qempty')?.textContent || '',
}));
const brush = (t, v) => t.page.locator(`#peBrushes [data-brush="${v}"]`).click();
const slot = (t, r, i) => t.page.locator(`#peBoard [data-r="${r}"][data-i="${i}"]`).click();
const add = (t, c) => t.page.locator(`#peAdd [data-c="${c}"]`).click();

test('painting a draft through the five checks', async () => {
  const t = await openEditor();
  const name = (c) => t.page.evaluate((c) => __t(COLOR_NAMES[c]), c);
  assert.equal(await t.page.evaluate(() => curLayer()), 'puzEdit');
  let e = await ed(t);
  assert.deepEqual([e.msg, e.warn, e.tryOff, e.qlen, e.empty], ['Tahtaya en az 2 renkli küre koy.', true, true, '', 'Henüz küre yok. Aşağıdan ekle.']);
  await brush(t, '1');
  await slot(t, 0, 0);
  await slot(t, 0, 2);
  assert.equal((await ed(t)).msg, 'Küre sırasına en az 1 küre ekle.');
  await add(t, 0);
  e = await ed(t);
  assert.deepEqual([e.msg, e.qlen, e.queue], [`${await name(0)} renginden toplam en az 3 küre olmalı (tahta + sıra).`, '1', 1]);
  // The queued sphere goes again with a tap; colour 1 makes three in all.
  await t.page.locator('#peQueue .pe-qb').first().click();
  await add(t, 1);
  e = await ed(t);
  assert.deepEqual([e.msg, e.warn, e.tryOff, e.draft], ['Hazır! Şimdi bulmacanı çöz.', false, false, { b: ['1.1.........', ROW, ROW], q: '1' }]);
  // Three touching at the start; the same brush on the same slot empties it again.
  await slot(t, 0, 1);
  assert.equal((await ed(t)).msg, 'Başlangıçta birbirine değen 3 aynı renk olmamalı.');
  await slot(t, 0, 1);
  assert.equal((await ed(t)).draft.b[0], '1.1.........');
  await brush(t, '4');
  await slot(t, 0, 2);
  e = await ed(t);
  // Colour 1 (two in all) is short before colour 4 (one): the lowest is named.
  assert.deepEqual([e.draft.b[0], e.msg], ['1.4.........', `${await name(1)} renginden toplam en az 3 küre olmalı (tahta + sıra).`]);
  await brush(t, '.');
  await slot(t, 0, 2);
  await brush(t, 'x');
  await slot(t, 1, 3);
  assert.deepEqual((await ed(t)).draft.b, ['1...........', '...x........', ROW]);

  // A full board fails its own check, whatever else holds.
  await t.page.evaluate(() => { PuzEdit.draft = { b: ['0x0x0xxxxxxx', 'xxxxxxxxxxxx', 'xxxxxxxxxxxx'], q: '0' }; PuzEdit.paint(); });
  assert.equal((await ed(t)).msg, 'Tahtada en az bir boş yuva olmalı.');

  // The queue stops at 24: the 25th sphere is refused.
  await t.page.evaluate(() => { PuzEdit.draft = { b: ['0.0.........', '............', '............'], q: '0'.repeat(22) }; PuzEdit.paint(); });
  await add(t, 2);
  await add(t, 2);
  assert.equal(await t.page.locator('#peAdd [data-c="2"]').isDisabled(), true);
  await t.page.locator('#peAdd [data-c="3"]').click({ force: true });
  e = await ed(t);
  assert.deepEqual([e.draft.q, e.qlen, e.queue], ['0'.repeat(22) + '22', '24', 24]);

  // Clearing asks first; unanswered for 2.5 s the question goes away.
  const clear = t.page.locator('#peClear');
  await clear.click();
  assert.equal(await clear.textContent(), 'Emin misin? Tahta ve sıra silinir');
  await run(t, 2600);
  assert.equal(await clear.textContent(), 'Tahtayı temizle');
  assert.equal((await ed(t)).draft.q.length, 24);
  await clear.click();
  await clear.click();
  e = await ed(t);
  assert.deepEqual([e.draft, await clear.textContent()], [{ b: [ROW, ROW, ROW], q: '' }, 'Tahtayı temizle']);

  // The random fill makes a draft that passes every check.
  await t.page.locator('#peRandom').click();
  e = await ed(t);
  assert.deepEqual([e.msg, e.tryOff], ['Hazır! Şimdi bulmacanı çöz.', false]);
  assert.ok(e.draft.q.length >= 1 && e.draft.b.join('').replace(/[.x]/g, '').length >= 2);
  await t.close();
});

// Two spheres of colour 0 side by side and one more queued: placed in slot 2 they clear.
const DRAFT = { b: ['00..........', ROW, ROW], q: '0' };
const others = (n) => Array.from({ length: n }, (_, k) => ({ code: `Z2OTHER${String(k).padStart(2, '0')}`, at: 1000 - k }));

test('a test solve becomes a code in the own list: newest first, once, at most 20', async () => {
  const hostile = '<img src=x onerror="window.__owned=1">';
  const t = await openEditor({ 'zuvra.puzDraft': J(DRAFT), 'zuvra.puzMine': J([{ code: hostile, at: 5 }, ...others(19)]) });
  // The own list: stored codes as text, with a picture only for those that open.
  const mine = () => t.page.evaluate(() => [...document.querySelectorAll('#peMineList .pe-mine-row')]
    .map((r) => [r.querySelector('.pe-code').textContent, !!r.querySelector('canvas')]));
  let list = await mine();
  assert.deepEqual([list.length, list[0], list[1]], [20, [hostile, false], ['Z2OTHER00', false]]);
  assert.equal(await t.page.evaluate(() => document.querySelectorAll('#peMine img').length), 0);

  await t.page.locator('#peTry').click();
  let v = await look(t);
  assert.deepEqual([v.mode, v.level, v.layer, v.note], ['puzzle', 'C', null, 'Bulmacanı çöz: hamlelerin çözüm olarak kaydedilir']);
  await tapSlot(t, 0, 2);
  await run(t, 950);
  const r = await result(t);
  assert.deepEqual([r.title, r.line, r.stars, r.share, r.next, r.primary],
    ['Bulmacan hazır!', 'Kodu ya da bağlantıyı arkadaşlarına gönder; onlar da çözmeye çalışsın.', null, true, false, ['puzShare']]);
  // The code holds the draft with the moves made as its solution.
  assert.deepEqual(await t.page.evaluate((c) => Puz.decode(c), r.code), { ...DRAFT, o: [0, 0, 0], s: 'p0.2', c: 2 });
  const stored = () => t.page.evaluate(() => JSON.parse(localStorage.getItem('zuvra.puzMine')).map((e) => e.code));
  let codes = await stored();
  assert.deepEqual([codes.length, codes[0], codes[1], codes.at(-1)], [20, r.code, hostile, 'Z2OTHER17']);

  // Tapped, the code is copied; where the clipboard refuses, its text is selected instead.
  await t.page.locator('#puzOvCode').click();
  await run(t, 50);
  assert.deepEqual([await t.page.evaluate(() => window.__copied), (await look(t)).note], [[r.code], 'Kod kopyalandı']);
  await t.page.evaluate(() => { window.__refuseCopy = true; });
  await t.page.locator('#puzOvCode').click();
  await run(t, 50);
  assert.equal(await t.page.evaluate(() => String(window.getSelection())), r.code);
  await t.page.evaluate(() => { window.__refuseCopy = false; });

  // The same solve again keeps one entry, at the front; the list returns with the editor.
  await t.page.locator('#puzAgain').click();
  await tapSlot(t, 0, 2);
  await run(t, 950);
  codes = await stored();
  assert.deepEqual([codes.length, codes.filter((c) => c === r.code).length, codes[0]], [20, 1, r.code]);
  await t.page.locator('#puzList').click();
  assert.deepEqual(await t.page.evaluate(() => [curLayer(), navStack.slice()]), ['puzEdit', ['intro', 'puzPanel']]);
  list = await mine();
  assert.deepEqual([list.length, list[0], list[1][0]], [20, [r.code, true], hostile]);
  await t.page.locator('#peMineList .pe-copy').first().click();
  await run(t, 50);
  assert.deepEqual([(await t.page.evaluate(() => window.__copied)).at(-1), (await look(t)).note], [r.code, 'Kod kopyalandı']);
  await t.page.evaluate(() => { window.__refuseCopy = true; });
  await t.page.locator('#peMineList .pe-copy').nth(1).click();
  await run(t, 50);
  assert.equal((await look(t)).note, hostile); // the note shows the code, as text
  assert.equal(await t.page.evaluate(() => window.__owned), undefined);
  await t.page.locator('#puzEdit [data-nav="back"]').click();
  assert.equal(await t.page.evaluate(() => curLayer()), 'puzPanel');
  await t.close();
});

test('a device that keeps nothing: the editor says its draft is not kept, goes on with it, and the solve says the code is not listed', async () => {
  const UNKEPT = 'Taslak bu cihaza kaydedilemedi: oyunu kapatınca tahta ve sıra silinir.';
  for (const [how, refuse, allow] of REFUSALS) {
    const t = await openEditor({ 'zuvra.puzDraft': J({ ...DRAFT, q: '' }), 'zuvra.puzMine': J(others(2)) });
    await refuse(t.page);
    // The sphere the draft lacks: shown, checked and solvable, but not stored.
    await add(t, 0);
    let e = await ed(t);
    assert.deepEqual([e.msg, e.tryOff, e.unkept, e.draft], ['Hazır! Şimdi bulmacanı çöz.', false, UNKEPT, { ...DRAFT, q: '' }], how);
    if (how.startsWith('full')) await t.page.screenshot({ path: `${SHOTS}/editor-unkept.png` });
    // Taps go on from the board as shown, not from the stored one (which lacks the sphere).
    await brush(t, '3');
    await slot(t, 2, 6);
    await slot(t, 2, 6);
    e = await ed(t);
    assert.deepEqual([e.queue, e.msg, e.unkept, e.draft], [1, 'Hazır! Şimdi bulmacanı çöz.', UNKEPT, { ...DRAFT, q: '' }], how);
    // The test solve is of the draft shown; its code is not kept in the own list, and the result says so.
    await refuse(t.page);
    await t.page.locator('#peTry').click();
    await tapSlot(t, 0, 2);
    await run(t, 950);
    const r = await result(t);
    assert.equal(r.title, 'Bulmacan hazır!', how);
    assert.equal(r.line, 'Kodu ya da bağlantıyı arkadaşlarına gönder; onlar da çözmeye çalışsın. Bu cihaz bulmacayı Bulmacalarım listesine kaydedemedi: kodu şimdi kopyala ya da paylaş.', how);
    assert.deepEqual(await t.page.evaluate((c) => Puz.decode(c), r.code), { ...DRAFT, o: [0, 0, 0], s: 'p0.2', c: 2 }, how);
    assert.deepEqual(await t.page.evaluate(() => localStorage.getItem('zuvra.puzMine')), J(others(2)), how);
    // Back in the editor the draft is still the one solved, still said to be unkept.
    await t.page.locator('#puzList').click();
    e = await ed(t);
    assert.deepEqual([e.queue, e.unkept], [1, UNKEPT], how);
    // Once the device takes writes, the next edit stores the draft and the word goes.
    await allow(t.page);
    await slot(t, 1, 0);
    e = await ed(t);
    assert.deepEqual([e.unkept, e.draft], [null, { b: ['00..........', '3...........', ROW], q: '0' }], how);
    await t.close();
  }
});
