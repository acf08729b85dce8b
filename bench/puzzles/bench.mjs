// Puzzle core speed. The engine and the puzzle core run in this process's own realm, as a browser
// runs them (a node:vm context would route every global lookup through its sandbox).
//   DAYS   day keys built, from 2026-01-01 (default 365)
//   ROUNDS passes over the replay set (default 200)
import vm from 'node:vm';
import { pageScripts, sourceFile } from '../../test/lib/page-vm.mjs';
import { PUZZLE_FILES } from '../../test/page/puzzles/helpers.mjs';

const DAYS = Number(process.env.DAYS || 365);
const ROUNDS = Number(process.env.ROUNDS || 200);

// The DOM-free files only: the screens register start-up steps this process has no page for.
const text = [pageScripts().engine, sourceFile('page/match/daily.js'), ...PUZZLE_FILES.map((f) => sourceFile(f))].join('\n;\n');
globalThis.__t = (s) => s;
const { Puz, PUZZLES, PuzGen } = vm.runInThisContext(`${text}\n;({ Puz, PUZZLES, PuzGen })`, { filename: 'puzzle-core' });

const pct = (list, q) => list[Math.min(list.length - 1, Math.floor(q * list.length))];
const fmt = (v) => v.toFixed(2);

// Each day key once, the cache cold: what the first opening of the panel costs on that day.
const times = [];
const candidates = [];
let none = 0;
for (let k = 0; k < DAYS; k++) {
  const key = new Date(Date.UTC(2026, 0, 1 + k)).toISOString().slice(0, 10);
  const t0 = performance.now();
  const p = Puz.daily(key);
  times.push(performance.now() - t0);
  if (!p) none++;
}
times.sort((a, b) => a - b);
console.log(`daily puzzle over ${DAYS} days: median ${fmt(pct(times, 0.5))} ms, p95 ${fmt(pct(times, 0.95))} ms, worst ${fmt(times.at(-1))} ms, days without a puzzle ${none}`);

// How many generator candidates a day takes (same draws as the daily, counted here).
const opts = { steps: 6, colors: 4, rotP: 0.55, popP: 0.2, stones: 3 };
for (let k = 0; k < DAYS; k++) {
  const key = new Date(Date.UTC(2026, 0, 1 + k)).toISOString().slice(0, 10);
  const base = Number(key.replace(/-/g, '')) * 7;
  let t = 0;
  for (; t < 3000; t++) {
    const p = PuzGen.build(base + t, opts);
    if (p && Puz.turns(p.s) >= 2 && Puz.replay(p)) break;
  }
  candidates.push(t + 1);
}
candidates.sort((a, b) => a - b);
console.log(`candidates per day: median ${pct(candidates, 0.5)}, worst ${candidates.at(-1)}`);

// Replays of the 60 levels and a month of daily puzzles, as hints and code checks run them.
const set = [...PUZZLES];
for (let k = 0; k < 30; k++) set.push(Puz.daily(new Date(Date.UTC(2026, 0, 1 + k)).toISOString().slice(0, 10)));
let moves = 0;
for (const p of set) moves += p.s.split(' ').length;
const t0 = performance.now();
let ok = 0;
for (let r = 0; r < ROUNDS; r++) for (const p of set) if (Puz.replay(p)) ok++;
const ms = performance.now() - t0;
const n = ROUNDS * set.length;
console.log(`replay: ${Math.round(n / (ms / 1000))} records/s (${fmt((ms * 1000) / n)} µs each, ${fmt(moves / set.length)} moves on average), ${ok === n ? 'all solve' : `${n - ok} FAILED`}`);

// Decoding a code replays it too.
const codes = set.map((p) => Puz.encode(p));
const t1 = performance.now();
for (let r = 0; r < ROUNDS; r++) for (const c of codes) Puz.decode(c);
const ms1 = performance.now() - t1;
console.log(`decode (with its replay): ${Math.round((ROUNDS * codes.length) / (ms1 / 1000))} codes/s`);

// The undo stack: one snapshot (the state as JSON) per move, at most 200 kept per attempt.
const big = Puz.make(PUZZLES.at(-1), PUZZLES.length);
const t2 = performance.now();
let snap = '';
for (let r = 0; r < ROUNDS * 50; r++) snap = JSON.stringify(big);
const ms2 = performance.now() - t2;
const t3 = performance.now();
for (let r = 0; r < ROUNDS * 50; r++) JSON.parse(snap);
const ms3 = performance.now() - t3;
console.log(`undo snapshot of level ${PUZZLES.length}: ${snap.length} bytes (${Math.round((snap.length * 200) / 1024)} KB at the cap of 200), take ${fmt((ms2 * 1000) / (ROUNDS * 50))} µs, restore ${fmt((ms3 * 1000) / (ROUNDS * 50))} µs`);
