// Small pictures of puzzles: the 100 × 100 board preview (or the solved mark) and the star rows.

const PUZ_STAR_PATH = 'M12 2.2l2.95 6.02 6.63.96-4.8 4.67 1.13 6.6L12 17.34l-5.91 3.11 1.13-6.6-4.8-4.67 6.63-.96z';
const PUZ_PREV_RADII = [15, 29, 43];
const PUZ_STONE_INK = '#8b8e97';
const PUZ_CHECK_INK = '#2ec27e';

function puzInk() {
  try {
    const v = getComputedStyle(document.documentElement).getPropertyValue('--ink').trim();
    if (v) return v;
  } catch (e) { /* the default below */ }
  return '#292B30';
}

function puzPalette() {
  const c = callOut('bdColors');
  if (Array.isArray(c)) return c;
  return typeof COLORS !== 'undefined' && Array.isArray(COLORS) ? COLORS : [];
}

// The three ring outlines around (x, y), in ink at the given opacity and width.
function puzRingLines(c, x, y, radii, ink, alpha, width) {
  c.save();
  c.globalAlpha = alpha;
  c.strokeStyle = ink;
  c.lineWidth = width;
  for (const rad of radii) {
    c.beginPath();
    c.arc(x, y, rad, 0, 2 * Math.PI);
    c.stroke();
  }
  c.restore();
}

// A sphere: a disc in its colour with a soft highlight up and to the left.
function puzOrb(c, x, y, rad, fill) {
  c.fillStyle = fill || '#3d9bf0';
  c.beginPath();
  c.arc(x, y, rad, 0, 2 * Math.PI);
  c.fill();
  c.fillStyle = 'rgba(255,255,255,0.48)';
  c.beginPath();
  c.arc(x - 0.28 * rad, y - 0.32 * rad, 0.3 * rad, 0, 2 * Math.PI);
  c.fill();
}

// A canvas at the screen's pixel density for a picture of w × h units.
function puzCanvas(w, h, cls) {
  const cv = document.createElement('canvas');
  const k = Math.min(2, Math.max(1, Math.round((window.devicePixelRatio || 1) * 2) / 2));
  cv.width = Math.round(w * k);
  cv.height = Math.round(h * k);
  if (cls) cv.className = cls;
  const c = cv.getContext('2d');
  if (c) c.setTransform(k, 0, 0, k, 0, 0);
  return { cv, c };
}

// The start board at its offsets, or a green check mark once solved.
function puzPreview(p, solved) {
  const { cv, c } = puzCanvas(100, 100, 'puz-prev');
  cv.setAttribute('aria-hidden', 'true');
  if (!c) return cv;
  puzRingLines(c, 50, 50, PUZ_PREV_RADII, puzInk(), 0.22, 2);
  if (solved) {
    c.strokeStyle = PUZ_CHECK_INK;
    c.lineWidth = 7;
    c.lineCap = 'round';
    c.lineJoin = 'round';
    c.beginPath();
    c.moveTo(31, 51);
    c.lineTo(45, 65);
    c.lineTo(70, 37);
    c.stroke();
    return cv;
  }
  if (!p || !Array.isArray(p.b)) return cv;
  const colors = puzPalette();
  for (let r = 0; r < 3; r++) {
    const ring = p.b[r] || '';
    for (let i = 0; i < ring.length; i++) {
      const ch = ring[i];
      if (ch === '.') continue;
      const a = ((i + (p.o ? p.o[r] : 0)) * 2 * Math.PI) / PUZ_N;
      const x = 50 + Math.sin(a) * PUZ_PREV_RADII[r];
      const y = 50 - Math.cos(a) * PUZ_PREV_RADII[r];
      c.beginPath();
      if (ch === 'x') {
        c.fillStyle = PUZ_STONE_INK;
        c.arc(x, y, 4.6, 0, 2 * Math.PI);
      } else {
        c.fillStyle = colors[Number(ch)] || '#3d9bf0';
        c.arc(x, y, 5.6, 0, 2 * Math.PI);
      }
      c.fill();
    }
  }
  return cv;
}

function puzStarSvg(lit) {
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('class', lit ? 'on' : '');
  svg.setAttribute('fill', 'currentColor'); // a filled shape, not a line icon
  const path = document.createElementNS(ns, 'path');
  path.setAttribute('d', PUZ_STAR_PATH);
  svg.appendChild(path);
  return svg;
}

// Three stars with the earned ones lit; read out as "2/3".
function puzStarRow(n, cls) {
  const row = mkEl('span', 'puz-stars' + (cls ? ' ' + cls : ''));
  row.setAttribute('role', 'img');
  row.setAttribute('aria-label', `${n}/3`);
  for (let k = 0; k < 3; k++) row.appendChild(puzStarSvg(k < n));
  return row;
}

// Stars as text for share messages: ★ earned, ☆ missing.
function puzStarText(n) {
  return '★'.repeat(n) + '☆'.repeat(Math.max(0, 3 - n));
}

puzExtend({ preview: puzPreview });
