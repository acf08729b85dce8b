// The page's one way to local storage. Storage failures (full, blocked, private mode) never throw
// at the caller: reads give null, and every write answers whether it held.
//
// store.get/set/remove: profile keys ("zuvra."); every write or removal marks progress as changed
// for the cloud copy. store.local: local storage directly, no mark: device keys, account records.
// store.whole(fn): an operation that writes several profile records lands whole or not at all.
// store.onRefused(fn): told once, at the first profile write the device refused.
// store.isOwn/isProgress: the key families that move with a profile and go up with its progress.
// Loaded before every other script, so no caller needs a fallback of its own.
const store = (() => {
  // Settings of the device that share the profile prefix: they never move with a profile and never
  // go up with its progress.
  const DEVICE_KEYS = ['zuvra.audio', 'zuvra.vib', 'zuvra.upd'];

  // The operation under way (whole): the text each key it wrote held before, and whether a
  // write of it was refused.
  let op = null;
  let refused = false;
  const onRefused = [];

  function read(key) {
    try {
      const v = localStorage.getItem(key);
      return typeof v === 'string' ? v : null;
    } catch (e) {
      return null;
    }
  }

  function write(key, value) {
    try {
      localStorage.setItem(key, value);
      return true;
    } catch (e) {
      return false;
    }
  }

  function erase(key) {
    try {
      localStorage.removeItem(key);
      return true;
    } catch (e) {
      return false;
    }
  }

  // The stored text as JSON; null when absent or unreadable.
  function parse(text) {
    if (text === null) return null;
    try {
      return JSON.parse(text);
    } catch (e) {
      return null;
    }
  }

  function touch() {
    try {
      if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.touch === 'function') Bridge.touch();
    } catch (e) {
      // a failing change stamp must not break the caller
    }
  }

  function tell() {
    if (refused) return;
    refused = true;
    for (const fn of onRefused.splice(0)) {
      try {
        fn();
      } catch (e) {
        // the word is decoration; the write's answer already said no
      }
    }
  }

  // A profile write (value null: a removal). Inside an operation the key's text before it is
  // kept, and once one write was refused the rest are not tried: they would be put back anyway.
  function put(key, value) {
    let ok = false;
    if (op && !op.before.has(key)) op.before.set(key, read(key));
    if (!op || !op.refused) ok = value === null ? erase(key) : write(key, value);
    if (!ok) {
      if (op) op.refused = true;
      tell();
    }
    touch();
    return ok;
  }

  // The texts from before an operation, back in place. The keys that shrink go first, so that a
  // full storage has room for the ones that grow back: in the end it holds what it held before.
  function putBack(before) {
    const size = (v) => (v === null ? 0 : v.length);
    const rows = [...before].map(([k, v]) => [k, v, size(v) - size(read(k))]);
    rows.sort((a, b) => a[2] - b[2]);
    for (const [k, v] of rows) {
      if (v === null) erase(k);
      else write(k, v);
    }
    return rows.map((r) => r[0]);
  }

  // A key of the active profile: stashed and loaded with it (its account records included).
  function isOwn(key) {
    return typeof key === 'string' && key.startsWith('zuvra.') && !DEVICE_KEYS.includes(key);
  }

  function whole(fn) {
    // Inside another operation this one is part of it: the outer one puts back.
    if (op) {
      fn();
      return { ok: !op.refused, keys: op.refused ? [...op.before.keys()] : [] };
    }
    const mine = { before: new Map(), refused: false };
    op = mine;
    try {
      fn();
    } catch (e) {
      op = null;
      putBack(mine.before);
      throw e;
    }
    op = null;
    if (!mine.refused) return { ok: true, keys: [] };
    return { ok: false, keys: putBack(mine.before) };
  }

  return {
    get: read,
    set: (key, value) => put(key, String(value)),
    remove: (key) => put(key, null),
    json: (key) => parse(read(key)),
    setJson: (key, value) => put(key, JSON.stringify(value)),
    // fn() writes several profile records through this store; it lands whole or not at all.
    // {ok: true} when every write held; else every key it wrote holds its text from before again,
    // and {ok: false, keys} names them so that their owners can read them again.
    whole,
    // fn runs once, at the first refused profile write (at once when there was one already).
    onRefused(fn) {
      if (typeof fn !== 'function') return;
      if (refused) {
        try {
          fn();
        } catch (e) { /* decoration */ }
      } else onRefused.push(fn);
    },
    get refused() {
      return refused;
    },
    isOwn,
    // A key of the profile's progress: its own keys but the account and sync records.
    isProgress: (key) => isOwn(key) && !key.startsWith('zuvra.__'),
    // Every key name in local storage, as a copy: keys may be removed while walking it.
    keys() {
      const out = [];
      try {
        for (let i = 0; i < localStorage.length; i++) {
          const k = localStorage.key(i);
          if (typeof k === 'string') out.push(k);
        }
      } catch (e) {
        // blocked storage: what was listed so far
      }
      return out;
    },
    local: {
      get: read,
      set: write,
      remove: erase,
      json: (key) => parse(read(key)),
      setJson: (key, value) => write(key, JSON.stringify(value)),
    },
  };
})();
