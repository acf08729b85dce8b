// The kept copy: local progress that a cloud copy, a sign-out or another account's sign-in
// replaced before it reached the cloud. One record, kept on the device for a while rather than
// destroyed, told once after the reload that replaced it, with one action that brings it back:
// it becomes the newest progress of its account and goes up as such.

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

function keptRead() {
  return keptParse(store.local.json(KEPT_KEY));
}

// Keeps the progress as it stands, unless the record would not fit; an older one then stays.
function keptKeep(why, fields) {
  const rec = Object.assign({ v: 1, t: Date.now(), why, note: true }, fields, { data: syncProgress() });
  const text = JSON.stringify(rec);
  return text.length < KEPT_MAX && store.local.set(KEPT_KEY, text);
}

// Gone once its time is over; an unreadable one, or one from ahead of the clock, at once.
function keptSweep(now) {
  if (store.local.get(KEPT_KEY) === null) return;
  const r = keptRead();
  const t = r ? cloudNum(r.t) : NaN;
  if (!(t > 0) || t > now + 60000 || now - t > KEPT_MS) store.local.remove(KEPT_KEY);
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
    if (!uid || store.local.get('zuvra.__uid') !== uid || !br.unsent()) return false;
    return keptKeep(why, Object.assign({ uid, at: br.changedAt(), synced: cloudNum(store.local.get('zuvra.__synced')) || 0 }, fields));
  };

  // The account is gone: so is what this device kept of it, here and in the other profiles.
  ops.forgetKept = (uid) => {
    if (!uid) return;
    if (keptOf(keptRead(), uid)) store.local.remove(KEPT_KEY);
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
  ops.keptWanted = (uid) => {
    const r = keptRead();
    return r && r.want === true && keptOf(r, uid) ? r : null;
  };
  ops.dropKept = () => store.local.remove(KEPT_KEY);

  // The kept progress becomes the newest progress of the account it is bound to, goes up, and
  // the page starts again with it.
  const restoreHere = async (r) => {
    br.moved('cloud');
    br.dropAt();
    syncWrite(r.data);
    store.local.set('zuvra.__at', String(Date.now()));
    store.local.remove(KEPT_KEY);
    try {
      await br.snapshot();
    } catch (e) { /* it goes up with the next start */ }
    br.noteNext('restored');
    br.leave();
    br.reload();
  };

  // The notice's action. The copy comes back where its account is: at once when this profile is
  // signed in to it, else at that account's next sign-in here (asked for now).
  ops.bringBack = async () => {
    const r = keptRead();
    if (!r || typeof r.uid !== 'string' || !r.uid) return { said: __t('Saklanan kopya artık yok.') };
    if (st.sess && st.user && st.user.id === r.uid && store.local.get('zuvra.__uid') === r.uid) {
      await restoreHere(r);
      return { said: '' };
    }
    store.local.setJson(KEPT_KEY, Object.assign({}, r, { want: true }));
    if (st.sess && st.user) return { said: __t('Bu kopya başka bir hesabın. Geri getirmek için çıkış yap, sonra o hesapla giriş yap.') };
    return { said: __t('Aynı hesapla giriş yapınca saklanan ilerlemen geri gelir.'), signIn: true };
  };

  const action = () => ({
    label: __t('Geri getir'),
    run: async () => {
      const out = await br.bringBack();
      if (out.said) {
        callOut('acctNotice', out.said);
        br.setMsg(out.said);
        br.emit();
      }
      if (out.signIn) openAuth();
    },
  });

  // After the reload that replaced them: the player hears once what became of the changes, in a
  // notice on the game's stage and in the account box after the start-up link.
  let unsaid = '';
  const start = () => {
    keptSweep(Date.now());
    const kept = keptRead();
    if (kept && kept.note === true) {
      const text = keptNote(kept.why);
      delete kept.note;
      store.local.setJson(KEPT_KEY, kept);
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
