// Tolerant readers for back-end answers. No DOM here.

// What the page takes from an answer is cut to what it can use before anything is drawn or
// stored: lists to the entries it asked for (or a screen's own limit), texts to their field's
// length. A broken or hostile back-end cannot freeze the page with twenty thousand rows or a name
// of a megabyte.
const CLOUD_NAME_MAX = 16; // a player's name, as the profile form takes it
const CLOUD_PHOTO_MAX = 200000; // a photo thumbnail (okPhoto's limit)
// Lists of players with no limit of their own (friends and requests, the inbox, the day's puzzle
// friends): more than a screen can show usefully, far fewer than would freeze it.
const CLOUD_PLAYERS_MAX = 200;

// The first `max` entries of a list answer; [] for anything else.
function cloudList(a, max) {
  if (!Array.isArray(a)) return [];
  return a.length > max ? a.slice(0, max) : a;
}

// A text of at most `max` characters (whole characters: an emoji is never split); '' for
// anything but a text.
function cloudText(v, max) {
  if (typeof v !== 'string') return '';
  if (v.length <= max) return v;
  return Array.from(v.slice(0, max * 2)).slice(0, max).join('');
}

// A picture text kept whole or not at all: a cut data URL is no picture.
function cloudPhoto(v) {
  return typeof v === 'string' && v.length < CLOUD_PHOTO_MAX ? v : '';
}

function cloudName(v) {
  return cloudText(v, CLOUD_NAME_MAX);
}

function cloudPlayers(a) {
  return cloudList(a, CLOUD_PLAYERS_MAX);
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
