// The result screen's trophy box (a settled round), the daily round's box, the trophy
// protection offer under them, and the gold note.

const TBOX_COUNT_MS = 800;
const TBOX_SOUND_MS = 300;
let tboxFrame = 0;
let protectRes = null;

function tboxCell(box, cls, text) {
  const d = mkEl('div', cls, text);
  box.appendChild(d);
  return d;
}

function tboxBar(pct) {
  const bar = mkEl('div', 'bar full tbox-bar');
  const fill = mkEl('i');
  fill.style.transform = 'scaleX(0)';
  bar.appendChild(fill);
  bar.dataset.pct = String(pct);
  return bar;
}

function tboxStopCount() {
  if (tboxFrame && typeof cancelAnimationFrame === 'function') cancelAnimationFrame(tboxFrame);
  tboxFrame = 0;
}

// The total counts from before to after with an ease-out cubic curve.
function tboxCount(el, from, to) {
  tboxStopCount();
  if (from === to || typeof requestAnimationFrame !== 'function') {
    el.textContent = progNum(to);
    return;
  }
  const t0 = typeof performance !== 'undefined' ? performance.now() : Date.now();
  el.textContent = progNum(from);
  const step = (now) => {
    const t = Math.min(1, Math.max(0, (now - t0) / TBOX_COUNT_MS));
    el.textContent = progNum(Math.round(from + (to - from) * (1 - Math.pow(1 - t, 3))));
    tboxFrame = t < 1 ? requestAnimationFrame(step) : 0;
  };
  tboxFrame = requestAnimationFrame(step);
}

function renderTrophyBox(res) {
  const box = $('tbox');
  if (!box) return;
  tboxStopCount();
  box.replaceChildren();
  box.classList.remove('fx');
  if (!res || !res.profile) {
    tboxCell(box, 'full sub', __t('Hamle yapılmadığı için kupa değişmedi.'));
    return;
  }
  const h = Array.isArray(res.profile.history) ? res.profile.history[res.profile.history.length - 1] || {} : {};
  const score = Number(h.score) || 0;
  const val = (text, sign) => {
    const d = tboxCell(box, 'val' + (sign === undefined ? '' : sign >= 0 ? ' pos' : ' neg'), text);
    return d;
  };
  tboxCell(box, 'lbl', __t('Maç skoru'));
  val(progNum(score));
  tboxCell(box, 'lbl', __t('Aktif oyun süresi'));
  val(progClock(h.activeS));
  tboxCell(box, 'lbl', __t('Temel kupa'));
  val(progSigned(res.base), res.base);
  tboxCell(box, 'lbl', __t('Süre bonusu'));
  if (score < TROPHY.BONUS_MIN_SCORE) tboxCell(box, 'val small', __t('2.000 puan altı'));
  else val(progSigned(res.bonus), res.bonus);
  tboxCell(box, 'lbl strong', __t('Net değişim'));
  val(progSigned(res.applied), res.applied);
  tboxCell(box, 'lbl', __t('Toplam kupa'));
  const total = val(progNum(res.before));
  total.classList.add('tb-total');

  const prog = troProgress(res.after);
  const bar = tboxBar(prog.pct);
  box.appendChild(bar);
  const next = tboxCell(box, 'full tb-next');
  next.append(__t('Sıradaki ödül:') + ' ');
  next.appendChild(mkEl('b', '', prog.nx.reward.name));
  next.append(' · ' + progNum(prog.nx.remaining) + ' ' + i18nCount(prog.nx.remaining, 'kupa kaldı'));
  if (Array.isArray(res.newly) && res.newly.length) {
    const line = tboxCell(box, 'full tb-new');
    line.appendChild(mkEl('b', '', __t('Yeni ödül açıldı:')));
    line.append(' ' + res.newly.map((r) => r.name).join(', '));
  }
  if (res.applied !== res.net) tboxCell(box, 'full sub tb-floor', __t("Kupa 0'ın altına inmez"));
  const fx = eq('trophy') === 'trophy_fx';
  if (fx) box.classList.add('fx');

  tboxCount(total, res.before, res.after);
  const fill = bar.firstChild;
  const grow = () => { fill.style.transform = `scaleX(${prog.pct / 100})`; };
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(grow);
  else grow();
  if (res.net > 0) {
    setTimeout(() => {
      progSfx('unlock');
      if (fx || (res.newly && res.newly.length)) callOut('celebrate');
    }, TBOX_SOUND_MS);
  }
}

// A round whose settlement the device refused: nothing of it was kept, so the box says that in
// place of its gains, and neither the protection offer nor the gold note stays.
function renderUnsavedBox() {
  const box = $('tbox');
  if (box) {
    tboxStopCount();
    box.replaceChildren();
    box.classList.remove('fx');
    tboxCell(box, 'full sub tb-unsaved', __t('Bu tur bu cihaza kaydedilemedi: kupaların, altının ve istatistiklerin olduğu gibi kaldı.'));
  }
  protectRes = null;
  for (const id of ['adProtect', 'goldNote']) {
    const el = $(id);
    if (el) el.hidden = true;
  }
}

function progTodayBest() {
  try {
    if (typeof Daily !== 'undefined' && Daily && typeof Daily.todayBest === 'function') return Number(Daily.todayBest()) || 0;
  } catch (e) { /* the stored best below */ }
  try {
    const day = typeof dayKey === 'function' ? dayKey() : '';
    const raw = store.get('zuvra.dailyBest.' + day);
    return Math.max(0, Number(raw) || 0);
  } catch (e) {
    return 0;
  }
}

function renderDailyBox() {
  const box = $('tbox');
  if (!box) return;
  tboxStopCount();
  box.replaceChildren();
  box.classList.remove('fx');
  tboxCell(box, 'lbl', __t('Günün turu'));
  tboxCell(box, 'val', typeof dayKey === 'function' ? dayKey() : '');
  tboxCell(box, 'lbl', __t('Bugünkü en iyin'));
  tboxCell(box, 'val', progNum(progTodayBest()));
  tboxCell(box, 'full sub', __t('Günün turunda kupa kazanılıp kaybedilmez. İstediğin kadar tekrar oynayabilirsin, en iyi skorun sayılır.'));
}

// The rewarded-ad offer that gives a lost round's trophies back (Android host only).
function setupProtect(res) {
  const btn = $('adProtect');
  if (!btn) return;
  btn.hidden = true;
  btn.disabled = false;
  protectRes = null;
  if (typeof roundMode === 'function' && !roundMode().protect) return;
  if (!res || !res.profile || typeof Ads === 'undefined' || !Ads) return;
  const lost = res.before - res.after;
  const cfg = typeof ADS_CFG !== 'undefined' && ADS_CFG ? ADS_CFG : {};
  if (!cfg.rewardedProtect || !(lost > 0)) return;
  const s = Ads.status();
  if (!s || s.mode === 'off' || !s.rewarded) return;
  const id = String(res.profile.settled[res.profile.settled.length - 1] || '');
  if (!id || (Array.isArray(tro.protected) && tro.protected.includes(id))) return;
  protectRes = { id, lost };
  btn.replaceChildren(i18nCount(lost, 'Reklam izle, {0} kupayı geri al', [progNum(lost)]));
  if (s.mode === 'test') {
    btn.append(' ');
    btn.appendChild(mkEl('i', 'rv-test', 'TEST'));
  }
  btn.onclick = protectPress;
  btn.hidden = false;
}

function protectPress() {
  const btn = $('adProtect');
  const p = protectRes;
  if (!btn || !p || btn.disabled) return;
  btn.disabled = true;
  btn.textContent = __t('Reklam yükleniyor…');
  Ads.show('rewarded', p.id, (ok) => protectDone(p, ok));
}

function protectDone(p, ok) {
  const btn = $('adProtect');
  if (btn) btn.hidden = true;
  protectRes = null;
  if (!ok) {
    note(__t('Reklam tamamlanmadı, kupa değişmedi'));
    return;
  }
  if (!Array.isArray(tro.protected) || tro.protected.includes(p.id)) return;
  tro.total += p.lost;
  tro.protected.push(p.id);
  tro = trophyValidate(tro);
  saveTro();
  progHud();
  Economy.syncRoad();
  Ads.usedThisMatch = true;
  const box = $('tbox');
  if (box) {
    tboxStopCount();
    const line = tboxCell(box, 'full tb-protect');
    line.appendChild(mkEl('b', '', __t('Kupa korundu') + ':'));
    line.append(' +' + progNum(p.lost));
    const total = box.querySelector('.tb-total');
    if (total) total.textContent = progNum(tro.total);
  }
  try {
    if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.submitMatch === 'function') {
      const q = Bridge.submitMatch({ id: p.id, kind: 'protect' });
      if (q && typeof q.catch === 'function') q.catch(() => {});
    }
  } catch (e) { console.error('protectDone failed:', e); /* the queue tries again later */ }
  progSfx('unlock');
  progBuzz([15, 40, 15]);
}

// The result screen's gold note: the round's gold and the road rewards this round reached.
function renderGoldNote(gold, road) {
  const el = $('goldNote');
  if (!el) return;
  const list = Array.isArray(road) ? road.filter((x) => x && x.r && x.o) : [];
  const g = gold && typeof gold === 'object' ? gold : null;
  el.replaceChildren();
  if (!g && !list.length) {
    el.hidden = true;
    return;
  }
  if (g) {
    const head = mkEl('div', 'gn-head');
    head.innerHTML = progIcon('coin', 'pico coin');
    head.appendChild(mkEl('b', '', '+' + progNum(g.gold) + ' ' + __t('ZÜVRA Altını')));
    el.appendChild(head);
    const moves = g.moves !== undefined ? Number(g.moves) || 0 : (typeof G !== 'undefined' && G ? G.moves : 0);
    const few = !(g.gold > 0) && moves < ECON.match.minMoves;
    el.appendChild(mkEl('div', 'sub', few
      ? __t('Altın için en az {0} hamle gerekir.', [ECON.match.minMoves])
      : __t('Skorun {0}: her {1} puana 1 altın.', [progNum(g.score !== undefined ? g.score : (typeof G !== 'undefined' && G ? G.score : 0)), ECON.match.per])));
  }
  for (const { r, o } of list) {
    el.appendChild(mkEl('div', 'gn-road', __t('Kupa yolu ödülü') + ' · ' + r.name + ': ' + gotText(o)));
  }
  el.hidden = false;
}
