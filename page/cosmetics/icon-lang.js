// The icon language: small vector pictures written as one line of text each, drawn at any size
// in harmony with a base colour (the sphere's, or a colour in play).
//
//   icon      := op ("|" op)*
//   op        := letter ["@" code] ":" number ("," number)*
//   number    := decimal, leading zero optional: "0.5", ".5", "-.18", "12"
//
// Coordinates are in units of the icon size R around the icon's centre (pictures keep within about
// −1..1); y grows downwards; line widths scale with R. Operations, each a path of its own:
//   c x,y,r               filled circle
//   C x,y,r,w             circle outline of width w
//   e x,y,rx,ry[,rot]     filled ellipse turned by rot radians
//   r x,y,w,h[,rr]        filled rectangle CENTRED on x,y, corner radius rr
//   p x1,y1,x2,y2,x3,y3…  filled closed polygon
//   l x1,y1,…,xn,yn,w     open polyline of width w (at least two points)
//   a x,y,r,from,to,w     arc outline from `from` to `to` degrees, clockwise, 0° to the right
//   q x0,y0,cx,cy,x1,y1,w quadratic curve outline of width w
//   s x,y,R1,n,ratio      filled star of n points, first point straight up, inner radius R1 × ratio
// Colour codes (default w): see ICOL; d is the base darkened 45 %, L the base lightened 55 %.
// A fixed colour other than w and k that lies within 95 of the base (RGB distance) is drawn as the
// base lightened 72 %, so details stay visible on a sphere of a similar colour. Unknown codes draw
// as w. Lines have round caps and joins; every operation casts a soft shadow downwards.

const ICOL = {
  w: '#FFFFFF', k: '#2B2B30', y: '#FFD54A', o: '#FF9F3A', r: '#E8443A', g: '#5DBB4A', b: '#8B5A2B',
  p: '#FF8FB1', s: '#F6C9A0', u: '#9ED8FF', n: '#A7ADB4',
};

// Operation letter → [fewest numbers, most numbers, numbers come in pairs after the fixed ones].
const ICON_ARITY = {
  c: [3, 3], C: [4, 4], e: [4, 5], r: [4, 5], a: [6, 6], q: [7, 7], s: [5, 5],
  p: [6, Infinity, 'pairs'], l: [5, Infinity, 'pairs+1'],
};

// The library (icons.js) ships packed. An operation's head (its letter and colour code) is one
// character of ICON_HEAD_CHARS standing for that head of ICON_HEADS (the heads the library writes
// most), or any other head written out between colons (":c@zz:"). Its numbers follow without
// commas: one of the first characters of ICON_PACK for a number of ICON_NUMS (the numbers the
// library writes most), two (a later one first) for any other number of hundredths within
// ±ICON_PACK_MID/100, "~" and two for a whole number within ±ICON_PACK_MID, and "~~" and the
// number as written up to a comma for any other. Unpacked, the text is the icon language again,
// each number written as the shortest decimal without a leading zero ("-.82", "180").
const ICON_PACK = ' !"#$&()*+,-./0123456789:;=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{}';
const ICON_NUMS = ('-.85 -.7 -.62 -.6 -.55 -.5 -.45 -.42 -.4 -.38 -.35 -.32 -.3 -.28 -.25 -.22 -.2 -.18 -.15 -.12 -.1 -.08 '
  + '-.05 0 .02 .03 .04 .05 .06 .07 .08 .09 .1 .11 .12 .13 .14 .15 .16 .18 .2 .22 .24 .25 .26 .28 .3 .32 .34 .35 .36 .38 .4 '
  + '.42 .45 .48 .5 .52 .55 .56 .58 .6 .62 .7 .72 .8 .82 .85 .86 .9').split(' ');
const ICON_PACK_MID = ((ICON_PACK.length - ICON_NUMS.length) * ICON_PACK.length - 1) >> 1;
const ICON_HEAD_CHARS = ICON_PACK.replace(':', '');
const ICON_HEADS = ('c c@k c@y c@r c@n c@b c@u c@o c@g c@p c@s c@L c@d l l@k l@y l@r l@n l@b l@u l@o l@g l@p l@s l@L l@d '
  + 'r r@k r@y r@r r@n r@b r@u r@o r@g r@p r@s r@d p p@k p@y p@r p@n p@b p@u p@o p@g p@p p@s e e@k e@y e@r e@n e@b e@u '
  + 'e@o e@g e@p e@s a a@k a@y a@r a@n a@b a@o a@g a@s s s@k s@y s@r s@o C C@k C@y C@r C@n C@o q q@k q@y q@r q@n q@b '
  + 'q@u q@g').split(' ');

// Character code → place in ICON_PACK (-1 for none), and the hundredths written out once each.
const ICON_PACK_AT = Array.from({ length: 128 }, (_, c) => ICON_PACK.indexOf(String.fromCharCode(c)));
const ICON_PACK_TEXT = new Map();

function iconPackPair(s, i) {
  return (ICON_PACK_AT[s.charCodeAt(i)] - ICON_NUMS.length) * ICON_PACK.length + ICON_PACK_AT[s.charCodeAt(i + 1)] - ICON_PACK_MID;
}

function iconHundredths(k) {
  let t = ICON_PACK_TEXT.get(k);
  if (t === undefined) {
    t = String(k / 100).replace(/^(-?)0\./, '$1.');
    ICON_PACK_TEXT.set(k, t);
  }
  return t;
}

function iconUnpack(packed) {
  return String(packed).split('|').map((op) => {
    let i = 1;
    let head = ICON_HEADS[ICON_HEAD_CHARS.indexOf(op[0])];
    if (op[0] === ':') {
      i = op.indexOf(':', 1) + 1;
      head = op.slice(1, i - 1);
    }
    let out = `${head}:`;
    for (let first = true; i < op.length; first = false) {
      const at = ICON_PACK_AT[op.charCodeAt(i)];
      let t;
      if (at >= 0 && at < ICON_NUMS.length) {
        t = ICON_NUMS[at];
        i += 1;
      } else if (op[i] !== '~') {
        t = iconHundredths(iconPackPair(op, i));
        i += 2;
      } else if (op[i + 1] !== '~') {
        t = String(iconPackPair(op, i + 1));
        i += 3;
      } else {
        const end = op.indexOf(',', i);
        t = op.slice(i + 2, end);
        i = end + 1;
      }
      out += first ? t : `,${t}`;
    }
    return out;
  }).join('|');
}

// Each icon of a packed library is unpacked the first time it is read, and is a plain text from
// then on (written over, it is what was written).
function iconLibraryUnpack(lib) {
  for (const name of Object.keys(lib)) {
    const packed = lib[name];
    const plain = (value) => Object.defineProperty(lib, name, { value, writable: true, enumerable: true, configurable: true });
    Object.defineProperty(lib, name, {
      enumerable: true,
      configurable: true,
      get() {
        const src = iconUnpack(packed);
        plain(src);
        return src;
      },
      set: plain,
    });
  }
  return lib;
}

const ICON_NUMBER = /^-?(?:\d+(?:\.\d*)?|\.\d+)$/;
const ICON_PARSED = new Map();

class IconSyntaxError extends SyntaxError {}

function iconParseOp(text, k) {
  const colon = text.indexOf(':');
  if (colon < 0) throw new IconSyntaxError(`icon operation ${k + 1} "${text}": no ":"`);
  const head = text.slice(0, colon);
  const at = head.indexOf('@');
  const letter = at < 0 ? head : head.slice(0, at);
  const code = at < 0 ? 'w' : head.slice(at + 1);
  const arity = ICON_ARITY[letter];
  if (!arity || letter.length !== 1) throw new IconSyntaxError(`icon operation ${k + 1} "${text}": unknown operation "${letter}"`);
  if (at >= 0 && !/^[A-Za-z0-9]+$/.test(code)) throw new IconSyntaxError(`icon operation ${k + 1} "${text}": bad colour code`);
  const parts = text.slice(colon + 1).split(',');
  const nums = parts.map((s) => {
    const t = s.trim();
    if (!ICON_NUMBER.test(t)) throw new IconSyntaxError(`icon operation ${k + 1} "${text}": "${t}" is not a number`);
    return Number(t);
  });
  const [lo, hi, form] = arity;
  const n = nums.length;
  const bad = n < lo || n > hi || (form === 'pairs' && n % 2 !== 0) || (form === 'pairs+1' && n % 2 !== 1);
  if (bad) throw new IconSyntaxError(`icon operation ${k + 1} "${text}": ${n} numbers do not fit "${letter}"`);
  return Object.freeze({ letter, code, nums: Object.freeze(nums) });
}

// The operations of an icon's source text, parsed once per distinct text. A malformed text throws
// an IconSyntaxError naming the operation (again on every call: the failure is cached too).
function parseIcon(src) {
  const key = String(src);
  let hit = ICON_PARSED.get(key);
  if (!hit) {
    try {
      const ops = key.split('|').map((t, k) => iconParseOp(t.trim(), k));
      hit = { ops: Object.freeze(ops) };
    } catch (e) {
      if (!(e instanceof IconSyntaxError)) throw e;
      hit = { err: e };
    }
    ICON_PARSED.set(key, hit);
  }
  if (hit.err) throw hit.err;
  return hit.ops;
}

// Colours per base and code, kept for the bases of the frames being drawn.
const ICON_TINTS = new Map();

function iconTint(code, base) {
  const key = `${base}|${code}`;
  let c = ICON_TINTS.get(key);
  if (c !== undefined) return c;
  if (code === 'd') c = shade(base, -0.45);
  else if (code === 'L') c = shade(base, 0.55);
  else if (code === 'w' || code === 'k' || !Object.hasOwn(ICOL, code)) c = Object.hasOwn(ICOL, code) ? ICOL[code] : ICOL.w;
  else {
    const a = hexRgb(ICOL[code]);
    const b = hexRgb(base);
    c = Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) <= 95 ? shade(base, 0.72) : ICOL[code];
  }
  if (ICON_TINTS.size > 2048) ICON_TINTS.clear();
  ICON_TINTS.set(key, c);
  return c;
}

// The scale from canvas units to device pixels: shadows are not transformed by the context.
function iconDeviceScale(ctx) {
  if (typeof ctx.getTransform !== 'function') return 1;
  const m = ctx.getTransform();
  const s = Math.sqrt(Math.abs(m.a * m.d - m.b * m.c));
  return s > 0 ? s : 1;
}

function iconPath(ctx, op) {
  const n = op.nums;
  const D = Math.PI / 180;
  ctx.beginPath();
  switch (op.letter) {
    case 'c':
      ctx.arc(n[0], n[1], Math.abs(n[2]), 0, TAU);
      ctx.fill();
      break;
    case 'C':
      ctx.arc(n[0], n[1], Math.abs(n[2]), 0, TAU);
      ctx.lineWidth = n[3];
      ctx.stroke();
      break;
    case 'e':
      ctx.ellipse(n[0], n[1], Math.abs(n[2]), Math.abs(n[3]), n[4] || 0, 0, TAU);
      ctx.fill();
      break;
    case 'r': {
      const w = Math.abs(n[2]);
      const h = Math.abs(n[3]);
      const rr = Math.min(Math.max(0, n[4] || 0), w / 2, h / 2);
      if (rr > 0 && typeof ctx.roundRect === 'function') ctx.roundRect(n[0] - w / 2, n[1] - h / 2, w, h, rr);
      else ctx.rect(n[0] - w / 2, n[1] - h / 2, w, h);
      ctx.fill();
      break;
    }
    case 'p':
      ctx.moveTo(n[0], n[1]);
      for (let i = 2; i < n.length; i += 2) ctx.lineTo(n[i], n[i + 1]);
      ctx.closePath();
      ctx.fill();
      break;
    case 'l':
      ctx.moveTo(n[0], n[1]);
      for (let i = 2; i < n.length - 1; i += 2) ctx.lineTo(n[i], n[i + 1]);
      ctx.lineWidth = n[n.length - 1];
      ctx.stroke();
      break;
    case 'a':
      ctx.arc(n[0], n[1], Math.abs(n[2]), n[3] * D, n[4] * D, false);
      ctx.lineWidth = n[5];
      ctx.stroke();
      break;
    case 'q':
      ctx.moveTo(n[0], n[1]);
      ctx.quadraticCurveTo(n[2], n[3], n[4], n[5]);
      ctx.lineWidth = n[6];
      ctx.stroke();
      break;
    case 's': {
      const pts = Math.max(2, Math.round(n[3])) * 2;
      for (let i = 0; i < pts; i++) {
        const ang = (i * 360 / pts - 90) * D;
        const rad = i % 2 ? n[2] * n[4] : n[2];
        const px = n[0] + Math.cos(ang) * rad;
        const py = n[1] + Math.sin(ang) * rad;
        if (i) ctx.lineTo(px, py);
        else ctx.moveTo(px, py);
      }
      ctx.closePath();
      ctx.fill();
      break;
    }
    default:
      break;
  }
}

// Draws parsed operations centred at (x, y) at size R; colourOf(code) gives each operation's colour.
// With a shadow, each operation casts the icon shadow. The context's state is restored.
function iconRun(ctx, ops, x, y, R, colourOf, shadow) {
  const dev = iconDeviceScale(ctx);
  ctx.save();
  ctx.translate(x, y);
  ctx.scale(R, R);
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  if (shadow) {
    ctx.shadowColor = 'rgba(0,0,0,0.18)';
    ctx.shadowBlur = 0.08 * R * dev;
    ctx.shadowOffsetX = 0;
    ctx.shadowOffsetY = 0.03 * R * dev;
  } else {
    ctx.shadowColor = 'rgba(0,0,0,0)';
  }
  for (const op of ops) {
    const c = colourOf(op.code);
    ctx.fillStyle = c;
    ctx.strokeStyle = c;
    iconPath(ctx, op);
  }
  ctx.restore();
}

// Small icons (match particles, the aura) are drawn every frame: an icon asked for again in the same
// base colour and device size is rendered once into a bitmap and copied from then on. Only under a
// plain scale (no turn), where the copy is the same picture; one-off drawings (sprites, covers),
// larger icons and turned contexts are drawn as paths.
const ICON_TILE_MAX = 32;
const ICON_TILES = new Map();
const ICON_SEEN = new Set();

function iconTile(name, ops, D, base) {
  const key = `${name}|${base}|${D}`;
  let t = ICON_TILES.get(key);
  if (t) return t;
  if (!ICON_SEEN.has(key)) {
    if (ICON_SEEN.size > 4096) ICON_SEEN.clear();
    ICON_SEEN.add(key);
    return null;
  }
  const h = Math.ceil(1.3 * D + 2);
  const c = document.createElement('canvas');
  c.width = 2 * h;
  c.height = 2 * h;
  const x = c.getContext('2d');
  if (!x) return null;
  iconRun(x, ops, h, h, D, (code) => iconTint(code, base), true);
  t = { c, h };
  if (ICON_TILES.size >= 384) ICON_TILES.delete(ICON_TILES.keys().next().value);
  ICON_TILES.set(key, t);
  return t;
}

function iconCopy(ctx, name, ops, x, y, R, base) {
  if (typeof document === 'undefined' || typeof ctx.getTransform !== 'function' || typeof ctx.drawImage !== 'function') return false;
  const m = ctx.getTransform();
  if (m.b !== 0 || m.c !== 0 || !(m.a > 0) || m.a !== m.d) return false;
  const D = Math.round(R * m.a * 4) / 4;
  if (!(D > 0) || D > ICON_TILE_MAX) return false;
  const t = iconTile(name, ops, D, base);
  if (!t) return false;
  // Onto whole device pixels: a shifted copy is filtered, several times the cost of a plain one.
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.drawImage(t.c, Math.round(m.a * x + m.e - t.h), Math.round(m.d * y + m.f - t.h));
  ctx.setTransform(m.a, m.b, m.c, m.d, m.e, m.f);
  return true;
}

// Draws the named icon centred at (x, y) at size R against the base colour. False, with nothing
// drawn, for a name the library does not have.
function drawIcon(ctx, name, x, y, R, base) {
  const src = typeof ICONS !== 'undefined' && typeof name === 'string' && Object.hasOwn(ICONS, name) ? ICONS[name] : null;
  if (!src || !ctx) return false;
  if (!(R > 0)) return true;
  let ops;
  try {
    ops = parseIcon(src);
  } catch (e) {
    console.warn(`icon ${name}:`, e.message);
    return false;
  }
  const b = base == null ? '#FFFFFF' : String(base);
  if (!iconCopy(ctx, name, ops, x, y, R, b)) iconRun(ctx, ops, x, y, R, (code) => iconTint(code, b), true);
  return true;
}
