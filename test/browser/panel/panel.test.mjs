// The developer lock (test salt and digest from the test settings), the balance panel and the
// diagnostics.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { start, seed, ev, tick, store, text, shown, click, reload, shippedHtml, watchToasts, toasts, T0 } from '../settings/kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const PASSWORD = 'zuvra-test-lock';

// Types a password and submits the form the way Enter does; waits for the derivation.
async function submit(t, pw) {
  return ev(t, async (p) => {
    document.getElementById('lockPw').value = p;
    return lockSubmit();
  }, pw);
}

async function openLockFromSettings(t) {
  await ev(t, () => openSettings());
  await click(t, '#tuneBtn');
  await tick(t, 100);
}

test('wrong passwords: four are counted, the fifth blocks for 60 s, the block counts down, then the count starts over', async () => {
  const t = await start(browser);
  await openLockFromSettings(t);
  assert.equal(await ev(t, () => curLayer()), 'lockOv');
  assert.equal(await ev(t, () => document.getElementById('lockPw').type), 'password', 'the field is masked');
  assert.equal(await ev(t, () => document.activeElement && document.activeElement.id), 'lockPw', 'focused after 60 ms');
  for (let k = 1; k <= 4; k++) {
    assert.equal(await submit(t, `wrong-${k}`), 'wrong');
    assert.equal(await text(t, 'lockErr'), 'Şifre yanlış.');
    assert.equal(await store(t, 'zuvrad.lockFails'), String(k));
    assert.equal(await ev(t, () => document.getElementById('lockPw').value), '', 'the field is cleared');
  }
  const now = await ev(t, () => Date.now());
  assert.equal(await submit(t, 'wrong-5'), 'wrong');
  assert.equal(await text(t, 'lockErr'), 'Çok fazla yanlış deneme. 60 saniye sonra tekrar dene.');
  assert.equal(await store(t, 'zuvrad.lockFails'), '0');
  const until = Number(await store(t, 'zuvrad.lockUntil'));
  assert.ok(until - now >= 60000 && until - now < 61000, `blocked until +${until - now} ms`);
  await tick(t, 10000);
  assert.equal(await submit(t, PASSWORD), 'blocked', 'even the right password waits');
  assert.equal(await text(t, 'lockErr'), 'Çok fazla yanlış deneme. 50 saniye sonra tekrar dene.');
  assert.equal(await store(t, 'zuvrad.dev'), null);
  // The block survives a reload.
  await reload(t);
  await openLockFromSettings(t);
  assert.equal(await submit(t, 'x'), 'blocked');
  await tick(t, 51000);
  assert.equal(await submit(t, 'wrong-again'), 'wrong');
  assert.equal(await text(t, 'lockErr'), 'Şifre yanlış.');
  assert.equal(await store(t, 'zuvrad.lockFails'), '1', 'the count starts again from 0');
  assert.equal(await submit(t, ''), 'empty');
  await t.close();
});

test('the right password switches developer mode on for the device and opens the panel', async () => {
  const t = await start(browser);
  await watchToasts(t);
  await openLockFromSettings(t);
  await submit(t, 'nope');
  // Through the form, as the Enter key submits it.
  await t.page.fill('#lockPw', PASSWORD);
  await t.page.press('#lockPw', 'Enter');
  await t.page.waitForFunction(() => curLayer() === 'tunePanel', null, { polling: 100, timeout: 20000 });
  assert.equal(await store(t, 'zuvrad.dev'), '1');
  assert.equal(await store(t, 'zuvrad.lockFails'), '0');
  assert.deepEqual(await toasts(t), ['Denge ayarları açıldı (bu cihazda)']);
  assert.deepEqual(await ev(t, () => navStack.slice(-2)), ['intro', 'settingsPanel'], 'the lock left the history');
  // Developer mode on: the settings row opens the panel directly.
  await ev(t, () => { back(); document.getElementById('tuneBtn').click(); });
  assert.equal(await ev(t, () => curLayer()), 'tunePanel');
  await click(t, '#tuneLock');
  assert.equal(await store(t, 'zuvrad.dev'), null);
  assert.equal(await ev(t, () => JSON.stringify(CFG) === JSON.stringify(presetFor('cross'))), true);
  assert.equal(await ev(t, () => curLayer()), 'settingsPanel');
  assert.ok((await toasts(t)).includes('Denge ayarları kilitlendi'));
  await t.close();
});

test('a page built without the lock settings cannot be unlocked', async () => {
  const t = await start(browser, { html: shippedHtml() });
  await openLockFromSettings(t);
  assert.equal(await submit(t, PASSWORD), 'unavailable');
  assert.equal(await text(t, 'lockErr'), 'Bu cihazda kilit açılamıyor.');
  assert.equal(await store(t, 'zuvrad.lockFails'), null, 'no try is counted');
  assert.equal(await ev(t, () => document.getElementById('lockGo').disabled), false);
  await t.close();
});

// The panel's rows by title: press a choice or a stepper button.
const pressRow = (t, title, what) => ev(t, ([ti, w]) => {
  const idx = TUNE.findIndex((r) => r.title === ti);
  const row = TUNE[idx];
  let b;
  if (w === '-' || w === '+') b = document.querySelector(`#tuneRows [data-row="${idx}"][data-dir="${w === '-' ? -1 : 1}"]`);
  else b = document.querySelector(`#tuneRows [data-row="${idx}"][data-opt="${row.opts.findIndex((o) => o[1] === w)}"]`);
  b.click();
}, [title, what]);
const rowValue = (t, title) => ev(t, (ti) => {
  const idx = TUNE.findIndex((r) => r.title === ti);
  const v = document.querySelector(`#tuneRows [data-row="${idx}"]`).closest('.row');
  const on = v.querySelector('.on');
  return on ? on.textContent : v.querySelector('.val').textContent;
}, title);

test('the panel edits a working copy: mode presets, snapping ranges, apply with and without a round, reload keeps the key order', async () => {
  const t = await start(browser, { storage: seed('tr', { 'zuvrad.dev': '1' }) });
  await ev(t, () => { dda.enabled = false; });
  await ev(t, () => openTune());
  assert.equal(await shown(t, 'tuneDdaNote'), false, 'the note shows only with personal difficulty on');
  assert.equal(await rowValue(t, 'Eşleşme'), 'Halkalar arası');
  assert.equal(await rowValue(t, 'Art arda boş hamle cezası'), 'Normal');
  assert.equal(await ev(t, () => document.querySelector('#tuneRows [data-dir="1"]').getAttribute('aria-label')), 'Halka başına yuva artır');
  // Choosing the current mode changes nothing; the other loads its preset.
  await pressRow(t, 'Başlangıç rengi', '+');
  await pressRow(t, 'Eşleşme', 'Halkalar arası');
  assert.equal(await rowValue(t, 'Başlangıç rengi'), '5');
  await pressRow(t, 'Eşleşme', 'Aynı halka');
  assert.equal(await ev(t, () => JSON.stringify(tuneWork) === JSON.stringify(presetFor('ring'))), true);
  assert.equal(await rowValue(t, 'Başlangıç rengi'), '4');
  // Ranges: the minimum holds; "most colours" never drops below "starting colours".
  for (let k = 0; k < 5; k++) await pressRow(t, 'En fazla renk', '-');
  assert.equal(await rowValue(t, 'En fazla renk'), '4');
  for (let k = 0; k < 40; k++) await pressRow(t, 'Halka başına yuva', '+');
  assert.equal(await rowValue(t, 'Halka başına yuva'), '16');
  await pressRow(t, 'Art arda boş hamle cezası', 'Sert');
  await pressRow(t, 'Kalkan', 'Açık');
  await pressRow(t, '3 küre', '+');
  await pressRow(t, 'Halka başına yuva', '-');
  await pressRow(t, 'Halka başına yuva', '-');
  await pressRow(t, 'Halka başına yuva', '-');
  await pressRow(t, 'Halka başına yuva', '-');
  await ev(t, () => { const w = tuneWork; w.cols = 12; });
  // No placement yet: apply starts a fresh normal round with the new rules at once.
  await ev(t, () => { resetNav(null); newGame('normal'); openTune(); });
  await pressRow(t, 'Art arda boş hamle cezası', 'Sert');
  await pressRow(t, 'Kalkan', 'Açık');
  await pressRow(t, '3 küre', '+');
  const oldId = await ev(t, () => matchId);
  await click(t, '#tuneApply');
  const after1 = await ev(t, () => ({ id: matchId, layer: curLayer(), state, cfg: G.cfg, CFG }));
  assert.notEqual(after1.id, oldId);
  assert.deepEqual([after1.layer, after1.state], [null, 'play']);
  assert.deepEqual(after1.cfg.drought, [0, 0, 1, 1, 2, 3]);
  assert.deepEqual([after1.cfg.shieldOn, after1.cfg.score[3]], [true, 35]);
  const stored = await store(t, 'zuvra.cfg7');
  assert.deepEqual(Object.keys(JSON.parse(stored)), await ev(t, () => Object.keys(DEFAULTS)), 'keys in the order of the defaults');
  assert.deepEqual(Object.keys(JSON.parse(stored).score), ['3', '4', '5', 'extra', 'stone']);
  // In the middle of a round, apply ends it as quit; the next round uses the new rules.
  await ev(t, () => { const e = G.rings[0].slots.indexOf(-1); place(0, e); });
  await tick(t, 1500);
  await ev(t, () => openTune());
  await pressRow(t, 'Kalkan', 'Kapalı');
  await click(t, '#tuneApply');
  await tick(t, 100);
  assert.deepEqual(await ev(t, () => [endReason, matchEnded, curLayer()]), ['quit', true, 'over']);
  await reload(t);
  const back2 = await ev(t, () => JSON.stringify(CFG));
  assert.equal(back2, await store(t, 'zuvra.cfg7'), 'the reloaded configuration keeps the stored key order');
  assert.equal(JSON.parse(back2).shieldOn, false);
  await t.close();
});

test('diagnostics: the profile, the round, the rules in force and the history; reset keeps the switch', async () => {
  const history = [
    { moves: 40, score: 1200, perf: 30, skill: 44, level: 5, clear: 0.25, fill: 0.5 },
    { moves: 90, score: 5400, perf: 71, skill: 48, level: 6, clear: 0.34, fill: 0.41 },
  ];
  const dda = { v: 1, enabled: true, skill: 48.25, level: 6, perfEma: 55.5, rounds: 2, history };
  const t = await start(browser, { storage: seed('tr', { 'zuvrad.dev': '1', 'zuvra.dda': JSON.stringify(dda) }) });
  await watchToasts(t);
  await ev(t, () => { resetNav(null); newGame('normal'); openTune(); });
  assert.equal(await shown(t, 'tuneDdaNote'), true);
  await click(t, '#diagBtn');
  assert.equal(await ev(t, () => curLayer()), 'diagPanel');
  const pairs = await ev(t, () => [...document.querySelectorAll('#diagStats .row')].map((r) => [r.children[0].textContent, r.children[1].textContent]));
  const get = (k) => (pairs.find((p) => p[0] === k) || [])[1];
  assert.equal(get('Kişisel zorluk'), 'Açık');
  assert.equal(get('Beceri puanı'), '48,3');
  assert.equal(get('Seviye'), '6 / 12');
  assert.equal(get('Performans ort.'), '55,5');
  assert.equal(get('Sayılan tur'), '2');
  assert.equal(get('Bu tur hamle'), '0');
  assert.ok(get('Son 20 hamle patlatma').startsWith('%'));
  const params = await ev(t, () => [...document.querySelectorAll('#diagParams .row')].map((r) => [r.children[0].textContent, r.children[1].textContent]));
  const roundCfgNow = await ev(t, () => G.cfg);
  assert.deepEqual(params.find((p) => p[0] === 'Boş hamle cezası')[1], roundCfgNow.drought.join(', '));
  assert.deepEqual(params.find((p) => p[0] === 'Sonraki basamak'), ['Sonraki basamak', 'Yeni renkler daha erken gelir']);
  const rows = await ev(t, () => [...document.querySelectorAll('#diagHist tr')].map((r) => [...r.children].map((c) => c.textContent)));
  assert.deepEqual(rows[0], ['Hamle', 'Puan', 'Patl.', 'Dol.', 'Perf', 'Beceri', 'Sev.']);
  assert.deepEqual(rows[1], ['90', '5.400', '34%', '41%', '71', '48', '6'], 'newest round first');
  await ev(t, () => { dda.enabled = false; });
  await click(t, '#diagReset');
  const d2 = await ev(t, () => dda);
  assert.deepEqual([d2.enabled, d2.skill, d2.level, d2.history.length], [false, 45, 5, 0]);
  assert.equal(JSON.parse(await store(t, 'zuvra.dda')).enabled, false);
  assert.equal(await text(t, 'diagHist'), 'Henüz tamamlanmış tur yok.');
  assert.deepEqual(await toasts(t), ['Profil sıfırlandı, yeni turdan itibaren geçerli']);
  await t.close();
});
