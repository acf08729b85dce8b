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
