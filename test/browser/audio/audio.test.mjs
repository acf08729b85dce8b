// The audio engine in Chromium: an offline render is not silent with music on and silent with
// it off; the live page sounds after a click, sleeps when hidden and decodes its track.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { returningPlayer } from '../../lib/seed.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const storage = () => returningPlayer('tr', { 'zuvrad.seen': '1', 'zuvrad.piano31': '1' });

// Every context the page makes is recorded, with an analyser just before its output.
function listen() {
  window.__ctxs = [];
  const AC = window.AudioContext;
  window.AudioContext = class extends AC {
    constructor(opts) {
      super(opts);
      window.__ctxs.push(this);
      this.__an = this.createAnalyser();
      this.__an.fftSize = 2048;
      this.__an.connect(this.destination);
    }
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (dest, ...rest) {
    if (dest instanceof AudioDestinationNode && this.context.__an && this !== this.context.__an) return connect.call(this, this.context.__an, ...rest);
    return connect.call(this, dest, ...rest);
  };
}

test('an offline render: music in each style sounds, with the music off only silence', async () => {
  const t = await openPage(browser, { storage: storage() });
  const render = (style, musicOn) => t.page.evaluate(async ([style, musicOn]) => {
    ZuvraAudio.setPref('style', style);
    ZuvraAudio.setPref('musicOn', musicOn);
    const rate = 22050;
    const ctx = new OfflineAudioContext(2, rate * 3, rate);
    let x = 99;
    const rng = () => { x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0; return x / 4294967296; };
    const eng = ZuvraAudio.build(ctx, { rng });
    eng.setGame({ state: 'play', fill: 0.3, streak: 2, moves: 30 });
    for (let s = 0.12; s < 3; s += 0.12) ctx.suspend(Math.round(s * rate / 128) * 128 / rate).then(() => { eng.pump(); ctx.resume(); });
    eng.pump();
    const out = await ctx.startRendering();
    let sum = 0;
    let peak = 0;
    for (let c = 0; c < 2; c++) for (const v of out.getChannelData(c)) { sum += v * v; peak = Math.max(peak, Math.abs(v)); }
    return { rms: Math.sqrt(sum / (2 * out.length)), peak };
  }, [style, musicOn]);
  for (const style of ['piano', 'ambient']) {
    const on = await render(style, true);
    assert.ok(on.rms > 0.003, `${style}: music sounds (${on.rms})`);
    assert.ok(on.peak < 1, `${style}: no clipping (${on.peak})`);
  }
  const off = await render('piano', false);
  assert.equal(off.peak, 0, 'music off: silence');
  await t.close();
});

test('the live page: silent until a click, then sounding; hidden it sleeps, shown it wakes', async () => {
  const t = await openPage(browser, { storage: storage(), init: listen });
  assert.equal(await t.page.evaluate(() => window.__ctxs.length), 0, 'no context before a gesture');
  await t.page.waitForFunction(() => !document.getElementById('splash') || document.getElementById('splash').hidden || getComputedStyle(document.getElementById('splash')).display === 'none', null, { timeout: 15000 }).catch(() => {});
  await t.page.mouse.click(230, 60);
  await t.page.waitForFunction(() => window.__ctxs.length === 1 && window.__ctxs[0].state === 'running', null, { timeout: 10000 });
  const loud = await t.page.waitForFunction(() => {
    const a = window.__ctxs[0].__an;
    const d = new Float32Array(a.fftSize);
    a.getFloatTimeDomainData(d);
    return d.some((v) => Math.abs(v) > 1e-4);
  }, null, { timeout: 15000, polling: 100 });
  assert.ok(await loud.jsonValue());

  const hide = (hidden) => t.page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await hide(true);
  await t.page.waitForFunction(() => window.__ctxs[0].state === 'suspended', null, { timeout: 5000 });
  await hide(false);
  await t.page.waitForFunction(() => window.__ctxs[0].state === 'running', null, { timeout: 5000 });
  await t.close();
});

test('the track style decodes the page\'s own track and loops it', async () => {
  const t = await openPage(browser, { storage: storage(), init: listen });
  await t.page.mouse.click(230, 60);
  await t.page.evaluate(() => ZuvraAudio.setPref('style', 'zuvra'));
  await t.page.waitForFunction(() => ZuvraAudio.track && ZuvraAudio.track.playing, null, { timeout: 20000, polling: 100 });
  assert.deepEqual(await t.page.evaluate(() => ZuvraAudio.track), { on: true, loaded: true, playing: true, failed: false });
  const seconds = await t.page.evaluate(async () => {
    const text = document.getElementById('zuvraTrack').textContent.trim();
    const bin = atob(text);
    const bytes = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
    const b = await new OfflineAudioContext(1, 1, 44100).decodeAudioData(bytes.buffer);
    return b.duration;
  });
  assert.ok(seconds > 101 && seconds < 101.6, `decoded ${seconds} s`);
  await t.close();
});
