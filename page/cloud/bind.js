// Cloud sync, the binding step: at each sign-in, sign-out and deletion it carries out what the
// decision (decide.js) says, without merging keys: the cloud copy replaces the local progress, or
// the local progress goes up, or nothing happens and the player is told why. Guest progress is set
// aside while an account is bound and comes back at sign-out. Whatever a replacement would destroy
// is kept first (kept.js); a replacement, its set-aside and its kept copy land whole or not at all,
// and other tabs hear of it before the page starts again.

// Where the page that took a cloud copy notes which one, for the start that follows.
const BIND_TOOK = 'zuvra.took';

// What the player reads when the device could not take what the binding step asked of it.
function bindText(why) {
  if (why === 'guestRoom') return __t('Giriş yapıldı ama bu cihazdaki ilerlemen bir kenara konamadı: cihazda yer yok. Biraz yer açıp oyunu yeniden başlat; ilerlemen olduğu gibi duruyor.');
  if (why === 'restoreRoom') return __t('Çıkış yapıldı ama misafir ilerlemen geri gelemedi: cihazda yer yok. Hesabının ilerlemesi bu cihazda duruyor; yer açıp giriş yapınca kaldığın yerden devam eder.');
  if (why === 'again') return __t('Hesabının buluttaki ilerlemesi bu cihaza yüklenemedi. Oyunu yeniden başlat; o zamana kadar buradaki değişiklikler buluta gönderilmez.');
  return __t('Hesabının buluttaki ilerlemesi bu cihaza yüklenemedi: cihazda yer yok. Biraz yer açıp oyunu yeniden başlat; o zamana kadar buradaki değişiklikler buluta gönderilmez.');
}

// The copy the page before this one took as it started again, once.
function bindTookTake() {
  try {
    const v = sessionStorage.getItem(BIND_TOOK);
    if (v !== null) sessionStorage.removeItem(BIND_TOOK);
    return v || '';
  } catch (e) {
    return '';
  }
}

function bindTookNote(sum) {
  try {
    sessionStorage.setItem(BIND_TOOK, sum);
  } catch (e) { /* the next start takes no note of it */ }
}

bridgePart('binding', (br) => {
  const ops = {};
  const { st } = br;
  const took = bindTookTake();
  let tookSeen = false;

  // The active profile takes the account's name and avatar, and the snapshot's photo when valid.
  const adoptLook = (row, snap) => {
    const p = brLook().profile;
    if (!p || !row || typeof row.name !== 'string' || !row.name) return;
    try {
      const av = Math.trunc(Number(row.avatar)) || 0;
      const photo = snap && snap['zuvra.photo'];
      if (typeof okPhoto === 'function' && okPhoto(photo)) {
        Profiles.update(p.id, row.name, av, photo);
        if (typeof Profiles.setPub === 'function') Profiles.setPub(p.id, snap['zuvra.photoPub'] === '1');
      } else {
        Profiles.update(p.id, row.name, av);
      }
    } catch (e) { /* the profile keeps its look */ }
  };

  // The page starts again over what it wrote. After taking a cloud copy it first waits (a
  // while) for its upload under way, sent before: a save held at the server must not land after
  // the next page's.
  const restart = async (settle) => {
    br.leave();
    br.dropAt();
    br.stopUpload();
    if (settle) await br.uploadSettled();
    br.reload();
    return true;
  };

  // The writes of one step, whole: true when they landed. A refusal is told like any other of a
  // write the player asked for, and nothing of it is stored.
  const whole = (fn) => store.kept(store.whole(() => br.quietly(fn), { evenHeld: true }));

  // Nothing written, nothing sent over the cloud copy this visit, and the player told what to do.
  const refuse = (why) => {
    br.decided(true, why !== 'restoreRoom');
    const text = bindText(why);
    br.setMsg(text);
    callOut('acctNotice', text);
    br.emit();
    return false;
  };

  // The records of a copy this device now holds as the account's.
  const holds = (snap, uid) => {
    const a = syncStamp(snap['zuvra.__at']) || syncNextAt(Date.now(), 0);
    store.set('zuvra.__uid', uid);
    store.set('zuvra.__at', String(a));
    store.set('zuvra.__synced', String(a));
    store.setJson('zuvra.__base', { at: a, sum: syncSumOf(snap), own: false });
    return a;
  };

  // The progress now bound to account u becomes `data`, newer than every copy (the kept copy the
  // player asked back): it goes up before the page starts again.
  const bringBack = async (u, k, b, snap, row) => {
    const cloudAt = snap ? syncStamp(snap['zuvra.__at']) : 0;
    const ok = whole(() => {
      if (!b) store.setJson('zuvra.__guest', syncProgress());
      // Another account's unsent changes are kept in its place.
      if (b && b !== u.id) br.keepUnsent('account', b);
      br.dropKept(k);
      syncWrite(k.data);
      // Made over the cloud copy as it stands: that copy is the one this device knows now.
      if (b !== u.id) {
        store.set('zuvra.__uid', u.id);
        store.set('zuvra.__synced', String(cloudAt));
        if (snap) store.setJson('zuvra.__base', { at: cloudAt, sum: syncSumOf(snap), own: false });
        else store.remove('zuvra.__base');
        store.remove('zuvra.__sent');
      }
      store.set('zuvra.__at', String(syncNextAt(Date.now(), cloudAt)));
    });
    if (!ok) return refuse(b ? 'room' : 'guestRoom');
    br.moved(b === u.id ? 'cloud' : (b ? 'account' : 'signin'));
    if (b !== u.id) adoptLook(row, k.data);
    br.dropAt();
    br.decided(true);
    try {
      await br.snapshot();
    } catch (e) { /* the next start uploads it */ }
    br.noteNext('restored');
    return restart();
  };

  // What this device knows, for the decision.
  const known = (u, b, snap, waited) => {
    const cloud = syncCloudOf(snap);
    const first = !tookSeen;
    tookSeen = true;
    const base = syncBase();
    return {
      when: 'link',
      user: !!u,
      bound: !b ? 'guest' : !u || b === u.id ? 'same' : 'other',
      local: { sum: syncSumOf(syncProgress()), at: br.changedAt() },
      base,
      sent: syncSent(),
      cloud,
      held: !!snap && syncWithin(syncProgress(), snap, syncIsProgress),
      uploading: !waited && br.uploading(),
      again: first && !!took && !!cloud && cloud.sum === took,
    };
  };

  // The cloud copy is the progress here (this device's own upload whose answer never came back,
  // or the same progress made twice): it is the last copy now.
  const same = (k) => {
    store.local.setJson('zuvra.__base', { at: k.cloud.at || (k.base ? k.base.at : 0), sum: k.cloud.sum, own: k.sent.includes(k.cloud.sum) });
    if (k.cloud.at > syncStamp(store.local.get('zuvra.__synced'))) store.local.set('zuvra.__synced', String(k.cloud.at));
  };

  // The cloud copy replaces the progress here, with what it would destroy kept first: true when
  // it did (and the page starts again), else the decision for a device that had no room.
  const adopt = async (u, b, snap, row, k, d, inUpload) => {
    const ok = whole(() => {
      if (d.guest) store.setJson('zuvra.__guest', syncProgress());
      if (d.keep === 'account') br.keepUnsent('account', b);
      else if (d.keep) br.keepUnsent(d.keep, b, { by: k.cloud.at });
      syncWrite(snap);
      holds(snap, u.id);
      if (b !== u.id) store.remove('zuvra.__sent');
    });
    if (!ok) return syncDecide(Object.assign({}, k, { refused: 'adopt' }));
    br.moved(b === u.id ? 'cloud' : (b ? 'account' : 'signin'));
    adoptLook(row, snap);
    bindTookNote(k.cloud.sum);
    return restart(!inUpload);
  };

  // Before an upload: the cloud copy as it stands now. 'send' when the upload may go (the copy is
  // one this device knows), 'none' when it holds this progress already, 'gone' when another
  // device's copy was taken in its place or could not be (the page tells why).
  ops.checkCloud = async (snap, row) => {
    const u = st.user;
    const b = store.local.get('zuvra.__uid');
    if (!u || b !== u.id) return 'gone';
    const k = known(u, b, snap, true);
    const d = syncDecide(k);
    if (d.act === 'upload') return 'send';
    if (d.act === 'none') {
      if (k.cloud) same(k);
      return 'none';
    }
    const r = d.act === 'adopt' ? await adopt(u, b, snap, row, k, d, true) : d;
    if (r !== true && r.act === 'refuse') refuse(r.tell);
    return 'gone';
  };

  // The binding step: true when the page reloads, 'again' when it asks for a fresh link first
  // (an upload of this page was on its way and has now been answered). `keep`: signed out, the
  // changes that did not go up are kept in the same step as the guest progress comes back.
  ops.applyAuth = async (u, snap, row, waited = false, keep = null) => {
    const b = store.local.get('zuvra.__uid');
    if (u) {
      const k = br.keptWanted(u.id);
      if (k) return bringBack(u, k, b, snap, row);
    }
    const k = known(u, b, snap, waited);
    let d = syncDecide(k);
    if (d.act === 'wait') {
      await br.uploadSettled();
      return 'again';
    }

    if (d.act === 'none' && u && b === u.id) {
      if (k.cloud) same(k);
      br.decided(true);
      br.emit();
      return false;
    }

    if (d.act === 'adopt') {
      const r = await adopt(u, b, snap, row, k, d, false);
      if (r === true) return true;
      d = r;
    }

    if (d.act === 'upload' && u && b === u.id) {
      br.decided(true);
      br.cloudRead();
      br.snapshot({ even: true }).catch(() => {});
      br.emit();
      return false;
    }

    if (d.act === 'upload') {
      // A guest's first account, or another account without a copy: this progress (emptied for
      // another account's) becomes the account's first copy.
      const ok = whole(() => {
        if (d.guest) store.setJson('zuvra.__guest', syncProgress());
        if (d.keep) br.keepUnsent('account', b);
        if (d.wipe) syncWipe();
        for (const key of ['zuvra.__synced', 'zuvra.__base', 'zuvra.__sent']) store.remove(key);
        store.set('zuvra.__uid', u.id);
      });
      if (!ok) d = syncDecide(Object.assign({}, k, { refused: 'guest' }));
      else {
        br.moved(b ? 'account' : 'signin');
        br.decided(true);
        br.cloudRead();
        if (d.reload) {
          // The emptied progress reaches the new account before the page starts again.
          try {
            await br.snapshot();
          } catch (e) { /* the next start uploads it */ }
          return restart();
        }
        br.snapshot().catch(() => {});
        br.emit();
        return false;
      }
    }

    if (d.act === 'restore') {
      const g = store.local.json('zuvra.__guest');
      const ok = whole(() => {
        if (keep) br.keepUnsent(keep, b);
        syncWrite(g && typeof g === 'object' && !Array.isArray(g) ? g : {});
        for (const key of ['zuvra.__uid', 'zuvra.__synced', 'zuvra.__base', 'zuvra.__sent', 'zuvra.__me', 'zuvra.__q', 'zuvra.__sess']) store.remove(key);
      });
      if (!ok) d = syncDecide(Object.assign({}, k, { refused: 'restore' }));
      else {
        br.moved('signout');
        return restart();
      }
    }

    if (d.act === 'refuse') return refuse(d.tell);
    br.emit();
    return false;
  };
  return { ops };
});
