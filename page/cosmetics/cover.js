// Pictures of sets and parts: the set cover (a small board in the set's look, drawn once per set,
// size and pixel ratio and kept as a PNG address) and the 24 × 24 part icons as SVG markup.

const COVER_CACHE = new Map();

function coverPalColors(set) {
  const p = palById(set.pal);
  return p && Array.isArray(p.colors) && p.colors.length >= 6 ? p.colors : lookColors();
}

// Draws the cover of a set into ctx, a square of `size` CSS pixels (the context already scaled).
function drawSetCover(ctx, set, size) {
  const m = size / 2;
  const rr = 0.47 * size;
  const bg = set.bg && Array.isArray(set.bg.c) ? set.bg.c : ['#FFFFFF', '#EEE8DC'];
  const g = ctx.createRadialGradient(m - 0.3 * rr, m - 0.35 * rr, 0.1 * rr, m, m, rr);
  g.addColorStop(0, bg[0]);
  g.addColorStop(1, bg[1] || bg[0]);
  lookDisc(ctx, m, m, rr);
  ctx.fillStyle = g;
  ctx.fill();
  try {
    drawBoardDeco(ctx, set.bg.deco, rr, !!set.bg.dark, m, m);
  } catch (e) {
    /* the rest of the cover still shows */
  }
  ctx.save();
  ctx.strokeStyle = set.ring.c;
  ctx.lineWidth = 1.6;
  ctx.globalAlpha = 0.6;
  if (set.ring.st === 'dash') ctx.setLineDash([4, 3]);
  for (const f of [0.42, 0.7]) {
    lookDisc(ctx, m, m, f * rr);
    ctx.stroke();
  }
  ctx.restore();
  const pal = palById(set.pal);
  const motif = pal && pal.motif ? pal.motif : null;
  const cols = coverPalColors(set);
  const rad = 0.12 * size;
  for (let k = 0; k < 6; k++) {
    const [x, y] = lookAt(m, m, (k / 6) * TAU, 0.68 * rr);
    const sg = ctx.createRadialGradient(x - 0.3 * rad, y - 0.35 * rad, 0.1 * rad, x, y, rad);
    sg.addColorStop(0, shade(cols[k], 0.3));
    sg.addColorStop(1, cols[k]);
    lookDisc(ctx, x, y, rad);
    ctx.fillStyle = sg;
    ctx.fill();
    if (motif) {
      ctx.save();
      try {
        // drawMotif paints around (m, m): move the origin so the sphere's centre lands there.
        ctx.translate(x - rad, y - rad);
        drawMotif(ctx, rad, rad, k, cols[k], motif);
      } catch (e) {
        /* a sphere without its picture */
      }
      ctx.restore();
    }
  }
  lookDisc(ctx, m, m, 0.22 * rr);
  ctx.fillStyle = '#FFFFFF';
  ctx.fill();
}

function coverRatio() {
  const r = typeof window !== 'undefined' && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
  return Math.min(3, r);
}

// One canvas per width draws every cover of that width, put back to a new one's state in between:
// a canvas and context of its own cost a cover about a fifth of its drawing time.
const COVER_CANVAS = new Map();

function coverCanvas(w) {
  const kept = COVER_CANVAS.get(w);
  if (kept) {
    kept.reset();
    return kept;
  }
  const c = document.createElement('canvas');
  c.width = w;
  c.height = w;
  const ctx = c.getContext('2d');
  if (ctx && typeof ctx.reset === 'function') COVER_CANVAS.set(w, ctx);
  return ctx;
}

// The PNG address of a set's cover at this size and pixel ratio, drawn on first use.
function setCoverUrl(set, size) {
  const s = typeof set === 'string' ? SET_BY_ID.get(set) : set;
  if (!s || typeof document === 'undefined') return '';
  const px = Math.max(8, Math.round(Number(size) || 56));
  const ratio = coverRatio();
  const key = `${s.id}|${px}|${ratio}`;
  if (COVER_CACHE.has(key)) return COVER_CACHE.get(key);
  const w = Math.round(px * ratio);
  const ctx = coverCanvas(w);
  let url = '';
  if (ctx) {
    ctx.scale(w / px, w / px);
    drawSetCover(ctx, s, px);
    url = ctx.canvas.toDataURL('image/png');
  }
  COVER_CACHE.set(key, url);
  return url;
}

// An image element of the set's cover, `size` CSS pixels square.
function setCover(set, size) {
  if (typeof document === 'undefined') return null;
  const px = Math.max(8, Math.round(Number(size) || 56));
  const img = mkEl('img', 'setcov');
  img.alt = '';
  img.width = px;
  img.height = px;
  img.src = setCoverUrl(set, px);
  return img;
}

// --- Part icons --------------------------------------------------------------------------------

function iconSvg(size, body, defs) {
  const px = Math.max(1, Math.round(Number(size) || 24));
  return `<svg class="parti" width="${px}" height="${px}" viewBox="0 0 24 24" aria-hidden="true">${defs ? `<defs>${defs}</defs>` : ''}${body}</svg>`;
}

function palIconBody(p) {
  const c = p.colors;
  let out = p.board && Array.isArray(p.board.bg) && p.board.bg[1] ? `<circle cx="12" cy="12" r="11.5" fill="${p.board.bg[1]}"/>` : '';
  [[8, 8], [16, 8], [8, 16], [16, 16]].forEach(([x, y], k) => {
    out += `<circle cx="${x}" cy="${y}" r="5.2" fill="${c[k]}" stroke="#fff" stroke-width="1.2"/>`;
  });
  return out;
}

// SVG markup of a 24 × 24 picture of a part (or of any palette), `size` pixels wide; '' for ids
// that are neither.
function partIcon(id, size) {
  const s = String(id == null ? '' : id);
  if (s.startsWith('pal:')) {
    const p = palById(s.slice(4));
    return p ? iconSvg(size, palIconBody(p)) : '';
  }
  const set = PART_SET.get(s);
  if (!set) return '';
  const C = coverPalColors(set);
  switch (partKind(s)) {
    case 'bg':
      return iconSvg(size, `<circle cx="12" cy="12" r="10.5" fill="url(#g${s})" stroke="rgba(0,0,0,.12)"/>`,
        `<radialGradient id="g${s}" cx="40%" cy="35%"><stop offset="0" stop-color="${set.bg.c[0]}"/><stop offset="1" stop-color="${set.bg.c[1]}"/></radialGradient>`);
    case 'ring': {
      const st = set.ring.st;
      const w = st === 'thick' || st === 'beads' ? 3.4 : 2.2;
      const dash = st === 'dash' ? ' stroke-dasharray="4 3"' : st === 'beads' ? ' stroke-dasharray=".1 4.5" stroke-linecap="round"' : '';
      let body = `<circle cx="12" cy="12" r="8.5" fill="none" stroke="${set.ring.c}" stroke-width="${w}"${dash}/>`;
      if (st === 'double') body += `<circle cx="12" cy="12" r="5.5" fill="none" stroke="${set.ring.c}" stroke-width="1.6"/>`;
      return iconSvg(size, body);
    }
    case 'pop': {
      let body = '';
      for (let k = 0; k < 5; k++) {
        const [x, y] = lookAt(12, 12, (k / 5) * TAU, 6.5);
        body += `<circle cx="${x.toFixed(2)}" cy="${y.toFixed(2)}" r="2.2" fill="${C[k]}"/>`;
      }
      return iconSvg(size, body + `<circle cx="12" cy="12" r="2.6" fill="${C[5]}"/>`);
    }
    case 'burst': {
      let body = '';
      for (let k = 0; k < 8; k++) {
        const [x1, y1] = lookAt(12, 12, (k / 8) * TAU, 4);
        const [x2, y2] = lookAt(12, 12, (k / 8) * TAU, 10);
        body += `<path d="M${x1.toFixed(2)} ${y1.toFixed(2)}L${x2.toFixed(2)} ${y2.toFixed(2)}" stroke="${C[k % 6]}" stroke-width="2.2" stroke-linecap="round"/>`;
      }
      return iconSvg(size, body);
    }
    case 'aura': {
      const a = set.aura && set.aura.c;
      return iconSvg(size, `<circle cx="12" cy="12" r="5" fill="#fff" stroke="rgba(0,0,0,.15)"/>`
        + `<circle cx="12" cy="12" r="9" fill="none" stroke="${a || C[4]}" stroke-dasharray="2 2"/>`
        + `<circle cx="20.5" cy="9" r="2.2" fill="${a || C[4]}"/><circle cx="4" cy="15.5" r="1.6" fill="${a || C[1]}"/>`);
    }
    case 'sfx':
      return iconSvg(size, `<path d="M4 9.5h3.5L12 6v12l-4.5-3.5H4z" fill="${C[0]}"/>`
        + `<path d="M15 9a4 4 0 0 1 0 6M17.5 6.5a7.5 7.5 0 0 1 0 11" fill="none" stroke="${C[1]}" stroke-width="1.8" stroke-linecap="round"/>`);
    case 'menu':
      return iconSvg(size, `<rect x="5" y="2.5" width="14" height="19" rx="3" fill="url(#m${s})" stroke="rgba(0,0,0,.15)"/>`
        + `<rect x="7.5" y="12" width="9" height="2.6" rx="1.3" fill="${C[1]}"/><rect x="7.5" y="16" width="9" height="2.2" rx="1.1" fill="#fff"/>`,
      `<linearGradient id="m${s}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${set.menu.c[0]}"/><stop offset="1" stop-color="${set.menu.c[1]}"/></linearGradient>`);
    default:
      return '';
  }
}

// What progression asks of the parts' icons.
if (typeof progLooksAdd === 'function') progLooksAdd({ partIcon });
