// Shared set-up of the match tests: the page on its menu with the fake clock, a deterministic
// random source, and small board builders run inside the page.
import { openPage } from '../../lib/browser.mjs';

export const T0 = Date.parse('2026-03-10T10:00:00Z');

export const BASE_STORAGE = {
  'zuvrap.list': [{ id: 'p1', name: 'Deniz', av: 2, created: 1 }],
  'zuvrap.active': 'p1',
  'zuvrad.lang': 'tr',
  'zuvrad.seen': '1',
  'zuvra.tutDone': '1',
  // The light interface theme the round's pictures and faces were measured under.
  'zuvra.ui': 'light',
  'zuvrad.glass41': '1',
};

// Math.random replaced by a seeded xorshift so that rounds and ids repeat from run to run.
function seedRandom(seed) {
  let s = seed >>> 0 || 1;
  Math.random = () => {
    s ^= s << 13; s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5; s >>>= 0;
    return s / 4294967296;
  };
}

// A fake Android host whose ad answers are scripted here, in the page, without eval (the page's
// policy forbids it): status is the adsStatus record; rewarded and interstitial are the answers'
// ok values (null: never answered), each 300 ms after the request.
function fakeHost(cfg) {
  window.__nativeCalls = [];
  const rec = (method, args) => window.__nativeCalls.push({ method, args });
  const answer = (type, ok, matchId) => {
    if (ok === null || ok === undefined) return;
    setTimeout(() => window.zuvraAdResult({ type, ok, matchId }), 300);
  };
  window.ZuvraNative = {
    adsStatus() { rec('adsStatus', []); return JSON.stringify(cfg.status); },
    showRewarded(id) { rec('showRewarded', [id]); answer('rewarded', cfg.rewarded, id); },
    showInterstitial() { rec('showInterstitial', []); answer('interstitial', cfg.interstitial); },
    shareImage(b64, text) { rec('shareImage', [b64.length, text]); },
  };
}

export async function openGame(browser, opts = {}) {
  const { storage = {}, time = T0, seed = 12345, init, initArg, host, ...rest } = opts;
  const inits = [
    seed ? `(${seedRandom.toString()})(${seed});` : '',
    host ? `(${fakeHost.toString()})(${JSON.stringify(host)});` : '',
    init ? `(${init.toString()})(${JSON.stringify(initArg ?? null)});` : '',
  ].join('\n');
  const t = await openPage(browser, {
    storage: { ...BASE_STORAGE, ...storage },
    clock: { time: time - 120000 },
    test: { noTour: true },
    init: inits.trim() ? inits : undefined,
    ...rest,
    goto: false,
  });
  // Paused before the page loads: time moves only when a test moves it, however slow the machine.
  await t.page.clock.pauseAt(time);
  await t.load();
  await t.page.clock.runFor(2500);
  return t;
}

// Runs code inside the page: the page's global names are in scope.
export function inPage(t, fn, arg) {
  return t.page.evaluate(fn, arg);
}

export async function pageState(t) {
  return t.page.evaluate(() => ({
    state, MODE, BLITZ, endReason, timedOut, matchEnded,
    layer: typeof curLayer === 'function' ? curLayer() : null,
    moves: G ? G.moves : null, score: G ? G.score : null, over: G ? G.over : null,
  }));
}

// Board builders, installed into the page once: each lays a prepared position on the current round.
export async function installBoards(t) {
  await t.page.evaluate(() => {
    window.__boards = {
      // Ring mode, every slot filled with 0,1,2 repeating except (0, 0); the current sphere fits
      // there without a group, and the board is then full with no turn left.
      lastSlotRing() {
        G.cfg = Object.assign({}, G.cfg, { mode: 'ring' });
        for (let r = 0; r < 3; r++) for (let i = 0; i < G.n; i++) G.rings[r].slots[i] = (i + r) % 3;
        G.rings[0].slots[0] = -1;
        G.queue[0] = 0;
        G.queue[1] = 1;
        invalidate();
      },
      // Cross mode, full, no group now, but turning ring 1 by one slot aligns every position.
      fullWithTurn() {
        G.cfg = Object.assign({}, G.cfg, { mode: 'cross' });
        for (let i = 0; i < G.n; i++) {
          G.rings[0].slots[i] = i % 3;
          G.rings[1].slots[i] = (i + 1) % 3;
          G.rings[2].slots[i] = i % 3;
        }
        invalidate();
      },
      // Two spheres of the current colour next to (0, 0): a placement there clears three.
      readyClear() {
        const c = G.queue[0];
        G.rings[0].slots[0] = -1;
        G.rings[0].slots[1] = c;
        G.rings[0].slots[2] = c;
        G.rings[0].slots[G.n - 1] = (c + 1) % 4;
        G.rings[1].slots[0] = -1;
        invalidate();
      },
      firstEmpty() {
        for (let r = 0; r < 3; r++) for (let i = 0; i < G.n; i++) if (G.rings[r].slots[i] === -1) return [r, i];
        return null;
      },
    };
  });
}

// One placement on the first empty slot (not clearing in general).
export async function placeAny(t) {
  return t.page.evaluate(() => {
    const s = window.__boards.firstEmpty();
    if (s) place(s[0], s[1]);
    return s;
  });
}

// Lets the flying stones of a miss land.
export async function settleFlights(t) {
  await t.page.clock.runFor(1500);
}

export async function startNormal(t) {
  await t.page.click('#play');
  await t.page.clock.runFor(100);
  await installBoards(t);
}
