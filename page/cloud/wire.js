// Tolerant readers for back-end answers, and the page's HTML escaping. No DOM here.

// Every user or server text placed into markup passes through here.
function esc(s) {
  if (s === null || s === undefined) return '';
  return String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
}

// A row answer: an object, or a one-element array of one; anything else is none.
function cloudRow(a) {
  const r = Array.isArray(a) ? a[0] : a;
  return r && typeof r === 'object' && !Array.isArray(r) ? r : null;
}

// A snapshot as the link answer carries it: an object or the JSON text of one; {} and "" are none.
function cloudData(d) {
  let v = d;
  if (typeof v === 'string') {
    if (!v.trim()) return null;
    try {
      v = JSON.parse(v);
    } catch (e) {
      return null;
    }
  }
  if (!v || typeof v !== 'object' || Array.isArray(v) || !Object.keys(v).length) return null;
  return v;
}

// A finite number from a number or a numeric text; NaN otherwise.
function cloudNum(v) {
  if (typeof v === 'number') return Number.isFinite(v) ? v : NaN;
  if (typeof v === 'string' && /^\s*-?\d+(\.\d+)?\s*$/.test(v)) return Number(v);
  return NaN;
}

// A time of the back-end in milliseconds: milliseconds as a number or text, or ISO-8601 text.
function cloudMs(v) {
  const n = cloudNum(v);
  if (!Number.isNaN(n)) return n;
  if (typeof v === 'string' && /^\d{4}-\d{2}-\d{2}/.test(v)) {
    const t = Date.parse(v);
    return Number.isFinite(t) ? t : NaN;
  }
  return NaN;
}
