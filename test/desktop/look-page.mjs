#!/usr/bin/env node
// Builds the page of the look tests: the game page as packed, with look-scene.js in front of its
// scripts and that script's digest added to the page's content-security policy. With --first-run
// the scene leaves storage as a new player's.
//
//   node test/desktop/look-page.mjs GAME_PAGE OUT [--first-run]
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [input, output, flag] = process.argv.slice(2);
if (!input || !output || (flag && flag !== '--first-run')) {
  console.error('usage: look-page.mjs GAME_PAGE OUT [--first-run]');
  process.exit(2);
}
const page = readFileSync(input, 'utf8');
// The browser hashes a script's text with LF line ends: keep it in that form.
const scene = `\n${flag ? 'var LOOK_FIRST_RUN = true;\n' : ''}${readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'look-scene.js'), 'utf8').replace(/\r\n?/g, '\n')}`;
const digest = `'sha256-${createHash('sha256').update(scene, 'utf8').digest('base64')}'`;
if (!page.includes('script-src ') || !/<\/title>\r?\n/.test(page)) {
  console.error(`look-page.mjs: ${input} has no script policy or no title`);
  process.exit(1);
}
const out = page
  .replace('script-src ', `script-src ${digest} `)
  .replace(/<\/title>(\r?\n)/, (m, nl) => `</title>${nl}<script>${scene}</script>${nl}`);
mkdirSync(dirname(output), { recursive: true });
writeFileSync(output, out);
