// The ball designer (ballPanel): six slots, swatches, a hexadecimal field and the system picker
// edit a working copy; the ready-made and personal lists load one; a small board previews it.

// msg: what the last save, apply or delete could not keep, shown in the footer until the next one
// or an edit.
const BD_UI = { w: null, slot: 0, armed: null, warned: '', msg: '' };

function bdsDots(colors) {
  const d = mkEl('span', 'ball-dots');
  for (const c of colors) {
    const i = mkEl('i', 'orb');
    i.style.setProperty('--c', c);
    d.appendChild(i);
  }
  return d;
}

function openBalls() {
  BD_UI.w = bwFrom(BALLS);
  BD_UI.slot = 0;
  BD_UI.armed = null;
  BD_UI.warned = '';
  BD_UI.msg = '';
  const name = $('ballName');
  if (name) name.value = '';
  renderBalls();
  uiOpenPanel('ballPanel');
}

function bdsRoundOn() {
  try {
    if (typeof state === 'undefined') return false;
    if (state === 'play') return true;
    return state === 'paused' && typeof G !== 'undefined' && !!G && G.moves > 0;
  } catch (e) {
    return false;
  }
}

function renderBallSlots(w) {
  const box = $('ballSlots');
  if (!box) return;
  box.textContent = '';
  w.colors.forEach((c, i) => {
    const b = mkEl('button', 'ball-slot' + (i === BD_UI.slot ? ' on' : ''));
    b.type = 'button';
    b.dataset.slot = String(i);
    b.setAttribute('aria-pressed', i === BD_UI.slot ? 'true' : 'false');
    b.setAttribute('aria-label', cosT('{0}. top', [i + 1]) + ' ' + bwName(w, i));
    const o = mkEl('i', 'orb');
    o.style.setProperty('--c', c);
    b.appendChild(o);
    b.appendChild(mkEl('span', 'ball-slot-n', bwName(w, i)));
    box.appendChild(b);
  });
  const sel = $('ballSelName');
  if (sel) sel.textContent = `${BD_UI.slot + 1} · ${bwName(w, BD_UI.slot)}`;
}

function renderBallPick(w) {
  const c = w.colors[BD_UI.slot];
  const sw = $('ballSwatches');
  if (sw) {
    sw.textContent = '';
    for (const s of BALL_SWATCHES) {
      const b = mkEl('button', 'ball-sw' + (s.toUpperCase() === c.toUpperCase() ? ' on' : ''));
      b.type = 'button';
      b.dataset.c = s;
      b.style.setProperty('--c', s);
      b.setAttribute('aria-label', cosT(colorName(s)));
      sw.appendChild(b);
    }
  }
  const hex = $('ballHex');
  if (hex && document.activeElement !== hex) {
    hex.value = c;
    hex.classList.remove('bad');
  }
  const pick = $('ballColor');
  if (pick) pick.value = c.toLowerCase();
}

function bdsCard(label, sub, colors, on, data) {
  const b = mkEl('button', 'ball-card' + (on ? ' on' : ''));
  b.type = 'button';
  Object.assign(b.dataset, data);
  const rt = mkEl('span', 'rt');
  rt.appendChild(mkEl('span', 'lbl', label));
  if (sub) rt.appendChild(mkEl('span', 'sub', sub));
  b.appendChild(rt);
  b.appendChild(bdsDots(colors));
  return b;
}

function renderBallLists(w) {
  const pre = $('ballPresets');
  if (pre) {
    pre.textContent = '';
    pre.appendChild(bdsCard(cosT('Küre görünümünün renkleri'), cosT('Varsayılan'), bwOwn().colors, bwIs(w, 'theme'), { preset: '' }));
    for (const p of BALL_PRESETS) pre.appendChild(bdsCard(cosT(p.name), cosT(p.cat), p.colors, bwIs(w, 'preset', p.id), { preset: p.id }));
  }
  const n = $('ballMineN');
  if (n) n.textContent = `${BALLS.pals.length} / ${BALL_MAX_PALS}`;
  const mine = $('ballMine');
  if (!mine) return;
  mine.textContent = '';
  if (!BALLS.pals.length) {
    mine.appendChild(mkEl('p', 'sub ball-empty', cosT('Henüz kişisel paletin yok. Renkleri değiştirip bir ad vererek kaydet.')));
    return;
  }
  for (const p of BALLS.pals) {
    const row = mkEl('div', 'ball-mine');
    row.appendChild(bdsCard(p.name, '', p.colors, bwIs(w, 'custom', p.id), { pal: p.id }));
    const del = mkEl('button', 'pfb del ball-del', BD_UI.armed === p.id ? '✓' : '✕');
    del.type = 'button';
    del.dataset.del = p.id;
    del.setAttribute('aria-label', cosT('Sil'));
    if (BD_UI.armed === p.id) del.classList.add('confirm');
    row.appendChild(del);
    mine.appendChild(row);
  }
}

// Scrolls the designer just enough that el shows between its sticky header and its sticky footer
// (the name field and the buttons), which would otherwise cover a warning that appears below the
// colours the player is editing, or above the ready-made list a palette was picked from. While a
// text field has the focus the scroll is instant: each key typed there scrolls its caret into
// view, which stops a smooth scroll before it has moved.
function bdsReveal(el) {
  const scr = $('ballPanel');
  if (!scr || scr.hidden || !el || el.hidden) return;
  const head = scr.querySelector('.scr-h');
  const foot = $('ballFoot');
  const box = scr.getBoundingClientRect();
  const top = (head ? head.getBoundingClientRect().bottom : box.top) + 8;
  const bottom = (foot ? foot.getBoundingClientRect().top : box.bottom) - 8;
  const r = el.getBoundingClientRect();
  let dy = 0;
  if (r.bottom > bottom) dy = r.bottom - bottom;
  if (r.top - dy < top) dy = r.top - top;
  if (Math.abs(dy) < 1) return;
  const reduced = typeof REDUCED !== 'undefined' && !!REDUCED;
  const act = document.activeElement;
  const typing = !!act && act.tagName === 'INPUT' && act.type === 'text';
  try {
    scr.scrollBy({ top: dy, behavior: reduced || typing ? 'auto' : 'smooth' });
  } catch (e) {
    scr.scrollTop += dy;
  }
}

function renderBallFoot(w) {
  const warn = $('ballWarn');
  if (warn) {
    // Brought into view when it appears, changes, or is raised again by other colours; a repaint
    // of the same colours leaves the scroll alone.
    warn.textContent = bwWarn(w);
    warn.hidden = !warn.textContent;
    const key = warn.textContent ? warn.textContent + '|' + w.colors.join() : '';
    if (key && key !== BD_UI.warned) bdsReveal(warn);
    BD_UI.warned = key;
  }
  const msg = $('ballMsg');
  if (msg) {
    msg.textContent = BD_UI.msg;
    msg.hidden = !BD_UI.msg;
  }
  const marks = $('ballMarks');
  if (marks) marks.setAttribute('aria-pressed', w.marks === 'off' ? 'false' : 'true');
  const label = $('ballLabel');
  if (label) label.textContent = bwLabel(w);
  const same = bwInForce(w);
  const note = $('ballNote');
  if (note) {
    if (same) note.textContent = cosT('Şu an kullanılıyor');
    else note.textContent = bdsRoundOn() ? cosT('Önizleme · uygulayınca maç kaldığı yerden aynı devam eder') : cosT('Önizleme · oyuna uygulanmadı');
  }
  const apply = $('ballApply');
  if (apply) {
    apply.textContent = same ? cosT('Kullanılıyor') : cosT('Uygula');
    apply.disabled = same;
  }
  const save = $('ballSave');
  if (save) save.textContent = w.mode === 'custom' && !w.dirty && bwPal(w.id) ? cosT('Adını kaydet') : cosT('Kaydet');
}

function renderBalls() {
  const w = BD_UI.w;
  if (!w) return;
  renderBallSlots(w);
  renderBallPick(w);
  renderBallLists(w);
  renderBallFoot(w);
  drawBallPreview();
}

// The preview board in the working colours and marks; the live ones come back whatever happens.
function drawBallPreview() {
  const cv = $('ballCv');
  const w = BD_UI.w;
  if (!cv || !w || typeof makeSprite !== 'function' || typeof spriteSize === 'undefined' || !(spriteSize > 0)) return false;
  const size = 260;
  const ratio = Math.min(2, typeof window !== 'undefined' && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1);
  if (cv.width !== size * ratio) {
    cv.width = size * ratio;
    cv.height = size * ratio;
  }
  const ctx = cv.getContext('2d');
  if (!ctx) return false;
  const live = { colors: COLORS.slice(), names: COLOR_NAMES.slice(), marks: BALLS.marks };
  const imgs = [];
  try {
    palSetColors({ colors: w.colors, names: w.colors.map((c, i) => bwName(w, i)) });
    BALLS.marks = w.marks;
    for (let k = 0; k < BALL_N; k++) imgs.push(makeSprite(k));
  } finally {
    palSetColors(live);
    BALLS.marks = live.marks;
  }
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  ctx.clearRect(0, 0, size, size);
  const m = size / 2;
  const bg = typeof BOARD !== 'undefined' && BOARD ? BOARD : null;
  if (bg) {
    const g = ctx.createRadialGradient(m - 0.15 * size, m - 0.17 * size, 0.05 * size, m, m, 0.48 * size);
    g.addColorStop(0, bg.bg[0]);
    g.addColorStop(1, bg.bg[1] || bg.bg[0]);
    lookDisc(ctx, m, m, 0.48 * size);
    ctx.fillStyle = g;
    ctx.fill();
  }
  const ringSet = eqPart('ring');
  ctx.save();
  ctx.globalAlpha = 0.18;
  ctx.lineWidth = 1.5;
  ctx.strokeStyle = ringSet ? ringSet.ring.c : TH.ink;
  for (const f of [0.17, 0.29, 0.41]) {
    lookDisc(ctx, m, m, f * size);
    ctx.stroke();
  }
  ctx.restore();
  lookDisc(ctx, m, m, 0.08 * size);
  ctx.fillStyle = TH.core;
  ctx.fill();
  const side = 0.154 * size;
  let k = 0;
  [6, 8, 12].forEach((n, ring) => {
    const rad = [0.17, 0.29, 0.41][ring] * size;
    for (let i = 0; i < n; i++) {
      const [x, y] = lookAt(m, m, (i / n) * TAU + 0.3 * ring, rad);
      ctx.drawImage(imgs[k % BALL_N], x - side / 2, y - side / 2, side, side);
      k++;
    }
  });
  return true;
}

function bdsEdit(colour) {
  if (!bwSet(BD_UI.w, BD_UI.slot, colour)) return;
  BD_UI.msg = '';
  renderBalls();
}

function bdsHexInput(ev) {
  let v = String(ev.target.value || '').trim();
  if (v && v[0] !== '#') v = '#' + v;
  if (hexOk(v)) {
    ev.target.classList.remove('bad');
    bwSet(BD_UI.w, BD_UI.slot, v);
    BD_UI.msg = '';
    renderBallSlots(BD_UI.w);
    renderBallLists(BD_UI.w);
    renderBallFoot(BD_UI.w);
    drawBallPreview();
    const pick = $('ballColor');
    if (pick) pick.value = BD_UI.w.colors[BD_UI.slot].toLowerCase();
    return;
  }
  ev.target.classList.toggle('bad', v.length >= 7);
}

// A refused write is told in the footer, where the buttons are; the rest as a toast.
function bdsToast(r) {
  BD_UI.msg = r.refused ? r.msg : '';
  if (!r.refused) note(r.msg);
}

function bdsSave() {
  const field = $('ballName');
  const r = bwSave(BD_UI.w, field ? field.value : '');
  if (r.ok && field && r.name !== undefined) field.value = r.name;
  bdsToast(r);
  renderBalls();
}

function bdsApply() {
  const field = $('ballName');
  const wasNew = BD_UI.w.dirty && !(BD_UI.w.mode === 'custom' && bwPal(BD_UI.w.id));
  const r = bwApply(BD_UI.w, field ? field.value : '');
  if (r.ok && wasNew && field) {
    const p = bwPal(BD_UI.w.id);
    if (p) field.value = p.name;
  }
  bdsToast(r);
  if (r.ok) uiSfx('toggle', true);
  renderBalls();
}

function bdsListClick(ev) {
  const b = ev.target.closest('button');
  if (!b) return;
  const w = BD_UI.w;
  if (b.dataset.del !== undefined) {
    const id = b.dataset.del;
    if (BD_UI.armed !== id) {
      BD_UI.armed = id;
    } else {
      BD_UI.armed = null;
      const r = bwDelete(w, id);
      BD_UI.msg = r.refused ? r.msg : '';
    }
    renderBalls();
    return;
  }
  BD_UI.armed = null;
  BD_UI.msg = '';
  if (b.dataset.preset !== undefined) {
    bwPreset(w, b.dataset.preset || null);
  } else if (b.dataset.pal !== undefined && bwLoad(w, b.dataset.pal)) {
    const p = bwPal(b.dataset.pal);
    const field = $('ballName');
    if (field && p) field.value = p.name;
  }
  renderBalls();
  uiSfx('ui');
}

function ballsWire() {
  if (!$('ballPanel')) return;
  const on = (id, evName, fn) => {
    const el = $(id);
    if (el) el.addEventListener(evName, fn);
  };
  on('ballBack', 'click', () => {
    BD_UI.armed = null;
    callOut('back');
    uiSfx('close');
    emit('looks');
  });
  on('ballSlots', 'click', (ev) => {
    const b = ev.target.closest('[data-slot]');
    if (!b) return;
    BD_UI.slot = Number(b.dataset.slot) || 0;
    renderBalls();
    uiSfx('ui');
  });
  on('ballSwatches', 'click', (ev) => {
    const b = ev.target.closest('[data-c]');
    if (b) bdsEdit(b.dataset.c);
  });
  on('ballHex', 'input', bdsHexInput);
  on('ballHex', 'blur', () => renderBallPick(BD_UI.w));
  on('ballColor', 'input', (ev) => bdsEdit(String(ev.target.value)));
  on('ballAll', 'click', () => {
    bwAll(BD_UI.w, BD_UI.slot);
    BD_UI.msg = '';
    renderBalls();
  });
  on('ballMarks', 'click', () => {
    BD_UI.w.marks = BD_UI.w.marks === 'off' ? 'on' : 'off';
    BD_UI.msg = '';
    renderBalls();
    uiSfx('toggle', BD_UI.w.marks === 'on');
  });
  on('ballPresets', 'click', bdsListClick);
  on('ballMine', 'click', bdsListClick);
  on('ballSave', 'click', bdsSave);
  on('ballApply', 'click', bdsApply);
}

if (typeof onBoot === 'function') onBoot(6, ballsWire);
