// Local profiles in Chromium: the first-profile form, the profiles screen with its switches and
// the stash round trip (device keys stay), switching during a paused round, editing with a photo,
// and the screenshots of both screens.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { assertLayout } from '../../lib/layout.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const ev = (t, fn, arg) => t.page.evaluate(fn, arg);
const until = (t, fn, arg) => t.page.waitForFunction(fn, arg, { timeout: 15000 });
const keys = (t) => ev(t, () => Object.fromEntries(Object.keys(localStorage).sort().map((k) => [k, localStorage.getItem(k)])));
const own = (all) => Object.fromEntries(Object.entries(all).filter(([k]) => k.startsWith('zuvra.') && !['zuvra.audio', 'zuvra.vib', 'zuvra.upd'].includes(k)));
// What a start writes anew (the change stamp, the board laid out under the menu and its seal) aside.
const STARTS_ANEW = ['zuvra.__at', 'zuvra.match', 'zuvra.matchSeal'];
const kept = (all) => Object.fromEntries(Object.entries(own(all)).filter(([k]) => !STARTS_ANEW.includes(k)));
const TWO = {
  'zuvrap.list': [{ id: 'pa', name: 'Ada', av: 1, created: 1 }, { id: 'pb', name: 'Bora', av: 4, created: 2 }],
  'zuvrap.active': 'pa',
  'zuvrap.data.pb': { 'zuvra.trophy': JSON.stringify({ v: 1, total: 300 }), 'zuvra.tutDone': '1', 'zuvra.best.x': '4100', 'zuvra.life': JSON.stringify({ rounds: 12 }) },
  'zuvra.trophy': JSON.stringify({ v: 1, total: 90 }),
  'zuvra.tutDone': '1',
  'zuvra.__sess.x': 'kept with A',
  'zuvra.audio': JSON.stringify({ music: false }),
  'zuvra.upd': 'u-a',
  'zuvrad.lang': 'tr',
  'zuvrad.seen': '1',
  'zuvrad.menuTour': '1',
};

async function open(storage, opts = {}) {
  const t = await openPage(browser, { storage, test: { noTour: true }, ...opts });
  await until(t, () => typeof Profiles === 'object' && !document.getElementById('splash')?.classList.contains('on'));
  return t;
}

// Presses a button that reloads the page, and waits for the page that follows.
async function pressAndReload(t, locator) {
  await Promise.all([t.page.waitForEvent('load'), locator.click()]);
  await until(t, () => typeof Profiles === 'object' && typeof Bridge === 'object' && Bridge !== null);
}

test('the first start asks for a profile; the form refuses a bad name and the first profile keeps what was stored', async () => {
  const t = await open({ 'zuvrad.lang': 'tr', 'zuvrad.seen': '1', 'zuvra.trophy': JSON.stringify({ v: 1, total: 25 }) });
  const p = t.page;
  await until(t, () => !document.getElementById('profileForm').hidden);
  assert.equal(await p.locator('#profileForm h2').textContent(), 'Profilini oluştur');
  assert.equal(await p.locator('#pfCancel').isVisible(), false, 'no way around the first form');
  assert.equal(await p.locator('#profileForm .scr-h .back').isVisible(), false);
  assert.equal(await ev(t, () => document.activeElement && document.activeElement.id), 'pfName');
  assert.equal(await ev(t, () => window.zuvraBack()), false, 'the back action leaves the first form to the host');

  await p.locator('#pfName').fill(' <b> ');
  await p.locator('#pfSave').click();
  assert.equal(await p.locator('#pfErr').textContent(), 'Ad en az 2 karakter olmalı.');
  await p.locator('#pfAvs [data-av="5"]').click();
  assert.equal(await p.locator('#pfAvs [data-av="5"]').getAttribute('aria-pressed'), 'true');
  await p.locator('#pfName').fill('Irmak   Su');
  await p.locator('#pfName').press('Enter');
  // The tutorial was never done: it starts.
  await until(t, () => document.getElementById('profileForm').hidden);
  const list = await ev(t, () => JSON.parse(localStorage.getItem('zuvrap.list')));
  assert.deepEqual(list.map((x) => [x.name, x.av]), [['Irmak Su', 5]]);
  assert.equal(await ev(t, () => localStorage.getItem('zuvrap.active')), list[0].id);
  assert.equal(await ev(t, () => JSON.parse(localStorage.getItem('zuvra.trophy')).total), 25, 'the keys there were are its progress');
  assert.equal(await p.locator('#note').textContent(), 'Hoş geldin, Irmak Su');
  assert.equal(await ev(t, () => typeof TUT !== 'undefined' && !!TUT), true, 'the tutorial runs');
  await t.close();
});

test('a damaged profile list with the active id and progress intact starts on the menu, the profile rebuilt', async () => {
  // One profile: the other's stash is not part of this.
  const storage = { ...TWO, 'zuvrap.list': '1e300' };
  delete storage['zuvrap.data.pb'];
  const t = await open(storage);
  await until(t, () => typeof curLayer === 'function' && curLayer() === 'intro');
  assert.equal(await ev(t, () => document.getElementById('profileForm').hidden), true, 'no first-profile form');
  assert.deepEqual(await ev(t, () => [Profiles.activeId, Profiles.active().name, tro.total]), ['pa', 'Oyuncu', 90]);
  assert.deepEqual(await ev(t, () => JSON.parse(localStorage.getItem('zuvrap.list')).map((p) => p.id)), ['pa']);
  await t.close();
});

test('profiles screen: sorted by trophies, switch and back with every key restored and device keys kept, delete by two presses', async () => {
  const t = await open(TWO);
  const before = own(await keys(t));
  const audio = (await keys(t))['zuvra.audio'];
  await ev(t, () => openSettings());
  await t.page.locator('#profMgrBtn').click();
  await until(t, () => !document.getElementById('profilesPanel').hidden);
  const rows = await t.page.locator('#profilesPanel .profrow').allTextContents();
  assert.deepEqual(rows, ['BoraKupa 300 · Rekor 4.100 · 12 turGeçSil', 'Ada (sen)Kupa 90 · Rekor 0 · 0 turDüzenle']);
  assert.equal(await t.page.locator('#profNote').isVisible(), false, 'no note with nothing to say');

  await pressAndReload(t, t.page.locator('[data-pgo="pb"]'));
  assert.equal(await ev(t, () => Profiles.activeId), 'pb');
  let now = await keys(t);
  assert.equal(JSON.parse(now['zuvra.trophy']).total, 300);
  assert.equal(now['zuvra.__sess.x'], undefined);
  // The sync's change stamp may be written late, between the first look and the switch.
  const noStamp = (o) => Object.fromEntries(Object.entries(o).filter(([k]) => k !== 'zuvra.__at'));
  assert.deepEqual(noStamp(JSON.parse(now['zuvrap.data.pa'])), noStamp(before));
  assert.equal(now['zuvra.audio'], audio, 'device keys stay');
  assert.equal(await t.page.locator('#menuName').textContent(), 'Bora');
  assert.equal(await t.page.locator('#menuAv .pav').count(), 1, "the menu's chip shows Bora's picture");

  // The device's keys change while Bora plays; Ada gets them as they are now.
  await ev(t, () => { localStorage.setItem('zuvra.audio', '{"music":true}'); });
  await ev(t, () => openProfiles());
  await pressAndReload(t, t.page.locator('[data-pgo="pa"]'));
  now = await keys(t);
  assert.deepEqual(kept(now), kept(before), "Ada's keys as they were, account keys included");
  assert.equal(now['zuvra.audio'], '{"music":true}');
  assert.ok(now['zuvrap.data.pb'], 'Bora rests in the stash');

  await ev(t, () => openProfiles());
  const del = t.page.locator('[data-pdel="pb"]');
  await del.click();
  assert.equal(await t.page.locator('[data-pdel="pb"]').textContent(), 'Emin misin?');
  await t.page.locator('[data-pdel="pb"]').click();
  assert.equal(await t.page.locator('#profilesPanel .profrow').count(), 1);
  now = await keys(t);
  assert.equal(now['zuvrap.data.pb'], undefined);
  assert.deepEqual(kept(now), kept(before), 'deleting a profile deletes only its own keys');
  await t.close();
});

// The page's markup has no hudAv yet: the test gives the road card one.
test("the display's picture of the active profile (hudAv) is drawn with the display, and again when it changes", async () => {
  const t = await open(TWO);
  await ev(t, () => {
    const av = document.createElement('span');
    av.id = 'hudAv';
    document.getElementById('roadBtn').append(av);
    updateHUD();
  });
  assert.equal(await ev(t, () => document.getElementById('hudAv').dataset.av), '1');
  assert.equal(await t.page.locator('#hudAv .pav').count(), 1);
  await ev(t, () => { Profiles.update('pa', 'Ada', 4); updateHUD(); });
  assert.equal(await ev(t, () => document.getElementById('hudAv').dataset.av), '4');
  assert.equal(await t.page.locator('#hudAv .pav').count(), 1);
  await t.close();
});

test('switching during a paused round: the round stays with its profile and comes back with it', async () => {
  const t = await open(TWO);
  const p = t.page;
  await p.locator('#play').click();
  await until(t, () => state === 'play');
  const id = await ev(t, () => {
    for (let r = 0; r < G.rings.length; r++) {
      for (let i = 0; i < G.rings[r].slots.length; i++) {
        if (G.rings[r].slots[i] === -1) { place(r, i); return matchId; }
      }
    }
    return null;
  });
  assert.ok(id);
  await until(t, () => G.moves === 1);
  await ev(t, () => openPause(true));
  await ev(t, () => openProfiles());
  assert.equal(await p.locator('#profNote').textContent(), 'Profil değiştirirsen devam eden tur bırakılmış sayılır.');
  await pressAndReload(t, p.locator('[data-pgo="pb"]'));
  const bora = await ev(t, () => localStorage.getItem('zuvra.match'));
  assert.ok(!bora || JSON.parse(bora).id !== id, "Ada's round was not saved into Bora's keys on the way out");
  assert.equal(JSON.parse(await ev(t, () => localStorage.getItem('zuvrap.data.pa')))['zuvra.match'] ? 'saved' : 'lost', 'saved');
  await ev(t, () => openProfiles());
  await pressAndReload(t, p.locator('[data-pgo="pa"]'));
  await until(t, () => typeof matchId === 'string' && G && G.moves === 1);
  assert.equal(await ev(t, () => matchId), id, "Ada's round is back");
  await t.close();
});

test('editing the active profile: name, avatar, a photo made square, made private', async () => {
  const t = await open(TWO);
  const p = t.page;
  await ev(t, () => openProfiles());
  await p.locator('[data-pedit="pa"]').click();
  await until(t, () => !document.getElementById('profileForm').hidden);
  assert.equal(await p.locator('#profileForm h2').textContent(), 'Profili düzenle');
  assert.equal(await p.locator('#pfSave').textContent(), 'Kaydet');
  assert.equal(await p.locator('#pfName').inputValue(), 'Ada');
  await p.locator('#pfName').fill('bora');
  await p.locator('#pfSave').click();
  assert.equal(await p.locator('#pfErr').textContent(), 'Bu cihazda bu adla bir profil var.');

  // A wide PNG made in the page becomes a 160-px square JPEG.
  const png = await ev(t, () => {
    const c = document.createElement('canvas');
    c.width = 300;
    c.height = 120;
    const g = c.getContext('2d');
    g.fillStyle = '#1a7';
    g.fillRect(0, 0, 300, 120);
    return c.toDataURL('image/png').split(',')[1];
  });
  await p.locator('#pfFile').setInputFiles({ name: 'me.png', mimeType: 'image/png', buffer: Buffer.from(png, 'base64') });
  await until(t, () => !document.getElementById('pfDrop').hidden);
  assert.equal(await p.locator('#pfPick').textContent(), 'Fotoğrafı değiştir');
  assert.equal(await p.locator('#pfPub').getAttribute('aria-pressed'), 'true');
  assert.match(await p.locator('#pfNote').textContent(), /diğer oyuncular fotoğrafını/);
  await p.locator('#pfFile').setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('hello') });
  assert.equal(await p.locator('#pfErr').textContent(), 'Bu dosya bir resim değil.');
  await p.locator('#pfFile').setInputFiles({ name: 'IMG_1.HEIC', mimeType: 'image/heic', buffer: Buffer.from('not really') });
  await until(t, () => /HEIC/.test(document.getElementById('pfErr').textContent));
  await p.locator('#pfPub').click();
  assert.match(await p.locator('#pfNote').textContent(), /yalnızca sende kalır/);
  await p.locator('#pfAvs [data-av="6"]').click();
  await p.locator('#pfName').fill('Ada Nur');
  await p.locator('#pfSave').click();
  await until(t, () => !document.getElementById('profilesPanel').hidden);

  const a = await ev(t, () => Profiles.active());
  assert.deepEqual([a.name, a.av, a.photoPub], ['Ada Nur', 6, undefined]);
  assert.match(a.photo, /^data:image\/jpeg;base64,/);
  const size = await ev(t, (src) => new Promise((ok) => { const i = new Image(); i.onload = () => ok([i.width, i.height]); i.src = src; }), a.photo);
  assert.deepEqual(size, [160, 160]);
  const k = await keys(t);
  assert.deepEqual([k['zuvra.photo'] === a.photo, k['zuvra.photoPub'], k['zuvra.photoThumb']], [true, '0', undefined], 'private: no thumbnail');
  assert.match(await p.locator('#profilesPanel .profrow.me').innerHTML(), /<img alt="" src="data:image\/jpeg/);

  // Public again: the thumbnail appears.
  await p.locator('[data-pedit="pa"]').click();
  await p.locator('#pfPub').click();
  await p.locator('#pfSave').click();
  await until(t, () => !!localStorage.getItem('zuvra.photoThumb'));
  const thumb = await ev(t, () => localStorage.getItem('zuvra.photoThumb'));
  assert.ok(thumb.length < 12000);
  await t.close();
});

// What the pictures are for: both profiles with their figures, the form with its fields.
const PROFILE_TEXTS = {
  tr: { list: ['Profiller', 'Ada (sen)', 'Bora', 'Kupa 300 · Rekor 4.100 · 12 tur', 'Geç', 'Yeni profil'],
    form: ['Yeni profil', 'Fotoğraf seç', 'Oyuncu adı', 'Oluştur', 'Vazgeç'] },
  en: { list: ['Profiles', 'Ada (you)', 'Bora', 'Trophies 300 · Best 4,100 · 12 rounds', 'Switch', 'New profile'],
    form: ['New profile', 'Choose a photo', 'Player name', 'Create', 'Cancel'] },
};

test('screenshots of the profiles screen and the profile form: the texts whole, apart and inside the window', async () => {
  const dir = join(ROOT, 'build/screenshots');
  mkdirSync(dir, { recursive: true });
  for (const lang of ['tr', 'en']) {
    const t = await open({ ...TWO, 'zuvrad.lang': lang });
    await ev(t, () => openProfiles());
    await t.page.waitForTimeout(300);
    await assertLayout(t.page, '#profilesPanel', { texts: PROFILE_TEXTS[lang].list, what: `the profiles screen (${lang})` });
    await t.page.screenshot({ path: join(dir, `profiles-${lang}.png`) });
    await t.page.locator('#profNew').click();
    await until(t, () => !document.getElementById('profileForm').hidden);
    await t.page.locator('#pfName').fill(lang === 'tr' ? 'Çağla' : 'Sam');
    await t.page.waitForTimeout(300);
    await assertLayout(t.page, '#profileForm', { texts: PROFILE_TEXTS[lang].form, what: `the profile form (${lang})` });
    await t.page.screenshot({ path: join(dir, `profile-form-${lang}.png`) });
    assert.equal(await t.page.locator('#pfName').inputValue(), lang === 'tr' ? 'Çağla' : 'Sam');
    await t.close();
  }
});
