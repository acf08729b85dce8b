// Numbers written for the interface language: "12.480" in Turkish, "12,480" in English. One
// formatter is kept a locale and option set: toLocaleString with options builds one at every call.
// No document here.

const I18N_NUM_FMT = new Map();

// Number(n) with Intl.NumberFormat options such as fraction digits. NaN and Infinity come out as
// Intl writes them: a caller with its own rule for those applies it first.
function i18nNum(n, opts) {
  const v = Number(n);
  const loc = typeof LOC === 'string' && LOC ? LOC : 'tr-TR';
  const key = opts ? `${loc} ${JSON.stringify(opts)}` : loc;
  try {
    let fmt = I18N_NUM_FMT.get(key);
    if (!fmt) {
      fmt = new Intl.NumberFormat(loc, opts);
      I18N_NUM_FMT.set(key, fmt);
    }
    return fmt.format(v);
  } catch (e) {
    return String(v);
  }
}

// A count or score: rounded to a whole number, and 0 for anything that is no number.
function i18nInt(n) {
  return i18nNum(Math.round(Number(n) || 0));
}

// A figure as it comes (fractions kept), and 0 for anything that is no finite number.
function i18nFinite(n) {
  const v = Number(n);
  return i18nNum(Number.isFinite(v) ? v : 0);
}
