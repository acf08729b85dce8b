// Tabs of the page on one storage where their account and profile meet: a refresh whose answer
// reaches no page (the tab closed or reloaded on the way), and the other tabs following a
// sign-out or a profile switch before they write anything more.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { openPage } from '../../lib/browser.mjs';
import { browserAndCloud, cloudPage, signedIn, NET_ERRORS } from '../../lib/cloud.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { ROOT } from '../../lib/paths.mjs';

let browser;
let cloud;
browserAndCloud((b, c) => { browser = b; cloud = c; });

const ev = (p, fn, arg) => p.evaluate(fn, arg);
// A busy machine opens a tab slowly: the waits are generous, none is a sleep.
const SLOW = { timeout: 60000 };
const until = (p, fn, arg) => p.waitForFunction(fn, arg, SLOW);
const ready = (p) => until(p, () => typeof Bridge === 'object' && Bridge !== null && typeof openSettings === 'function');
const REFRESH = 'POST /auth/v1/token?grant_type=refresh_token';
const SHOTS = join(ROOT, 'build/screenshots');
const SESSION_ENDED = 'Oturumun kapandı. Devam etmek için tekrar giriş yap.';

// Each document of a tab counts itself, and what it writes to local storage is noted in the
// tab's own session storage, with whether the other tab's word (zuvrad.moved) had come yet.
function watchTab() {
  sessionStorage.setItem('__loads', String(Number(sessionStorage.getItem('__loads') || 0) + 1));
  const doc = sessionStorage.getItem('__loads');
  let heard = false;
  addEventListener('storage', (e) => { if (e.key === 'zuvrad.moved') heard = true; }, true);
  const note = (k) => {
    if (!heard || typeof k !== 'string' || !k.startsWith('zuvra.')) return;
    const list = JSON.parse(sessionStorage.getItem('__late') || '[]');
    list.push(`${doc}:${k}`);
    sessionStorage.setItem('__late', JSON.stringify(list));
  };
  const set = Storage.prototype.setItem;
  const remove = Storage.prototype.removeItem;
  Storage.prototype.setItem = function setItem(k, v) {
    if (this === localStorage) note(k);
    return set.call(this, k, v);
  };
  Storage.prototype.removeItem = function removeItem(k) {
    if (this === localStorage) note(k);
    return remove.call(this, k);
  };
}

// A second tab in the same browser context: the same storage, its own session storage.
async function secondTab(t) {
  const p = await t.context.newPage();
  await p.addInitScript(watchTab);
  await p.addInitScript(() => { window.ZUVRA_TEST = { noTour: true }; });
  await p.goto(t.url, { waitUntil: 'load', ...SLOW });
  await ready(p);
  return p;
}

async function loadedTwice(p) {
  for (let i = 0; i < 1200; i++) {
    const s = await p.evaluate(() => [sessionStorage.getItem('__loads'), document.readyState, typeof Bridge === 'object' && Bridge !== null]).catch(() => null);
    if (s && s[0] === '2' && s[1] === 'complete' && s[2]) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('the tab did not start again');
}

async function grantArrived(n = 1) {
  for (let i = 0; i < 400 && cloud.requests(REFRESH).length < n; i++) await new Promise((r) => setTimeout(r, 10));
  assert.ok(cloud.requests(REFRESH).length >= n, 'the refresh reached the back-end');
}

// A round started with one sphere placed, as a player leaves it; its match id.
async function roundUnderWay(p) {
  await p.locator('#play').click();
  await until(p, () => state === 'play');
  const id = await ev(p, () => {
    for (let r = 0; r < G.rings.length; r++) {
      for (let i = 0; i < G.rings[r].slots.length; i++) {
        if (G.rings[r].slots[i] === -1) { place(r, i); return matchId; }
      }
    }
    return null;
  });
  assert.ok(id);
  return id;
}

// A signed-in player whose session is due for its refresh at start, with progress bound to the
// account and a result waiting in the queue.
function duePlayer() {
  const storage = returningPlayer('tr', { 'zuvrad.seen': '1', ...signedIn(cloud, 'deniz', { expiresIn: 60, account: { name: 'Deniz' } }) });
  const id = cloud.account('deniz').id;
  Object.assign(storage, {
    'zuvra.__uid': id, 'zuvra.__at': '5', 'zuvra.__synced': '5', 'zuvra.best4.n': '900',
    'zuvra.__q': JSON.stringify([{ id: 'waiting', score: 5, moves: 2, seconds: 9, uid: id }]),
  });
  return { storage, id };
}

test('a refresh whose answer reaches no page: with the back-end\'s reuse window the next page stays signed in; without it the session ends and nothing else is lost', async (t) => {
  const cases = [
    { name: 'the tab reloaded, window on', reuse: null, how: 'reload', signed: true },
    { name: 'the tab closed, another tab goes on, window on', reuse: null, how: 'close', signed: true },
    { name: 'the tab reloaded, no window', reuse: 0, how: 'reload', signed: false },
  ];
  for (const k of cases) {
    await t.test(k.name, async () => {
      cloud.reset();
      if (k.reuse !== null) cloud.configure({ refreshReuseMs: k.reuse });
      // The back-end's time stands still: however slowly this machine opens the next page, it
      // comes within the window.
      cloud.setClock({ frozen: cloud.now() });
      const { storage, id } = duePlayer();
      const spent = storage['zuvra.__sess'].refresh_token;
      // The grant is made at the back-end; its answer never comes back.
      cloud.fault({ target: 'auth:refresh_token', after: true, hang: true });
      cloud.fault({ target: 'zuvra_submit_match', status: 503, message: 'busy', times: 10 });
      const t1 = await openPage(browser, { html: cloudPage(cloud), storage, test: { noTour: true }, init: watchTab, expectErrors: NET_ERRORS });
      await grantArrived();
      let p = t1.page;
      if (k.how === 'reload') {
        await p.reload({ waitUntil: 'load', ...SLOW });
      } else {
        p = await t1.context.newPage();
        await p.addInitScript(watchTab);
        await p.goto(t1.url, { waitUntil: 'load', ...SLOW });
        await t1.page.close();
      }
      await ready(p);
      await until(p, () => Bridge.signed ? Bridge.acct !== null : Bridge.msg !== '');
      const grants = cloud.requests(REFRESH);
      assert.ok(grants.every((e) => e.body.refresh_token === spent), 'every page spent the one token it had');
      assert.deepEqual(await ev(p, () => [Bridge.signed, Bridge.msg]), k.signed ? [true, ''] : [false, SESSION_ENDED]);
      const stored = await ev(p, () => JSON.parse(localStorage.getItem('zuvra.__sess')));
      if (k.signed) {
        assert.equal(stored.refresh_token, grants[0].answer.refresh_token, 'the session the lost grant started');
        assert.equal(cloud.sessionOf(stored.access_token).error, undefined);
      } else {
        assert.equal(stored, null);
        assert.equal(grants.length, 3, 'the first grant, the refused one and its one more try');
      }
      // Whatever happened to the session, the progress, its binding and the queue are there.
      const kept = await ev(p, () => ['zuvra.__uid', 'zuvra.best4.n'].map((key) => localStorage.getItem(key)).concat([JSON.parse(localStorage.getItem('zuvra.__q') || '[]').map((e) => e.id)]));
      assert.deepEqual(kept, [id, '900', ['waiting']]);
      if (k.how === 'close') await p.close();
      await t1.close();
    });
  }
});

test('a sign-out in one tab: the other starts again signed out and says so, and writes nothing of the account into the guest progress', async () => {
  cloud.seed([{ username: 'deniz', password: 'secret1', name: 'Deniz' }]);
  const id = cloud.account('deniz').id;
  const storage = returningPlayer('tr', {
    'zuvrad.seen': '1', 'zuvra.__sess': cloud.session('deniz').record, 'zuvra.__uid': id,
    'zuvra.__guest': JSON.stringify({ 'zuvra.tutDone': '1', 'zuvra.best4.n': '12' }), 'zuvra.best4.n': '900',
  });
  const t = await openPage(browser, { html: cloudPage(cloud), storage, test: { noTour: true }, init: watchTab });
  const a = t.page;
  await ready(a);
  await until(a, () => Bridge.signed && Bridge.acct !== null);
  const b = await secondTab(t);
  await until(b, () => Bridge.signed && Bridge.acct !== null);
  // A round under way in the second tab: it is saved as the tab goes.
  const round = await roundUnderWay(b);
  await ev(a, () => openSettings());
  await Promise.all([a.waitForEvent('load', SLOW), a.locator('#acctBtn').click()]);
  await loadedTwice(b);
  const text = 'Başka bir sekmede hesaptan çıkış yapıldı.';
  assert.deepEqual(await ev(b, () => [Bridge.signed, Bridge.msg, localStorage.getItem('zuvra.__uid')]), [false, text, null]);
  assert.equal(await b.locator('#acctNote p').textContent(), text);
  await until(b, () => !document.getElementById('splash'));
  mkdirSync(SHOTS, { recursive: true });
  await b.screenshot({ path: join(SHOTS, 'tab-followed-signout-tr.png') });
  await ev(b, () => openSettings());
  assert.equal(await ev(b, () => document.getElementById('acctSub').textContent), text);
  assert.deepEqual(await ev(b, () => JSON.parse(sessionStorage.getItem('__late') || '[]').filter((w) => w.startsWith('1:'))), [],
    'the old page wrote nothing once it had heard');
  const saved = await ev(b, () => localStorage.getItem('zuvra.match'));
  assert.ok(!saved || JSON.parse(saved).id !== round, 'the account\'s round is not in the guest progress');
  assert.equal(await ev(b, () => localStorage.getItem('zuvra.best4.n')), '12');
  await b.close();
  await t.close();
});

test('a profile switch in one tab: the other starts again in that profile and says so, its round left with the old one (in English)', async () => {
  const storage = {
    'zuvrap.list': [{ id: 'pa', name: 'Ada', av: 1, created: 1 }, { id: 'pb', name: 'Bora', av: 4, created: 2 }],
    'zuvrap.active': 'pa',
    'zuvrap.data.pb': { 'zuvra.trophy': JSON.stringify({ v: 1, total: 300 }), 'zuvra.tutDone': '1' },
    'zuvra.trophy': JSON.stringify({ v: 1, total: 90 }),
    'zuvra.tutDone': '1',
    'zuvrad.lang': 'en',
    'zuvrad.seen': '1',
    'zuvrad.menuTour': '1',
  };
  const t = await openPage(browser, { storage, test: { noTour: true }, init: watchTab });
  const a = t.page;
  await until(a, () => typeof Profiles === 'object' && typeof openProfiles === 'function');
  const b = await secondTab(t);
  const round = await roundUnderWay(b);
  await ev(a, () => openProfiles());
  await Promise.all([a.waitForEvent('load', SLOW), a.locator('[data-pgo="pb"]').click()]);
  await loadedTwice(b);
  assert.equal(await ev(b, () => Profiles.active().name), 'Bora');
  const text = 'Another tab switched to the profile Bora.';
  assert.equal(await b.locator('#acctNote p').textContent(), text);
  await until(b, () => !document.getElementById('splash'));
  mkdirSync(SHOTS, { recursive: true });
  await b.screenshot({ path: join(SHOTS, 'tab-followed-profile-en.png') });
  assert.deepEqual(await ev(b, () => JSON.parse(sessionStorage.getItem('__late') || '[]').filter((w) => w.startsWith('1:'))), [],
    'the old page wrote nothing once it had heard');
  const bora = await ev(b, () => localStorage.getItem('zuvra.match'));
  assert.ok(!bora || JSON.parse(bora).id !== round, 'Ada\'s round is not in Bora\'s keys');
  assert.equal(await ev(b, () => JSON.parse(localStorage.getItem('zuvra.trophy')).total), 300);
  await b.close();
  await t.close();
});
