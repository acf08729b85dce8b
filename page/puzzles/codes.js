// Share codes. "Z2" + bit-packed Base32 (Crockford's digits) is written; "Z1" + URL-safe Base64
// of the record's JSON is still read. Decoding is strict and never throws: any doubt is null.

const PUZ_B32 = '0123456789ABCDEFGHJKMNPQRSTVWXYZ';
const PUZ_SLOT_BITS = { '.': 0, x: 7 };
const PUZ_TYPE_BITS = { p: 0, r: 1, R: 2 };
const PUZ_TYPE_OF = ['p', 'r', 'R', 'r'];
const PUZ_Z2_RE = /^Z2[0-9A-Z]{20,600}$/;
const PUZ_Z1_RE = /^Z1[A-Za-z0-9_-]{20,1200}$/;
const PUZ_LINK_RE = /[?&]puz=([A-Za-z0-9_-]*)/;

// The format-2 code of a record that replays.
function puzEncode(p) {
  const bits = [];
  const put = (value, width) => {
    for (let k = width - 1; k >= 0; k--) bits.push((value >> k) & 1);
  };
  put(p.c, 3);
  for (const ring of p.b) {
    for (const ch of ring) put(puzOwn(PUZ_SLOT_BITS, ch) ? PUZ_SLOT_BITS[ch] : Number(ch) + 1, 3);
  }
  for (const o of p.o) put(o, 4);
  put(p.q.length, 5);
  for (const ch of p.q) put(Number(ch), 3);
  const moves = puzMoves(p.s) || [];
  put(moves.length, 8);
  for (const m of moves) {
    put(PUZ_TYPE_BITS[m.t], 2);
    put(m.r, 2);
    put(m.v, 4);
  }
  while (bits.length % 5) bits.push(0);
  let out = 'Z2';
  for (let k = 0; k < bits.length; k += 5) {
    let v = 0;
    for (let j = 0; j < 5; j++) v = (v << 1) | bits[k + j];
    out += PUZ_B32[v];
  }
  return out;
}

// The record a format-2 body carries (unvalidated), or null when the bits run out.
function puzReadZ2(body) {
  const bits = [];
  for (const ch of body) {
    const v = PUZ_B32.indexOf(ch);
    if (v < 0) return null;
    for (let k = 4; k >= 0; k--) bits.push((v >> k) & 1);
  }
  let at = 0;
  const take = (width) => {
    if (at + width > bits.length) throw new RangeError('short');
    let v = 0;
    for (let k = 0; k < width; k++) v = (v << 1) | bits[at++];
    return v;
  };
  try {
    const c = take(3);
    const b = [];
    for (let r = 0; r < 3; r++) {
      let ring = '';
      for (let i = 0; i < PUZ_N; i++) {
        const v = take(3);
        ring += v === 0 ? '.' : v === 7 ? 'x' : String(v - 1);
      }
      b.push(ring);
    }
    const o = [take(4), take(4), take(4)];
    const qn = take(5);
    let q = '';
    for (let k = 0; k < qn; k++) q += String(take(3));
    const mn = take(8);
    const moves = [];
    for (let k = 0; k < mn; k++) {
      const t = PUZ_TYPE_OF[take(2)];
      const r = take(2);
      const v = take(4);
      moves.push(t + r + '.' + v);
    }
    return { b, o, q, s: moves.join(' '), c };
  } catch (e) {
    return null;
  }
}

// Base64 (standard alphabet, "=" fill) to bytes; null on any character outside it.
function puzBase64(text) {
  const abc = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  const body = text.replace(/=+$/, '');
  if (body.length % 4 === 1 || body.length + 3 < text.length) return null;
  const bytes = [];
  let acc = 0;
  let n = 0;
  for (const ch of body) {
    const v = abc.indexOf(ch);
    if (v < 0) return null;
    acc = (acc << 6) | v;
    n += 6;
    if (n >= 8) {
      n -= 8;
      bytes.push((acc >> n) & 255);
    }
  }
  return bytes;
}

// Strict UTF-8 (overlong forms and lone surrogates refused) through the URI decoder.
function puzUtf8(bytes) {
  let pct = '';
  for (const x of bytes) pct += '%' + (x < 16 ? '0' : '') + x.toString(16);
  try {
    return decodeURIComponent(pct);
  } catch (e) {
    return null;
  }
}

function puzReadZ1(body) {
  const std = body.replace(/-/g, '+').replace(/_/g, '/');
  const bytes = puzBase64(std + '='.repeat((4 - (std.length % 4)) % 4));
  if (!bytes) return null;
  const text = puzUtf8(bytes);
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch (e) {
    return null;
  }
}

// A validated record {b, o, q, s, c} from a code or a link holding one, or null.
function puzDecode(text) {
  try {
    if (typeof text !== 'string') return null;
    let code = text.trim();
    const link = PUZ_LINK_RE.exec(code);
    if (link) code = link[1];
    let raw = null;
    if (PUZ_Z2_RE.test(code)) raw = puzReadZ2(code.slice(2));
    else if (PUZ_Z1_RE.test(code)) raw = puzReadZ1(code.slice(2));
    if (!puzFormOk(raw)) return null;
    const p = puzCopy(raw);
    return puzReplay(p) ? p : null;
  } catch (e) {
    return null;
  }
}
