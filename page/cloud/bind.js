// Cloud sync, the binding step: at each sign-in it decides, without merging keys, whether the
// cloud copy replaces the local progress or the local progress goes up; guest progress is set
// aside while an account is bound and comes back at sign-out. Whatever a replacement would
// destroy unsent is kept first (kept.js), and other tabs hear of it before any key changes.

bridgePart('binding', (br) => {
  const ops = {};
  const { st } = br;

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

  const restart = () => {
    br.leave();
    br.dropAt();
    br.stopUpload();
    br.reload();
    return true;
  };

  // The progress now bound to account u becomes `data`, newer than every copy (the kept copy the
  // player asked back): it goes up before the page starts again.
  const bringBack = async (u, k, b, cloudAt, row) => {
    br.moved(b === u.id ? 'cloud' : (b ? 'account' : 'signin'));
    if (!b) store.local.setJson('zuvra.__guest', syncProgress());
    br.dropKept();
    // Another account's unsent changes are kept in its place.
    if (b && b !== u.id) br.keepUnsent('account', b);
    syncWrite(k.data);
    if (b !== u.id) adoptLook(row, k.data);
    br.dropAt();
    if (b !== u.id) {
      store.local.set('zuvra.__uid', u.id);
      store.local.set('zuvra.__synced', String(cloudAt));
    }
    store.local.set('zuvra.__at', String(Math.max(Date.now(), cloudAt + 1)));
    try {
      await br.snapshot();
    } catch (e) { /* the next start uploads it */ }
    br.noteNext('restored');
    return restart();
  };

  // The binding step: true when the page reloads.
  ops.applyAuth = async (u, snap, row) => {
    const b = store.local.get('zuvra.__uid');
    const cloudAt = snap ? cloudNum(snap['zuvra.__at']) || 0 : 0;
    if (u) {
      const k = br.keptWanted(u.id);
      if (k) return bringBack(u, k, b, cloudAt, row);
    }
    if (u && b === u.id) {
      const synced = cloudNum(store.local.get('zuvra.__synced')) || 0;
      // The cloud copy is this very progress when its stamp is the local one: this device's own
      // upload whose answer never came back. Nothing to replace.
      if (snap && cloudAt > synced && cloudAt === (cloudNum(store.local.get('zuvra.__at')) || 0)) {
        store.local.set('zuvra.__synced', String(cloudAt));
      } else if (snap && cloudAt > synced) {
        br.moved('cloud');
        br.keepUnsent('cloud', b, { by: cloudAt });
        syncWrite(snap);
        adoptLook(row, snap);
        br.dropAt();
        store.local.set('zuvra.__at', String(cloudAt));
        store.local.set('zuvra.__synced', String(cloudAt));
        return restart();
      }
      br.snapshot().catch(() => {});
      br.emit();
      return false;
    }
    if (u) {
      br.moved(b ? 'account' : 'signin');
      if (!b) store.local.setJson('zuvra.__guest', syncProgress());
      // The progress of the account bound before, with changes that never reached it.
      else br.keepUnsent('account', b);
      if (snap) {
        const a = typeof snap['zuvra.__at'] === 'string' && snap['zuvra.__at'] ? snap['zuvra.__at'] : String(Date.now());
        syncWrite(snap);
        adoptLook(row, snap);
        br.dropAt();
        store.local.set('zuvra.__uid', u.id);
        store.local.set('zuvra.__at', a);
        store.local.set('zuvra.__synced', a);
        return restart();
      }
      if (b) {
        syncWipe();
        store.local.remove('zuvra.__synced');
      }
      store.local.set('zuvra.__uid', u.id);
      if (b) {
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
    if (b) {
      br.moved('signout');
      const g = store.local.json('zuvra.__guest');
      syncWrite(g && typeof g === 'object' && !Array.isArray(g) ? g : {});
      for (const k of ['zuvra.__uid', 'zuvra.__synced', 'zuvra.__me', 'zuvra.__q', 'zuvra.__sess']) store.local.remove(k);
      return restart();
    }
    br.emit();
    return false;
  };
  return { ops };
});
