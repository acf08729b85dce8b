// The game page as a player meets it, in the real program under Xvfb (WebKitGTK, the
// shared-memory renderer when there is no GPU):
//   node test/desktop/looks.mjs CASE LOOK_PROGRAM PAGEFILE_PROGRAM FIRST_RUN_PAGE
// LOOK_PROGRAM packs the game page with look-scene.js in front; the scene reports what the page
// shows through the fake browser and the case answers with real presses. PAGEFILE_PROGRAM shows
// FIRST_RUN_PAGE, the same with storage left as a new player's. Screenshots:
// build/screenshots/desk-*.png. Exit 0 = pass, anything else = failure.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { findWindow, geometry, launch, runCase, sleep, until, xdo, tryRun } from './harness.mjs';

const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const SHOTS = join(ROOT, 'build', 'screenshots');
const [name, lookBin, pagefileBin, firstRunPage] = process.argv.slice(2);

// The reports of one scene, oldest first, as the page sent them.
function reports(home, scene) {
  const prefix = `https://example.test/look/${scene}?`;
  return home.opened().filter((u) => u.startsWith(prefix)).map((u) => JSON.parse(decodeURIComponent(u.slice(prefix.length))));
}

function shoot(display, id, file) {
  mkdirSync(SHOTS, { recursive: true });
  const out = join(SHOTS, file);
  assert.notEqual(tryRun('import', ['-window', id, out], display.env), null, `a screenshot ${file}`);
  return out;
}

// Darkest and lightest grey of a part of a picture, 0 … 1.
function greyRange(file, { l, t, r, b }) {
  const crop = `${Math.round(r - l)}x${Math.round(b - t)}+${Math.round(l)}+${Math.round(t)}`;
  const out = tryRun('convert', [file, '-crop', crop, '+repage', '-colorspace', 'Gray', '-format', '%[fx:minima] %[fx:maxima]', 'info:'], {});
  assert.ok(out, `measuring ${crop} of ${file}`);
  const [lo, hi] = out.trim().split(/\s+/).map(Number);
  return { lo, hi };
}

// On a busy machine the window's picture lags the page: the page reports once its animation has
// ended while the screen still holds a frame from before. The picture is taken again until the
// part holds still or the time is up; a surface that really shows through never does.
async function settledGrey(display, id, file, part, steady, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const g = greyRange(shoot(display, id, file), part);
    if (steady(g) || Date.now() > end) return g;
    await sleep(250);
  }
}

// As in the Chromium test: the highlight holds the target with its margin, the card apart from it.
function checkStep(s) {
  const pad = (side) => Math.min(6, Math.max(0, side === 't' ? s.target.t - 4 : s.vh - 4 - s.target.b));
  const msg = `step ${s.i + 1} "${s.title}": hole ${JSON.stringify(s.hole)} target ${JSON.stringify(s.target)}`;
  assert.ok(s.hole.l <= s.target.l - 6 + 0.5 && s.hole.r >= s.target.r + 6 - 0.5, msg);
  assert.ok(s.hole.t <= s.target.t - pad('t') + 0.5 && s.hole.b >= s.target.b + pad('b') - 0.5, msg);
  assert.ok(s.card.b <= s.hole.t + 0.5 || s.card.t >= s.hole.b - 0.5, `${msg}: the card ${JSON.stringify(s.card)} covers it`);
}

function click(display, id, [x, y]) {
  const g = geometry(display, id);
  xdo(display, 'mousemove', '--sync', String(g.x + x), String(g.y + y));
  xdo(display, 'click', '1');
}

const hasGpu = () => {
  try { return readdirSync('/dev/dri').some((f) => f.startsWith('renderD')); } catch { return false; }
};

// Presses through the menu tour, checking each step; with `shots` each step is pictured.
async function pressTour(display, home, id, shots) {
  const titles = [];
  for (let k = 0; ; k++) {
    const step = await until(`tour step ${k + 1}`, () => reports(home, 'tour')[k], { timeout: 60000 });
    assert.equal(step.i, k);
    checkStep(step);
    titles.push(step.title);
    if (shots) shoot(display, id, `desk-tour-${k + 1}.png`);
    click(display, id, step.next);
    if (k === step.n - 1) break;
  }
  assert.deepEqual(titles, ['Oyna', 'Mod değiştir', 'Altın ve mağaza', 'Menü', 'Kupa ve seri', 'Alt çubuk']);
}

const cases = {
  // The menu tour, pressed through step by step, then the drawer over the menu.
  async tour_and_drawer(display, home) {
    const run = launch(lookBin, [], display.env);
    const id = await findWindow(display, run.child.pid, 60000);
    await pressTour(display, home, id, true);

    const menu = await until('the menu after the tour', () => reports(home, 'menu')[0], { timeout: 30000 });
    // Without a GPU the program draws with the shared-memory renderer, which paints no backdrop
    // filter: the page must have found that out by itself.
    if (!hasGpu()) assert.equal(menu.noBlur, true, 'backdrop filters found not to paint');
    click(display, id, menu.drawerBtn);
    const d = await until('the drawer', () => reports(home, 'drawer')[0], { timeout: 30000 });
    // Below its items the drawer is bare: whatever lies behind it (the menu's cards, the dock)
    // must not show through sharply.
    const bare = { l: d.drawer.l + 16, t: d.itemsEnd + 24, r: d.drawer.r - 16, b: d.drawer.b - 24 };
    assert.ok(bare.b - bare.t > 100, `room below the drawer's items: ${JSON.stringify(d)}`);
    const g = await settledGrey(display, id, 'desk-drawer.png', bare, (v) => v.hi - v.lo <= 0.04);
    assert.ok(g.hi - g.lo <= 0.04, `the drawer shows what lies behind it: grey ${g.lo}…${g.hi} (${d.background})`);
    run.child.kill();
    await run.exited;
  },

  // The glass theme's translucent surfaces where the blur paints nothing: the menu over the round
  // laid out behind it, a round's pause card, the settings screen from there, and the menu again
  // over the paused round. Nothing of the game may show through them.
  async glass_surfaces(display, home) {
    const run = launch(lookBin, [], display.env);
    const id = await findWindow(display, run.child.pid, 60000);
    await pressTour(display, home, id, false);
    const menu = await until('the menu after the tour', () => reports(home, 'menu')[0], { timeout: 30000 });
    // The round's score "0" lies right behind the menu's top row.
    const plain = (v) => v.hi - v.lo <= 0.003;
    const first = await settledGrey(display, id, 'desk-glass-menu.png', menu.score, plain);
    assert.ok(first.hi - first.lo <= 0.003, `the round's score shows through the menu: grey ${first.lo}…${first.hi}`);
    click(display, id, menu.play);
    const round = await until('the round', () => reports(home, 'round')[0], { timeout: 30000 });
    shoot(display, id, 'desk-glass-round.png');
    click(display, id, round.pause);
    const pause = await until('the pause card', () => reports(home, 'pause')[0], { timeout: 30000 });
    shoot(display, id, 'desk-glass-pause.png');
    if (!hasGpu()) assert.equal(pause.noBlur, true, 'backdrop filters found not to paint');
    if (pause.noBlur) {
      for (const [name, a] of Object.entries(pause.surfaces)) assert.equal(a, 1, `${name}: background alpha ${a}`);
    }
    click(display, id, pause.settings);
    const set = await until('the settings screen', () => reports(home, 'settings')[0], { timeout: 30000 });
    shoot(display, id, 'desk-glass-settings.png');
    click(display, id, set.back);
    const again = await until('the pause card again', () => reports(home, 'pause2')[0], { timeout: 30000 });
    click(display, id, again.menu);
    const menu2 = await until('the menu over the paused round', () => reports(home, 'menu2')[0], { timeout: 30000 });
    assert.equal(menu2.state, 'paused');
    const second = await settledGrey(display, id, 'desk-glass-menu-paused.png', menu2.score, plain);
    assert.ok(second.hi - second.lo <= 0.003, `the paused round's score shows through the menu: grey ${second.lo}…${second.hi}`);
    run.child.kill();
    await run.exited;
  },

  // The collection as a player reaches it: the profile tab, its collection button, the sets with
  // their covers drawn by the web view.
  async collection(display, home) {
    const run = launch(lookBin, [], display.env);
    const id = await findWindow(display, run.child.pid, 60000);
    await pressTour(display, home, id, false);
    const menu = await until('the menu after the tour', () => reports(home, 'menu')[0], { timeout: 30000 });
    click(display, id, menu.dockProf);
    const prof = await until('the profile page', () => reports(home, 'profile')[0], { timeout: 30000 });
    click(display, id, prof.coll);
    let c;
    try {
      c = await until('the collection with its covers', () => reports(home, 'coll')[0], { timeout: 60000 });
    } catch (e) {
      shoot(display, id, 'desk-collection-failed.png');
      throw e;
    }
    const file = shoot(display, id, 'desk-collection.png');
    assert.match(c.count, /^\d+ \/ 2\.400$/, 'the count grouped as Turkish groups it');
    assert.ok(c.covers >= 3, `covers near the view: ${c.covers}`);
    // A cover is a small board in colour, not an empty disc.
    const cover = greyRange(file, { l: c.cover.l + 4, t: c.cover.t + 4, r: c.cover.r - 4, b: c.cover.b - 4 });
    assert.ok(cover.hi - cover.lo >= 0.25, `the first cover is drawn: grey ${cover.lo}…${cover.hi}`);
    const head = greyRange(file, { l: c.head.l + 8, t: c.head.t + 8, r: c.head.r - 8, b: c.head.b - 8 });
    assert.ok(head.hi - head.lo >= 0.3, `the progress card shows its texts: grey ${head.lo}…${head.hi}`);
    run.child.kill();
    await run.exited;
  },

  // A new player by keys alone: the first-profile form takes the typed name whole (its field has
  // the focus when the form stands, and keeps it), Tab and Return create the profile, the
  // tutorial starts with the board focused, and arrows and Enter put the sphere on the glowing
  // slot, so its first step is done.
  async keys_first_profile_tutorial(display, home) {
    assert.ok(pagefileBin && existsSync(pagefileBin) && firstRunPage && existsSync(firstRunPage), 'the first-run program and page');
    const run = launch(pagefileBin, [], { ...display.env, ZUVRA_TEST_PAGE: firstRunPage });
    const id = await findWindow(display, run.child.pid, 60000);
    const press = (k) => { xdo(display, 'windowactivate', '--sync', id); xdo(display, 'key', '--clearmodifiers', k); };
    const form = () => reports(home, 'form');
    await until('the first-profile form', () => form()[0], { timeout: 60000 });
    xdo(display, 'windowactivate', '--sync', id);
    xdo(display, 'type', '--delay', '40', 'Deniz');
    press('Tab');
    // Every letter in the field, and Tab from there on the create button; a focus taken away
    // meanwhile loses letters or sends Tab elsewhere.
    const want = { value: 'Deniz', focus: 'pfSave' };
    await until('the name typed and Tab on the create button', () => form().some((f) => f.value === want.value && f.focus === want.focus), { timeout: 10000 })
      .catch(() => {});
    shoot(display, id, 'desk-keys-form.png');
    assert.deepEqual(form().at(-1), want, `the form's name and focus: ${JSON.stringify(form())}`);
    press('Return');
    const views = () => reports(home, 'tut');
    const first = await until('the tutorial', () => views()[0], { timeout: 30000 });
    assert.deepEqual(first.profiles, ['Deniz']);
    assert.equal(first.step, 1);
    assert.equal(first.focus, 'cv', 'the board has the focus');
    assert.match(first.keys, /←/, 'the card names the keys');
    // Each key answers the view the last one left: ↑ ↓ to the glowing slot's ring, → round it.
    let seen = 0;
    for (let presses = 0; ; presses++) {
      const v = await until('the view after a key', () => views()[seen] && views().at(-1), { timeout: 15000 });
      seen = views().length;
      if (v.wait || v.step > 1) break;
      assert.ok(presses < 40, `step 1 not done in 40 keys: ${JSON.stringify(v)}`);
      assert.ok(v.hi, `step 1 has a glowing slot: ${JSON.stringify(v)}`);
      let k;
      if (!v.mark) k = 'Up';
      else if (v.mark[0] !== v.hi[0]) k = v.mark[0] < v.hi[0] ? 'Up' : 'Down';
      else if (v.mark[1] !== v.hi[1]) k = 'Right';
      else {
        assert.ok(v.free, `the glowing slot is free: ${JSON.stringify(v)}`);
        shoot(display, id, 'desk-keys-marker.png');
        k = 'Return';
      }
      press(k);
    }
    shoot(display, id, 'desk-keys-placed.png');
    run.child.kill();
    await run.exited;
  },
};

if (name !== '--list' && (!lookBin || !existsSync(lookBin))) {
  console.error(`no look program: ${lookBin}`);
  process.exit(2);
}
runCase(cases, name);
