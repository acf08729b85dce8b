// The board's effects: what the round reports (a board laid out, a sphere placed, a group cleared,
// stones dropped by a miss, a new best) shown as animations, sounds, haptics and notes. The board
// only listens here; the round itself changes nothing of the board.

// Drawn over the board each frame while a board asks for it (the tutorial's marks).
let bdOverlay = null;
// The best score when the round began: the core's arc counts towards it.
let bdStartBest = 0;
// The full-board countdown {left, total} while it runs, else null.
let bdFull = null;
let bdBumpTimer = 0;

// The ring views of a board laid out: each at its ring's offset, or, for an undone move (ease),
// turning the short way there from where it stands.
function bdLayViews(g, ease) {
  const n = g && g.n > 0 ? g.n : bdN();
  const offs = g && Array.isArray(g.offs) ? g.offs : [0, 0, 0];
  const full = TAU;
  views = [0, 1, 2].map((r) => {
    const at = ((offs[r] || 0) * full) / n;
    const v = views[r];
    if (!ease || !v) return { rot: at, target: at, drag: false, glow: 0 };
    let d = (at - v.target) % full;
    if (d > Math.PI) d -= full;
    if (d <= -Math.PI) d += full;
    return Object.assign(v, { target: v.target + d, drag: false });
  });
}

// A board laid out: a new round, a restored one, a practice board or an undone move.
function bdOnRound(f) {
  bdRoundMode = f && f.mode && typeof f.mode === 'object' ? f.mode : null;
  bdLayViews(f ? f.g : null, !!(f && f.ease));
  bdOverlay = f && typeof f.overlay === 'function' ? f.overlay : null;
  bdStartBest = f && Number(f.startBest) > 0 ? Number(f.startBest) : 0;
  bdFull = null;
  bdClearEffects();
  bdResetScale(f && f.g && f.g.n > 0 ? f.g.n : bdN());
  bdDropPointer();
  bdClearHint();
  shown = f && Number(f.score) > 0 ? Number(f.score) : 0;
  hudScore(shown);
  chip('last', '');
  invalidate();
}

function bdOnPlaced(f) {
  if (scale[f.r]) scale[f.r][f.i] = 0;
  bdSfx('place', f.res.color);
  if (!f.res.cleared) bdHap('place', 14);
  const cw = $('curwrap');
  if (cw) {
    cw.classList.add('bump');
    clearTimeout(bdBumpTimer);
    bdBumpTimer = setTimeout(() => cw.classList.remove('bump'), 130);
  }
}

function bdPraise(size, combo) {
  if (size >= 6) return bdT('Muhteşem');
  if (size === 5) return bdT('Harika');
  if (size === 4) return bdT('Güzel');
  if (combo >= 3) return bdT('Zincir x') + combo;
  return '';
}

// Ring difference plus the shorter way round the ring.
function bdRingDist(a, b, n) {
  const d = bdMod(a[1] - b[1], n);
  return Math.abs(a[0] - b[0]) + Math.min(d, n - d);
}

// The middle of a group's cells on the canvas, where its gain rises.
function bdCentroid(cells) {
  let x = 0;
  let y = 0;
  for (const [r, i] of cells) {
    const p = slotPos(r, i);
    x += p[0];
    y += p[1];
  }
  return [x / cells.length, y / cells.length];
}

// A placement's clear: cells fade outwards from the placed slot, waves and sparks on the same
// stagger, broken stones after the last cell; the gain rises from the group's centre.
function bdOnCleared(f) {
  const { res, r, i } = f;
  const n = bdN();
  const gap = bdReduced() ? 0 : 0.055;
  const cells = res.cells.slice().sort((a, b) => bdRingDist(a, [r, i], n) - bdRingDist(b, [r, i], n));
  const css = bdColors()[res.color] || '#3d9bf0';
  const sparks = cells.length >= 5 ? 5 : 3;
  cells.forEach(([cr, ci], k) => {
    const delay = 0.04 + k * gap;
    fades.push({ r: cr, i: ci, c: res.color, t: 0, delay });
    waves.push({ r: cr, i: ci, c: css, t: -3 * delay });
    for (let j = 0; j < sparks; j++) {
      dots.push({ r: cr, i: ci, ang: Math.random() * TAU, sp: 0.6 + Math.random() * 0.6, c: css, t: -2.6 * delay });
    }
  });
  const after = 0.04 + cells.length * gap;
  const stone = bdStoneValue();
  (res.broken || []).forEach(([br, bi], k) => fades.push({ r: br, i: bi, c: stone, t: 0, delay: after + 0.03 * k }));

  const combo = res.combo || 1;
  const praise = bdPraise(cells.length, combo);
  if (cells.length) {
    const [x, y] = bdCentroid(cells);
    pops.push({ x, y, text: '+' + bdNum(res.gain), sub: praise, t: 0, strong: combo > 1 || cells.length >= 4 });
  }
  chip('last', '+' + bdNum(res.gain) + (praise ? ' ' + praise : ''));
  bumpScore();
  const g = bdG();
  bdSfx('pops', cells.length, g ? g.streak : 1, gap || 0.03);
  if (cells.length >= 4 || combo >= 2) callOut(bdLooks.addBurst, cells, css);
  if (cells.length >= 4 || combo >= 3) bdSfx('chord', Math.max(combo, cells.length - 2), after);
  if (res.broken && res.broken.length) setTimeout(() => bdSfx('stone'), after * 1000);
  if (combo >= 2) bdBuzz([12, 40, 12, 40, 18].slice(0, Math.min(5, 2 * combo - 1)));
  else bdBuzz(cells.length >= 4 ? 22 : 12);
  const nb = res.broken ? res.broken.length : 0;
  if (nb === 1) bdNote(bdT('1 taş kırıldı'));
  else if (nb > 1) bdNote(bdT('{0} taş kırıldı', [nb]));
  if (res.shieldGain > 0) bdNote(bdT('+{0} kalkan', [res.shieldGain]));
  wake();
}

// A miss: the shield's note, and the dropped stones fly in one after another, their slots hidden
// until they land.
function bdOnMissed(f) {
  const res = f.res;
  if (res.shieldUsed > 0) bdNote(bdT('Kalkan {0} taşı durdurdu', [res.shieldUsed], res.shieldUsed));
  const drops = Array.isArray(f.drops) ? f.drops : [];
  drops.forEach((s, k) => {
    flyers.push({ r: s.r, i: s.i, c: s.c, t: -0.25 * k, done: false });
    hidden.add(s.r * 100 + s.i);
  });
  if (drops.length) wake();
}

// A stone of a miss has landed: its slot shows again and grows in.
function landed(f) {
  hidden.delete(f.r * 100 + f.i);
  if (scale[f.r]) scale[f.r][f.i] = 0;
  bdSfx('land');
  bdHap('land', 18);
}

// A new best (this round's, or one another tab stored, which the core's arc then counts towards);
// the record's effects play once per round.
function bdOnScored(f) {
  if (!f) return;
  if (Number(f.startBest) >= 0) bdStartBest = Number(f.startBest);
  if (!f.record) return;
  bdNote(bdT('Yeni rekor'));
  bdSfx('record');
  bdBuzz([20, 60, 20, 60, 40]);
  celebrate();
}

function showSettle(events) {
  if (!Array.isArray(events) || !events.length) return;
  const reduced = bdReduced();
  const gap = reduced ? 0 : 0.055;
  const cols = bdColors();
  const stone = bdStoneValue();
  let delay = 0;
  let total = 0;
  for (const ev of events) {
    const cells = Array.isArray(ev.cells) ? ev.cells : [];
    const n = cells.length;
    const isStone = !!ev.stone || ev.color === stone;
    const col = isStone ? '#8b8e97' : cols[ev.color] || '#8b8e97';
    cells.forEach(([r, i], k) => {
      const dl = delay + k * gap;
      fades.push({ r, i, c: isStone ? stone : ev.color, t: 0, delay: dl });
      waves.push({ r, i, c: col, t: -3 * dl });
      if (!isStone) {
        for (let j = 0; j < 5; j++) {
          dots.push({ r, i, ang: Math.random() * TAU, sp: 0.6 + Math.random() * 0.6, c: col, t: -2.6 * dl });
        }
      }
    });
    const broken = Array.isArray(ev.broken) ? ev.broken : [];
    broken.forEach(([r, i], j) => {
      fades.push({ r, i, c: stone, t: 0, delay: delay + n * gap + 0.03 * j });
    });
    if (n) {
      const [x, y] = bdCentroid(cells);
      pops.push({ x, y, text: `+${ev.gain || 0}`, sub: bdT(isStone ? 'Taşlar' : 'Döndürme'), t: -0.05, strong: true });
    }
    if (!isStone && n >= 4) callOut(bdLooks.addBurst, cells, col);
    bdSfx('pops', n, 1, gap || 0.03);
    if (broken.length) {
      const ms = (delay + n * gap) * 1000;
      setTimeout(() => bdSfx('stone'), ms);
    }
    total += ev.gain || 0;
    delay += n * gap + 0.1;
  }
  chip('last', `+${bdNum(total)}`);
  bdBuzz([14, 40, 14]);
  wake();
}

function celebrate() {
  if (bdReduced()) return;
  wake();
  const cols = bdColorsInPlay();
  for (let k = 0; k < 24; k++) {
    confetti.push({
      x: Math.random() * W,
      y: -10 - Math.random() * 0.3 * H,
      vy: 60 + Math.random() * 70,
      sw: 30 + Math.random() * 30,
      ph: Math.random() * TAU,
      s: 5 + Math.random() * 4,
      c: cols[k % cols.length],
      life: 2.4,
    });
  }
}

subscribe('round', bdOnRound);
subscribe('placed', bdOnPlaced);
subscribe('cleared', bdOnCleared);
subscribe('missed', bdOnMissed);
// Groups cleared by settling after a drop, or by a placement that dropped nothing.
subscribe('settled', showSettle);
// A clearing turn's groups show a moment after the turn.
subscribe('turned:cleared', (f) => {
  setTimeout(() => showSettle(f.events), 90);
});
subscribe('scored', bdOnScored);
// A revive empties slots: every slot is at full size again.
subscribe('revived', () => {
  bdResetScale(bdN());
  invalidate();
});
subscribe('countdown', (left, total) => {
  bdFull = left === null || left === undefined ? null : { left: Math.max(0, left), total: total > 0 ? total : 5 };
});
