// Puzzle core speed. The engine and the puzzle core run in this process's own realm, as a browser
// runs them (a node:vm context would route every global lookup through its sandbox).
//   DAYS   day keys built, from 2026-01-01 (default 365)
//   ROUNDS passes over the replay set (default 200)
import vm from 'node:vm';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pageScripts, sourceFile } from '../../test/lib/page-vm.mjs';
import { ROOT } from '../../test/lib/paths.mjs';

const DAYS = Number(process.env.DAYS || 365);
const ROUNDS = Number(process.env.ROUNDS || 200);

const skip = new Set(['link.js', 'codefield.js']);
const core = JSON.parse(readFileSync(join(ROOT, 'page/puzzles/files.json'), 'utf8')).main.filter((f) => !skip.has(f));
const text = [pageScripts().engine, sourceFile('page/match/daily.js'), ...core.map((f) => sourceFile(`page/puzzles/${f}`))].join('\n;\n');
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
