// The achievement tables: categories, the 39 goals with the statistic each one measures, the
// metadata of every cosmetic look (the sets add theirs to the same table) and the badge drawings.
// Names and descriptions are Turkish source texts, translated where they are shown. No document.

const ACH_CATS = ['score', 'match', 'stone', 'play', 'puzzle', 'trophy'];
const ACH_CAT_NAME = {
  score: 'Skor', match: 'Eşleşme ve kombo', stone: 'Taş engeller', play: 'Oynama ve devamlılık', puzzle: 'Bulmaca', trophy: 'Kupa',
};
const CAT_COLOR = { score: '#FFC73A', match: '#FF6B5E', stone: '#9C9A94', play: '#3D9BF0', puzzle: '#2FCB9A', trophy: '#E3A72F' };
// Inner markup of 24-unit icons drawn in currentColor (filled).
const CAT_ICON = {
  score: '<path d="M12 3.2l2.7 5.5 6 .9-4.35 4.2 1 6L12 17l-5.35 2.8 1-6L3.3 9.6l6-.9z"/>',
  match: '<circle cx="5.5" cy="12" r="3"/><circle cx="12" cy="12" r="3"/><circle cx="18.5" cy="12" r="3"/>',
  stone: '<path d="M12 2.8l8 4.6v9.2l-8 4.6-8-4.6V7.4z"/>',
  play: '<path d="M12 3a9 9 0 1 0 0 18 9 9 0 0 0 0-18zm1.1 4.2v4.4l3.2 2.2-1.2 1.7-4.2-2.9V7.2z"/>',
  puzzle: '<path d="M4.5 8.5h3.8a2.3 2.3 0 1 1 4.4 0h3.8v3.8a2.3 2.3 0 1 1 0 4.4v3.8h-12z"/>',
  trophy: '<path d="M7 3.5h10v1.8h3a3.2 3.2 0 0 1-3.4 4.6A5 5 0 0 1 13 13.3V16h3.2v3.5H7.8V16H11v-2.7a5 5 0 0 1-3.6-3.4A3.2 3.2 0 0 1 4 5.3h3zm-1.2 3.6a1.4 1.4 0 0 0 1.3 1.2V7.1zm12.4 0h-1.3v1.2a1.4 1.4 0 0 0 1.3-1.2z"/>',
};

// [id, category, name, description, statistic, target, reward look or null]
const ACH_ROWS = [
  ['firstmatch', 'score', 'İlk Adım', 'İlk maçını tamamla', 'matches', 1, 'badge_star'],
  ['score1000', 'score', 'İyi Başlangıç', 'Tek maçta 1.000 puana ulaş', 'bestScore', 1000, 'pal:sunset'],
  ['score3000', 'score', 'Üç Bin', 'Tek maçta 3.000 puana ulaş', 'bestScore', 3000, null],
  ['score5000', 'score', 'Yüksek Skor', 'Tek maçta 5.000 puana ulaş', 'bestScore', 5000, 'ball_glass'],
  ['score10000', 'score', 'Rekor Kırıcı', 'Tek maçta 10.000 puana ulaş', 'bestScore', 10000, 'ring_double'],
  ['score25000', 'score', 'Usta Oyuncu', 'Tek maçta 25.000 puana ulaş', 'bestScore', 25000, 'badge_crown'],
  ['first', 'match', 'İlk Eşleşme', 'İlk eşleşmeni yap', 'clears', 1, null],
  ['clears100', 'match', 'Patlatıcı', 'Toplam 100 eşleşme yap', 'clears', 100, null],
  ['clears1000', 'match', 'Patlama Ustası', 'Toplam 1.000 eşleşme yap', 'clears', 1000, 'pop_rings'],
  ['big4', 'match', 'Dörtlü', 'Tek hamlede 4 küre temizle', 'bestBig', 4, null],
  ['big5', 'match', 'Renk Patlaması', 'Tek hamlede en az 5 küre temizle', 'bestBig', 5, null],
  ['big6', 'match', 'Dev Patlama', 'Tek hamlede en az 6 küre temizle', 'bestBig', 6, null],
  ['big10', 'match', 'Büyük Temizlik', 'Tek hamlede en az 10 küre temizle', 'bestBig', 10, 'pop_confetti'],
  ['chain3', 'match', 'Zincir', 'Art arda 3 eşleşme yap (x3)', 'bestCombo', 3, null],
  ['chain5', 'match', 'Kombo Ustası', 'En yüksek kombo seviyesine ulaş (x5)', 'bestCombo', 5, 'pal:sea'],
  ['multi2', 'match', 'Zincirleme', 'Bir döndürmeyle aynı anda 2 grup patlat', 'bestMulti', 2, 'ring_dash'],
  ['rot25', 'match', 'Döndürme Ustası', 'Döndürerek toplam 25 kez patlat', 'rotClears', 25, null],
  ['stone1', 'stone', 'Taş Kırıcı', 'İlk taş engelini kır', 'stones', 1, null],
  ['stones10', 'stone', 'Taş Kıran', 'Tek maçta 10 taş kır', 'roundStones', 10, null],
  ['stones100', 'stone', 'Engelleri Temizle', 'Toplam 100 taş kır', 'stones', 100, 'badge_shield'],
  ['stones500', 'stone', 'Taş Avcısı', 'Toplam 500 taş kır', 'stones', 500, 'ball_matte'],
  ['rounds10', 'play', 'Düzenli Oyuncu', '10 maç tamamla', 'matches', 10, null],
  ['rounds100', 'play', 'Deneyimli', '100 maç tamamla', 'matches', 100, 'badge_flame'],
  ['rounds500', 'play', 'Azimli', '500 maç tamamla', 'matches', 500, 'badge_gem'],
  ['time60', 'play', 'Uzun Soluklu', 'Toplam 60 dakika aktif oyna', 'minutes', 60, null],
  ['moves50', 'play', 'Dayanıklı', 'Tek maçta 50 hamle yap', 'longest', 50, null],
  ['moves100', 'play', 'Maratoncu', 'Tek maçta 100 hamle yap', 'longest', 100, 'pal:forest'],
  ['daily10', 'play', 'Günün Oyuncusu', 'Günün turunu 10 kez oyna', 'dailyRuns', 10, null],
  ['streak3', 'play', 'Üç Gün', '3 gün üst üste bütün günlük görevleri bitir', 'streak', 3, 'pal:night'],
  ['streak7', 'play', 'Bir Hafta', '7 gün üst üste bütün günlük görevleri bitir', 'streak', 7, 'pal:candy'],
  ['puz1', 'puzzle', 'İlk Bulmaca', 'Bir bulmaca bölümünü çöz', 'puzDone', 1, null],
  ['puz10', 'puzzle', 'Bulmacacı', '10 bulmaca bölümü çöz', 'puzDone', 10, null],
  ['puz30', 'puzzle', 'Bulmaca Ustası', '30 bulmaca bölümünün hepsini çöz', 'puzDone', 30, 'badge_puzzle'],
  ['puz60', 'puzzle', 'Uzman Bulmacacı', '60 bulmaca bölümünün hepsini çöz', 'puzDone', 60, null],
  ['puzmake', 'puzzle', 'Bulmaca Tasarımcısı', 'Bir bulmaca yap, çöz ve paylaş', 'puzMade', 1, null],
  ['puzday7', 'puzzle', 'Bulmaca Haftası', 'Günün bulmacasını 7 gün üst üste çöz', 'puzStreak', 7, null],
  ['tro100', 'trophy', 'İlk Kupalar', 'Toplam 100 kupaya ulaş', 'trophies', 100, null],
  ['tro500', 'trophy', 'Yükseliş', 'Toplam 500 kupaya ulaş', 'trophies', 500, null],
  ['tro1000', 'trophy', 'Kupa Ustası', 'Toplam 1.000 kupaya ulaş', 'trophies', 1000, 'badge_trophy'],
];

const ACH_DEFS = Object.freeze(ACH_ROWS.map(([id, cat, name, desc, stat, target, reward]) => Object.freeze({ id, cat, name, desc, stat, target, reward })));
const ACH = ACH_DEFS;
const ACH_BY_ID = Object.freeze(Object.fromEntries(ACH_DEFS.map((a) => [a.id, a])));

const ACH_BADGE_DESC = 'Adının yanında rozet';

// Metadata of the looks: the achievement cosmetics, the win streak's effect, then the box and
// badge looks of the economy's own table. The sets add their parts here at start-up.
const ACH_REWARDS = Object.assign({
  ball_glass: { kind: 'ball', name: 'Cam küreler', desc: 'Parlak, şeffaf küre görünümü' },
  ball_matte: { kind: 'ball', name: 'Mat küreler', desc: 'Sade, düz renkli küreler' },
  ring_double: { kind: 'ring', name: 'Çift halkalar', desc: 'İnce çift çizgili halka teması' },
  ring_dash: { kind: 'ring', name: 'Kesik halkalar', desc: 'Kesik çizgili halka teması' },
  pop_rings: { kind: 'pop', name: 'Halka dalgası', desc: 'Patlamada küçük halkalar' },
  pop_confetti: { kind: 'pop', name: 'Konfeti', desc: 'Patlamada renkli konfeti' },
  badge_star: { kind: 'badge', name: 'Yıldız rozeti', desc: ACH_BADGE_DESC },
  badge_shield: { kind: 'badge', name: 'Kalkan rozeti', desc: ACH_BADGE_DESC },
  badge_flame: { kind: 'badge', name: 'Alev rozeti', desc: ACH_BADGE_DESC },
  badge_gem: { kind: 'badge', name: 'Elmas rozeti', desc: ACH_BADGE_DESC },
  badge_crown: { kind: 'badge', name: 'Taç rozeti', desc: ACH_BADGE_DESC },
  badge_puzzle: { kind: 'badge', name: 'Bulmaca rozeti', desc: ACH_BADGE_DESC },
  badge_trophy: { kind: 'badge', name: 'Kupa rozeti', desc: ACH_BADGE_DESC },
  pop_flame: { kind: 'pop', name: 'Seri ateşi', desc: 'Patlamada alev kıvılcımları' },
}, ECON_META);

// Tables of looks other subsystems added as Maps, read after this one in the order they came.
const ACH_MORE_LOOKS = [];

function achMoreLook(id) {
  for (const more of ACH_MORE_LOOKS) if (more.has(id)) return more.get(id);
  return null;
}

// Another subsystem's looks join the table: [id, {kind, name, desc}] pairs; ids it names stay.
// A Map is kept as it is rather than copied: the sets' 2,400 parts cost start-up too much as
// properties of one object.
function achAddLooks(pairs) {
  if (pairs instanceof Map) {
    ACH_MORE_LOOKS.push(pairs);
    return;
  }
  for (const [id, m] of pairs) {
    if (!Object.prototype.hasOwnProperty.call(ACH_REWARDS, id) && !achMoreLook(id)) ACH_REWARDS[id] = m;
  }
}

// A look's metadata {kind, name, desc}: this table first, then the added ones, then the road's
// rewards.
function cosMeta(id) {
  const s = String(id);
  if (Object.prototype.hasOwnProperty.call(ACH_REWARDS, s)) return ACH_REWARDS[s];
  const more = achMoreLook(s);
  if (more) return more;
  const r = REWARDS_FIXED.find((x) => x.id === s);
  return r ? { kind: r.kind, name: r.name, desc: r.desc } : null;
}

// The achievement whose reward a look is, or null.
function achOfReward(id) {
  return ACH_DEFS.find((a) => a.reward === id) || null;
}

// Badge drawings, 24 units square.
const BADGES = {
  badge_star: '<path fill="#FFC73A" d="M12 2.6l2.9 5.9 6.5.9-4.7 4.6 1.1 6.5L12 17.4l-5.8 3.1 1.1-6.5-4.7-4.6 6.5-.9z"/><path fill="#fff" opacity=".35" d="M12 5.6l1.7 3.5-3.4.5z"/>',
  badge_shield: '<path fill="#3D9BF0" d="M12 2.5l8 3.1v5.9c0 4.8-3.3 8.6-8 10.1-4.7-1.5-8-5.3-8-10.1V5.6z"/><path fill="none" stroke="#fff" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round" d="M8.4 12.2l2.5 2.5 4.8-5"/>',
  badge_flame: '<path fill="#FF7A45" d="M12.6 2.4c.7 3.4 5.9 5.5 5.9 11a6.5 6.5 0 0 1-13 0c0-3 1.6-5 2.9-6.2.2 2 1.1 3.1 2.2 3.6-.5-3.7.9-6.1 2-8.4z"/><path fill="#FFC73A" d="M12.3 12.2c.3 1.6 2.6 2.4 2.6 4.6a2.9 2.9 0 0 1-5.8 0c0-1.4.8-2.4 1.5-3 .1.8.5 1.3 1 1.5-.2-1.4.2-2.3.7-3.1z"/>',
  badge_gem: '<path fill="#2FCB9A" d="M6.8 3.8h10.4L21.5 9 12 20.8 2.5 9z"/><path fill="none" stroke="#fff" stroke-width="1.1" stroke-linejoin="round" d="M2.5 9h19M8.9 3.8 12 9l3.1-5.2M7.6 9 12 20.8 16.4 9"/>',
  badge_crown: '<path fill="#E3A72F" d="M3 7.6l4.6 4.2L12 5l4.4 6.8L21 7.6l-1.9 10.2H4.9z"/><rect x="4.9" y="18.6" width="14.2" height="2.4" rx="1.2" fill="#E3A72F"/><circle cx="12" cy="13.6" r="1.6" fill="#fff" opacity=".8"/>',
  badge_trophy: '<path fill="#E3A72F" d="M7 3h10v2h3a3.4 3.4 0 0 1-3.6 4.9A5.2 5.2 0 0 1 13 13.4V16h3v3.6H8V16h3v-2.6a5.2 5.2 0 0 1-3.4-3.5A3.4 3.4 0 0 1 4 5h3zm-1.3 3.6a1.5 1.5 0 0 0 1.3 1.3V6.6zm12.6 0H17v1.3a1.5 1.5 0 0 0 1.3-1.3z"/><rect x="6.5" y="19.6" width="11" height="1.8" rx=".9" fill="#E3A72F"/>',
  badge_puzzle: '<path fill="#2FCB9A" d="M4 8.4h4.1a2.5 2.5 0 1 1 4.8 0H17v4.1a2.5 2.5 0 1 1 0 4.8V21H4z"/>',
  badge_heart: '<path fill="#FF6B5E" d="M12 20.6S3.2 15.2 3.2 9.1A4.5 4.5 0 0 1 12 7.2a4.5 4.5 0 0 1 8.8 1.9c0 6.1-8.8 11.5-8.8 11.5z"/>',
  badge_bolt: '<path fill="#FFC73A" d="M13.8 2.2 4.6 13.6h6.2l-1.6 8.2 9.2-11.4h-6.2z"/>',
  badge_leaf: '<path fill="#2FCB9A" d="M4.2 19.8C4.2 9.9 9.9 4.2 19.8 4.2c0 9.9-5.7 15.6-15.6 15.6z"/><path fill="none" stroke="#fff" stroke-width="1.3" stroke-linecap="round" d="M5.5 18.5 15 9"/>',
  badge_moon: '<path fill="#9670F5" d="M15.6 3.2a9 9 0 1 0 5.2 15.3A7.4 7.4 0 0 1 15.6 3.2z"/>',
  badge_sun: '<circle cx="12" cy="12" r="4.6" fill="#FF9F2E"/><path fill="none" stroke="#FF9F2E" stroke-width="2" stroke-linecap="round" d="M12 2.5v2.6M12 18.9v2.6M2.5 12h2.6M18.9 12h2.6M5.3 5.3l1.8 1.8M16.9 16.9l1.8 1.8M5.3 18.7l1.8-1.8M16.9 7.1l1.8-1.8"/>',
  badge_rocket: '<path fill="#FF6B5E" d="M8.6 16.2c-1.5.6-2.6 2.4-2.8 5 2.6-.2 4.4-1.3 5-2.8z"/><path fill="#3D9BF0" d="M20.6 3.4c-4.6-.2-8.6 2-11 6.2l-3.3.6-2 2.6 3.6.8 3.5 3.5.8 3.6 2.6-2 .6-3.3c4.2-2.4 6.4-6.4 6.2-11z"/><circle cx="15.4" cy="8.6" r="1.8" fill="#fff"/>',
};

// A badge in its icon element, or nothing for an id without a drawing.
function badgeHTML(id) {
  const s = String(id == null ? '' : id);
  const key = Object.prototype.hasOwnProperty.call(BADGES, s) ? s : Object.prototype.hasOwnProperty.call(BADGES, 'badge_' + s) ? 'badge_' + s : '';
  if (!key) return '';
  return `<span class="bdg" data-badge="${key}"><svg viewBox="0 0 24 24" fill="none" stroke="none" aria-hidden="true">${BADGES[key]}</svg></span>`;
}

// The kinds the shop's inventory lists, with their headings.
const COS_KINDS = [
  ['ball', 'Top görünümleri'], ['ring', 'Halka temaları'], ['pop', 'Patlama efektleri'],
  ['aura', 'Özel animasyonlar'], ['pal', 'Paletler'], ['badge', 'Rozetler'],
];
