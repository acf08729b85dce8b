// The opponent's board in the versus bar: a small picture of the mirror, redrawn with the bar.

function vsMiniColor(c) {
  const list = typeof COLORS !== 'undefined' && Array.isArray(COLORS) ? COLORS : null;
  return (list && list[c]) || '#3d9bf0';
}

function vsDrawMini(cv, g) {
  if (!cv || !g || !Array.isArray(g.rings) || cv.offsetParent === null) return;
  const s = cv.clientWidth || 68;
  const ratio = Math.min(2, (typeof window !== 'undefined' && window.devicePixelRatio) || 1);
  const px = Math.round(s * ratio);
  if (cv.width !== px) cv.width = px;
  if (cv.height !== px) cv.height = px;
  const x = cv.getContext('2d');
  if (!x) return;
  x.setTransform(ratio, 0, 0, ratio, 0, 0);
  x.clearRect(0, 0, s, s);
  const c = s / 2;
  const R0 = (s / 2) * 0.95;
  const n = g.n || 12;
  const rf = typeof RF !== 'undefined' && Array.isArray(RF) ? RF : [0.44, 0.68, 0.92];
  const d = Math.min(0.09 * R0, ((2 * Math.PI * 0.44 * R0) / n) * 0.44);
  const disc = (px0, py0, r, fill) => {
    x.beginPath();
    x.arc(px0, py0, r, 0, 2 * Math.PI);
    x.fillStyle = fill;
    x.fill();
  };
  disc(c, c, R0 * 0.44 * 0.6, typeof TH !== 'undefined' && TH && TH.core ? TH.core : '#FFFFFF');
  const stone = STONE;
  for (let r = 0; r < 3; r++) {
    const ring = g.rings[r];
    if (!ring || !Array.isArray(ring.slots)) continue;
    const off = Array.isArray(g.offs) ? Number(g.offs[r]) || 0 : 0;
    for (let i = 0; i < n; i++) {
      const a = ((i + off) * 2 * Math.PI) / n;
      const px0 = c + Math.sin(a) * R0 * rf[r];
      const py0 = c - Math.cos(a) * R0 * rf[r];
      const v = ring.slots[i];
      if (v === -1 || v === undefined) disc(px0, py0, Math.max(1.1, 0.32 * d), 'rgba(41,43,48,.16)');
      else if (v === stone) disc(px0, py0, d, '#A29F97');
      else disc(px0, py0, d, vsMiniColor(v));
    }
  }
}
