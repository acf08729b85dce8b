// Numbers a player reads follow one rule per language: Turkish groups thousands with a dot, English
// with a comma, on the collection's header as on its summary line, and in a round's header as on
// its result card.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { start, seed, ev, tick } from '../settings/kit.mjs';

const DIR = join(ROOT, 'build/screenshots');
let browser;
before(async () => { browser = await launchBrowser(); mkdirSync(DIR, { recursive: true }); });
after(async () => { await browser?.close(); });

const oneRing = JSON.stringify({ v: 1, total: 0, unlocked: { ring_fruit: true }, equip: {}, settled: [], history: [], protected: [] });
const text = (t, id) => ev(t, (i) => document.getElementById(i).textContent.trim(), id);

for (const [lang, total, best, score, label] of [
  ['tr', '2.400', '2.050', '12.480', 'Rekor'],
  ['en', '2,400', '2,050', '12,480', 'Best'],
]) {
  test(`${lang}: the collection's header and summary, a round's best and score, all grouped alike`, async () => {
    const t = await start(browser, { lang, storage: seed(lang, { 'zuvra.trophy': oneRing }) });
    const have = await ev(t, () => collCounts().have);
    await ev(t, () => openColl());
    await tick(t, 300);
    assert.equal(await text(t, 'collCount'), `${have} / ${total}`);
    assert.ok((await text(t, 'collLine')).startsWith(`${have}/${total} `));
    await t.page.screenshot({ path: join(DIR, `numbers-collection-${lang}.png`), clip: { x: 0, y: 0, width: 460, height: 260 } });
    await t.page.locator('#collBack').click();
    await tick(t, 300);

    // A best of 2050 for the round about to start, then a score past ten thousand counted up.
    await ev(t, () => store.set(bestKey(), '2050'));
    await t.page.locator('#play').click();
    await tick(t, 1500);
    assert.deepEqual([await text(t, 'bestLbl'), await text(t, 'best')], [label, best]);
    await ev(t, () => { G.score = 12480; wake(); });
    await tick(t, 2000);
    assert.equal(await text(t, 'score'), score);
    await t.page.screenshot({ path: join(DIR, `numbers-round-${lang}.png`), clip: { x: 0, y: 0, width: 460, height: 140 } });
    await t.close();
  });
}
