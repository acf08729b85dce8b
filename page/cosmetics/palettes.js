// The palettes the spheres can wear, the ready-made ball colours and the designer's swatches.
// Names are Turkish source texts, translated where they are shown.

// [id, name, colours, colour names, opened by, theme category, backdrop, motif]. "opened by" is an
// achievement id, "inv" (owning the item "pal:" + id) or null (always open).
const PAL_ROWS = [
  ['vivid', 'Canlı', ['#3D9BF0', '#FF6B5E', '#FFC73A', '#2FCB9A', '#9670F5', '#FF8CC6'], ['Mavi', 'Mercan', 'Limon', 'Mint', 'Mor', 'Pembe'], null],
  ['pastel', 'Pastel', ['#8fb4dc', '#b3a2dc', '#ecd590', '#e8a5bd', '#9ccfb5', '#eeb48f'], ['Mavi', 'Lavanta', 'Sarı', 'Pembe', 'Nane', 'Şeftali'], null],
  ['sunset', 'Gün batımı', ['#2F4BA8', '#FF5F5F', '#FFC24B', '#B8489B', '#8E52C9', '#FFB04F'], ['Lacivert', 'Mercan', 'Altın', 'Erik', 'Mor', 'Kayısı'], 'score1000'],
  ['sea', 'Deniz', ['#2A6FDB', '#FF7B6B', '#F4D35E', '#1FB5A8', '#5E4FC4', '#9AD1F5'], ['Derin mavi', 'Mercan', 'Kum', 'Turkuaz', 'Çivit', 'Köpük'], 'chain5'],
  ['night', 'Gece', ['#3557C9', '#D64577', '#E8C547', '#1F9E89', '#7A4FD1', '#E07B39'], ['Gece mavisi', 'Gül', 'Ay sarısı', 'Zümrüt', 'Menekşe', 'Kehribar'], 'streak3'],
  ['candy', 'Şeker', ['#4DB8F0', '#FF5D8F', '#FDE74C', '#8EDC5A', '#B878F5', '#FF9F1C'], ['Mavi şeker', 'Çilek', 'Limon', 'Elma', 'Üzüm', 'Portakal'], 'streak7'],
  ['icecream', 'Dondurma', ['#7FA7F5', '#F7889E', '#F6E3A1', '#A8D58A', '#9C7AD6', '#D9985A'], ['Yaban mersini', 'Çilek', 'Vanilya', 'Fıstık', 'Böğürtlen', 'Karamel'], 'inv'],
  ['ocean', 'Okyanus', ['#0B5FA5', '#FF6F59', '#FFD56B', '#17C3B2', '#3D3B8E', '#7FD8F0'], ['Lacivert', 'Mercan', 'Kum', 'Lagün', 'Derinlik', 'Dalga'], 'inv'],
  ['citrus', 'Narenciye', ['#2E9E5B', '#FF6F61', '#FFE14D', '#A4DE4E', '#B5305A', '#FF9F1C'], ['Yaprak', 'Greyfurt', 'Limon', 'Misket limonu', 'Kan portakalı', 'Portakal'], 'inv'],
  ['berry', 'Böğürtlen', ['#4C6EF5', '#E63971', '#F5C542', '#7CC46A', '#6B3FA0', '#F0703A'], ['Yaban mersini', 'Ahududu', 'Altın çilek', 'Bektaşi üzümü', 'Böğürtlen', 'Kuşburnu'], 'inv'],
  ['golden', 'Altın saat', ['#5D8FD6', '#E2574C', '#F2C14E', '#8DB04A', '#8E5BB5', '#F08A3E'], ['Gök', 'Kızıl', 'Altın', 'Zeytin', 'Erik', 'Bal'], 'inv'],
  ['streak', 'Şampiyon', ['#3A86FF', '#FF4D6D', '#FFBE0B', '#06D6A0', '#8338EC', '#FB5607'], ['Mavi', 'Kırmızı', 'Sarı', 'Zümrüt', 'Mor', 'Turuncu'], 'inv'],
  ['th_fruit', 'Meyve Bahçesi', ['#4F7FE0', '#E8443A', '#F6CF2F', '#6CC04A', '#8E4FC9', '#FF8A2B'], ['Yaban mersini', 'Elma', 'Limon', 'Kivi', 'Üzüm', 'Portakal'], 'inv', 'Yemek', ['#FFF8EC', '#F3E8D2'], 'fruit'],
  ['th_bakery', 'Pastane', ['#5C86E8', '#E04E6A', '#F5D565', '#8CCB6E', '#B57FE0', '#E39A4B'], ['Yaban mersini', 'Vişne', 'Muz kreması', 'Fıstık', 'Lavanta', 'Karamel'], 'inv', 'Yemek', ['#FFF1F4', '#F6DDE3'], 'sprinkle'],
  ['th_cookie', 'Kurabiye', ['#6A9BE8', '#E0535E', '#F2CF6B', '#7CC9A0', '#9C7BD3', '#C9803F'], ['Buzlu mavi', 'Çilek reçeli', 'Tereyağı', 'Nane', 'Lavanta', 'Zencefil'], 'inv', 'Yemek', ['#F6EBDD', '#E8D5BC'], 'cookie'],
  ['th_spice', 'Baharat Çarşısı', ['#3E5FB0', '#D6402E', '#F2B91E', '#6E9E3A', '#8E2F5A', '#C46A2B'], ['Çivit', 'Pul biber', 'Zerdeçal', 'Kekik', 'Sumak', 'Tarçın'], 'inv', 'Yemek', ['#FBEFDC', '#EED9B8'], 'grain'],
  ['th_jersey', 'Formalar', ['#2F6FDE', '#E23B3B', '#F7D02C', '#24A148', '#7B4FD6', '#F57C20'], ['Mavi', 'Kırmızı', 'Sarı', 'Yeşil', 'Mor', 'Turuncu'], 'inv', 'Spor', ['#F2F5F8', '#E1E7EE'], 'stripe'],
  ['th_stadium', 'Stadyum', ['#3D7BE0', '#D9403A', '#E9D84A', '#F2F2F2', '#7A5BD0', '#E8853A'], ['Futbol', 'Beyzbol', 'Tenis', 'Voleybol', 'Bovling', 'Basketbol'], 'inv', 'Spor', ['#7CC46B', '#4E9E47'], 'sport'],
  ['th_court', 'Basketbol Sahası', ['#2B67D1', '#D93A3A', '#F4C430', '#2FA35B', '#6C46C9', '#EE7F2D'], ['Mavi', 'Kırmızı', 'Sarı', 'Yeşil', 'Mor', 'Turuncu'], 'inv', 'Spor', ['#E9B97A', '#C98E4E'], 'sport'],
  ['th_disco', 'Disko', ['#3D8BFF', '#FF3FA4', '#FFD93D', '#3DE8A0', '#A259FF', '#FF8A3D'], ['Elektrik mavisi', 'Neon pembe', 'Altın', 'Neon yeşil', 'Mor', 'Turuncu'], 'inv', 'Müzik', ['#3A2466', '#160F2E'], 'disco'],
  ['th_vinyl', 'Plak', ['#2F6690', '#D1495B', '#EDAE49', '#66A182', '#6D4C7D', '#C66B3D'], ['Petrol', 'Domates', 'Hardal', 'Adaçayı', 'Patlıcan', 'Tarçın'], 'inv', 'Müzik', ['#EFE6DA', '#DDCFBD'], 'vinyl'],
  ['th_concert', 'Konser', ['#3FA9F5', '#F5455C', '#FFD447', '#69F0AE', '#9D6BFF', '#FF9A3C'], ['Spot mavisi', 'Kırmızı ışık', 'Sahne sarısı', 'Lazer yeşili', 'Mor ışık', 'Turuncu ışık'], 'inv', 'Müzik', ['#2A2F45', '#12141F'], 'note'],
  ['th_jazz', 'Caz Kulübü', ['#3C5A99', '#B23A48', '#E8B84A', '#7A9A4A', '#7B4B94', '#C8733A'], ['Gece mavisi', 'Bordo', 'Pirinç', 'Zeytin', 'Mürdüm', 'Bakır'], 'inv', 'Müzik', ['#5A3B2A', '#2E1E15'], 'note'],
  ['th_autumn', 'Sonbahar', ['#5B8BC9', '#C8452F', '#E9B53B', '#6F8F3A', '#7D4E8A', '#E07B2E'], ['Gökyüzü', 'Kızıl yaprak', 'Altın yaprak', 'Yosun', 'Erik', 'Balkabağı'], 'inv', 'Doğa', ['#F7EBD9', '#EAD3B3'], 'leaf'],
  ['th_winter', 'Kış', ['#5FA8E8', '#D8433D', '#F2D16B', '#2F8F6A', '#8B7BD8', '#E8EEF5'], ['Buz mavisi', 'Atkı', 'Kış güneşi', 'Çam', 'Ayaz', 'Kar'], 'inv', 'Doğa', ['#EEF5FB', '#D9E7F3'], 'snow'],
  ['th_garden', 'Çiçek Bahçesi', ['#5C7CFA', '#F06A86', '#F9D648', '#6CCB7A', '#9B5DE5', '#FF7A45'], ['Çan çiçeği', 'Gül', 'Papatya', 'Yaprak', 'Menekşe', 'Gelincik'], 'inv', 'Doğa', ['#F1F8EC', '#DDEED3'], 'flower'],
  ['th_deep', 'Okyanus Derinliği', ['#3A8DDE', '#FF6B6B', '#FFD166', '#2EC4A0', '#8C6BE0', '#FF9248'], ['Mavi', 'Mercan', 'Sarı balık', 'Deniz yosunu', 'Mürekkep balığı', 'Palyaço balığı'], 'inv', 'Doğa', ['#1E5B8C', '#0B2A47'], 'bubble'],
  ['th_galaxy', 'Galaksi', ['#4D7CFE', '#FF5470', '#FFE066', '#3DDC97', '#B36BFF', '#FF9F45'], ['Nebula', 'Kızıl dev', 'Yıldız', 'Aurora', 'Bulutsu', 'Güneş'], 'inv', 'Uzay', ['#2B2350', '#0C0A1F'], 'planet'],
  ['th_retro', 'Retro Oyun', ['#3B82F6', '#EF4444', '#FACC15', '#22C55E', '#A855F7', '#F97316'], ['Mavi', 'Kırmızı', 'Sarı', 'Yeşil', 'Mor', 'Turuncu'], 'inv', 'Oyun', ['#1F2937', '#0F172A'], 'arcade'],
  ['th_faces', 'Suratlar', ['#4C9BE8', '#F2545B', '#F7B731', '#5BC26A', '#9B6BDF', '#F79A4F'], ['Mavi', 'Kırmızı', 'Sarı', 'Yeşil', 'Mor', 'Turuncu'], 'inv', 'Oyun', ['#FFF7E0', '#F7E7B8'], 'face'],
  ['th_neon', 'Neon Şehir', ['#22D3EE', '#F43F5E', '#FDE047', '#4ADE80', '#C084FC', '#FB923C'], ['Camgöbeği', 'Gül', 'Limon', 'Neon yeşil', 'Elektrik moru', 'Turuncu'], 'inv', 'Özel', ['#1A1033', '#07050F'], 'glow'],
  ['th_fastfood', 'Fast Food', ['#3E8EDE', '#E8443A', '#F6C32F', '#6BAF3C', '#8E55C8', '#F39237'], ['Gazoz', 'Ketçap', 'Hardal', 'Turşu', 'Böğürtlen', 'Patates'], 'inv', 'Yemek', ['#FFF3D6', '#F9DFA2'], 'fastfood'],
  ['th_cats', 'Kediler', ['#5A8FD8', '#E0683A', '#F3D27A', '#6DBE6A', '#A07BD8', '#F28DA8'], ['Rus mavisi', 'Kızıl tekir', 'Krem', 'Yeşil göz', 'Lavanta', 'Pembe burun'], 'inv', 'Hayvanlar', ['#FFF4EA', '#F5E1CF'], 'cat'],
  ['th_dragon', 'Ejderha Krallığı', ['#4FA3E0', '#E53935', '#FFC53D', '#2EAD6B', '#9C4DDB', '#FF7A2E'], ['Buz ejderi', 'Ateş', 'Altın', 'Zümrüt', 'Ametist', 'Kor'], 'inv', 'Fantastik', ['#5A1F1F', '#200A0A'], 'scales'],
  ['th_crystal', 'Kristal', ['#3D6FE0', '#E0245E', '#F4C542', '#21B07A', '#9B59D6', '#6FD3E6'], ['Safir', 'Yakut', 'Sitrin', 'Zümrüt', 'Ametist', 'Akuamarin'], 'inv', 'Özel', ['#EAF3FF', '#CFE0F7'], 'facet'],
  ['th_istanbul', 'İstanbul', ['#1F5FA8', '#D93B48', '#E7B24B', '#2BA39A', '#A0439E', '#EE8A3A'], ['Çini mavisi', 'Lale', 'Simit', 'Boğaz', 'Erguvan', 'Turunç'], 'inv', 'Şehirler', ['#EAF2FA', '#CFE0F0'], 'istanbul'],
  ['th_sakura', 'Kiraz Çiçeği Bahçesi', ['#6A8FE8', '#E0476B', '#F5D04E', '#8DBF5A', '#A585E0', '#F4A7BB'], ['Gök', 'Kiraz', 'Yuzu', 'Matcha', 'Mor salkım', 'Sakura'], 'inv', 'Şehirler', ['#FFF2F5', '#F8DCE4'], 'sakura'],
  ['th_halloween', 'Cadılar Bayramı', ['#5C9CE6', '#D7263D', '#F6C445', '#6BCB3A', '#8F4FD8', '#FF8A1F'], ['Hayalet', 'Vampir', 'Mum', 'İksir', 'Cadı', 'Balkabağı'], 'inv', 'Gizem', ['#3B2547', '#140B1A'], 'pumpkin'],
  ['th_newyear', 'Yılbaşı', ['#4E8FE0', '#D8433D', '#F2C94C', '#2E8B57', '#8A5CD6', '#C9D3DF'], ['Buz mavisi', 'Noel kırmızısı', 'Altın', 'Çam yeşili', 'Mor', 'Gümüş'], 'inv', 'Özel günler', ['#F3F7FB', '#DCE7F2'], 'bauble'],
  ['th_birthday', 'Doğum Günü', ['#4E9BEF', '#F2545B', '#FFC93C', '#5CCB7A', '#9B6BEA', '#FF9352'], ['Mavi', 'Çilek', 'Limon', 'Nane', 'Mor', 'Şeftali'], 'inv', 'Özel günler', ['#FFF6EE', '#FBE2D0'], 'balloon'],
  ['forest', 'Orman', ['#3F7FBF', '#D5493E', '#EBC34A', '#4E9A4C', '#6E4A8E', '#B7773A'], ['Göl', 'Kuşburnu', 'Güneş ışığı', 'Yosun', 'Böğürtlen', 'Meşe'], 'moves100'],
];

function cosPalette(row) {
  const [id, name, colors, names, opened, theme, bg, motif] = row;
  const p = { id, name, colors: colors.slice(), names: names.slice() };
  if (opened === 'inv') p.lock = 'inv';
  else p.unlock = opened;
  if (theme) p.theme = theme;
  if (bg) p.board = { bg: bg.slice() };
  if (motif) p.motif = motif;
  return p;
}

// The literal palettes; the sets append one generated palette per theme after them.
const PALETTES = PAL_ROWS.map(cosPalette);
const PAL_LITERAL = PALETTES.length;

const BALL_N = 6;
const BALL_MAX_PALS = 20;

const BALL_PRESETS = [
  { id: 'classic', cat: 'Temel', name: 'Klasik', colors: ['#2F80ED', '#E5484D', '#F5C02E', '#27AE60', '#9B51E0', '#F2994A'], names: ['Mavi', 'Kırmızı', 'Sarı', 'Yeşil', 'Mor', 'Turuncu'] },
  { id: 'pastel', cat: 'Temel', name: 'Pastel', colors: ['#8CC0EE', '#F4A0A8', '#F6DE8D', '#A8DDB5', '#C7B1EE', '#F7BE8F'], names: ['Mavi', 'Pembe', 'Sarı', 'Nane', 'Lavanta', 'Şeftali'] },
  { id: 'cool', cat: 'Temel', name: 'Soğuk renkler', colors: ['#2F5BD3', '#D4479A', '#CDEBFA', '#17B3A8', '#7C4DDB', '#5FB6F2'], names: ['Lacivert', 'Fuşya', 'Buz', 'Turkuaz', 'Mor', 'Gök mavisi'] },
  { id: 'warm', cat: 'Temel', name: 'Sıcak renkler', colors: ['#9E2A3A', '#E8443A', '#F7CF3B', '#9AA83A', '#8E3B8E', '#F58A2A'], names: ['Bordo', 'Kırmızı', 'Sarı', 'Zeytin', 'Erik', 'Turuncu'] },
  { id: 'neon', cat: 'Canlı', name: 'Neon', colors: ['#00C2FF', '#FF2D6F', '#F7FF3C', '#39FF88', '#B14DFF', '#FF8A00'], names: ['Elektrik mavisi', 'Neon pembe', 'Neon sarı', 'Neon yeşil', 'Neon mor', 'Neon turuncu'] },
  { id: 'natural', cat: 'Sakin', name: 'Doğal tonlar', colors: ['#4F7CAC', '#B5533C', '#D9B45A', '#6B8F47', '#7A5C8E', '#8A6A4A'], names: ['Göl', 'Kiremit', 'Buğday', 'Yosun', 'Erik', 'Toprak'] },
  { id: 'mono', cat: 'Sakin', name: 'Monokrom', colors: ['#FFFFFF', '#000000', '#C6C6C6', '#5E5E5E', '#2E2E2E', '#919191'], names: ['Beyaz', 'Siyah', 'Açık gri', 'Orta gri', 'Antrasit', 'Gümüş gri'] },
  { id: 'premium', cat: 'Özel', name: 'Premium', colors: ['#1F4E9E', '#B3123A', '#D4AF37', '#0E7C5A', '#5B2A86', '#E8E4DA'], names: ['Safir', 'Yakut', 'Altın', 'Zümrüt', 'Ametist', 'İnci'] },
  { id: 'rainbow', cat: 'Özel', name: 'Gökkuşağı', colors: ['#E53935', '#FB8C00', '#FDD835', '#43A047', '#1E88E5', '#8E24AA'], names: ['Kırmızı', 'Turuncu', 'Sarı', 'Yeşil', 'Mavi', 'Mor'] },
  { id: 'candy', cat: 'Özel', name: 'Şeker', colors: ['#4FC3F7', '#FF4F81', '#FFE156', '#7BE495', '#B983FF', '#FF9F43'], names: ['Mavi şeker', 'Çilek', 'Limon', 'Elma', 'Üzüm', 'Portakal'] },
  { id: 'ocean', cat: 'Özel', name: 'Okyanus', colors: ['#0A4D8C', '#FF6F61', '#F2D88F', '#12B3A8', '#5A4FCF', '#8FD8F2'], names: ['Derin mavi', 'Mercan', 'Kum', 'Lagün', 'Mürekkep', 'Dalga'] },
  { id: 'galaxy', cat: 'Özel', name: 'Galaksi', colors: ['#3F51F5', '#FF4F8B', '#FFE27A', '#2EE6C5', '#9D4EDD', '#F5F3FF'], names: ['Çivit', 'Nebula', 'Yıldız', 'Aurora', 'Bulutsu', 'Beyaz cüce'] },
  { id: 'sunset', cat: 'Özel', name: 'Gün batımı', colors: ['#3C4A9E', '#F25F5C', '#FFC15E', '#C44D8A', '#8E4FB8', '#F7925C'], names: ['Alacakaranlık', 'Mercan', 'Altın', 'Gül', 'Mor', 'Kayısı'] },
  { id: 'forest', cat: 'Özel', name: 'Orman', colors: ['#2E6F9E', '#C0392B', '#E9C46A', '#2D6A4F', '#6D597A', '#A8673A'], names: ['Dere', 'Kuşburnu', 'Güneş', 'Çam', 'Böğürtlen', 'Meşe'] },
  { id: 'iceland', cat: 'Özel', name: 'Buz krallığı', colors: ['#1F6FEB', '#E86AA0', '#F5F9FF', '#4FD1C5', '#7B6CF6', '#9CC9F5'], names: ['Buzul', 'Aurora pembesi', 'Kar', 'Aurora yeşili', 'Kutup gecesi', 'Buz'] },
  { id: 'lava', cat: 'Özel', name: 'Lav', colors: ['#3B3440', '#E8361E', '#FFC23D', '#C9D84A', '#7A2C80', '#FF7B1C'], names: ['Bazalt', 'Magma', 'Kor', 'Kükürt', 'Obsidyen', 'Lav'] },
  { id: 'arcade', cat: 'Canlı', name: 'Retro arcade', colors: ['#00B7FF', '#FF0054', '#FFE600', '#00E676', '#9D00FF', '#FF7A00'], names: ['Mavi', 'Kırmızı', 'Sarı', 'Yeşil', 'Mor', 'Turuncu'] },
  { id: 'softmin', cat: 'Sakin', name: 'Minimal pastel', colors: ['#98C6DA', '#E6A3B4', '#EDE4A0', '#B8D8BA', '#C5B4D9', '#E9BC8E'], names: ['Sis mavisi', 'Gül kurusu', 'Krem', 'Adaçayı', 'Leylak', 'Kum'] },
  { id: 'cvd', cat: 'Erişilebilir', name: 'Renk körü dostu', colors: ['#0072B2', '#D55E00', '#F0E442', '#009E73', '#CC79A7', '#56B4E9'], names: ['Mavi', 'Kızıl', 'Sarı', 'Yeşil', 'Pembe', 'Gök mavisi'] },
];

const BALL_SWATCHES = [
  '#E5484D', '#FF7A7A', '#B3123A', '#FB8C00', '#FFB24D', '#F5C02E', '#FFE680', '#8BC34A', '#27AE60',
  '#0E7C5A', '#14B8B8', '#7FE0E8', '#2F80ED', '#9CC3F0', '#2A4AA8', '#9B51E0', '#C9B6F2', '#FF5FA2',
  '#F7B5CD', '#8D5A3B', '#C9A66B', '#F1E8CF', '#FAFAFA', '#A4A4A4', '#5A5A5A', '#1E1E1E',
];

// The palette with this id, or null (the first of that id). Literal palettes are few; the
// generated ones are appended later by the sets, one at a time between lookups, so the index
// takes in only what was appended since the last lookup.
const PAL_INDEX = new Map();
let PAL_INDEXED = 0;
function palById(id) {
  if (typeof id !== 'string') return null;
  if (PAL_INDEXED > PALETTES.length) {
    PAL_INDEX.clear();
    PAL_INDEXED = 0;
  }
  for (; PAL_INDEXED < PALETTES.length; PAL_INDEXED++) {
    const p = PALETTES[PAL_INDEXED];
    if (p && typeof p.id === 'string' && !PAL_INDEX.has(p.id)) PAL_INDEX.set(p.id, p);
  }
  return PAL_INDEX.get(id) || null;
}

// What progression asks of the palettes' table.
if (typeof progLooksAdd === 'function') progLooksAdd({ palettes: () => PALETTES, palette: palById });
