// The login reward screen: the seven-day calendar, the streak, today's reward and its claim.

function rwClockText() {
  return __t('Cihazın saati geri alınmış görünüyor. Saat doğru olunca seri ve ödül devam eder.');
}

// The cell whose claim has just been made pops once.
let rwPopIdx = -1;

function rwCell(i, s) {
  const rw = LOGIN_REWARDS[i];
  const claimed = s.active && Login.rec.cg.includes(i);
  const cell = mkEl('div', 'rw-day');
  if (i === LOGIN_CYCLE - 1) cell.classList.add('wide');
  if (claimed) cell.classList.add('claimed');
  else if (s.active && i === s.cur) cell.classList.add('today');
  else if (s.active && i < s.cur) cell.classList.add('missed');
  if (i === rwPopIdx) cell.classList.add('pop');
  cell.dataset.day = String(i + 1);
  cell.appendChild(mkEl('span', 'rw-n', __t('{0}. gün', [i + 1])));
  const ic = mkEl('span', 'rw-ic');
  ic.innerHTML = habitIcon(rw);
  cell.appendChild(ic);
  cell.appendChild(mkEl('span', 'rw-lbl', rewardLabel(rw)));
  if (claimed) {
    const tick = mkEl('span', 'rw-tick');
    tick.innerHTML = '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M5 12.5l4.5 4.5L19 7.5"/></svg>';
    cell.appendChild(tick);
  }
  return cell;
}

function rwInfo(s) {
  if (s.clockBack) return rwClockText();
  if (s.reset) return __t('Bir gün atlandığı için seri ve döngü 1. günden başladı.');
  if (s.claimedToday) return __t('Bugünün ödülü alındı. Yarın: {0}', [s.nextText]);
  if (s.active) return __t('Bugünün ödülü: {0}', [rewardText(LOGIN_REWARDS[s.cur])]);
  return '';
}

function renderReward() {
  Login.touch();
  const s = Login.status();
  const days = $('rewardDays');
  if (days) {
    const cells = [];
    for (let i = 0; i < LOGIN_CYCLE; i++) cells.push(rwCell(i, s));
    days.replaceChildren(...cells);
  }
  rwPopIdx = -1;
  const st = $('rewardStreak');
  if (st) {
    st.innerHTML = '';
    st.appendChild(habitFlameEl('rw-flame'));
    st.appendChild(mkEl('b', '', __t('Giriş serisi: {0} gün', [progNum(s.streak)])));
  }
  const info = $('rewardInfo');
  if (info) {
    info.textContent = rwInfo(s);
    info.classList.toggle('err', s.clockBack);
  }
  const btn = $('rewardBtn');
  if (btn) {
    btn.textContent = __t(s.claimedToday && !s.clockBack ? 'Yarın tekrar gel' : 'Ödülü al');
    btn.disabled = !s.can;
  }
}

// An open reward screen follows a change the back-end made.
function rewardRedraw() {
  if (habitScreen('rewardPanel')) renderReward();
}

function openReward() {
  const msg = $('rewardMsg');
  if (msg) msg.hidden = true;
  renderReward();
  go('rewardPanel');
  progSfx('open');
}

function rwSay(html, err) {
  const msg = $('rewardMsg');
  if (!msg) return;
  msg.innerHTML = html;
  msg.classList.toggle('err', !!err);
  msg.hidden = !html;
}

async function rewardClaimPress() {
  const btn = $('rewardBtn');
  if (btn) btn.disabled = true;
  let o = null;
  try {
    o = await Login.claim();
  } catch (e) {
    o = { error: 'already' };
  }
  if (!o || o.error) {
    renderReward();
    const why = o && o.error;
    if (why === 'clock') rwSay(progEsc(rwClockText()), true);
    else if (why === 'storage') rwSay(progEsc(__t('Ödül alınamadı: bu cihaz kaydı kabul etmedi. Bugün yine alabilirsin.')), true);
    else rwSay(progEsc(__t('Bugünün ödülünü zaten aldın.')), true);
    return;
  }
  rwPopIdx = o.idx;
  renderReward();
  progSfx('unlock');
  progBuzz([15, 40, 15]);
  flyText(btn || $('rewardDays'), gotText(o));
  if (o.id) {
    rwSay(progEsc(__t('Özel ödül')) + ': <b>' + progEsc(rewardName(o.id)) + '</b> · ' + progEsc(__t('Mağazadaki koleksiyondan kullanabilirsin.')));
  } else if (o.box) {
    rwSay('<b>' + progEsc(boxName(o.box)) + '</b> · ' + progEsc(__t('Mağazada açabilirsin.')));
  } else {
    rwSay('');
  }
  habitRedraw();
}
