// Kept copies: local progress that a cloud copy, a sign-out or another account's sign-in
// replaced before it reached the cloud. Kept on the device for a while rather than destroyed,
// told once after the reload that replaced it, with one action that brings it back (it becomes
// the newest progress of its account and goes up as such), and listed in the account box while
// they are kept. One record: the newest copy, and the ones before it in `older`.

const KEPT_KEY = 'zuvra.__kept';
const KEPT_MS = 30 * 86400000;
const KEPT_MAX = 2000000;

// What the player reads after the reload that replaced the changes.
function keptNote(why) {
  if (why === 'signout') return __t('Çıkış yapıldı ama son değişikliklerin sunucuya ulaşmadı. Bu cihazda bir kopyası saklanıyor.');
  if (why === 'account') return __t('Başka bir hesapla giriş yapıldı. Önceki hesabın gönderilmemiş değişiklikleri bu cihazda saklanıyor.');
  return __t('Başka bir cihazdaki ilerlemen yüklendi ve bu cihazdaki gönderilmemiş değişikliklerinin yerine geçti.');
}

function keptParse(r) {
  return r && typeof r === 'object' && !Array.isArray(r) && r.v === 1 && r.data && typeof r.data === 'object' && !Array.isArray(r.data) ? r : null;
}

// Every kept copy, newest first (inside a whole operation, as it leaves them).
function keptAll() {
  const r = keptParse(store.json(KEPT_KEY));
  if (!r) return [];
  const top = Object.assign({}, r);
  delete top.older;
  return [top, ...(Array.isArray(r.older) ? r.older.map(keptParse).filter(Boolean) : [])];
}

function keptRead() {
  return keptAll()[0] || null;
}

// The record of these copies; false when even the newest alone would not fit in it.
function keptText(list) {
  const copies = list.slice();
  for (;;) {
    if (!copies.length) return '';
    const rec = Object.assign({}, copies[0]);
    if (copies.length > 1) rec.older = copies.slice(1);
    const text = JSON.stringify(rec);
    if (text.length < KEPT_MAX) return text;
    // The oldest copies give way to a newer one; the newest never goes in part.
    if (copies.length === 1) return null;
    copies.pop();
  }
}

function keptPut(list) {
  const text = keptText(list);
  if (text === null) return false;
  return text ? store.set(KEPT_KEY, text) : store.remove(KEPT_KEY);
}

function keptSame(a, b) {
  return a.t === b.t && a.why === b.why && a.uid === b.uid && JSON.stringify(a.data) === JSON.stringify(b.data);
}

// Every member of a copy's progress is in the other one, as it stands there.
function keptWithin(a, b) {
  return Object.keys(a.data).every((k) => b.data[k] === a.data[k]);
}

// Keeps the progress as it stands, before the copies kept so far; a copy whose progress the new
// one holds whole is no longer needed. False (and, inside a whole operation, the operation called
// off) when the copy does not fit.
function keptKeep(why, fields) {
  const rec = Object.assign({ v: 1, t: Date.now(), why, note: true }, fields, { data: syncProgress() });
  const older = keptAll().filter((r) => !keptWithin(r, rec)).map((r) => {
    const o = Object.assign({}, r);
    delete o.note;
    return o;
  });
  if (keptPut([rec, ...older])) return true;
  store.cancel();
  return false;
}

// Each copy goes once its time is over; an unreadable record, or a copy from ahead of the clock,
// at once.
function keptSweep(now) {
  if (store.local.get(KEPT_KEY) === null) return;
  const all = keptAll();
  const left = all.filter((r) => {
    const t = cloudNum(r.t);
    return t > 0 && t <= now + 60000 && now - t <= KEPT_MS;
  });
  if (!all.length || left.length !== all.length) keptPut(left);
}

function keptOf(r, uid) {
  return !!r && typeof r.uid === 'string' && r.uid !== '' && r.uid === uid;
}

bridgePart('kept', (br) => {
  const ops = {};
  const { st } = br;

  // Before the progress bound to account uid is replaced: a copy of it when it holds changes
  // that never went up.
  ops.keepUnsent = (why, uid, fields) => {
    if (!uid || store.get('zuvra.__uid') !== uid || !br.unsent()) return false;
    const base = br.base();
    return keptKeep(why, Object.assign({ uid, at: br.changedAt(), synced: base ? base.at : 0 }, fields));
  };

  // The account is gone: so is what this device kept of it, here and in the other profiles.
  ops.forgetKept = (uid) => {
    if (!uid) return;
    const all = keptAll();
    if (all.some((r) => keptOf(r, uid))) keptPut(all.filter((r) => !keptOf(r, uid)));
    try {
      if (typeof Profiles !== 'undefined' && Profiles && typeof Profiles.dropStashed === 'function') {
        Profiles.dropStashed(KEPT_KEY, (text) => {
          let r = null;
          try {
            r = keptParse(JSON.parse(text));
          } catch (e) {
            r = null;
          }
          return keptOf(r, uid);
        });
      }
    } catch (e) { /* the other profiles' copies go with their time */ }
  };

  // The kept copy the player asked back, for the account now signing in (bind.js).
  ops.keptWanted = (uid) => keptAll().find((r) => r.want === true && keptOf(r, uid)) || null;
  // Takes that copy out of the record (inside the operation that brings it back).
  ops.dropKept = (r) => keptPut(r ? keptAll().filter((x) => !keptSame(x, r)) : keptAll().slice(1));
  // The copies kept, newest first, for the account box: {t, why, mine (of the account this
  // profile is signed in to)}.
  ops.keptCopies = () => keptAll().map((r, i) => ({ i, t: cloudNum(r.t) || 0, why: r.why, mine: !!(st.user && keptOf(r, st.user.id)) }));

  // The kept progress becomes the newest progress of the account it is bound to, goes up, and
  // the page starts again with it. Whole or not at all.
  const restoreHere = async (r) => {
    const res = store.whole(() => br.quietly(() => {
      // Made over the last copy this device knows (its base stays): it goes up over that copy,
      // and a newer one another device sent meanwhile is taken with this one kept again.
      syncWrite(r.data);
      store.set('zuvra.__at', String(syncNextAt(Date.now(), Math.max(br.changedAt(), br.base() ? br.base().at : 0))));
      ops.dropKept(r);
    }));
    if (!store.kept(res)) return { said: __t('Saklanan ilerleme geri getirilemedi: cihazda yer yok. Biraz yer açıp tekrar dene.') };
    br.moved('cloud');
    br.dropAt();
    try {
      await br.snapshot();
    } catch (e) { /* it goes up with the next start */ }
    br.noteNext('restored');
    br.leave();
    br.reload();
    return { said: '' };
  };

  // The notice's action, and each copy's in the account box. The copy comes back where its
  // account is: at once when this profile is signed in to it, else at that account's next
  // sign-in here (asked for now).
  ops.bringBack = async (i = 0) => {
    const all = keptAll();
    const r = all[i];
    if (!r || typeof r.uid !== 'string' || !r.uid) return { said: __t('Saklanan kopya artık yok.') };
    if (st.sess && st.user && st.user.id === r.uid && store.local.get('zuvra.__uid') === r.uid) return restoreHere(r);
    all[i] = Object.assign({}, r, { want: true });
    keptPut(all);
    if (st.sess && st.user) return { said: __t('Bu kopya başka bir hesabın. Geri getirmek için çıkış yap, sonra o hesapla giriş yap.') };
    return { said: __t('Aynı hesapla giriş yapınca saklanan ilerlemen geri gelir.'), signIn: true };
  };
  ops.bringBackSay = async (i) => {
    const out = await br.bringBack(i);
    if (out.said) {
      callOut('acctNotice', out.said);
      br.setMsg(out.said);
      br.emit();
    }
    if (out.signIn) openAuth();
  };

  const action = () => ({ label: __t('Geri getir'), run: () => br.bringBackSay(0) });

  // After the reload that replaced them: the player hears once what became of the changes, in a
  // notice on the game's stage and in the account box after the start-up link.
  let unsaid = '';
  const start = () => {
    keptSweep(Date.now());
    const all = keptAll();
    const kept = all[0];
    if (kept && kept.note === true) {
      const text = keptNote(kept.why);
      delete kept.note;
      keptPut(all);
      callOut('acctNotice', text, typeof kept.uid === 'string' && kept.uid ? action() : null);
      // Signed out, no link comes to say it.
      if (!st.sess) br.setMsg(text);
      unsaid = text;
    }
  };
  const afterLink = () => {
    if (unsaid && !st.msg) br.setMsg(unsaid);
    unsaid = '';
  };
  return { ops, start, hooks: { afterLink } };
});
