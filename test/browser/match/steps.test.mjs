// A move's steps run in the round's order, whatever order the page's scripts load in: the move's
// logs (the puzzle's undo log, the versus op stream, the game log) before the move timer restarts,
// then the effects, the best, the level notes, and last what it counts for (the tutorial's step,
// or daily missions and achievements). A clearing turn the same way.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../../lib/browser.mjs';
import { openGame, startNormal, inPage, installBoards } from './helpers.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// Each step's owner wrapped where the page calls it by name, recording its label.
function spySteps() {
  window.__steps = [];
  const wrap = (label, fn) => function (...a) {
    window.__steps.push(label);
    return fn.apply(this, a);
  };
  puzRec = wrap('Puz.rec', puzRec);
  vsOp = wrap('Vs.op', vsOp);
  Rec.move = wrap('Rec.move', Rec.move);
  Rec.rot = wrap('Rec.rot', Rec.rot);
  validMove = wrap('validMove', validMove);
  saveBest = wrap('saveBest', saveBest);
  checkLevel = wrap('checkLevel', checkLevel);
  checkAch = wrap('checkAch', checkAch);
  achMulti = wrap('achMulti', achMulti);
  Daily.onPlace = wrap('missions', Daily.onPlace);
  Daily.onRotate = wrap('missions', Daily.onRotate);
  tutAfterPlace = wrap('tutorial', tutAfterPlace);
  tutAfterRotate = wrap('tutorial', tutAfterRotate);
  sfx.place = wrap('effects', sfx.place);
  sfx.pops = wrap('clear effects', sfx.pops);
}

async function steps(t, run) {
  await inPage(t, () => { window.__steps.length = 0; });
  await inPage(t, run);
  await t.page.clock.runFor(200);
  return inPage(t, () => window.__steps.slice());
}

test('a placement and a clearing turn run their steps in the round\'s order, in every mode', async () => {
  const t = await openGame(browser);
  await startNormal(t);
  await inPage(t, spySteps);
  await installBoards(t);
  const clearing = () => { window.__boards.readyClear(); place(0, 0); };
  const counted = ['clear effects', 'saveBest', 'checkLevel', 'missions', 'checkAch'];

  assert.deepEqual(await steps(t, clearing), ['Rec.move', 'validMove', 'effects', ...counted], 'normal');

  await inPage(t, () => newGame('vs'));
  assert.deepEqual(await steps(t, clearing), ['Vs.op', 'Rec.move', 'validMove', 'effects', ...counted], 'versus');

  await inPage(t, () => Puz.start(1));
  // Level 1: colour 1 in slot 1 of the inner ring clears with the middle ring's slot 5.
  assert.deepEqual(await steps(t, () => place(0, 1)), ['Puz.rec', 'validMove', 'effects', 'clear effects', 'saveBest', 'checkLevel', 'checkAch'], 'puzzle');

  await inPage(t, () => tutStart());
  // Step 1: the highlighted slot clears.
  assert.deepEqual(await steps(t, () => place(1, 4)), ['validMove', 'effects', 'clear effects', 'saveBest', 'checkLevel', 'checkAch', 'tutorial'], 'tutorial');

  // A clearing turn of a normal round: logged, counted for the multi-group achievement and the
  // missions, then a move (timer, saved round, best), then its groups show and open achievements.
  await inPage(t, () => { tutReset(); newGame('normal'); });
  await inPage(t, () => {
    G.cfg = Object.assign({}, G.cfg, { mode: 'cross' });
    for (let r = 0; r < 3; r++) G.rings[r].slots.fill(-1);
    const c = G.queue[0];
    G.rings[1].slots[0] = c;
    G.rings[1].slots[1] = c;
    G.rings[2].slots[3] = c;
  });
  const turn = await steps(t, () => emit('turn', { r: 2, k: 10, rest: 0, drag: false }));
  assert.deepEqual(turn, ['Rec.rot', 'achMulti', 'missions', 'validMove', 'saveBest', 'checkAch', 'clear effects'], 'turn');
  await t.close();
});
