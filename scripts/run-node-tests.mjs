// Runs Node test files, several at once, largest file first, reporting a line per test as
// `node --test` does.
//
//   node scripts/run-node-tests.mjs [--times OUT.json] CONCURRENCY FILE...
//
// `node --test` sorts the files it is given by name, so a long file late in the alphabet starts
// last and runs on alone after the others are done. Size stands in for length: the largest files
// are mostly the longest, and no table of durations has to be kept.
//
// --times writes when each file started and ended (ms after the run's start) and each top-level
// test's duration, for bench/tests to read (the line reporter names no file), and what failed.
import { statSync, writeFileSync } from 'node:fs';
import { relative } from 'node:path';
import { run } from 'node:test';
import { spec as lineReporter } from 'node:test/reporters';

const args = process.argv.slice(2);
let timesOut = null;
if (args[0] === '--times') {
  timesOut = args[1];
  args.splice(0, 2);
}
const [concurrencyArg, ...given] = args;
const concurrency = Number(concurrencyArg);
if (!Number.isInteger(concurrency) || concurrency < 1 || given.length === 0) {
  console.error('usage: node scripts/run-node-tests.mjs [--times OUT.json] CONCURRENCY FILE...');
  process.exit(2);
}

const files = given
  .map((file) => ({ file, size: statSync(file).size }))
  .sort((a, b) => b.size - a.size || (a.file < b.file ? -1 : 1))
  .map((f) => f.file);

const stream = run({ files, concurrency });
// What failed, named once more at the end of the run: the reporter names each failure where it
// happened, thousands of lines before the end that a CI log shows.
const failures = [];
stream.on('test:fail', (ev) => {
  // A failed subtest is reported again by its parent; a failing file without tests too.
  if (ev.todo || ev.skip) return;
  process.exitCode = 1;
  const err = ev.details?.error;
  if (err?.failureType === 'subtestsFailed') return;
  const why = String(err?.cause?.message ?? err?.message ?? err ?? '').split('\n').find((l) => l.trim()) || '';
  failures.push(`${relative(process.cwd(), ev.file || '?')}: ${ev.name}${why ? ` (${why.trim().slice(0, 200)})` : ''}`);
});

if (timesOut) {
  const t0 = performance.now();
  const now = () => Math.round(performance.now() - t0);
  const byFile = new Map();
  const fileOf = (ev) => {
    const name = relative(process.cwd(), ev.file || '?');
    if (!byFile.has(name)) byFile.set(name, { file: name, start: null, end: null, tests: [] });
    return byFile.get(name);
  };
  // A file's own entry is dequeued when its process starts and completes when it ends, both as
  // they happen; its tests are reported later, in file order, with their own durations.
  stream.on('test:dequeue', (ev) => {
    const f = fileOf(ev);
    if (ev.nesting === 0 && ev.name === f.file && f.start === null) f.start = now();
  });
  stream.on('test:complete', (ev) => {
    if (ev.nesting !== 0) return;
    const f = fileOf(ev);
    const ms = Math.round(ev.details?.duration_ms ?? 0);
    if (ev.name === f.file) f.end = f.start === null ? now() : f.start + ms;
    else f.tests.push({ name: ev.name, ms, ok: !!ev.details?.passed });
  });
  stream.on('close', () => {
    const out = { concurrency, wall: now(), failures, files: [...byFile.values()] };
    writeFileSync(timesOut, JSON.stringify(out, null, 1) + '\n');
  });
}

stream.compose(lineReporter).pipe(process.stdout);
