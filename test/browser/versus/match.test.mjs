// Versus in Chromium: two players, each in a browser context of its own, on one test back-end.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { openPage } from '../../lib/browser.mjs';
import { browserAndCloud, cloudPage, signedIn, NET_ERRORS } from '../../lib/cloud.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { ROOT } from '../../lib/paths.mjs';

const SHOTS = join(ROOT, 'build/screenshots');
const HOUR = 3600 * 1000;

let browser;
let cloud;
browserAndCloud((b, c) => { browser = b; cloud = c; });
before(() => mkdirSync(SHOTS, { recursive: true }));

// A signed-in player's page, past its splash, with the back-end's own verification address.
// Seat names are the fake's (the page's own profile name is not ours to set here).
async function player(username, name, { lang = 'tr' } = {}) {
  cloud.versus.conf.names[username] = name;
  const storage = returningPlayer(lang, { 'zuvrad.seen': '1', ...signedIn(cloud, username, { account: { name } }) });
  const t = await openPage(browser, { html: cloudPage(cloud, { vsVerifyUrl: '' }), storage, test: { noTour: true }, expectErrors: NET_ERRORS });
  await t.page.waitForFunction(() => typeof Vs === 'object' && typeof Bridge === 'object' && Bridge.signed);
  await t.page.waitForFunction(() => !document.getElementById('intro').hidden, null, { timeout: 15000 });
  return t;
}

const ev = (t, fn, arg) => t.page.evaluate(fn, arg);
const until = (t, fn, arg, timeout = 20000) => t.page.waitForFunction(fn, arg, { timeout, polling: 50 });
// A condition on the fake's side, checked until it holds.
async function eventually(cond, what, timeout = 15000) {
  const end = Date.now() + timeout;
  while (!cond()) {
    if (Date.now() > end) throw new Error(`${what}: not within ${timeout} ms`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

// Polled from here, one evaluation at a time: holds across a reload.
async function settled(t, fn, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await t.page.evaluate(fn).catch(() => false)) return;
    if (Date.now() > end) {
      const seen = await t.page.evaluate(() => [typeof Vs === 'object' && Vs.phase, curLayer(), document.querySelector('#vsOver .scr-h h2').textContent, localStorage.getItem('zuvra.__vs')]).catch((e) => String(e));
      throw new Error(`not reached in ${timeout} ms: ${fn}; the page shows ${JSON.stringify(seen)}`);
    }
    await new Promise((ok) => setTimeout(ok, 100));
  }
}
const text = (t, sel) => t.page.locator(sel).first().textContent();
const shown = (t, id) => until(t, (i) => { const e = document.getElementById(i); return !!e && !e.hidden; }, id);

// The VS mode chosen in the mode sheet, then Play, as a player opens it.
async function openVersus(t) {
  if (await ev(t, () => document.getElementById('intro').hidden)) await ev(t, () => openMenu());
  await t.page.locator('#modeBtn').click();
  await t.page.locator('#modeSheet [data-mode="vs"]').click();
  await t.page.locator('#play').click();
  await shown(t, 'vsPanel');
}

// A friend room made by a, joined by b with the code typed loosely; both in the lobby.
async function friendRoom(a, b) {
  await openVersus(a);
  await a.page.locator('[data-vs-kind="friend"]').click();
  await a.page.locator('#vsCreate').click();
  await until(a, () => /^[A-Z0-9]{6}$/.test((document.getElementById('vsRoomCode') || {}).textContent || ''));
  const code = await text(a, '#vsRoomCode');
  await openVersus(b);
  await b.page.locator('[data-vs-kind="friend"]').click();
  await b.page.locator('#vsCode').pressSequentially(`${code.slice(0, 2).toLowerCase()}-${code.slice(2, 4)} ${code.slice(4)}`);
  assert.equal(await b.page.locator('#vsCode').inputValue(), code);
  await b.page.locator('#vsJoin').click();
  await until(b, () => !document.getElementById('vsRoom').hidden || /bulunamadı|Bağlantı|kurulmadı|dolu|kapandı/.test(document.getElementById('vsStatus').textContent));
  assert.equal(await ev(b, () => document.getElementById('vsRoom').hidden ? document.getElementById('vsStatus').textContent : ''), '');
  return code;
}

// Free slots by the page's own board, tapped where they are drawn.
async function tapFree(t, k) {
  await until(t, () => !busy && !ptr && state === 'play');
  // A slot where the current sphere clears when there is one, so the match has a score.
  const [r, i] = await ev(t, (k) => {
    const f = empties(G);
    const hit = f.find(([r, i]) => { const s = G.rings[r].slots; s[i] = G.queue[0]; const n = group(G, r, i).length; s[i] = -1; return n >= 3; });
    return hit || f[(k * 5) % f.length];
  }, k);
  const [x, y] = await ev(t, ([r, i]) => {
    const a = i * step + views[r].target;
    const box = document.getElementById('cv').getBoundingClientRect();
    return [box.left + cx + R * RF[r] * Math.sin(a), box.top + cy - R * RF[r] * Math.cos(a)];
  }, [r, i]);
  await t.page.mouse.click(x, y);
  await until(t, (m) => G.moves >= m, k + 1);
}

const rings = (t, expr) => ev(t, (e) => { const g = eval(e); return JSON.stringify({ rings: g.rings.map((x) => x.slots), offs: g.offs, score: g.score }); }, expr);

test('a friend match from the room code to the verified result, on a server clock an hour off', async () => {
  cloud.versus.conf.countdownMs = 2000;
  cloud.versus.conf.durationS = 20;
  cloud.setClock({ skew: HOUR });
  const a = await player('deniz', 'Deniz');
  const b = await player('ece', 'Ece');
  const code = await friendRoom(a, b);
  assert.match(await text(b, '#vsRoom .vs-seats'), /Deniz/);
  await until(a, () => /Ece/.test(document.querySelector('#vsRoom .vs-seats').textContent));
  assert.equal(await text(a, '#vsRoomLine'), 'İkiniz de hazır olunca maç 5 saniyelik geri sayımla başlar.');
  await a.page.locator('#vsReady').click();
  await until(b, () => /Deniz hazır\. Sen de hazır olunca maç başlar\./.test(document.getElementById('vsRoomLine').textContent));
  await a.page.screenshot({ path: join(SHOTS, 'vs-lobby-tr.png') });
  // What the countdown shows, recorded as it happens (a loaded machine may look too late).
  for (const t of [a, b]) {
    await ev(t, () => {
      window.__vsCount = [];
      const box = document.getElementById('vsCount');
      new MutationObserver(() => {
        if (!box.hidden) window.__vsCount.push([document.getElementById('vsCountN').textContent, box.querySelector('span').textContent, state]);
      }).observe(box, { attributes: true, childList: true, subtree: true, characterData: true });
    });
  }
  await b.page.locator('#vsReady').click();

  // The countdown on both sides, then play on the server's time.
  for (const t of [a, b]) await until(t, () => state === 'play' && Vs.phase === 'play');
  const seen = await ev(a, () => window.__vsCount);
  assert.ok(seen.some(([n, line, st]) => /^[12]$/.test(n) && line === 'Ece ile maç başlıyor' && st === 'vsready'), JSON.stringify(seen));
  await until(a, () => window.__vsCount.some(([n]) => n === 'Başla!'));
  assert.ok(Math.abs(await ev(a, () => Vs.off) - HOUR) < 2000, 'the page reads the server\'s clock');
  for (let k = 0; k < 4; k++) await tapFree(a, k);
  // Turning the outer ring with the keys, then more placements after it.
  await until(a, () => !busy && !ptr);
  await a.page.keyboard.press('ArrowDown');
  await a.page.keyboard.press('ArrowRight');
  await until(a, () => G.offs[2] !== 0 || G.offs[0] !== 0);
  for (let k = 4; k < 7; k++) await tapFree(a, k);
  // A turn as the last move: no placement after it carries its ring's offset, so it reaches the
  // op stream as a turn of its own or not at all.
  await until(a, () => !busy && !ptr);
  const turnedFrom = await ev(a, () => G.offs.slice());
  await a.page.keyboard.press('ArrowRight');
  await until(a, (was) => G.offs.some((k, r) => k !== was[r]), turnedFrom);
  await until(a, () => Vs.outbox.length === 0);
  const lastOp = [...cloud.versus.rooms.values()].find((r) => r.code === code).moves.host.at(-1).o;
  const turnedTo = await ev(a, () => G.offs.slice());
  assert.equal(lastOp.t, 'r', JSON.stringify(lastOp));
  assert.notEqual(turnedTo[lastOp.r], turnedFrom[lastOp.r], 'the op names the ring turned');
  assert.equal(lastOp.k, turnedTo[lastOp.r]);
  const aBoard = await rings(a, 'G');
  await until(b, (want) => { const g = Vs.opp; return JSON.stringify({ rings: g.rings.map((x) => x.slots), offs: g.offs, score: g.score }) === want; }, aBoard);
  const aScore = JSON.parse(aBoard).score;
  await until(b, (s) => document.getElementById('vsOppScore').textContent === s, String(aScore));
  assert.equal(await ev(b, () => !document.getElementById('vsBar').hidden), true);
  await a.page.screenshot({ path: join(SHOTS, 'vs-play-tr.png') });
  await b.page.screenshot({ path: join(SHOTS, 'vs-mirror-tr.png') });

  // Time runs out on the server's clock: both see the verified result.
  for (const t of [a, b]) await until(t, () => Vs.phase === 'result', null, 30000);
  const room = [...cloud.versus.rooms.values()].find((r) => r.code === code);
  const replayed = cloud.versus.replay(room.seed, room.moves.host.map((m) => m.o));
  assert.equal(replayed.valid, true);
  assert.equal(replayed.score, aScore);
  assert.equal(await text(a, '#vsMyScore'), String(aScore));
  assert.equal(await text(b, '#vsTheirScore'), String(aScore));
  const aTitle = await text(a, '#vsOver .scr-h h2');
  assert.equal(aTitle, aScore > 0 ? 'Kazandın' : 'Berabere');
  assert.equal(await text(a, '#vsOverStatus'), 'Dostluk maçı lig puanını etkilemez.');
  assert.equal(await text(a, '#vsAgain'), 'Rövanş');
  assert.equal(await ev(a, () => localStorage.getItem('zuvra.__vs')), null);
  await a.page.screenshot({ path: join(SHOTS, 'vs-result-tr.png') });

  // A rematch: asked by one, answered by the other, both land in the new room's lobby.
  await a.page.locator('#vsAgain').click();
  await until(b, () => /Deniz rövanş istiyor!/.test(document.getElementById('vsOverStatus').textContent));
  await b.page.locator('#vsAgain').click();
  for (const t of [a, b]) await until(t, () => Vs.phase === 'lobby' && !document.getElementById('vsRoom').hidden);
  const newId = await ev(a, () => Vs.room.id);
  assert.notEqual(newId, room.id);
  // The host closes the new room: the guest is told who left.
  await a.page.locator('#vsLeave').click();
  await until(b, () => document.getElementById('vsStatus') && document.getElementById('vsStatus').textContent === 'Oda sahibi odadan ayrıldı.');
  assert.equal(await ev(b, () => Vs.phase), 'idle');
  await a.close();
  await b.close();
});

test('a quick search joins again when its ticket is gone, cancels, then meets; reload during play and after the end', async () => {
  cloud.versus.conf.countdownMs = 600;
  cloud.versus.conf.durationS = 90;
  const a = await player('deniz', 'Deniz');
  const b = await player('ece', 'Ece');
  await openVersus(a);
  // A kind named like an inherited property is no kind: no search starts.
  for (const k of ['constructor', 'toString', '__proto__']) await ev(a, (kind) => Vs.pick(kind), k);
  assert.equal(await ev(a, () => Vs.phase), 'idle');
  assert.equal(cloud.requests('vs_queue_join').length, 0);
  await a.page.locator('[data-vs-kind="quick"]').click();
  await shown(a, 'vsRoom');
  await until(a, () => /^Rakip aranıyor… 0:0\d$/.test(document.getElementById('vsRoomLine').textContent));
  assert.equal(await text(a, '#vsLeave'), 'Aramayı iptal et');
  cloud.versus.tickets.clear();
  await eventually(() => cloud.requests('vs_queue_join').length === 2, 'a search whose ticket is gone joins the queue again');
  await a.page.locator('#vsLeave').click();
  await shown(a, 'vsPanel');
  await eventually(() => cloud.requests('vs_queue_leave').length >= 1 && cloud.versus.tickets.size === 0, 'the cancelled search leaves the queue');

  await a.page.locator('[data-vs-kind="quick"]').click();
  await until(a, () => Vs.phase === 'queue');
  await openVersus(b);
  await b.page.locator('[data-vs-kind="quick"]').click();
  for (const t of [a, b]) await until(t, () => Vs.phase === 'play');
  await tapFree(a, 0);
  await tapFree(a, 1);
  await until(a, () => Vs.outbox.length === 0);
  const before = await rings(a, 'G');
  await a.page.reload();
  await until(a, () => typeof Vs === 'object' && Vs.phase === 'play');
  assert.equal(await rings(a, 'G'), before);
  assert.equal(await ev(a, () => Vs.seq), 2);
  assert.match(await text(a, '#note'), /Maça geri döndün/);
  const room = [...cloud.versus.rooms.values()].find((r) => r.status === 'playing');
  const shownLeft = await ev(a, () => document.getElementById('vsTime').textContent);
  const left = (room.end_ms - cloud.now()) / 1000;
  const [m, s] = shownLeft.split(':').map(Number);
  assert.ok(Math.abs(m * 60 + s - left) <= 2, `time left ${shownLeft}, the server says ${left} s`);
  await tapFree(a, 2);
  await until(a, () => Vs.outbox.length === 0);
  // The server ends the match sooner: the pages take every time from the room.
  room.end_ms = cloud.now() + 2500;

  // No verification service: the devices' own scores, unverified, with a new search on offer.
  cloud.versus.conf.verify = 'missing';
  await until(a, () => Vs.phase === 'result', null, 15000);
  assert.equal(await text(a, '#vsOver .scr-h h2'), 'Maç bitti');
  assert.match(await text(a, '#vsOverWhy'), /VS doğrulama hizmeti kurulu değil/);
  assert.equal(await ev(a, () => !document.getElementById('vsAgain').hidden), true);
  assert.equal(await text(a, '#vsMyScore'), String(await ev(a, () => G.score)));

  // A reload after the end goes straight to verification, which answers pending twice first.
  await until(b, () => Vs.phase === 'result', null, 15000);
  cloud.versus.conf.verify = 'replay';
  cloud.versus.conf.pending = 2;
  const asks = cloud.requests('POST /functions/v1/vs-verify').length;
  await b.page.reload();
  await settled(b, () => typeof Vs === 'object' && Vs.phase === 'result' && /Kazandın|Kaybettin|Berabere/.test(document.querySelector('#vsOver .scr-h h2').textContent));
  assert.equal(cloud.requests('POST /functions/v1/vs-verify').length - asks, 3);
  assert.equal(await text(b, '#vsOver .scr-h h2'), (await ev(a, () => G.score)) > 0 ? 'Kaybettin' : 'Berabere');
  assert.equal(await text(b, '#vsTheirScore'), String(await ev(a, () => G.score)));
  assert.equal(await ev(b, () => localStorage.getItem('zuvra.__vs')), null);
  await a.close();
  await b.close();
});

test('two tabs of one player in one match: one plays it, the other says where it is played and takes it once the first is gone', async () => {
  cloud.versus.conf.countdownMs = 300;
  cloud.versus.conf.durationS = 120;
  const a = await player('deniz', 'Deniz');
  const b = await player('ece', 'Ece');
  await openVersus(a);
  await a.page.locator('[data-vs-kind="quick"]').click();
  await until(a, () => Vs.phase === 'queue');
  await openVersus(b);
  await b.page.locator('[data-vs-kind="quick"]').click();
  for (const t of [a, b]) await until(t, () => Vs.phase === 'play');
  await tapFree(a, 0);
  await until(a, () => Vs.outbox.length === 0);

  // The same player opens the game in a second tab of the same browser.
  const second = { page: await a.context.newPage() };
  const errors = [];
  second.page.on('pageerror', (e) => errors.push(String(e)));
  await second.page.goto(a.url, { waitUntil: 'load' });
  await until(second, () => /Bu maç başka bir sekmede oynanıyor\./.test(document.getElementById('note').textContent));
  assert.equal(await ev(second, () => Vs.phase), 'idle');
  await ev(second, () => Vs.open());
  await until(second, () => document.getElementById('vsStatus').textContent === 'Bu maç başka bir sekmede oynanıyor.');
  assert.equal(await ev(second, () => Vs.phase), 'idle', 'looked again, still played there');
  // The first tab plays on alone: every op it makes is the one the server holds.
  await tapFree(a, 1);
  await until(a, () => Vs.outbox.length === 0);
  const room = [...cloud.versus.rooms.values()].find((r) => r.status === 'playing');
  assert.equal(room.moves.host.length + room.moves.guest.length, 2 + (await ev(b, () => Vs.seq)));

  // That tab closes: the second takes the match when the player looks at it.
  const board = await rings(a, 'G');
  await a.page.close();
  // (The browser lets the closed tab's lock go a moment later.)
  await settled(second, () => Vs.phase === 'play' || (Vs.open(), false), 10000);
  assert.equal(await rings(second, 'G'), board);
  assert.equal(await ev(second, () => Vs.seq), 2);
  assert.deepEqual(errors, []);
  await a.close();
  await b.close();
});

test('a hostile opponent: a name with markup and a malformed op stream change nothing here; a quiet one shows as offline (in English)', async () => {
  cloud.versus.conf.countdownMs = 500;
  cloud.versus.conf.durationS = 14;
  cloud.versus.conf.awayMs = 1500;
  const evil = '<img src=x onerror="window.__pwned=1">Ece';
  const a = await player('deniz', 'Deniz', { lang: 'en' });
  const b = await player('ece', evil);
  await friendRoom(a, b);
  await until(a, () => !document.getElementById('vsReady').disabled);
  assert.equal(await text(a, '#vsReady'), "I'm ready");
  await a.page.screenshot({ path: join(SHOTS, 'vs-lobby-en.png') });
  await a.page.locator('#vsReady').click();
  await b.page.locator('#vsReady').click();
  // The hostile stream is stored as soon as the room plays, past the fake's own move checks.
  await eventually(() => [...cloud.versus.rooms.values()].some((r) => r.status === 'playing'), 'the room plays');
  const room = [...cloud.versus.rooms.values()].find((r) => r.status === 'playing');
  const [free, taken] = await ev(a, (seed) => {
    const g = vsNew(VS_E, seed);
    for (let r = 0; r < 3; r++) for (let i = 0; i < 12; i++) if (g.rings[r].slots[i] >= 0) return [empties(g)[0], [r, i]];
    return null;
  }, room.seed);
  room.moves.guest.push(
    { s: 1, o: { t: 'p', r: 9, i: 0 } },
    { s: 2, o: '{not json' },
    { s: 3, o: { t: 'p', r: taken[0], i: taken[1], score: 999999 } },
    { s: 4, o: { t: 'r', r: 0, k: '5' } },
    { s: 'x5', o: { t: 'p', r: free[0], i: free[1] } },
  );
  await until(a, () => Vs.phase === 'play' || Vs.phase === 'finish' || Vs.phase === 'result');
  await a.page.screenshot({ path: join(SHOTS, 'vs-play-en.png') });
  // The opponent's side goes quiet: past the back-end's away time its seat shows "offline", and the
  // badge goes once that side is heard from again.
  assert.equal(await ev(a, () => document.getElementById('vsAway').hidden), true);
  await b.page.context().setOffline(true);
  await until(a, () => !document.getElementById('vsAway').hidden, null, 10000);
  assert.equal(await text(a, '#vsAway'), 'offline');
  await b.page.context().setOffline(false);
  await until(a, () => document.getElementById('vsAway').hidden, null, 10000);
  const polls = cloud.requests('vs_state').length;
  await eventually(() => cloud.requests('vs_state').length >= polls + 6, 'the page polls past the hostile ops');
  assert.equal(await text(a, '#vsOppScore'), '0');
  // As text, cut to the 16 characters of a player name.
  const shown = evil.slice(0, 16);
  assert.equal(await text(a, '#vsOppName'), shown);
  await until(a, () => Vs.phase === 'result', null, 15000);
  assert.equal(await rings(a, 'Vs.opp'), await rings(a, 'vsNew(VS_E, Vs.room.seed)'));
  assert.equal(await ev(a, () => window.__pwned), undefined);
  assert.equal(await ev(a, () => document.querySelectorAll('#vsOver img, #vsBar img').length), 0);
  assert.equal(await text(a, '#vsOver .scr-h h2'), 'You won');
  assert.equal(await text(a, '#vsOverWhy'), `${shown} sent an invalid move.`);
  await a.page.screenshot({ path: join(SHOTS, 'vs-result-en.png') });
  await a.close();
  await b.close();
});
