// Settings rows: each preference stored under its key and applied, section jumps, the switches that
// depend on the back-end, and the preferences read back after a reload.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { start, seed, ev, tick, store, text, shown, click, reload, shippedHtml } from './kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

async function settings(t) {
  await ev(t, () => openSettings());
  await tick(t, 50);
}

test('vibration: stored through the profile key, read back after a reload, a 30 ms buzz when switched on', async () => {
  const t = await start(browser);
  await ev(t, () => { window.__vib = []; navigator.vibrate = (p) => { window.__vib.push(p); return true; }; });
  await settings(t);
  assert.equal(await ev(t, () => document.getElementById('vibTog').getAttribute('aria-pressed')), 'true');
  await click(t, '#vibTog');
  assert.equal(await store(t, 'zuvra.vib'), '0');
  assert.equal(await ev(t, () => vibOn), false);
  assert.equal(await ev(t, () => document.getElementById('vibTog').getAttribute('aria-pressed')), 'false');
  await reload(t);
  assert.equal(await ev(t, () => vibOn), false, 'read once at load from zuvra.vib');
  await ev(t, () => { window.__vib = []; navigator.vibrate = (p) => { window.__vib.push(p); return true; }; });
  await settings(t);
  await click(t, '#vibTog');
  assert.equal(await store(t, 'zuvra.vib'), '1');
  assert.ok((await ev(t, () => window.__vib)).includes(30), 'switching on vibrates 30 ms');
  await t.close();
});

test('reduced motion: stored, body class, SPEED 20 makes a fade end 20 times sooner, kept after reload', async () => {
  const t = await start(browser);
  const fadeAfter = () => ev(t, () => {
    fades.length = 0;
    fades.push({ r: 0, i: 0, c: 0, t: 0, delay: 0 });
    update(0.01, 0);
    const v = fades.length ? fades[0].t : 1;
    fades.length = 0;
    return v;
  });
  const slow = await fadeAfter();
  assert.ok(Math.abs(slow - 0.045) < 1e-9, `normal rate 4.5/s: ${slow}`);
  await settings(t);
  await click(t, '#motTog');
  assert.equal(await store(t, 'zuvrad.motion'), '1');
  assert.deepEqual(await ev(t, () => [REDUCED, SPEED, document.body.classList.contains('reduced')]), [true, 20, true]);
  const fast = await fadeAfter();
  assert.ok(Math.abs(fast - 0.9) < 1e-9, `20 times faster: ${fast}`);
  await reload(t);
  assert.deepEqual(await ev(t, () => [REDUCED, SPEED, document.body.classList.contains('reduced')]), [true, 20, true]);
  await settings(t);
  await click(t, '#motTog');
  assert.equal(await store(t, 'zuvrad.motion'), '0');
  assert.deepEqual(await ev(t, () => [REDUCED, SPEED, document.body.classList.contains('reduced')]), [false, 1, false]);
  await t.close();
});

test('with the system asking for reduced motion, switching the setting off keeps SPEED at 20', async () => {
  const t = await start(browser, { reducedMotion: 'reduce' });
  assert.deepEqual(await ev(t, () => [REDUCED, SPEED, motionReduced]), [true, 20, false]);
  await settings(t);
  await click(t, '#motTog');
  await click(t, '#motTog');
  assert.equal(await store(t, 'zuvrad.motion'), '0');
  assert.deepEqual(await ev(t, () => [REDUCED, SPEED, document.body.classList.contains('reduced')]), [true, 20, true]);
  await t.close();
});

test('frame rate: stored and read back; the cap thins out the frames the loop draws', async () => {
  const t = await start(browser, { storage: seed('tr', { 'zuvrad.fps': '90' }) });
  assert.equal(await ev(t, () => fpsCap), 120, 'a stored 90 counts as 120');
  await settings(t);
  await click(t, '#fpsSeg [data-fps="60"]');
  assert.equal(await store(t, 'zuvrad.fps'), '60');
  assert.equal(await ev(t, () => fpsCap), 60);
  assert.equal(await ev(t, () => document.querySelector('#fpsSeg .on').dataset.fps), '60');
  // The tutorial board asks for a picture every frame: count what the cap lets through.
  const drawsPerSecond = async (v) => {
    await ev(t, (x) => { setFps(x); resetNav(null); }, v);
    if (!(await ev(t, () => !!TUT))) await ev(t, () => tutStart());
    await tick(t, 200);
    const a = await ev(t, () => drawCount);
    await tick(t, 1000);
    return (await ev(t, () => drawCount)) - a;
  };
  const at120 = await drawsPerSecond('120');
  const at30 = await drawsPerSecond('30');
  assert.ok(at120 >= 50, `uncapped: ${at120} draws`);
  assert.ok(at30 <= 32 && at30 >= 20, `capped at 30: ${at30} draws`);
  await t.close();
});

test('font and text size: stored as one record, classes and size on the document, board font follows', async () => {
  const t = await start(browser, { storage: seed('tr', { 'zuvrad.font': '{"f":"comic","z":"huge"}' }) });
  assert.deepEqual(await ev(t, () => [prefFont(), document.documentElement.className.includes('f-system'), document.documentElement.dataset.fz]),
    [{ f: 'system', z: 'm' }, true, 'm'], 'an unknown family and size give the defaults');
  await settings(t);
  await click(t, '#fontSeg [data-f="poppins"]');
  await click(t, '#sizeSeg [data-z="xl"]');
  assert.deepEqual(JSON.parse(await store(t, 'zuvrad.font')), { f: 'poppins', z: 'xl' });
  const doc = await ev(t, () => ({
    sys: document.documentElement.classList.contains('f-system'),
    nun: document.documentElement.classList.contains('f-nunito'),
    fz: document.documentElement.dataset.fz,
    board: TH.font,
  }));
  assert.deepEqual(doc, { sys: false, nun: false, fz: 'xl', board: "'Poppins', 'Nunito Sans', ui-rounded, system-ui, sans-serif" });
  await click(t, '#fontSeg [data-f="nunito"]');
  assert.equal(await ev(t, () => document.documentElement.classList.contains('f-nunito')), true);
  assert.equal(await ev(t, () => TH.font), "'Nunito Sans', ui-rounded, system-ui, sans-serif");
  await reload(t);
  assert.deepEqual(await ev(t, () => [document.documentElement.classList.contains('f-nunito'), document.documentElement.dataset.fz]), [true, 'xl']);
  await t.close();
});

test('language: the other one is stored and the page reloads in it; the current one does nothing', async () => {
  const t = await start(browser);
  await settings(t);
  await click(t, '#langSeg [data-lang="tr"]');
  await tick(t, 200);
  assert.equal(await ev(t, () => LANG), 'tr');
  const nav = t.page.waitForNavigation({ waitUntil: 'load' });
  await click(t, '#langSeg [data-lang="en"]');
  assert.equal(await store(t, 'zuvrad.lang'), 'en');
  await tick(t, 100);
  await nav;
  await tick(t, 1200);
  assert.equal(await ev(t, () => LANG), 'en');
  await settings(t);
  assert.equal(await ev(t, () => document.querySelector('#settingsPanel h2').textContent), 'Settings');
  assert.equal(await text(t, 'fpsNote'), 'A higher frame rate is smoother and uses the battery a little faster.');
  assert.equal(await ev(t, () => document.querySelector('#langSeg .on').dataset.lang), 'en');
  await t.close();
});

test('personal difficulty and game-data sharing switches', async () => {
  const t = await start(browser);
  await settings(t);
  assert.equal(await text(t, 'ddaSub'), 'Seviye 5 / 12. Turlar arasında oyununa göre ayarlanır.');
  await click(t, '#ddaTog');
  assert.equal(await ev(t, () => dda.enabled), false);
  assert.equal(JSON.parse(await store(t, 'zuvra.dda')).enabled, false);
  assert.equal(await text(t, 'ddaSub'), 'Kapalı: yeni turdan itibaren sabit zorluk.');
  await click(t, '#ddaTog');
  assert.equal(await text(t, 'ddaSub'), 'Açık. Seviye 5 / 12, yeni turdan itibaren geçerli.');
  assert.equal(await shown(t, 'logRow'), true, 'the back-end is configured in the test settings');
  await ev(t, () => localStorage.setItem('zuvralog.q', '[{"match_id":"a"}]'));
  await click(t, '#logTog');
  assert.equal(await store(t, 'zuvralog.off'), '1');
  assert.equal(await store(t, 'zuvralog.q'), null, 'turning sharing off drops the queued logs');
  await click(t, '#logTog');
  assert.equal(await store(t, 'zuvralog.off'), null);
  await t.close();

  const s = await start(browser, { html: shippedHtml() });
  await settings(s);
  assert.equal(await shown(s, 'logRow'), false, 'hidden without a back-end');
  await s.close();
});

test('section jumps land the heading just under the sticky bar and never scroll above the top', async () => {
  const t = await start(browser);
  await settings(t);
  const jump = (sec) => ev(t, async (id) => {
    document.querySelector(`#setNav [data-sec="${id}"]`).click();
    const scr = document.getElementById('settingsPanel');
    const bar = document.getElementById('setNav').getBoundingClientRect();
    return { top: document.getElementById(id).getBoundingClientRect().top - bar.bottom, scroll: scr.scrollTop, on: document.querySelector('#setNav .on').dataset.sec };
  }, sec);
  await ev(t, () => { REDUCED = true; });
  await tick(t, 20);
  const snd = await jump('secSnd');
  assert.equal(snd.on, 'secSnd');
  assert.ok(snd.top >= 8 && snd.top <= 16, `heading ${snd.top}px below the bar`);
  const gen = await jump('secGen');
  assert.equal(gen.scroll, 0, 'the first section scrolls to the very top');
  await t.close();
});

test('the music and effect switches and sliders reach the audio preferences when the audio engine is there', async (ctx) => {
  const t = await start(browser);
  if (!(await ev(t, () => typeof ZuvraAudio !== 'undefined' && !!ZuvraAudio.prefs))) {
    await t.close();
    ctx.skip('no audio engine in this page yet');
    return;
  }
  await settings(t);
  const before = await ev(t, () => ZuvraAudio.prefs.musicOn !== false);
  await click(t, '#musicTog');
  assert.equal(await ev(t, () => ZuvraAudio.prefs.musicOn !== false), !before);
  assert.equal(await ev(t, () => document.getElementById('volMusicRow').classList.contains('off')), before);
  await ev(t, () => { const s = document.getElementById('vol_sfx'); s.value = '40'; s.dispatchEvent(new Event('input')); });
  assert.equal(await ev(t, () => ZuvraAudio.prefs.sfx), 0.4);
  await t.close();
});

test('the Android host hears the frame rate at load and on each change; its refresh rate shapes the note', async () => {
  const t = await start(browser, { android: { maxFrameRate: 59.94 } });
  const rates = async () => (await t.nativeCalls()).filter((c) => c.method === 'setFrameRate').map((c) => c.args[0]);
  assert.deepEqual(await rates(), [120], 'told at load');
  await settings(t);
  assert.equal(await text(t, 'fpsNote'), 'Telefonunun ekranı en fazla 60 Hz gösterebiliyor; oyun 60 FPS ile çalışır.');
  await click(t, '#fpsSeg [data-fps="30"]');
  assert.deepEqual(await rates(), [120, 30]);
  assert.equal(await text(t, 'fpsNote'), 'Yüksek kare hızı daha akıcıdır, pili biraz daha hızlı harcar.', 'the screen can show the chosen rate');
  await t.close();
});
