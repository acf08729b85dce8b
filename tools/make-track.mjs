#!/usr/bin/env node
// Makes the music track, page/audio/track.mp3: a 48-bar theme played by the page's own voices
// (the audio engine on an offline context in headless Chromium), folded into a seamless loop,
// encoded by lame as CBR 64 kbit/s, 44.1 kHz mono, with a small ID3v2.4 tag in front.
//
//   node tools/make-track.mjs [--out page/audio/track.mp3] [--wav build/track.wav]
//
// The loop's length is tuned so that the MP3 has exactly FRAMES frames (the first is lame's
// Info frame); the tempo follows from it.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { buildPage } from './build-page.mjs';
import { walkFrames } from './mp3-frames.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const FRAMES = 3884;
export const TAG_SIZE = 45;
const RATE = 44100;
const BARS = 48;
const TAIL = 6; // seconds rendered past the loop and folded back onto its start
const SEED = 20240501;

// The ID3v2.4 tag: title and artist as UTF-8 text frames, zero padding to TAG_SIZE bytes.
export function id3Tag() {
  const frame = (id, text) => {
    const body = Buffer.concat([Buffer.from([3]), Buffer.from(text, 'utf8')]);
    const h = Buffer.alloc(10);
    h.write(id, 0, 'latin1');
    h.writeUInt32BE(body.length, 4); // below 128: synchsafe as it stands
    return Buffer.concat([h, body]);
  };
  const frames = frame('TIT2', 'ZÜVRA · Üç Halka');
  const size = TAG_SIZE - 10;
  if (frames.length > size) throw new Error('tag frames too long');
  const head = Buffer.from([0x49, 0x44, 0x33, 4, 0, 0, 0, 0, 0, size]);
  return Buffer.concat([head, frames, Buffer.alloc(size - frames.length)]);
}

function wav(samples) {
  const data = Buffer.alloc(samples.length * 2);
  for (let i = 0; i < samples.length; i++) data.writeInt16LE(Math.max(-32768, Math.min(32767, Math.round(samples[i] * 32767))), i * 2);
  const h = Buffer.alloc(44);
  h.write('RIFF', 0, 'latin1');
  h.writeUInt32LE(36 + data.length, 4);
  h.write('WAVEfmt ', 8, 'latin1');
  h.writeUInt32LE(16, 16);
  h.writeUInt16LE(1, 20);
  h.writeUInt16LE(1, 22);
  h.writeUInt32LE(RATE, 24);
  h.writeUInt32LE(RATE * 2, 28);
  h.writeUInt16LE(2, 32);
  h.writeUInt16LE(16, 34);
  h.write('data', 36, 'latin1');
  h.writeUInt32LE(data.length, 40);
  return Buffer.concat([h, data]);
}

function encode(samples, dir) {
  const src = join(dir, 'in.wav');
  const out = join(dir, 'out.mp3');
  writeFileSync(src, wav(samples));
  execFileSync('lame', ['--quiet', '-b', '64', '--cbr', '-m', 'm', '-q', '2', '--resample', '44.1', src, out]);
  return readFileSync(out);
}

// The input lengths (samples) that give exactly FRAMES frames, found on silence.
function lengthWindow(dir) {
  const frames = (n) => walkFrames(encode(new Float32Array(n), dir)).frames.length;
  let lo = (FRAMES - 3) * 1152;
  let hi = (FRAMES + 1) * 1152;
  // The smallest length with FRAMES frames, then the smallest with more.
  const first = (want) => {
    let a = lo;
    let b = hi;
    while (a < b) {
      const m = Math.floor((a + b) / 2);
      if (frames(m) >= want) b = m;
      else a = m + 1;
    }
    return a;
  };
  const from = first(FRAMES);
  const to = first(FRAMES + 1) - 1;
  if (frames(from) !== FRAMES) throw new Error('no input length gives the frame count');
  return [from, to];
}

// The score: one entry per note, [voice, time in seconds, ...arguments]; buses by name.
function score(loopSeconds) {
  const bar = loopSeconds / BARS;
  const s16 = bar / 16;
  const out = [];
  const at = (b, s) => b * bar + s * s16;
  const CH = {
    Am: { root: 45, pad: [55, 60, 64], tones: [64, 67, 69, 72, 76, 79] },
    F: { root: 41, pad: [57, 60, 64], tones: [65, 69, 72, 76, 77, 81] },
    C: { root: 48, pad: [55, 59, 64], tones: [64, 67, 71, 72, 76, 79] },
    G: { root: 43, pad: [55, 59, 62], tones: [67, 71, 74, 76, 79, 83] },
    E7: { root: 40, pad: [56, 59, 62], tones: [64, 68, 71, 74, 76, 80] },
    Dm: { root: 38, pad: [53, 57, 60], tones: [62, 65, 69, 72, 74, 77] },
  };
  const THEME = ['Am', 'F', 'C', 'G', 'Am', 'F', 'E7', 'Am'];
  // [bar, step, note, length in steps, velocity]
  const MELODY = [
    [0, 0, 76, 3, 0.75], [0, 3, 81, 3, 0.7], [0, 6, 84, 2, 0.8], [0, 8, 83, 2, 0.65], [0, 10, 81, 2, 0.65], [0, 12, 76, 4, 0.7],
    [1, 0, 77, 3, 0.75], [1, 3, 81, 3, 0.7], [1, 6, 84, 2, 0.8], [1, 8, 81, 4, 0.7], [1, 12, 79, 4, 0.65],
    [2, 0, 76, 2, 0.7], [2, 2, 79, 2, 0.7], [2, 4, 84, 4, 0.8], [2, 8, 86, 2, 0.75], [2, 10, 84, 2, 0.7], [2, 12, 79, 4, 0.65],
    [3, 0, 74, 4, 0.7], [3, 4, 79, 2, 0.65], [3, 6, 83, 4, 0.75], [3, 10, 81, 2, 0.65], [3, 12, 79, 4, 0.6],
    [4, 0, 76, 3, 0.75], [4, 3, 81, 3, 0.7], [4, 6, 84, 2, 0.8], [4, 8, 88, 4, 0.85], [4, 12, 86, 2, 0.7], [4, 14, 84, 2, 0.65],
    [5, 0, 81, 4, 0.75], [5, 4, 77, 2, 0.65], [5, 6, 81, 2, 0.7], [5, 8, 84, 4, 0.8], [5, 12, 81, 4, 0.65],
    [6, 0, 80, 3, 0.75], [6, 3, 83, 3, 0.7], [6, 6, 86, 2, 0.8], [6, 8, 83, 2, 0.7], [6, 10, 80, 2, 0.65], [6, 12, 76, 4, 0.7],
    [7, 0, 81, 12, 0.8],
  ];
  const BELLS = [[0, 0, 0], [0, 6, 2], [0, 10, 1], [1, 0, 4], [1, 8, 2]]; // [bar, step, tone index]
  const pads = (b, name, bars, cutoff, level = 0.075) => {
    CH[name].pad.concat(CH[name].root + 12).forEach((n, i) => {
      out.push(['padVoice', at(b, 0), n, at(b + bars, 0) - 0.2, [-0.7, 0.3, -0.3, 0.7][i], cutoff * (0.9 + 0.07 * i), level]);
    });
  };
  const band = (b, name, { full, lift }) => {
    const c = CH[name];
    const ti = b % 8;
    if (ti % 2 === 0 || full) pads(b, name, 1, full ? 1300 : 1000, 0.05);
    for (const [mb, s, n, len, v] of MELODY) {
      if (mb !== ti) continue;
      out.push(['piano', at(b, s) + (s % 2 ? 0.08 * s16 : 0), n, 0.95 * len * s16, v * 1.3]);
      if (lift) out.push(['piano', at(b, s) + 0.004, n + 12, 0.95 * len * s16, 0.3]);
    }
    for (const s of [0, 7, 12]) c.pad.forEach((n, i) => out.push(['piano', at(b, s) + 0.006 * i, n, (s ? 3 : 5) * s16, s ? 0.13 : 0.19]));
    for (const [s, d] of [[0, 0], [3, 12], [6, 0], [8, 7], [10, 0], [14, 12]]) out.push(['bounceBass', at(b, s), c.root + d, (s ? 1.6 : 2.4) * s16, s ? 0.16 : 0.22]);
    out.push(['kick', at(b, 0), 0.8], ['kick', at(b, 10), 0.6], ['snare', at(b, 4), 0.6], ['snare', at(b, 12), 0.6]);
    if (full) out.push(['kick', at(b, 7), 0.45]);
    for (let s = 0; s < 16; s += full ? 1 : 2) out.push(['hat', at(b, s) + (s % 2 ? 0.08 * s16 : 0), s % 4 === 0 ? 0.28 : s % 2 ? 0.12 : 0.2, s === 14 && b % 2 === 1]);
    if (ti % 2 === 1) out.push(['guitar', at(b, 10), c.tones[1], 0.16, 0.5], ['guitar', at(b, 10) + 0.012, c.tones[2], 0.13, 0.55]);
  };
  // Bars 0-7: the rings turn: pads, bells and a soft pulse.
  ['Am', 'F', 'C', 'G'].forEach((name, i) => {
    pads(2 * i, name, 2, 850);
    for (const [bb, s, ti] of BELLS) out.push(['bell', at(2 * i + bb, s), CH[name].tones[ti], 2.2, 0.2, ti % 2 ? 0.25 : -0.2, 'mel', 0.9]);
    for (let b = 2 * i; b < 2 * i + 2; b++) for (const s of [0, 8]) out.push(['softPulse', at(b, s), 0.35, 'rhy']);
  });
  for (let s = 0; s < 16; s += 2) out.push(['hat', at(7, s), 0.05 + 0.012 * s, false]);
  out.push(['tom', at(7, 14), 50, 0.35], ['snare', at(7, 12), 0.25], ['snare', at(7, 13), 0.3], ['snare', at(7, 14), 0.35], ['snare', at(7, 15), 0.4]);
  // Bars 8-23: the theme twice, the second time fuller.
  for (let b = 8; b < 24; b++) band(b, THEME[b % 8], { full: b >= 16, lift: false });
  out.push(['crash', at(8, 0), 0.14], ['crash', at(16, 0), 0.12]);
  // Bars 24-31: the middle, on bells and pads, the drums light.
  ['Dm', 'Am', 'F', 'E7'].forEach((name, i) => {
    const b0 = 24 + 2 * i;
    pads(b0, name, 2, 1100);
    const c = CH[name];
    [[0, 0, 2], [0, 4, 3], [0, 8, 4], [1, 0, 3], [1, 6, 2], [1, 10, 1]].forEach(([bb, s, ti], k) => {
      out.push(['bell', at(b0 + bb, s), c.tones[ti] + 12, 2.6, 0.2, k % 2 ? 0.25 : -0.2, 'mel', 0.9]);
    });
    for (let b = b0; b < b0 + 2; b++) {
      out.push(['bounceBass', at(b, 0), c.root, 6 * s16, 0.2], ['bounceBass', at(b, 8), c.root + 7, 4 * s16, 0.14]);
      out.push(['kick', at(b, 0), 0.6], ['snare', at(b, 12), 0.35]);
      for (let s = 0; s < 16; s += 4) out.push(['hat', at(b, s + 2), 0.14, false]);
    }
  });
  out.push(['tom', at(31, 12), 57, 0.5], ['tom', at(31, 13), 53, 0.55], ['tom', at(31, 14), 50, 0.6], ['tom', at(31, 15), 45, 0.65]);
  // Bars 32-43: the theme again, lifted an octave at the end, then down.
  for (let b = 32; b < 44; b++) band(b, THEME[b % 8], { full: true, lift: b >= 36 });
  out.push(['crash', at(32, 0), 0.16]);
  // Bars 44-47: back to the rings, so the loop lands on its first bar.
  ['Am', 'F'].forEach((name, i) => {
    pads(44 + 2 * i, name, 2, 900);
    for (const [bb, s, ti] of BELLS) out.push(['bell', at(44 + 2 * i + bb, s), CH[name].tones[ti] + 12, 2.2, 0.17, ti % 2 ? 0.25 : -0.2, 'mel', 0.9]);
  });
  for (const b of [44, 45]) out.push(['bounceBass', at(b, 0), CH.Am.root, 8 * s16, 0.16]);
  return out;
}

// Renders the score on an offline context with the page's audio engine.
async function render(loop) {
  const audio = buildPage({ settingsFile: join(ROOT, 'config/settings.json') }).scripts[5];
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  try {
    const page = await browser.newPage();
    await page.setContent('<!doctype html><title>track</title>');
    await page.addScriptTag({ content: audio });
    const b64 = await page.evaluate(async ({ loop, tail, rate, notes, seed }) => {
      let x = seed >>> 0;
      const rng = () => { x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0; return x / 4294967296; };
      const ctx = new OfflineAudioContext(2, loop + tail, rate);
      const eng = ZuvraAudio.build(ctx, { rng });
      await eng.ready;
      const N = eng.nodes;
      const levels = { master: 0.9, music: 1, sfx: 0, pad: 0.85, bass: 0.8, mel: 0.6, rhy: 0.5, piano: 1, pbass: 0.7, drums: 0.7, guitar: 0.55 };
      for (const [k, v] of Object.entries(levels)) N[k].gain.value = v;
      for (const [voice, t, ...args] of notes) {
        const real = args.map((a) => (typeof a === 'string' && N[a] ? N[a] : a));
        // Drum voices take the time first; the others take a note, then the time.
        if (['kick', 'crash', 'snare', 'hat', 'softPulse', 'tom'].includes(voice)) eng.voices[voice](t, ...real);
        else eng.voices[voice](real[0], t, ...real.slice(1));
      }
      const out = await ctx.startRendering();
      const l = out.getChannelData(0);
      const r = out.getChannelData(1);
      const mono = new Float32Array(loop);
      for (let i = 0; i < loop + tail; i++) mono[i % loop] += 0.5 * (l[i] + r[i]);
      let peak = 0;
      for (const v of mono) peak = Math.max(peak, Math.abs(v));
      const gain = peak > 0 ? 0.89 / peak : 1;
      const bytes = new Uint8Array(loop * 4);
      new Float32Array(bytes.buffer).set(mono.map((v) => v * gain));
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(s);
    }, { loop, tail: TAIL * RATE, rate: RATE, notes: score(loop / RATE), seed: SEED });
    const buf = Buffer.from(b64, 'base64');
    return new Float32Array(buf.buffer, buf.byteOffset, buf.length / 4);
  } finally {
    await browser.close();
  }
}

async function main(argv) {
  const args = { out: join(ROOT, 'page/audio/track.mp3'), wav: null };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--out' || argv[i] === '--wav') args[argv[i].slice(2)] = resolve(argv[++i]);
    else throw new Error(`unknown argument ${argv[i]}`);
  }
  const tag = id3Tag();
  const dir = mkdtempSync(join(tmpdir(), 'zuvra-track-'));
  try {
    const [from, to] = lengthWindow(dir);
    const loop = Math.floor((from + to) / 2);
    console.log(`loop: ${loop} samples (${(loop / RATE).toFixed(3)} s, ${((60 * 4 * BARS * RATE) / loop).toFixed(2)} BPM); ${FRAMES} frames for ${from}-${to}`);
    const samples = await render(loop);
    if (args.wav) writeFileSync(args.wav, wav(samples));
    const mp3 = Buffer.concat([tag, encode(samples, dir)]);
    const w = walkFrames(mp3);
    if (w.frames.length !== FRAMES) throw new Error(`encoded ${w.frames.length} frames, not ${FRAMES}`);
    writeFileSync(args.out, mp3);
    console.log(`${args.out}: ${mp3.length} bytes, ${w.frames.length} frames, base64 ${Math.ceil(mp3.length / 3) * 4} characters`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2)).catch((e) => {
    console.error(`make-track: ${e.message}`);
    process.exit(1);
  });
}
