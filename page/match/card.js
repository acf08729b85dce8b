// The score card (a 1080 × 1350 picture of the round) and its hand-off to the host.

const CARD_W = 1080;
const CARD_H = 1350;
const CARD_INK = '#292B30';
const CARD_SOFT = '#7a7d86';
const CARD_REC = '#FF7A45';
const CARD_BALLS = [[2, -0.6, 0], [1, 0.2, 3], [0, 2.2, 2], [2, 2.5, 1]];
const CARD_RADII = [92, 158, 224];
const WEB_BASE = '%ZUVRA:webBaseUrl%';

function cardFont() {
  try {
    const f = getComputedStyle(document.body).fontFamily;
    if (f) return f;
  } catch { /* below */ }
  return 'system-ui, sans-serif';
}

// The card's faces, loaded before it is drawn: a face the page has not used yet (a weight, or the
// display face of a theme) would otherwise draw in a fallback face. Waits at most CARD_FONT_MS;
// never fails.
const CARD_WEIGHTS = [800, 700, 600];
const CARD_FONT_MS = 1500;

function cardFontsReady() {
  const fonts = typeof document !== 'undefined' ? document.fonts : null;
  if (!fonts || typeof fonts.load !== 'function') return Promise.resolve();
  const font = cardFont();
  let loads;
  try {
    loads = Promise.all(CARD_WEIGHTS.map((w) => fonts.load(`${w} 40px ${font}`, 'ZÜVRA 0123456789').catch(() => null)))
      .then(() => fonts.ready);
  } catch {
    return Promise.resolve();
  }
  let timer = 0;
  const cap = new Promise((done) => { timer = setTimeout(done, CARD_FONT_MS); });
  return Promise.race([loads, cap]).catch(() => null).then(() => clearTimeout(timer));
}

function cardHost() {
  try { return WEB_BASE ? new URL(WEB_BASE).host : ''; } catch { return ''; }
}

function cardName() {
  if (typeof Profiles === 'undefined' || !Profiles) return '';
  const p = mSend(Profiles, 'active');
  return p && typeof p.name === 'string' ? p.name.slice(0, 24) : '';
}

function scoreCard(lr) {
  const cv = document.createElement('canvas');
  cv.width = CARD_W;
  cv.height = CARD_H;
  const c = cv.getContext('2d');
  const font = cardFont();
  const colors = typeof bdColors === 'function' ? bdColors() : [];
  c.fillStyle = '#F8F6F0';
  c.fillRect(0, 0, CARD_W, CARD_H);
  c.strokeStyle = CARD_INK;
  c.lineWidth = 13;
  for (const rad of CARD_RADII) {
    c.beginPath();
    c.arc(540, 330, rad, 0, 2 * Math.PI);
    c.stroke();
  }
  for (const [ring, a, col] of CARD_BALLS) {
    const rr = CARD_RADII[ring];
    const x = 540 + Math.sin(a) * rr;
    const y = 330 - Math.cos(a) * rr;
    const outer = ring === 2;
    c.fillStyle = colors[col] || '#3d9bf0';
    c.beginPath();
    c.arc(x, y, outer ? 34 : 27, 0, 2 * Math.PI);
    c.fill();
    c.fillStyle = 'rgba(255,255,255,0.45)';
    c.beginPath();
    c.arc(x - 9, y - 10, outer ? 10 : 8, 0, 2 * Math.PI);
    c.fill();
  }
  c.textAlign = 'center';
  c.textBaseline = 'alphabetic';

  c.fillStyle = CARD_INK;
  c.font = '800 76px ' + font;
  if ('letterSpacing' in c) c.letterSpacing = '18px';
  c.fillText(__t('ZÜVRA'), 549, 660);
  if ('letterSpacing' in c) c.letterSpacing = '0px';

  const badge = lr.daily ? __t('Günün turu') : lr.rec ? __t('Yeni rekor!') : __t('Tur skoru');
  c.font = '700 40px ' + font;
  const bw = c.measureText(badge).width + 64;
  c.fillStyle = lr.rec ? CARD_REC : CARD_INK;
  c.beginPath();
  if (typeof c.roundRect === 'function') c.roundRect(540 - bw / 2, 712, bw, 70, 35);
  else c.rect(540 - bw / 2, 712, bw, 70);
  c.fill();
  c.fillStyle = '#fff';
  c.fillText(badge, 540, 760);

  const scoreText = i18nInt(lr.score);
  let size = 230;
  c.font = '800 ' + size + 'px ' + font;
  while (c.measureText(scoreText).width > 940 && size > 120) {
    size -= 10;
    c.font = '800 ' + size + 'px ' + font;
  }
  c.fillStyle = CARD_INK;
  c.fillText(scoreText, 540, 1010);

  const stats = [__t('Hamle {0}', [i18nInt(lr.moves)]), __t('En iyi zincir x{0}', [lr.combo | 0])];
  if (!lr.rec) stats.push(__t('Rekor {0}', [i18nInt(lr.best)]));
  c.font = '600 40px ' + font;
  c.fillStyle = CARD_SOFT;
  c.fillText(stats.join('   ·   '), 540, 1090);

  const name = cardName();
  if (name) {
    c.font = '700 44px ' + font;
    c.fillStyle = CARD_INK;
    c.fillText(name, 540, 1170);
  }
  cardFooter(c, font);
  return cv;
}

// The line under every card: where to play.
function cardFooter(c, font) {
  const host = cardHost();
  if (!host) return;
  c.font = '600 34px ' + font;
  c.fillStyle = CARD_SOFT;
  c.fillText(__t('Sen de oyna: {0}', [host]), 540, 1290);
}

function dataUrlBlob(url) {
  const b64 = url.slice(url.indexOf(',') + 1);
  const bin = atob(b64);
  const bytes = new Uint8Array(bin.length);
  for (let k = 0; k < bin.length; k++) bytes[k] = bin.charCodeAt(k);
  return new Blob([bytes], { type: 'image/png' });
}

// Hands a picture to the host: Android share, the desktop shell's save, the browser's file
// share, else a download. Every outcome is a status, never an exception.
async function shareCanvas(canvas, text, say) {
  const tell = (msg) => callOut(say, msg);
  let url;
  try {
    url = canvas.toDataURL('image/png');
  } catch {
    tell(__t('Skor kartı kaydedilemedi.'));
    return 'fail';
  }
  const b64 = url.slice(url.indexOf(',') + 1);
  mSfx('ui');
  const host = typeof window !== 'undefined' ? window.ZuvraNative : null;
  if (host && typeof host.shareImage === 'function') {
    try {
      host.shareImage(b64, text);
      return 'app';
    } catch { /* the next ways */ }
  }
  if (typeof DESK === 'function' && DESK) {
    try {
      await DESK('save_image', { b64 });
      tell(__t('Skor kartı Resimler › ZUVRA klasörüne kaydedildi.'));
      return 'saved';
    } catch {
      tell(__t('Skor kartı kaydedilemedi.'));
      return 'fail';
    }
  }
  try {
    if (typeof navigator !== 'undefined' && navigator.canShare && navigator.share && typeof File === 'function') {
      const file = new File([dataUrlBlob(url)], 'zuvra-skor.png', { type: 'image/png' });
      if (navigator.canShare({ files: [file] })) {
        try {
          await navigator.share({ files: [file], text });
          return 'shared';
        } catch (e) {
          if (e && e.name === 'AbortError') return 'cancel';
        }
      }
    }
  } catch { /* download below */ }
  try {
    const a = document.createElement('a');
    a.href = url;
    a.download = 'zuvra-skor.png';
    document.body.appendChild(a);
    a.click();
    a.remove();
    tell(__t('Skor kartı indirildi.'));
    return 'download';
  } catch {
    tell(__t('Skor kartı kaydedilemedi.'));
    return 'fail';
  }
}

function shareSay(msg) {
  const el = mText('shareNote', msg);
  if (el) el.hidden = !msg;
}

async function shareScore() {
  if (!lastRound || !matchEnded) return null;
  const lr = lastRound;
  await cardFontsReady();
  let cv;
  try {
    cv = scoreCard(lr);
  } catch {
    shareSay(__t('Skor kartı hazırlanamadı.'));
    return null;
  }
  const text = __t("ZÜVRA'da {0} puan yaptım! Sen de dene: ", [i18nInt(lr.score)]) + WEB_BASE;
  return shareCanvas(cv, text, shareSay);
}
