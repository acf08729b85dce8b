// The collection's preview overlay (collPrev): a set or a part on an animated miniature board,
// with its sound, where it comes from, and the button that puts it on.

const CP_HINTS = {
  pal: 'Topların rengi ve deseni.',
  bg: 'Oyun tahtasının zemini.',
  ring: 'Halkaların çizgisi.',
  pop: 'Toplar eşleşince çıkan efekt.',
  burst: 'Büyük eşleşmelerde çıkan patlama.',
  aura: 'Tahtanın ortasındaki animasyon.',
  sfx: 'Eşleşme ve patlama sesleri. Dinlemek için düğmeye dokun.',
  menu: 'Ana menünün zemini.',
  set: 'Setin bütün parçaları birlikte.',
};
// A part shown alone sits on the game's plain look.
const CP_PLAIN = { bg: ['#FFFFFF', '#EEE8DC'], deco: null, dark: false, ring: { st: 'solid', c: '#D3CBBE' }, pal: 'vivid' };

const CP = { id: null, set: null, t0: 0, raf: 0, sndTimer: 0 };

function cpReduced() {
  return typeof REDUCED !== 'undefined' && !!REDUCED;
}

function cpNow() {
  return typeof performance !== 'undefined' ? performance.now() : Date.now();
}

function cpKind() {
  return CP.id ? partKind(CP.id) : 'set';
}

// What the miniature wears: the set's look for a set or for a part of that kind, else the plain one.
function cpLook() {
  const s = CP.set;
  const kind = cpKind();
  const own = (k) => kind === 'set' || kind === k;
  const pal = palById(own('pal') ? s.pal : CP_PLAIN.pal) || PALETTES[0];
  return {
    bg: own('bg') ? s.bg.c : CP_PLAIN.bg,
    deco: own('bg') ? s.bg.deco : null,
    dark: own('bg') ? !!s.bg.dark : false,
    ring: own('ring') ? s.ring : CP_PLAIN.ring,
    colors: pal.colors,
    motif: pal.motif || null,
  };
}

function cpSphere(ctx, x, y, r, c, k, motif) {
  const g = ctx.createRadialGradient(x - 0.35 * r, y - 0.4 * r, 0.1 * r, x, y, r);
  g.addColorStop(0, shade(c, 0.3));
  g.addColorStop(1, c);
  lookDisc(ctx, x, y, r);
  ctx.fillStyle = g;
  ctx.fill();
  if (!motif) return;
  ctx.save();
  try {
    ctx.translate(x - r, y - r);
    drawMotif(ctx, r, r, k, c, motif);
  } catch (e) {
    /* the plain sphere stays */
  } finally {
    ctx.restore();
  }
}

function cpMenu(ctx, S, t) {
  const s = CP.set;
  const w = 0.56 * S;
  const h = 0.86 * S;
  const x = (S - w) / 2;
  const y = (S - h) / 2;
  ctx.save();
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, 18);
  const g = ctx.createLinearGradient(0, y, 0, y + h);
  g.addColorStop(0, s.menu.c[0]);
  g.addColorStop(1, s.menu.c[1]);
  ctx.fillStyle = g;
  ctx.fill();
  ctx.clip();
  try {
    drawBoardDeco(ctx, s.menu.pat, 0.6 * h, false, S / 2, S / 2);
  } catch (e) {
    /* the gradient alone */
  }
  const cols = (palById(s.pal) || PALETTES[0]).colors;
  const dr = 0.22 * w;
  const dy = y + 0.3 * h;
  ctx.globalAlpha = 0.85;
  lookDisc(ctx, S / 2, dy, dr);
  ctx.fillStyle = '#FFFFFF';
  ctx.fill();
  ctx.globalAlpha = 1;
  for (let i = 0; i < 6; i++) {
    const [px, py] = lookAt(S / 2, dy, (i / 6) * TAU + 0.6 * t, dr);
    lookDisc(ctx, px, py, 5);
    ctx.fillStyle = cols[i];
    ctx.fill();
  }
  [0.58, 0.7, 0.82].forEach((f, i) => {
    ctx.beginPath();
    ctx.roundRect(S / 2 - 0.36 * w, y + f * h, 0.72 * w, 0.085 * h, 8);
    ctx.fillStyle = i ? 'rgba(255,255,255,.9)' : cols[1];
    ctx.fill();
  });
  ctx.restore();
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, 18);
  ctx.strokeStyle = 'rgba(0,0,0,.15)';
  ctx.stroke();
}

function cpRings(ctx, m, rr, ring) {
  const st = ring.st;
  ctx.save();
  ctx.strokeStyle = ring.c;
  ctx.lineWidth = st === 'thick' ? 5 : st === 'beads' ? 6 : 2.6;
  if (st === 'dash') ctx.setLineDash([9, 7]);
  if (st === 'beads') {
    ctx.setLineDash([0.1, 11]);
    ctx.lineCap = 'round';
  }
  if (st === 'neon') {
    ctx.shadowColor = ring.c;
    ctx.shadowBlur = 12;
  }
  for (const f of [0.36, 0.6, 0.84]) {
    lookDisc(ctx, m, m, f * rr);
    ctx.stroke();
    if (st === 'double') {
      ctx.save();
      ctx.lineWidth = 1.6;
      lookDisc(ctx, m, m, f * rr - 6);
      ctx.stroke();
      ctx.restore();
    }
  }
  ctx.restore();
}

function cpEffects(ctx, m, rr, t, kind, cols) {
  const s = CP.set;
  if (kind === 'set' || kind === 'aura') {
    const ac = (s.aura && s.aura.c) || cols[4] || '#B48BFF';
    ctx.save();
    ctx.globalAlpha = 0.85;
    ctx.fillStyle = ac;
    for (let i = 0; i < 6; i++) {
      const [px, py] = lookAt(m, m, 1.4 * t + (i / 6) * TAU, 0.27 * rr + 3 * Math.sin(2 * t + i));
      lookDisc(ctx, px, py, i % 2 ? 2.4 : 3.4);
      ctx.fill();
    }
    ctx.globalAlpha = Math.max(0, 0.35 + 0.25 * Math.sin(3 * t));
    ctx.strokeStyle = ac;
    ctx.lineWidth = 2;
    lookDisc(ctx, m, m, 0.2 * rr);
    ctx.stroke();
    ctx.restore();
  }
  if (kind === 'set' || kind === 'pop') {
    const n = Math.floor(t / 1.3);
    const ph = (t % 1.3) / 1.3;
    const [ox, oy] = lookAt(m, m, 2.1 * n, 0.6 * rr);
    ctx.save();
    ctx.globalAlpha = Math.max(0, 1 - ph);
    for (let i = 0; i < 10; i++) {
      const [px, py] = lookAt(ox, oy, (i / 10) * TAU, 4 + 0.28 * rr * ph);
      lookDisc(ctx, px, py, 3.4 * (1 - ph / 2));
      ctx.fillStyle = cols[i % 6];
      ctx.fill();
    }
    ctx.restore();
  }
  if (kind === 'set' || kind === 'burst') {
    const c = ((t + 0.6) % 2.4) / 2.4;
    if (c < 0.6) {
      const q = c / 0.6;
      ctx.save();
      ctx.globalAlpha = 1 - q;
      ctx.strokeStyle = cols[0];
      ctx.lineWidth = 4 * (1 - q) + 1;
      lookDisc(ctx, m, m, rr * (0.2 + 0.8 * q));
      ctx.stroke();
      ctx.lineWidth = 3;
      for (let i = 0; i < 12; i++) {
        const a = (i / 12) * TAU;
        const [x1, y1] = lookAt(m, m, a, rr * (0.25 + 0.5 * q));
        const [x2, y2] = lookAt(m, m, a, rr * (0.25 + 0.5 * q) + 0.18 * rr);
        ctx.strokeStyle = cols[i % 6];
        ctx.beginPath();
        ctx.moveTo(x1, y1);
        ctx.lineTo(x2, y2);
        ctx.stroke();
      }
      ctx.restore();
    }
  }
}

function cpSpeaker(ctx, m, rr) {
  ctx.save();
  lookDisc(ctx, m, m, rr);
  ctx.fillStyle = 'rgba(0,0,0,.35)';
  ctx.fill();
  const k = 60 / 24;
  ctx.translate(m - 12 * k, m - 12 * k);
  ctx.scale(k, k);
  ctx.fillStyle = '#FFFFFF';
  ctx.fill(new Path2D('M4 9.5h3.5L12 6v12l-4.5-3.5H4z'));
  ctx.strokeStyle = '#FFFFFF';
  ctx.lineWidth = 1.8;
  ctx.lineCap = 'round';
  ctx.stroke(new Path2D('M15 9a4 4 0 0 1 0 6M17.5 6.5a7.5 7.5 0 0 1 0 11'));
  ctx.restore();
}

// One frame of the miniature at t seconds (the context scaled to CSS pixels, side S).
function drawCollPrev(ctx, S, t) {
  ctx.clearRect(0, 0, S, S);
  const kind = cpKind();
  if (kind === 'menu') {
    cpMenu(ctx, S, t);
    return;
  }
  const L = cpLook();
  const m = S / 2;
  const rr = 0.47 * S;
  const g = ctx.createRadialGradient(m - 0.3 * rr, m - 0.35 * rr, 0.1 * rr, m, m, rr);
  g.addColorStop(0, L.bg[0]);
  g.addColorStop(1, L.bg[1] || L.bg[0]);
  lookDisc(ctx, m, m, rr);
  ctx.fillStyle = g;
  ctx.fill();
  if (L.deco) {
    try {
      drawBoardDeco(ctx, L.deco, rr, L.dark, m, m);
    } catch (e) {
      /* the background alone */
    }
  }
  cpRings(ctx, m, rr, L.ring);
  const speed = [0.25, -0.18, 0.12];
  [5, 8, 11].forEach((n, ring) => {
    const rad = [0.36, 0.6, 0.84][ring] * rr;
    for (let i = 0; i < n; i++) {
      const [px, py] = lookAt(m, m, (i / n) * TAU + (cpReduced() ? 0 : t * speed[ring]), rad);
      const k = (3 * i + 2 * ring) % 6;
      cpSphere(ctx, px, py, 0.052 * S, L.colors[k], k, L.motif);
    }
  });
  lookDisc(ctx, m, m, 0.17 * rr);
  ctx.fillStyle = L.dark ? 'rgba(255,255,255,.92)' : '#FFFFFF';
  ctx.fill();
  cpEffects(ctx, m, rr, t, kind, L.colors);
  if (kind === 'sfx') cpSpeaker(ctx, m, rr);
}

function cpCanvas() {
  const c = $('cpCanvas');
  if (!c) return null;
  const S = c.clientWidth || 220;
  const ratio = typeof window !== 'undefined' && window.devicePixelRatio > 0 ? Math.min(3, window.devicePixelRatio) : 1;
  const px = Math.round(S * ratio);
  if (c.width !== px) {
    c.width = px;
    c.height = px;
  }
  const ctx = c.getContext('2d');
  if (!ctx) return null;
  ctx.setTransform(px / S, 0, 0, px / S, 0, 0);
  return { ctx, S };
}

function cpFrame() {
  CP.raf = 0;
  if (!CP.set) return;
  const c = cpCanvas();
  if (c) {
    try {
      drawCollPrev(c.ctx, c.S, cpReduced() ? 0 : (cpNow() - CP.t0) / 1000);
    } catch (e) {
      console.warn('collection: preview', e && e.message ? e.message : e);
      return;
    }
  }
  if (!cpReduced() && typeof requestAnimationFrame === 'function') CP.raf = requestAnimationFrame(cpFrame);
}

function cpStop() {
  if (CP.raf && typeof cancelAnimationFrame === 'function') cancelAnimationFrame(CP.raf);
  CP.raf = 0;
  clearTimeout(CP.sndTimer);
  CP.sndTimer = 0;
}

function cpPartRow(id) {
  const b = mkEl('button', 'row cp-part');
  b.type = 'button';
  b.dataset.part = id;
  const pic = mkEl('span', 'coll-pic');
  pic.innerHTML = partIcon(id, 26);
  b.appendChild(pic);
  const rt = mkEl('span', 'rt');
  rt.appendChild(mkEl('span', 'lbl', partName(id)));
  const inUse = collUsedIds().includes(id);
  rt.appendChild(mkEl('span', 'sub', inUse ? cosT('Kullanılıyor') : collSource(id)));
  b.appendChild(rt);
  return b;
}

function cpRender() {
  const s = CP.set;
  const id = CP.id;
  const kind = cpKind();
  const set = (k, v) => {
    const el = $(k);
    if (el) el.textContent = v;
  };
  set('cpTitle', id ? partName(id) : cosT(s.name));
  const meta = $('cpMeta');
  if (meta) {
    meta.textContent = (id ? cosT(PART_LABEL[kind]) : cosT('{0} seti · {1} parça', [cosT(s.cat), 8])) + ' ';
    const r = id ? collPartRar(id) : s.rar;
    meta.appendChild(mkEl('span', 'coll-rar r-' + r, collRarBadge(r)));
  }
  const parts = setParts(s);
  const openN = parts.filter(partOpen).length;
  set('cpSrc', id ? collSource(id) : cosT('{0}/{1} parça sende', [openN, 8]));
  set('cpHint', cosT(CP_HINTS[kind] || ''));
  const list = $('cpParts');
  if (list) {
    list.textContent = '';
    list.hidden = !!id;
    if (!id) for (const p of parts) list.appendChild(cpPartRow(p));
  }
  const listen = $('cpListen');
  if (listen) listen.hidden = !(kind === 'sfx' || kind === 'set');
  const use = $('cpUse');
  if (use) {
    const can = id ? partOpen(id) : openN > 0;
    use.hidden = !can;
    const inUse = id ? collUsedIds().includes(id) : false;
    use.disabled = inUse;
    use.textContent = id ? cosT(inUse ? 'Kullanılıyor' : 'Kullan') : cosT('Seti uygula');
  }
}

// A set (by id) or a part; an id that is no part opens nothing.
function openCollPrev(partId, setId) {
  const set = partId ? PART_SET.get(String(partId)) : SET_BY_ID.get(String(setId));
  if (!set) return false;
  cpStop();
  CP.id = partId ? String(partId) : null;
  CP.set = set;
  CP.t0 = cpNow();
  cpSay('');
  collSeen(CP.id ? [CP.id] : setParts(set));
  renderCollCard();
  cpRender();
  const ov = $('collPrev');
  if (ov) {
    ov.hidden = false;
    if (typeof navToTop === 'function') navToTop(ov);
  }
  cpFrame();
  uiSfx('open');
  return true;
}

function closeCollPrev() {
  const ov = $('collPrev');
  const was = !!CP.set;
  cpStop();
  CP.id = null;
  CP.set = null;
  if (ov) ov.hidden = true;
  if (!was) return;
  applyLook();
  if (collShown()) renderColl();
}

function cpListen() {
  const s = CP.set;
  if (!s) return;
  callOut('audioInit');
  try {
    if (typeof ZuvraAudio !== 'undefined' && ZuvraAudio && typeof ZuvraAudio.setPack === 'function') ZuvraAudio.setPack(s.sfx);
  } catch (e) {
    // the pack in force plays
    console.error('cpListen failed:', e);
  }
  uiSfx('pops', 4, 1, 0.09);
  setTimeout(() => uiSfx('chord', 2, 0), 650);
  clearTimeout(CP.sndTimer);
  CP.sndTimer = setTimeout(() => {
    CP.sndTimer = 0;
    try {
      const worn = eqPart('sfx');
      if (typeof ZuvraAudio !== 'undefined' && ZuvraAudio && typeof ZuvraAudio.setPack === 'function') ZuvraAudio.setPack(worn ? worn.sfx : null);
    } catch (e) {
      console.error('cpListen failed:', e);
    }
  }, 2200);
}

// What the preview could not keep; cleared when another preview opens.
function cpSay(text) {
  const el = $('cpMsg');
  if (!el) return;
  el.textContent = text;
  el.hidden = !text;
}

function cpUse() {
  const s = CP.set;
  if (!s) return;
  let worn = false;
  let n = 0;
  const kept = lookKeep(() => {
    if (CP.id) worn = equipPart(CP.id);
    else n = applySet(s);
  });
  if (!kept) {
    // The preview stays, with what was worn before.
    cpSay(cosT(CP.id ? 'Kullanılamadı: bu cihaz kaydı kabul etmedi. Görünümün olduğu gibi kaldı.' : 'Set uygulanamadı: bu cihaz kaydı kabul etmedi. Görünümün olduğu gibi kaldı.'));
    cpRender();
    return;
  }
  if (CP.id) {
    if (worn) {
      collSeen([CP.id]);
      uiSfx('toggle', true);
    }
  } else {
    note(cosT('{0} uygulandı ({1} parça)', [cosT(s.name), n], n));
    uiSfx('unlock');
  }
  closeCollPrev();
}

function collPrevWire() {
  const ov = $('collPrev');
  if (!ov) return;
  ov.addEventListener('click', (ev) => {
    if (ev.target === ov) {
      closeCollPrev();
      return;
    }
    const b = ev.target.closest('button');
    if (!b) return;
    if (b.id === 'collPrevClose') closeCollPrev();
    else if (b.id === 'cpListen') cpListen();
    else if (b.id === 'cpUse') cpUse();
    else if (b.dataset.part) openCollPrev(b.dataset.part);
  });
}

if (typeof onBoot === 'function') onBoot(6, collPrevWire);
