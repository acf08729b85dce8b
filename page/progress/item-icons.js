// Small 24-unit pictures of the looks, the boxes and the coin, as SVG markup. Looks are drawn in
// the colours of the palette in play; set parts and interface themes by their own owners' drawing.
// Flat shapes only (no gradients), so that many icons on one page need no unique ids. No document.

function iiColors() {
  const base = ['#3D9BF0', '#FF6B5E', '#FFC73A', '#2FCB9A', '#9670F5', '#FF8CC6'];
  try {
    const c = PROG_LOOKS.colors ? PROG_LOOKS.colors() : null;
    if (Array.isArray(c) && c.length >= 6) return c;
  } catch (e) { /* the first palette's colours */ }
  return base;
}

function iiSvg(size, inner, cls) {
  const n = Math.max(8, Math.round(Number(size) || 24));
  return `<svg class="${cls || 'iico'}" width="${n}" height="${n}" viewBox="0 0 24 24" fill="none" stroke="none" aria-hidden="true">${inner}</svg>`;
}

function iiSphere(cx, cy, r, c, style) {
  const shine = `<circle cx="${cx - r * 0.35}" cy="${cy - r * 0.38}" r="${r * 0.3}" fill="#fff" opacity=".55"/>`;
  switch (style) {
    case 'matte':
      return `<circle cx="${cx}" cy="${cy}" r="${r}" fill="${c}"/>`;
    case 'glass':
      return `<circle cx="${cx}" cy="${cy}" r="${r}" fill="${c}" opacity=".45"/><circle cx="${cx}" cy="${cy}" r="${r}" fill="none" stroke="${c}" stroke-width="1.4"/>`
        + `<path d="M${cx - r * 0.6} ${cy - r * 0.1}a${r * 0.62} ${r * 0.62} 0 0 1 ${r * 0.5}-${r * 0.5}" fill="none" stroke="#fff" stroke-width="1.6" stroke-linecap="round"/>`;
    case 'neon':
      return `<circle cx="${cx}" cy="${cy}" r="${r}" fill="#23242b"/><circle cx="${cx}" cy="${cy}" r="${r - 0.9}" fill="none" stroke="${c}" stroke-width="1.8"/>`;
    case 'pearl':
      return `<circle cx="${cx}" cy="${cy}" r="${r}" fill="${c}"/><circle cx="${cx}" cy="${cy}" r="${r}" fill="#fff" opacity=".35"/>${shine}`;
    case 'candy':
      return `<circle cx="${cx}" cy="${cy}" r="${r}" fill="${c}"/><path d="M${cx - r * 0.7} ${cy + r * 0.7}L${cx + r * 0.7} ${cy - r * 0.7}M${cx - r} ${cy + r * 0.1}L${cx + r * 0.1} ${cy - r}M${cx - r * 0.1} ${cy + r}L${cx + r} ${cy - r * 0.1}" stroke="#fff" stroke-width="1.5" opacity=".8"/>`;
    case 'gem':
      return `<path d="M${cx} ${cy - r}L${cx + r} ${cy - r * 0.2}L${cx + r * 0.6} ${cy + r}H${cx - r * 0.6}L${cx - r} ${cy - r * 0.2}z" fill="${c}"/>`
        + `<path d="M${cx - r} ${cy - r * 0.2}H${cx + r}M${cx} ${cy - r}L${cx - r * 0.35} ${cy - r * 0.2}L${cx} ${cy + r}L${cx + r * 0.35} ${cy - r * 0.2}z" fill="none" stroke="#fff" stroke-width=".8" opacity=".8"/>`;
    case 'planet':
      return `<circle cx="${cx}" cy="${cy}" r="${r * 0.8}" fill="${c}"/>${shine}`
        + `<ellipse cx="${cx}" cy="${cy}" rx="${r * 1.25}" ry="${r * 0.38}" fill="none" stroke="${c}" stroke-width="1.3" transform="rotate(-18 ${cx} ${cy})"/>`;
    default:
      return `<circle cx="${cx}" cy="${cy}" r="${r}" fill="${c}"/>${shine}`;
  }
}

function iiBall(id, C) {
  const style = id.slice(5);
  return iiSphere(9, 14.5, 5.8, C[1], style) + iiSphere(15.5, 9, 6.3, C[0], style);
}

function iiRing(id, C) {
  const st = id.slice(5);
  const ring = (r, c, w, extra) => `<circle cx="12" cy="12" r="${r}" fill="none" stroke="${c}" stroke-width="${w}"${extra || ''}/>`;
  switch (st) {
    case 'dotted': return ring(9, C[0], 2.4, ' stroke-dasharray=".1 3.6" stroke-linecap="round"') + ring(5, C[1], 2.2, ' stroke-dasharray=".1 3.2" stroke-linecap="round"');
    case 'double': return ring(9.2, C[0], 1.3) + ring(7.4, C[0], 1.3) + ring(4.6, C[1], 1.3);
    case 'dash': return ring(9, C[0], 2, ' stroke-dasharray="4 2.6"') + ring(5, C[1], 2, ' stroke-dasharray="3 2.2"');
    case 'beads': return ring(8.8, C[0], 3.4, ' stroke-dasharray=".1 4.4" stroke-linecap="round"') + ring(4.8, C[1], 3, ' stroke-dasharray=".1 4" stroke-linecap="round"');
    case 'glow': return ring(9, C[0], 4, ' opacity=".25"') + ring(9, C[0], 1.6) + ring(5, C[1], 3.4, ' opacity=".25"') + ring(5, C[1], 1.4);
    case 'rainbow': return C.slice(0, 6).map((c, k) => `<path d="${iiArc(12, 12, 9, k * 60, k * 60 + 56)}" fill="none" stroke="${c}" stroke-width="2.4" stroke-linecap="round"/>`).join('')
      + ring(5, C[4], 2);
    default: return ring(9, C[0], 2.2) + ring(5, C[1], 2);
  }
}

// An arc path from angle a to b (degrees clockwise from the top).
function iiArc(cx, cy, r, a, b) {
  const p = (d) => {
    const t = ((d - 90) * Math.PI) / 180;
    return `${(cx + r * Math.cos(t)).toFixed(2)} ${(cy + r * Math.sin(t)).toFixed(2)}`;
  };
  return `M${p(a)}A${r} ${r} 0 ${b - a > 180 ? 1 : 0} 1 ${p(b)}`;
}

function iiAround(n, r, draw) {
  let s = '';
  for (let k = 0; k < n; k++) {
    const t = (k / n) * 2 * Math.PI - Math.PI / 2;
    s += draw(12 + r * Math.cos(t), 12 + r * Math.sin(t), k, t);
  }
  return s;
}

const II_STAR = (x, y, r, c) => {
  let d = '';
  for (let k = 0; k < 10; k++) {
    const t = (k / 10) * 2 * Math.PI - Math.PI / 2;
    const rr = k % 2 ? r * 0.45 : r;
    d += (k ? 'L' : 'M') + (x + rr * Math.cos(t)).toFixed(2) + ' ' + (y + rr * Math.sin(t)).toFixed(2);
  }
  return `<path d="${d}z" fill="${c}"/>`;
};

function iiPop(id, C) {
  const st = id.slice(4);
  const core = (c) => `<circle cx="12" cy="12" r="2.6" fill="${c}"/>`;
  switch (st) {
    case 'stars': return iiAround(5, 7, (x, y, k) => II_STAR(x, y, 2.8, C[k % 6])) + core(C[5]);
    case 'rings': return iiAround(5, 7, (x, y, k) => `<circle cx="${x}" cy="${y}" r="2.2" fill="none" stroke="${C[k % 6]}" stroke-width="1.4"/>`) + core(C[5]);
    case 'confetti': return iiAround(7, 7.5, (x, y, k) => `<rect x="${x - 1.6}" y="${y - 0.9}" width="3.2" height="1.8" fill="${C[k % 6]}" transform="rotate(${k * 47} ${x} ${y})"/>`) + core(C[5]);
    case 'bubbles': return iiAround(5, 7, (x, y, k) => `<circle cx="${x}" cy="${y}" r="${1.6 + (k % 3) * 0.5}" fill="${C[k % 6]}" opacity=".55"/><circle cx="${x - 0.6}" cy="${y - 0.6}" r=".6" fill="#fff"/>`) + core(C[5]);
    case 'hearts': return iiAround(5, 7, (x, y, k) => `<path d="M${x} ${y + 2}s-2.6-1.6-2.6-3.3a1.3 1.3 0 0 1 2.6-.6 1.3 1.3 0 0 1 2.6.6c0 1.7-2.6 3.3-2.6 3.3z" fill="${C[k % 6]}"/>`) + core(C[5]);
    case 'sparkle': return iiAround(4, 7, (x, y, k) => `<path d="M${x} ${y - 3}L${x + 0.8} ${y - 0.8}L${x + 3} ${y}L${x + 0.8} ${y + 0.8}L${x} ${y + 3}L${x - 0.8} ${y + 0.8}L${x - 3} ${y}L${x - 0.8} ${y - 0.8}z" fill="${C[k % 6]}"/>`) + core(C[5]);
    case 'fireworks': return iiAround(8, 1, (x, y, k, t) => `<path d="M${(12 + 3 * Math.cos(t)).toFixed(2)} ${(12 + 3 * Math.sin(t)).toFixed(2)}L${(12 + 9.5 * Math.cos(t)).toFixed(2)} ${(12 + 9.5 * Math.sin(t)).toFixed(2)}" stroke="${C[k % 6]}" stroke-width="1.6" stroke-linecap="round" stroke-dasharray="2.4 1.4"/>`) + core(C[5]);
    case 'flame': return iiAround(5, 7, (x, y, k) => `<path d="M${x} ${y - 3}c.8 1.4 2.2 2.2 2.2 3.9a2.2 2.2 0 0 1-4.4 0c0-1 .6-1.6 1-2 .1.6.4 1 .8 1.1-.2-1.2.1-2.1.4-3z" fill="${['#FF7A45', '#FFC73A', '#FF6B5E'][k % 3]}"/>`) + core('#FF7A45');
    default: return iiAround(5, 6.5, (x, y, k) => `<circle cx="${x}" cy="${y}" r="2.2" fill="${C[k % 6]}"/>`) + core(C[5]);
  }
}

function iiAura(id, C) {
  const st = id.slice(5);
  const core = '<circle cx="12" cy="12" r="4.6" fill="#fff" stroke="rgba(0,0,0,.15)"/>';
  switch (st) {
    case 'pulse': return `<circle cx="12" cy="12" r="10" fill="none" stroke="${C[0]}" stroke-width="1.2" opacity=".35"/><circle cx="12" cy="12" r="7.6" fill="none" stroke="${C[0]}" stroke-width="1.6" opacity=".7"/>${core}`;
    case 'comet': return `<circle cx="12" cy="12" r="8.6" fill="none" stroke="${C[4]}" stroke-width="1" stroke-dasharray="2 2" opacity=".6"/><path d="${iiArc(12, 12, 8.6, 200, 320)}" fill="none" stroke="${C[2]}" stroke-width="2.2" stroke-linecap="round" opacity=".7"/>${core}<circle cx="18.6" cy="6.5" r="2.4" fill="${C[2]}"/>`;
    case 'galaxy': return `<path d="M12 12c0-3 4-4.6 6.6-2.4M12 12c0 3-4 4.6-6.6 2.4M12 12c3 0 4.6 4 2.4 6.6M12 12c-3 0-4.6-4-2.4-6.6" fill="none" stroke="${C[4]}" stroke-width="2.2" stroke-linecap="round"/><circle cx="12" cy="12" r="3.2" fill="#fff" stroke="rgba(0,0,0,.15)"/><circle cx="19" cy="17" r="1.2" fill="${C[0]}"/><circle cx="5" cy="7" r="1" fill="${C[5]}"/>`;
    default: return `<circle cx="12" cy="12" r="9" fill="none" stroke="${C[4]}" stroke-width="1.4" stroke-dasharray="2 2"/>${core}<circle cx="20.5" cy="9" r="2.2" fill="${C[4]}"/><circle cx="4" cy="15.5" r="1.6" fill="${C[1]}"/>`;
  }
}

// A palette: four of its colours on its backdrop.
function iiPalette(id) {
  const p = eqPalette(id.slice(4));
  const C = p && Array.isArray(p.colors) ? p.colors : iiColors();
  const back = p && p.board && Array.isArray(p.board.bg) && p.board.bg[1] ? `<circle cx="12" cy="12" r="11.5" fill="${p.board.bg[1]}"/>` : '';
  return back + [[8, 8], [16, 8], [8, 16], [16, 16]].map(([x, y], k) => `<circle cx="${x}" cy="${y}" r="5.2" fill="${C[k]}" stroke="#fff" stroke-width="1.2"/>`).join('');
}

function iiSpecial(id, C) {
  switch (id) {
    case 'theme_gold': return `<circle cx="12" cy="12" r="9" fill="none" stroke="#E3A72F" stroke-width="2"/><circle cx="12" cy="12" r="5.2" fill="none" stroke="#E3A72F" stroke-width="2"/><circle cx="12" cy="3" r="2.2" fill="#FFD36A"/><circle cx="16.5" cy="14" r="1.8" fill="#FFD36A"/>`;
    case 'frame_gold': return `<circle cx="12" cy="12" r="9.4" fill="none" stroke="#E3A72F" stroke-width="2.6"/><circle cx="12" cy="10" r="3.2" fill="${C[0]}"/><path d="M6.6 18a6 5 0 0 1 10.8 0" fill="${C[0]}"/>`;
    case 'trophy_fx': return `<g transform="translate(2.4 3) scale(.8)">${BADGES.badge_trophy}</g>${II_STAR(19.5, 5, 2.6, '#FFD36A')}${II_STAR(4.2, 17.5, 2, '#FFD36A')}`;
    default: return '';
  }
}

function iiGeneric(C) {
  return `<rect x="4" y="9" width="16" height="11" rx="2" fill="${C[0]}"/><rect x="3" y="6.5" width="18" height="4" rx="1.5" fill="${C[1]}"/><rect x="11" y="6.5" width="2" height="13.5" fill="#fff" opacity=".7"/>`;
}

function iiTheme(id, size) {
  try {
    const themes = PROG_LOOKS.uiThemes ? PROG_LOOKS.uiThemes() : null;
    if (PROG_LOOKS.uiThumb && Array.isArray(themes)) {
      const th = themes.find((t) => t && t.id === id.slice(3));
      if (th) {
        const n = Math.max(8, Math.round(Number(size) || 24));
        return `<span class="iico ui-ico" style="width:${n}px;height:${n}px">${PROG_LOOKS.uiThumb(th)}</span>`;
      }
    }
  } catch (e) { /* the plain picture below */ }
  return iiSvg(size, '<rect x="5" y="2.5" width="14" height="19" rx="3" fill="var(--surface2, #eee)" stroke="rgba(0,0,0,.2)"/><rect x="7.5" y="12" width="9" height="2.6" rx="1.3" fill="var(--accent, #FF7A45)"/><rect x="7.5" y="16" width="9" height="2.2" rx="1.1" fill="#fff"/>');
}

// The picture of any reward look at size pixels.
function itemIcon(id, size) {
  const s = String(id == null ? '' : id);
  if (s.startsWith('ui:')) return iiTheme(s, size);
  if (econIsPart(s) && PROG_LOOKS.partIcon) {
    try {
      const m = PROG_LOOKS.partIcon(s, size);
      if (m) return String(m);
    } catch (e) { /* drawn below */ }
  }
  const C = iiColors();
  let inner = '';
  if (s.startsWith('pal:')) inner = iiPalette(s);
  else if (Object.prototype.hasOwnProperty.call(BADGES, s)) inner = BADGES[s];
  else if (s.startsWith('ball_')) inner = iiBall(s, C);
  else if (s.startsWith('ring_')) inner = iiRing(s, C);
  else if (s.startsWith('pop_')) inner = iiPop(s, C);
  else if (s.startsWith('aura_')) inner = iiAura(s, C);
  else if (/^title_\d+$/.test(s)) inner = '<path d="M4 6h16l-2.5 5L20 16H4l2.5-5z" fill="#E3A72F"/><path d="M8 10.5h8" stroke="#fff" stroke-width="1.4" stroke-linecap="round"/>';
  else inner = iiSpecial(s, C) || iiGeneric(C);
  return iiSvg(size, inner);
}

// A box in its two colours with a ribbon; the legend box carries a star.
function boxIcon(type, size) {
  const b = Object.prototype.hasOwnProperty.call(BOXES, type) ? BOXES[type] : BOXES.bronze;
  const star = type === 'legend' ? II_STAR(12, 15.4, 3.4, '#FFE27A') : '';
  return iiSvg(size, `<rect x="3.5" y="10" width="17" height="11" rx="2" fill="${b.body}"/>`
    + `<rect x="2.5" y="6.6" width="19" height="4.6" rx="1.6" fill="${b.lid}"/>`
    + '<rect x="10.8" y="6.6" width="2.4" height="14.4" fill="#fff" opacity=".55"/>'
    + `<path d="M12 6.6c-1.6-3.2-5.4-3.6-5-1.4.3 1.4 3 1.4 5 1.4zM12 6.6c1.6-3.2 5.4-3.6 5-1.4-.3 1.4-3 1.4-5 1.4z" fill="${b.lid}" stroke="${b.body}" stroke-width=".8"/>`
    + star, 'iico box-ico');
}

function coinIcon(size) {
  return iiSvg(size, '<circle cx="12" cy="12" r="9.5" fill="#FFC73A"/><circle cx="12" cy="12" r="7.2" fill="none" stroke="#E3A72F" stroke-width="1.4"/>'
    + '<path d="M12 7.6l1.3 2.7 2.9.4-2.1 2 .5 2.9-2.6-1.4-2.6 1.4.5-2.9-2.1-2 2.9-.4z" fill="#E3A72F"/>', 'iico coin-ico');
}
