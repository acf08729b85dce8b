// The balance panel: edits a working copy of the base rules and applies it as the stored custom
// configuration (zuvra.cfg7), read back only in developer mode.
const DROUGHT = [
  ['Kapalı', [0]],
  ['Hafif', [0, 0, 0, 0, 1]],
  ['Normal', [0, 0, 0, 1, 1, 2]],
  ['Sert', [0, 0, 1, 1, 2, 3]],
];

// Rows in order: a heading, a choice ("seg") of fixed values, or a stepper within a range.
const TUNE = [
  { title: 'Eşleşme', kind: 'seg', key: 'mode', opts: [['ring', 'Aynı halka'], ['cross', 'Halkalar arası']], hint: 'değiştirince o modun varsayılanları yüklenir' },
  { title: 'Halkalar', kind: 'seg', key: 'linked', opts: [[false, 'Ayrı döner'], [true, 'Birlikte döner']] },
  { title: 'Alan', kind: 'head' },
  { title: 'Halka başına yuva', kind: 'step', key: 'cols', min: 8, max: 16, step: 1, hint: 'toplam alan bunun 3 katı' },
  { title: 'Başlangıçta dolu yuva', kind: 'step', key: 'startSpheres', min: 0, max: 20, step: 1 },
  { title: 'Alan dolunca süre', kind: 'step', key: 'fullTimer', min: 0, max: 30, step: 1, dflt: 5, hint: 'saniye, 0 = süre yok' },
  { title: 'Renk', kind: 'head' },
  { title: 'Başlangıç rengi', kind: 'step', key: 'colorsStart', min: 2, max: 6, step: 1 },
  { title: 'En fazla renk', kind: 'step', key: 'colorsMax', min: 2, max: 6, step: 1 },
  { title: 'Yeni renk aralığı', kind: 'step', key: 'colorEvery', min: 10, max: 300, step: 5, hint: 'hamlede bir' },
  { title: 'Taş ekleme', kind: 'head' },
  { title: 'Temel taş', kind: 'step', key: 'spawnBase', min: 0, max: 5, step: 1, hint: 'patlatmayan hamlede' },
  { title: 'Artış aralığı', kind: 'step', key: 'spawnEvery', min: 10, max: 400, step: 10, hint: 'hamlede bir +1' },
  { title: 'En fazla temel taş', kind: 'step', key: 'spawnMax', min: 1, max: 6, step: 1 },
  { title: 'Art arda boş hamle cezası', kind: 'seg', key: 'drought', opts: DROUGHT.map((d) => [d[0], d[0]]) },
  { title: 'Taş grupları', kind: 'seg', key: 'stoneMatch', opts: [[false, 'Patlamaz'], [true, '3 taş patlar']], hint: 'açarsan oyun çok kolaylaşır' },
  { title: 'Kalkan', kind: 'seg', key: 'shieldOn', opts: [[true, 'Açık'], [false, 'Kapalı']], hint: 'büyük patlama sonraki taşı durdurur' },
  { title: 'Puan', kind: 'head' },
  { title: '3 küre', kind: 'step', key: 'score.3', min: 0, max: 500, step: 5 },
  { title: '4 küre', kind: 'step', key: 'score.4', min: 0, max: 800, step: 5 },
  { title: '5 küre', kind: 'step', key: 'score.5', min: 0, max: 1200, step: 5 },
  { title: 'Her ek küre', kind: 'step', key: 'score.extra', min: 0, max: 500, step: 5 },
  { title: 'Kırılan taş başına', kind: 'step', key: 'score.stone', min: 0, max: 200, step: 5 },
  { title: 'Zincir çarpanı tavanı', kind: 'step', key: 'comboMax', min: 1, max: 10, step: 1 },
];

let tuneWork = null;

function tuneCopy(v) {
  return JSON.parse(JSON.stringify(v));
}

function tunePreset(mode) {
  return presetFor(mode);
  return { mode };
}

function tuneGet(row) {
  if (row.key.startsWith('score.')) {
    const s = tuneWork.score || {};
    const v = s[row.key.slice(6)];
    return typeof v === 'number' ? v : 0;
  }
  const v = tuneWork[row.key];
  if (v === undefined && row.dflt !== undefined) return row.dflt;
  return v;
}

function tunePut(row, v) {
  if (row.key.startsWith('score.')) {
    if (!tuneWork.score || typeof tuneWork.score !== 'object') tuneWork.score = {};
    tuneWork.score[row.key.slice(6)] = v;
  } else {
    tuneWork[row.key] = v;
  }
}

function droughtName(list) {
  const s = JSON.stringify(list);
  const hit = DROUGHT.find((d) => JSON.stringify(d[1]) === s);
  return hit ? hit[0] : 'Normal';
}

// A choice: the other mode loads that mode's preset; a drought name copies its list.
function tuneChoose(row, value) {
  if (row.key === 'mode') {
    if (value === tuneWork.mode) return;
    tuneWork = tunePreset(value);
  } else if (row.key === 'drought') {
    const d = DROUGHT.find((x) => x[0] === value);
    if (d) tuneWork.drought = tuneCopy(d[1]);
  } else {
    tuneWork[row.key] = value;
  }
  renderTune();
}

function tuneStep(row, dir) {
  const v = Number(tuneGet(row)) || 0;
  const next = dir < 0 ? Math.max(row.min, v - row.step) : Math.min(row.max, v + row.step);
  tunePut(row, next);
  if (tuneWork.colorsMax < tuneWork.colorsStart) tuneWork.colorsMax = tuneWork.colorsStart;
  if (tuneWork.spawnMax < tuneWork.spawnBase) tuneWork.spawnMax = tuneWork.spawnBase;
  renderTune();
}

function tuneRow(row, idx) {
  const t = (s) => uiKit.t(s);
  if (row.kind === 'head') return mkEl('div', 'tunehead', t(row.title));
  const wrap = mkEl('div', `row tunerow k-${row.kind}`);
  const lab = mkEl('div', 'rt');
  lab.appendChild(mkEl('span', 'lbl', t(row.title)));
  if (row.hint) lab.appendChild(mkEl('span', 'sub', t(row.hint)));
  wrap.appendChild(lab);
  if (row.kind === 'seg') {
    const seg = mkEl('div', 'seg');
    const cur = row.key === 'drought' ? droughtName(tuneWork.drought) : tuneGet(row);
    row.opts.forEach(([val, label], k) => {
      const b = mkEl('button', '', t(label));
      b.type = 'button';
      b.dataset.row = String(idx);
      b.dataset.opt = String(k);
      const on = row.key === 'mode' ? (val === 'cross' ? cur === 'cross' : cur !== 'cross') : val === cur;
      b.classList.toggle('on', on);
      b.setAttribute('aria-pressed', on ? 'true' : 'false');
      seg.appendChild(b);
    });
    wrap.appendChild(seg);
  } else {
    const st = mkEl('div', 'stepper');
    const mk = (txt, dir, aria) => {
      const b = mkEl('button', 'iconbtn', txt);
      b.type = 'button';
      b.dataset.row = String(idx);
      b.dataset.dir = String(dir);
      b.setAttribute('aria-label', t(row.title) + t(aria));
      return b;
    };
    st.append(mk('−', -1, ' azalt'), mkEl('span', 'val', String(tuneGet(row))), mk('+', 1, ' artır'));
    wrap.appendChild(st);
  }
  return wrap;
}

function renderTune() {
  const box = $('tuneRows');
  if (!box || !tuneWork) return;
  box.textContent = '';
  TUNE.forEach((row, i) => box.appendChild(tuneRow(row, i)));
}

function openTune() {
  tuneWork = tuneCopy(CFG ? CFG : tunePreset('cross'));
  renderTune();
  const d = dda;
  const n = $('tuneDdaNote');
  if (n) n.hidden = !(d && d.enabled !== false);
  uiKit.go('tunePanel');
}

// The working copy becomes CFG and the stored custom configuration; a round with moves is quit,
// otherwise a fresh normal round starts with the new rules.
function tuneApply() {
  if (!tuneWork) return;
  CFG = tuneCopy(tuneWork);
  store.setJson('zuvra.cfg7', tuneWork);
  const running = typeof G !== 'undefined' && G && G.moves >= 1 && !G.over
    && !(typeof matchEnded !== 'undefined' && matchEnded);
  try {
    if (running && typeof endMatch === 'function') endMatch();
    else if (typeof newGame === 'function') newGame('normal');
  } catch (e) { console.error('tuneApply failed:', e); /* the next round uses the new rules anyway */ }
}

function tuneLockAgain() {
  store.local.remove('zuvrad.dev');
  loadCfg();
  uiKit.back();
  uiKit.toast(uiKit.t('Denge ayarları kilitlendi'));
}

function tuneWire() {
  const box = $('tuneRows');
  if (box) {
    box.addEventListener('click', (ev) => {
      const b = ev.target.closest('button[data-row]');
      if (!b) return;
      const row = TUNE[Number(b.dataset.row)];
      if (!row) return;
      if (b.dataset.dir) tuneStep(row, Number(b.dataset.dir));
      else tuneChoose(row, row.opts[Number(b.dataset.opt)][0]);
    });
  }
  uiKit.on('tuneReset', 'click', () => {
    if (!tuneWork) return;
    tuneWork = tunePreset(tuneWork.mode);
    renderTune();
  });
  uiKit.on('tuneApply', 'click', () => tuneApply());
  uiKit.on('diagBtn', 'click', () => openDiag());
  uiKit.on('tuneLock', 'click', () => tuneLockAgain());
  uiKit.on('tuneClose', 'click', () => uiKit.back());
}
