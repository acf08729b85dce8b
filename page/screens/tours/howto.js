// How to play: the rules in words that follow the configuration in force.
const HOW_LIST = '<li><i class="howi h1"></i><span>Alttaki küreyi <b>boş bir yuvaya</b> dokunarak koy.</span></li>'
  + '<li><i class="howi h2"></i><span>{0}</span></li>'
  + '<li><i class="howi h3"></i><span>Patlatamazsan, kesikli çizgili yuvalara <b>gri taş</b> düşer. Taşlar eşleşmez, yanında bir patlama olunca kırılır. Büyük patlamalar daha uzaktaki taşları kırar.</span></li>'
  + '<li><i class="howi h4"></i><span>{1}</span></li>'
  + '<li><i class="howi h5"></i><span>Döndürerek birbirine değdirdiğin <b>3+ aynı renk de patlar</b>.{2}</span></li>'
  + '<li><i class="howi h6"></i><span>Art arda patlatmak <b>zincir</b> yapar, puanı katlar. Alan dolunca tur biter.</span></li>';
const HOW_PC = 'Bilgisayarda: imleç bir halkanın üstündeyken <b>fare tekerleği</b> onu bir yuva çevirir. Klavyede <b>↑ ↓</b> halka seçer, <b>← →</b> çevirir, <b>Enter</b> ya da <b>Boşluk</b> küreyi halkanın en üstteki yuvasına koyar, <b>Esc</b> duraklatır. Bulmacada <b>Ctrl+Z</b> geri alır, <b>H</b> ipucu verir.';

function renderRules() {
  const box = $('howList');
  if (!box) return;
  const c = CFG ? CFG : {};
  const cross = c.mode === 'cross';
  const match = cross
    ? 'Birbirine değen <b>3 veya daha fazla</b> aynı renk patlar. Yandaki ve aynı hizada iç/dış halkadaki küreler değer sayılır.'
    : 'Aynı halkada <b>yan yana 3 veya daha fazla</b> aynı renk patlar.';
  let turn;
  if (c.linked) turn = 'Alanı sürükleyerek <b>istediğin kadar döndür</b>. Taşın düşeceği yer sabit kalır, altına hangi yuvanın geleceğini sen seçersin.';
  else if (cross) turn = 'Her halkayı <b>ayrı ayrı, istediğin kadar döndür</b>. Halkaları çevirip aynı renkleri hizaya getir. Taşın düşeceği yer de sabit kalır, altına hangi yuvanın geleceğini sen seçersin.';
  else turn = 'Bir halkayı sürükleyerek <b>istediğin kadar döndür</b>. Taşın düşeceği yer sabit kalır, altına hangi yuvanın geleceğini sen seçersin.';
  const stones = c.stoneMatch ? uiKit.t(' 3 gri taş da birbirine değince patlar.') : '';
  let html = uiKit.t(HOW_LIST, [uiKit.t(match), uiKit.t(turn), stones]);
  const pc = typeof PC_PTR !== 'undefined' && PC_PTR;
  if (pc) html += `<li><i class="howi h7"></i><span>${uiKit.t(HOW_PC)}</span></li>`;
  box.innerHTML = html;
}

function howWire() {
  uiKit.on('howClose', 'click', () => uiKit.back());
  uiKit.on('howTut', 'click', () => tutStart());
}
