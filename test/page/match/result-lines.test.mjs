import { test } from 'node:test';
import assert from 'node:assert/strict';
import { matchPage } from './helpers.mjs';

test('the cause line: the record gap first, then the end cause', () => {
  const p = matchPage();
  const line = (setup, score, spawned = 0) =>
    p.run(`(() => { endReason = ''; timedOut = false; bestAtStart = 0; ${setup}; return causeLine({ score: ${score}, spawned: ${spawned} }); })()`);
  const cases = [
    ['bestAtStart = 1000', 750, 'Rekora sadece 250 puan kaldı.'],
    ['bestAtStart = 1000', 749, 'Alan doldu.'],
    ['bestAtStart = 100', 40, 'Rekora sadece 60 puan kaldı.'],
    ['bestAtStart = 100', 39, 'Alan doldu.'],
    ['bestAtStart = 100', 100, 'Alan doldu.'],
    ["bestAtStart = 1000; endReason = 'quit'", 900, 'Rekora sadece 100 puan kaldı.'],
    ["endReason = 'quit'", 900, 'Tur bırakıldı.'],
    ["endReason = 'move'", 10, 'Hamle süresi doldu.'],
    ["endReason = 'time'", 10, 'Yıldırım süresi doldu.'],
    ['timedOut = true', 10, 'Süre doldu, alan dolu kaldı.'],
  ];
  for (const [setup, score, want] of cases) assert.equal(line(setup, score), want, `${setup} / ${score}`);
  assert.equal(line('', 10, 3), 'Alan doldu, döndürerek patlatılacak grup kalmadı.');
  assert.equal(line('bestAtStart = 8000', 2500), 'Alan doldu.');
  assert.equal(line('bestAtStart = 8000', 6000), 'Rekora sadece 2.000 puan kaldı.', 'a quarter of the best, digits grouped');
});

test('the record badge needs a score above the starting best and above 0', () => {
  const p = matchPage();
  const badge = (setup, score) => p.run(`(() => { MODE = 'normal'; BLITZ = false; ${setup}; return recordBadge(${score}); })()`);
  assert.equal(badge('bestAtStart = 50', 50), '');
  assert.equal(badge('bestAtStart = 50', 51), 'Yeni rekor');
  assert.equal(badge('bestAtStart = 0', 0), '');
  assert.equal(badge("bestAtStart = 0; MODE = 'daily'", 5), 'Bugünün en iyisi');
  assert.equal(badge('bestAtStart = 0; BLITZ = true', 5), 'Yıldırım rekoru');
});
