// Runs Node test files, several at once, largest file first, reporting a line per test as
// `node --test` does.
//
//   node scripts/run-node-tests.mjs CONCURRENCY FILE...
//
// `node --test` sorts the files it is given by name, so a long file late in the alphabet starts
// last and runs on alone after the others are done. Size stands in for length: the largest files
// are mostly the longest, and no table of durations has to be kept.
import { statSync } from 'node:fs';
import { run } from 'node:test';
import { spec as lineReporter } from 'node:test/reporters';

const [concurrencyArg, ...given] = process.argv.slice(2);
const concurrency = Number(concurrencyArg);
if (!Number.isInteger(concurrency) || concurrency < 1 || given.length === 0) {
  console.error('usage: node scripts/run-node-tests.mjs CONCURRENCY FILE...');
  process.exit(2);
}

const files = given
  .map((file) => ({ file, size: statSync(file).size }))
  .sort((a, b) => b.size - a.size || (a.file < b.file ? -1 : 1))
  .map((f) => f.file);

const stream = run({ files, concurrency });
stream.on('test:fail', (ev) => {
  // A failed subtest is reported again by its parent; a failing file without tests too.
  if (!ev.todo && !ev.skip) process.exitCode = 1;
});
stream.compose(lineReporter).pipe(process.stdout);
