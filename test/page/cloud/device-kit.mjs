// Tabs of one device in the client kit: storage events between the tabs on one storage, and the
// Web Locks they share, as a browser gives them.
//   const dev = { storage: makeStorage({...}), clock: fakeClock(), locks: makeLocks(), tabs: [] };
//   const a = { name: 'A', session: makeStorage() }; dev.tabs.push(a); tabClient(cloud, dev, a);
import { makeClient } from './client-kit.mjs';

// Web Locks of one device's tabs: held until the callback's promise settles, granted in turn;
// a tab that is gone lets its own go.
export function makeLocks() {
  const held = new Map();
  const queues = new Map();
  const release = (name, owner) => {
    if (held.get(name) !== owner) return;
    held.delete(name);
    const next = (queues.get(name) || []).shift();
    if (next) next.run();
  };
  return {
    forTab: (owner) => ({
      request(name, a, b) {
        const cb = typeof a === 'function' ? a : b;
        const opts = typeof a === 'function' ? {} : a || {};
        return new Promise((resolve, reject) => {
          const run = () => {
            held.set(name, owner);
            let out;
            try {
              out = Promise.resolve(cb({ name }));
            } catch (e) {
              out = Promise.reject(e);
            }
            out.then(resolve, reject).finally(() => release(name, owner));
          };
          if (!held.has(name)) run();
          else if (opts.ifAvailable) Promise.resolve().then(() => cb(null)).then(resolve, reject);
          else {
            if (!queues.has(name)) queues.set(name, []);
            queues.get(name).push({ owner, run });
          }
        });
      },
    }),
    drop(owner) {
      for (const [name, q] of queues) queues.set(name, q.filter((x) => x.owner !== owner));
      for (const [name, o] of [...held]) if (o === owner) release(name, o);
    },
  };
}

// A tab's view of its device's storage (`dev.storage`, shared by `dev.tabs`): every write that
// changes a value reaches the other open tabs as a storage event after it, as in a browser (a tab
// is {c: its client, listeners: {storage: [fn]}}).
export function tabStorage(dev, tab) {
  const s = dev.storage;
  const tell = (key, oldValue, newValue) => {
    setImmediate(() => {
      for (const o of dev.tabs) {
        if (o === tab || !o.c || o.c.dead) continue;
        for (const fn of o.listeners.storage || []) fn({ key, oldValue, newValue });
      }
    });
  };
  return {
    getItem: (k) => s.getItem(k),
    setItem: (k, v) => {
      const old = s.getItem(k);
      s.setItem(k, v);
      if (old !== String(v)) tell(String(k), old, String(v));
    },
    removeItem: (k) => {
      const old = s.getItem(k);
      s.removeItem(k);
      if (old !== null) tell(String(k), old, null);
    },
    key: (i) => s.key(i),
    get length() { return s.length; },
    clear: () => s.clear(),
  };
}

// A client for tab (its own session storage in `tab.session`), on its device's storage, clock and
// locks; `tab.c` is the client, `tab.listeners` what it listens to. `globals` as in makeClient.
export function tabClient(cloud, dev, tab, globals = {}) {
  tab.listeners = {};
  tab.c = makeClient(cloud, {
    storage: tabStorage(dev, tab),
    clock: dev.clock,
    globals: {
      sessionStorage: tab.session,
      navigator: { locks: dev.locks.forTab(tab) },
      addEventListener: (type, fn) => { (tab.listeners[type] ||= []).push(fn); },
      removeEventListener: () => {},
      ...globals,
    },
  }).start();
  return tab.c;
}
