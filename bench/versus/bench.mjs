// Versus replay speed. The engine script is taken from the page as the build assembles it and run
// in this process's own realm, as a browser (or the verification step) runs it.
import vm from 'node:vm';
import { pageScripts } from '../../test/lib/page-vm.mjs';

const OPS = Number(process.env.OPS || 2000);
const RUNS = Number(process.env.RUNS || 100);

vm.runInThisContext(pageScripts().engine, { filename: 'index.html#engine' });
const E = globalThis;
// Top-level constants of a classic script are not properties of the global object.
const VSE = vm.runInThisContext('VS_E');

// A stream of OPS valid ops. The player uses the free turns: a placement that clears, else a
// single-ring turn that clears, else up to two plain one-slot turns looking for one, else a
// placement beside a sphere of its colour. Once fewer than seven slots are free it only turns
// (the board never ends), so a long stream keeps a realistic board and mix of ops.
function clearingTurn(g) {
  for (let r = 0; r < 3; r++) {
    const keep = g.offs[r];
    for (let o = 0; o < g.n; o++) {
      if (o === keep) continue;
      g.offs[r] = o;
      const hit = g.rings.some((ring, q) => ring.slots.some((v, i) => v !== -1 && v !== E.STONE && E.group(g, q, i).length >= 3));
      g.offs[r] = keep;
      if (hit) return { t: 'r', r, k: o };
    }
  }
  return null;
}

function clearingPlace(g, free) {
  for (const [r, i] of free) {
    g.rings[r].slots[i] = g.queue[0];
    const hit = E.group(g, r, i).length >= 3;
    g.rings[r].slots[i] = -1;
    if (hit) return { t: 'p', r, i };
  }
  return null;
}

// Next to a sphere of the same colour when possible (a pair to finish later), else anywhere.
function pairingPlace(g, free, k) {
  let best = free[(k * 7) % free.length];
  let most = -1;
  for (const [r, i] of free) {
    const same = E.matchNeighbors(g, r, i).filter(([q, j]) => g.rings[q].slots[j] === g.queue[0]).length;
    if (same > most) { most = same; best = [r, i]; }
  }
  return { t: 'p', r: best[0], i: best[1] };
}

function stream(seed) {
  const g = E.vsNew(VSE, seed);
  const ops = [];
  let plain = 0;
  for (let k = 0; k < OPS && !g.over; k++) {
    const free = E.empties(g);
    let op = (free.length > 6 ? clearingPlace(g, free) : null) || clearingTurn(g);
    if (!op && (plain < 2 || free.length <= 6)) {
      const r = k % 3;
      op = { t: 'r', r, k: g.offs[r] + 1 };
      plain++;
    } else if (!op) {
      op = pairingPlace(g, free, k);
    }
    if (op.t === 'p') plain = 0;
    if (E.vsStep(VSE, g, op) !== 'ok') throw new Error('the scripted stream made a refused op');
    ops.push(op);
  }
  return ops;
}

let seed = 1;
let ops = stream(seed);
while (ops.length < OPS && seed < 50) ops = stream(++seed);
if (ops.length < OPS) throw new Error(`no seed up to ${seed} gives a ${OPS}-op match`);

// One untimed run warms the engine up; every run must reach the same board.
const first = E.vsReplay(VSE, seed, ops);
if (!first.valid || first.ops !== OPS) throw new Error('the stream does not replay whole');
const times = [];
for (let k = 0; k < RUNS; k++) {
  const t0 = performance.now();
  const x = E.vsReplay(VSE, seed, ops);
  times.push(performance.now() - t0);
  if (x.score !== first.score) throw new Error('a replay reached another score');
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
const places = ops.filter((o) => o.t === 'p').length;
console.log(`vsReplay of a ${OPS}-op stream (${places} places, ${OPS - places} turns, seed ${seed}, score ${first.score}):`);
console.log(`  median ${median.toFixed(2)} ms, best ${times[0].toFixed(2)} ms, worst ${times[times.length - 1].toFixed(2)} ms over ${RUNS} runs`);
console.log(`  ${(median * 1000 / OPS).toFixed(1)} µs per op`);
