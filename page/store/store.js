// The page's one way to local storage. Storage failures (full, blocked, private mode) never reach
// the caller: reads give null, writes are dropped. Loaded before every other script, so no caller
// needs a fallback of its own.
//
// store.get/set/remove: profile keys ("zuvra."); every write or removal marks progress as changed
// for the cloud copy. store.local: local storage directly, no mark: device keys, account records.
// Local writes answer whether they held, for the few callers that tell the player.
const store = (() => {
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

  return {
    get: read,
    set(key, value) {
      write(key, value);
      touch();
    },
    remove(key) {
      erase(key);
      touch();
    },
    json: (key) => parse(read(key)),
    setJson(key, value) {
      write(key, JSON.stringify(value));
      touch();
    },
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
