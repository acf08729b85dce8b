// The heads-up display follows the round: free slots, shield, hint and its warning, chain chip, spheres.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openBoard, reset, settle } from './board-kit.mjs';

let browser;
let t;
// One page for the whole file; every test starts from a fresh round on it.
before(async () => { browser = await launchBrowser(); t = await openBoard(browser); });
after(async () => { try { await t?.close(); } finally { await browser?.close(); } });

// A board without groups (in "cross" mode too) with only the listed slots of ring 0 left empty.
function fullBut(free) {
  const rings = [0, 1, 2].map((r) => Array.from({ length: 12 }, (_, i) => (r + i) % 4));
  for (const i of free) rings[0][i] = -1;
  return rings;
}

const hud = (page) => page.evaluate(() => {
  const el = (id) => document.getElementById(id);
  return {
    fill: el('fill').textContent,
    hint: el('hint').textContent,
    warn: el('hint').classList.contains('warn'),
    combo: el('combo').classList.contains('on') ? el('combo').textContent : null,
    cur: el('cur').style.getPropertyValue('--c'),
    nxt: el('nxt').style.getPropertyValue('--c'),
  };
});

const TWO_DUE = { spawnBase: 2, spawnMax: 3, stoneCap: 2, drought: [0] };

test('hint and free-slot count by what the next miss would drop', async () => {
  const cases = [
    // free slots, rules, shield, expected fill, hint, warning
    [[0, 3, 6], TWO_DUE, 0, 'Boş 3', 'Patlatmazsan 2 taş gelir', true],
    [[0, 3, 6, 9], TWO_DUE, 0, 'Boş 4', 'Patlatmazsan 2 taş gelir', false],
    [[0, 3, 6, 9], { spawnBase: 1, drought: [0] }, 0, 'Boş 4', 'Patlatmazsan 1 taş gelir', false],
    [[0, 3, 6, 9], { ...TWO_DUE, shieldOn: true }, 2, 'Boş 4 · Kalkan 2', 'Kalkan seni koruyor', false],
    [[], TWO_DUE, 0, 'Boş 0', 'Alan dolu: halkaları döndürüp grup kur', true],
  ];
  await reset(t.page);
  for (const [free, cfg, shield, fill, hint, warn] of cases) {
    await reset(t.page, { cfg, rings: fullBut(free), queue: [1, 2] });
    await t.page.evaluate((s) => { G.shield = s; setFullT(null); updateHUD(); }, shield);
    const h = await hud(t.page);
    assert.equal(h.fill, fill);
    assert.equal(h.hint, hint);
    assert.equal(h.warn, warn, `${fill}: warning`);
  }
  // A full board with the countdown running names the seconds left, rounded up.
  await reset(t.page, { rings: fullBut([]), queue: [1, 2] });
  await t.page.evaluate(() => { setFullT(3.2); updateHUD(); });
  assert.equal((await hud(t.page)).hint, 'Alan dolu! 4 sn içinde döndürüp patlat');
});

test('chain chip, current and next sphere follow the round', async () => {
  await reset(t.page, { queue: [1, 3] });
  const colors = await t.page.evaluate(() => (typeof COLORS !== 'undefined' ? COLORS : BD_DEFAULT_COLORS));
  let h = await hud(t.page);
  assert.equal(h.cur, colors[1]);
  assert.equal(h.nxt, colors[3]);
  assert.equal(h.combo, null);
  await t.page.evaluate(() => { G.streak = 3; updateHUD(); });
  assert.equal((await hud(t.page)).combo, 'Zincir x3');
  await t.page.evaluate(() => { G.streak = 9; updateHUD(); });
  assert.equal((await hud(t.page)).combo, 'Zincir x5', 'capped at the highest multiplier');
  await t.page.evaluate(() => { G.streak = 1; G.queue = []; updateHUD(); });
  h = await hud(t.page);
  assert.equal(h.combo, null);
  assert.equal(h.cur, 'transparent');
});

test('a placement through the round updates the count and the spheres', async () => {
  const E = -1;
  await reset(t.page, { rings: [new Array(12).fill(E), new Array(12).fill(E), new Array(12).fill(E)], queue: [2, 0] });
  const before = await hud(t.page);
  assert.equal(before.fill, 'Boş 36');
  await t.page.evaluate(() => place(1, 4));
  await settle(t.page, 1500);
  const after = await hud(t.page);
  const free = await t.page.evaluate(() => empties(G).length);
  assert.equal(after.fill, `Boş ${free}`);
  assert.ok(free < 35, 'the miss dropped stones as well');
  const colors = await t.page.evaluate(() => (typeof COLORS !== 'undefined' ? COLORS : BD_DEFAULT_COLORS));
  assert.equal(after.cur, colors[0], 'the next sphere moved up');
});

test('the last-gain chip hides itself 1.4 s after it was last shown', async () => {
  await reset(t.page);
  const on = () => t.page.evaluate(() => document.getElementById('last').classList.contains('on'));
  await t.page.evaluate(() => chip('last', '+30'));
  await t.page.clock.runFor(1000);
  await t.page.evaluate(() => chip('last', '+60'));
  await t.page.clock.runFor(1000);
  assert.equal(await on(), true, 'the second showing restarted the wait');
  assert.equal(await t.page.evaluate(() => document.getElementById('last').textContent), '+60');
  await t.page.clock.runFor(500);
  assert.equal(await on(), false);
});

test('a new round starts the display afresh: score 0 without the record style, no last gain, a full dial', async () => {
  await reset(t.page);
  const display = () => t.page.evaluate(() => {
    const score = document.getElementById('score');
    return [score.textContent, score.classList.contains('rec'), document.getElementById('last').classList.contains('on'),
      document.getElementById('mtNum').textContent, document.getElementById('curwrap').classList.contains('warn')];
  });
  await t.page.evaluate(() => { chip('last', '+30'); hudScore(480); hudRecord(true); hudMoveTimer(2.5, 15, 5); });
  assert.deepEqual(await display(), ['480', true, true, '3', true]);
  await t.page.evaluate(() => newGame('normal'));
  assert.deepEqual(await display(), ['0', false, false, '15', false]);
});

test('the move dial turns in 6-degree steps and writes only on change', async () => {
  await reset(t.page);
  const out = await t.page.evaluate(() => {
    const r = document.getElementById('mtR');
    const l = document.getElementById('mtL');
    const read = (f) => {
      setArc(f);
      return [r.hidden, r.firstElementChild.style.transform, l.hidden, l.firstElementChild.style.transform];
    };
    return { full: read(1), half: read(0.5), third: read(1 / 3), tiny: read(0.004), zero: read(0) };
  });
  assert.deepEqual(out.full, [false, 'rotate(45deg)', false, 'rotate(225deg)']);
  assert.deepEqual(out.half, [false, 'rotate(45deg)', true, 'rotate(45deg)']);
  assert.deepEqual(out.third, [false, 'rotate(-15deg)', true, 'rotate(45deg)']);
  assert.deepEqual(out.tiny, [true, 'rotate(-135deg)', true, 'rotate(45deg)']);
  assert.equal(out.zero[0], true);
});

test('in English the board\'s core names one stone, one second and one sphere in the singular', async () => {
  const en = await openBoard(browser, { storage: { 'zuvrad.lang': 'en' } });
  try {
    const rows = await en.page.evaluate(() => {
      const out = [];
      const fill = bdCtx.fillText;
      bdCtx.fillText = function (s, ...rest) { out.push(String(s)); return fill.call(this, s, ...rest); };
      const core = (plan) => {
        out.length = 0;
        const P = new BdParts();
        bdPartsCore(P, { t: 0, plan, g: G });
        bdPaintParts(bdCtx, P, 0, P.paints.length);
        return out.slice();
      };
      const got = [];
      try {
        setFullT(null);
        got.push(core([{ r: 0, i: 0 }]), core([{ r: 0, i: 0 }, { r: 0, i: 1 }]));
        setFullT(0.6);
        got.push(core([]));
        setFullT(2.4);
        got.push(core([]));
        setFullT(null);
        // A puzzle's board: its mode record plays a fixed queue.
        bdRoundMode = ROUND_MODES.puzzle;
        G.queue = [1];
        got.push(core([]));
        G.queue = [1, 2];
        got.push(core([]));
      } finally {
        bdRoundMode = null;
        bdCtx.fillText = fill;
      }
      return got;
    });
    assert.deepEqual(rows, [['+1', 'stone'], ['+2', 'stones'], ['1', 'second'], ['3', 'seconds'], ['1', 'sphere'], ['2', 'spheres']]);
  } finally {
    await en.close();
  }
});
