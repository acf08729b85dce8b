// The puzzle editor screen (puzEdit): brushes, the board, the queue builder, the checks, the test
// solve and the list of own puzzles.

const PUZ_ED_RADII = [58, 96, 134];
const PUZ_ED_SLOT_R = 16;
const PUZ_ED_CLEAR_MS = 2500;
const PUZ_ERASER_SVG = '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M7 20h11"/><path d="M4.6 14.6l8.8-8.8a2 2 0 0 1 2.8 0l2 2a2 2 0 0 1 0 2.8L11 17.8a2 2 0 0 1-1.4.6H8.2a2 2 0 0 1-1.4-.6l-2.2-2.2a2 2 0 0 1 0-2.8z"/><path d="M9 10l5 5"/></svg>';

let puzEdBrush = '0';
let puzEdClearTimer = 0;
let puzEdBuilt = false;
// The draft being edited, loaded when the editor opens. The editor works on it even when the
// device refuses to store it (and says so): read back from storage, each tap would undo the last.
let puzEdDraft = null;
let puzEdUnkept = false;

function puzEdCur() {
  if (!puzEdDraft) puzEdDraft = puzDraftLoad();
  return puzEdDraft;
}

// An edit: the draft in the editor, and stored if the device keeps it.
function puzEdSet(d) {
  const r = puzDraftKeep(d);
  puzEdDraft = r.draft;
  puzEdUnkept = !r.kept;
  return r.draft;
}

function puzEdSlotXY(r, i) {
  const a = (i * 2 * Math.PI) / PUZ_N;
  return [150 + Math.sin(a) * PUZ_ED_RADII[r], 150 - Math.cos(a) * PUZ_ED_RADII[r]];
}

function puzEdBrushName(v) {
  if (v === 'x') return __t('Taş');
  if (v === '.') return __t('Silgi');
  return puzColourName(Number(v));
}

// The parts of the screen that never change: the brush buttons, the slot targets, the add buttons.
function puzEdBuild() {
  if (puzEdBuilt) return;
  const brushes = $('peBrushes');
  const board = $('peBoard');
  const add = $('peAdd');
  if (!brushes || !board || !add) return;
  puzEdBuilt = true;
  for (const v of PUZ_BRUSHES) {
    const b = puzButton('pe-brush');
    b.dataset.brush = v;
    b.setAttribute('role', 'radio');
    b.setAttribute('aria-label', puzEdBrushName(v));
    b.title = puzEdBrushName(v);
    if (v === 'x') b.appendChild(mkEl('i', 'pe-stone'));
    else if (v === '.') b.insertAdjacentHTML('beforeend', PUZ_ERASER_SVG);
    else b.appendChild(mkEl('i', 'orb'));
    b.addEventListener('click', () => {
      puzEdBrush = v;
      puzSfx('ui');
      puzEdPaint();
    });
    brushes.appendChild(b);
  }
  for (let r = 0; r < 3; r++) {
    for (let i = 0; i < PUZ_N; i++) {
      const [x, y] = puzEdSlotXY(r, i);
      const t = puzButton('pe-slot', `${r + 1}.${i + 1}`);
      t.dataset.r = String(r);
      t.dataset.i = String(i);
      t.style.left = `${x - PUZ_ED_SLOT_R}px`;
      t.style.top = `${y - PUZ_ED_SLOT_R}px`;
      t.addEventListener('click', () => puzEdTap(r, i));
      board.appendChild(t);
    }
  }
  for (let c = 0; c < 6; c++) {
    const b = puzButton('pe-addc', __t('{0} ekle', [puzColourName(c)]));
    b.dataset.c = String(c);
    b.appendChild(mkEl('i', 'orb'));
    b.appendChild(mkEl('span', 'pe-plus', '+'));
    b.addEventListener('click', () => puzEdAdd(c));
    add.appendChild(b);
  }
  const on = (id, fn) => {
    const el = $(id);
    if (el) el.addEventListener('click', fn);
  };
  on('peTry', () => puzEdTry());
  on('peRandom', () => puzEdRandom());
  on('peClear', puzEdClear);
}

function puzEdTap(r, i) {
  const d = puzEdSet(puzDraftTap(puzEdCur(), r, i, puzEdBrush));
  puzEdPaint(d);
  puzSfx('place', /^[0-5]$/.test(puzEdBrush) ? Number(puzEdBrush) : 0);
}

function puzEdAdd(c) {
  const d = puzDraftAdd(puzEdCur(), c);
  if (!d) return;
  puzEdPaint(puzEdSet(d));
  puzSfx('ui');
}

function puzEdDrop(k) {
  puzEdPaint(puzEdSet(puzDraftDrop(puzEdCur(), k)));
  puzSfx('ui');
}

function puzEdDrawBoard(d) {
  const cv = $('peCanvas');
  if (!cv) return;
  const k = Math.min(2, Math.max(1, Math.round((window.devicePixelRatio || 1) * 2) / 2));
  if (cv.width !== 300 * k) {
    cv.width = 300 * k;
    cv.height = 300 * k;
  }
  const c = cv.getContext('2d');
  if (!c) return;
  c.setTransform(k, 0, 0, k, 0, 0);
  c.clearRect(0, 0, 300, 300);
  const ink = puzInk();
  const colors = puzPalette();
  puzRingLines(c, 150, 150, PUZ_ED_RADII, ink, 0.16, 2);
  for (let r = 0; r < 3; r++) {
    for (let i = 0; i < PUZ_N; i++) {
      const [x, y] = puzEdSlotXY(r, i);
      const ch = d.b[r][i];
      c.beginPath();
      if (ch === '.') {
        c.save();
        c.globalAlpha = 0.3;
        c.strokeStyle = ink;
        c.lineWidth = 1.5;
        c.arc(x, y, 10, 0, 2 * Math.PI);
        c.stroke();
        c.restore();
      } else if (ch === 'x') {
        c.fillStyle = PUZ_STONE_INK;
        if (typeof c.roundRect === 'function') c.roundRect(x - 11, y - 11, 22, 22, 6);
        else c.rect(x - 11, y - 11, 22, 22);
        c.fill();
      } else {
        puzOrb(c, x, y, 13, colors[Number(ch)]);
      }
    }
  }
}

function puzEdPaintQueue(d) {
  const list = $('peQueue');
  const colors = puzPalette();
  if (list) {
    list.textContent = '';
    if (!d.q.length) list.appendChild(mkEl('p', 'sub pe-qempty', __t('Henüz küre yok. Aşağıdan ekle.')));
    Array.from(d.q).forEach((ch, k) => {
      const b = puzButton('pe-qb', __t('Sıradan çıkar'));
      b.title = __t('Sıradan çıkar');
      const o = mkEl('i', 'orb');
      o.style.setProperty('--c', colors[Number(ch)] || 'transparent');
      b.appendChild(o);
      b.addEventListener('click', () => puzEdDrop(k));
      list.appendChild(b);
    });
  }
  puzSetText('peQLen', d.q.length ? String(d.q.length) : '');
  const add = $('peAdd');
  if (add) {
    for (const b of add.querySelectorAll('[data-c]')) {
      const o = b.querySelector('.orb');
      if (o) o.style.setProperty('--c', colors[Number(b.dataset.c)] || 'transparent');
      b.disabled = d.q.length >= PUZ_MAX_QUEUE;
    }
  }
}

function puzEdPaint(draft) {
  puzEdBuild();
  const d = draft || puzEdCur();
  const colors = puzPalette();
  const brushes = $('peBrushes');
  if (brushes) {
    for (const b of brushes.querySelectorAll('[data-brush]')) {
      const v = b.dataset.brush;
      b.setAttribute('aria-checked', v === puzEdBrush ? 'true' : 'false');
      b.classList.toggle('on', v === puzEdBrush);
      const o = b.querySelector('.orb');
      if (o) o.style.setProperty('--c', colors[Number(v)] || 'transparent');
    }
  }
  puzEdDrawBoard(d);
  puzEdPaintQueue(d);
  const msg = puzDraftCheck(d);
  const el = puzSetText('peMsg', msg || __t('Hazır! Şimdi bulmacanı çöz.'));
  if (el) {
    el.classList.toggle('warn', !!msg);
    el.classList.toggle('ok', !msg);
  }
  const unkept = $('peKept');
  if (unkept) unkept.hidden = !puzEdUnkept;
  const go = $('peTry');
  if (go) go.disabled = !!msg;
  return msg;
}

function puzEdTry() {
  const d = puzEdCur();
  if (puzDraftCheck(d)) return false;
  return puzStartCustom(puzDraftRecord(d), 'test');
}

function puzEdRandom() {
  const d = PuzGen.randomDraft(Date.now());
  if (!d) return false;
  puzEdPaint(puzEdSet(d));
  puzSfx('ui');
  return true;
}

function puzEdDisarm() {
  clearTimeout(puzEdClearTimer);
  puzEdClearTimer = 0;
  disarm('peClear', 'Tahtayı temizle');
}

// Two presses: the first asks for 2.5 s, the second empties the board and the queue.
function puzEdClear() {
  const b = $('peClear');
  if (!b) return;
  if (b.dataset.arm !== '1') {
    confirmPress('peClear', 'Emin misin? Tahta ve sıra silinir');
    clearTimeout(puzEdClearTimer);
    puzEdClearTimer = setTimeout(puzEdDisarm, PUZ_ED_CLEAR_MS);
    puzSfx('ui');
    return;
  }
  puzEdDisarm();
  puzEdPaint(puzEdSet(puzEmptyDraft()));
  puzSfx('ui');
}

function puzEdPaintMine() {
  const sec = $('peMine');
  const list = $('peMineList');
  if (!sec || !list) return;
  const mine = puzMine();
  list.textContent = '';
  sec.hidden = !mine.length;
  for (const e of mine) {
    const row = mkEl('div', 'row pe-mine-row');
    const p = puzDecode(e.code);
    if (p) row.appendChild(puzPreview(p, false));
    row.appendChild(mkEl('span', 'pe-code', e.code));
    const b = puzButton('btn soft pe-copy');
    b.textContent = __t('Kopyala');
    b.addEventListener('click', () => {
      puzClip(e.code).then((ok) => note(ok ? __t('Kod kopyalandı') : e.code));
    });
    row.appendChild(b);
    list.appendChild(row);
  }
}

function puzEdOpen() {
  puzEdDisarm();
  // A draft the device did not keep stays (back from its test solve, say); else the stored one.
  if (!puzEdUnkept) puzEdDraft = puzDraftLoad();
  puzEdPaint(puzEdCur());
  puzEdPaintMine();
  if (typeof go === 'function') go('puzEdit');
  navSound('open');
}

const PuzEdit = {
  open: puzEdOpen,
  paint: () => puzEdPaint(),
  check: () => puzDraftCheck(puzEdCur()),
  tryIt: puzEdTry,
  random: puzEdRandom,
  paintMine: puzEdPaintMine,
  get draft() { return puzEdCur(); },
  set draft(d) { puzEdSet(d); },
};
