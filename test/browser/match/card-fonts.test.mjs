// The score card waits for the faces it draws with: a face the page has not used yet (here the
// glass theme's display face, switched on just before the press) never draws as a fallback.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openGame, startNormal, placeAny, settleFlights, inPage } from './helpers.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

test('every text of the score card is drawn in a face that has loaded', async () => {
  const t = await openGame(browser, { desk: { replies: { save_image: { value: '/p/zuvra-skor-1.png' } } } });
  await startNormal(t);
  await placeAny(t);
  await settleFlights(t);
  await inPage(t, () => endMatch());
  await t.page.clock.runFor(1500);
  const faces = await inPage(t, () => {
    window.__drawn = [];
    const fill = CanvasRenderingContext2D.prototype.fillText;
    CanvasRenderingContext2D.prototype.fillText = function (text, ...rest) {
      if (this.canvas.width === 1080) window.__drawn.push({ text: String(text), font: this.font, ready: document.fonts.check(this.font, String(text)) });
      return fill.call(this, text, ...rest);
    };
    // The press and the change of face in one task, so no layout in between loads the face first.
    document.body.style.fontFamily = "'Inter Custom', sans-serif";
    document.getElementById('overShare').click();
    return [...document.fonts].filter((f) => f.family.includes('Inter Custom')).map((f) => f.status);
  });
  assert.ok(faces.length >= 3 && faces.some((s) => s !== 'loaded'), `the face is not loaded yet: ${faces}`);
  for (let k = 0; k < 50 && !(await inPage(t, () => window.__drawn.length)); k++) await t.page.clock.runFor(20);
  await t.page.clock.runFor(50);
  const drawn = await inPage(t, () => window.__drawn);
  assert.ok(drawn.length >= 4, 'the card was drawn');
  assert.ok(drawn.every((d) => d.font.includes('Inter Custom')), drawn.map((d) => d.font).join(' | '));
  assert.deepEqual(drawn.filter((d) => !d.ready).map((d) => `${d.font}: ${d.text}`), [], 'drawn before its face loaded');
  assert.equal((await t.deskCalls()).filter((c) => c.cmd === 'save_image').length, 1, 'then saved as usual');
  await t.close();
});
