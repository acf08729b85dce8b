// The match scripts in node:vm with the rules engine, without a document.
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from '../../lib/paths.mjs';

export { makeStorage };

const list = JSON.parse(readFileSync(join(ROOT, 'page/match/files.json'), 'utf8')).main;
export const MATCH_FILES = list.map((f) => `page/match/${f}`);

// A plain placeholder filler stands in for the localisation script.
export function fill(text, args) {
  return args ? String(text).replace(/\{(\d+)\}/g, (m, k) => (args[k] === undefined ? m : String(args[k]))) : text;
}

export function matchPage({ storage = makeStorage(), globals = {}, scripts = ['settings', 'engine', 'dda'] } = {}) {
  // The element lookup and the interface locale come with the page's first script; the profiles
  // screen the round tells of itself is the cloud's, not loaded here.
  return loadPage({ scripts, storage, files: ['page/host/hooks.js', 'page/screens/base/dom.js', ...MATCH_FILES], globals: { __t: fill, LOC: 'tr-TR', setProfileRound: () => {}, ...globals } });
}
