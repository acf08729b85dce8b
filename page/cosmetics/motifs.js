// Sphere motifs: a small picture painted into every sphere of a palette. Pictures that tell the
// colours apart (one per colour index) replace the colour-index marks; decorations that look the
// same on every index leave the marks on. Sizes are in units of the sphere radius r around (m, m).
// Most pictures are written in the icon language, with motif colour codes (motifTint).

function mtNum(v) {
  return String(Math.round(v * 1000) / 1000);
}

function mtPts(list) {
  return list.map(mtNum).join(',');
}

// Points along an ellipse from `from` to `to` degrees, flattened.
function mtArc(x, y, rx, ry, from, to, n) {
  const out = [];
  for (let i = 0; i <= n; i++) {
    const t = ((from + ((to - from) * i) / n) * Math.PI) / 180;
    out.push(x + Math.cos(t) * rx, y + Math.sin(t) * ry);
  }
  return out;
}

function mtNgon(x, y, rad, n, start) {
  const out = [];
  for (let i = 0; i < n; i++) {
    const t = ((start + (360 * i) / n) * Math.PI) / 180;
    out.push(x + Math.cos(t) * rad, y + Math.sin(t) * rad);
  }
  return out;
}

// Colours of the motif codes against the sphere colour c.
function motifTint(code, c) {
  switch (code) {
    case 'W': return 'rgba(255,255,255,0.92)';
    case 'Wf': return 'rgba(255,255,255,0.55)';
    case 'K': return 'rgba(20,20,26,0.82)';
    case 'Kf': return 'rgba(20,20,26,0.4)';
    case 'Ks': return 'rgba(20,20,26,0.1)';
    case 'D': return shade(c, -0.6);
    case 'R': return shade(c, -0.3);
    case 'S': return c;
    case 'L': return shade(c, 0.55);
    case 'G': return '#5DBB4A';
    case 'Y': return '#FFD54A';
    case 'P': return '#FF8FB1';
    case 'B': return '#8B5A2B';
    case 'Br': return '#D9A25E';
    case 'N': return '#7FC4FF';
    case 'Z': return '#101820';
    case 'Au': return '#E3B341';
    default: return 'rgba(255,255,255,0.92)';
  }
}

function motifPaint(ctx, m, r, src, c, shadow) {
  iconRun(ctx, parseIcon(src), m, m, r, (code) => motifTint(code, c), !!shadow);
}

function motifClip(ctx, m, r) {
  ctx.beginPath();
  ctx.arc(m, m, r, 0, TAU);
  ctx.clip();
}

// The per-index pictures, built once.
let MOTIF_PICS = null;
function motifPics() {
  if (MOTIF_PICS) return MOTIF_PICS;
  const seams = [];
  const patches = [];
  for (let i = 0; i < 5; i++) {
    const deg = -90 + 72 * i;
    const t = (deg * Math.PI) / 180;
    seams.push(`l@K:${mtPts([Math.cos(t) * 0.36, Math.sin(t) * 0.36, Math.cos(t) * 0.72, Math.sin(t) * 0.72])},.06`);
    patches.push(`p@K:${mtPts(mtNgon(Math.cos(t) * 0.98, Math.sin(t) * 0.98, 0.3, 5, deg))}`);
  }
  const stitches = (cx, sign) => {
    const out = [];
    for (const deg of [-32, -18, -4, 10, 24]) {
      const t = ((sign > 0 ? deg : 180 - deg) * Math.PI) / 180;
      out.push(`l@W:${mtPts([cx + Math.cos(t) * 0.98, Math.sin(t) * 0.98, cx + Math.cos(t) * 1.14, Math.sin(t) * 1.14])},.05`);
    }
    return out;
  };
  const eighth = 'e@W:-.2,.34,.25,.18,-.4|l@W:.03,.3,.03,-.52,.08';
  const laughMouth = `p@D:${mtPts(mtArc(0, 0.12, 0.42, 0.4, 0, 180, 10))}`;
  const crescentSmile = `p@D:${mtPts([...mtArc(0, 0.08, 0.46, 0.44, 20, 160, 8), ...mtArc(0, 0.08, 0.46, 0.26, 160, 20, 8)])}`;
  const crescent = `p@W:${mtPts([...mtArc(-0.08, 0, 0.55, 0.55, 50, 310, 14), ...mtArc(0.16, -0.02, 0.42, 0.42, 300, 60, 10)])}`;
  MOTIF_PICS = {
    sport: [
      [`p@K:${mtPts(mtNgon(0, 0, 0.36, 5, -90))}`, ...seams, ...patches].join('|'),
      ['a@W:-1.5,0,1.05,-42,42,.07', 'a@W:1.5,0,1.05,138,222,.07', ...stitches(-1.5, 1), ...stitches(1.5, -1)].join('|'),
      'a@W:-1.32,0,.98,-52,52,.1|a@W:1.32,0,.98,128,232,.1',
      `p@Ks:0,0,${mtPts(mtArc(0, 0, 1.05, 1.05, 210, 330, 8))}|q@Kf:0,0,-.55,-.25,-.95,-.6,.07|q@Kf:0,0,.55,-.25,.9,.45,.07|q@Kf:0,0,-.35,.55,-.45,.9,.07`,
      'c@K:-.22,-.32,.12|c@K:.16,-.4,.12|c@K:.02,.0,.14',
      'l@K:-1,0,1,0,.07|l@K:0,-1,0,1,.07|a@K:-1.28,0,.86,-56,56,.07|a@K:1.28,0,.86,124,236,.07',
    ],
    note: [
      `${eighth}|q@W:.03,-.52,.44,-.26,.32,.06,.08`,
      'e@W:-.34,.38,.2,.14,-.4|e@W:.28,.28,.2,.14,-.4|l@W:-.16,.34,-.16,-.44,.07|l@W:.46,.24,.46,-.54,.07|p@W:-.2,-.5,.5,-.6,.5,-.46,-.2,-.36',
      eighth,
      'e@W:-.2,.34,.27,.19,-.4|e@S:-.2,.34,.15,.08,-.4|l@W:.05,.3,.05,-.52,.08',
      'l@W:-.15,-.55,-.15,.55,.08|l@W:.15,-.6,.15,.5,.08|l@W:-.4,-.12,.4,-.26,.13|l@W:-.4,.26,.4,.12,.13',
      `${eighth}|q@W:.03,-.52,.44,-.3,.34,-.06,.08|q@W:.03,-.28,.44,-.06,.34,.2,.08`,
    ],
    face: [
      'c@D:-.3,-.2,.1|c@D:.3,-.2,.1|a@D:0,.05,.42,25,155,.09',
      'c@D:-.3,-.2,.1|a@D:.3,-.14,.12,200,340,.08|a@D:0,.05,.42,25,155,.09',
      'c@D:-.3,-.22,.1|c@D:.3,-.22,.1|e@D:0,.36,.13,.17',
      `a@D:-.3,-.12,.13,200,340,.08|a@D:.3,-.12,.13,200,340,.08|${laughMouth}`,
      'a@D:-.3,-.2,.13,20,160,.07|a@D:.3,-.2,.13,20,160,.07|e@D:0,.36,.09,.06|l@D:.4,-.78,.64,-.78,.4,-.54,.64,-.54,.06',
      'r@K:-.3,-.16,.46,.3,.12|r@K:.3,-.16,.46,.3,.12|l@K:-.1,-.22,.1,-.22,.06|l@K:-.55,-.22,-.75,-.32,.05|l@K:.55,-.22,.75,-.32,.05|q@D:-.22,.4,.14,.5,.38,.24,.08',
    ],
    cat: [
      'e@D:-.32,-.12,.09,.15|e@D:.32,-.12,.09,.15',
      'a@D:-.32,-.06,.13,200,340,.07|a@D:.32,-.06,.13,200,340,.07',
      'c@D:-.32,-.12,.12|c@D:.32,-.12,.12|c@W:-.36,-.16,.04|c@W:.28,-.16,.04',
      'e@D:-.32,-.12,.09,.15|a@D:.32,-.06,.13,200,340,.07',
      'a@D:-.32,-.16,.13,20,160,.07|a@D:.32,-.16,.13,20,160,.07',
      'l@D:-.46,-.2,-.2,-.08,.09|l@D:.46,-.2,.2,-.08,.09',
    ],
    catFace: 'p@S:-.78,-.42,-.64,-1.16,-.18,-.84|p@S:.78,-.42,.64,-1.16,.18,-.84|p@L:-.62,-.58,-.57,-.98,-.32,-.8|p@L:.62,-.58,.57,-.98,.32,-.8|p@P:-.1,.12,.1,.12,0,.24|l@D:-.2,.36,-.1,.4,0,.26,.1,.4,.2,.36,.05|l@D:-.3,.2,-.86,.1,.03|l@D:-.3,.28,-.86,.34,.03|l@D:.3,.2,.86,.1,.03|l@D:.3,.28,.86,.34,.03',
    pumpkinBody: 'q@R:-.3,-.95,-.82,0,-.3,.95,.05|l@R:0,-.95,0,.95,.05|q@R:.3,-.95,.82,0,.3,.95,.05|r@G:0,-1.02,.16,.3,.05',
    pumpkinEyes: ['p@D:-.44,-.04,-.16,-.04,-.3,-.3|p@D:.44,-.04,.16,-.04,.3,-.3', 'p@D:-.44,-.3,-.16,-.3,-.3,-.04|p@D:.44,-.3,.16,-.3,.3,-.04', 'c@D:-.3,-.17,.12|c@D:.3,-.17,.12'],
    pumpkinMouth: ['p@D:-.5,.18,-.33,.3,-.17,.2,0,.32,.17,.2,.33,.3,.5,.18,.35,.5,0,.6,-.35,.5', 'e@D:0,.38,.14,.17', crescentSmile],
    istanbul: [
      'c@W:0,0,.62|c@N:0,0,.48|c@W:0,0,.3|c@Z:0,0,.16',
      'l@G:0,.05,0,.72,.08|e@G:.2,.46,.1,.26,.5|p@W:-.34,-.58,-.17,-.34,0,-.58,.17,-.34,.34,-.58,.3,-.1,0,.1,-.3,-.1',
      ['C@Br:0,0,.44,.26', ...Array.from({ length: 10 }, (_, j) => {
        const t = (j * 36 * Math.PI) / 180;
        const rad = j % 2 ? 0.36 : 0.52;
        return `c@W:${mtPts([Math.cos(t) * rad, Math.sin(t) * rad])},.035`;
      })].join('|'),
      's@W:0,0,.62,8,.7',
      `${crescent}|s@W:.38,-.04,.16,5,.45`,
      null,
    ],
  };
  return MOTIF_PICS;
}

// Library icons standing for the colour indices of the fast-food palette and the tea glass.
const MOTIF_FASTFOOD = ['sodaCup', 'pizzaSlice', 'friesBox', 'burger', 'donut', 'hotdog'];

// Park-Miller style sequences of the scattered motifs: the same picture at every redraw.
function motifSprinkle(ctx, m, r, k) {
  const cols = ['rgba(255,255,255,0.95)', '#FFE14D', '#FF6FA3', '#6FD3FF', '#8CF0A0'];
  let x = 13 * k + 5;
  ctx.lineWidth = 0.09 * r;
  for (let i = 0; i < 9; i++) {
    x = (7919 * x + 17) % 1000;
    const ang = (x / 1000) * TAU;
    x = (7919 * x + 17) % 1000;
    const dist = (0.35 + 0.55 * (x / 1000)) * r;
    const px = m + Math.cos(ang) * dist;
    const py = m + Math.sin(ang) * dist;
    const d = ang + 1.1;
    ctx.strokeStyle = cols[i % cols.length];
    ctx.beginPath();
    ctx.moveTo(px - Math.cos(d) * 0.11 * r, py - Math.sin(d) * 0.11 * r);
    ctx.lineTo(px + Math.cos(d) * 0.11 * r, py + Math.sin(d) * 0.11 * r);
    ctx.stroke();
  }
}

function motifGrain(ctx, m, r, k) {
  let x = 31 * k + 3;
  ctx.fillStyle = 'rgba(255,255,255,0.35)';
  for (let i = 0; i < 14; i++) {
    x = (48271 * x) % 2147483647;
    const ang = ((x % 1000) / 1000) * TAU;
    const dist = ((Math.floor(x / 1024) % 1000) / 1000) * 0.95 * r;
    ctx.beginPath();
    ctx.arc(m + Math.cos(ang) * dist, m + Math.sin(ang) * dist, 0.04 * r, 0, TAU);
    ctx.fill();
  }
}

const MOTIF_DECOR = {
  fruit: 'q@B:0,-.88,.02,-1.02,.1,-1.16,.08|e@G:.3,-1.04,.2,.09,-.4',
  cookie: 'c@B:-.4,-.3,.11|c@B:.3,-.45,.09|c@B:.5,.15,.12|c@B:-.05,.05,.08|c@B:-.45,.4,.1|c@B:.15,.55,.09',
  stripe: 'r@Wf:0,0,.32,2.2|r@Ks:0,.85,2.2,.42',
  leaf: 'l@Wf:-.55,.55,.55,-.55,.07|l@Wf:-.12,.12,-.42,.02,.05|l@Wf:.12,-.12,.02,-.42,.05|l@Wf:.12,-.12,.42,-.02,.05|l@Wf:-.12,.12,-.02,.42,.05',
  snow: 'l@W:.48,-.72,.48,-.32,.06|l@W:.31,-.62,.65,-.42,.06|l@W:.31,-.42,.65,-.62,.06|a@Wf:0,0,.82,100,170,.08',
  flower: 'c@W:.45,-.62,.12|c@W:.64,-.48,.12|c@W:.57,-.26,.12|c@W:.33,-.26,.12|c@W:.26,-.48,.12|c@Y:.45,-.42,.09',
  bubble: 'C@W:.4,-.5,.16,.05|C@W:.62,-.2,.09,.04|C@W:.18,-.74,.07,.035',
  sakura: 'e@W:.45,-.66,.08,.13|e@W:.65,-.5,.13,.08,.3|e@W:.58,-.26,.12,.08,-.9|e@W:.32,-.26,.12,.08,.9|e@W:.25,-.5,.13,.08,-.3|c@P:.45,-.45,.07',
  bauble: 'r@Au:0,-1.02,.36,.2,.05|a@Au:0,-1.2,.1,180,360,.05|l@W:-1,.4,-.66,.28,-.33,.4,0,.28,.33,.4,.66,.28,1,.4,.09',
  balloon: 'p@R:-.12,1.14,.12,1.14,0,.98|e@W:-.36,-.42,.14,.26,.7',
  arcade: 'C@K:0,0,.84,.1|a@W:0,0,.6,200,250,.07',
};

// Decorations that need more than the language: grids, grooves, clipping and glows.
function motifSpecial(ctx, m, r, k, c, name) {
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  if (name === 'disco' || name === 'pixel') {
    const pitch = (name === 'disco' ? 0.36 : 0.25) * r;
    ctx.fillStyle = 'rgba(20,20,26,0.22)';
    ctx.strokeStyle = 'rgba(20,20,26,0.35)';
    ctx.lineWidth = 0.035 * r;
    const n = Math.ceil(r / pitch) + 1;
    for (let i = -n; i <= n; i++) {
      for (let j = -n; j <= n; j++) {
        const x = m + i * pitch - pitch / 2;
        const y = m + j * pitch - pitch / 2;
        if (name === 'disco') ctx.strokeRect(x, y, pitch, pitch);
        else if ((i + j) % 2 === 0) ctx.fillRect(x, y, pitch, pitch);
      }
    }
    ctx.fillStyle = 'rgba(255,255,255,0.85)';
    const tiles = name === 'disco' ? [[-1, -1], [0, -2], [1, 0]] : [[-1, -2], [1, -1]];
    for (const [i, j] of tiles) ctx.fillRect(m + i * pitch - pitch / 2, m + j * pitch - pitch / 2, pitch, pitch);
    return;
  }
  if (name === 'vinyl') {
    ctx.fillStyle = 'rgba(24,24,30,0.88)';
    ctx.beginPath();
    ctx.arc(m, m, r, 0, TAU);
    ctx.fill();
    ctx.strokeStyle = 'rgba(255,255,255,0.09)';
    ctx.lineWidth = 0.025 * r;
    for (let rad = 0.5; rad < 1; rad += 0.1) {
      ctx.beginPath();
      ctx.arc(m, m, rad * r, 0, TAU);
      ctx.stroke();
    }
    ctx.fillStyle = c;
    ctx.beginPath();
    ctx.arc(m, m, 0.46 * r, 0, TAU);
    ctx.fill();
    ctx.fillStyle = 'rgba(24,24,30,0.88)';
    ctx.beginPath();
    ctx.arc(m, m, 0.06 * r, 0, TAU);
    ctx.fill();
    return;
  }
  if (name === 'scales') {
    ctx.strokeStyle = 'rgba(255,255,255,0.35)';
    ctx.lineWidth = 0.05 * r;
    const w = 0.4 * r;
    for (let row = -5; row <= 5; row++) {
      const y = m + row * 0.24 * r;
      const off = row % 2 ? w / 2 : 0;
      for (let i = -4; i <= 4; i++) {
        ctx.beginPath();
        ctx.arc(m + i * w + off, y, w / 2, 0, Math.PI);
        ctx.stroke();
      }
    }
    return;
  }
  if (name === 'facet') {
    const pts = [];
    for (let i = 0; i < 6; i++) {
      const t = ((-90 + 60 * i) * Math.PI) / 180;
      pts.push([m + Math.cos(t) * 0.62 * r, m + Math.sin(t) * 0.62 * r]);
    }
    for (let i = 0; i < 6; i++) {
      const a = pts[i];
      const b = pts[(i + 1) % 6];
      ctx.fillStyle = i % 2 ? 'rgba(255,255,255,0.28)' : 'rgba(20,20,26,0.16)';
      ctx.beginPath();
      ctx.moveTo(m, m);
      ctx.lineTo(a[0], a[1]);
      ctx.lineTo(b[0], b[1]);
      ctx.closePath();
      ctx.fill();
    }
    ctx.strokeStyle = 'rgba(255,255,255,0.75)';
    ctx.lineWidth = 0.05 * r;
    ctx.beginPath();
    pts.forEach(([x, y], i) => (i ? ctx.lineTo(x, y) : ctx.moveTo(x, y)));
    ctx.closePath();
    ctx.stroke();
    return;
  }
  if (name === 'planet') {
    ctx.fillStyle = 'rgba(20,20,26,0.2)';
    for (const [x, y, rad] of [[-0.38, -0.2, 0.16], [0.3, 0.35, 0.12], [0.1, -0.5, 0.08]]) {
      ctx.beginPath();
      ctx.arc(m + x * r, m + y * r, rad * r, 0, TAU);
      ctx.fill();
    }
  }
}

function motifPlanetRing(ctx, m, r) {
  ctx.strokeStyle = 'rgba(255,255,255,0.85)';
  ctx.lineWidth = 0.07 * r;
  ctx.beginPath();
  ctx.ellipse(m, m, 1.28 * r, 0.3 * r, -0.35, 0.15 * Math.PI, 1.85 * Math.PI);
  ctx.stroke();
}

function motifGlow(ctx, m, r, c) {
  const dev = iconDeviceScale(ctx);
  ctx.shadowColor = c;
  ctx.shadowBlur = 0.5 * r * dev;
  ctx.strokeStyle = shade(c, 0.35);
  ctx.lineWidth = 0.1 * r;
  ctx.beginPath();
  ctx.arc(m, m, 0.92 * r, 0, TAU);
  ctx.stroke();
}

const MOTIF_CLIPPED = new Set(['sprinkle', 'cookie', 'grain', 'stripe', 'disco', 'vinyl', 'planet', 'pixel', 'scales', 'facet']);

// The pictures that tell colours apart; true when one was drawn.
function motifPicture(ctx, m, r, k, c, name) {
  const i = ((k % 6) + 6) % 6;
  const pics = motifPics();
  if (name.startsWith('icons:')) {
    const pal = palById(name.slice(6));
    const icon = pal && Array.isArray(pal.icons) ? pal.icons[i] : null;
    return !!icon && drawIcon(ctx, icon, m, m, 0.64 * r, c);
  }
  if (name === 'fastfood') return drawIcon(ctx, MOTIF_FASTFOOD[i], m, m, 0.64 * r, c);
  if (name === 'istanbul' && i === 5) return drawIcon(ctx, 'teaGlass', m, m, 0.64 * r, c);
  if (name === 'sport') {
    motifClip(ctx, m, r);
    motifPaint(ctx, m, r, pics.sport[i], c);
    return true;
  }
  if (name === 'cat') {
    motifPaint(ctx, m, r, `${pics.catFace}|${pics.cat[i]}`, c);
    return true;
  }
  if (name === 'pumpkin') {
    // Eyes and mouth repeat every three indices; a leaf on the stem tells 3-5 from 0-2.
    const leafOn = i >= 3 ? '|e@G:.2,-1.06,.16,.07,-.5' : '';
    motifPaint(ctx, m, r, `${pics.pumpkinBody}${leafOn}|${pics.pumpkinEyes[i % 3]}|${pics.pumpkinMouth[i % 3]}`, c);
    return true;
  }
  if (name === 'note' || name === 'face' || name === 'istanbul') {
    motifPaint(ctx, m, r, pics[name][i], c);
    return true;
  }
  return null;
}

// Draws motif `name` of colour index k into the sphere of radius r at (m, m) in colour c.
// True when the picture replaces the colour-index marks. The context's state is restored.
function drawMotif(ctx, m, r, k, c, name) {
  if (!ctx || typeof name !== 'string' || !(r > 0)) return false;
  const col = c == null ? '#FFFFFF' : String(c);
  ctx.save();
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  try {
    const pic = motifPicture(ctx, m, r, k, col, name);
    if (pic !== null) return !!pic;
    if (MOTIF_CLIPPED.has(name)) {
      ctx.save();
      motifClip(ctx, m, r);
      if (name === 'sprinkle') motifSprinkle(ctx, m, r, k);
      else if (name === 'grain') motifGrain(ctx, m, r, k);
      else if (MOTIF_DECOR[name]) motifPaint(ctx, m, r, MOTIF_DECOR[name], col);
      else motifSpecial(ctx, m, r, k, col, name);
      ctx.restore();
      if (name === 'planet') motifPlanetRing(ctx, m, r);
    } else if (name === 'glow') {
      motifGlow(ctx, m, r, col);
    } else if (MOTIF_DECOR[name]) {
      motifPaint(ctx, m, r, MOTIF_DECOR[name], col);
    }
    return false;
  } finally {
    ctx.restore();
  }
}
