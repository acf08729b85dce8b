// The style sheet in Chromium: tokens, the hidden attribute, layout frame, text scale, reduced
// motion; and the embedded fonts: seven text faces that load under the page's policy with the
// Turkish letters, and a symbol face, so that every character the page can show is drawn by them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser, openPage } from '../../lib/browser.mjs';
import { ROOT } from '../../lib/paths.mjs';
import { returningPlayer } from '../../lib/seed.mjs';
import { pageChars } from '../../../tools/page-chars.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const STORAGE = returningPlayer('tr', { 'zuvrad.seen': '1' });
const open = (opts = {}) => openPage(browser, { storage: STORAGE, test: { noTour: true }, ...opts });

const TURKISH = 'çğıİöşüÇĞÖŞÜ';

// The document element's tokens once every :root block has applied.
const TOKENS = {
  '--bg': '#F8F6F0',
  '--surface': '#FFFFFF',
  '--surface2': '#F2EFE7',
  '--line': '#E7E3D9',
  '--line2': '#D9D4C8',
  '--ink': '#292B30',
  '--muted': '#777873',
  '--faint': '#A6A59F',
  '--accent': '#FF7A45',
  '--accent-d': '#E8642F',
  '--accent-soft': '#FFE8DD',
  '--good': '#22A06B',
  '--bad': '#E5484D',
  '--gold': '#E3A72F',
  '--on-ink': '#FFFFFF',
  '--on-accent': '#FFFFFF',
  '--shade': '41,43,48',
  '--font': "'Poppins','Nunito Sans','ZUVRA Symbols',ui-rounded,system-ui,-apple-system,'Segoe UI',sans-serif",
  '--fz': '1',
  '--r': '16px',
  '--shadow': '0 1px 2px rgba(41,43,48,.06),0 6px 18px rgba(41,43,48,.07)', // --shade filled in
  '--bg-main': '#0b0e14',
  '--bg-gradient': 'radial-gradient(120% 80% at 50% 0%,#1b2130 0%,#0b0e14 100%)',
  '--glass-card': 'rgba(255,255,255,.05)',
  '--glass-card-hover': 'rgba(255,255,255,.08)',
  '--glass-border': 'rgba(255,255,255,.12)',
  '--glass-blur': 'blur(20px) saturate(180%)',
  '--accent-orange': '#ff5a36',
  '--accent-orange-grad': 'linear-gradient(160deg,#ff7a55 0%,#ff5a36 48%,#e8431f 100%)',
  '--accent-cyan': '#8fd3ff',
  '--accent-cyan-grad': 'linear-gradient(135deg,#4facfe 0%,#00f2fe 100%)',
  '--text-main': '#f8fafc',
  '--text-muted': '#94a3b8',
  '--font-display': '-apple-system,BlinkMacSystemFont,"SF Pro Display","Inter Custom","ZUVRA Symbols",sans-serif',
  '--radius-xl': '24px',
  '--radius-lg': '18px',
  '--radius-pill': '9999px',
  '--shadow-card': '0 22px 44px -18px rgba(0,0,0,.65),0 6px 14px -6px rgba(0,0,0,.35)',
  '--shadow-lift': '0 30px 60px -24px rgba(0,0,0,.75),0 10px 20px -10px rgba(0,0,0,.4)',
  '--glow-cyan': 'none',
  '--glow-orange': '0 14px 28px -10px rgba(232,67,31,.55),0 4px 10px -4px rgba(0,0,0,.4)',
  '--pastel-sky': '#8fd3ff',
  '--pastel-mint': '#8ee6b8',
  '--pastel-lilac': '#c3b2ff',
  '--pastel-peach': '#ffb59c',
  '--pastel-butter': '#ffd98a',
  '--pastel-rose': '#ff9fb4',
  '--spring': 'cubic-bezier(.68,-.6,.32,1.6)',
  '--noise': 'none',
};

// A custom property keeps its value's tokens, and which quote a string token is written with is
// no part of them (the minified sheet writes double quotes): font stacks compare without it.
const unquoted = (v) => v.replace(/'/g, '"');
const sameTokens = (values) => Object.fromEntries(Object.entries(values).map(([k, v]) => [k, unquoted(v)]));

// What the sheet itself says, without a theme's inline values or the player's font classes.
async function bareRoot(page) {
  await page.evaluate(() => {
    const root = document.documentElement;
    root.removeAttribute('style');
    root.removeAttribute('data-ui');
    root.removeAttribute('data-fz');
    root.className = '';
  });
}

test('the tokens of the document element resolve to the design table', async () => {
  const t = await open();
  await bareRoot(t.page);
  const got = await t.page.evaluate((names) => {
    const cs = getComputedStyle(document.documentElement);
    return { scheme: cs.colorScheme, values: Object.fromEntries(names.map((n) => [n, cs.getPropertyValue(n).trim()])) };
  }, Object.keys(TOKENS));
  assert.equal(got.scheme, 'light');
  assert.deepEqual(sameTokens(got.values), sameTokens(TOKENS));
  await t.close();
});

test('text scale and font classes: every size follows --fz, the font stacks switch', async () => {
  const t = await open();
  await bareRoot(t.page);
  const read = () => t.page.evaluate(() => {
    const px = (el) => el ? parseFloat(getComputedStyle(el).fontSize) : null;
    const cs = getComputedStyle(document.documentElement);
    return {
      fz: cs.getPropertyValue('--fz').trim(),
      font: cs.getPropertyValue('--font').trim(),
      body: px(document.body),
      score: px(document.getElementById('score')),
      note: px(document.getElementById('note')),
      lh: getComputedStyle(document.body).lineHeight,
      bodyFont: getComputedStyle(document.body).fontFamily,
    };
  });
  const set = (fz, cls) => t.page.evaluate(([fz, cls]) => {
    const root = document.documentElement;
    if (fz) root.dataset.fz = fz; else delete root.dataset.fz;
    root.className = cls;
  }, [fz, cls]);

  const base = await read();
  assert.deepEqual([base.fz, base.body, base.score, base.note], ['1', 15, 46, 13.5]);
  assert.equal(parseFloat(base.lh), Math.round(15 * 1.32 * 100) / 100, 'Poppins line height');
  assert.match(base.bodyFont, /^Poppins, "Nunito Sans"/);

  for (const [fz, k] of [['s', 0.92], ['m', 1], ['l', 1.1], ['xl', 1.2]]) {
    await set(fz, '');
    const r = await read();
    assert.ok(Math.abs(r.body - 15 * k) < 0.01, `${fz}: body ${r.body}`);
    assert.ok(Math.abs(r.score - 46 * k) < 0.01, `${fz}: score ${r.score}`);
    assert.ok(Math.abs(r.note - 13.5 * k) < 0.01, `${fz}: note ${r.note}`);
  }

  await set(null, 'f-nunito');
  assert.equal(unquoted((await read()).font), unquoted("'Nunito Sans','ZUVRA Symbols',ui-rounded,system-ui,-apple-system,'Segoe UI',sans-serif"));
  await set(null, 'f-system');
  const sys = await read();
  assert.equal(unquoted(sys.font), unquoted("system-ui,-apple-system,'Segoe UI',Roboto,'Helvetica Neue',Arial,'ZUVRA Symbols',sans-serif"));
  assert.notEqual(parseFloat(sys.lh), Math.round(15 * 1.32 * 100) / 100, 'the 1.32 line height is for Poppins only');
  await t.page.evaluate(() => { document.documentElement.dataset.ui = 'glass'; });
  assert.match((await read()).bodyFont, /"Inter Custom"/, 'glass with the system font takes the display stack');
  await t.close();
});

test('an element with the hidden attribute is never displayed, whatever its class', async () => {
  const t = await open();
  const shown = await t.page.evaluate(() => {
    // The hidden attribute is an HTML one (SVG drawings have none).
    const all = [...document.querySelectorAll('#app *')].filter((el) => el instanceof HTMLElement);
    for (const el of all) el.hidden = true;
    // Also every class the sheets style, on a fresh element of its own.
    const classes = new Set();
    const walk = (rules) => {
      for (const r of rules) {
        if (r.cssRules) walk(r.cssRules);
        if (r.selectorText) for (const m of r.selectorText.matchAll(/\.([A-Za-z][\w-]*)/g)) classes.add(m[1]);
      }
    };
    for (const s of document.styleSheets) walk(s.cssRules);
    const box = document.getElementById('app');
    for (const c of classes) {
      for (const tag of ['div', 'button', 'span']) {
        const el = document.createElement(tag);
        el.className = c + ' on';
        el.hidden = true;
        box.appendChild(el);
        all.push(el);
      }
    }
    return all.filter((el) => getComputedStyle(el).display !== 'none').map((el) => el.id || el.className || el.tagName);
  });
  assert.deepEqual(shown, []);
  await t.close();
});

test('the layer frame: app, screens, overlays, sheet, drawer, dock and toast', async () => {
  const t = await open({ viewport: { width: 1100, height: 800 } });
  await t.page.waitForFunction(() => !document.getElementById('splash')); // it lies over everything
  const got = await t.page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const cs = (el) => getComputedStyle(el);
    const app = $('app');
    const r = app.getBoundingClientRect();
    const scr = document.querySelector('#app > .screen:not(#intro)');
    const ov = document.querySelector('#app > .ov:not(.modesheet)');
    const sheet = $('modeSheet');
    for (const el of [scr, ov, sheet, $('drawer'), $('drawerOv'), $('dock')]) el.hidden = false;
    const dockBtn = $('dock').querySelector('button') || $('dock').appendChild(document.createElement('button'));
    return {
      appWidth: r.width, appLeft: r.left,
      hud: cs($('hud')).gridTemplateColumns.split(' ').length, hudH: $('hud').getBoundingClientRect().height,
      tray: cs($('tray')).display,
      screen: [cs(scr).position, cs(scr).zIndex, cs(scr).overflowY, cs(scr).touchAction],
      head: (() => {
        const h = scr.querySelector('.scr-h');
        document.body.classList.remove('has-dock');
        const plain = [cs(h).position, cs(h).zIndex];
        document.body.classList.add('has-dock');
        return [...plain, cs(h).zIndex];
      })(),
      body: [cs(scr.querySelector('.scr-b')).maxWidth, cs(scr.querySelector('.scr-b')).rowGap],
      ov: [cs(ov).zIndex, cs(ov).backgroundColor, cs(ov.querySelector('.card')).maxWidth, cs(ov.querySelector('.card')).borderTopLeftRadius],
      sheet: [cs(sheet.querySelector('.card')).maxWidth, cs(sheet.querySelector('.card')).borderTopLeftRadius, cs(sheet.querySelector('.card')).borderBottomLeftRadius],
      drawer: [cs($('drawer')).zIndex, cs($('drawerOv')).zIndex, $('drawer').getBoundingClientRect().width, cs($('drawer')).borderTopLeftRadius],
      dock: [cs($('dock')).zIndex, cs($('dock')).gridTemplateColumns.split(' ').length, cs($('dock')).borderTopLeftRadius, dockBtn.getBoundingClientRect().height >= 64],
      dockBottom: r.bottom - $('dock').getBoundingClientRect().bottom,
      note: [cs($('note')).pointerEvents, cs($('note')).whiteSpace, cs($('note')).textOverflow, cs($('note')).fontWeight],
      // The toast must show over an open screen, overlay or drawer (it reports for many screens).
      toastAbove: (() => {
        $('note').textContent = 'Yeterli altın yok';
        $('note').classList.add('on');
        const r = $('note').getBoundingClientRect();
        const x = r.left + r.width / 2;
        const y = r.top + r.height / 2;
        $('note').style.pointerEvents = 'auto';
        const hit = document.elementFromPoint(x, y);
        $('note').style.pointerEvents = '';
        return hit === $('note') || $('note').contains(hit);
      })(),
    };
  });
  assert.equal(got.appWidth, 520);
  assert.equal(got.appLeft, (1100 - 520) / 2);
  assert.equal(got.hud, 3);
  assert.ok(got.hudH >= 64);
  assert.equal(got.tray, 'grid');
  assert.deepEqual(got.screen, ['absolute', '6', 'auto', 'pan-y']);
  assert.deepEqual(got.head, ['sticky', '3', '2']);
  assert.deepEqual(got.body, ['440px', '14px']);
  assert.deepEqual(got.ov, ['7', 'rgba(41, 43, 48, 0.38)', '360px', '24px']);
  assert.deepEqual(got.sheet, ['520px', '32px', '0px']);
  assert.deepEqual(got.drawer, ['21', '20', 320, '28px']);
  assert.deepEqual(got.dock, ['6', 5, '30px', true]);
  assert.equal(got.dockBottom, 12);
  // A long toast wraps instead of losing its end to an ellipsis.
  assert.deepEqual(got.note, ['none', 'normal', 'clip', '700']);
  assert.ok(got.toastAbove, 'the toast is not covered by the open screen, overlay or drawer');
  await t.close();
});

test('with the dock shown, the end of a long screen scrolls clear of it', async () => {
  const t = await open({ viewport: { width: 400, height: 720 } });
  const got = await t.page.evaluate(async () => {
    const scr = [...document.querySelectorAll('#app > .screen')].sort((a, b) => b.scrollHeight - a.scrollHeight)[0];
    for (const el of document.querySelectorAll('#app > .screen, #app > .ov')) el.hidden = el !== scr;
    document.getElementById('dock').hidden = false;
    document.body.classList.add('has-dock');
    const pad = getComputedStyle(scr).paddingBottom;
    // Something tall enough to need scrolling, then the last element.
    const body = scr.querySelector('.scr-b') || scr;
    const filler = document.createElement('div');
    filler.style.height = '1500px';
    body.appendChild(filler);
    const last = document.createElement('div');
    last.className = 'row';
    last.textContent = 'last';
    body.appendChild(last);
    scr.scrollTop = scr.scrollHeight;
    await new Promise((ok) => requestAnimationFrame(ok));
    return {
      id: scr.id, pad,
      last: last.getBoundingClientRect().bottom,
      dock: document.getElementById('dock').getBoundingClientRect().top,
      head: scr.querySelector('.scr-h') ? scr.querySelector('.scr-h').getBoundingClientRect().top : 0,
    };
  });
  assert.equal(got.pad, '118px');
  assert.ok(got.last <= got.dock, `${got.id}: last row ends at ${got.last}, dock starts at ${got.dock}`);
  assert.ok(got.head <= 0.5 && got.head >= -12, `${got.id}: the header sticks to the top (${got.head})`);
  await t.close();
});

const MOTION = () => {
  const cs = (el) => getComputedStyle(el);
  const scr = document.querySelector('#app > .screen');
  scr.hidden = false;
  const child = scr.firstElementChild;
  const ov = document.querySelector('#app > .ov:not(.modesheet)');
  ov.hidden = false;
  document.documentElement.dataset.ui = 'glass';
  const blob = getComputedStyle(document.body, '::before');
  return {
    screen: [cs(child).animationName, cs(child).animationDuration],
    ov: cs(ov).animationDuration,
    card: [cs(ov.querySelector('.card')).animationName, cs(ov.querySelector('.card')).animationDuration],
    note: cs(document.getElementById('note')).transitionDuration.split(', ')[0],
    blob: [blob.animationName, blob.animationDuration],
  };
};

test('reduced motion: the body class and the system preference each stop the motion', async () => {
  const normal = await open();
  const n = await normal.page.evaluate(MOTION);
  assert.deepEqual(n.screen, ['scrIn', '0.2s']);
  assert.equal(n.ov, '0.18s');
  assert.deepEqual(n.card, ['cardPop', '0.24s']);
  assert.equal(n.note, '0.25s');
  assert.deepEqual(n.blob, ['blobA', '22s']);
  await normal.close();

  const byClass = await open();
  const c = await byClass.page.evaluate(() => { document.body.classList.add('reduced'); return null; })
    .then(() => byClass.page.evaluate(MOTION));
  assert.equal(c.screen[0], 'none', 'screen entry off');
  assert.equal(c.card[0], 'none', 'card pop off');
  assert.equal(c.blob[0], 'none', 'glass blobs stopped');
  assert.ok(parseFloat(c.note) <= 0.00001, `toast transition ${c.note}`);
  await byClass.close();

  const bySystem = await open({ reducedMotion: 'reduce' });
  const s = await bySystem.page.evaluate(() => { document.body.classList.remove('reduced'); return null; })
    .then(() => bySystem.page.evaluate(MOTION));
  assert.ok(parseFloat(s.screen[1]) <= 0.00001, `screen entry ${s.screen[1]}`);
  assert.ok(parseFloat(s.card[1]) <= 0.00001, `card pop ${s.card[1]}`);
  assert.ok(parseFloat(s.note) <= 0.00001, `toast transition ${s.note}`);
  assert.equal(s.blob[0], 'none', 'glass blobs stopped');
  await bySystem.close();
});

const FACES = [
  ['Nunito Sans', '400 800'],
  ['Poppins', '400'],
  ['Poppins', '500'],
  ['Poppins', '600 900'],
  ['Inter Custom', '400 500'],
  ['Inter Custom', '600'],
  ['Inter Custom', '700 900'],
];

const SYMBOLS = 'ZUVRA Symbols';

test('the eight faces load under the page policy; the seven text faces draw the Turkish letters themselves', async () => {
  const t = await open();
  const got = await t.page.evaluate(async (text) => {
    const faces = [...document.fonts];
    await Promise.all(faces.map((f) => f.load().catch(() => null)));
    // A letter the face lacks falls back: then a monospace and a serif fallback measure differently.
    const cv = document.createElement('canvas').getContext('2d');
    const width = (font) => { cv.font = font; return cv.measureText(text).width; };
    return faces.map((f) => {
      const w = f.weight.split(' ')[0];
      const q = `"${f.family.replace(/^["']|["']$/g, '')}"`;
      return {
        family: f.family.replace(/^["']|["']$/g, ''), weight: f.weight, status: f.status, display: f.display,
        own: Math.abs(width(`${w} 40px ${q}, monospace`) - width(`${w} 40px ${q}, serif`)) < 0.01,
      };
    });
  }, TURKISH);
  assert.deepEqual(got.map((f) => [f.family, f.weight]), [...FACES, [SYMBOLS, '400']]);
  for (const f of got) {
    assert.equal(f.status, 'loaded', `${f.family} ${f.weight}`);
    assert.equal(f.display, 'swap', `${f.family} ${f.weight}`);
    if (f.family !== SYMBOLS) assert.ok(f.own, `${f.family} ${f.weight} draws ${TURKISH} itself`);
  }
  await t.close(); // fails on any policy violation or console error
});

// The fonts Chromium drew each text with (its own record, through the DevTools protocol), each text
// on a line of its own so that no neighbour's mark is shaped with it; every face loaded first.
async function drawnBy(t, texts) {
  await t.page.evaluate(async (texts) => {
    let box = document.getElementById('glyphProbe');
    if (!box) {
      box = document.createElement('div');
      box.id = 'glyphProbe';
      box.style.cssText = 'position:fixed;inset:0;z-index:99;overflow:hidden;background:#fff';
      document.body.appendChild(box);
    }
    box.replaceChildren(...texts.map((x) => Object.assign(document.createElement('div'), { textContent: x })));
    await Promise.all([...document.fonts].map((f) => f.load().catch(() => null)));
    await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  }, texts);
  const cdp = await t.context.newCDPSession(t.page);
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
  const { nodeIds } = await cdp.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector: '#glyphProbe > div' });
  const out = [];
  for (const nodeId of nodeIds) out.push((await cdp.send('CSS.getPlatformFontsForNode', { nodeId })).fonts);
  await cdp.detach();
  return out;
}

test('every character the page can show is drawn by its own faces in every font choice, none by a font the machine happens to have', async () => {
  const t = await open();
  // Each character alone (spaces draw nothing), and the dot above after the "i" it follows: a mark
  // is drawn in one face with its letter.
  const texts = pageChars().map((c) => String.fromCodePoint(c)).filter((c) => c.trim() && !/\p{M}/u.test(c));
  texts.push('i\u0307');
  assert.ok(['🔥', '♛', '✎', '✕', '★'].every((c) => texts.includes(c)), 'the symbols of the mission line, the rarities and the puzzles are among them');
  const hex = (x) => [...x].map((c) => `U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`).join(' ');
  // [choice, document classes, interface theme]
  const CHOICES = [
    ['Poppins', '', 'light'],
    ['Nunito Sans', 'f-nunito', 'light'],
    ['the glass theme with the system font (Inter)', 'f-system', 'glass'],
    ['the system font', 'f-system', 'light'],
  ];
  for (const [label, cls, ui] of CHOICES) {
    await t.page.evaluate(([cls, ui]) => {
      document.documentElement.className = cls;
      document.documentElement.dataset.ui = ui;
    }, [cls, ui]);
    const fonts = await drawnBy(t, texts);
    // The system font choice draws letters in the device's own font by design; what that font
    // lacks must come from the page's faces, never from another font of the machine.
    const device = cls === 'f-system' && ui !== 'glass' ? fonts[texts.indexOf('a')].map((f) => f.familyName) : [];
    const bad = [];
    texts.forEach((text, i) => {
      const ok = fonts[i].length > 0 && fonts[i].every((f) => f.isCustomFont || device.includes(f.familyName));
      if (!ok) bad.push(`${hex(text)} ${text}: ${fonts[i].map((f) => f.familyName).join(', ') || 'no font'}`);
    });
    assert.deepEqual(bad, [], `${label}: characters drawn by a font the page does not carry`);
  }
  await t.close();
});

test('the font generator finds the Turkish letters in every committed text face, and what they lack in the symbol face', { skip: !existsSync('/usr/bin/python3') && 'no /usr/bin/python3' }, () => {
  const probe = spawnSync('/usr/bin/python3', ['-c', 'import fontTools'], { encoding: 'utf8' });
  if (probe.status !== 0) return; // Debian's python3-fonttools missing: nothing to check with
  const r = spawnSync('/usr/bin/python3', [join(ROOT, 'tools/make-fonts.py'), '--check'], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  assert.equal(r.stdout.trim().split('\n').filter((l) => /Turkish letters present/.test(l)).length, 7);
  assert.match(r.stdout, /ZUVRA Symbols': \d+ characters, every character a text face lacks present/);
});

test('every font size of the style sheet scales with --fz', async () => {
  const { readdirSync, readFileSync } = await import('node:fs');
  const dir = join(ROOT, 'page/screens/style');
  const fixed = [];
  for (const f of readdirSync(dir).filter((f) => f.endsWith('.css'))) {
    readFileSync(join(dir, f), 'utf8').split('\n').forEach((line, i) => {
      for (const m of line.matchAll(/font-size:\s*([^;}]+)/g)) {
        if (!/var\(--fz\)/.test(m[1])) fixed.push(`${f}:${i + 1}: ${m[1].trim()}`);
      }
    });
  }
  assert.deepEqual(fixed, []);
});

test('component states: armed confirm, switch on, chip shown, chosen tab', async () => {
  const t = await open();
  const got = await t.page.evaluate(() => {
    const cs = (el) => getComputedStyle(el);
    const box = document.getElementById('app');
    // Transitions off, so each state reads at once.
    const calm = document.createElement('style');
    calm.textContent = '*, *::before, *::after { transition: none !important; }';
    document.head.appendChild(calm);
    const make = (html) => { const d = document.createElement('div'); d.innerHTML = html; box.appendChild(d); return d.firstElementChild; };
    const bad = cs(document.documentElement).getPropertyValue('--bad').trim();
    const btn = make('<button class="btn primary" type="button">Yeni oyun</button>');
    const plain = cs(btn).backgroundColor;
    btn.classList.add('confirm');
    const armed = cs(btn).backgroundColor;
    const tog = make('<button class="tog" type="button" aria-pressed="false"><span class="lbl">x</span><i></i></button>');
    const knobOff = getComputedStyle(tog.querySelector('i'), '::after').transform;
    tog.setAttribute('aria-pressed', 'true');
    const knobOn = getComputedStyle(tog.querySelector('i'), '::after').transform;
    const chip = make('<span class="chip">+5</span>');
    const chipOff = cs(chip).visibility;
    chip.classList.add('on');
    const chipOn = cs(chip).visibility;
    const dock = document.getElementById('dock');
    dock.hidden = false;
    const tab = dock.querySelector('button') || dock.appendChild(document.createElement('button'));
    tab.classList.remove('on');
    const tabOff = cs(tab).color;
    tab.classList.add('on');
    const probe = make('<span style="color: var(--accent)"></span>');
    return { bad, plain, armed, knobOff, knobOn, chipOff, chipOn, tabOff, tabOn: cs(tab).color, accent: cs(probe).color, badRgb: (() => { probe.style.color = 'var(--bad)'; return cs(probe).color; })() };
  });
  assert.notEqual(got.plain, got.armed);
  assert.equal(got.armed, got.badRgb, 'an armed button shows in the danger colour');
  assert.notEqual(got.knobOff, got.knobOn, 'the knob moves when the switch is on');
  assert.deepEqual([got.chipOff, got.chipOn], ['hidden', 'visible']);
  assert.notEqual(got.tabOff, got.tabOn);
  assert.equal(got.tabOn, got.accent, 'the current tab is in the accent colour');
  await t.close();
});

test('the versus notices stay centred on the stage once their pop animation has run', async () => {
  const t = await open();
  const got = await t.page.evaluate(async () => {
    document.getElementById('intro').hidden = true;
    const stage = document.getElementById('stage').getBoundingClientRect();
    const out = {};
    for (const id of ['vsCount', 'vsWait', 'vsNet']) {
      const el = document.getElementById(id);
      el.hidden = false;
      await Promise.all(el.getAnimations().map((a) => a.finished));
      const b = el.getBoundingClientRect();
      out[id] = { dx: Math.round(b.left + b.width / 2 - (stage.left + stage.width / 2)), dy: Math.round(b.top + b.height / 2 - (stage.top + stage.height / 2)), top: Math.round(b.top - stage.top) };
      el.hidden = true;
    }
    return out;
  });
  for (const id of ['vsCount', 'vsWait']) assert.deepEqual([got[id].dx, got[id].dy], [0, 0], `${id} ${JSON.stringify(got[id])}`);
  assert.equal(got.vsNet.dx, 0, 'the connection notice is centred across the stage');
  assert.equal(got.vsNet.top, 12, 'and sits at its top');
  await t.close();
});

test('on a notched phone the game area, screens, sheet, drawer and dock keep clear of the insets', async () => {
  const insets = { top: 47, bottom: 34, left: 20, right: 24 };
  const t = await open({ goto: false, viewport: { width: 430, height: 900 } });
  const cdp = await t.context.newCDPSession(t.page);
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  await t.load();
  const got = await t.page.evaluate(async () => {
    const $ = (id) => document.getElementById(id);
    const box = (el) => el.getBoundingClientRect();
    const cs = (el) => getComputedStyle(el);
    const scr = document.querySelector('#app > .screen:not(#intro)');
    for (const el of document.querySelectorAll('#app > .screen, #app > .ov')) el.hidden = el !== scr;
    for (const id of ['modeSheet', 'drawer', 'drawerOv', 'dock']) $(id).hidden = false;
    document.body.classList.add('has-dock');
    const sheetCard = $('modeSheet').querySelector('.card');
    return {
      app: ['paddingTop', 'paddingBottom', 'paddingLeft', 'paddingRight'].map((k) => cs($('app'))[k]),
      hudTop: box($('hud')).top,
      trayBottom: box($('tray')).bottom,
      backTop: box(scr.querySelector('.scr-h > :first-child')).top,
      screenBottom: cs(scr).paddingBottom,
      sheetBottom: cs(sheetCard).paddingBottom,
      drawer: [box($('drawer').firstElementChild).top, cs($('drawer')).paddingRight],
      dockBottom: cs($('dock')).paddingBottom,
      height: innerHeight,
    };
  });
  assert.deepEqual(got.app, ['47px', '34px', '20px', '24px']);
  assert.ok(got.hudTop >= insets.top, `header at ${got.hudTop}`);
  assert.ok(got.trayBottom <= got.height - insets.bottom, `tray ends at ${got.trayBottom}`);
  assert.ok(got.backTop >= insets.top, `screen header content at ${got.backTop}`);
  assert.equal(got.screenBottom, `${118 + insets.bottom}px`);
  assert.equal(got.sheetBottom, '34px');
  assert.ok(got.drawer[0] >= insets.top, `drawer content at ${got.drawer[0]}`);
  assert.equal(got.drawer[1], '24px');
  assert.equal(got.dockBottom, '34px');
  await t.close();
});
