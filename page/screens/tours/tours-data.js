// The guided tours: the menu tour and one tour per screen. A step is {t: target, title, text,
// and a text `pc` in its place on a computer};
// a target is a selector, or a list of selectors tried in order, looked up inside the screen.
const TOUR = [
  // With a keyboard at hand (a pointer device), the first step also names the keys of a round.
  { t: '#play', title: 'Oyna', text: 'Seçili modu başlatır. Yarım kalan turun varsa buradan devam edersin.',
    pc: 'Seçili modu başlatır (klavyede Enter). Oyunda ↑ ↓ halka seçer, ← → çevirir, Enter ya da Boşluk küreyi halkanın en üstteki yuvasına koyar.' },
  { t: '#modeBtn', title: 'Mod değiştir', text: 'Normal oyun, günün turu, VS düello ya da günün bulmacası arasından seç.' },
  { t: '#starBtn', title: 'Altın ve mağaza', text: 'Altınla kutu alıp yeni görünümler açarsın. Altını maçlardan, görevlerden ve ödüllerden kazanırsın.' },
  { t: '#drawerBtn', title: 'Menü', text: 'Sıralama, arkadaşlar, mesajlar, paylaş, geri bildirim ve ayarlar burada.' },
  { t: '#hsTro', title: 'Kupa ve seri', text: 'Sıradaki ödüle kalan kupa ve günlük giriş serin.' },
  { t: '.dock', title: 'Alt çubuk', text: 'Mağaza, Kupa ve Sıralama, Ana Menü, Görevler ve Profil her ekranda başparmağının altında.' },
];

// Screens whose markup other subsystems fill: their ids first, then the body's n-th block.
const tourNth = (id, n) => [id, `.scr-b > :nth-child(${n})`];

const SCREEN_TOURS = {
  settingsPanel: [
    { t: '#setNav', title: 'Bölümler', text: 'Ayarlar bölümlere ayrıldı. Üstteki çubuktan istediğin bölüme atlayabilirsin.' },
    { t: '#shareBtn', title: 'Oyunu paylaş', text: 'Oyunun bağlantılarını ve QR kodlarını buradan arkadaşlarınla paylaş.' },
    { t: '#uiSetBtn', title: 'Arayüz teması', text: 'Menülerin ve ekranların renklerini değiştiren temayı buradan seçersin.' },
    { t: '[data-kind="bg"]', title: 'Oyun alanı', text: 'Oyun alanının arka planını açtığın parçalar arasından seç.' },
    { t: '#ballBtn', title: 'Top renkleri', text: 'Kürelerin altı rengini kendin seç ya da hazır paletlerden birini kullan.' },
    { t: '[data-kind="pop"]', title: 'Görünüm ve efektler', text: 'Küre, halka ve patlama görünümlerini bu satırlardan değiştirirsin.' },
    { t: '#marksTog', title: 'Erişilebilirlik', text: 'Top işaretleri her renge küçük bir şekil ekler; renkleri ayırt etmek kolaylaşır.' },
    { t: '#updCheck', title: 'Güncellemeler', text: 'Yeni bir sürüm olup olmadığını buradan kontrol edebilirsin.' },
    { t: '#acct', title: 'Hesap', text: 'Giriş yaparsan ilerlemen buluta kaydedilir ve başka cihazda da seninle olur.' },
    { t: '#tourBtn', title: 'Tanıtımlar', text: 'Bu tanıtımları yeniden görmek istersen buraya dokun.' },
  ],
  shopPanel: [
    { t: tourNth('#shopGold', 1), title: 'Altın ve kutular', text: 'Altının burada görünür. Altını maçlardan, görevlerden ve ödüllerden kazanırsın.' },
    { t: tourNth('#shopMine', 2), title: 'Kutularım', text: 'Açılmamış kutuların burada bekler. Birine dokun ve içinden çıkanı gör.' },
    { t: tourNth('#shopBoxes', 3), title: 'Kutular', text: 'Altınla yeni kutu al. Her kutudan yeni görünümler çıkabilir.' },
    { t: tourNth('#shopColl', 4), title: 'Koleksiyon', text: 'Açtığın bütün görünümleri ve setleri koleksiyonda bulursun.' },
  ],
  boxDetail: [
    { t: tourNth('#bdBox', 1), title: 'Kutu', text: 'Seçtiğin kutu ve fiyatı burada. Açmak için düğmeye dokun.' },
    { t: tourNth('#bdOdds', 2), title: 'İhtimaller', text: 'Her nadirlikten parça çıkma ihtimali burada yazar.' },
    { t: tourNth('#bdItems', 3), title: 'İçerik', text: 'Bu kutudan çıkabilecek parçalar. Sahip olduklarının yanında işaret görürsün.' },
  ],
  collPanel: [
    { t: tourNth('#collTabs', 1), title: 'Setler, parçalar, arayüz', text: 'Koleksiyonunu setlere, tek tek parçalara ya da arayüz temalarına göre gez.' },
    { t: tourNth('#collCats', 2), title: 'Kategoriler', text: 'Kategoriye göre süz; aradığını daha çabuk bulursun.' },
    { t: tourNth('#collList', 3), title: 'Setler', text: 'Her set sekiz parçadan oluşur. Bir sete dokun, önizle ve giy.' },
    { t: tourNth('#collProg', 4), title: 'İlerleme', text: 'Kaç parça açtığını ve ne kadar kaldığını buradan izlersin.' },
  ],
  achPanel: [
    { t: tourNth('#achHead', 1), title: 'Başarımlar', text: 'Başarımlar oynadıkça açılır ve ödül verir.' },
    { t: tourNth('#achList', 2), title: 'Liste', text: 'Her başarımın hedefi ve ilerlemen burada. Tamamlananların ödülünü almayı unutma.' },
  ],
  roadPanel: [
    { t: tourNth('#roadHead', 1), title: 'Kupaların', text: 'Normal turlarda kazandığın kupalar burada toplanır.' },
    { t: tourNth('#roadList', 2), title: 'Kupa Yolu', text: 'Kupa topladıkça yol boyunca ödüller açılır. Sıradaki ödüle ne kadar kaldığını görürsün.' },
  ],
  rewardPanel: [
    { t: tourNth('#rewardDays', 1), title: '7 günlük takvim', text: 'Her gün girdiğinde takvimde bir gün ilerlersin. Yedinci gün en büyük ödül seni bekler.' },
    { t: tourNth('#rewardClaim', 2), title: 'Ödülü al', text: 'Bugünün ödülü hazırsa buradan al.' },
  ],
  dayPanel: [
    { t: tourNth('#dayList', 1), title: 'Günlük görevler', text: 'Her gün yeni görevler gelir. Birini tamamlayınca ödülünü al.' },
    { t: tourNth('#dayRound', 2), title: 'Günün turu', text: 'Günün turunda herkes aynı tahtayla başlar. En iyi skorunu buradan dene.' },
  ],
  statsPanel: [
    { t: tourNth('#statsGrid', 1), title: 'İstatistikler', text: 'Oynadığın turlar, en iyi skorların ve toplam patlatmaların burada.' },
  ],
  profilePage: [
    { t: tourNth('#ppHead', 1), title: 'Profilin', text: 'Adın, avatarın ve rozetin burada. Dokunarak değiştirebilirsin.' },
    { t: tourNth('#ppRoad', 2), title: 'Kupa Yolu', text: 'Kupa Yolu\'ndaki yerin ve sıradaki ödül.' },
    { t: tourNth('#ppStats', 3), title: 'Genel', text: 'Genel istatistiklerin: oynadığın turlar, rekorun ve daha fazlası.' },
    { t: tourNth('#ppRecent', 4), title: 'Son maçlar', text: 'Son oynadığın maçların skorları burada listelenir.' },
  ],
  lbPanel: [
    { t: tourNth('#lbTabs', 1), title: 'Sıralama türleri', text: 'Haftalık, günlük ya da kupa sıralaması arasında geçiş yap.' },
    { t: tourNth('#lbList', 2), title: 'Sıralama', text: 'En iyi oyuncular ve senin yerin. Bir oyuncuya dokunup kartını görebilirsin.' },
  ],
  // Only the block of the current sign-in state is rendered, so one step shows.
  frPanel: [
    { t: ['#frIn', '#frSigned'], title: 'Arkadaşlar', text: 'Arkadaş kodunla arkadaş ekle, isteklerini yönet ve arkadaşlarının skorlarını gör.' },
    { t: ['#frOut', '#frAnon'], title: 'Arkadaşlar', text: 'Arkadaş eklemek için önce giriş yap. İlerlemen de buluta kaydedilir.' },
  ],
  streakPanel: [
    { t: tourNth('#streakList', 1), title: 'Seri ödülleri', text: 'Art arda kazandıkça serin büyür ve ödüller açılır.' },
  ],
  uiPanel: [
    { t: tourNth('#uiList', 1), title: 'Arayüz temaları', text: 'Bir temaya dokun; menülerin ve ekranların nasıl görüneceğini hemen gör.' },
    { t: tourNth('#uiApply', 2), title: 'Uygula', text: 'Beğendiğin temayı uygula. Kilitli temaları altınla açabilirsin.' },
    { t: tourNth('#uiLooks', 3), title: 'Oyun içi görünümler', text: 'Top, halka ve arka plan görünümleri koleksiyonda.' },
  ],
  ballPanel: [
    { t: tourNth('#ballPrev', 1), title: 'Önizleme', text: 'Seçtiğin renklerin küçük tahtada nasıl durduğunu burada görürsün.' },
    { t: tourNth('#ballSlots', 2), title: 'Toplar', text: 'Değiştirmek istediğin topa dokun.' },
    { t: tourNth('#ballPick', 3), title: 'Renk seç', text: 'Yeni rengi listeden seç ya da kodunu yaz.' },
    { t: tourNth('#ballPresets', 4), title: 'Hazır paletler', text: 'Hazır renk setlerinden birini tek dokunuşla yükle.' },
    { t: tourNth('#ballMine', 5), title: 'Kişisel paletler', text: 'Kendi paletlerini kaydet; en fazla 20 tane tutabilirsin.' },
    { t: tourNth('#ballApply', 6), title: 'Uygula', text: 'Renkleri oyuna uygulamak için buraya dokun.' },
  ],
  sharePanel: [
    { t: '[data-share="site"] .shbtns', title: 'Paylaş', text: 'Bağlantıyı kopyala ya da paylaş; arkadaşın QR kodu telefonuyla da okutabilir.' },
  ],
  puzPanel: [
    { t: tourNth('#puzDaily', 1), title: 'Günün bulmacası', text: 'Her gün yeni bir bulmaca. Sayılı küreyle tahtayı temizle.' },
    { t: tourNth('#puzLevels', 2), title: 'Bölüm listesi', text: '60 bölüm, gittikçe zorlaşır. Bir bölümü çözünce sıradaki açılır. Takılırsan oyundaki ampul ipucu verir.' },
  ],
  feedbackPanel: [
    { t: '#fbKind', title: 'Tür', text: 'Hata mı, öneri mi, başka bir şey mi? Önce türünü seç.' },
    { t: '#fbText', title: 'Mesajın', text: 'Ne olduğunu birkaç cümleyle yaz. Kişisel bilgi yazma.' },
    { t: '#fbSend', title: 'Gönder', text: 'Gönder\'e dokun; internet yoksa mesajın bağlanınca gider.' },
  ],
};
