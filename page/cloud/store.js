// Page storage wrapper for profile keys: storage failures (full, blocked) never reach the caller,
// and every write marks progress as changed for the cloud copy.
const store = {
  get(key) {
    try {
      const v = localStorage.getItem(key);
      return typeof v === 'string' ? v : null;
    } catch (e) {
      return null;
    }
  },
  set(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch (e) {
      // full or blocked storage: the game goes on without it
    }
    try {
      if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.touch === 'function') Bridge.touch();
    } catch (e) {
      // a failing change stamp must not break the caller
    }
  },
};
