// Interface language. Every text is written in Turkish and doubles as the key of the packaged
// English dictionary (the data script "i18nEn"); the language is fixed for the life of the page.

const LANG = (() => {
  const stored = store.local.get('zuvrad.lang');
  if (stored === 'tr' || stored === 'en') return stored;
  let pref = '';
  try {
    const nav = window.navigator || {};
    pref = (nav.languages && nav.languages[0]) || nav.language || '';
  } catch (e) {
    pref = '';
  }
  return /^tr/i.test(String(pref)) ? 'tr' : 'en';
})();

const LOC = LANG === 'tr' ? 'tr-TR' : 'en-US';

// Parsed only in English; in Turkish every text is its own translation.
const I18N_EN = (() => {
  if (LANG !== 'en') return {};
  try {
    const el = $('i18nEn');
    const d = el ? JSON.parse(el.textContent) : {};
    return d && typeof d === 'object' && !Array.isArray(d) ? d : {};
  } catch (e) {
    return {};
  }
})();

// Fills "{n}" with args[n]; an index without an argument stays as written.
function i18nFill(text, args) {
  return text.replace(/\{(\d+)\}/g, (m, n) => (Object.prototype.hasOwnProperty.call(args, n) ? String(args[n]) : m));
}

function __t(text, args) {
  let s = text;
  if (LANG === 'en' && typeof text === 'string' && Object.prototype.hasOwnProperty.call(I18N_EN, text)) s = I18N_EN[text];
  if (Array.isArray(args) && typeof s === 'string') s = i18nFill(s, args);
  return s;
}

// A text about a count n (a unit word such as "gün", or a sentence with the count in it). Turkish
// has one form for every count; English says "1 day", so the dictionary keeps the form for one
// under the text followed by "|1" ("gün|1": "day"). A text without that entry has one form.
function i18nCount(n, text, args) {
  const one = `${text}|1`;
  if (LANG === 'en' && Number(n) === 1 && Object.prototype.hasOwnProperty.call(I18N_EN, one)) return __t(one, args);
  return __t(text, args);
}

function t2(text, args) {
  return __t(text, args);
}

const I18N_ATTRS = ['placeholder', 'aria-label', 'title'];

// Translates a markup subtree once. Markup made later translates its own texts with __t.
function translateDom(root) {
  try {
    document.documentElement.lang = LANG;
  } catch (e) { /* no document element: nothing to mark */ }
  if (root && root.setAttribute) root.setAttribute('lang', LANG);
  if (LANG === 'tr' || !root) return;
  const has = (k) => Object.prototype.hasOwnProperty.call(I18N_EN, k);
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const texts = [];
  for (let n = walker.nextNode(); n; n = walker.nextNode()) texts.push(n);
  for (const node of texts) {
    const k = node.nodeValue.trim();
    if (k && has(k)) node.nodeValue = node.nodeValue.replace(k, () => I18N_EN[k]);
  }
  for (const el of root.querySelectorAll('[data-en]')) el.textContent = el.getAttribute('data-en');
  for (const el of root.querySelectorAll('[placeholder],[aria-label],[title]')) {
    for (const a of I18N_ATTRS) {
      const v = el.getAttribute(a);
      if (v !== null && has(v)) el.setAttribute(a, I18N_EN[v]);
    }
  }
}
