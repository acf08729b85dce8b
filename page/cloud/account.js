// The account box of the settings screen and the account screen (sign in or create an account by
// user name, or Google). Both draw from the back-end client's state; every server text is escaped.

let acctMode = 'in';

function acctSound(name) {
  try {
    if (typeof sfx !== 'undefined' && sfx && typeof sfx[name] === 'function') sfx[name]();
  } catch (e) { console.error('acctSound failed:', e); /* sound is decoration */ }
}

function acctProfile() {
  try {
    if (typeof Profiles !== 'undefined' && Profiles && typeof Profiles.active === 'function') return Profiles.active();
  } catch (e) { /* no profiles */ }
  return null;
}

// A word to the player about their progress that stays until read (a toast is one line and
// gone in a moment): on the stage, above screens and overlays, as the toast is. `act` ({label,
// run}) adds one action beside "Anladım"; a later word replaces the text and the action.
function acctNotice(text, act) {
  const stage = $('stage');
  if (!stage || !text) return;
  let box = $('acctNote');
  if (!box) {
    box = mkEl('div', 'acctnote');
    box.id = 'acctNote';
    box.setAttribute('role', 'status');
    box.append(mkEl('p'));
    const ok = mkEl('button', 'acctnoteok', __t('Anladım'));
    ok.type = 'button';
    ok.addEventListener('click', () => box.remove());
    box.append(ok);
    stage.append(box);
  }
  box.firstChild.textContent = text;
  const old = box.querySelector('.acctnoteact');
  if (old) old.remove();
  const two = !!(act && typeof act.run === 'function');
  box.classList.toggle('two', two);
  if (two) {
    const b = mkEl('button', 'acctnoteact', act.label);
    b.type = 'button';
    b.addEventListener('click', async () => {
      if (b.disabled) return;
      b.disabled = true;
      try {
        await act.run();
      } catch (e) { /* the action says its own outcome */ }
      b.disabled = false;
    });
    box.insertBefore(b, box.lastChild);
  }
}

// The name and password of a register refused as taken: the sign-in the account screen offers
// beside that refusal (for the player whose account was made but whose answer was lost).
let acctTaken = null;

function acctErr(text, taken) {
  const e = $('authErr');
  if (e) e.textContent = text || '';
  acctTaken = text && taken ? taken : null;
  const b = $('authTaken');
  if (b) b.hidden = !acctTaken;
}

// The account screen: sign in, or create an account.
function openAuth() {
  acctMode = 'in';
  acctErr('');
  for (const id of ['authPass', 'authPass2']) {
    const e = $(id);
    if (e) e.value = '';
  }
  acctModeMarks();
  if (typeof go === 'function') go('authPanel');
  if (Bridge) renderAuth();
}

function acctModeMarks() {
  const up = acctMode === 'up';
  document.querySelectorAll('#authSeg [data-auth]').forEach((b) => {
    const on = b.dataset.auth === acctMode;
    b.classList.toggle('on', on);
    b.setAttribute('aria-pressed', on ? 'true' : 'false');
  });
  const row = $('authPass2Row');
  if (row) row.hidden = !up;
  const pw = $('authPass');
  if (pw) pw.autocomplete = up ? 'new-password' : 'current-password';
  const sub = $('authSubmit');
  if (sub) sub.textContent = up ? __t('Hesap oluştur') : __t('Giriş yap');
}

function renderAuth() {
  if (!Bridge || !isShown('authPanel')) return;
  if (Bridge.signed) {
    if (typeof back === 'function') back();
    Bridge.render();
    return;
  }
  const busy = Bridge.busy;
  const sub = $('authSubmit');
  if (sub) sub.disabled = busy;
  const g = $('authGoogle');
  if (g) g.disabled = busy;
  if ((busy || (typeof DESK !== 'undefined' && DESK)) && Bridge.msg) acctErr(Bridge.msg);
}

let acctSending = false;

async function acctSubmit() {
  if (!Bridge || Bridge.busy || acctSending) return;
  const name = ($('authUser') || {}).value || '';
  const pw = ($('authPass') || {}).value || '';
  const pw2 = ($('authPass2') || {}).value || '';
  let bad = '';
  if (!Bridge.validUser(name)) bad = __t('Kullanıcı adı 3–16 karakter olmalı: küçük harf, rakam, _ ve . kullanılabilir.');
  else if (pw.length < 6) bad = __t('Şifre en az 6 karakter olmalı.');
  else if (acctMode === 'up' && pw !== pw2) bad = __t('Şifreler aynı değil.');
  if (bad) {
    acctErr(bad);
    acctSound('blocked');
    return;
  }
  acctErr('');
  const sub = $('authSubmit');
  if (sub) sub.disabled = true;
  acctSending = true;
  try {
    await (acctMode === 'up' ? Bridge.register(name, pw) : Bridge.login(name, pw));
    for (const id of ['authPass', 'authPass2']) {
      const e = $(id);
      if (e) e.value = '';
    }
  } catch (e) {
    const taken = acctMode === 'up' && e && e.code === 'username_taken' ? { name, pw } : null;
    // Beside the sign-in it offers, the refusal asks for no other name: the account may well be
    // this player's own, made by a register whose answer was lost.
    const text = taken ? __t('Bu kullanıcı adı alınmış. Hesap seninse bu adla giriş yap.') : (e && e.message ? e.message : String(e));
    acctErr(text, taken);
    acctSound('blocked');
  }
  acctSending = false;
  if (sub) sub.disabled = false;
  renderAuth();
}

// The sign-in beside a taken name: the ordinary sign-in with what was typed for the account.
async function acctTakenSignIn() {
  const t = acctTaken;
  if (!Bridge || Bridge.busy || acctSending || !t) return;
  acctErr('');
  const sub = $('authSubmit');
  if (sub) sub.disabled = true;
  acctSending = true;
  try {
    await Bridge.login(t.name, t.pw);
    for (const id of ['authPass', 'authPass2']) {
      const e = $(id);
      if (e) e.value = '';
    }
  } catch (e) {
    acctErr(e && e.message ? e.message : String(e));
    acctSound('blocked');
  }
  acctSending = false;
  if (sub) sub.disabled = false;
  renderAuth();
}

function acctWire(br) {
  const user = $('authUser');
  if (user) {
    user.addEventListener('input', () => {
      const v = user.value.toLowerCase().replace(/\s+/g, '');
      if (v !== user.value) user.value = v;
      acctErr('');
    });
  }
  // A changed password is no longer the one the taken name was tried with.
  for (const id of ['authPass', 'authPass2']) {
    const f = $(id);
    if (f) f.addEventListener('input', () => { if (acctTaken) acctErr(''); });
  }
  const taken = $('authTaken');
  if (taken) taken.addEventListener('click', () => acctTakenSignIn());
  const seg = $('authSeg');
  if (seg) {
    seg.addEventListener('click', (ev) => {
      const b = ev.target && ev.target.closest ? ev.target.closest('[data-auth]') : null;
      if (!b || b.dataset.auth === acctMode) return;
      acctMode = b.dataset.auth === 'up' ? 'up' : 'in';
      acctErr('');
      acctModeMarks();
    });
  }
  const form = $('authForm');
  if (form) {
    form.addEventListener('submit', (ev) => {
      ev.preventDefault();
      acctSubmit();
    });
  }
  const g = $('authGoogle');
  if (g) {
    g.addEventListener('click', () => {
      acctErr('');
      Bridge.signIn();
    });
  }
  const btn = $('acct');
  if (btn) {
    btn.addEventListener('click', (ev) => {
      const b = ev.target && ev.target.closest ? ev.target.closest('#acctBtn') : null;
      if (!b || b.disabled) return;
      if (Bridge.signed) Bridge.signOut();
      else openAuth();
    });
  }
  const kept = $('keptRows');
  if (kept) {
    kept.addEventListener('click', async (ev) => {
      const b = ev.target && ev.target.closest ? ev.target.closest('[data-kept]') : null;
      if (!b || b.disabled) return;
      b.disabled = true;
      await br.bringBackSay(Number(b.dataset.kept));
      b.disabled = false;
      br.api.render();
    });
  }
  const link = $('linkBtn');
  if (link) link.addEventListener('click', () => Bridge.linkGoogle());
  const del = $('delAcct');
  if (del) {
    del.addEventListener('click', async () => {
      if (del.disabled) return;
      if (!confirmPress('delAcct', 'Emin misin? Hesabın ve sunucudaki bütün verin silinir')) return;
      del.textContent = __t('Siliniyor…');
      del.disabled = true;
      const ok = await Bridge.deleteAccount();
      del.disabled = false;
      disarm('delAcct', 'Hesabımı sil');
      if (!ok) br.api.render();
    });
  }
}

// A kept copy's line in the account box: why it was kept, when, and how long it stays.
const ACCT_KEPT_WHY = {
  cloud: 'Başka bir cihazdaki ilerlemen yüklenmeden önce',
  signout: 'Çıkış yapılırken gönderilemeyen',
  account: 'Başka bir hesapla giriş yapılmadan önce',
};

function acctKeptLine(k, now) {
  const why = __t(ACCT_KEPT_WHY[k.why] || ACCT_KEPT_WHY.cloud);
  const when = new Date(k.t).toLocaleString(LOC, { day: 'numeric', month: 'long', hour: 'numeric', minute: '2-digit' });
  const left = Math.max(1, Math.ceil((k.t + KEPT_MS - now) / 86400000));
  return `${why} · ${when} · ${i18nCount(left, '{0} gün daha saklanır', [i18nInt(left)])}`;
}

bridgePart('account', (br) => {
  const api = {};
  const { st } = br;

  api.render = () => {
    const box = $('acct');
    if (!box) return;
    const p = acctProfile();
    const pic = p ? meHTML(p, 40) : '';
    const name = p && p.name ? p.name : __t('Profil yok');
    const linkRow = $('linkRow');
    const delRow = $('delRow');
    let sub = '';
    let btn = '';
    if (!br.enabled) {
      sub = typeof IN_APP !== 'undefined' && IN_APP ? __t('Bu telefonda kayıtlı.') : __t('Bu cihazda kayıtlı.');
      if (linkRow) linkRow.hidden = true;
      if (delRow) delRow.hidden = true;
    } else if (br.api.signed) {
      const a = st.acct;
      const line = a && a.username
        ? __t(a.google ? '@{0} · Google bağlı' : '@{0} · kullanıcı adıyla giriş', [a.username])
        : __t('Google hesabına bağlı');
      const code = st.me && st.me.code ? ` · ${__t('Arkadaş kodun')}: ${st.me.code}` : '';
      sub = st.msg || `${line}. ${__t('İlerlemen her cihazda seninle')}${code}.`;
      btn = __t('Çıkış yap');
      if (linkRow) linkRow.hidden = !(a && a.username && !a.google);
      const lb = $('linkBtn');
      if (lb) lb.disabled = st.busy;
      if (delRow) delRow.hidden = false;
    } else {
      sub = st.msg || __t('Giriş yap: ilerlemen buluta kaydedilir, sıralamaya ve arkadaşlara katılırsın.');
      btn = __t('Giriş yap');
      if (linkRow) linkRow.hidden = true;
      if (delRow) delRow.hidden = true;
    }
    const del = $('delAcct');
    if (del && del.dataset.arm !== '1' && !del.disabled) del.textContent = __t('Hesabımı sil');
    box.innerHTML = `${pic ? `<span class="acctpic">${pic}</span>` : ''}`
      + `<div class="rt"><span class="lbl" id="acctName">${esc(name)}</span><span class="sub" id="acctSub">${esc(sub)}</span></div>`
      + (btn ? `<button type="button" class="pfb" id="acctBtn"${st.busy ? ' disabled' : ''}>${esc(btn)}</button>` : '');
    // Each kept copy, with the action that brings it back, while it is kept.
    const rows = $('keptRows');
    if (rows) {
      const copies = br.enabled ? br.keptCopies() : [];
      const now = Date.now();
      rows.hidden = !copies.length;
      rows.innerHTML = copies.map((k) => `<div class="row"><div class="rt"><span class="lbl">${esc(__t('Saklanan ilerleme'))}</span>`
        + `<span class="sub">${esc(acctKeptLine(k, now))}</span></div>`
        + `<button type="button" class="pfb" data-kept="${k.i}">${esc(__t('Geri getir'))}</button></div>`).join('');
    }
    if (br.enabled) renderAuth();
  };

  return { api, start: () => acctWire(br) };
});
