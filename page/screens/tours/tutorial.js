// The interactive tutorial: six steps on seeded practice boards where nothing counts.
// Board entries are [ring, slot, colour] (9 = stone); queue = spheres to place, first first;
// hi = the slot to press; avoid = the stone's landing slot; rot = the ring to turn.
const TUT_STEPS = [
  {
    title: 'Koy ve patlat', board: [[1, 2, 0], [1, 3, 0], [0, 7, 1], [2, 9, 2]], queue: [0, 1], hi: [1, 4],
    text: 'Alttaki <b>{0}</b> küreyi parlayan yuvaya dokunarak koy. Yan yana <b>3 aynı renk</b> patlar.', name: [0, true],
    ok: 'Harika! 3 aynı renk birleşti ve patladı.',
  },
  {
    title: 'Halkalar arası', board: [[0, 5, 1], [2, 5, 1], [1, 9, 3]], queue: [1, 2], hi: [1, 5],
    text: 'İç ve dış halkada <b>aynı hizadaki</b> küreler de birbirine değer. <b>{0}</b> küreyi aradaki yuvaya koy.', name: [1, false],
    ok: 'Süper! Patlama halkalar arasında da olur.',
  },
  {
    title: 'Halkayı döndür', board: [[1, 0, 2], [1, 1, 2], [2, 4, 2], [0, 8, 3]], queue: [3, 1], hi: [2, 4],
    rot: { r: 2, from: 4, to: 1 },
    text: '<b>Dış halkayı</b> parmağınla çevir ve {0} küreyi diğer ikisinin hizasına getir. Döndürmek hamle sayılmaz.', name: [2, true],
    ok: 'Döndürerek de patlatabilirsin! İstediğin kadar çevirebilirsin.',
  },
  {
    title: 'Gri taşlar', board: [[0, 2, 0], [2, 6, 1], [1, 3, 2]], queue: [3, 0], avoid: [1, 8], land: [[1, 8]],
    text: 'Patlatamadığın her hamlede <b>kesikli çizgili</b> yuvaya gri bir taş düşer. Herhangi bir boş yuvaya koy ve izle.',
    ok: 'Taş düştü. Taşlar eşleşmez ve yer kaplar.',
  },
  {
    title: 'Taş kır', board: [[1, 8, 9], [1, 9, 0], [1, 10, 0], [0, 3, 1]], queue: [0, 2], hi: [1, 11],
    text: 'Taşlar, yanlarında patlama olunca kırılır. {0} küreyi parlayan yuvaya koy.', name: [0, false],
    ok: 'Taş kırıldı! Büyük patlamalar daha uzaktaki taşları da kırar.',
  },
  {
    title: 'Hazırsın', final: true,
    text: 'Gerçek oyunda her hamle için <b>{0} saniyen</b> var, istediğin zaman duraklatabilirsin. Art arda patlatmak <b>zincir</b> yapar ve puanı katlar. Alan dolarsa tur biter.',
  },
];

let TUT = null;
const TUT_NAMES = ['Mavi', 'Mercan', 'Limon', 'Mint', 'Mor', 'Pembe'];

// A colour's name as the colours in play call it, translated. Turkish lower-cases it inside a
// sentence where asked; English writes colour names one way, capitalised as names.
function tutColor(k, lower) {
  let names = TUT_NAMES;
  try { if (typeof COLOR_NAMES !== 'undefined' && Array.isArray(COLOR_NAMES) && COLOR_NAMES[k]) names = COLOR_NAMES; } catch (e) { names = TUT_NAMES; }
  const s = uiKit.t(String(names[k]));
  return lower && uiKit.lang() === 'tr' ? s.toLocaleLowerCase('tr-TR') : s;
}

function tutText(step) {
  if (step.final) {
    const secs = TROPHY && TROPHY.MOVE_SECONDS ? TROPHY.MOVE_SECONDS : 15;
    return uiKit.t(step.text, [secs]);
  }
  return step.name ? uiKit.t(step.text, [tutColor(step.name[0], step.name[1])]) : uiKit.t(step.text);
}

function tutCfg() {
  const c = presetFor('cross');
  c.fullTimer = 0;
  c.colorsStart = 4;
  c.colorEvery = 99999;
  c.spawnEvery = 99999;
  c.drought = [0];
  c.startSpheres = 0;
  return c;
}

// On a computer the card also says how the step is done with the keys: where the step takes no
// turn, ← → move the marked slot round the ring instead.
const TUT_KEYS_PLACE = 'Klavyede: ↑ ↓ halka seçer, ← → işareti halkada gezdirir, Enter küreyi koyar.';
const TUT_KEYS_TURN = 'Klavyede: ↑ ↓ halka seçer, ← → seçili halkayı çevirir.';

function tutShowCard(step, k) {
  const card = $('tut');
  const covered = !!card && card.hidden === false && !card.classList.contains('final') && !!step.final;
  if (card) {
    card.hidden = false;
    card.classList.toggle('final', !!step.final);
  }
  const keys = $('tutKeys');
  if (keys) {
    const pc = typeof PC_PTR !== 'undefined' && PC_PTR && !step.final;
    keys.hidden = !pc;
    keys.textContent = pc ? uiKit.t(step.rot ? TUT_KEYS_TURN : TUT_KEYS_PLACE) : '';
  }
  const lbl = $('tutStep');
  if (lbl) lbl.textContent = `${k} / ${TUT_STEPS.length} · ${uiKit.t(step.title)}`;
  const tx = $('tutText');
  if (tx) tx.innerHTML = tutText(step);
  const skip = $('tutSkip');
  if (skip) skip.hidden = !!step.final;
  const go = $('tutGo');
  if (go) go.hidden = !step.final;
  // The final card covers the board: the board's focus goes to its button.
  if (covered && go) {
    const a = document.activeElement;
    if (!a || a === document.body || a.id === 'cv') go.focus({ preventScroll: true });
  }
}

// A fresh practice board for step k (1…6), seeded with 11 + k; the round counts as settled.
function tutSetup(k) {
  const step = TUT_STEPS[k - 1];
  if (!step) return;
  TUT = { i: k - 1, step, wait: false, off: 0 };
  if (typeof stageBoard === 'function') {
    const g = newGameState(tutCfg(), makeRng(11 + k));
    const n = g.n;
    (step.board || []).forEach(([r, i, c]) => { g.rings[r].slots[((i % n) + n) % n] = c; });
    g.queue = (step.queue || []).slice();
    const land = step.land && step.land.length ? step.land : [[0, 99]];
    g.ghosts = land.map(([r, i]) => ({ r, pos: ((i % n) + n) % n, c: 9 }));
    while (g.ghosts.length < 8) g.ghosts.push({ r: 0, pos: 6 % n, c: 9 });
    try {
      stageBoard(g, { practice: true, overlay: tutDraw });
    } catch (e) { console.error('tutSetup failed:', e); /* the next frame draws it */ }
  }
  tutShowCard(step, k);
}

// A new round ends a running tutorial without marking it done.
function tutReset() {
  TUT = null;
  const card = $('tut');
  if (card) card.hidden = true;
}

// A new player's first profile: the tutorial starts.
subscribe('welcome', () => tutStart());

function tutStart() {
  uiKit.audioStart();
  // Closing every layer also stops a menu tour without marking it seen.
  uiKit.reset(null);
  tutSetup(1);
}

function tutRefuse(text) {
  uiKit.toast(uiKit.t(text));
  uiKit.snd('blocked');
  uiKit.hapName('blocked');
  return false;
}

function tutCanPlace(r, i) {
  if (!TUT || TUT.wait || TUT.step.final) return false;
  const s = TUT.step;
  if (s.rot) return tutRefuse('Bu adımda dış halkayı parmağınla çevir');
  if (s.hi && (s.hi[0] !== r || s.hi[1] !== i)) return tutRefuse('Parlayan yuvaya dokun');
  if (s.avoid && s.avoid[0] === r && s.avoid[1] === i) return tutRefuse('Taşın düşeceği yere değil, başka bir boş yuvaya koy');
  return true;
}

function tutBusy() {
  try {
    if (typeof busy !== 'undefined' && busy) return true;
    if (typeof flyers !== 'undefined' && Array.isArray(flyers) && flyers.length) return true;
    // Not the keyboard's marker: it stays while the player is on the keys.
    if (typeof bdSettling === 'function') return !!bdSettling();
  } catch (e) { return false; }
  return false;
}

function tutAfterPlace(res) {
  if (!TUT || TUT.wait) return;
  const s = TUT.step;
  if (s.hi && !s.rot) {
    if (res && res.cleared) tutSuccess();
    return;
  }
  if (s.avoid) {
    const at = TUT;
    setTimeout(function poll() {
      if (TUT !== at) return;
      if (tutBusy()) { setTimeout(poll, 120); return; }
      tutSuccess();
    }, 200);
  }
}

// A turn the step does not allow: which ring to turn, or that none is needed.
function tutTurnNote() {
  const s = TUT ? TUT.step : null;
  const names = !!s && (s.ring !== undefined || s.rot !== undefined || s.turn !== undefined);
  uiKit.toast(uiKit.t(names ? 'Bu adımda dış halkayı çevir' : 'Bu adımda halka çevirmeye gerek yok'));
}

function tutCanRotate(r) {
  return !!(TUT && !TUT.wait && TUT.step.rot && TUT.step.rot.r === r);
}

function tutAfterRotate(events) {
  if (!TUT || TUT.wait || !TUT.step.rot) return;
  if (Array.isArray(events) && events.length) { tutSuccess(); return; }
  // A refused turn of another ring snaps back and reaches here too: only a real turn of the
  // step's ring gets the hint (the board has already said which ring to turn).
  const off = typeof G !== 'undefined' && G ? G.offs[TUT.step.rot.r] : 0;
  if (off === TUT.off) return;
  TUT.off = off;
  uiKit.toast(uiKit.t('{0} küreyi diğer ikisinin hizasına getir', [tutColor(2, false)]));
}

function tutSuccess() {
  if (!TUT || TUT.wait) return;
  TUT.wait = true;
  const at = TUT;
  const tx = $('tutText');
  if (tx) {
    tx.textContent = '';
    tx.appendChild(mkEl('b', '', uiKit.t(at.step.ok)));
  }
  setTimeout(() => {
    if (TUT === at) tutSetup(at.i + 2);
  }, 1700);
}

function tutEnd() {
  uiKit.snd('ui');
  TUT = null;
  const card = $('tut');
  // The card's button that ended it hides with the card: the board it leaves takes the focus.
  const had = !!card && card.contains(document.activeElement);
  if (card) card.hidden = true;
  store.set('zuvra.tutDone', '1');
  callOut('newGame', 'normal');
  if (!tourSeen('intro')) {
    if (typeof setPhase === 'function') setPhase('intro');
    goMenu();
  } else if (had) {
    const cv = $('cv');
    if (cv) cv.focus({ preventScroll: true });
  }
}

// Marks over the board: the slot to press and, in the turning step, the way to turn.
function tutDraw(t) {
  if (!TUT || TUT.wait || TUT.step.final) return;
  const s = TUT.step;
  const ctx = typeof bdCanvasCtx === 'function' ? bdCanvasCtx() : null;
  if (!ctx || typeof slotPos !== 'function' || typeof sr === 'undefined') return;
  const p = 0.5 + 0.5 * Math.sin(5 * t);
  if (s.hi) {
    const [x, y] = slotPos(s.hi[0], s.hi[1]);
    ctx.beginPath();
    ctx.lineWidth = 2.5;
    ctx.strokeStyle = `rgba(236,213,144,${0.55 + 0.45 * p})`;
    ctx.arc(x, y, (1.25 + 0.18 * p) * sr, 0, Math.PI * 2);
    ctx.stroke();
  }
  if (s.rot && typeof step !== 'undefined' && typeof R !== 'undefined' && typeof RF !== 'undefined') {
    const rot = typeof bdRot === 'function' ? bdRot(s.rot.r) : 0;
    const a1 = s.rot.to * step;
    // The start slot's angle now, taken the short way round to the target.
    let d = (s.rot.from * step + rot - a1) % (Math.PI * 2);
    if (d > Math.PI) d -= Math.PI * 2;
    if (d < -Math.PI) d += Math.PI * 2;
    if (Math.abs(d) <= 0.3 * step) return;
    const a0 = a1 + d;
    const rad = R * (RF[1] + RF[2]) / 2;
    const pt = (a) => [cx + rad * Math.sin(a), cy - rad * Math.cos(a)];
    ctx.beginPath();
    ctx.lineWidth = 2.2;
    ctx.strokeStyle = `rgba(179,162,220,${0.5 + 0.4 * p})`;
    for (let k = 0; k <= 24; k++) {
      const [x, y] = pt(a0 + (a1 - a0) * (k / 24));
      if (k === 0) ctx.moveTo(x, y);
      else ctx.lineTo(x, y);
    }
    ctx.stroke();
    // Arrow head along the arc's direction at its end.
    const [ex, ey] = pt(a1);
    const dir = Math.sign(a1 - a0) || 1;
    const tx = Math.cos(a1) * dir;
    const ty = Math.sin(a1) * dir;
    const len = 0.7 * sr;
    const nx = -ty;
    const ny = tx;
    ctx.beginPath();
    ctx.moveTo(ex, ey);
    ctx.lineTo(ex - tx * len + nx * len * 0.5, ey - ty * len + ny * len * 0.5);
    ctx.moveTo(ex, ey);
    ctx.lineTo(ex - tx * len - nx * len * 0.5, ey - ty * len - ny * len * 0.5);
    ctx.stroke();
  }
}

// The step hears what the player did on its board.
subscribe('placed:counted', (f) => { if (f.mode.id === 'tutorial') tutAfterPlace(f.res); });
subscribe('turned', (f) => { if (f.mode.id === 'tutorial') tutAfterRotate(f.events); });

// The round asks the tutorial how its practice board plays.
setRoundTutorial({ running: () => !!TUT, canPlace: tutCanPlace, canTurn: tutCanRotate, turnNote: tutTurnNote, reset: tutReset });

function tutWire() {
  uiKit.on('tutSkip', 'click', () => tutEnd());
  uiKit.on('tutGo', 'click', () => tutEnd());
}
