// The loopback test back-end: a dependency-free HTTP server on 127.0.0.1 that speaks the hosted
// back-end's protocol (authentication, remote functions, CORS) strictly, keeps everything in memory
// and offers a control API under /__test/ (request log, faults, seeding, clock).
//
//   const cloud = await startFakeCloud();          // port 0: the system picks one
//   cloud.url                                      // http://127.0.0.1:PORT
//   ... await cloud.close();
//
// Standalone: node test/fakecloud/server.mjs [--port N]  (prints {"url": ...} on one line)
//
// Remote functions live in areas/<area>.mjs, one module per area, each exporting
// `default function (cloud) { cloud.rpc(...) }`; every module in that folder is loaded. See README.md.
import { createServer } from 'node:http';
import { readdirSync } from 'node:fs';
import { randomBytes, randomUUID } from 'node:crypto';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { dirname, join, resolve } from 'node:path';
import { authRoutes } from './auth.mjs';
import { controlRoutes } from './control.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));

export const DEFAULTS = {
  key: 'test-publishable-key',
  // Keys with this prefix are publishable keys: never a Bearer token, requests without a session
  // carry no Authorization header. Other keys must come as Bearer when there is no session.
  keyPrefix: 'test-publishable-',
  userDomain: 'players.zuvra.invalid',
  expiresIn: 3600,
  // A refresh token spent this long ago is taken once more (0: single use, strictly).
  refreshReuseMs: 10000,
  // Where the authorize redirect may send the browser back to.
  redirectAllow: [/^https?:\/\/(127\.0\.0\.1|localhost)(:\d+)?\//],
  areas: join(HERE, 'areas'),
};

// A refusal by a remote function or an auth route; the server turns it into its answer.
export class Refusal extends Error {
  constructor(status, body) {
    super(JSON.stringify(body));
    this.status = status;
    this.body = body;
  }
}

// Functions refuse with 400 {"message": code} unless told otherwise.
export function refuse(code, status = 400) {
  return new Refusal(status, { code: 'P0001', message: code });
}

export function authError(status, error, description) {
  return new Refusal(status, { error, error_description: description });
}

const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
export function randomToken(prefix, n = 32) {
  return prefix + randomBytes(n).toString('base64url');
}

const CORS_HEADERS = {
  'access-control-allow-methods': 'GET, POST, PATCH, DELETE, OPTIONS',
  'access-control-allow-headers': 'apikey, authorization, content-type, x-client-info, prefer, accept-profile, content-profile',
  'access-control-max-age': '600',
};

function corsHeaders(req) {
  const origin = req.headers.origin;
  return { 'access-control-allow-origin': origin || '*', vary: 'Origin', ...CORS_HEADERS };
}

function readBody(req) {
  return new Promise((ok, fail) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => ok(Buffer.concat(chunks).toString('utf8')));
    req.on('error', fail);
  });
}

export async function startFakeCloud(options = {}) {
  const opts = { ...DEFAULTS, ...options };
  const sockets = new Set();
  const hung = new Set();

  // ---- state ---------------------------------------------------------------------------------
  const cloud = {
    opts,
    Refusal,
    refuse,
    authError,
    randomToken,
    url: '',
    port: 0,
    // Clock: real time moved by `skew` ms, or a fixed time while `frozen` is a number.
    clock: { skew: 0, frozen: null },
    now: () => (cloud.clock.frozen !== null ? cloud.clock.frozen : Date.now() + cloud.clock.skew),
    nowSec: () => Math.floor(cloud.now() / 1000),
    log: [],
    // Requests with a session or refresh token from before the last reset: a page the case
    // before closed may send its last save as it goes, and the server may read it only after
    // the reset. They are answered as any other, and kept out of the log.
    staleLog: [],
    retiredTokens: new Set(),
    logSeq: 0,
    marks: [],
    faults: [],
    accounts: new Map(), // id -> account
    sessions: new Map(), // access token -> session
    refreshTokens: new Map(), // refresh token -> {session, used}
    googleTokens: new Map(), // id_token -> {sub, email, name}
    googleNext: [], // outcomes of the next authorize redirects
    pages: new Map(), // path -> html served as is (same-origin tests)
    functions: new Map(), // rpc name -> {spec, handler, area}
    routes: [], // extra routes of areas: {method, path, handler}
    controls: [], // extra control routes: {method, path, handler}
    resets: [],
    areaState: new Map(),
  };

  cloud.newId = () => randomUUID();
  cloud.friendCode = () => {
    for (;;) {
      let s = '';
      const b = randomBytes(8);
      for (let i = 0; i < 8; i++) s += CODE_ALPHABET[b[i] % CODE_ALPHABET.length];
      if (![...cloud.accounts.values()].some((a) => a.player && a.player.code === s)) return s;
    }
  };

  // ---- accounts and sessions ----------------------------------------------------------------
  cloud.emailOf = (username) => `${username}@${opts.userDomain}`;
  cloud.addAccount = (fields = {}) => {
    const a = {
      id: fields.id || cloud.newId(),
      username: fields.username || null,
      email: fields.email || (fields.username ? cloud.emailOf(fields.username) : null),
      password: fields.password || null,
      google: fields.google || null, // {sub, email}
      admin: !!fields.admin,
      created: cloud.now(),
      player: null,
    };
    if (fields.player || fields.snapshot !== undefined || fields.name !== undefined) {
      a.player = {
        name: fields.name || (fields.player && fields.player.name) || a.username || 'Oyuncu',
        avatar: Number.isInteger(fields.avatar) ? fields.avatar : (fields.player && fields.player.avatar) || 0,
        code: (fields.player && fields.player.code) || fields.code || cloud.friendCode(),
        trophies: (fields.player && fields.player.trophies) || 0,
        snapshot: fields.snapshot === undefined ? null : fields.snapshot,
      };
    }
    cloud.accounts.set(a.id, a);
    return a;
  };
  cloud.account = (q) => {
    if (!q) return null;
    if (typeof q === 'object') return q;
    return cloud.accounts.get(q) || [...cloud.accounts.values()].find((a) => a.username === q || a.email === q) || null;
  };
  cloud.byCode = (code) => [...cloud.accounts.values()].find((a) => a.player && a.player.code === code) || null;
  cloud.removeAccount = (account) => {
    cloud.accounts.delete(account.id);
    for (const [t, s] of cloud.sessions) if (s.userId === account.id) cloud.sessions.delete(t);
    for (const [t, r] of cloud.refreshTokens) if (r.session.userId === account.id) cloud.refreshTokens.delete(t);
  };

  // A new session for an account: the authentication answer as the back-end gives it.
  cloud.issueSession = (account, { expiresIn = opts.expiresIn } = {}) => {
    const s = {
      access_token: `${randomToken('fk', 18)}.${randomToken('', 24)}.${randomToken('', 12)}`,
      refresh_token: randomToken('rt', 16),
      userId: account.id,
      expires_at: cloud.nowSec() + expiresIn,
      revoked: false,
    };
    cloud.sessions.set(s.access_token, s);
    cloud.refreshTokens.set(s.refresh_token, { session: s, used: false });
    return {
      access_token: s.access_token,
      token_type: 'bearer',
      expires_in: expiresIn,
      expires_at: s.expires_at,
      refresh_token: s.refresh_token,
      user: cloud.publicUser(account),
    };
  };
  cloud.publicUser = (a) => ({
    id: a.id,
    aud: 'authenticated',
    role: 'authenticated',
    email: a.email,
    app_metadata: { provider: a.google && !a.username ? 'google' : 'email' },
  });
  // The session a Bearer token belongs to, or the reason it is refused.
  cloud.sessionOf = (token) => {
    const s = cloud.sessions.get(token);
    if (!s || s.revoked || !cloud.accounts.has(s.userId)) return { error: 'invalid' };
    if (s.expires_at * 1000 <= cloud.now()) return { error: 'expired' };
    return { session: s, user: cloud.accounts.get(s.userId) };
  };

  // ---- extension points for areas -------------------------------------------------------------
  // cloud.rpc(name, {auth: 'user' | 'any', args: [...], optional: [...]}, (args, ctx) => answer)
  cloud.rpc = (name, spec, handler) => {
    if (!/^[a-z][a-z0-9_]*$/.test(name)) throw new Error(`bad function name ${name}`);
    if (cloud.functions.has(name)) throw new Error(`function ${name} registered twice`);
    cloud.functions.set(name, { spec: { auth: 'user', args: [], optional: [], ...spec }, handler });
  };
  cloud.route = (method, path, handler) => cloud.routes.push({ method, path, handler });
  cloud.control = (method, path, handler) => cloud.controls.push({ method, path, handler });
  cloud.onReset = (fn) => cloud.resets.push(fn);
  // State an area keeps; emptied by reset.
  cloud.areaData = (name, make) => {
    if (!cloud.areaState.has(name)) cloud.areaState.set(name, { make, value: make() });
    return cloud.areaState.get(name).value;
  };

  // The settings a test may change (configure), as the fake started with them: reset brings them back.
  const startSettings = { expiresIn: opts.expiresIn, key: opts.key, keyPrefix: opts.keyPrefix, userDomain: opts.userDomain, refreshReuseMs: opts.refreshReuseMs };
  cloud.reset = () => {
    Object.assign(opts, startSettings);
    for (const t of cloud.sessions.keys()) cloud.retiredTokens.add(t);
    for (const t of cloud.refreshTokens.keys()) cloud.retiredTokens.add(t);
    cloud.log.length = 0;
    cloud.staleLog.length = 0;
    cloud.marks.length = 0;
    cloud.faults.length = 0;
    cloud.accounts.clear();
    cloud.sessions.clear();
    cloud.refreshTokens.clear();
    cloud.googleTokens.clear();
    cloud.googleNext.length = 0;
    cloud.clock.skew = 0;
    cloud.clock.frozen = null;
    for (const [, a] of cloud.areaState) a.value = a.make();
    for (const fn of cloud.resets) fn();
  };

  // ---- faults --------------------------------------------------------------------------------
  // {target, times, status, message, field, body, type, delay, drop, hang, after}; target: a function name,
  // "auth:password" | "auth:refresh_token" | "auth:id_token" | "auth:user" | "auth:logout" |
  // "auth:authorize", a route path, or "*".
  cloud.addFault = (f) => {
    if (!f || typeof f.target !== 'string') throw new Error('a fault needs a target');
    const fault = { times: 1, ...f };
    cloud.faults.push(fault);
    return fault;
  };
  const takeFault = (target) => {
    const i = cloud.faults.findIndex((f) => f.target === target || f.target === '*');
    if (i < 0) return null;
    const f = cloud.faults[i];
    if (--f.times <= 0) cloud.faults.splice(i, 1);
    return f;
  };

  // ---- answering -----------------------------------------------------------------------------
  function send(req, res, entry, status, body, extra = {}) {
    const headers = { ...corsHeaders(req), 'cache-control': 'no-store', ...extra };
    let text = '';
    if (body !== undefined) {
      text = typeof body === 'string' ? body : JSON.stringify(body);
      if (!headers['content-type']) headers['content-type'] = 'application/json; charset=utf-8';
    }
    if (entry) {
      entry.status = status;
      entry.answer = body === undefined ? null : body;
    }
    res.writeHead(status, headers);
    res.end(text);
  }

  // Applies a fault: true when the request was answered (or dropped) by it.
  async function applyFault(fault, req, res, entry, auth) {
    if (!fault) return false;
    if (fault.delay) await new Promise((r) => setTimeout(r, fault.delay));
    if (fault.hang) {
      entry.status = 'hang';
      hung.add(res);
      return true;
    }
    if (fault.drop) {
      entry.status = 'dropped';
      req.socket.destroy();
      return true;
    }
    if (fault.status) {
      let body = fault.body;
      if (body === undefined) {
        const field = fault.field || (auth ? 'error_description' : 'message');
        body = { [field]: fault.message ?? `fault ${fault.status}` };
        if (field === 'error_description') body.error = 'fault';
      }
      send(req, res, entry, fault.status, body, fault.type ? { 'content-type': fault.type } : {});
      return true;
    }
    return false;
  }

  // A fault with `after`: the call does its work first, and what the caller hears is the fault
  // (dropped, hung, a refusal) or, with only a delay, the call's own answer that much later.
  async function runThenFault(fault, run, req, res, entry, isAuth) {
    const held = { status: 0, headers: null, text: '' };
    const sink = {
      headersSent: false,
      writeHead(status, headers) { held.status = status; held.headers = headers; return sink; },
      end(text) { held.text = text; sink.headersSent = true; },
    };
    try {
      await run(sink);
    } catch (e) {
      if (!(e instanceof Refusal)) throw e;
      send(req, sink, entry, e.status, e.body);
    }
    if (await applyFault({ ...fault, after: false }, req, res, entry, isAuth)) return;
    res.writeHead(held.status, held.headers);
    res.end(held.text);
  }

  // Who is calling: the key must be ours; Bearer is a session token, or the key itself when the
  // key is not publishable.
  function checkKey(req) {
    const key = req.headers.apikey;
    if (!key) throw new Refusal(401, { message: 'No API key found in request' });
    if (key !== opts.key) throw new Refusal(401, { message: 'Invalid API key' });
    return key;
  }
  cloud.checkKey = checkKey;

  function caller(req) {
    const key = checkKey(req);
    const publishable = !!opts.keyPrefix && key.startsWith(opts.keyPrefix);
    const h = req.headers.authorization;
    if (h === undefined) {
      if (!publishable) throw new Refusal(401, { message: 'No authorization header: send the key as a Bearer token' });
      return { user: null, session: null, token: null };
    }
    const m = /^Bearer ([^\s]+)$/.exec(h);
    if (!m) throw new Refusal(401, { message: 'Malformed authorization header' });
    if (m[1] === key) {
      if (publishable) throw new Refusal(401, { message: 'Invalid JWT: a publishable key is not a token' });
      return { user: null, session: null, token: null };
    }
    const s = cloud.sessionOf(m[1]);
    if (s.error === 'expired') throw new Refusal(401, { code: 'PGRST301', message: 'JWT expired' });
    if (s.error) throw new Refusal(401, { code: 'PGRST301', message: 'Invalid JWT' });
    return { user: s.user, session: s.session, token: m[1] };
  }
  cloud.caller = caller;

  function parseJson(req, text, { required = true } = {}) {
    if (!text) {
      if (required) throw new Refusal(400, { message: 'Empty or invalid json' });
      return undefined;
    }
    const type = String(req.headers['content-type'] || '');
    if (!/^application\/json\b/i.test(type)) throw new Refusal(415, { message: `Content-Type not acceptable: ${type}` });
    try {
      return JSON.parse(text);
    } catch {
      throw new Refusal(400, { message: 'Empty or invalid json' });
    }
  }
  cloud.parseJson = parseJson;

  async function callFunction(name, req, res, entry, body) {
    const fn = cloud.functions.get(name);
    const missing = (keys) => new Refusal(404, {
      code: 'PGRST202',
      message: `Could not find the function public.${name}(${keys.join(', ')}) in the schema cache`,
    });
    const args = parseJson(req, body);
    if (typeof args !== 'object' || args === null || Array.isArray(args)) throw new Refusal(400, { message: 'Arguments must be one JSON object' });
    const keys = Object.keys(args).sort();
    if (!fn) throw missing(keys);
    const who = caller(req);
    const { spec } = fn;
    const known = new Set([...spec.args, ...spec.optional]);
    if (keys.some((k) => !known.has(k)) || spec.args.some((k) => !Object.hasOwn(args, k))) throw missing(keys);
    if (spec.auth === 'user' && !who.user) throw refuse('not_signed_in', 401);
    const answer = await fn.handler(args, { ...who, req, cloud, name });
    if (answer === undefined) send(req, res, entry, 204);
    // A text answer is a JSON string, as the database sends a function's text result.
    else send(req, res, entry, 200, typeof answer === 'string' ? JSON.stringify(answer) : answer);
  }

  const auth = authRoutes(cloud);
  const control = controlRoutes(cloud);

  async function handle(req, res) {
    const url = new URL(req.url, 'http://127.0.0.1');
    const path = url.pathname;
    const body = await readBody(req);

    if (path.startsWith('/__test/')) {
      try {
        const r = await control(req, url, body);
        send(req, res, null, r.status || 200, r.body);
      } catch (e) {
        send(req, res, null, e instanceof Refusal ? e.status : 500, e instanceof Refusal ? e.body : { message: String(e && e.stack || e) });
      }
      return;
    }
    if (req.method === 'GET' && cloud.pages.has(path)) {
      send(req, res, null, 200, cloud.pages.get(path), { 'content-type': 'text/html; charset=utf-8' });
      return;
    }

    let parsed;
    try {
      parsed = body && /^application\/json\b/i.test(String(req.headers['content-type'] || '')) ? JSON.parse(body) : body || null;
    } catch {
      parsed = body;
    }
    const entry = {
      seq: ++cloud.logSeq,
      method: req.method,
      path: url.pathname + url.search,
      headers: { ...req.headers },
      body: parsed,
      time: cloud.now(),
      status: null,
      answer: null,
    };
    const bearer = /^Bearer ([^\s]+)$/.exec(String(req.headers.authorization || ''));
    const refresh = parsed && typeof parsed === 'object' ? parsed.refresh_token : undefined;
    const stale = (bearer && cloud.retiredTokens.has(bearer[1])) || (typeof refresh === 'string' && cloud.retiredTokens.has(refresh));
    (stale ? cloud.staleLog : cloud.log).push(entry);

    if (req.method === 'OPTIONS') {
      send(req, res, entry, 204);
      return;
    }

    try {
      let target = null;
      let run = null;
      const rpc = /^\/rest\/v1\/rpc\/([^/]+)$/.exec(path);
      if (rpc) {
        target = decodeURIComponent(rpc[1]);
        if (req.method !== 'POST') throw new Refusal(405, { message: 'Only POST calls functions' });
        run = (out) => callFunction(target, req, out, entry, body);
      } else if (path.startsWith('/auth/v1/')) {
        const a = auth.match(req, url);
        if (!a) throw authError(404, 'not_found', `No route ${req.method} ${path}`);
        target = a.target;
        run = (out) => a.run(req, out, entry, body, send);
      } else {
        const r = cloud.routes.find((x) => x.method === req.method && x.path === path);
        if (!r) throw new Refusal(404, { message: `No route ${req.method} ${path}` });
        target = path;
        run = async (out) => {
          const who = caller(req);
          const answer = await r.handler({ ...who, req, url, body: parseJson(req, body, { required: false }), cloud });
          if (answer === undefined) send(req, out, entry, 204);
          else send(req, out, entry, 200, answer);
        };
      }
      const fault = takeFault(target);
      const isAuth = target.startsWith('auth:');
      if (fault && fault.after) {
        await runThenFault(fault, run, req, res, entry, isAuth);
        return;
      }
      if (await applyFault(fault, req, res, entry, isAuth)) return;
      await run(res);
    } catch (e) {
      if (res.headersSent) return;
      if (e instanceof Refusal) send(req, res, entry, e.status, e.body);
      else send(req, res, entry, 500, { message: String(e && e.message || e) });
    }
  }

  // ---- areas ---------------------------------------------------------------------------------
  const files = readdirSync(opts.areas).filter((f) => f.endsWith('.mjs')).sort();
  for (const f of files) {
    const mod = await import(pathToFileURL(join(opts.areas, f)).href);
    if (typeof mod.default !== 'function') throw new Error(`area ${f} exports no default function`);
    mod.default(cloud);
  }

  // ---- server --------------------------------------------------------------------------------
  const server = createServer((req, res) => {
    handle(req, res).catch((e) => {
      try {
        if (!res.headersSent) send(req, res, null, 500, { message: String(e && e.message || e) });
      } catch {
        // the socket is gone
      }
    });
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(opts.port || 0, '127.0.0.1', ok);
  });
  cloud.port = server.address().port;
  cloud.url = `http://127.0.0.1:${cloud.port}`;
  cloud.server = server;
  cloud.close = () => new Promise((ok) => {
    for (const res of hung) res.destroy();
    for (const s of sockets) s.destroy();
    server.close(() => ok());
  });
  return cloud;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const i = process.argv.indexOf('--port');
  const port = i > 0 ? Number(process.argv[i + 1]) : 0;
  startFakeCloud({ port }).then((cloud) => {
    process.stdout.write(JSON.stringify({ url: cloud.url }) + '\n');
    const stop = () => cloud.close().then(() => process.exit(0));
    process.on('SIGTERM', stop);
    process.on('SIGINT', stop);
  }, (e) => {
    console.error(e);
    process.exit(1);
  });
}
