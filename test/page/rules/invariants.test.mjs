import { test } from 'node:test';
import assert from 'node:assert/strict';
import { engine } from './engine-helpers.mjs';

// Random play with valid and invalid arguments under every rule switch: nothing throws and the
// state keeps its shape after every operation.
test('random operations never throw and keep the state well formed', () => {
  const p = engine();
  const bad = p.json(String.raw`(() => {
    const pick = makeRng(31337);
    const any = (list) => list[Math.floor(pick() * list.length)];
    const args = [0, 1, 2, 3, -1, 11, 12, 5, 1.5, NaN, '1', null, undefined, 40, -13];
    const problems = [];
    for (let round = 0; round < 60; round++) {
      const cfg = presetFor(any(['ring', 'cross']));
      Object.assign(cfg, { linked: pick() < 0.2, shieldOn: pick() < 0.5, stoneMatch: pick() < 0.4, stoneGroup: any([0, 2, 3, 4]),
        cols: any([8, 12, 16]), drought: any([[0], [0, 0, 0, 1, 1, 2], [0, 0, 1, 1, 2, 3]]), stoneCap: any([0, 2, 3]) });
      const g = newGameState(cfg, makeRng(round + 1));
      let score = 0;
      for (let k = 0; k < 400; k++) {
        const what = pick();
        try {
          if (what < 0.6) placeSphere(g, any(args), any(args));
          else if (what < 0.9) { rotateBoard(g, any(args), any(args)); afterRotate(g); }
          else { pendingCount(g); landingPlan(g, any([0, 1, 2, 8])); canRotatePop(g); settle(g); }
        } catch (e) {
          problems.push('threw ' + e.message);
          break;
        }
        const n = g.n;
        const ok = g.queue.length === 2 && g.ghosts.length === 8 &&
          g.ghosts.every((d) => d.c === STONE && d.r >= 0 && d.r < 3 && Number.isInteger(d.pos) && d.pos >= 0 && d.pos < n) &&
          g.offs.every((o) => Number.isInteger(o) && o >= 0 && o < n) &&
          g.rings.every((ring) => ring.slots.length === n && ring.slots.every((v) => v === -1 || v === STONE || (Number.isInteger(v) && v >= 0 && v < 6))) &&
          g.score >= score && g.shield >= 0 && g.shield <= cfg.shieldMax && g.log.length === g.moves &&
          (!cfg.linked || g.offs.every((o) => o === g.offs[0]));
        if (!ok) { problems.push('round ' + round + ' op ' + k + ': ' + JSON.stringify(g.offs) + ' ' + g.queue + ' ' + g.ghosts.length); break; }
        score = g.score;
        if (g.over) break;
      }
    }
    return problems;
  })()`);
  assert.deepEqual(bad, []);
});
