// The update dialog, its settings rows and the backup, in Chromium with the fake desktop bridge
// (and the fake Android host where it differs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { start, seed, ev, tick, store, text, shown, T0 } from '../settings/kit.mjs';

const SHOTS = join(ROOT, 'build/screenshots');
const SHA = 'ab'.repeat(32);

const release = (latest = {}) => ({
  schema: 1,
  latest: {
    version: '4.2.0', code: 60, minCode: 1, mandatory: false, url: 'https://updates.zuvra.test/releases/ZUVRA-4.2.0.exe',
    sha256: SHA, size: 48 * 1048576 + 314572, title: 'Halkalar artık daha akıcı dönüyor',
    notes: 'Bu sürümde dönüşler ve patlamalar yenilendi.',
    added: ['Yeni müzik tarzı', '<img src=x onerror=alert(1)>'], fixed: ['Tam ekranda kayan düğmeler'],
    ...latest,
  },
});
const answer = (latest) => ({ value: { code: 50, manifest: release(latest) } });

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

// The page with the desktop bridge, past its automatic check.
async function desk({ reply = answer(), storage = seed('tr'), replies = {}, lang } = {}) {
  const t = await start(browser, { storage, lang, desk: { replies: { update_check: reply, ...replies } } });
  await tick(t, 1500);
  return t;
}
const calls = async (t, cmd) => (await t.deskCalls()).filter((c) => c.cmd === cmd);
const send = (t, e) => ev(t, (x) => window.zuvraUpdate(x), e);
const settings = async (t) => {
  await ev(t, () => openSettings());
  await tick(t, 400);
};

test('the automatic check opens the dialog; later snoozes that version for a day', async () => {
  const t = await desk();
  assert.equal((await calls(t, 'update_check')).length, 1, 'one silent check 2.5 s after start');
  assert.equal(await shown(t, 'updOv'), true);
  assert.equal(await text(t, 'updCur'), '4.1.0');
  assert.equal(await text(t, 'updNew'), '4.2.0');
  assert.equal(await text(t, 'updDesc'), 'Halkalar artık daha akıcı dönüyor');
  assert.equal(await text(t, 'updSize'), 'Güncelleme boyutu: 48,3 MB');
  assert.equal(await shown(t, 'updWhy'), false);
  assert.equal(await shown(t, 'updProg'), false);
  assert.equal(await ev(t, () => document.activeElement && document.activeElement.id), 'updNow', 'Return updates');
  mkdirSync(SHOTS, { recursive: true });
  await t.page.screenshot({ path: join(SHOTS, 'update-dialog-tr.png') });

  // The notes unfold, escaped, and fold again.
  await t.page.locator('#updNotes').click();
  assert.equal(await text(t, 'updNotes'), 'Yenilikleri gizle');
  assert.deepEqual(await ev(t, () => [...document.querySelectorAll('#updBody li')].map((li) => li.textContent)),
    ['Yeni müzik tarzı', '<img src=x onerror=alert(1)>', 'Tam ekranda kayan düğmeler']);
  assert.equal(await ev(t, () => document.querySelectorAll('#updBody img').length), 0);
  assert.deepEqual(await ev(t, () => [...document.querySelectorAll('#updBody h4')].map((h) => h.textContent)), ['Eklenen özellikler', 'Düzeltilen hatalar']);
  await t.page.screenshot({ path: join(SHOTS, 'update-dialog-notes-tr.png') });
  await t.page.locator('#updNotes').click();
  assert.equal(await shown(t, 'updBody'), false);

  await t.page.locator('#updLater').click();
  assert.equal(await shown(t, 'updOv'), false);
  const st = JSON.parse(await store(t, 'zuvra.upd'));
  assert.ok(Math.abs(st.later['4.2.0'] - (T0 + 30000 + 86400000)) < 60000, 'snoozed for 24 hours');
  assert.equal(st.lastVer, '4.1.0');

  // Within the day the automatic check stays quiet for 4.2.0, but a newer release opens it.
  await t.page.reload({ waitUntil: 'load' });
  await tick(t, 2800);
  assert.equal(await shown(t, 'updOv'), false);
  await settings(t);
  assert.equal(await text(t, 'updStat'), 'Yeni sürüm var: 4.2.0');
  await t.close();

  const t2 = await desk({ reply: answer({ version: '4.3.0', code: 70 }), storage: seed('tr', { 'zuvra.upd': JSON.stringify(st) }) });
  assert.equal(await shown(t2, 'updOv'), true, 'a newer version than the snoozed one');
  await t2.close();
  // Notices off: the automatic check only updates the status line.
  const t3 = await desk({ storage: seed('tr', { 'zuvra.upd': JSON.stringify({ notify: false }) }) });
  assert.equal(await shown(t3, 'updOv'), false);
  await t3.close();
});

test('a mandatory update has no later button and the back action leaves it open', async () => {
  const t = await desk({ reply: answer({ code: 51, minCode: 52, reason: undefined }) });
  assert.equal(await shown(t, 'updOv'), true);
  assert.equal(await shown(t, 'updLater'), false);
  assert.equal(await text(t, 'updWhy'), 'Bu güncelleme zorunlu: eski sürüm sunucuyla uyumlu değil ya da bir güvenlik düzeltmesi içeriyor.');
  assert.equal(await ev(t, () => window.zuvraBack()), true);
  await t.page.keyboard.press('Escape');
  assert.equal(await shown(t, 'updOv'), true);
  await t.close();
  // Snoozed or with notices off it still opens.
  const t2 = await desk({ reply: answer({ mandatory: true, reason: 'Sunucu değişti.' }),
    storage: seed('tr', { 'zuvra.upd': JSON.stringify({ notify: false, later: { '4.2.0': T0 + 1e9 } }) }) });
  assert.equal(await shown(t2, 'updOv'), true);
  assert.equal(await text(t2, 'updWhy'), 'Sunucu değişti.');
  await t2.close();
});

test('updating: backup, download with its progress, verification, install, and each failure', async () => {
  const t = await desk({ storage: seed('tr', { 'zuvra.best': '990', 'zuvra.__sess': '{"a":1}' }) });
  await t.page.locator('#updNow').click();
  const bak = JSON.parse(await store(t, 'zuvrabak'));
  assert.equal(bak.v, 1);
  assert.equal(bak.from, '4.1.0');
  assert.equal(bak.data['zuvra.best'], '990');
  assert.equal(bak.data['zuvrap.active'], 'p1');
  assert.deepEqual(Object.keys(bak.data).filter((k) => k.startsWith('zuvra.__') || k.startsWith('zuvrad.')), [], 'no account records or device keys');
  assert.deepEqual((await calls(t, 'update_download')).map((c) => c.args),
    [{ url: 'https://updates.zuvra.test/releases/ZUVRA-4.2.0.exe', sha256: SHA, size: 48 * 1048576 + 314572 }]);
  assert.equal(await text(t, 'updPct'), 'İndiriliyor… %0');
  assert.equal(await ev(t, () => document.getElementById('updNow').disabled), true);
  assert.equal(await ev(t, () => document.getElementById('updLater').disabled), true);

  const bar = () => ev(t, () => document.getElementById('updBar').style.width);
  await send(t, { type: 'progress', pct: 37 });
  assert.equal(await text(t, 'updPct'), 'İndiriliyor… %37');
  assert.equal(await bar(), '37%');
  await t.page.screenshot({ path: join(SHOTS, 'update-dialog-progress-tr.png') });
  await send(t, { type: 'progress', pct: 140 });
  assert.equal(await text(t, 'updPct'), 'İndiriliyor… %100');
  await send(t, { type: 'progress' });
  assert.equal(await text(t, 'updPct'), 'İndiriliyor… %0');
  await send(t, { type: 'verifying' });
  assert.equal(await text(t, 'updPct'), 'Doğrulanıyor…');
  assert.equal(await bar(), '100%');
  await send(t, { type: 'ready' });
  assert.equal((await calls(t, 'update_install')).length, 1, 'installed at once, without asking again');
  await send(t, { type: 'installing' });
  assert.equal(await text(t, 'updPct'), 'Kurulum açılıyor… ZÜVRA kısa süre kapanıp yeni sürümle açılacak.');
  assert.equal(await ev(t, () => document.getElementById('updLater').disabled), false, 'the dialog may be closed while installing');

  // A failed download: its message and a whole new download on "Tekrar dene".
  await send(t, { type: 'error', code: 'hash' });
  assert.equal(await text(t, 'updErr'), 'İndirilen dosya doğrulanamadı (SHA-256 uyuşmadı). Kurulmadı.');
  assert.equal(await text(t, 'updNow'), 'Tekrar dene');
  assert.equal(await shown(t, 'updProg'), false);
  await send(t, { type: 'error', code: 'verify' });
  assert.equal(await text(t, 'updErr'),
    'Bu bilgisayarda güncelleme doğrulanamıyor: SHA-256 hesaplayan kitaplık (libcrypto) açılamadı. Hiçbir şey indirilmedi.',
    'no digest can be computed: said so, not as a mismatch or a dropped connection');
  await t.page.screenshot({ path: join(SHOTS, 'update-dialog-verify-tr.png') });
  await send(t, { type: 'error', code: 'weird' });
  assert.equal(await text(t, 'updErr'), 'İnternet bağlantısı kesildi. Bağlantını kontrol edip tekrar dene.', 'an unknown code reads as net');
  await t.page.locator('#updNow').click();
  assert.equal((await calls(t, 'update_download')).length, 2);

  // A failed install retries the installation only.
  await send(t, { type: 'error', code: 'install' });
  await t.page.locator('#updNow').click();
  assert.equal((await calls(t, 'update_download')).length, 2);
  assert.equal((await calls(t, 'update_install')).length, 2);
  await t.close();
});

test('refusals of the desktop commands become dialog errors', async () => {
  const cases = [
    [{ update_download: { error: 'url' } }, 'İndirme adresi güvenilir değil. Kurulmadı.'],
    [{ update_download: { error: 'hash' } }, 'İndirilen dosya doğrulanamadı (SHA-256 uyuşmadı). Kurulmadı.'],
    [{ update_download: { error: 'invalid argument "size" for command update_download: expected an unsigned 64-bit integer' } },
      'İnternet bağlantısı kesildi. Bağlantını kontrol edip tekrar dene.'],
  ];
  for (const [replies, message] of cases) {
    const t = await desk({ replies });
    await t.page.locator('#updNow').click();
    await tick(t, 50);
    assert.equal(await text(t, 'updErr'), message);
    await t.close();
  }
  const t = await desk({ replies: { update_install: { error: 'install' } } });
  await t.page.locator('#updNow').click();
  await send(t, { type: 'ready' });
  await tick(t, 50);
  assert.equal(await text(t, 'updErr'), 'Kurulum tamamlanmadı. Mevcut sürüm çalışmaya devam ediyor.');
  await t.close();
});

test('the settings rows: version with its code, last check, the switch and the manual check', async () => {
  const t = await desk({ reply: answer({ version: '4.1.0', code: 50 }) });
  assert.equal(await shown(t, 'updOv'), false, 'not newer');
  await settings(t);
  assert.equal(await text(t, 'updVer'), '4.1.0 (50)');
  assert.equal(await text(t, 'updStat'), 'Oyunun güncel');
  assert.equal(await ev(t, () => document.getElementById('updStat').className), 'updstat ok');
  const st = JSON.parse(await store(t, 'zuvra.upd'));
  assert.equal(await text(t, 'updLast'), await ev(t, (ms) => updFmtDate(ms), st.lastCheck));
  assert.equal(await text(t, 'updLastUp'), '—');

  await t.page.locator('#updNotify').click();
  assert.equal(JSON.parse(await store(t, 'zuvra.upd')).notify, false);
  assert.equal(await ev(t, () => document.getElementById('updNotify').getAttribute('aria-pressed')), 'false');

  // A manual check always opens the dialog, notices off or not.
  await t.setDeskReply('update_check', answer());
  await t.page.locator('#updCheck').click();
  await tick(t, 50);
  assert.equal(await shown(t, 'updOv'), true);
  assert.equal(await text(t, 'updStat'), 'Yeni sürüm var: 4.2.0');
  await t.page.locator('#updLater').click();

  const status = async (reply) => {
    await t.setDeskReply('update_check', reply);
    await t.page.locator('#updCheck').click();
    await tick(t, 50);
    return [await text(t, 'updStat'), await shown(t, 'updOv')];
  };
  assert.deepEqual(await status({ value: { code: 50, manifest: { ...release(), latest: { ...release().latest, sha256: SHA.toUpperCase() } } } }),
    ['Sürüm bilgisi geçersiz', false]);
  assert.deepEqual(await status({ error: 'net: Could not resolve host' }), ['Sunucuya ulaşılamadı. İnternet bağlantını kontrol et.', false]);
  assert.deepEqual(await status({ error: 'net: no update host is configured in this build' }), ['Bu sürümde güncelleme sunucusu tanımlı değil.', false]);
  assert.deepEqual(await status({ value: null }), ['Sunucuya ulaşılamadı. İnternet bağlantını kontrol et.', false]);
  await t.page.screenshot({ path: join(SHOTS, 'update-settings-tr.png') });
  await t.close();
});

test('after a version change the backup restores lost keys once and reloads', async () => {
  const bak = { v: 1, t: 1, from: '4.0.9', data: { 'zuvra.best': '777', 'zuvra.__sess': '{"access_token":"old"}', 'zuvra.__link': '{}', 'zuvrad.dev': '1', 'zuvrad.lockFails': '3' } };
  // Documents loaded in this tab, counted where a reload keeps them.
  const init = () => sessionStorage.setItem('__loads', String(Number(sessionStorage.getItem('__loads') || 0) + 1));
  const t = await start(browser, { init, storage: seed('tr', { 'zuvra.upd': JSON.stringify({ lastVer: '4.0.9' }), zuvrabak: JSON.stringify(bak) }) });
  await tick(t, 1200);
  // The restore reloads the tab: wait for the reloaded page to stand.
  await t.page.waitForFunction(() => sessionStorage.getItem('__loads') === '2' && document.readyState === 'complete' && typeof openSettings === 'function');
  assert.equal(await store(t, 'zuvra.best'), '777');
  assert.equal(await store(t, 'zuvra.__sess'), null, 'no old session comes back');
  assert.equal(await store(t, 'zuvra.__link'), null);
  assert.deepEqual([await store(t, 'zuvrad.dev'), await store(t, 'zuvrad.lockFails')], [null, null], 'no device keys come back');
  const st = JSON.parse(await store(t, 'zuvra.upd'));
  assert.equal(st.lastVer, '4.1.0');
  assert.ok(st.lastUpdate > 0);
  await settings(t);
  assert.notEqual(await text(t, 'updLastUp'), '—');
  await t.close();
});

test('after a version change the backup brings back the records the page would start fresh', async () => {
  // Trophies and the wallet are records every start writes anew when they are missing.
  const data = {
    'zuvra.trophy': JSON.stringify({ v: 1, total: 555, unlocked: {}, equip: {}, settled: [], history: [], protected: [] }),
    'zuvra.wallet': JSON.stringify({ v: 2, gold: 4321, earned: 4321, spent: 0, boxes: [], opened: [], opens: 0, seq: 0, done: {}, day: { d: '', mg: 0 }, pend: [], seen: {}, log: [] }),
  };
  const init = () => sessionStorage.setItem('__loads', String(Number(sessionStorage.getItem('__loads') || 0) + 1));
  const t = await start(browser, { init, storage: seed('tr', { 'zuvra.upd': JSON.stringify({ lastVer: '4.0.9' }), zuvrabak: JSON.stringify({ v: 1, t: 1, from: '4.0.9', data }) }) });
  await tick(t, 1200);
  await t.page.waitForFunction(() => sessionStorage.getItem('__loads') === '2' && document.readyState === 'complete' && typeof openSettings === 'function');
  await tick(t, 1200);
  assert.equal(JSON.parse(await store(t, 'zuvra.trophy')).total, 555);
  // The start pays the road's rewards up to 555 trophies, which the fixture's ledger lacks.
  const w = JSON.parse(await store(t, 'zuvra.wallet'));
  const road = w.log.filter((e) => e.why === 'road').reduce((n, e) => n + e.gold, 0);
  assert.equal(w.gold - road, 4321);
  assert.deepEqual(await ev(t, () => [tro.total, Wallet.st.gold]), [555, w.gold], 'the running page holds them');
  assert.equal(await ev(t, () => sessionStorage.getItem('__loads')), '2', 'one reload');
  await t.close();
});

test('a plain browser never checks; "Kontrol et" says the web version is always the latest', async () => {
  const t = await start(browser, {});
  await tick(t, 3000);
  await settings(t);
  await t.page.locator('#updCheck').click();
  assert.equal(await text(t, 'updStat'), 'Web sürümü her açılışta sunucudaki en son sürümü yükler; ayrıca güncelleme gerekmez.');
  assert.equal(await shown(t, 'updOv'), false);
  await t.close();
});

test('the Android host: its calls, the permission step and its install answer', async () => {
  const t = await start(browser, { android: { updateCheck: () => {}, updateDownload: () => {}, updateInstall: () => {} } });
  await tick(t, 1500);
  assert.deepEqual((await t.nativeCalls()).filter((c) => c.method.startsWith('update')).map((c) => c.method), ['updateCheck']);
  await send(t, { type: 'manifest', ok: true, code: 50, data: release() });
  assert.equal(await shown(t, 'updOv'), true);
  await t.page.locator('#updNow').click();
  const dl = (await t.nativeCalls()).find((c) => c.method === 'updateDownload');
  assert.deepEqual(dl.args, [release().latest.url, SHA, release().latest.size, 60]);
  await send(t, { type: 'perm' });
  assert.equal(await text(t, 'updErr'), 'Android ayarlarında ZÜVRA için "Bilinmeyen uygulamaları yükle" iznini aç, sonra geri dönüp tekrar dene.');
  await t.page.locator('#updNow').click();
  assert.equal((await t.nativeCalls()).filter((c) => c.method === 'updateInstall').length, 1, 'the primary button installs after the permission');
  assert.equal(await text(t, 'updPct'), 'Android kurulum onayı bekleniyor…');
  await send(t, { type: 'install', ok: false, code: 'cancel' });
  assert.equal(await text(t, 'updErr'), 'Kurulum iptal edildi. Mevcut sürüm çalışmaya devam ediyor.');
  await t.close();
});

test('the dialog in English', async () => {
  const t = await desk({ storage: seed('en'), reply: answer({ code: 51, minCode: 52, title: undefined }) });
  assert.equal(await text(t, 'updNow'), 'Update now');
  assert.equal(await text(t, 'updNotes'), "See what's new");
  assert.equal(await ev(t, () => document.querySelector('#updOv h2').textContent), 'A new version of ZÜVRA');
  assert.equal(await text(t, 'updSize'), 'Update size: 48.3 MB');
  assert.equal(await text(t, 'updDesc'), 'Bu sürümde dönüşler ve patlamalar yenilendi.', 'the release notes stand as published');
  await t.page.screenshot({ path: join(SHOTS, 'update-dialog-mandatory-en.png') });
  await t.close();
});

test('on a first start the menu tour waits for the update dialog', async () => {
  const storage = seed('tr');
  delete storage['zuvrad.menuTour'];
  const t = await start(browser, { storage, test: {}, desk: { replies: { update_check: answer() } } });
  await tick(t, 1500);
  assert.equal(await shown(t, 'updOv'), true);
  assert.equal(await shown(t, 'mtour'), false, 'no tour card under the dialog');
  const onTop = await ev(t, () => {
    const r = document.getElementById('updNow').getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return !!hit && !!hit.closest('#updNow');
  });
  assert.equal(onTop, true, 'the update button takes the press');
  await t.page.locator('#updLater').click();
  assert.equal(await shown(t, 'updOv'), false);
  await tick(t, 600);
  assert.equal(await shown(t, 'mtour'), true, 'the tour comes once the dialog is gone');
  assert.equal(await ev(t, () => tourI), 0, 'from its first step');
  await t.close();
});
