// Shop and inventory in headless Chromium with 1,500 owned looks: milliseconds to open the shop
// (its whole inventory listed, pictures drawn only near the view) and to draw every picture, and
// the cost of the achievement check at settlement.
import { launchBrowser, openPage } from '../../test/lib/browser.mjs';

const N = 1500;
const ROUNDS = 15;
const kinds = ['ball', 'ring', 'pop', 'aura'];
const ids = Array.from({ length: N }, (_, i) => `${kinds[i % 4]}_bench${i}`);
const storage = {
  'zuvrad.lang': 'tr', 'zuvrad.seen': '1', 'zuvra.tutDone': '1',
  'zuvra.trophy': { v: 1, total: 800, unlocked: Object.fromEntries(ids.map((id) => [id, true])) },
  'zuvra.wallet': { v: 2, gold: 5000, boxes: [], opened: [], seen: {} },
};
const median = (a) => a.slice().sort((x, y) => x - y)[a.length >> 1];

const browser = await launchBrowser();
try {
  const t = await openPage(browser, { storage, test: { noTour: true } });
  await t.page.waitForFunction(() => typeof openShop === 'function' && typeof Wallet !== 'undefined' && Wallet.st);
  const r = await t.page.evaluate(async ({ ids, rounds }) => {
    Economy.register(ids.map((id, i) => ({ id, rar: ['common', 'rare', 'epic', 'legend'][i % 4] })));
    const frame = () => new Promise((res) => requestAnimationFrame(() => setTimeout(res, 0)));
    const open = [];
    const eager = [];
    let rows = 0;
    for (let k = 0; k < rounds; k++) {
      resetNav('intro');
      await frame();
      const t0 = performance.now();
      openShop();
      document.body.getBoundingClientRect();
      open.push(performance.now() - t0);
      rows = document.querySelectorAll('#shopColl .inv-item').length;
      await frame();
      // Every picture at once, as a list without lazy pictures would draw them.
      const t1 = performance.now();
      for (const el of document.querySelectorAll('#shopColl .lz[data-icon]')) el.innerHTML = itemIcon(el.dataset.icon, 36);
      document.body.getBoundingClientRect();
      eager.push(performance.now() - t1);
    }
    // The two silent checks of a settlement with nothing new to award.
    life.ach = Object.fromEntries(ACH_DEFS.slice(0, 20).map((a) => [a.id, true]));
    const n = 2000;
    const t2 = performance.now();
    for (let k = 0; k < n; k++) checkAch(true);
    const check = (performance.now() - t2) / n;
    return { open, eager, rows, check };
  }, { ids, rounds: ROUNDS });
  console.log(`shop with ${r.rows.toLocaleString('en-US')} inventory rows (${N.toLocaleString('en-US')} owned looks): open ${median(r.open).toFixed(1)} ms median of ${ROUNDS}`
    + ` (first ${r.open[0].toFixed(1)} ms); drawing every picture at once would add ${median(r.eager).toFixed(1)} ms`);
  console.log(`checkAch at settlement (19 of 39 still open): ${(r.check * 1000).toFixed(1)} µs per call`);
  await t.close();
} finally {
  await browser.close();
}
