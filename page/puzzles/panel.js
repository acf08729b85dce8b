// The puzzle panel: today's card, the archive of the last 14 days, the friends' results of the day,
// the level grid, and the menu's puzzle button with its dot. Names and codes from elsewhere reach
// the markup only as text.

const PUZ_LOCK_SVG = '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><rect x="5" y="11" width="14" height="10" rx="2.5"/><path d="M8 11V8a4 4 0 0 1 8 0v3"/></svg>';

function puzButton(cls, label) {
  const b = mkEl('button', cls);
  b.type = 'button';
  if (label) b.setAttribute('aria-label', label);
  return b;
}

function puzDailyCard(today) {
  const p = puzDaily(today);
  const done = puzProg().daily[today] === 1;
  const streak = puzDayStreak();
  const card = puzButton('puz-daily' + (done ? ' done' : ''));
  card.id = 'puzDaily';
  const pic = mkEl('span', 'puz-daily-pic');
  pic.appendChild(puzPreview(p, done));
  card.appendChild(pic);
  const rt = mkEl('span', 'rt');
  rt.appendChild(mkEl('b', 'puz-daily-t', __t('Günün bulmacası')));
  rt.appendChild(mkEl('span', 'sub', puzDateText(today) + ' · ' + (done ? __t('Çözüldü') : __t('Herkese aynı bulmaca'))));
  if (streak > 0) rt.appendChild(mkEl('span', 'puz-streak', i18nCount(streak, 'Seri: {0} gün', [streak])));
  if (done) rt.appendChild(puzStarRow(puzStarsOf('D' + today)));
  card.appendChild(rt);
  card.appendChild(mkEl('span', 'puz-go' + (done ? '' : ' primary'), done ? __t('Tekrar') : __t('Çöz')));
  card.disabled = !p;
  card.addEventListener('click', () => puzStart('D', today));
  return card;
}

function puzArchive() {
  const sec = mkEl('section', 'puz-sec');
  sec.id = 'puzArch';
  sec.appendChild(mkEl('h3', 'sec-t', __t('Geçmiş günler')));
  const row = mkEl('div', 'puz-arch');
  const prog = puzProg();
  for (const day of puzArchiveDays()) {
    const solved = prog.daily[day] === 1 || prog.arch[day] === 1;
    const b = puzButton('puz-day' + (solved ? ' done' : ''));
    b.dataset.day = day;
    b.appendChild(mkEl('span', 'puz-day-d', puzDateText(day, 'short')));
    if (solved) b.appendChild(puzStarRow(prog.stars['D' + day] || 0));
    else b.appendChild(mkEl('span', 'puz-day-go', __t('Çöz')));
    b.addEventListener('click', () => puzStart('D', day));
    row.appendChild(b);
  }
  sec.appendChild(row);
  return sec;
}

function puzFriendsBlock() {
  const sec = mkEl('section', 'puz-fr');
  sec.id = 'puzFriends';
  sec.hidden = true;
  return sec;
}

// A friend's picture through the shared avatar helper; without it, the name's first letter.
function puzAvatar(row) {
  const box = mkEl('span', 'puz-av');
  if (typeof otherAv === 'function') {
    const html = callOut(otherAv, row.thumb, row.avatar, 32);
    if (typeof html === 'string') {
      box.innerHTML = html;
      return box;
    }
  }
  box.classList.add('plain');
  box.textContent = Array.from(row.name.trim())[0] || '?';
  return box;
}

function puzFriendsPaint(rows, today) {
  const sec = $('puzFriends');
  if (!sec) return;
  sec.textContent = '';
  if (!rows || !rows.length) {
    sec.hidden = true;
    return;
  }
  const head = mkEl('div', 'puz-fr-h');
  head.appendChild(mkEl('h3', 'sec-t', __t('Arkadaşların bugün')));
  if (rows[0].solvers > 0) head.appendChild(mkEl('span', 'meta', __t('{0} kişi çözdü', [i18nInt(rows[0].solvers)])));
  sec.appendChild(head);
  const list = mkEl('div', 'group');
  for (const r of rows) {
    const line = mkEl('div', 'row puz-fr-row' + (r.me ? ' me' : ''));
    line.appendChild(puzAvatar(r));
    line.appendChild(mkEl('span', 'lbl puz-fr-name', r.name + (r.me ? __t(' (sen)') : '')));
    line.appendChild(puzStarRow(r.stars));
    line.appendChild(mkEl('span', 'meta', i18nCount(r.moves, '{0} hamle', [i18nInt(r.moves)])));
    list.appendChild(line);
  }
  sec.appendChild(list);
  const mine = puzProg().daily[today] === 1;
  let close = '';
  if (!mine) close = __t('Günün bulmacasını çöz, arkadaşlarınla karşılaştır.');
  else if (rows.length === 1 && rows[0].me) close = __t('Arkadaşların henüz çözmedi. Onlara günün bulmacasını hatırlat!');
  if (close) sec.appendChild(mkEl('p', 'sub puz-fr-close', close));
  sec.hidden = false;
}

function puzLevelButton(n, prog, next) {
  const open = n === 1 || prog.done[String(n - 1)] === 1 || prog.done[String(n)] === 1;
  const solved = prog.done[String(n)] === 1;
  const b = puzButton('puz-lv' + (solved ? ' done' : '') + (n === next ? ' next' : '') + (open ? '' : ' locked'), __t('Bölüm {0}', [n]));
  b.dataset.lv = String(n);
  if (open) b.appendChild(puzPreview(PUZZLES[n - 1], false));
  else b.appendChild(mkEl('span', 'puz-lock')).innerHTML = PUZ_LOCK_SVG;
  b.appendChild(mkEl('b', 'puz-lv-n', String(n)));
  if (solved) b.appendChild(puzStarRow(prog.stars[String(n)] || 0));
  b.disabled = !open;
  b.addEventListener('click', () => puzStart(n));
  return b;
}

function puzLevels() {
  const box = mkEl('div', 'puz-levels');
  box.id = 'puzLevels';
  const prog = puzProg();
  let next = 0;
  for (let n = 1; n <= PUZZLES.length && !next; n++) {
    if ((n === 1 || prog.done[String(n - 1)] === 1) && prog.done[String(n)] !== 1) next = n;
  }
  const parts = [[__t('Bölümler · 1–30'), 1, 30], [__t('Uzman · 31–60'), 31, 60]];
  for (const [title, from, to] of parts) {
    box.appendChild(mkEl('h3', 'sec-t', title));
    const grid = mkEl('div', 'puz-grid');
    for (let n = from; n <= Math.min(to, PUZZLES.length); n++) grid.appendChild(puzLevelButton(n, prog, next));
    box.appendChild(grid);
  }
  return box;
}

// Draws the panel afresh; the friends block fills in when its answer arrives.
function puzRender() {
  const body = $('puzBody');
  if (!body) return;
  const today = dayKey();
  body.textContent = '';
  body.appendChild(puzDailyCard(today));
  body.appendChild(puzArchive());
  body.appendChild(puzFriendsBlock());
  body.appendChild(puzLevels());
  const count = $('puzCount');
  if (count) count.textContent = `${puzDoneCount()}/${PUZZLES.length}`;
  puzFriendsFetch(today).then((rows) => {
    if (rows !== undefined) puzFriendsPaint(rows, today);
  }, () => {});
}

function puzOpen() {
  puzRender();
  if (typeof go === 'function') go('puzPanel');
  navSound('open');
}

// The menu's dot: today's puzzle is still to solve.
function puzRenderDot() {
  const dot = $('puzDot');
  if (dot) dot.hidden = puzProg().daily[dayKey()] === 1;
}

function puzMenuButton() {
  if (callOut('hasMatch')) callOut('endMatch');
  puzOpen();
}

function puzPanelInit() {
  const on = (id, fn) => {
    const el = $(id);
    if (el) el.addEventListener('click', fn);
  };
  on('puzBtn', puzMenuButton);
  on('puzUndo', () => puzUndoMove());
  on('puzHint', () => puzHint());
  on('puzMake', () => { if (typeof PuzEdit !== 'undefined') PuzEdit.open(); });
  setTimeout(puzRenderDot, 1500);
}

onBoot(10, puzPanelInit);

puzExtend({ open: puzOpen, render: puzRender, renderDot: puzRenderDot });
