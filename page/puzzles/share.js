// The puzzle result card (1080 × 1350) and its share texts; the picture leaves through the same
// host hand-off as the score card.

const PUZ_CARD_RADII = [120, 215, 310];
const PUZ_CARD_GOLD = '#F5B400';

function puzLink(code) {
  const base = typeof WEB_BASE === 'string' ? WEB_BASE.replace(/\/+$/, '') : '';
  return base ? `${base}/?puz=${code}` : code;
}

function puzCardSubtitle(res) {
  if (res.custom) return __t('Arkadaş bulmacası');
  if (res.level === 'D') return __t('Günün bulmacası') + ' · ' + puzDateText(res.day, 'year');
  return __t('Bulmaca · Bölüm {0}', [res.level]);
}

function puzCardBoard(c, p, colors) {
  puzRingLines(c, 540, 600, PUZ_CARD_RADII, CARD_INK, 0.18, 6);
  for (let r = 0; r < 3; r++) {
    for (let i = 0; i < PUZ_N; i++) {
      const ch = p.b[r][i];
      if (ch === '.') continue;
      const a = ((i + p.o[r]) * 2 * Math.PI) / PUZ_N;
      const x = 540 + Math.sin(a) * PUZ_CARD_RADII[r];
      const y = 600 - Math.cos(a) * PUZ_CARD_RADII[r];
      c.beginPath();
      if (ch === 'x') {
        c.fillStyle = PUZ_STONE_INK;
        c.arc(x, y, 26, 0, 2 * Math.PI);
        c.fill();
        continue;
      }
      puzOrb(c, x, y, 34, colors[Number(ch)]);
    }
  }
}

function puzCardStars(c, n) {
  const star = new Path2D(PUZ_STAR_PATH);
  for (let k = 0; k < 3; k++) {
    c.save();
    c.translate(342 + 150 * k, 1010);
    c.scale(4, 4);
    if (k < n) {
      c.fillStyle = PUZ_CARD_GOLD;
    } else {
      c.globalAlpha = 0.14;
      c.fillStyle = CARD_INK;
    }
    c.fill(star);
    c.restore();
  }
}

// The card of a result (the last one when none is given).
function puzCard(res) {
  const r = res || puzLastRes;
  if (!r || !r.p) throw new Error('no puzzle result');
  const cv = document.createElement('canvas');
  cv.width = CARD_W;
  cv.height = CARD_H;
  const c = cv.getContext('2d');
  const font = cardFont();
  const test = r.custom && r.mode === 'test';
  c.fillStyle = '#F8F6F0';
  c.fillRect(0, 0, CARD_W, CARD_H);
  c.textAlign = 'center';
  c.textBaseline = 'alphabetic';
  c.fillStyle = CARD_INK;
  c.font = '800 64px ' + font;
  if ('letterSpacing' in c) c.letterSpacing = '14px';
  c.fillText(__t('ZÜVRA'), 547, 120);
  if ('letterSpacing' in c) c.letterSpacing = '0px';
  c.font = '700 44px ' + font;
  c.fillStyle = CARD_SOFT;
  c.fillText(puzCardSubtitle(r), 540, 200);
  puzCardBoard(c, r.p, puzPalette());
  if (!test) puzCardStars(c, r.stars);
  c.fillStyle = CARD_INK;
  c.font = '800 64px ' + font;
  c.fillText(test ? __t('Çözebilir misin?') : __t('Çözüldü!'), 540, 1180);
  cardFooter(c, font);
  return cv;
}

function puzShareText(r) {
  const stars = puzStarText(r.stars);
  if (r.custom && r.mode === 'test') return __t("ZÜVRA'da bir bulmaca yaptım, çözebilir misin? {0}", [puzLink(r.code)]);
  if (r.custom) return __t("ZÜVRA'da arkadaşımın bulmacasını çözdüm {0} Sen de dene: ", [stars]) + WEB_BASE;
  if (r.level === 'D') return __t('ZÜVRA günün bulmacasını çözdüm {0} Sen de dene: ', [stars]) + WEB_BASE;
  return __t('ZÜVRA bulmaca {0}. bölümü çözdüm {1} Sen de dene: ', [r.level, stars]) + WEB_BASE;
}

async function puzShare() {
  const r = puzLastRes;
  if (!r || !r.win) return null;
  // The card's faces first, as for the score card: an unused weight would draw in a fallback face.
  await cardFontsReady();
  let cv;
  try {
    cv = puzCard(r);
  } catch (e) {
    puzShareSay(__t('Skor kartı hazırlanamadı.'));
    return null;
  }
  return shareCanvas(cv, puzShareText(r), puzShareSay);
}

puzExtend({ card: puzCard, share: puzShare, link: puzLink });
