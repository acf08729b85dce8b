import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { openGame, startNormal, placeAny, settleFlights, inPage } from './helpers.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// Texts drawn on canvases and the font each used; downloads caught at the link.
function spyCanvas() {
  window.__drawn = [];
  const fill = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (text, x, y, ...rest) {
    if (this.canvas.width === 1080) window.__drawn.push({ text: String(text), x, y, font: this.font, fill: this.fillStyle });
    return fill.call(this, text, x, y, ...rest);
  };
  window.__links = [];
  HTMLAnchorElement.prototype.click = function () { window.__links.push({ download: this.download, href: this.href.slice(0, 22) }); };
}

async function finishRound(t) {
  await startNormal(t);
  await inPage(t, () => { window.__boards.readyClear(); place(0, 0); });
  await placeAny(t);
  await settleFlights(t);
  await inPage(t, () => endMatch());
}

function pngSize(b64) {
  const buf = Buffer.from(b64, 'base64');
  assert.deepEqual([...buf.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'PNG signature');
  return [buf.readUInt32BE(16), buf.readUInt32BE(20)];
}

test('the score card is saved through the desktop bridge as a 1080 × 1350 PNG', async () => {
  const t = await openGame(browser, { desk: { replies: { save_image: { value: '/home/p/Resimler/ZUVRA/zuvra-skor-1.png' } } } });
  await inPage(t, spyCanvas);
  await finishRound(t);
  await t.page.click('#overShare');
  await t.page.clock.runFor(50);
  const calls = (await t.deskCalls()).filter((c) => c.cmd === 'save_image');
  assert.equal(calls.length, 1);
  assert.deepEqual(Object.keys(calls[0].args), ['b64']);
  assert.deepEqual(pngSize(calls[0].args.b64), [1080, 1350]);
  mkdirSync(join(ROOT, 'build/screenshots'), { recursive: true });
  writeFileSync(join(ROOT, 'build/screenshots/match-score-card.png'), Buffer.from(calls[0].args.b64, 'base64'));
  const note = await inPage(t, () => [document.getElementById('shareNote').hidden, document.getElementById('shareNote').textContent]);
  assert.deepEqual(note, [false, 'Skor kartı Resimler › ZUVRA klasörüne kaydedildi.']);
  const drawn = await inPage(t, () => window.__drawn.map((d) => d.text));
  const score = await inPage(t, () => lastRound.score);
  assert.equal(drawn[0], 'ZÜVRA');
  assert.ok(drawn.includes('Yeni rekor!'), 'a first score above 0 is a record');
  assert.ok(drawn.includes(String(score)));
  assert.ok(drawn.includes('Hamle 2   ·   En iyi zincir x1'), drawn.join(' | '));
  assert.ok(drawn.includes('Sen de oyna: 127.0.0.1:18432'));
  assert.deepEqual(await inPage(t, () => window.__links), [], 'no download on the desktop');

  // A failed save is final: a message, and no download instead.
  await t.setDeskReply('save_image', { error: 'write' });
  await t.page.click('#overShare');
  await t.page.clock.runFor(50);
  assert.equal(await inPage(t, () => document.getElementById('shareNote').textContent), 'Skor kartı kaydedilemedi.');
  assert.deepEqual(await inPage(t, () => window.__links), []);
  await t.close();
});

test('the card draws its badge, grouped score and statistics by the round', async () => {
  const t = await openGame(browser);
  await inPage(t, spyCanvas);
  const draw = (lr) => inPage(t, (r) => { window.__drawn.length = 0; scoreCard(r); return window.__drawn; }, lr);
  let d = await draw({ score: 1234567, best: 2000000, rec: false, moves: 1234, combo: 4, biggest: 6, daily: false, at: 0 });
  const score = d.find((x) => x.text === '1.234.567');
  assert.ok(score, 'Turkish digit grouping');
  const px = Number(/(\d+)px/.exec(score.font)[1]);
  assert.ok(px <= 230 && px >= 120);
  assert.ok(d.some((x) => x.text === 'Tur skoru'));
  assert.ok(d.some((x) => x.text === 'Hamle 1.234   ·   En iyi zincir x4   ·   Rekor 2.000.000'));
  d = await draw({ score: 500, best: 500, rec: true, moves: 3, combo: 1, biggest: 3, daily: true, at: 0 });
  const badge = d.find((x) => x.text === 'Günün turu');
  assert.ok(badge, 'a daily round says so even on a record');
  assert.ok(d.some((x) => x.text === 'Hamle 3   ·   En iyi zincir x1'), 'a record leaves the best out');
  // A huge score shrinks in 10-px steps until it fits or reaches 120 px.
  d = await draw({ score: 999999999999, best: 0, rec: true, moves: 1, combo: 1, biggest: 3, daily: false, at: 0 });
  const big = d.find((x) => x.text === '999.999.999.999');
  const bigPx = Number(/(\d+)px/.exec(big.font)[1]);
  assert.ok(bigPx < 230 && bigPx >= 120 && (230 - bigPx) % 10 === 0, big.font);
  await t.close();
});

test('the card goes to the Android share, or downloads in a plain browser', async () => {
  const a = await openGame(browser, { host: { status: { mode: 'off' } } });
  await inPage(a, spyCanvas);
  await finishRound(a);
  const res = await inPage(a, () => shareScore());
  assert.equal(res, 'app');
  const calls = await inPage(a, () => window.__nativeCalls.filter((c) => c.method === 'shareImage'));
  assert.equal(calls.length, 1);
  assert.match(calls[0].args[1], /^ZÜVRA'da \d+ puan yaptım! Sen de dene: http:\/\/127\.0\.0\.1:18432\/$/);
  await a.close();

  const b = await openGame(browser);
  await inPage(b, spyCanvas);
  await finishRound(b);
  const out = await inPage(b, () => {
    // No file share in this browser: the download link.
    Object.defineProperty(navigator, 'canShare', { value: () => false, configurable: true });
    return shareScore();
  });
  assert.equal(out, 'download');
  assert.deepEqual(await inPage(b, () => window.__links), [{ download: 'zuvra-skor.png', href: 'data:image/png;base64,' }]);
  assert.equal(await inPage(b, () => document.getElementById('shareNote').textContent), 'Skor kartı indirildi.');
  // A cancelled share sheet says nothing.
  const cancel = await inPage(b, () => {
    document.getElementById('shareNote').hidden = true;
    Object.defineProperty(navigator, 'canShare', { value: () => true, configurable: true });
    Object.defineProperty(navigator, 'share', { value: () => Promise.reject(new DOMException('no', 'AbortError')), configurable: true });
    return shareScore().then((r) => [r, document.getElementById('shareNote').hidden]);
  });
  assert.deepEqual(cancel, ['cancel', true]);
  await b.close();
});

test('a screenshot of the result screen after a scoring round', async () => {
  const t = await openGame(browser);
  await startNormal(t);
  for (let k = 0; k < 3; k++) {
    await inPage(t, () => { window.__boards.readyClear(); place(0, 0); });
    await t.page.clock.runFor(800);
  }
  await placeAny(t);
  await settleFlights(t);
  await inPage(t, () => { window.__boards.lastSlotRing(); place(0, 0); });
  await t.page.clock.runFor(2000);
  assert.equal(await inPage(t, () => state), 'over');
  mkdirSync(join(ROOT, 'build/screenshots'), { recursive: true });
  await t.page.screenshot({ path: join(ROOT, 'build/screenshots/match-result-scored.png') });
  await t.close();
});
