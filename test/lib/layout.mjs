// What a picture of a screen is for, checked in the page: the texts it shows stand inside the
// viewport, none is cut off by its own box or a clipping parent, no two are drawn over each other,
// and the texts the scene is about are there.
//
//   await assertLayout(t.page, '#lbPanel', { texts: ['Ayşe', /Deniz/] });
//
// Texts scrolled out of a scrolling box are not in the picture and are left out; texts under a
// cover (a sticky header, a sheet over the screen) are judged by what is on top. Transitions
// under way are waited for: the check sees the screen at rest.
import assert from 'node:assert/strict';

// Runs in the page once it is at rest (`atRest`): the visible texts and the problems found under
// the root.
function audit({ root: rootSel, ignore }) {
  const root = document.querySelector(rootSel);
  if (!root) return { missingRoot: rootSel };
  const vw = document.documentElement.clientWidth;
  const vh = document.documentElement.clientHeight;
  const skip = (el) => (ignore ? el.closest(ignore) : null);
  const short = (s) => s.replace(/\s+/g, ' ').trim().slice(0, 48);
  // Text for assistive technology alone: a box of a pixel that hides what overflows it.
  const spokenOnly = (e, cs) => cs.overflow === 'hidden' && cs.position === 'absolute' && e.offsetWidth <= 1 && e.offsetHeight <= 1;
  const shown = (el) => {
    for (let e = el; e; e = e.parentElement) {
      if (e.hidden) return false;
      const cs = getComputedStyle(e);
      if (cs.display === 'none' || Number(cs.opacity) < 0.05 || spokenOnly(e, cs)) return false;
      if (e === el && cs.visibility !== 'visible') return false;
    }
    return el.getClientRects().length > 0;
  };
  // The part of a box that shows what is inside it (inside the borders, without a scrollbar).
  const innerBox = (e) => {
    const b = e.getBoundingClientRect();
    const left = b.left + e.clientLeft;
    const top = b.top + e.clientTop;
    return { left, top, right: left + e.clientWidth, bottom: top + e.clientHeight };
  };
  // The rect left of r once every clipping parent has had its say; `cut` when a parent that does
  // not scroll takes part of it away. Null when nothing is left; `{ hidden }` when a parent that
  // does not scroll hid it all.
  const clip = (el, r) => {
    let { left, top, right, bottom } = r;
    let cut = false;
    let hidden = false;
    for (let e = el.parentElement; e && e !== document.documentElement; e = e.parentElement) {
      const cs = getComputedStyle(e);
      const ox = cs.overflowX;
      const oy = cs.overflowY;
      if (ox === 'visible' && oy === 'visible') continue;
      const box = innerBox(e);
      const scrolls = (o) => o === 'auto' || o === 'scroll';
      const nl = Math.max(left, box.left);
      const nr = Math.min(right, box.right);
      const nt = Math.max(top, box.top);
      const nb = Math.min(bottom, box.bottom);
      if (ox !== 'visible' && !scrolls(ox) && (nl > left + 1 || nr < right - 1) && nr > nl) cut = true;
      if (oy !== 'visible' && !scrolls(oy) && (nt > top + 1 || nb < bottom - 1) && nb > nt) cut = true;
      if (ox !== 'visible' && !scrolls(ox) && nr - nl < 1) hidden = true;
      if (oy !== 'visible' && !scrolls(oy) && nb - nt < 1) hidden = true;
      if (ox !== 'visible') { left = nl; right = nr; }
      if (oy !== 'visible') { top = nt; bottom = nb; }
      if (right - left < 1 || bottom - top < 1) return hidden ? { hidden } : null;
    }
    return { left, top, right, bottom, cut };
  };

  const off = (p) => p.left < -1 || p.top < -1 || p.right > vw + 1 || p.bottom > vh + 1;
  const items = [];
  const cut = [];
  const outside = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const text = n.textContent.trim();
    const el = n.parentElement;
    if (!text || !el || skip(el) || !shown(el)) continue;
    const range = document.createRange();
    range.selectNodeContents(n);
    const rects = [...range.getClientRects()].filter((r) => r.width > 0.5 && r.height > 0.5);
    const clipped = rects.map((r) => clip(el, r)).filter(Boolean);
    const parts = clipped.filter((p) => !p.hidden);
    // Pushed out of the window where a parent hides it: the picture lost it.
    if (!parts.length && clipped.length && rects.some(off)) outside.push(short(text));
    if (!parts.length) continue;
    items.push({ text, el, parts });
    // A text wider than its own box that hides what overflows (an ellipsis included: the text's
    // rects keep their whole width). The text's own rects, not the box's scroll width, which also
    // counts a decoration running over the edge (a button's faded ripple, a badge).
    const cs = getComputedStyle(el);
    const own = innerBox(el);
    const wider = cs.overflowX !== 'visible' && rects.some((q) => q.left < own.left - 1 || q.right > own.right + 1);
    if ((parts.some((p) => p.cut) || wider) && !cut.includes(short(text))) cut.push(short(text));
  }

  for (const it of items) {
    if (it.parts.some(off)) outside.push(short(it.text));
  }

  // Two texts clash where both show at one point: the one on top lets the other through (no
  // background of its own between them), or neither is on top of the other.
  const onTop = (x, y) => (x >= 0 && y >= 0 && x < vw && y < vh ? document.elementFromPoint(x, y) : null);
  const clear = (el) => /^(transparent|rgba\(.*,\s*0\))$/.test(getComputedStyle(el).backgroundColor);
  const clash = (a, b, x, y) => {
    const hit = onTop(x, y);
    if (!hit) return true;
    const top = a.el.contains(hit) ? a : b.el.contains(hit) ? b : null;
    if (!top) return hit.contains(a.el) && hit.contains(b.el);
    const other = top === a ? b : a;
    for (let e = top.el; e && !e.contains(other.el); e = e.parentElement) if (!clear(e)) return false;
    return true;
  };
  const overlap = [];
  for (let i = 0; i < items.length; i++) {
    for (let j = i + 1; j < items.length; j++) {
      const a = items[i];
      const b = items[j];
      if (a.el === b.el) continue;
      const found = a.parts.some((p) => b.parts.some((q) => {
        const w = Math.min(p.right, q.right) - Math.max(p.left, q.left);
        const h = Math.min(p.bottom, q.bottom) - Math.max(p.top, q.top);
        if (w <= 2 || h <= 2) return false;
        return clash(a, b, Math.max(p.left, q.left) + w / 2, Math.max(p.top, q.top) + h / 2);
      }));
      if (found) overlap.push(`${short(a.text)} × ${short(b.text)}`);
    }
  }
  return { texts: items.map((it) => it.text), outside, cut, overlap };
}

// The problems under a root: { texts, outside, cut, overlap }.
// Waits until the page is as a picture of it at rest would show it: fonts in, the finite
// transitions under way ended (they run on real time, whatever the fake clock says).
export async function atRest(page) {
  await page.evaluate(async () => {
    await document.fonts.ready;
    const ending = document.getAnimations().filter((a) => a.playState === 'running' && Number.isFinite(a.effect?.getComputedTiming().endTime));
    await Promise.all(ending.map((a) => a.finished.catch(() => {})));
  });
}

export async function layoutOf(page, root = 'body', { ignore } = {}) {
  await atRest(page);
  const r = await page.evaluate(audit, { root, ignore: ignore || null });
  assert.ok(!r.missingRoot, `no ${root} in the page`);
  return r;
}

// Fails on a text outside the viewport, cut off or drawn over another, and on an expected text
// (a string found in a shown text, or a RegExp) that does not show.
export async function assertLayout(page, root = 'body', { texts = [], ignore, what = root } = {}) {
  const r = await layoutOf(page, root, { ignore });
  const missing = texts.filter((w) => !r.texts.some((s) => (w instanceof RegExp ? w.test(s) : s.includes(w))));
  assert.deepEqual(
    { outside: r.outside, cut: r.cut, overlap: r.overlap, missing: missing.map(String) },
    { outside: [], cut: [], overlap: [], missing: [] },
    `${what}: what the picture shows`,
  );
  return r;
}
