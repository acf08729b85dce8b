// The engine script (rules and the versus replay) in node:vm, with a fixed player that writes a
// versus op stream: it places where the current sphere clears, else on a free slot picked by the
// op count, and every fifth op turns a ring one slot on (its k left unreduced past the ring's end).
import { engine } from '../rules/engine-helpers.mjs';

export { engine };

const PLAYER = String.raw`
function tvClears(g, r, i) {
  const slots = g.rings[r].slots;
  slots[i] = g.queue[0];
  const n = group(g, r, i).length;
  slots[i] = -1;
  return n >= 3;
}
function tvPlay(g, maxOps) {
  const ops = [];
  const turns = [0, 0, 0];
  for (let k = 0; k < maxOps && !g.over; k++) {
    const free = empties(g);
    if (k % 5 === 4 || !free.length) {
      const r = k % 3;
      turns[r] += 1;
      const op = { t: 'r', r, k: turns[r] };
      rotateBoard(g, op.r, op.k);
      afterRotate(g);
      ops.push(op);
    } else {
      const hit = free.find(([r, i]) => tvClears(g, r, i));
      const [r, i] = hit || free[(k * 7) % free.length];
      placeSphere(g, r, i);
      ops.push({ t: 'p', r, i });
    }
  }
  return ops;
}
`;

export function vsEngine() {
  const p = engine();
  p.run(PLAYER);
  return p;
}
