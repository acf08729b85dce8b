// The page-wide keys: Escape and "p" pause and resume, F11 in the desktop shell, Enter plays.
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
  await t.page.clock.runFor(1100);
  return t;
}

const ev = (t, fn, arg) => t.page.evaluate(fn, arg);
const now = (t) => ev(t, () => ({ st: state, cur: curLayer() }));

// Counts the open sounds the pause plays, whether or not the audio has landed.
const countSounds = () => {
  window.__sounds = [];
  if (typeof sfx !== 'undefined' && sfx) {
    for (const k of ['open', 'close']) {
      const f = sfx[k];
      sfx[k] = (...a) => { window.__sounds.push(k); return typeof f === 'function' ? f(...a) : undefined; };
    }
  }
  return typeof sfx !== 'undefined' && !!sfx;
};

test('Escape in the desktop shell goes through the back action: pause with sound, then resume', async (ctx) => {
  const t = await start({ desk: true });
  if (!(await ev(t, () => typeof newGame === 'function'))) { await t.close(); ctx.skip('no rounds yet'); return; }
  const sounds = await ev(t, countSounds);
  await ev(t, () => { window.__backs = 0; const b = window.zuvraBack; window.zuvraBack = () => { window.__backs++; return b(); }; });
  await ev(t, () => newGame('normal'));
  assert.deepEqual(await now(t), { st: 'play', cur: null });
  await t.page.keyboard.press('Escape');
  assert.deepEqual(await now(t), { st: 'paused', cur: 'pause' });
  if (sounds) assert.deepEqual(await ev(t, () => window.__sounds), ['open']);
  await t.page.keyboard.press('Escape');
  assert.deepEqual(await now(t), { st: 'play', cur: null });
  assert.equal(await ev(t, () => window.__backs), 2);
  // "p" pauses silently in the shell too, and resumes from the pause overlay.
  await t.page.keyboard.press('p');
  assert.deepEqual(await now(t), { st: 'paused', cur: 'pause' });
  await t.page.keyboard.press('p');
  assert.deepEqual(await now(t), { st: 'play', cur: null });
  // On a screen Escape goes back.
  await ev(t, () => openMenu());
  await ev(t, () => go('settingsPanel'));
  await t.page.keyboard.press('Escape');
  assert.equal((await now(t)).cur, 'intro');
  await t.close();
});

test('Escape in a browser pauses without sound and resumes only from the pause overlay', async (ctx) => {
  const t = await start();
  if (!(await ev(t, () => typeof newGame === 'function'))) { await t.close(); ctx.skip('no rounds yet'); return; }
  const sounds = await ev(t, countSounds);
  await ev(t, () => newGame('normal'));
  await t.page.keyboard.press('Escape');
  assert.deepEqual(await now(t), { st: 'paused', cur: 'pause' });
  if (sounds) assert.deepEqual(await ev(t, () => window.__sounds), []);
  await t.page.keyboard.press('Escape');
  assert.deepEqual(await now(t), { st: 'play', cur: null });
  // Paused behind the menu: Escape leaves the menu alone.
  await t.page.keyboard.press('Escape');
  await ev(t, () => openMenu());
  await t.page.keyboard.press('Escape');
  assert.deepEqual(await now(t), { st: 'paused', cur: 'intro' });
  await t.close();
});

test('keys typed into a field do nothing here', async (ctx) => {
  const t = await start();
  if (!(await ev(t, () => typeof newGame === 'function'))) { await t.close(); ctx.skip('no rounds yet'); return; }
  await ev(t, () => {
    newGame('normal');
    const i = document.createElement('input');
    i.id = 'kt';
    document.getElementById('app').appendChild(i);
    i.focus();
  });
  await t.page.keyboard.press('p');
  await t.page.keyboard.press('Escape');
  assert.deepEqual(await now(t), { st: 'play', cur: null });
  await t.close();
});

test('F11 toggles full screen through the shell, and a refusal is ignored', async () => {
  const t = await start({ desk: { replies: { toggle_fullscreen: { error: 'nope' } } } });
  await t.page.keyboard.press('F11');
  await t.page.clock.runFor(10);
  assert.deepEqual((await t.deskCalls()).filter((c) => c.cmd !== 'desk_ready'), [{ cmd: 'toggle_fullscreen', args: {} }]);
  await t.close();
  const b = await start();
  await b.page.keyboard.press('F11');
  assert.deepEqual(await b.deskCalls(), []);
  await b.close();
});

test('Enter plays from the menu, but not from a focused button or with a modifier', async (ctx) => {
  const t = await start();
  if (!(await ev(t, () => typeof newGame === 'function'))) { await t.close(); ctx.skip('no rounds yet'); return; }
  await ev(t, () => { window.__plays = 0; $('play').addEventListener('click', () => { window.__plays++; }, true); });
  await ev(t, () => $('modeBtn').focus());
  await t.page.keyboard.press('Enter');
  // Enter on a focused button presses that button, not play.
  assert.equal(await ev(t, () => window.__plays), 0);
  await ev(t, () => { closeFloat(); document.activeElement.blur(); });
  await t.page.keyboard.press('Control+Enter');
  assert.equal(await ev(t, () => window.__plays), 0);
  await ev(t, () => { $('play').disabled = true; });
  await t.page.keyboard.press('Enter');
  assert.equal(await ev(t, () => window.__plays), 0);
  await ev(t, () => { $('play').disabled = false; });
  await t.page.keyboard.press('Enter');
  assert.equal(await ev(t, () => window.__plays), 1);
  assert.deepEqual(await now(t), { st: 'play', cur: null });
  await t.close();
});

test('a hidden page pauses the round silently', async (ctx) => {
  const t = await start();
  if (!(await ev(t, () => typeof newGame === 'function'))) { await t.close(); ctx.skip('no rounds yet'); return; }
  await ev(t, () => newGame('normal'));
  await ev(t, () => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  assert.deepEqual(await now(t), { st: 'paused', cur: 'pause' });
  await t.close();
});
