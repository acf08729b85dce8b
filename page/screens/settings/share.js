// The share screen: the web site, the Android package and the Windows installer, each with its
// address, a copy and a share button, and the site's and package's QR codes drawn at build time.
const SHARE_BASE = '%ZUVRA:webBaseUrl%';
// Same paths as tools/make-qr.mjs, which draws the codes.
const SHARE_PATHS = { site: '', apk: 'indir/zuvra.apk', win: 'indir/zuvra-setup.exe', all: 'indir/' };

function shareLinks() {
  const out = {};
  if (!SHARE_BASE) return out;
  for (const k of Object.keys(SHARE_PATHS)) {
    try { out[k] = SHARE_PATHS[k] ? new URL(SHARE_PATHS[k], SHARE_BASE).href : SHARE_BASE; } catch (e) { /* no address */ }
  }
  return out;
}

function qrSvg(addr) {
  const q = typeof SHARE_QR !== 'undefined' ? SHARE_QR[addr] : null;
  if (!q) return '';
  return `<svg class="qr" viewBox="0 0 ${q.size} ${q.size}" role="img" aria-label="QR" shape-rendering="crispEdges">`
    + `<rect width="${q.size}" height="${q.size}" fill="#fff"/><path fill="#111" d="${q.path}"/></svg>`;
}

// Links leave the page through the host: the desktop shell's system browser, else a new tab.
function shareOpen(url) {
  if (!url) return;
  try {
    if (typeof DESK !== 'undefined' && DESK && typeof routeLink === 'function') { routeLink(url); return; }
    window.open(url, '_blank', 'noopener');
  } catch (e) { /* ignored */ }
}

function shareCopy(url) {
  return copyText(url).then((ok) => {
    uiKit.toast(uiKit.t(ok ? 'Bağlantı kopyalandı' : 'Kopyalanamadı; bağlantıya uzun basıp kopyala'));
    return ok;
  });
}

function shareSheet(url) {
  try {
    if (!navigator.share) return;
    Promise.resolve(navigator.share({ title: 'ZÜVRA', text: uiKit.t('ZÜVRA: halkaları döndür, aynı renkleri yan yana getir.'), url })).catch(() => {});
  } catch (e) { /* cancelled or refused: silent */ }
}

function sharePaint() {
  const links = shareLinks();
  const canShare = typeof navigator !== 'undefined' && typeof navigator.share === 'function';
  document.querySelectorAll('#sharePanel [data-share]').forEach((card) => {
    const k = card.dataset.share;
    const url = links[k] || '';
    card.hidden = !url;
    const txt = card.querySelector('.shlink');
    if (txt && k === 'site') txt.textContent = url;
    const pic = card.querySelector('.shqr');
    if (pic && k !== 'win') pic.innerHTML = qrSvg(url);
    card.querySelectorAll('[data-shact="share"]').forEach((b) => { b.hidden = !canShare; });
  });
  const all = $('shareAll');
  if (all) all.hidden = !links.all;
  const none = $('shareNone');
  if (none) none.hidden = !!links.site;
}

function openShare() {
  sharePaint();
  uiKit.go('sharePanel');
  const scr = $('sharePanel');
  if (scr) scr.scrollTop = 0;
  uiKit.snd('open');
}

function shareWire() {
  uiKit.on('shareBack', 'click', () => uiKit.back());
  const scr = $('sharePanel');
  if (!scr) return;
  scr.addEventListener('click', (ev) => {
    const b = ev.target.closest('[data-shact]');
    if (!b) return;
    ev.preventDefault();
    const card = b.closest('[data-share]');
    const url = shareLinks()[card ? card.dataset.share : 'all'];
    if (b.dataset.shact === 'copy') shareCopy(url);
    else if (b.dataset.shact === 'share') shareSheet(url);
    else shareOpen(url);
  });
}
