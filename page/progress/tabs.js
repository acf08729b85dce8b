// The progress records this tab holds, read again from storage when it changed under them:
// another tab of the page on the same storage wrote them (its writes arrive here as `storage`
// events), so that neither tab's next save undoes what the other did; or an operation of this tab
// could not be stored whole and was put back (progReload). (That a grant key pays once across tabs
// is the wallet's stored ledger's job.)

// The records read again, each by its owner's loader (none of them writes unless a new day
// begins). `force`: read even when the wallet's text is the one this tab last saw.
function progTabRecords() {
  return [
    [WALLET_KEY, (force) => (force ? Wallet.load() : Wallet.sync())],
    [TRO_KEY, () => trophyLoad()],
    [LIFE_KEY, () => { life = lifeLoad(); }],
    [LOGIN_KEY, () => Login.load()],
    [WIN_KEY, () => WinStreak.load()],
    [DAILY_KEY, () => Daily.load()],
    ['zuvra.dda', () => loadDda()],
  ];
}

// Best scores: one key per mode and day.
function progTabIsBest(key) {
  return typeof key === 'string' && (key.startsWith('zuvra.best') || key.startsWith('zuvra.dailyBest.'));
}

function progTabShown(id) {
  try {
    return isShown(id);
  } catch (e) {
    return false;
  }
}

// What is on screen follows: the look (an equip or the admin mode), the menu with its cards, and
// the progress screen that is open.
function progTabRedraw(look) {
  const calls = [
    [look, PROG_LOOKS.apply],
    [progTabShown('intro') || progTabShown('tasksPage'), () => emit('progress')],
    [progTabShown('shopPanel'), renderShop],
    [progTabShown('boxDetail'), renderBoxDetail],
    [progTabShown('collPanel'), PROG_LOOKS.renderColl],
    [progTabShown('rewardPanel'), renderReward],
    [progTabShown('dayPanel'), renderDayBoxes],
    [progTabShown('streakPanel'), renderStreakPanel],
    [progTabShown('achPanel'), renderAch],
    [progTabShown('roadPanel'), renderRoad],
    [progTabShown('profilePage'), renderProfilePage],
  ];
  for (const [on, fn] of calls) if (on) callOut(fn);
}

// Reads the records stored under keys again and redraws what shows them; true when any was.
function progTabReload(keys, force) {
  const hit = progTabRecords().filter(([k]) => keys.includes(k));
  if (!hit.length) return false;
  const admin = adminAll;
  for (const [, reload] of hit) {
    try {
      reload(force);
    } catch (err) { /* the record stays as this tab had it */ }
  }
  progTabRedraw(admin !== adminAll || hit.some(([k]) => k === TRO_KEY));
  return true;
}

// After an operation that was put back (store.whole): this tab shows what the device holds.
function progReload(keys) {
  return Array.isArray(keys) && progTabReload(keys, true);
}

function progTabChanged(e) {
  try {
    if (e.storageArea && e.storageArea !== localStorage) return;
  } catch (err) {
    return;
  }
  // A null key: the other tab cleared the storage.
  const all = e.key === null;
  if (all || progTabIsBest(e.key)) {
    callOut('bestFollow');
  }
  progTabReload(all ? progTabRecords().map(([k]) => k) : [e.key], false);
}

// After step 9, once every record has loaded.
function progTabsListen() {
  if (typeof window !== 'undefined' && typeof window.addEventListener === 'function') window.addEventListener('storage', progTabChanged);
}

if (typeof onBoot === 'function') onBoot(9, progTabsListen);
