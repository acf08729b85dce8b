// Rules engine speed. The engine and personal difficulty scripts are taken from the page as the
// build assembles it and run in this process's own realm, as a browser runs them (a node:vm
// context would route every global call through its sandbox and measure that instead).
import vm from 'node:vm';
import { pageScripts } from '../../test/lib/page-vm.mjs';

const ROUNDS = Number(process.env.ROUNDS || 1000);
const END_TESTS = Number(process.env.END_TESTS || 50000);

const scripts = pageScripts();
vm.runInThisContext(`${scripts.engine}\n${scripts.dda}`, { filename: 'index.html#engine' });
const E = globalThis;

// A player that looks only at the state: places where the current sphere clears, else on a free
// slot picked by the op count; every seventh op, and whenever the board is full, turns a ring
// (to a clearing offset when there is one). Returns its ops as a move stream.
function play(g) {
  const ops = [];
  for (let k = 0; k < 3000 && !g.over; k++) {
    const free = E.empties(g);
    if (k % 7 === 6 || !free.length) {
      let r = k % 3;
      let off = g.offs[r] + 1;
      search: for (let rr = 0; rr < 3; rr++) {
        const keep = g.offs[rr];
        for (let o = 0; o < g.n; o++) {
          g.offs[rr] = o;
          const hit = g.rings.some((ring, q) => ring.slots.some((v, i) => v !== -1 && v !== E.STONE && E.group(g, q, i).length >= 3));
          g.offs[rr] = keep;
          if (hit) { r = rr; off = o; break search; }
        }
      }
      E.rotateBoard(g, r, off);
      E.afterRotate(g);
      ops.push({ t: 'r', r, k: off });
      continue;
    }
    let spot = free[(k * 7) % free.length];
    for (const [r, i] of free) {
      g.rings[r].slots[i] = g.queue[0];
      const hit = E.group(g, r, i).length >= 3;
      g.rings[r].slots[i] = -1;
      if (hit) { spot = [r, i]; break; }
    }
    E.placeSphere(g, spot[0], spot[1]);
    ops.push({ t: 'p', r: spot[0], i: spot[1] });
  }
  return ops;
}

// Replays recorded move streams from their seeds; only the engine's own work is timed.
function placements(cfgOf, rounds) {
  const streams = [];
  for (let s = 1; s <= rounds; s++) streams.push(play(E.newGameState(cfgOf(), E.makeRng(s))));
  let placed = 0;
  const t0 = performance.now();
  for (let s = 1; s <= rounds; s++) {
    const g = E.newGameState(cfgOf(), E.makeRng(s));
    for (const op of streams[s - 1]) {
      if (op.t === 'p') { if (E.placeSphere(g, op.r, op.i)) placed++; }
      else { E.rotateBoard(g, op.r, op.k); E.afterRotate(g); }
    }
  }
  const ms = performance.now() - t0;
  return { placed, ms };
}

// A full "cross" board on which no single-ring turn clears: the end test tries every offset.
function endTest(count) {
  const g = E.newGameState(Object.assign(E.presetFor('cross'), { startSpheres: 0 }), E.makeRng(1));
  ['010101010101', '232323232323', '454545454545'].forEach((row, r) => { g.rings[r].slots = [...row].map(Number); });
  let over = 0;
  const t0 = performance.now();
  for (let k = 0; k < count; k++) {
    g.over = false;
    E.rulesEndTest(g);
    if (g.over) over++;
  }
  const ms = performance.now() - t0;
  if (over !== count) throw new Error('the full board must end every time');
  return ms;
}

const fmt = (x, d = 0) => x.toLocaleString('en-US', { maximumFractionDigits: d, minimumFractionDigits: d });
placements(() => E.presetFor('cross'), 50); // warm-up
endTest(2000);
for (const mode of ['cross', 'ring']) {
  const r = placements(() => E.presetFor(mode), ROUNDS);
  console.log(`placements per second, "${mode}" rules, ${ROUNDS} seeded rounds (${r.placed} placements): ${fmt(r.placed / (r.ms / 1000))}`);
}
const ms = endTest(END_TESTS);
console.log(`end-of-round test on a full board where no turn clears, ${END_TESTS} runs: ${fmt((ms * 1000) / END_TESTS, 2)} µs each`);
