// The layout check the screenshot tests rely on, against small pages whose faults are known.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { assertLayout, layoutOf } from '../../lib/layout.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const page = (body) => `<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,"><style>
  body { margin: 0; font: 16px/20px sans-serif; }
  .abs { position: absolute; }
</style><body>${body}</body>`;

// Each case: a page and what the check must find in it (texts abridged as the check reports them).
const CASES = [
  { name: 'a plain column', body: '<p>Oyna</p><p>Ayarlar</p>', want: {} },
  { name: 'two texts drawn over each other', body: '<div class="abs" style="left:10px;top:10px">Rekor 1200</div><div class="abs" style="left:30px;top:14px">Kupa 30</div>',
    want: { overlap: ['Rekor 1200 × Kupa 30'] } },
  { name: 'a box over a text that lets it through', body: '<div class="abs" style="left:10px;top:10px">Altın</div><div class="abs" style="left:0;top:0;width:200px;height:60px"><span style="position:relative;left:12px;top:12px">Mağaza</span></div>',
    want: { overlap: ['Altın × Mağaza'] } },
  { name: 'an opaque sheet over the screen', body: '<div class="abs" style="left:10px;top:10px">Oyna</div><div class="abs" style="left:0;top:0;width:300px;height:80px;background:#fff"><span style="position:relative;left:12px;top:12px">Oyun modu</span></div>',
    want: {} },
  { name: 'a text cut by its own box', body: '<div style="width:60px;overflow:hidden;white-space:nowrap;text-overflow:ellipsis">Bütün oyuncular, kupaya göre</div>',
    want: { cut: ['Bütün oyuncular, kupaya göre'] } },
  { name: 'a text cut by a parent that does not scroll', body: '<div style="width:80px;height:20px;overflow:hidden"><span style="white-space:nowrap">Arkadaş kodun: ECE4IK21</span></div>',
    want: { cut: ['Arkadaş kodun: ECE4IK21'] } },
  { name: 'a faded decoration over the edge of a text\'s box cuts nothing', body: '<button style="position:relative;width:200px;overflow:hidden">Hesap oluştur<span class="abs" style="left:-100px;top:-100px;width:400px;height:400px;opacity:0"></span></button>',
    want: {} },
  { name: 'a text past the right edge', body: '<div class="abs" style="left:420px;top:10px;white-space:nowrap">Çıkış yap</div>',
    want: { outside: ['Çıkış yap'] } },
  { name: 'a text pushed out of the window where its parent hides it', body: '<div style="width:400px;height:300px;overflow:hidden"><span style="position:relative;left:480px">Oyna</span></div>',
    want: { outside: ['Oyna'], texts: [] } },
  { name: 'rows scrolled out of a list are not in the picture', body: '<div style="height:40px;overflow-y:auto"><p style="margin:0">bir</p><p style="margin:0">iki</p><p style="margin:0">üç</p><p style="margin:0">dört</p></div>',
    want: { texts: ['bir', 'iki'] } },
  { name: 'hidden, transparent and invisible texts are not in the picture, nor text for screen readers alone', body: '<p hidden>gizli</p><p style="opacity:0">saydam</p><p style="visibility:hidden">görünmez</p><p>görünür</p><button>12 <span style="position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap">Kupa Yolu</span></button>',
    want: { texts: ['görünür', '12'] } },
];

test('the layout check finds texts over each other, cut off or outside the viewport, and only those', async () => {
  const t = await openPage(browser, { html: page(''), viewport: { width: 400, height: 300 } });
  for (const c of CASES) {
    await t.page.setContent(page(c.body));
    const r = await layoutOf(t.page, 'body');
    const { texts, ...faults } = c.want;
    assert.deepEqual({ outside: r.outside, cut: r.cut, overlap: r.overlap }, { outside: [], cut: [], overlap: [], ...faults }, c.name);
    if (texts) assert.deepEqual(r.texts, texts, c.name);
  }
  await t.close();
});

test('assertLayout fails on an expected text that does not show and names what it checked', async () => {
  const t = await openPage(browser, { html: page('<p>Ayşe</p><p hidden>Mert</p>'), viewport: { width: 400, height: 300 } });
  await assertLayout(t.page, 'body', { texts: ['Ayşe', /^Ay/] });
  await assert.rejects(assertLayout(t.page, 'body', { texts: ['Mert'], what: 'the list' }), (e) => /the list/.test(e.message) && /Mert/.test(e.message));
  await assert.rejects(layoutOf(t.page, '#nothing'), /no #nothing/);
  await t.close();
});
