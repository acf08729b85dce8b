// The profile page's chart of recent scores, as SVG markup (320 x 124), oldest bar first.
// No document here.

const CHART_W = 320;
const CHART_H = 124;
const CHART_TOP = 26;
const CHART_BASE = CHART_H - 18;

function scoreChart(entries) {
  const list = (Array.isArray(entries) ? entries : []).map((e) => Math.max(0, Number(e && e.score) || 0));
  const n = list.length;
  if (n < 2) return `<p class="sub chart-empty">${progEsc(__t('Grafik için en az 2 maç oyna.'))}</p>`;
  const max = Math.max(1, ...list);
  const y = (v) => CHART_TOP + (CHART_BASE - CHART_TOP) * (1 - v / max);
  const gap = 2;
  const w = Math.min(22, (CHART_W - gap * (n - 1)) / n);
  const x0 = (CHART_W - (n * w + gap * (n - 1))) / 2;
  const bestAt = list.indexOf(Math.max(...list));
  const f = (v) => Number(v.toFixed(2));
  let bars = '';
  let bestX = 0;
  let bestTop = CHART_BASE;
  list.forEach((v, k) => {
    const x = x0 + k * (w + gap);
    const h = Math.max(2, CHART_BASE - y(v));
    const top = CHART_BASE - h;
    const r = Math.min(4, w / 2, h);
    const d = `M${f(x)} ${CHART_BASE}V${f(top + r)}A${f(r)} ${f(r)} 0 0 1 ${f(x + r)} ${f(top)}H${f(x + w - r)}A${f(r)} ${f(r)} 0 0 1 ${f(x + w)} ${f(top + r)}V${CHART_BASE}Z`;
    const tip = progEsc(__t('{0}. maç: {1} puan', [k + 1, progNum(v)]));
    bars += `<g class="cbar${k === bestAt ? ' best' : ''}"><title>${tip}</title>`
      + `<rect class="hit" x="${f(x)}" y="0" width="${f(w)}" height="${CHART_H}" fill="transparent"/><path d="${d}"/></g>`;
    if (k === bestAt) {
      bestX = x + w / 2;
      bestTop = top;
    }
  });
  const avg = list.reduce((s, v) => s + v, 0) / n;
  const ay = f(y(avg));
  const label = progEsc(__t('Son {0} maçın skoru', [n]));
  const bx = f(Math.min(290, Math.max(30, bestX)));
  return `<svg class="chart" viewBox="0 0 ${CHART_W} ${CHART_H}" width="${CHART_W}" height="${CHART_H}" role="img" aria-label="${label}">`
    + bars
    + `<line class="base" x1="0" y1="${CHART_BASE}" x2="${CHART_W}" y2="${CHART_BASE}"/>`
    + `<line class="avg" x1="0" y1="${ay}" x2="${CHART_W}" y2="${ay}"/>`
    + '<line class="avg key" x1="4" y1="9" x2="18" y2="9"/>'
    + `<text class="ctext" x="22" y="12.5">${progEsc(__t('Ort. {0}', [progNum(Math.round(avg))]))}</text>`
    + `<text class="ctext top" x="${bx}" y="${f(Math.max(20, bestTop - 5))}" text-anchor="middle">${progNum(list[bestAt])}</text>`
    + `<text class="ctext" x="2" y="${CHART_H - 3}">${progEsc(__t('Eski'))}</text>`
    + `<text class="ctext" x="${CHART_W - 2}" y="${CHART_H - 3}" text-anchor="end">${progEsc(__t('Yeni'))}</text>`
    + '</svg>';
}
