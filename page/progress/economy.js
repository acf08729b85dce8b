// Grants, match gold, road payments, box purchase, rolls and openings. Every payment of the game
// passes Economy.grant under a key that pays once, ever: the wallet's `done` ledger. No document
// here; screens are re-rendered through guarded calls.

const ECON_DAY_MS = 86400000;
const ECON_PRUNE_DAYS = 120;
// Their events come again (every start re-grants earned achievements and reached road rewards, a
// level can be solved again, sets are checked at every menu view), so their keys are kept for ever.
const ECON_KEEP_PREFIXES = ['ach:', 'road:', 'puz:', 'set:'];

// The device's local day (year-month-day), as the calendar, missions and the wallet count days.
function econToday() {
  if (typeof localDay === 'function') {
    try { return String(localDay()); } catch (e) { /* own form below */ }
  }
  const d = new Date();
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

function econIsPart(id) {
  try {
    return !!PROG_LOOKS.isPart && !!PROG_LOOKS.isPart(id);
  } catch (e) {
    return false;
  }
}

// Only the record's own keys count: "constructor" or "toString" are no looks.
function econUnlocked(id) {
  return !!tro && !!tro.unlocked && Object.hasOwn(tro.unlocked, id) && !!tro.unlocked[id];
}

// Whether an item counts as owned for rewards and boxes.
function owned(id) {
  const s = String(id);
  const pal = s.startsWith('pal:');
  if (adminAll && (pal || econIsPart(s))) return true;
  try {
    if (s.startsWith('ui:') && PROG_LOOKS.uiOpen) return !!PROG_LOOKS.uiOpen(s.slice(3));
    if (pal) return !!rewardOpen(s);
  } catch (e) { /* the trophy record decides */ }
  return econUnlocked(s);
}

function econPending(id) {
  return !!Wallet.st && Wallet.st.pend.includes(id);
}

// Wallet amounts read "∞" in admin mode; a price (kind 'price') is always its number.
function goldShow(n, kind) {
  if (kind !== 'price' && Wallet.st && Wallet.st.admin) return '∞';
  return progNum(n);
}

// Progression's counts changed: the menu, when it shows, draws them again.
function renderMenuIfOpen() {
  emit('progress', true);
}

// Pays a reward record into the wallet, reporting into out what was paid.
function econApply(reward, why, out) {
  const w = Wallet.st;
  const r = reward && typeof reward === 'object' ? reward : {};
  const gold = Math.floor(Number(r.gold) || 0);
  if (gold > 0) {
    w.gold += gold;
    w.earned += gold;
    out.gold = (out.gold || 0) + gold;
    Wallet.log(why, gold, null, null);
  }
  if (r.box && Object.prototype.hasOwnProperty.call(BOXES, r.box)) {
    const n = Math.max(1, Math.floor(Number(r.n) || 1));
    const t = Date.now();
    for (let i = 0; i < n; i++) w.boxes.push({ id: Wallet.newId(), type: r.box, src: String(why), t });
    out.box = r.box;
    out.boxes = (out.boxes || 0) + n;
    Wallet.log(why, 0, r.box, null);
  }
  if (typeof r.item === 'string' && r.item) {
    if (owned(r.item) || econPending(r.item)) {
      // The item's own rarity, or what the record says instead (a box opening pays by its roll).
      const dup = r.dup && typeof r.dup === 'object' ? r.dup : { gold: ECON.dup[rarityOf(r.item)] };
      econApply(dup, why + '-dup', out);
      out.dupOf = r.item;
    } else {
      w.pend.push(r.item);
      out.id = r.item;
      Wallet.log(why, 0, null, r.item);
    }
  }
  if (r.special) {
    const id = SPECIAL_POOL.find((x) => !owned(x) && !econPending(x));
    if (id) {
      w.pend.push(id);
      out.id = id;
      Wallet.log(why, 0, null, id);
    } else {
      econApply(ECON.specialDup, why, out);
    }
  }
}

// Runs fn, a change of the wallet (and, through its pending items, of the trophy record, or of a
// record that pays through the wallet), so that it lands whole or not at all. When the device
// refused a write, every record it wrote is read again as stored: this page shows what the device
// holds, and Economy.refused tells the screen why.
function econLand(fn) {
  const r = store.whole(fn);
  Economy.refused = !r.ok;
  if (r.ok) return true;
  if (r.keys.includes(WALLET_KEY)) Wallet.load();
  if (r.keys.includes(TRO_KEY)) trophyLoad();
  // The other records (login, missions, ...) and the screens that show them.
  callOut('progReload', r.keys.filter((k) => k !== WALLET_KEY && k !== TRO_KEY));
  return false;
}

function econPick(rows) {
  const sum = rows.reduce((s, r) => s + r[1], 0);
  let x = Math.random() * sum;
  for (const row of rows) {
    if (x < row[1]) return row[0];
    x -= row[1];
  }
  return rows[rows.length - 1][0];
}

const Economy = {
  booting: true,
  // The last grant, purchase or opening did not happen because the device refused to store it.
  refused: false,
  // Road payments since game over last emptied it (the gold note lists them).
  roadBuf: [],

  // The outcome, or null: the key is empty or paid, or the device refused the payment (refused).
  grant(key, reward, why) {
    Economy.refused = false;
    // The stored ledger decides: another tab of the page may have paid the key already.
    Wallet.sync();
    const w = Wallet.st;
    // Before the wallet has loaded nothing is paid: start-up grants again what was due.
    if (!w || typeof key !== 'string' || !key || Object.prototype.hasOwnProperty.call(w.done, key)) return null;
    w.done[key] = Date.now();
    const out = {};
    econApply(reward, why || key.split(':')[0], out);
    if (!econLand(() => Wallet.save() && Wallet.flushPend())) return null;
    if (!Economy.booting) renderMenuIfOpen();
    return out;
  },

  given(key) {
    return !!Wallet.st && Object.prototype.hasOwnProperty.call(Wallet.st.done, String(key));
  },

  prune() {
    const w = Wallet.st;
    if (!w) return 0;
    const limit = Date.now() - ECON_PRUNE_DAYS * ECON_DAY_MS;
    let n = 0;
    for (const [k, t] of Object.entries(w.done)) {
      if (ECON_KEEP_PREFIXES.some((p) => k.startsWith(p))) continue;
      if (!(t >= limit)) {
        delete w.done[k];
        n++;
      }
    }
    return n;
  },

  matchGold(score, moves) {
    const m = ECON.match;
    if ((Number(moves) || 0) < m.minMoves) return { gold: 0, base: 0, full: 0, reduced: false };
    let base = Math.floor(Math.max(0, Number(score) || 0) / m.per);
    if (m.cap > 0) base = Math.min(base, m.cap);
    let full = base;
    if (m.dayFull > 0) {
      const w = Wallet.st;
      const used = w && w.day.d === econToday() ? w.day.mg : 0;
      full = Math.max(0, Math.min(base, m.dayFull - used));
    }
    const gold = full + Math.floor((base - full) * m.after);
    return { gold, base, full, reduced: gold < base };
  },

  // Match gold once per match; the answer also carries the score and moves for the gold note.
  onMatch(matchId, score, moves) {
    Wallet.sync();
    const w = Wallet.st;
    const key = 'm:' + matchId;
    if (!w || matchId === undefined || matchId === null || matchId === '' || Economy.given(key)) return null;
    const res = Economy.matchGold(score, moves);
    const today = econToday();
    if (w.day.d !== today) w.day = { d: today, mg: 0 };
    w.day.mg += res.full;
    if (!Economy.grant(key, res.gold > 0 ? { gold: res.gold } : {}, 'match')) return null;
    return { gold: res.gold, base: res.base, full: res.full, reduced: res.reduced, score: Number(score) || 0, moves: Number(moves) || 0 };
  },

  achReward(a) {
    const c = ECON.ach;
    const reward = { gold: a && a.reward ? c.cosmetic : c.base };
    if (a && c.legendBox.includes(a.id)) reward.box = 'legend';
    return reward;
  },

  onAch(a) {
    if (!a || !a.id) return null;
    return Economy.grant('ach:' + a.id, Economy.achReward(a), 'ach');
  },

  // Pays every reached road reward not paid yet, walking at most ROAD_WALK_MAX rewards.
  syncRoad() {
    const paid = [];
    if (!Wallet.st) return paid;
    for (let i = 0; i < ROAD_WALK_MAX; i++) {
      const r = rewardAt(i);
      if (!econUnlocked(r.id)) break;
      const o = Economy.grant('road:' + r.id, i < ECON.road.length ? ECON.road[i] : ECON.roadEndless, 'road');
      if (o) paid.push({ r, o });
    }
    Economy.roadBuf.push(...paid);
    return paid;
  },

  // The new box's id, or null: not for sale, not enough gold, or refused by the device (refused);
  // the price and the box are one write.
  buy(type) {
    Economy.refused = false;
    Wallet.sync();
    const w = Wallet.st;
    const b = Object.prototype.hasOwnProperty.call(BOXES, type) ? BOXES[type] : null;
    if (!w || !b || !b.shop || w.gold < b.price) return null;
    w.gold -= b.price;
    w.spent += b.price;
    const id = Wallet.newId();
    w.boxes.push({ id, type, src: 'buy', t: Date.now() });
    Wallet.log('buy', -b.price, type, null);
    if (!econLand(() => Wallet.save())) return null;
    renderMenuIfOpen();
    return id;
  },

  // A rarity's pool without the owned and the pending ids.
  free(rarity) {
    const pool = Object.prototype.hasOwnProperty.call(BOX_ITEMS, rarity) ? BOX_ITEMS[rarity] : [];
    return pool.filter((id) => !owned(id) && !econPending(id));
  },

  // Ids not yet owned over the rarities this box can roll.
  boxLeft(type) {
    const b = Object.hasOwn(BOXES, type) ? BOXES[type] : null;
    if (!b) return 0;
    return b.odds.reduce((n, [r]) => n + Economy.free(r).length, 0);
  },

  roll(type) {
    const b = Object.hasOwn(BOXES, type) ? BOXES[type] : null;
    if (!b) return null;
    const avail = b.odds.filter(([r]) => Economy.free(r).length > 0);
    if (!avail.length) {
      const tier = econPick(b.odds);
      const pool = BOX_ITEMS[tier];
      return pool.length ? { id: pool[Math.floor(Math.random() * pool.length)], tier } : null;
    }
    const tier = econPick(avail);
    const free = Economy.free(tier);
    return { id: free[Math.floor(Math.random() * free.length)], tier };
  },

  // The box's result, or null: no such box, or refused by the device (refused). The box leaves
  // the wallet in the same write that keeps its item pending; the item then moves into the
  // trophy record, and the wallet lets it go only once that is stored.
  open(boxId) {
    Economy.refused = false;
    Wallet.sync();
    const w = Wallet.st;
    if (!w) return null;
    const at = w.boxes.findIndex((b) => b.id === boxId);
    if (at < 0) return null;
    const box = w.boxes[at];
    const rolled = Economy.roll(box.type);
    if (!rolled) return null;
    w.boxes.splice(at, 1);
    w.opens += 1;
    let res;
    if (owned(rolled.id) || econPending(rolled.id)) {
      // Compensation by the rarity the box rolled.
      const gold = ECON.dup[rolled.tier];
      w.gold += gold;
      w.earned += gold;
      res = { kind: 'item', id: rolled.id, tier: rolled.tier, dup: true, gold };
    } else {
      w.pend.push(rolled.id);
      res = { kind: 'item', id: rolled.id, tier: rolled.tier, dup: false };
    }
    res.box = box.id;
    res.type = box.type;
    res.t = Date.now();
    w.opened.unshift(res);
    if (w.opened.length > WALLET_OPENED_MAX) w.opened.length = WALLET_OPENED_MAX;
    Wallet.log('open:' + box.type, res.dup ? res.gold : 0, null, rolled.id);
    if (!econLand(() => Wallet.save() && Wallet.flushPend())) return null;
    renderMenuIfOpen();
    return res;
  },

  register(entries) {
    econRegister(entries);
  },

  // Another change of progress records that pays or spends through the wallet (a claim, a theme
  // bought with gold), landed the same way: true when it is stored whole.
  land(fn) {
    Economy.refused = false;
    return econLand(fn);
  },

  // Start-up after the wallet has loaded: pending items, pruning, the grants that may have been
  // missed (earned achievements, reached road rewards), and the note of what they paid.
  bootGrants() {
    const w = Wallet.st;
    if (!w) return;
    Economy.booting = true;
    const gold0 = w.gold;
    const boxes0 = w.boxes.length;
    Wallet.flushPend();
    Economy.prune();
    try {
      const list = typeof ACH_DEFS !== 'undefined' && Array.isArray(ACH_DEFS) ? ACH_DEFS : [];
      const got = typeof life !== 'undefined' && life && life.ach && typeof life.ach === 'object' ? life.ach : {};
      for (const a of list) if (a && got[a.id]) Economy.onAch(a);
    } catch (e) {
      if (typeof console !== 'undefined') console.warn('economy: achievement grants', e && e.message);
    }
    Economy.syncRoad();
    Economy.roadBuf.length = 0;
    // A grant the device refused read the wallet again: the note counts what is held now.
    const now = Wallet.st;
    const gold = now.admin ? 0 : now.gold - gold0;
    const boxes = now.boxes.length - boxes0;
    if (gold > 0 || boxes > 0) {
      const r = now.retro && typeof now.retro === 'object' ? now.retro : { gold: 0, boxes: 0 };
      now.retro = { gold: (Number(r.gold) || 0) + Math.max(0, gold), boxes: (Number(r.boxes) || 0) + Math.max(0, boxes), t: Date.now() };
    }
    Economy.booting = false;
    Wallet.save();
  },
};
