// What assistive technology is told about the settings screen: its ARIA structure as Chromium
// exposes it (test/lib/a11y.mjs), the section bar as a labelled navigation whose chosen entry is the
// current one, reached and used from the keyboard.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { ariaFaults } from '../../lib/a11y.mjs';
import { start, ev, tick } from './kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test('the structure check finds a broken widget and passes a sound one', async () => {
  const t = await openPage(browser, { html: '<!doctype html><title>x</title><link rel="icon" href="data:,"><body></body>' });
  const cases = [
    ['<div role="tablist"><button>A</button><button>B</button></div>', [
      'tablist "" owns button "A": it may own only tab', 'tablist "" owns button "B": it may own only tab']],
    ['<div role="tablist"><div><button role="tab" aria-selected="true">A</button></div><button role="tab" aria-selected="false">B</button></div>', []],
    ['<div role="tablist"><button role="tab">A</button><button role="tab">B</button></div>', ['tablist "" has 0 selected tabs, not one']],
    ['<button role="tab" aria-selected="true">A</button>', ['tab "A" is not inside tablist']],
    ['<ul><li>a</li><li>b</li></ul><div role="list"><span role="listitem">c</span></div>', []],
    ['<div role="listbox"></div>', ['listbox "" owns nothing: it needs option, group']],
    ['<nav aria-label="Parts"><button aria-current="true">A</button><button>B</button></nav>', []],
  ];
  for (const [html, want] of cases) {
    await t.page.evaluate((h) => { document.body.innerHTML = h; }, html);
    assert.deepEqual(await ariaFaults(t.page), want, html);
  }
  await t.close();
});

test('the settings screen passes the structure check; its section bar is a labelled navigation that marks the current section', async () => {
  const t = await start(browser, { lang: 'en' });
  await ev(t, () => openSettings());
  await tick(t, 300);
  assert.deepEqual(await ariaFaults(t.page), []);
  const bar = t.page.getByRole('navigation', { name: 'Sections' });
  assert.equal(await bar.getByRole('button').count(), 12, 'every section but the hidden "Messages"');
  const current = () => ev(t, () => [...document.querySelectorAll('#setNav [aria-current="true"]')].map((b) => b.textContent));
  assert.deepEqual(await current(), ['General']);
  // From the keyboard: the entries are in the tab order, and Enter jumps.
  await ev(t, () => { REDUCED = true; });
  await t.page.locator('#setNav [data-sec="secSnd"]').focus();
  await t.page.keyboard.press('Enter');
  await tick(t, 50);
  assert.deepEqual(await current(), ['Sounds']);
  assert.ok(await ev(t, () => document.getElementById('settingsPanel').scrollTop > 0));
  await t.page.keyboard.press('Shift+Tab');
  assert.equal(await ev(t, () => document.activeElement.dataset.sec), 'secFx');
  assert.deepEqual(await ariaFaults(t.page), []);
  await t.close();
});
