// An outside checker on every layer the offline page can open: axe-core finds nothing critical or
// serious on any of them, in Turkish here (axe-en.test.mjs: in English), in the look a new player
// gets (the glass theme). And the few places it caught before, each named.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { textContrast } from '../../lib/a11y.mjs';
import { start as open, sweep, ev, tick } from './axe-kit.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const start = (lang, extra) => open(browser, lang, extra);

test('axe-core finds nothing critical or serious on any layer the offline page opens (tr)', async () => {
  assert.deepEqual(await sweep(browser, 'tr'), []);
});

test('the menu chips and cards are named by what they show, then by what they are', async () => {
  for (const lang of ['tr', 'en']) {
    const boxes = ['bronze', 'silver', 'gold'].map((type, k) => ({ id: `b${k}`, type, src: 'test', t: 1 }));
    const t = await start(lang, { 'zuvra.wallet': { v: 2, gold: 250, boxes, opened: [], seen: {} } });
    const names = {};
    for (const id of ['profBtn', 'starBtn', 'hsTro', 'hsStreak']) names[id] = await axName(t, id);
    // What each shows: its text without the words for screen readers alone.
    const shown = await ev(t, () => Object.fromEntries(['profBtn', 'starBtn', 'hsTro', 'hsStreak'].map((id) => {
      const c = document.getElementById(id).cloneNode(true);
      for (const e of c.querySelectorAll('.vh, [hidden]')) e.remove();
      return [id, c.textContent.replace(/\s+/g, ' ').trim()];
    })));
    // The name starts with what the control shows first and holds the rest of it in order (a
    // badge's count may follow the words that say what the chip is).
    const words = (x) => x.toLocaleLowerCase().split(/[\s/·,]+/).filter(Boolean);
    for (const [id, name] of Object.entries(names)) {
      const want = words(shown[id]);
      const got = words(name);
      let k = 0;
      for (const w of got) if (w === want[k]) k++;
      assert.ok(got[0] === want[0] && k === want.length, `${lang} #${id}: "${name}" holds what it shows, "${shown[id]}"`);
      assert.ok(got.length > want.length, `${lang} #${id}: "${name}" says what it is`);
    }
    await t.close();
  }
});

// The name Chromium gives a control, as a screen reader hears it.
async function axName(t, id) {
  const cdp = await t.context.newCDPSession(t.page);
  try {
    const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: `#${id}` });
    const { nodes } = await cdp.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false });
    return nodes[0].name.value;
  } finally {
    await cdp.detach();
  }
}

test('the rarity tags of the shop\'s collection and the puzzle buttons read at 4.5:1 or more in every interface theme', async () => {
  const t = await start('tr');
  const themes = await ev(t, () => UI_THEMES.map((x) => x.id));
  const low = [];
  for (const id of themes) {
    await ev(t, (x) => { adminAll = true; setUITheme(x); adminAll = false; resetNav('intro'); openShop(); }, id);
    await tick(t, 300);
    for (const [item, rar] of [['ball_candy', 'common'], ['ball_neon', 'rare'], ['ball_planet', 'epic'], ['ball_gem', 'legend']]) {
      const c = await textContrast(t.page, `#shopPanel [data-id="${item}"] .rar-tag`);
      if (!(c.ratio >= 4.5)) low.push(`${id} ${item} (${rar}): ${c.ratio === null ? 'no plain backdrop' : c.ratio.toFixed(2)}`);
    }
    await ev(t, () => { resetNav('intro'); puzOpen(); });
    await tick(t, 300);
    for (const sel of ['#puzPanel .puz-go.primary', '#puzPanel .puz-day-go']) {
      const c = await textContrast(t.page, sel);
      if (!(c.ratio >= 4.5)) low.push(`${id} ${sel}: ${c.ratio === null ? 'no plain backdrop' : c.ratio.toFixed(2)}`);
    }
  }
  assert.equal(low.join('\n'), '', 'texts below 4.5:1');
  await t.close();
});
