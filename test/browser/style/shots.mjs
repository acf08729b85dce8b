#!/usr/bin/env node
// Screenshots of the page for a person to look at: build/screenshots/style-<name>.png.
//
//   node test/browser/style/shots.mjs [--wip] [name ...]
//
// --wip builds from a copy of the working tree's page/ and drops any subsystem whose sources do not
// build yet (work in progress of others), so the style can be looked at while they write.
import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildPage, BuildError } from '../../../tools/build-page.mjs';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';

const args = process.argv.slice(2);
const wip = args.includes('--wip');
const only = args.filter((a) => !a.startsWith('--'));
const settingsFile = join(ROOT, 'config/settings.test.json');

function build() {
  if (!wip) return buildPage({ settingsFile }).html;
  const dir = join(ROOT, 'build', 'style-wip-page');
  rmSync(dir, { recursive: true, force: true });
  cpSync(join(ROOT, 'page'), dir, { recursive: true });
  // Dictionaries only matter for English; two half-written ones may disagree.
  for (const f of readdirSync(dir, { recursive: true }).filter((f) => f.endsWith('files.json'))) {
    const file = join(dir, f);
    const lists = JSON.parse(readFileSync(file, 'utf8'));
    delete lists.dictionary;
    writeFileSync(file, JSON.stringify(lists));
  }
  for (let i = 0; i < 30; i++) {
    try {
      return buildPage({ settingsFile, pageDir: dir }).html;
    } catch (e) {
      if (!(e instanceof BuildError)) throw e;
      const m = /page\/([\w/]+?)\/(?:files\.json|[\w.-]+\.(?:js|json))/.exec(e.message);
      if (!m) throw e;
      console.error(`shots: leaving out page/${m[1]}: ${e.message}`);
      rmSync(join(dir, m[1], 'files.json'), { force: true });
    }
  }
  throw new Error('shots: too many broken subsystems');
}

const STORAGE = {
  'zuvrap.list': JSON.stringify([{ id: 'p1', name: 'Deniz', av: 2, created: 1 }]),
  'zuvrap.active': 'p1',
  'zuvrad.lang': 'tr',
  'zuvrad.seen': '1',
  'zuvrad.tutSeen': '1',
};

// Each shot: a name, options for openPage and a function that sets the scene.
const show = (id) => async (page) => {
  await page.evaluate((id) => {
    const s = document.getElementById('splash');
    if (s) s.remove();
    try { if (typeof showLayer === 'function') showLayer(id); } catch (e) { console.error(String(e)); }
    for (const el of document.querySelectorAll('#app > .screen, #app > .ov')) el.hidden = el.id !== id;
  }, id);
};
const english = (scene) => async (page) => {
  await page.evaluate(() => { localStorage.setItem('zuvrad.lang', 'en'); });
  await page.reload({ waitUntil: 'load' });
  await page.waitForTimeout(300);
  await scene(page);
};
// The glass theme, then another shot's scene.
const glass = (name) => async (page) => {
  await SHOTS.find((x) => x.name === 'menu-glass').scene(page);
  await SHOTS.find((x) => x.name === name).scene(page);
};
const SHOTS = [
  { name: 'splash', storage: { 'zuvrad.lang': 'tr' }, early: true, scene: async () => {} },
  { name: 'menu', scene: show('intro') },
  { name: 'board', scene: show(null) },
  { name: 'pause', scene: show('pause') },
  { name: 'modesheet', scene: async (page) => { await show('intro')(page); await page.evaluate(() => { document.getElementById('modeSheet').hidden = false; }); } },
  { name: 'drawer', scene: async (page) => { await show('intro')(page); await page.evaluate(() => { document.getElementById('drawer').hidden = false; document.getElementById('drawerOv').hidden = false; }); } },
  { name: 'settings', scene: show('settingsPanel') },
  { name: 'settings-dock', scene: async (page) => { await show('settingsPanel')(page); await page.evaluate(() => { document.getElementById('dock').hidden = false; document.body.classList.add('has-dock'); }); } },
  { name: 'tasks', scene: show('tasksPage') },
  { name: 'over', scene: show('over') },
  { name: 'menu-glass', scene: async (page) => { await page.evaluate(() => { if (typeof applyUITheme === 'function') applyUITheme('glass'); else {
    const v = { bg: '#0b0e14', surface: '#151a24', surface2: '#1c2230', line: '#272e3d', line2: '#343c4e', ink: '#f6f4f1', muted: '#9aa3b2', faint: '#848d9c', accent: '#ff5a36', 'accent-d': '#e0431f', 'accent-soft': '#3a1a12', good: '#34d399', bad: '#f87171', gold: '#fbbf24', 'on-ink': '#0b0f19', 'on-accent': '#ffffff', shade: '0,0,0' };
    const root = document.documentElement;
    for (const [k, x] of Object.entries(v)) root.style.setProperty('--' + k, x);
    root.style.colorScheme = 'dark'; root.dataset.ui = 'glass'; root.classList.add('ui-dark');
  } }); await show('intro')(page); } },
  { name: 'settings-glass', scene: glass('settings') },
  { name: 'board-glass', scene: glass('board') },
  { name: 'pause-glass', scene: glass('pause') },
  { name: 'modesheet-glass', scene: glass('modesheet') },
  { name: 'drawer-glass', scene: glass('drawer') },
  { name: 'over-glass', scene: glass('over') },
  { name: 'tour-glass', scene: glass('tour') },
  { name: 'tutorial-glass', scene: glass('tutorial') },
  { name: 'settings-scrolled', scene: async (page) => { await show('settingsPanel')(page); await page.evaluate(() => { document.getElementById('settingsPanel').scrollTop = 900; }); } },
  { name: 'feedback', scene: show('feedbackPanel') },
  { name: 'share', scene: show('sharePanel') },
  { name: 'how', scene: show('howPanel') },
  { name: 'lock', scene: show('lockOv') },
  { name: 'revive', scene: show('reviveOv') },
  { name: 'profileForm', scene: async (page) => { await show('profileForm')(page); await page.evaluate(() => openProfileForm('edit')); } },
  { name: 'tune', scene: show('tunePanel') },
  { name: 'install', scene: async (page) => { await show('intro')(page); await page.evaluate(() => { document.getElementById('instOv').hidden = false; }); } },
  { name: 'tour', scene: async (page) => { await show('intro')(page); await page.evaluate(() => { if (typeof startTour === 'function') startTour(); else document.getElementById('mtour').hidden = false; }); } },
  { name: 'tutorial', scene: async (page) => { await show(null)(page); await page.evaluate(() => { if (typeof tutStart === 'function') tutStart(); else document.getElementById('tut').hidden = false; }); } },
  { name: 'hud-all', scene: async (page) => {
    await show(null)(page);
    await page.evaluate(() => {
      for (const id of ['puzUndo', 'puzHint', 'vsBar', 'puzQ', 'blitzTime', 'vsAway']) document.getElementById(id).hidden = false;
      document.getElementById('last').classList.add('on');
      document.getElementById('combo').classList.add('on');
      document.getElementById('score').textContent = '12480';
      document.getElementById('score').classList.add('rec');
      const q = document.getElementById('puzQd');
      for (const c of ['#FF6B5E', '#3D9BF0', '#FFC73A', '#22A06B']) { const o = document.createElement('i'); o.className = 'orb'; o.style.setProperty('--c', c); q.appendChild(o); }
      document.getElementById('note').textContent = 'Yeni rekor';
      document.getElementById('note').classList.add('on');
      document.getElementById('curwrap').classList.add('warn');
      document.getElementById('hint').classList.add('warn');
    });
  } },
  { name: 'menu-en', scene: english(show('intro')) },
  { name: 'settings-en', scene: english(show('settingsPanel')) },
  { name: 'pause-en', scene: english(show('pause')) },
  { name: 'over-en', scene: english(show('over')) },
  { name: 'menu-xl', scene: async (page) => { await page.evaluate(() => { document.documentElement.dataset.fz = 'xl'; }); await show('intro')(page); } },
  { name: 'settings-xl-narrow', viewport: { width: 360, height: 740 }, scene: async (page) => { await page.evaluate(() => { document.documentElement.dataset.fz = 'xl'; }); await show('settingsPanel')(page); } },
  { name: 'pause-xl-narrow', viewport: { width: 360, height: 740 }, scene: async (page) => { await page.evaluate(() => { document.documentElement.dataset.fz = 'xl'; }); await show('pause')(page); } },
  { name: 'menu-narrow', viewport: { width: 340, height: 600 }, scene: show('intro') },
  { name: 'menu-wide', viewport: { width: 1100, height: 760 }, scene: show('intro') },
];

const html = build();
const out = join(ROOT, 'build', 'screenshots');
mkdirSync(out, { recursive: true });
const browser = await launchBrowser();
try {
  for (const shot of SHOTS) {
    if (only.length && !only.includes(shot.name)) continue;
    const t = await openPage(browser, {
      html, storage: shot.storage || STORAGE, viewport: shot.viewport, test: { noTour: true }, expectErrors: [/./],
      goto: !shot.early,
    });
    if (shot.early) {
      await t.page.goto(t.url, { waitUntil: 'domcontentloaded' });
      await t.page.waitForTimeout(900);
    } else {
      await t.page.waitForTimeout(300);
      await shot.scene(t.page);
      await t.page.waitForTimeout(700);
    }
    await t.page.screenshot({ path: join(out, `style-${shot.name}.png`) });
    for (const e of t.errors) console.error(`  ${shot.name}: [${e.kind}] ${e.text.split('\n')[0]}`);
    await t.close();
    console.log(`build/screenshots/style-${shot.name}.png`);
  }
} finally {
  await browser.close();
}
