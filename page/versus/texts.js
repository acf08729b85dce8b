// Versus wording and arithmetic the screens share: room codes, error texts, the lead, the clock
// and the result's facts. No DOM here.

const VS_KIND_NAME = { quick: 'Hızlı Maç', ranked: 'Dereceli Maç', friend: 'Dostluk Maçı' };

const VS_ERR = [
  ['room_not_found', 'Bu kodla bir oda bulunamadı. Kodu kontrol et.'],
  ['room_full', 'Bu oda dolu: iki oyuncu zaten içeride.'],
  ['room_closed', 'Bu oda kapandı. Arkadaşından yeni bir kod iste.'],
  ['not_authenticated', 'Oturumun kapanmış. Tekrar giriş yap.'],
  ['signed_out', 'VS maçları için giriş yapman gerekir.'],
  ['rate_limited', 'Çok sık denedin. Biraz bekleyip tekrar dene.'],
  ['not_in_room', 'Bu odada değilsin.'],
];

// A typed code: letters and digits only, upper-cased the same in every locale (a Turkish "i" is
// still an "I").
function vsCode(text) {
  return String(text === undefined || text === null ? '' : text).toUpperCase().replace(/[^A-Z0-9]/g, '');
}

function vsErr(e) {
  const m = e && e.message !== undefined ? String(e.message) : String(e || '');
  for (const [code, text] of VS_ERR) if (m.indexOf(code) >= 0) return __t(text);
  if ((e && e.status === 404) || /does not exist|Could not find the function|PGRST202/i.test(m)) {
    return __t('VS sunucusu henüz kurulmadı. Lütfen daha sonra tekrar dene.');
  }
  return __t('Bağlantı kurulamadı. İnternet bağlantını kontrol et.');
}

// A back-end number (a number or its text); 0 for anything else.
function vsInt(v) {
  const n = typeof cloudNum === 'function' ? cloudNum(v) : Number(v);
  return Number.isFinite(n) ? n : 0;
}

// Milliseconds as minutes:seconds, counting a started second as whole.
function vsMmss(ms) {
  const s = Math.max(0, Math.ceil((Number(ms) || 0) / 1000));
  return Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
}

// The lead line for own score a against the opponent's b: {text, cls}.
function vsLead(a, b) {
  const d = vsInt(a) - vsInt(b);
  if (d > 0) return { text: __t('Öndesin +{0}', [i18nInt(d)]), cls: 'up' };
  if (d < 0) return { text: __t('Gerideysin {0}', [i18nInt(d)]), cls: 'down' };
  return { text: __t('Berabere'), cls: '' };
}

// The own share of the bar in percent, one decimal.
function vsShare(a, b) {
  const x = Math.max(0, vsInt(a));
  const y = Math.max(0, vsInt(b));
  return Math.round((1000 * (x + 1)) / (x + y + 2)) / 10;
}

// Seconds played: from the start to `at`, inside the match's window and its duration.
function vsPlayedSec(room, at) {
  const dur = room ? vsInt(room.duration) || 180 : 180;
  if (!room) return dur;
  const start = vsInt(room.start_ms);
  const end = vsInt(room.end_ms) || start + dur * 1000;
  const t = Math.min(end, Math.max(start, vsInt(at)));
  return Math.max(0, Math.min(dur, Math.round((t - start) / 1000)));
}

// The side seen from this player: {me, opp} of "host"/"guest".
function vsSides(room) {
  const me = room && room.me === 'guest' ? 'guest' : 'host';
  return { me, opp: me === 'host' ? 'guest' : 'host' };
}

// Which side won by the scores, as numbers.
function vsWinner(hostScore, guestScore) {
  const h = vsInt(hostScore);
  const g = vsInt(guestScore);
  return h > g ? 'host' : g > h ? 'guest' : 'draw';
}

// The result screen's words for a result record r seen from side `me`; oppName already plain text.
function vsResultWords(r, me, oppName) {
  const opp = me === 'host' ? 'guest' : 'host';
  const winner = r.winner === 'host' || r.winner === 'guest' || r.winner === 'draw' ? r.winner : vsWinner(r.host_score, r.guest_score);
  const title = __t(winner === 'draw' ? 'Berabere' : winner === me ? 'Kazandın' : 'Kaybettin');
  const cls = winner === 'draw' ? '' : winner === me ? 'win' : 'lose';
  let why;
  if (r[me + '_left'] === true) why = __t('Maçtan ayrıldın.');
  else if (r[opp + '_left'] === true) why = __t('{0} maçtan ayrıldı.', [oppName]);
  else if (r[opp + '_valid'] === false) why = __t('{0} geçersiz hamle gönderdi.', [oppName]);
  else if (winner === 'draw') why = __t('İkiniz de aynı puanı aldınız.');
  else if (winner === me) why = __t('Tebrikler, rakibinden daha yüksek puan yaptın.');
  else why = __t('Bu sefer rakibin önde bitirdi.');
  return { winner, title, cls, why };
}
