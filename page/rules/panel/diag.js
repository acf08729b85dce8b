// Diagnostics of the personal difficulty profile, the running round and the rules in force.
function diagFmt(n, digits) {
  const v = Number(n);
  if (!Number.isFinite(v)) return '–';
  return i18nNum(v, { minimumFractionDigits: digits, maximumFractionDigits: digits });
}

function diagPct(x) {
  return `%${Math.round((Number(x) || 0) * 100)}`;
}

function diagPairs(el, pairs) {
  if (!el) return;
  el.textContent = '';
  pairs.forEach(([k, v]) => {
    const r = mkEl('div', 'row diagrow');
    r.append(mkEl('span', 'lbl', k), mkEl('span', 'meta', String(v)));
    el.appendChild(r);
  });
}

// The configuration a normal round uses now: the round's own, else what roundCfg would give.
function diagCfg() {
  if (typeof G !== 'undefined' && G && G.cfg) return G.cfg;
  return roundCfg();
}

function renderDiag() {
  const t = (s, a) => uiKit.t(s, a);
  const d = dda ? dda : ddaDefaultProfile();
  const max = DDA_MAX;
  let trend = 0;
  try { trend = ddaTrend(d); } catch (e) { trend = 0; }
  const stats = [
    [t('Kişisel zorluk'), t(d.enabled !== false ? 'Açık' : 'Kapalı')],
    [t('Beceri puanı'), diagFmt(d.skill, 1)],
    [t('Seviye'), `${d.level} / ${max}`],
    [t('Performans ort.'), typeof d.perfEma === 'number' ? diagFmt(d.perfEma, 1) : '–'],
    [t('Eğilim (tur başına)'), `${trend >= 0 ? '+' : ''}${diagFmt(trend, 1)}`],
    [t('Sayılan tur'), String(d.rounds || 0)],
  ];
  if (typeof G !== 'undefined' && G) {
    let m = null;
    try { m = roundMetrics(G); } catch (e) { m = null; }
    if (m) {
      stats.push(
        [`${t('Son ')}20${t(' hamle patlatma')}`, diagPct(m.recentClearRate)],
        [t('Ort. doluluk'), diagPct(m.avgFill)],
        [t('Hamle başına küre'), diagFmt(m.perMove, 2)],
        [t('Ort. grup'), diagFmt(m.avgGroup, 1)],
        [t('Zincir oranı'), diagPct(m.chainRate)],
        [t('Bu tur hamle'), String(m.moves)],
      );
    }
  }
  diagPairs($('diagStats'), stats);

  const c = diagCfg();
  const list = (v) => (Array.isArray(v) ? v.join(', ') : String(v));
  const params = [
    [t('Başlangıçta dolu'), c.startSpheres],
    [t('Başlangıç rengi'), c.colorsStart],
    [t('En fazla renk'), c.colorsMax],
    [t('Yeni renk aralığı'), c.colorEvery],
    [t('Temel taş'), c.spawnBase],
    [t('Taş artış aralığı'), c.spawnEvery],
    [t('En fazla temel taş'), c.spawnMax],
    [t('Boş hamle cezası'), list(c.drought)],
  ];
  if (d.enabled !== false && d.level < max && DDA_STEPS[d.level]) {
    params.push([t('Sonraki basamak'), t(DDA_STEPS[d.level].text)]);
  }
  diagPairs($('diagParams'), params);

  const hist = $('diagHist');
  if (!hist) return;
  hist.textContent = '';
  const rows = Array.isArray(d.history) ? d.history.slice().reverse() : [];
  if (!rows.length) {
    hist.appendChild(mkEl('p', 'sub', t('Henüz tamamlanmış tur yok.')));
    return;
  }
  const tbl = mkEl('table');
  const head = mkEl('tr');
  ['Hamle', 'Puan', 'Patl.', 'Dol.', 'Perf', 'Beceri', 'Sev.'].forEach((h) => head.appendChild(mkEl('th', '', t(h))));
  tbl.appendChild(head);
  rows.forEach((r) => {
    const tr = mkEl('tr');
    [r.moves, i18nNum(r.score || 0), `${Math.round((r.clear || 0) * 100)}%`,
      `${Math.round((r.fill || 0) * 100)}%`, r.perf, r.skill, r.level].forEach((v) => tr.appendChild(mkEl('td', '', String(v))));
    tbl.appendChild(tr);
  });
  hist.appendChild(tbl);
}

function openDiag() {
  renderDiag();
  uiKit.go('diagPanel');
}

function diagWire() {
  uiKit.on('diagReset', 'click', () => {
    if (typeof dda === 'undefined') return;
    const keep = dda.enabled;
    dda = ddaDefaultProfile();
    dda.enabled = keep;
    saveDda();
    renderDiag();
    uiKit.toast(uiKit.t('Profil sıfırlandı, yeni turdan itibaren geçerli'));
  });
  uiKit.on('diagClose', 'click', () => uiKit.back());
}

function panelWire() {
  lockWire();
  tuneWire();
  diagWire();
}
