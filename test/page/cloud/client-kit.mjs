// The back-end client in a node:vm context, talking to the loopback test back-end over real HTTP,
// with a clock of its own: timers fire only when a test moves the time on, so the stamp, upload
// and retry waits are exact without waiting for them.
import { cloudPage } from '../../lib/cloud.mjs';
import { loadPage, makeStorage } from '../../lib/page-vm.mjs';
import { fakeDate } from '../../lib/fake-date.mjs';

// The Turkish texts as they are (the dictionary has its own check).
export const turkish = (text, args) => (Array.isArray(args) ? String(text).replace(/\{(\d+)\}/g, (m, n) => (n < args.length ? String(args[n]) : m)) : text);

// The back-end client's files, in the page's order (page/cloud/files.json), with every part the
// page has (the screens' parts draw nothing without a document).
export const CLIENT_FILES = ['page/screens/base/dom.js', 'page/host/hooks.js', 'page/cloud/answers.js', 'page/cloud/bridge.js', 'page/cloud/session.js', 'page/cloud/calls.js', 'page/cloud/signing.js', 'page/cloud/tabs.js',
  'page/cloud/queues.js', 'page/cloud/decide.js', 'page/cloud/sync.js', 'page/cloud/kept.js', 'page/cloud/bind.js', 'page/cloud/google.js', 'page/cloud/account.js', 'page/cloud/leaderboard.js',
  'page/signin/desk.js', 'page/social/friends-core.js'];
const FILES = CLIENT_FILES;

export function fakeClock(start = Date.now()) {
  let now = start;
  let seq = 0;
  const timers = new Map();
  return {
    Date: fakeDate(() => now),
    now: () => now,
    setTimeout: (fn, ms = 0) => {
      timers.set(++seq, { at: now + Math.max(0, Number(ms) || 0), fn, seq });
      return seq;
    },
    clearTimeout: (id) => timers.delete(id),
    pending: () => [...timers.values()].map((t) => t.at - now).sort((a, b) => a - b),
    // Moves the time on by ms, firing due timers in order; `settle` runs after each.
    async advance(ms, settle) {
      const end = now + ms;
      for (;;) {
        let next = null;
        for (const [id, t] of timers) if (t.at <= end && (!next || t.at < next[1].at || (t.at === next[1].at && t.seq < next[1].seq))) next = [id, t];
        if (!next) break;
        timers.delete(next[0]);
        now = Math.max(now, next[1].at);
        next[1].fn();
        if (settle) await settle();
      }
      now = end;
      if (settle) await settle();
    },
  };
}

// A client: `c.api` is Bridge, `c.br` its internals, `c.storage` its local storage.
// `globals` adds or replaces page globals (a host's DESK, HOST_LOC and HOST_HIST).
// `storage` is {key: value} to start from, or the storage of another client (two tabs of the
// page on one storage; give them one clock).
export function makeClient(cloud, { storage = {}, overrides = {}, clock = fakeClock(), profile = null, files = [], globals: extra = {} } = {}) {
  let inflight = 0;
  // A page that is gone (kill): its timers never fire, and answers never reach it; what it
  // sent still reaches the back-end.
  let dead = false;
  const timers = new Set();
  const never = () => new Promise(() => {});
  const sent = [];
  const fetchSpy = async (url, init) => {
    if (dead) return never();
    inflight++;
    sent.push({ url: String(url), at: clock.now(), init });
    let answer;
    try {
      answer = await fetch(url, init);
    } finally {
      inflight--;
    }
    return dead ? never() : answer;
  };
  const reloads = [];
  const globals = {
    __t: turkish,
    fetch: fetchSpy,
    AbortController,
    URLSearchParams,
    Date: clock.Date,
    setTimeout: (fn, ms) => {
      const id = clock.setTimeout(() => {
        timers.delete(id);
        if (!dead) fn();
      }, ms);
      timers.add(id);
      return id;
    },
    clearTimeout: (id) => {
      timers.delete(id);
      clock.clearTimeout(id);
    },
    HOST_LOC: { reload: () => reloads.push(clock.now()) },
    ...extra,
  };
  if (profile) {
    globals.Profiles = {
      p: { ...profile },
      updates: [],
      active() { return this.p; },
      update(id, name, av, photo) { this.updates.push([id, name, av, photo]); Object.assign(this.p, { name, av }); },
      setPub() {},
    };
  }
  const page = loadPage({
    html: cloudPage(cloud, overrides),
    scripts: ['settings'],
    files: [...new Set([...FILES, ...files])],
    storage: typeof storage.getItem === 'function' ? storage
      : makeStorage(Object.fromEntries(Object.entries(storage).map(([k, v]) => [k, typeof v === 'string' ? v : JSON.stringify(v)]))),
    globals,
  });
  // The account screen needs a document; here opening it is only noted.
  const opened = [];
  page.context.openAuth = () => opened.push('authPanel');
  // A stand-in of a page function (the notice on the stage) wins over the file that declares it.
  for (const [k, v] of Object.entries(extra)) if (typeof v === 'function') page.context[k] = v;
  // Waits until no request is under way and the promise chains behind it have run.
  const settle = async () => {
    for (let quiet = 0; quiet < 3;) {
      await new Promise((r) => setImmediate(r));
      if (inflight > 0) {
        quiet = 0;
        await new Promise((r) => setTimeout(r, 2));
      } else quiet++;
    }
  };
  const c = {
    page,
    storage: page.storage,
    sent,
    reloads,
    opened,
    clock,
    settle,
    start() {
      c.br = page.run('brCreate()');
      c.api = page.run('Bridge');
      return c;
    },
    advance: (ms) => clock.advance(ms, settle),
    inflight: () => inflight,
    get dead() { return dead; },
    kill() {
      dead = true;
      for (const id of timers) clock.clearTimeout(id);
      timers.clear();
    },
    get: (k) => page.storage.getItem(k),
    json: (k) => JSON.parse(page.storage.getItem(k)),
  };
  return c;
}
