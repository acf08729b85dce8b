// Authentication routes of the fake back-end: the three grants, the user call, logout and the
// Google authorize redirect. Refusals are {error, error_description}.
export function authRoutes(cloud) {
  const { authError, randomToken } = cloud;

  // A token spent within the reuse window (refreshReuseMs, 0: none) answers once more, with the
  // newest live session of the ones it started, as hosted services do for the grant whose answer
  // was lost on its way.
  function reuse(r) {
    const ms = Number(cloud.opts.refreshReuseMs) || 0;
    if (!(ms > 0) || !(cloud.now() - r.usedAt <= ms)) return null;
    let token = r.child;
    for (let i = 0; i < 1000; i++) {
      const c = cloud.refreshTokens.get(token);
      if (!c || c.session.revoked || !cloud.accounts.has(c.session.userId)) return null;
      if (!c.used) {
        const s = c.session;
        return {
          access_token: s.access_token,
          token_type: 'bearer',
          expires_in: Math.max(0, s.expires_at - cloud.nowSec()),
          expires_at: s.expires_at,
          refresh_token: token,
          user: cloud.publicUser(cloud.accounts.get(s.userId)),
        };
      }
      token = c.child;
    }
    return null;
  }

  function grant(req, res, entry, body, send, type) {
    cloud.caller(req); // the key must be right; a session token is not needed
    const b = cloud.parseJson(req, body);
    if (!b || typeof b !== 'object') throw authError(400, 'validation_failed', 'Request body must be a JSON object');
    if (type === 'password') {
      if (typeof b.email !== 'string' || typeof b.password !== 'string') {
        throw authError(400, 'validation_failed', 'email and password are required');
      }
      const a = [...cloud.accounts.values()].find((x) => x.email === b.email.toLowerCase());
      if (!a || a.password === null || a.password !== b.password) throw authError(400, 'invalid_grant', 'Invalid login credentials');
      send(req, res, entry, 200, cloud.issueSession(a));
      return;
    }
    if (type === 'refresh_token') {
      if (typeof b.refresh_token !== 'string' || !b.refresh_token) throw authError(400, 'validation_failed', 'refresh_token is required');
      const r = cloud.refreshTokens.get(b.refresh_token);
      if (!r || r.session.revoked || !cloud.accounts.has(r.session.userId)) throw authError(400, 'invalid_grant', 'Invalid Refresh Token: Refresh Token Not Found');
      if (r.used) {
        const again = reuse(r);
        if (!again) throw authError(400, 'invalid_grant', 'Invalid Refresh Token: Already Used');
        send(req, res, entry, 200, again);
        return;
      }
      r.used = true;
      r.usedAt = cloud.now();
      const answer = cloud.issueSession(cloud.accounts.get(r.session.userId));
      r.child = answer.refresh_token;
      send(req, res, entry, 200, answer);
      return;
    }
    if (type === 'id_token') {
      if (b.provider !== 'google') throw authError(400, 'validation_failed', 'provider must be google');
      const g = typeof b.id_token === 'string' ? cloud.googleTokens.get(b.id_token) : null;
      if (!g) throw authError(400, 'invalid_request', 'Bad ID token');
      send(req, res, entry, 200, cloud.issueSession(cloud.googleAccount(g)));
      return;
    }
    throw authError(400, 'unsupported_grant_type', `grant_type ${type} is not supported`);
  }

  // The account of a Google identity, created at its first sign-in (no user name, no player yet).
  cloud.googleAccount = (g) => {
    const found = [...cloud.accounts.values()].find((a) => a.google && a.google.sub === g.sub);
    if (found) return found;
    return cloud.addAccount({ email: g.email || `${g.sub}@google.invalid`, google: { sub: g.sub, email: g.email || null } });
  };
  // An ID token for a Google identity, as the Android host would get it.
  cloud.googleIdToken = (g) => {
    const t = randomToken('gid', 24);
    cloud.googleTokens.set(t, { sub: String(g.sub), email: g.email || null });
    return t;
  };

  function bearerUser(req) {
    cloud.checkKey(req);
    const m = /^Bearer (\S+)$/.exec(req.headers.authorization || '');
    const s = m ? cloud.sessionOf(m[1]) : { error: 'invalid' };
    if (s.error) throw authError(401, 'bad_jwt', s.error === 'expired' ? 'invalid JWT: token is expired' : 'invalid JWT');
    return s;
  }

  function authorize(req, res, entry, send, url) {
    const provider = url.searchParams.get('provider');
    const back = url.searchParams.get('redirect_to');
    if (provider !== 'google') throw authError(400, 'validation_failed', 'Unsupported provider: provider is not enabled');
    if (!back || !cloud.opts.redirectAllow.some((re) => re.test(back))) throw authError(400, 'validation_failed', 'redirect_to is not allowed');
    const outcome = cloud.googleNext.shift() || { error: 'access_denied', error_description: 'No Google account was chosen' };
    const base = back.replace(/#.*$/, '');
    let fragment;
    if (outcome.error) {
      fragment = new URLSearchParams({ error: outcome.error, error_code: outcome.error_code || outcome.error, error_description: outcome.error_description || outcome.error });
    } else {
      const s = cloud.issueSession(cloud.googleAccount(outcome), { expiresIn: outcome.expiresIn });
      const p = { access_token: s.access_token, expires_at: String(s.expires_at), expires_in: String(s.expires_in), provider_token: randomToken('gp', 12), refresh_token: s.refresh_token, token_type: 'bearer' };
      if (outcome.omit) for (const k of outcome.omit) delete p[k];
      fragment = new URLSearchParams(p);
    }
    send(req, res, entry, 302, undefined, { location: `${base}#${fragment}` });
  }

  return {
    match(req, url) {
      const p = url.pathname;
      if (p === '/auth/v1/token' && req.method === 'POST') {
        const type = url.searchParams.get('grant_type') || '';
        return { target: `auth:${type}`, run: (rq, rs, e, b, send) => grant(rq, rs, e, b, send, type) };
      }
      if (p === '/auth/v1/user' && req.method === 'GET') {
        return {
          target: 'auth:user',
          run: (rq, rs, e, b, send) => {
            if (b) throw authError(400, 'validation_failed', 'GET carries no body');
            send(rq, rs, e, 200, cloud.publicUser(bearerUser(rq).user));
          },
        };
      }
      if (p === '/auth/v1/logout' && req.method === 'POST') {
        return {
          target: 'auth:logout',
          run: (rq, rs, e, b, send) => {
            const s = bearerUser(rq);
            // Global sign-out: every session of the user ends.
            for (const x of cloud.sessions.values()) if (x.userId === s.user.id) x.revoked = true;
            send(rq, rs, e, 204);
          },
        };
      }
      if (p === '/auth/v1/authorize' && req.method === 'GET') {
        return { target: 'auth:authorize', run: (rq, rs, e, b, send) => authorize(rq, rs, e, send, url) };
      }
      return null;
    },
  };
}
