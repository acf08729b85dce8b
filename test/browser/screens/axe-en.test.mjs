// axe-core on every layer the offline page opens, in English (axe.test.mjs: in Turkish).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { sweep } from './axe-kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test('axe-core finds nothing critical or serious on any layer the offline page opens (en)', async () => {
  assert.deepEqual(await sweep(browser, 'en'), []);
});
