// The page's one way to local storage. Storage failures (full, blocked, private mode) never throw
// at the caller: reads give null, and every write answers whether it held (inside an operation it
// is staged, and the operation answers for all of its writes).
//
// store.get/set/remove: profile keys ("zuvra."); every write or removal is told to the hearers of
// store.onChange(fn) (the cloud copy marks what changed). store.local: local storage directly, no mark: device keys, account records.
// store.whole(fn): an operation that writes several profile records lands whole or not at all;
// store.onLanded(fn) runs what it promises the player once it has.
// Every refusal is read here, whoever wrote: store.refused turns true and store.onRefused(fn) is
// told, once a visit; store.kept(answer, text) tells it again for a write the player asked for
// (a profile, a language, a round's result). store.local.ifRoom: a copy kept only when it fits,
// whose refusal its caller reads and which says nothing of the device (the update's backup).
// Nothing else on the page touches local storage (a test walks the page's sources for it).
// store.hold(): the page is about to start again over keys that are no longer its own (another
// tab or operation replaced them); from here on profile writes are not made.
// store.isOwn/isProgress: the key families that move with a profile and go up with its progress.
// Loaded before every other script, so no caller needs a fallback of its own.
const store = (() => {
  // Settings of the device that share the profile prefix: they never move with a profile and never
  // go up with its progress.
  const DEVICE_KEYS = ['zuvra.audio', 'zuvra.vib', 'zuvra.upd'];

  // The operation under way (whole): the texts it wrote, not yet stored (null: a removal), what
  // it asked to run once it has landed, and whether it was called off.
  let op = null;
  let refused = false;
  let held = false;
  const listeners = [];

  function stored(key) {
    try {
      const v = localStorage.getItem(key);
      return typeof v === 'string' ? v : null;
    } catch (e) {
      return null;
    }
  }

  // Inside an operation its own writes are read back as written.
  function read(key) {
    if (op && op.staged.has(key)) return op.staged.get(key);
    return stored(key);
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

  // Who hears of every profile write (the cloud copy, which marks what changed). A hearer's fault
  // never breaks the write's caller; it is reported.
  const changeHearers = [];
  function touch(key) {
    for (const fn of changeHearers) {
      try {
        fn(key);
      } catch (e) {
        if (typeof console !== 'undefined') console.error('store: change hearer:', e);
      }
    }
  }

  // The first refusal of the visit is told; a later one only when the player asked for that write
  // (again), with what its caller says of it.
  function tell(again, text) {
    if (refused && !again) return;
    refused = true;
    // A hearer's fault leaves the others, and the write's answer already said no; it is reported.
    for (const fn of listeners) {
      try {
        fn(text);
      } catch (e) {
        if (typeof console !== 'undefined') console.error('store: refusal hearer:', e);
      }
    }
  }

  function localWrite(key, value) {
    const ok = value === null ? erase(key) : write(key, value);
    if (!ok) tell();
    return ok;
  }

  // A profile write (value null: a removal). Inside an operation it is staged: the operation's
  // answer tells whether it landed.
  function put(key, value) {
    if (held && !(op && op.evenHeld)) {
      // An operation lands nothing then, and its owner says nothing happened.
      if (op) op.off = true;
      return false;
    }
    let ok = true;
    if (op) op.staged.set(key, value);
    else {
      ok = value === null ? erase(key) : write(key, value);
      if (!ok) tell();
    }
    touch(key);
    return ok;
  }

  // What a key and its text take of the quota.
  const size = (key, v) => (v === null ? 0 : key.length + v.length);

  // The staged texts stored, the ones that shrink or remove first: a nearly full storage then has
  // the room they free for the ones that grow. At the first refusal every text already stored
  // goes back, the grown ones first, so that the shrunk ones find their room again.
  function commit(staged) {
    const rows = [];
    for (const [key, v] of staged) {
      const was = stored(key);
      if (was !== v) rows.push({ key, v, was, grow: size(key, v) - size(key, was) });
    }
    rows.sort((a, b) => a.grow - b.grow);
    const done = [];
    for (const row of rows) {
      if (!(row.v === null ? erase(row.key) : write(row.key, row.v))) {
        for (const d of done.reverse()) {
          if (d.was === null) erase(d.key);
          else write(d.key, d.was);
        }
        return false;
      }
      done.push(row);
    }
    return true;
  }

  // What an operation asked to run once landed: each on its own, a failing one reported.
  function runLanded(list) {
    for (const fn of list) {
      try {
        fn();
      } catch (e) {
        if (typeof console !== 'undefined') console.error('store: after landing:', e);
      }
    }
  }

  // A key of the active profile: stashed and loaded with it (its account records included).
  function isOwn(key) {
    return typeof key === 'string' && key.startsWith('zuvra.') && !DEVICE_KEYS.includes(key);
  }

  function whole(fn, opts) {
    // Inside another operation this one is part of it: the outer one's answer tells.
    if (op) {
      fn();
      return { ok: true, keys: [] };
    }
    const mine = { staged: new Map(), landed: [], off: false, evenHeld: !!(opts && opts.evenHeld) };
    op = mine;
    try {
      fn();
    } finally {
      op = null;
    }
    const keys = [...mine.staged.keys()];
    if (!mine.off && commit(mine.staged)) {
      runLanded(mine.landed);
      return { ok: true, keys: [] };
    }
    if (!mine.off) tell();
    return { ok: false, keys };
  }

  return {
    get: read,
    set: (key, value) => put(key, String(value)),
    remove: (key) => put(key, null),
    json: (key) => parse(read(key)),
    setJson: (key, value) => put(key, JSON.stringify(value)),
    // fn() writes several profile records through this store; it lands whole or not at all. Its
    // writes are staged (read back as written) and stored when it returns; a throw stores none of
    // them and passes on. {ok: true} when every write held; else nothing of it is stored, and
    // {ok: false, keys} names what it wrote so that their owners can read them again. With
    // {evenHeld: true} it lands on a held store too: the cloud copy's own step on a page that is
    // starting again over the keys it replaces.
    whole,
    // Calls off the operation under way: it lands nothing, as if the device had refused it (an
    // operation that found a fault of its own). Outside an operation it does nothing.
    cancel() {
      if (op) op.off = true;
    },
    // fn(key) hears every profile write and removal, made or staged.
    onChange(fn) {
      if (typeof fn === 'function') changeHearers.push(fn);
    },
    // fn runs once the operation under way has landed, and never when it did not (what it
    // promises the player waits for it); outside an operation at once.
    onLanded(fn) {
      if (typeof fn !== 'function') return;
      if (op) op.landed.push(fn);
      else runLanded([fn]);
    },
    // fn(text) runs at the first refused write of the visit (at once when there was one already),
    // and again for each refused write the player asked for (kept), with its caller's text.
    onRefused(fn) {
      if (typeof fn !== 'function') return;
      listeners.push(fn);
      if (refused) {
        try {
          fn();
        } catch (e) {
          if (typeof console !== 'undefined') console.error('store: refusal hearer:', e);
        }
      }
    },
    // The answer of a write or operation the player asked to keep (true, or whole's {ok}): when it
    // was refused the refusal is told again, with text (translated) for what could not be kept.
    // Answers whether it held. A held store says nothing: the page is starting again.
    kept(answer, text) {
      const ok = answer === true || (!!answer && typeof answer === 'object' && answer.ok === true);
      if (!ok && !held) tell(true, typeof text === 'string' && text ? text : undefined);
      return ok;
    },
    get refused() {
      return refused;
    },
    hold() {
      held = true;
    },
    isOwn,
    // A key of the profile's progress: its own keys but the account and sync records.
    isProgress: (key) => isOwn(key) && !key.startsWith('zuvra.__'),
    // Every key name in local storage, as a copy: keys may be removed while walking it.
    // Inside an operation, as its staged writes leave it.
    keys() {
      const out = [];
      try {
        for (let i = 0; i < localStorage.length; i++) {
          const k = localStorage.key(i);
          if (typeof k === 'string' && !(op && op.staged.get(k) === null)) out.push(k);
        }
      } catch (e) {
        // blocked storage: what was listed so far
      }
      if (op) for (const [k, v] of op.staged) if (v !== null && !out.includes(k)) out.push(k);
      return out;
    },
    local: {
      get: stored,
      set: (key, value) => localWrite(key, String(value)),
      remove: (key) => localWrite(key, null),
      json: (key) => parse(stored(key)),
      setJson: (key, value) => localWrite(key, JSON.stringify(value)),
      ifRoom: (key, value) => write(key, String(value)),
    },
  };
})();
