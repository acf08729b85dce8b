// The puzzle result overlay (puzOver): what a solve or a failure brought, and the ways on.

function puzShowEl(id, on) {
  const el = $(id);
  if (el) el.hidden = !on;
  return el;
}

function puzSetText(id, text) {
  const el = $(id);
  if (el) el.textContent = text;
  return el;
}

function puzResultTitle(res) {
  if (!res.win) return __t('Küreler bitti');
  if (res.custom) {
    if (res.mode === 'test') return res.code ? __t('Bulmacan hazır!') : __t('Kaydedilemedi');
    return __t('Bulmaca çözüldü!');
  }
  return res.level === 'D' ? __t('Günün bulmacası tamam!') : __t('Bölüm {0} tamam!', [res.level]);
}

function puzResultLine(res) {
  if (!res.win) return i18nCount(res.left, 'Tahtada {0} küre kaldı. Sırayı ve halka konumlarını düşünerek tekrar dene.', [res.left]);
  if (res.custom) {
    if (res.mode === 'test') {
      if (!res.code) return __t('Çözüm doğrulanamadı, bir daha dene.');
      const line = __t('Kodu ya da bağlantıyı arkadaşlarına gönder; onlar da çözmeye çalışsın.');
      return res.kept === false ? line + ' ' + __t('Bu cihaz bulmacayı Bulmacalarım listesine kaydedemedi: kodu şimdi kopyala ya da paylaş.') : line;
    }
    return __t('Bulmacayı yapan arkadaşına haber ver!');
  }
  let line;
  if (res.level === 'D') {
    line = res.today
      ? i18nCount(res.streak, 'Bulmaca serisi: {0} gün. Yarın yeni bulmaca seni bekliyor.', [res.streak])
      : __t('Geçmiş günün bulmacası çözüldü. (Seri yalnızca o gün çözülenleri sayar.)');
  } else if (res.level === PUZZLES.length) {
    line = __t('Bütün bölümleri bitirdin. Tebrikler!');
  } else {
    line = __t('{0}/{1} bölüm tamamlandı.', [res.done, PUZZLES.length]);
  }
  if (res.gold > 0) line += ' ' + __t('+{0} altın', [res.gold]);
  return line;
}

function puzShowResult(res) {
  const pic = $('puzOvPic');
  if (pic) {
    pic.textContent = '';
    if (res.p) pic.appendChild(puzPreview(res.p, res.win));
    pic.classList.toggle('win', res.win);
  }
  puzSetText('puzOvTitle', puzResultTitle(res));
  puzSetText('puzOvLine', puzResultLine(res));
  const showStars = res.win && (!res.custom || res.mode === 'play');
  const stars = puzShowEl('puzOvStars', showStars);
  if (stars) {
    stars.textContent = '';
    if (showStars) stars.appendChild(puzStarRow(res.stars, 'big'));
  }
  const starNote = puzShowEl('puzOvStarNote', showStars);
  if (starNote) starNote.textContent = res.stars === 3 ? __t('İpucusuz çözdün!') : __t('İpucusuz çözersen 3 yıldız');
  const canShare = res.win && (!res.custom || res.mode === 'play' || !!res.code);
  const next = res.win && res.next > 0;
  const share = puzShowEl('puzShare', canShare);
  const code = puzShowEl('puzOvCode', !!res.code);
  if (code) {
    code.textContent = res.code;
    code.setAttribute('aria-label', __t('Kodu kopyala'));
  }
  puzShowEl('puzShareNote', false);
  puzShowEl('puzNext', next);
  const again = $('puzAgain');
  // One primary way on: the next level, else the share, else another try.
  const primary = next ? 'puzNext' : res.win && canShare ? 'puzShare' : 'puzAgain';
  for (const [id, el] of [['puzNext', $('puzNext')], ['puzShare', share], ['puzAgain', again]]) {
    if (!el) continue;
    el.classList.toggle('primary', id === primary);
    el.classList.toggle('big', id === primary);
    el.classList.toggle('soft', id !== primary);
  }
  if (typeof resetNav === 'function') resetNav('puzOver');
}

// A normal round laid out behind the menu, as at start-up.
function puzToMenuRound() {
  callOut('newGame', 'normal');
  if (typeof setPhase === 'function') setPhase('intro');
  goMenu();
}

function puzResultList() {
  const test = puzLevel === 'C' && puzCmode === 'test';
  puzToMenuRound();
  puzOpen();
  if (test && typeof PuzEdit !== 'undefined') PuzEdit.open();
}

function puzResultAgain() {
  if (puzLevel === 'D') puzStart('D', puzDkey);
  else puzStart(puzLevel);
}

function puzResultNext() {
  if (typeof puzLevel === 'number' && puzLevel < PUZZLES.length) puzStart(puzLevel + 1);
}

function puzShareSay(msg) {
  const el = puzSetText('puzShareNote', msg);
  if (el) el.hidden = !msg;
}

// The code under the share button: copied on a tap; where the clipboard is refused, its text is
// selected for a long press.
function puzCopyShown() {
  const el = $('puzOvCode');
  if (!el || !el.textContent) return;
  const text = el.textContent;
  const select = () => {
    try {
      const range = document.createRange();
      range.selectNodeContents(el);
      const sel = window.getSelection();
      sel.removeAllRanges();
      sel.addRange(range);
    } catch (e) { /* nothing more to offer */ }
  };
  puzClip(text).then((ok) => {
    if (ok) note(__t('Kod kopyalandı'));
    else select();
  });
}

// The clipboard, where the page may use it. Answers whether the text was copied.
function puzClip(text) {
  if (typeof copyText === 'function') {
    try { return Promise.resolve(copyText(text)).then((ok) => !!ok, () => false); } catch (e) { return Promise.resolve(false); }
  }
  try {
    if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
      return navigator.clipboard.writeText(text).then(() => true, () => false);
    }
  } catch (e) { /* refused */ }
  return Promise.resolve(false);
}

function puzResultInit() {
  const on = (id, fn) => {
    const el = $(id);
    if (el) el.addEventListener('click', fn);
  };
  on('puzNext', puzResultNext);
  on('puzAgain', puzResultAgain);
  on('puzList', puzResultList);
  on('puzMenu', puzToMenuRound);
  on('puzShare', () => { puzShare(); });
  on('puzOvCode', puzCopyShown);
}

onBoot(10, puzResultInit);
