import { test } from 'node:test';
import assert from 'node:assert/strict';
import { puzzlePage, LEVEL1, rawZ2, fieldsOf, z1 } from './helpers.mjs';

const p = puzzlePage();
const J = (v) => JSON.stringify(v);
const decode = (text) => p.json(`Puz.decode(${J(text)})`);
const encode = (rec) => p.run(`Puz.encode(${J(rec)})`);
const L1_CODE = 'Z290000000000G0000G00000GGR8G0G140';

test('level 1 encodes field by field and decodes back to its five fields', () => {
  assert.equal(rawZ2(fieldsOf(LEVEL1)), L1_CODE);
  assert.equal(encode(LEVEL1), L1_CODE);
  assert.deepEqual(decode(L1_CODE), LEVEL1);
  // The decoded record is a new plain record with exactly the five fields.
  assert.deepEqual(p.json(`(() => { const r = Puz.decode(${J(L1_CODE)}); return [Object.keys(r), Object.getPrototypeOf(r) === Object.prototype]; })()`),
    [['b', 'o', 'q', 's', 'c'], true]);
});

test('the code length is 136 + 3 per queued sphere + 8 per move bits, filled to whole symbols', () => {
  // Two spheres and two moves make 32 symbols, the largest record 362.
  assert.equal(L1_CODE.length - 2, 32);
  const seeds = p.json(`(() => {
    const out = [];
    for (let s = 1; out.length < 40 && s < 4000; s++) {
      const r = PuzGen.build(s, { steps: 1 + (s % 9), colors: 2 + (s % 5), rotP: 0.5, popP: 0.3, stones: s % 4 });
      if (r && Puz.replay(r)) out.push([r, Puz.encode(r)]);
    }
    return out;
  })()`);
  assert.equal(seeds.length, 40);
  for (const [rec, code] of seeds) {
    const bits = 136 + 3 * rec.q.length + 8 * rec.s.split(' ').length;
    assert.equal(code.length - 2, Math.ceil(bits / 5), code);
    assert.deepEqual(decode(code), rec, code);
  }
  const big = fieldsOf(LEVEL1);
  big.queue = [1, 0, ...new Array(22).fill(0)];
  const dance = Array.from({ length: 198 }, (_, k) => [1, 0, k % 2 ? 0 : 3]);
  big.moves = [...dance, ...big.moves];
  assert.equal(rawZ2(big).length - 2, 362);
  assert.deepEqual(decode(rawZ2(big)), { ...LEVEL1, q: big.queue.join(''), s: [...dance.map(([, r, v]) => `r${r}.${v}`), 'p0.1', 'p2.0'].join(' ') });
});

test('format 2 is read strictly: symbols, lengths and every field', () => {
  const f = fieldsOf(LEVEL1);
  const code = (over) => rawZ2({ ...f, ...over });
  const slots = (k, v) => f.slots.map((x, i) => (i === k ? v : x));
  const invalid = [
    ['lower case', L1_CODE.toLowerCase().replace('z2', 'Z2')],
    ...['I', 'L', 'O', 'U'].map((ch) => [`the symbol ${ch}`, L1_CODE.slice(0, 10) + ch + L1_CODE.slice(11)]),
    ['cut short', L1_CODE.slice(0, -3)],
    ['fewer than 20 symbols', 'Z2' + '0'.repeat(19)],
    ['more than 600 symbols', L1_CODE + '0'.repeat(600 - 32 + 1)],
    ['no prefix', L1_CODE.slice(2)],
    ['format 3', 'Z3' + L1_CODE.slice(2)],
    ['a space inside', L1_CODE.slice(0, 12) + ' ' + L1_CODE.slice(12)],
    ['one colour', code({ c: 1 })],
    ['seven colours', code({ c: 7 })],
    ['a colour digit of c or more on the board', code({ slots: slots(20, 4) })],
    ['an offset of 12', code({ offs: [0, 12, 6] })],
    ['an empty queue', code({ queue: [] })],
    ['25 queued spheres', code({ queue: new Array(25).fill(0) })],
    ['a queued colour of 6', code({ queue: [1, 6] })],
    ['no moves', code({ moves: [] })],
    ['201 moves', code({ moves: [...Array.from({ length: 199 }, (_, k) => [1, 0, k % 12]), ...f.moves] })],
    ['ring 3', code({ moves: [[0, 3, 1], [0, 2, 0]] })],
    ['a slot number of 12', code({ moves: [[0, 0, 1], [0, 2, 12]] })],
    ['a solution that fails', code({ moves: [[0, 0, 1]] })],
    ['more moves announced than written', code({ mlen: 3 })],
  ];
  for (const [name, text] of invalid) assert.equal(decode(text), null, name);
  const valid = [
    ['surplus symbols', L1_CODE + '0000'],
    ['fill bits that are not zero', L1_CODE.slice(0, -1) + '3'],
    ['move type 3 reads as a free turn', code({ moves: [[3, 1, 8], ...f.moves] })],
    ['around white space', `  ${L1_CODE}\n`],
  ];
  for (const [name, text] of valid) assert.notEqual(decode(text), null, name);
  assert.equal(decode(code({ moves: [[3, 1, 8], ...f.moves] })).s, 'r1.8 p0.1 p2.0');
});

test('a code is found inside a link, after ? or &', () => {
  const cases = [
    [`https://zuvra.example/?puz=${L1_CODE}`, true],
    [`https://zuvra.example/?lang=en&puz=${L1_CODE}&x=1#top`, true],
    [`Bak şuna: https://zuvra.example/?puz=${L1_CODE} çözebilir misin?`, true],
    [`https://zuvra.example/#puz=${L1_CODE}`, false],
    [`https://zuvra.example/?xpuz=${L1_CODE}`, false],
    ['https://zuvra.example/?puz=', false],
  ];
  for (const [text, ok] of cases) assert.equal(decode(text) !== null, ok, text);
});

test('format 1 is read as base64url JSON and validated like format 2', () => {
  const json = (rec) => JSON.stringify(rec);
  assert.deepEqual(decode(z1(json(LEVEL1))), LEVEL1);
  assert.deepEqual(decode(`https://zuvra.example/?puz=${z1(json(LEVEL1))}`), LEVEL1);
  // Fields beyond the five are dropped, a "__proto__" key among them; none reaches a prototype.
  const extra = decode(z1('{"__proto__":{"polluted":1},"b":["1...........",".....1......",".0.........0"],"o":[0,8,6],"q":"10","s":"p0.1 p2.0","c":2,"x":1}'));
  assert.deepEqual(extra, LEVEL1);
  assert.equal(p.run('({}).polluted'), undefined);
  const invalid = [
    ['fields only under "__proto__"', z1(`{"__proto__":${json(LEVEL1)}}`)],
    ['an array', z1(`[${json(LEVEL1)}]`)],
    ['colours as text', z1(json({ ...LEVEL1, c: '2' }))],
    ['colours as a fraction', z1(json({ ...LEVEL1, c: 2.5 }))],
    ['an offset as text', z1(json({ ...LEVEL1, o: [0, '8', 6] }))],
    ['a queue as a number', z1(json({ ...LEVEL1, q: 10 }))],
    ['a ring of 13 slots', z1(json({ ...LEVEL1, b: ['1............', '.....1......', '.0.........0'] }))],
    ['a missing field', z1(json({ b: LEVEL1.b, o: LEVEL1.o, q: LEVEL1.q, s: LEVEL1.s }))],
    ['not JSON', z1('{"b": nope, "padding": "..............."}')],
    ['bytes that are not UTF-8', 'Z1' + Buffer.from([0x7b, 0x22, 0xc0, 0xaf, 0x22, ...Buffer.from(':1}' + ' '.repeat(20))]).toString('base64url')],
    ['a length no base64 text has', 'Z1' + 'A'.repeat(21)],
    ['base64 fill', z1(json(LEVEL1)) + '='],
    ['standard base64 symbols', 'Z1' + Buffer.from(json(LEVEL1) + '??>').toString('base64')],
    ['fewer than 20 characters', z1('{"a":1}')],
    ['more than 1200 characters', z1(json({ ...LEVEL1, pad: 'x'.repeat(1000) }))],
  ];
  for (const [name, text] of invalid) assert.equal(decode(text), null, name);
});

test('decode answers null for anything that is not text, and never throws', () => {
  for (const v of ['null', 'undefined', '42', '{}', '[]', `{ toString() { throw new Error('x'); } }`]) {
    assert.equal(p.run(`Puz.decode(${v})`), null, v);
  }
});
