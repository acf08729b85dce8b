// A local HTTPS update host for the updater's tests, with test certificate authorities made on
// the spot with openssl. It serves what a code-hosting service serves: the manifest and the
// installers as raw files, with redirects and failures chosen by the address. Its port answers
// plain http as well (each request is logged with its scheme), so a client that followed a
// redirect to http would be served, as it would be out there.
//
//   import { makeAuthority, startUpdateHost } from './host.mjs';
//   const ca = makeAuthority(dir, 'trusted');
//   const host = await startUpdateHost({ authority: ca });
//   host.setFile('/raw/guncelleme.json', JSON.stringify(manifest), { hold: 500 });
//   ... host.addr ('127.0.0.1:port'), host.requests ...; await host.close();
//
// As a program (for the native tests): node host.mjs DIR prints one JSON line
// {"port", "otherPort", "ca", "requests"} and serves until its standard input closes: DIR/files/PATH
// is served as PATH (after the number of ms in DIR/files/PATH.hold, when that file exists), every
// request is appended to DIR/requests.log, and otherPort presents a certificate of another
// authority.
//
// Path segments before the file's own path change the answer, left to right:
//   hold-MS        wait MS ms before answering
//   redirect-N     302 to the same address with N-1 (the segment gone at 1)
//   to-http        302 to the same address over plain http (this same port)
//   status-CODE    answer CODE with a short body
//   chunked        no Content-Length (the body is sent in chunks)
//   length-TEXT    send TEXT as the Content-Length header instead (framing by closing)
//   bytes-N        N bytes of a fixed pattern (see patternDigest) as the body
//   nest-N         N nested JSON arrays
//   stall-MS       send half the body, wait MS ms, then the rest
import { execFileSync } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { appendFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer as createPlainServer } from 'node:http';
import { createServer } from 'node:https';
import { createServer as createNetServer } from 'node:net';
import { join } from 'node:path';

export const HOST_NAME = 'updates.zuvra.test';
const BLOCK = 65536;
const pattern = Buffer.alloc(BLOCK);
for (let i = 0; i < BLOCK; i++) pattern[i] = (i * 31 + 7) & 255;

// The SHA-256 of the first n bytes of the pattern, as 64 lower-case hexadecimal digits.
export function patternDigest(n) {
  const h = createHash('sha256');
  for (let left = n; left > 0; left -= BLOCK) h.update(left >= BLOCK ? pattern : pattern.subarray(0, left));
  return h.digest('hex');
}

function openssl(args, cwd) {
  execFileSync('openssl', args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
}

// A certificate authority and a server certificate for the host's name signed by it.
export function makeAuthority(dir, name) {
  const d = join(dir, `ca-${name}`);
  mkdirSync(d, { recursive: true });
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  openssl(['req', '-x509', '-new', ...ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '2',
    '-subj', `/CN=ZUVRA test authority ${name}`,
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign'], d);
  openssl(['req', '-new', ...ec, '-keyout', 'host.key', '-out', 'host.csr', '-subj', `/CN=${HOST_NAME}`], d);
  writeFileSync(join(d, 'ext.cnf'),
    `subjectAltName=DNS:${HOST_NAME}\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n`);
  openssl(['x509', '-req', '-in', 'host.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-set_serial',
    '0x' + randomBytes(8).toString('hex'), '-out', 'host.pem', '-days', '2', '-extfile', 'ext.cnf'], d);
  return {
    caFile: join(d, 'ca.pem'),
    key: readFileSync(join(d, 'host.key')),
    cert: readFileSync(join(d, 'host.pem')),
  };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function startUpdateHost({ authority, files = new Map(), filesDir = null, log = null }) {
  const requests = [];
  let port = 0;

  const lookup = (path) => {
    if (files.has(path)) return files.get(path);
    if (filesDir) {
      const f = join(filesDir, path);
      if (!path.includes('..') && existsSync(f)) {
        const hold = existsSync(f + '.hold') ? Number(readFileSync(f + '.hold', 'utf8')) : 0;
        return { body: readFileSync(f), hold };
      }
    }
    return null;
  };

  async function answer(req, res) {
    const url = new URL(req.url, `https://${HOST_NAME}`);
    const scheme = req.socket.encrypted ? 'https' : 'http';
    const entry = { method: req.method, scheme, path: url.pathname, query: url.search, ua: req.headers['user-agent'] || '' };
    requests.push(entry);
    if (log) appendFileSync(log, JSON.stringify(entry) + '\n');

    const segs = url.pathname.split('/').filter(Boolean);
    const head = segs[0] ? [segs[0]] : [];  // "raw" or "releases": the service's own folders
    const rest = segs.slice(1);
    let body = null, chunked = false, length = null, stall = 0, status = 200;
    let type = 'application/octet-stream';
    const keep = [];
    for (let i = 0; i < rest.length; i++) {
      const s = rest[i];
      const m = /^([a-z]+(?:-[a-z]+)?)-(.+)$/.exec(s) || [null, s, ''];
      const [, kind, arg] = m;
      const others = () => '/' + [...head, ...keep, ...rest.slice(i + 1)].join('/') + url.search;
      if (kind === 'hold') await sleep(Number(arg));
      else if (kind === 'redirect') {
        const n = Number(arg);
        const next = n > 1 ? '/' + [...head, ...keep, `redirect-${n - 1}`, ...rest.slice(i + 1)].join('/') + url.search : others();
        res.writeHead(302, { location: `https://${HOST_NAME}${next}` }).end();
        return;
      } else if (s === 'to-http') {
        res.writeHead(302, { location: `http://${HOST_NAME}:${port}${others()}` }).end();
        return;
      } else if (kind === 'status') status = Number(arg);
      else if (s === 'chunked') chunked = true;
      else if (kind === 'length') length = decodeURIComponent(arg);
      else if (kind === 'stall') stall = Number(arg);
      else if (kind === 'bytes') body = { size: Number(arg) };
      else if (kind === 'nest') {
        body = Buffer.from('['.repeat(Number(arg)) + ']'.repeat(Number(arg)));
        type = 'application/json';
      } else keep.push(s);
    }
    if (status !== 200) {
      res.writeHead(status, { 'content-type': 'text/plain' }).end(`status ${status}`);
      return;
    }
    if (!body) {
      const f = lookup('/' + [...head, ...keep].join('/'));
      if (!f) {
        res.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
        return;
      }
      if (f.hold) await sleep(f.hold);
      body = Buffer.isBuffer(f.body) ? f.body : Buffer.from(String(f.body));
      if (f.type) type = f.type;
      else if (/\.json$/.test(url.pathname)) type = 'application/json';
    }
    const size = Buffer.isBuffer(body) ? body.length : body.size;
    const headers = { 'content-type': type, 'cache-control': 'no-store' };
    if (length !== null) {
      headers['content-length'] = length;
    } else if (!chunked) headers['content-length'] = String(size);
    if (length !== null) {
      // The header says something else: the raw socket carries the body, ended by closing.
      res.socket.write(`HTTP/1.1 200 OK\r\ncontent-type: ${type}\r\ncontent-length: ${length}\r\nconnection: close\r\n\r\n`);
      await writeBody(res.socket, body, size, 0);
      res.socket.end();
      return;
    }
    res.writeHead(200, headers);
    await writeBody(res, body, size, stall);
    res.end();
  }

  async function writeBody(out, body, size, stall) {
    const half = Math.floor(size / 2);
    let sent = 0;
    while (sent < size) {
      if (stall && sent >= half) {
        await sleep(stall);
        stall = 0;
      }
      const limit = stall ? half : size;
      const n = Math.min(BLOCK, limit - sent || size - sent);
      const piece = Buffer.isBuffer(body) ? body.subarray(sent, sent + n) : pattern.subarray(0, n);
      sent += n;
      if (!out.write(piece)) await new Promise((r) => out.once('drain', r));
      if (out.destroyed) return;
    }
  }

  const handle = (req, res) => {
    answer(req, res).catch(() => res.destroy());
  };
  const tls = createServer({ key: authority.key, cert: authority.cert }, handle);
  const plain = createPlainServer(handle);
  // One port for both: a TLS handshake begins with the byte 22, a plain request with a letter.
  const sockets = new Set();
  const server = createNetServer((socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => socket.destroy());  // a peer gone mid-way is no failure of the host
    socket.once('data', (first) => {
      socket.pause();
      socket.unshift(first);
      (first[0] === 22 ? tls : plain).emit('connection', socket);
      process.nextTick(() => socket.resume());
    });
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  port = server.address().port;
  return {
    port,
    addr: `127.0.0.1:${port}`,
    caFile: authority.caFile,
    requests,
    // opts: type (the content type), hold (ms before answering)
    setFile(path, body, { type, hold = 0 } = {}) {
      files.set(path, { body, type, hold });
    },
    async close() {
      for (const socket of sockets) socket.destroy();
      await new Promise((ok) => server.close(ok));
    },
  };
}

// As a program: a host for the native tests, ended by closing its standard input.
if (process.argv[1] && import.meta.url.endsWith(process.argv[1].split('/').pop()) && process.argv[2]) {
  const dir = process.argv[2];
  mkdirSync(join(dir, 'files'), { recursive: true });
  const log = join(dir, 'requests.log');
  writeFileSync(log, '');
  const trusted = makeAuthority(dir, 'trusted');
  const other = makeAuthority(dir, 'other');
  const host = await startUpdateHost({ authority: trusted, filesDir: join(dir, 'files'), log });
  const foreign = await startUpdateHost({ authority: { ...other, caFile: other.caFile }, filesDir: join(dir, 'files'), log });
  process.stdout.write(JSON.stringify({ port: host.port, otherPort: foreign.port, ca: trusted.caFile, requests: log }) + '\n');
  process.stdin.resume();
  process.stdin.on('end', () => process.exit(0));
  process.stdin.on('close', () => process.exit(0));
}
