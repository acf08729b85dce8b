// The control API under /__test/: what a test reads from and does to the fake back-end.
// Every route answers JSON; the in-process handle offers the same operations as methods.

const CONFIG_KEYS = ['expiresIn', 'key', 'keyPrefix', 'userDomain', 'refreshReuseMs'];

export function accountView(a) {
  if (!a) return null;
  const { password, ...rest } = a;
  return { ...rest, hasPassword: password !== null };
}

export function controlRoutes(cloud) {
  const { Refusal } = cloud;
  const bad = (msg) => new Refusal(400, { message: msg });

  const seed = (list) => {
    if (!Array.isArray(list)) throw bad('accounts must be a list');
    return list.map((f) => {
      if (f.username && cloud.account(f.username)) throw bad(`account ${f.username} exists`);
      return accountView(cloud.addAccount(f));
    });
  };
  const session = (b) => {
    const a = cloud.account(b.account);
    if (!a) throw bad(`no account ${b.account}`);
    const s = cloud.issueSession(a, { expiresIn: b.expiresIn ?? cloud.opts.expiresIn });
    // The page's stored session record, ready for local storage.
    s.record = { access_token: s.access_token, refresh_token: s.refresh_token, expires_at: s.expires_at, user: { id: a.id } };
    return s;
  };
  const clock = (b) => {
    if (b.now !== undefined) {
      cloud.clock.skew = Number(b.now) - Date.now();
      cloud.clock.frozen = null;
    }
    if (b.skew !== undefined) cloud.clock.skew = Number(b.skew);
    if (b.frozen !== undefined) cloud.clock.frozen = b.frozen === null ? null : Number(b.frozen);
    return { now: cloud.now(), skew: cloud.clock.skew, frozen: cloud.clock.frozen };
  };
  const config = (b) => {
    for (const k of Object.keys(b)) {
      if (!CONFIG_KEYS.includes(k)) throw bad(`unknown setting ${k}`);
      cloud.opts[k] = b[k];
    }
    return Object.fromEntries(CONFIG_KEYS.map((k) => [k, cloud.opts[k]]));
  };

  // The same operations for tests in this process.
  Object.assign(cloud, {
    requests: (filter) => cloud.log.filter((e) => e.method !== 'OPTIONS' && (!filter || matches(e, filter))),
    clearLog: () => { cloud.log.length = 0; },
    fault: (f) => cloud.addFault(f),
    clearFaults: () => { cloud.faults.length = 0; },
    seed: (list) => seed(list),
    session: (account, opts = {}) => session({ account, ...opts }),
    setClock: (b) => clock(b),
    configure: (b) => config(b),
    googleNextSignIn: (outcome) => { cloud.googleNext.push(outcome); },
    servePage: (path, html) => {
      if (!/^\/[\w./-]*$/.test(path) || path.startsWith('/__test/') || path.startsWith('/auth/') || path.startsWith('/rest/')) throw bad('bad page path');
      cloud.pages.set(path, html);
      return `${cloud.url}${path}`;
    },
    accountView: (q) => accountView(cloud.account(q)),
  });

  // A request matches a filter by function name ("zuvra_link"), by "METHOD /path" prefix, or by a
  // predicate.
  function matches(e, f) {
    if (typeof f === 'function') return f(e);
    if (/^[A-Z]+ \//.test(f)) {
      const [m, p] = f.split(' ');
      return e.method === m && e.path.startsWith(p);
    }
    return e.path === `/rest/v1/rpc/${f}`;
  }

  const json = (body) => {
    if (!body) return {};
    try {
      const v = JSON.parse(body);
      if (typeof v !== 'object' || v === null) throw new Error('not an object');
      return v;
    } catch {
      throw bad('the control API takes one JSON object');
    }
  };

  const routes = {
    'GET log': (b, url) => {
      const since = Number(url.searchParams.get('since') || 0);
      return cloud.log.filter((e) => e.seq > since);
    },
    'DELETE log': () => { cloud.clearLog(); return { ok: true }; },
    'GET fault': () => cloud.faults,
    'POST fault': (b) => cloud.fault(b),
    'DELETE fault': () => { cloud.clearFaults(); return { ok: true }; },
    'POST seed': (b) => seed(b.accounts),
    'POST session': (b) => session(b),
    'POST clock': (b) => clock(b),
    'GET clock': () => clock({}),
    'POST config': (b) => config(b),
    'POST google': (b) => {
      if (!b.sub) throw bad('a Google identity needs a sub');
      return { id_token: cloud.googleIdToken(b) };
    },
    'POST google/next': (b) => { cloud.googleNextSignIn(b); return { queued: cloud.googleNext.length }; },
    'GET accounts': () => [...cloud.accounts.values()].map(accountView),
    'GET account': (b, url) => {
      const a = cloud.accountView(url.searchParams.get('q'));
      if (!a) throw new Refusal(404, { message: 'no such account' });
      return a;
    },
    'POST page': (b) => ({ url: cloud.servePage(String(b.path || ''), String(b.html || '')) }),
    'POST reset': () => { cloud.reset(); return { ok: true }; },
    // A page driven from another process says where it is: {mark: text}.
    'POST mark': (b) => { cloud.marks.push({ mark: String(b.mark), time: cloud.now() }); return { ok: true }; },
    'GET mark': () => cloud.marks,
  };

  return async (req, url, body) => {
    const sub = url.pathname.slice('/__test/'.length);
    const own = routes[`${req.method} ${sub}`];
    if (own) return { body: await own(json(body), url) };
    const area = cloud.controls.find((c) => c.method === req.method && c.path === sub);
    if (area) return { body: await area.handler(json(body), url, cloud) };
    if (req.method === 'OPTIONS') return { status: 204 };
    throw new Refusal(404, { message: `no control route ${req.method} /__test/${sub}` });
  };
}
