// The missions box of the daily screen: today's three missions with their claims, the bonus box,
// the seven-day special goal; and the daily-round button beside it.

const DB_TICK = '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M5 12.5l4.5 4.5L19 7.5"/></svg>';

function dbHead(r) {
  const done = r.list.filter(dailyDone).length;
  const head = mkEl('div', 'db-head');
  head.appendChild(mkEl('span', 'lbl', __t('Bugünün görevleri')));
  head.appendChild(mkEl('span', 'meta db-count', progNum(done) + ' / ' + progNum(r.list.length)));
  const fl = mkEl('span', 'db-streak' + (r.streak > 0 ? ' on' : ''));
  fl.appendChild(habitFlameEl('db-flame'));
  fl.appendChild(mkEl('span', '', __t('{0} gün', [progNum(r.streak)])));
  head.appendChild(fl);
  return head;
}

function dbMission(m, slot, box) {
  const done = dailyDone(m);
  const row = mkEl('div', 'row db-row' + (done ? ' done' : '') + (m.c ? ' claimed' : ''));
  row.dataset.kind = m.k;
  const mark = mkEl('span', 'db-mark');
  if (done) mark.innerHTML = DB_TICK;
  row.appendChild(mark);
  const rt = mkEl('span', 'rt');
  rt.appendChild(mkEl('span', 'db-text', missionText(m)));
  const bar = mkEl('span', 'bar db-bar');
  const fill = mkEl('i');
  fill.style.transform = `scaleX(${m.n > 0 ? Math.min(1, m.p / m.n) : 0})`;
  bar.appendChild(fill);
  rt.appendChild(bar);
  rt.appendChild(mkEl('span', 'sub db-prog', progNum(m.p) + '/' + progNum(m.n)));
  row.appendChild(rt);
  if (done && !m.c) {
    const b = mkEl('button', 'pfb db-claim', __t('Al') + ' +' + progNum(m.r));
    b.type = 'button';
    b.addEventListener('click', () => {
      const gold = Daily.claim(slot);
      if (gold > 0) {
        flyText(b, '+' + progNum(gold) + ' ' + __t('altın'));
        progSfx('unlock');
        progBuzz([12, 30, 12]);
      }
      dayBoxRender(box);
      habitRedraw();
    });
    row.appendChild(b);
  } else {
    const side = mkEl('span', 'db-gold');
    side.innerHTML = m.c ? DB_TICK : progIcon('coin', 'pico hb-coin');
    side.appendChild(mkEl('span', '', '+' + progNum(m.r)));
    row.appendChild(side);
  }
  return row;
}

function dbBonus(r, box) {
  const row = mkEl('div', 'row db-bonus');
  const ic = mkEl('span', 'db-ic');
  ic.innerHTML = habitIcon(ECON.missionBonus);
  row.appendChild(ic);
  const name = boxName(ECON.missionBonus.box);
  const can = Daily.canBonus();
  let text;
  if (r.bonus) text = __t('Bonus alındı: {0}', [name]);
  else if (can) text = __t('Üç görev tamam! {0} hazır', [name]);
  else text = __t('Üç görevi bitir: {0}', [name]);
  row.appendChild(mkEl('span', 'rt db-text', text));
  if (can) {
    const b = mkEl('button', 'pfb db-claim', __t('Al'));
    b.type = 'button';
    b.addEventListener('click', () => {
      if (Daily.claimBonus()) {
        flyText(b, name);
        progSfx('unlock');
        progBuzz([15, 40, 15]);
      }
      dayBoxRender(box);
      habitRedraw();
    });
    row.appendChild(b);
  } else if (r.bonus) {
    const t = mkEl('span', 'db-gold');
    t.innerHTML = DB_TICK;
    row.appendChild(t);
  }
  return row;
}

function dbSpecial() {
  const row = mkEl('div', 'row db-special');
  const ic = mkEl('span', 'db-ic');
  ic.innerHTML = habitIcon(ECON.missionStreak);
  row.appendChild(ic);
  row.appendChild(mkEl('span', 'rt db-text',
    __t('Özel görev: {0} gün üst üste bütün görevleri bitir → {1}', [progNum(DAILY_STREAK_GOAL), boxName(ECON.missionStreak.box)])));
  row.appendChild(mkEl('span', 'meta db-count', progNum(Daily.specialCount()) + '/' + progNum(DAILY_STREAK_GOAL)));
  return row;
}

// Draws the missions box into an element (Daily.render).
function dayBoxRender(el) {
  if (!el) return;
  Daily.ensure();
  const r = Daily.rec;
  const parts = [dbHead(r)];
  r.list.forEach((m, i) => parts.push(dbMission(m, i, el)));
  parts.push(dbBonus(r, el), dbSpecial(),
    mkEl('p', 'sub db-note', __t('Görevler oynadıkça kendiliğinden ilerler. Tamamlanan görevin ödülünü "Al" ile topla. Üçünü bitirince serin de artar.')));
  el.replaceChildren(...parts);
}

// The missions box of the daily screen and its daily-round button.
function renderDayBoxes() {
  Daily.render($('dayList'));
  const b = $('dayRound');
  if (b) {
    const best = Daily.todayBest();
    b.textContent = best > 0 ? __t('Günün turu · bugünkü en iyin {0}', [progNum(best)]) : __t('Günün turu');
  }
}
