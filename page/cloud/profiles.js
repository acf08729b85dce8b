// Local profiles: several players keep their own progress on one device. The active profile's
// progress is the live "zuvra." keys; every other profile's keys rest in one stash record. Also the
// player pictures used everywhere: eight avatars or a square JPEG photo. No DOM here: pictures are
// markup text, and every picture that reaches a src passes okPhoto / okBg first.

// Avatar = [index into the palette colours, shape].
const AVATARS = [[0, 0], [1, 1], [2, 2], [3, 3], [4, 4], [5, 5], [1, 2], [3, 0]];
const PROF_STASH = 'zuvrap.data.';
const PROF_NAME_MAX = 16;
// Ids are "p" and a time in base 36; an active id longer than this is no id of ours.
const PROF_ID_MAX = 64;
const PROF_RELOAD_MS = 60;
// Fallback colours when the palette is not part of the page (Node tests of this file alone).
const PROF_COLORS = ['#E5484D', '#F2A23A', '#F5D547', '#46B07A', '#3E8EDE', '#8E5BD9'];

function okPhoto(s) {
  return typeof s === 'string' && s.length < 200000 && /^data:image\/jpeg;base64,[A-Za-z0-9+/=]+$/.test(s);
}

// Chat backgrounds: the same test with a larger limit.
function okBg(s) {
  return typeof s === 'string' && s.length < 1200000 && /^data:image\/jpeg;base64,[A-Za-z0-9+/=]+$/.test(s);
}

function profAvIndex(i) {
  const n = Math.trunc(Number(i));
  return Number.isFinite(n) ? ((n % 8) + 8) % 8 : 0;
}

function profPx(size, dflt) {
  const n = Math.round(Number(size));
  return Number.isFinite(n) && n > 0 && n <= 512 ? n : dflt;
}

function profColor(ci) {
  const board = typeof bdColors === 'function' ? bdColors() : null;
  const list = Array.isArray(board) && board.length >= 6 ? board : PROF_COLORS;
  const c = String(list[ci] || PROF_COLORS[ci] || '#888888');
  return /^#[0-9a-fA-F]{6}$/.test(c) ? c : PROF_COLORS[ci];
}

// A colour moved toward black by the fraction f.
function profDarken(hex, f) {
  const n = parseInt(hex.slice(1), 16);
  const ch = (s) => Math.round(((n >> s) & 255) * (1 - f)).toString(16).padStart(2, '0');
  return `#${ch(16)}${ch(8)}${ch(0)}`;
}

function profShape(shape, ink) {
  const fs = `fill="${ink}" stroke="${ink}"`;
  switch (shape) {
    case 1: return `<path d="M12 7L17 16H7Z" ${fs} stroke-width="1.2" stroke-linejoin="round"/>`;
    case 2: return `<path d="M12 6L18 12L12 18L6 12Z" ${fs} stroke-width="1.2" stroke-linejoin="round"/>`;
    case 3: return `<path d="M8 8H16V16H8Z" ${fs} stroke-width="1.2" stroke-linejoin="round"/>`;
    case 4: return `<path d="M12 7V17M7 12H17" fill="none" stroke="${ink}" stroke-width="2.4" stroke-linecap="round"/>`;
    case 5: return `<circle cx="12" cy="12" r="4" fill="none" stroke="${ink}" stroke-width="2"/>`;
    default: return `<circle cx="12" cy="12" r="3.2" ${fs} stroke-width="1"/>`;
  }
}

function avatarHTML(i, size = 40) {
  const [ci, shape] = AVATARS[profAvIndex(i)];
  const px = profPx(size, 40);
  const col = profColor(ci);
  const glyph = Math.max(1, Math.round(px * 0.46));
  return `<span class="pav" style="width:${px}px;height:${px}px;--c:${col}" aria-hidden="true">`
    + `<svg viewBox="0 0 24 24" width="${glyph}" height="${glyph}">${profShape(shape, profDarken(col, 0.45))}</svg></span>`;
}

// A photo that fails the test shows nothing rather than reaching the markup.
function photoHTML(img, size = 40) {
  const px = profPx(size, 40);
  if (!okBg(img)) return `<span class="pav pphoto" style="width:${px}px;height:${px}px" aria-hidden="true"></span>`;
  return `<span class="pav pphoto" style="width:${px}px;height:${px}px" aria-hidden="true"><img alt="" src="${img}" width="${px}" height="${px}"></span>`;
}

function meHTML(p, size = 40) {
  if (p && okPhoto(p.photo)) return photoHTML(p.photo, size);
  return avatarHTML(p ? p.av : 0, size);
}

function otherAv(thumb, av, size = 40) {
  return okPhoto(thumb) ? photoHTML(thumb, size) : avatarHTML(av, size);
}

// Lower case under Turkish rules: I → ı and İ → i.
function profLower(s) {
  return String(s).replace(/I/g, 'ı').replace(/\u0130/g, 'i').toLowerCase();
}

function profClean(name) {
  const s = String(name === null || name === undefined ? '' : name).replace(/[<>]/g, '').replace(/\s+/g, ' ').trim();
  return Array.from(s).slice(0, PROF_NAME_MAX).join('').trim();
}

// A profile as stored, cleaned; null when it cannot be one.
function profEntry(p) {
  if (!p || typeof p !== 'object' || typeof p.id !== 'string' || !p.id || typeof p.name !== 'string') return null;
  const e = { id: p.id, name: p.name, av: profAvIndex(p.av), created: Number.isFinite(Number(p.created)) ? Number(p.created) : 0 };
  if (okPhoto(p.photo)) {
    e.photo = p.photo;
    if (p.photoPub === true) e.photoPub = true;
  }
  return e;
}

function profNum(v) {
  const n = Number(v);
  return Number.isFinite(n) ? n : 0;
}

// {tro, rounds, best} from a profile's keys (text values by key).
function profStatsOf(get, keys) {
  const json = (k) => {
    try {
      const v = JSON.parse(get(k));
      return v && typeof v === 'object' ? v : null;
    } catch (e) {
      return null;
    }
  };
  const t = json('zuvra.trophy');
  const l = json('zuvra.life');
  let best = 0;
  for (const k of keys) {
    if (k.startsWith('zuvra.best')) best = Math.max(best, profNum(get(k)));
  }
  return { tro: t ? Math.max(0, Math.trunc(profNum(t.total))) : 0, rounds: l ? Math.max(0, Math.trunc(profNum(l.rounds))) : 0, best: Math.trunc(best) };
}

// `reload` restarts the page, `onLeave(fn)` runs fn as the page goes away (after every handler
// registered before it). The registry and the stashes are written directly (store.local): they
// are no progress of a profile, and a profile's own keys move without marking a change.
function profMake(reload, onLeave) {
  const get = store.local.get;
  const put = store.local.set;
  const del = store.local.remove;
  const allKeys = store.keys;
  const ownKeys = () => allKeys().filter(store.isOwn);

  // The registry's entries as stored: an empty list when it cannot be read.
  const readList = (text) => {
    const out = [];
    try {
      const v = JSON.parse(text);
      if (Array.isArray(v)) {
        const seen = new Set();
        for (const p of v) {
          const e = profEntry(p);
          if (e && !seen.has(e.id)) {
            seen.add(e.id);
            out.push(e);
          }
        }
      }
    } catch (e) {
      return [];
    }
    return out;
  };
  let list = readList(get('zuvrap.list'));
  let activeId = get('zuvrap.active') || '';
  // A list that cannot be read (damaged, or with no entry left) while the active id and its
  // progress are there: the player is not new. Their entry comes back under a default name.
  if (!list.length && activeId && activeId.length <= PROF_ID_MAX && ownKeys().length) {
    list.push({ id: activeId, name: profClean(typeof __t === 'function' ? __t('Oyuncu') : 'Oyuncu'), av: 0, created: 0 });
    put('zuvrap.list', JSON.stringify(list));
  }
  if (!list.some((p) => p.id === activeId)) activeId = list.length ? list[0].id : '';

  // Another tab on this storage writes the registry too (a profile deleted, renamed, a new
  // picture): each use starts from the registry as stored, so that a write here never brings
  // back what the other tab took out, nor an old name.
  let seen = [get('zuvrap.list'), get('zuvrap.active')];
  const fresh = () => {
    const now = [get('zuvrap.list'), get('zuvrap.active')];
    if (now[0] === seen[0] && now[1] === seen[1]) return;
    seen = now;
    const stored = readList(now[0]);
    if (stored.length) list = stored;
    if (now[1] && list.some((p) => p.id === now[1])) activeId = now[1];
  };

  const find = (id) => list.find((p) => p.id === id) || null;
  const copy = (p) => (p ? { ...p } : null);
  // Whether the registry's last write held: a profile the device refused is gone at the next start.
  let kept = true;
  const save = () => {
    const a = put('zuvrap.list', JSON.stringify(list));
    kept = put('zuvrap.active', activeId) && a;
    seen = [get('zuvrap.list'), get('zuvrap.active')];
    return kept;
  };
  // Handlers that save on the way out (the running round, the change stamp) would write the old
  // profile's state into the keys just loaded: those keys are put back as loaded at that moment.
  const later = () => {
    const loaded = {};
    for (const k of ownKeys()) loaded[k] = get(k);
    if (typeof onLeave === 'function') {
      try {
        onLeave(() => {
          for (const k of ownKeys()) if (!Object.prototype.hasOwnProperty.call(loaded, k)) del(k);
          for (const [k, v] of Object.entries(loaded)) if (get(k) !== v) put(k, v);
        });
      } catch (e) { /* nothing to watch */ }
    }
    setTimeout(() => {
      try {
        reload();
      } catch (e) { /* the next start shows the new profile */ }
    }, PROF_RELOAD_MS);
  };
  // Other tabs on this storage hear it before any key moves, and start again in the new profile.
  const moving = () => {
    callOut('followMoved', 'profile');
  };
  const own = () => {
    const data = {};
    for (const k of ownKeys()) {
      const v = get(k);
      if (v !== null) data[k] = v;
    }
    return data;
  };
  // The active profile's keys set aside; false when the device refused them (nothing may go then).
  const stash = (data) => !activeId || put(PROF_STASH + activeId, JSON.stringify(data));
  const wipe = () => {
    for (const k of ownKeys()) del(k);
  };
  const putAll = (data) => Object.entries(data).every(([k, v]) => typeof v !== 'string' || !store.isOwn(k) || put(k, v));
  // The other profile's keys in place of the active one's (mine, as stashed). A refused key puts
  // the active one's back: the other stays in its stash, whole.
  const load = (id, mine) => {
    wipe();
    let data = null;
    try {
      data = JSON.parse(get(PROF_STASH + id));
    } catch (e) {
      data = null;
    }
    if (data && typeof data === 'object' && !Array.isArray(data) && !putAll(data)) {
      wipe();
      putAll(mine);
      if (activeId) del(PROF_STASH + activeId);
      return false;
    }
    del(PROF_STASH + id);
    return true;
  };
  const newId = () => {
    let id = `p${Date.now().toString(36)}`;
    for (let n = 1; find(id); n++) id = `p${(Date.now() + n).toString(36)}`;
    return id;
  };
  const add = (name, av, photo) => {
    const p = { id: newId(), name: profClean(name), av: profAvIndex(av), created: Date.now() };
    if (okPhoto(photo)) p.photo = photo;
    list.push(p);
    return p;
  };
  const check = (name, except) => {
    const n = profClean(name);
    if (Array.from(n).length < 2) return __t('Ad en az 2 karakter olmalı.');
    const low = profLower(n);
    if (list.some((p) => p.id !== except && profLower(p.name) === low)) return __t('Bu cihazda bu adla bir profil var.');
    return '';
  };

  const api = {
    get list() {
      fresh();
      return list.map(copy);
    },
    get activeId() {
      fresh();
      return activeId;
    },
    get kept() { return kept; },
    active: () => {
      fresh();
      return copy(find(activeId));
    },
    clean: profClean,
    check: (name, except) => {
      fresh();
      return check(name, except);
    },
    // The keys already stored become the new profile's progress.
    createFirst(name, av, photo) {
      fresh();
      if (check(name)) return null;
      if (activeId) return api.create(name, av, photo);
      const p = add(name, av, photo);
      activeId = p.id;
      save();
      return copy(p);
    },
    // The new profile starts from nothing; the page reloads.
    // Null when the device refused to set the active profile aside: nothing moved.
    create(name, av, photo) {
      fresh();
      if (check(name) || !stash(own())) return null;
      moving();
      wipe();
      const p = add(name, av, photo);
      activeId = p.id;
      save();
      later();
      return copy(p);
    },
    // False when the device refused the move: the active profile stays as it was.
    switchTo(id) {
      fresh();
      if (id === activeId || !find(id)) return false;
      const mine = own();
      if (!stash(mine)) return false;
      moving();
      if (!load(id, mine)) return false;
      activeId = id;
      save();
      later();
      return true;
    },
    // A name that cleans to less than two characters leaves the name as it was.
    update(id, name, av, ...photo) {
      fresh();
      const p = find(id);
      if (!p) return false;
      const n = profClean(name);
      if (Array.from(n).length >= 2) p.name = n;
      if (av !== undefined) p.av = profAvIndex(av);
      if (photo.length) {
        if (okPhoto(photo[0])) p.photo = photo[0];
        else {
          delete p.photo;
          delete p.photoPub;
        }
      }
      save();
      return true;
    },
    setPub(id, on) {
      fresh();
      const p = find(id);
      if (!p) return false;
      if (on === true && okPhoto(p.photo)) p.photoPub = true;
      else delete p.photoPub;
      save();
      return true;
    },
    remove(id) {
      fresh();
      if (!id || id === activeId || !find(id)) return false;
      list = list.filter((p) => p.id !== id);
      del(PROF_STASH + id);
      save();
      return true;
    },
    // Takes `key` out of every inactive profile's stash whose text of it passes test.
    dropStashed(key, test) {
      for (const k of allKeys()) {
        if (!k.startsWith(PROF_STASH)) continue;
        let data = null;
        try {
          data = JSON.parse(get(k));
        } catch (e) {
          data = null;
        }
        if (!data || typeof data !== 'object' || Array.isArray(data) || typeof data[key] !== 'string' || !test(data[key])) continue;
        delete data[key];
        put(k, JSON.stringify(data));
      }
    },
    stats(id) {
      fresh();
      if (id === activeId && activeId) return profStatsOf(get, allKeys());
      let data = null;
      try {
        data = JSON.parse(get(PROF_STASH + id));
      } catch (e) {
        data = null;
      }
      if (!data || typeof data !== 'object' || Array.isArray(data)) data = {};
      return profStatsOf((k) => (typeof data[k] === 'string' ? data[k] : null), Object.keys(data));
    },
  };
  return api;
}

const Profiles = profMake(() => HOST_LOC.reload(), (fn) => {
  window.addEventListener('visibilitychange', fn);
  window.addEventListener('pagehide', fn);
});
