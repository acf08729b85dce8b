// Runs in the page: a round in play with every slot filled (runs of equal colours, so links are
// drawn, and a few stones) but one, and every ring glowing as if dragged.
export function fullBoard() {
  if (typeof resetNav === 'function') resetNav(null);
  const sp = document.getElementById('splash');
  if (sp) sp.remove();
  G = newGameState(presetFor('cross'), makeRng(99));
  for (let r = 0; r < 3; r++) {
    for (let i = 0; i < G.n; i++) G.rings[r].slots[i] = (i + r) % 7 === 6 ? 9 : Math.floor((i + r) / 2) % 4;
  }
  G.rings[0].slots[0] = -1;
  views = [0, 1, 2].map(() => ({ rot: 0, target: 0, drag: false, glow: 0.6 }));
  for (let r = 0; r < 3; r++) scale[r] = new Array(G.n).fill(1);
  state = 'play';
  resize();
}

// Runs in the page: wears nothing ('plain'), the heaviest look ('heavy': a dark background with a
// decoration and stars, neon rings with their glow, a generated set's icon particles, a cosmic
// burst and the galaxy aura) or one ring look ('ring', a trophy look or a set's part).
export function wearLook(look, ring) {
  const heavy = { bg: 'bg_galaxy', ring: 'ring_neon', pop: 'pop_burger', burst: 'burst_galaxy', aura: 'aura_galaxy' };
  const want = look === 'heavy' ? heavy : look === 'ring' ? { ring } : {};
  for (const id of Object.values(want)) tro.unlocked[id] = true;
  tro.equip = { ...tro.equip, bg: 'off', ring: 'off', pop: 'off', burst: 'off', aura: 'off', ...want };
  applyLook();
}
