// The win-streak screen (the current cycle's five rewards) and the result screen's streak note.

const SN_CHEER_MS = 350;

// What an item reward pays instead when it is already owned, as text.
function spInstead(rw) {
  const d = rw.dup || {};
  return d.gold ? __t('{0} altın', [progNum(d.gold)]) : boxName(d.box);
}

function renderStreakPanel() {
  const list = $('streakList');
  if (!list) return;
  const r = WinStreak.rec;
  const cur = r.cur;
  const base = cur - WinStreak.pos(cur);
  const cycle = Math.floor(base / WIN_CYCLE);
  const head = mkEl('div', 'sp-head');
  const num = mkEl('div', 'sp-num' + (cur >= 2 ? ' hot' : ''));
  num.appendChild(habitFlameEl('sp-flame'));
  num.appendChild(mkEl('b', '', progNum(cur)));
  num.appendChild(mkEl('span', 'unit', i18nCount(cur, 'maç')));
  head.appendChild(num);
  head.appendChild(mkEl('div', 'sub', __t('En iyi seri: {0} · Başarılı maç: {1}', [progNum(r.best), progNum(r.wins)])));
  const rows = [head];
  for (const place of WIN_MARKS) {
    const rw = WIN_REWARDS[place];
    const at = base + place;
    const paid = r.paid.includes(cycle + ':' + place) && cur >= at;
    const row = mkEl('div', 'row sp-row' + (paid ? ' paid' : '') + (cur >= at ? ' reached' : ''));
    row.dataset.at = String(at);
    const ic = mkEl('span', 'sp-ic');
    ic.innerHTML = habitIcon(rw);
    row.appendChild(ic);
    const rt = mkEl('span', 'rt');
    rt.appendChild(mkEl('span', 'lbl', habitCap(winRewardText(rw))));
    let sub;
    if (paid) sub = __t('Bu seride alındı');
    else if (rw.item && owned(rw.item)) sub = __t('Sahipsin: yerine {0}', [spInstead(rw)]);
    else sub = __t('{0} başarılı maç', [progNum(at)]);
    rt.appendChild(mkEl('span', 'sub', sub));
    row.appendChild(rt);
    const tick = mkEl('span', 'sp-tick');
    if (paid) tick.innerHTML = '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M5 12.5l4.5 4.5L19 7.5"/></svg>';
    row.appendChild(tick);
    rows.push(row);
  }
  list.replaceChildren(...rows);
}

// The note under a finished round: the streak after it and its reward, or what broke it.
function renderStreakNote(ws) {
  const el = $('streakNote');
  if (!el) return;
  if (!ws || typeof ws !== 'object') {
    el.hidden = true;
    return;
  }
  const head = mkEl('div', 'sn-head');
  const line = mkEl('div', 'sub sn-line');
  if (ws.ok) {
    head.appendChild(habitFlameEl('sn-flame'));
    head.appendChild(mkEl('b', '', __t('Başarı serisi: {0}', [progNum(ws.after)])));
    const got = ws.got;
    if (got) {
      const text = got.trophies ? __t('+{0} kupa', [progNum(got.trophies)]) : gotText(got);
      line.textContent = __t('Seri ödülü: {0}', [text]);
      line.classList.add('ok');
      setTimeout(() => {
        progSfx('unlock');
        progBuzz([15, 40, 15]);
        flyText(el, text);
      }, SN_CHEER_MS);
    } else {
      const nx = WinStreak.next();
      line.textContent = __t('Sonraki ödül {0} maçta: {1}', [progNum(nx.left), winRewardText(nx.reward)]);
    }
  } else {
    head.classList.add('lost');
    head.appendChild(mkEl('b', '', ws.broke ? __t('Başarı serisi bozuldu') : __t('Başarı serisi: {0}', [progNum(0)])));
    line.textContent = __t('Seriye sayılması için en az {0} puan gerekir.', [progNum(WIN_MIN)]);
  }
  el.replaceChildren(head, line);
  el.hidden = false;
}
