// The music track: the committed MP3 as the page carries it, and how the engine loads, loops,
// fades and fails it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from '../../lib/paths.mjs';
import { testPage } from '../../lib/page-vm.mjs';
import { walkFrames } from '../../../tools/mp3-frames.mjs';
import { engine, loadAudio } from './helpers.mjs';

const mp3 = readFileSync(join(ROOT, 'page/audio/track.mp3'));

test('the track: a 45-byte ID3v2.4 tag and 3,884 CBR 64 kbit/s 44.1 kHz mono frames, 811,720 bytes', () => {
  const w = walkFrames(mp3);
  assert.equal(mp3.length, 811720);
  assert.deepEqual([w.tagSize, w.tagVersion], [45, 4]);
  assert.equal(w.frames.length, 3884);
  assert.deepEqual(w.kinds, ['64/44100/3']);
  assert.equal(mp3.subarray(w.frames[0].at + 21, w.frames[0].at + 25).toString('latin1'), 'Info', 'the first frame (after the mono side information) is the encoder\'s Info frame');
  const seconds = ((w.frames.length - 1) * 1152) / 44100;
  assert.ok(seconds > 101 && seconds < 102, `${seconds} s`);
});

test('the page ends with the track element holding the Base64 of the file on one line', () => {
  const html = testPage().html;
  const m = /<script type="text\/plain" id="zuvraTrack">([^<]*)<\/script>\r\n$/.exec(html);
  assert.ok(m, 'the track is the last element');
  assert.equal(m[1].length, 1082296);
  assert.match(m[1], /^[A-Za-z0-9+/]+=*$/);
  assert.ok(Buffer.from(m[1], 'base64').equals(mp3));
});

function trackEngine({ text, style = 'zuvra', decode = (b) => ({ length: b.length, decoded: true }), doc } = {}) {
  const globals = {};
  if (text !== undefined) globals.ZUVRA_TRACK = text;
  if (doc) globals.document = doc;
  const page = loadAudio({ globals });
  const e = engine({ page, style });
  e.ctx.decodeWith = decode;
  return e;
}
const flush = () => new Promise((r) => setImmediate(r));
const B64 = Buffer.alloc(300, 7).toString('base64');

test('the track style decodes once, loops one source on the track bus, fades and stops it when left', async () => {
  const { ctx, eng } = trackEngine({ text: B64 });
  ctx.currentTime = 3;
  eng.pump();
  assert.deepEqual(JSON.parse(JSON.stringify(eng.track)), { on: true, loaded: false, playing: false, failed: false });
  await flush();
  assert.equal(ctx.decodes.length, 1);
  assert.equal(ctx.decodes[0].byteLength, 300, 'the Base64 text as bytes');
  const tracks = () => ctx.started.filter((s) => s.kind === 'buffer' && s.loop && s.buffer && s.buffer.decoded);
  assert.equal(tracks().length, 1);
  const src = tracks()[0];
  assert.ok(Math.abs(src.startAt - 3.05) < 1e-9, '50 ms later');
  assert.ok(src.outputs.some((o) => o.dest === eng.nodes.track));
  assert.equal(eng.nodes.track.gain.target, 0.9);
  for (let i = 0; i < 10; i++) { ctx.currentTime += 0.12; eng.pump(); }
  assert.equal(tracks().length, 1, 'one source at a time');
  const glides = eng.nodes.track.gain.targets().length;
  assert.equal(glides, 1, 'the bus glides once, not on every pump');
  ctx.currentTime = 5;
  eng.setPref('style', 'piano');
  assert.ok(Math.abs(src.stopAt - 7.5) < 1e-9, 'stopped 2.5 s later, after the fade');
  assert.deepEqual([eng.nodes.track.gain.target, eng.nodes.track.gain.targets().at(-1).tc], [0, 0.8]);
  assert.equal(eng.track.playing, false);
  eng.setPref('style', 'zuvra');
  await flush();
  assert.equal(tracks().length, 2, 'a new source on the kept buffer');
  assert.equal(ctx.decodes.length, 1, 'decoded once per page');
  assert.deepEqual(JSON.parse(JSON.stringify(eng.track)), { on: true, loaded: true, playing: true, failed: false });
});

test('a missing, short or undecodable track fails silently; the effects keep working', async () => {
  for (const [what, opts] of [
    ['missing', { text: undefined }],
    ['short', { text: 'SUQz' }],
    ['undecodable', { text: B64, decode: () => { throw new Error('EncodingError'); } }],
  ]) {
    const { ctx, eng } = trackEngine(opts);
    ctx.currentTime = 1;
    eng.pump();
    await flush();
    assert.equal(eng.track.failed, true, what);
    assert.equal(eng.track.playing, false, what);
    eng.pump();
    await flush();
    assert.ok(ctx.decodes.length <= 1, `${what}: not retried`);
    const n = ctx.started.length;
    eng.sfx.open();
    assert.ok(ctx.started.length > n, `${what}: effects still play`);
  }
});

test('a track asked for while the page is still loading waits for the document', async () => {
  const handlers = {};
  const el = { textContent: '' };
  const doc = { readyState: 'loading', hidden: false, addEventListener: (n, f) => { handlers[n] = f; }, getElementById: (id) => (id === 'zuvraTrack' ? el : null) };
  const { ctx, eng } = trackEngine({ doc });
  ctx.currentTime = 1;
  eng.pump();
  assert.equal(eng.track.failed, false);
  assert.equal(typeof handlers.DOMContentLoaded, 'function');
  el.textContent = `\n${B64}\n`;
  doc.readyState = 'interactive';
  handlers.DOMContentLoaded();
  await flush();
  assert.equal(eng.track.loaded, true);
  assert.equal(eng.track.playing, true);
});
