// ARIA structure of a page as Chromium exposes it to assistive technology (its accessibility tree,
// through the DevTools protocol): the rules a screen reader relies on to announce a widget for
// what it is, and that a checker reports as critical when broken.
//
//   const faults = await ariaFaults(page);   // [] when sound; else one line per fault
//
// - A composite role owns only the roles it allows, and at least one (a tablist owns tabs, a list
//   list items, a listbox options …); plain containers (generic, none) in between are looked
//   through.
// - A role that lives inside a container has it around it (a tab inside a tablist, an option in a
//   listbox …).
// - A tablist has exactly one selected tab: the state the pattern promises.
// Only what is rendered is in the tree: hidden screens are not checked.

const OWNS = {
  tablist: ['tab'],
  list: ['listitem'],
  listbox: ['option', 'group'],
  menu: ['menuitem', 'menuitemcheckbox', 'menuitemradio', 'group'],
  menubar: ['menuitem', 'menuitemcheckbox', 'menuitemradio', 'group'],
  radiogroup: ['radio'],
  tree: ['treeitem', 'group'],
  grid: ['row', 'rowgroup'],
  table: ['row', 'rowgroup'],
  row: ['cell', 'gridcell', 'columnheader', 'rowheader'],
};
const OWNED_BY = {
  tab: ['tablist'],
  listitem: ['list'],
  option: ['listbox', 'group', 'MenuListPopup'], // the last: the list of a native select
  menuitem: ['menu', 'menubar', 'group'],
  menuitemcheckbox: ['menu', 'menubar', 'group'],
  menuitemradio: ['menu', 'menubar', 'group'],
  treeitem: ['tree', 'group'],
  row: ['grid', 'table', 'rowgroup', 'treegrid'],
  cell: ['row'],
  gridcell: ['row'],
};
// Containers without meaning of their own, and text.
const PLAIN = new Set(['generic', 'none', 'presentation', 'StaticText', 'InlineTextBox', 'LineBreak']);

export async function ariaFaults(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('Accessibility.enable');
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    return faultsOf(nodes);
  } finally {
    await cdp.detach();
  }
}

function faultsOf(nodes) {
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const role = (n) => (n && n.role ? n.role.value : '');
  const label = (n) => `${role(n)} "${(n.name && n.name.value) || ''}"`;
  const state = (n, key) => ((n.properties || []).find((p) => p.name === key) || {}).value?.value;
  // The children that count, looking through plain containers and skipping ignored nodes.
  const owned = (n) => {
    const out = [];
    for (const id of n.childIds || []) {
      const c = byId.get(id);
      if (!c) continue;
      if (c.ignored || PLAIN.has(role(c))) {
        if (!/StaticText|InlineTextBox/.test(role(c))) out.push(...owned(c));
      } else out.push(c);
    }
    return out;
  };
  const faults = [];
  for (const n of nodes) {
    if (n.ignored) continue;
    const r = role(n);
    if (OWNS[r]) {
      const kids = owned(n);
      const wrong = kids.filter((k) => !OWNS[r].includes(role(k)));
      for (const k of wrong) faults.push(`${label(n)} owns ${label(k)}: it may own only ${OWNS[r].join(', ')}`);
      if (!kids.length) faults.push(`${label(n)} owns nothing: it needs ${OWNS[r].join(', ')}`);
      if (r === 'tablist' && !wrong.length && kids.length) {
        const selected = kids.filter((k) => state(k, 'selected') === true).length;
        if (selected !== 1) faults.push(`${label(n)} has ${selected} selected tabs, not one`);
      }
    }
    if (OWNED_BY[r]) {
      let p = byId.get(n.parentId);
      while (p && (p.ignored || PLAIN.has(role(p)))) p = byId.get(p.parentId);
      if (!p || !OWNED_BY[r].includes(role(p))) faults.push(`${label(n)} is not inside ${OWNED_BY[r].join(' or ')}`);
    }
  }
  return faults;
}

// The contrast ratio of a text against what lies behind it as Chromium composes it (the
// backgrounds the DevTools protocol reports under the node, translucent layers blended): WCAG's
// ratio of relative luminances, the lowest over those backgrounds; null when the backdrop is an
// image or gradient it cannot name.
export async function textContrast(page, selector) {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    if (!nodeId) throw new Error(`no ${selector}`);
    const { computedStyle } = await cdp.send('CSS.getComputedStyleForNode', { nodeId });
    const ink = cssRgba(computedStyle.find((p) => p.name === 'color').value);
    const { backgroundColors = [] } = await cdp.send('CSS.getBackgroundColors', { nodeId });
    if (!backgroundColors.length) return { ratio: null, color: computedStyle.find((p) => p.name === 'color').value, backgrounds: [] };
    const ratios = backgroundColors.map((b) => {
      const bg = cssRgba(b);
      const fg = ink.map((v, i) => (i < 3 ? v * ink[3] + bg[i] * (1 - ink[3]) : 1));
      const [hi, lo] = [luminance(fg), luminance(bg)].sort((x, y) => y - x);
      return (hi + 0.05) / (lo + 0.05);
    });
    return { ratio: Math.min(...ratios), color: computedStyle.find((p) => p.name === 'color').value, backgrounds: backgroundColors };
  } finally {
    await cdp.detach();
  }
}

// WCAG's ratio of a text colour over a translucent layer (its colour at an extra opacity) laid on
// a background: for what axe and the protocol leave out, such as a pill painted by ::before.
export function contrastOver(ink, layer, opacity, under) {
  const p = cssRgba(layer);
  const a = p[3] * opacity;
  const bg = cssRgba(under).slice(0, 3).map((v, i) => p[i] * a + v * (1 - a));
  const fg = cssRgba(ink);
  const [hi, lo] = [luminance(fg), luminance(bg)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// rgb(), rgba(), color(srgb …) and oklab(), as computed styles write them (the last two for mixed
// colours and for colours caught half-way through a transition).
function cssRgba(text) {
  const m = /rgba?\(([^)]+)\)/.exec(text);
  if (m) {
    const [r, g, b, a = 1] = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return [r, g, b, a];
  }
  const o = /oklab\(([^)]+)\)/.exec(text);
  if (o) {
    const [L, A, B, a = 1] = o[1].split(/[\s/]+/).filter(Boolean).map(Number);
    return [...oklabRgb(L, A, B), a];
  }
  const s = /color\(srgb ([^)]+)\)/.exec(text);
  if (!s) throw new Error(`not an sRGB colour: ${text}`);
  const [r, g, b, a = 1] = s[1].split(/[\s/]+/).filter(Boolean).map(Number);
  return [r * 255, g * 255, b * 255, a];
}

// OKLab to sRGB 0-255 (Björn Ottosson's matrices), clipped to the gamut.
function oklabRgb(L, A, B) {
  const l = (L + 0.3963377774 * A + 0.2158037573 * B) ** 3;
  const m = (L - 0.1055613458 * A - 0.0638541728 * B) ** 3;
  const s = (L - 0.0894841775 * A - 1.2914855480 * B) ** 3;
  const lin = [
    4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
    -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
    -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s,
  ];
  return lin.map((v) => {
    const c = Math.min(1, Math.max(0, v));
    return 255 * (c <= 0.0031308 ? 12.92 * c : 1.055 * c ** (1 / 2.4) - 0.055);
  });
}

function luminance([r, g, b]) {
  const lin = (v) => { const c = v / 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
