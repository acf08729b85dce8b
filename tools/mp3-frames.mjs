// Walks an MP3 file: an optional ID3v2 tag, then MPEG audio frames back to back, to the last
// byte. Throws on anything else, so a file that passes is exactly tag + frames.
const BITRATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]; // MPEG-1 Layer III
const RATES = [44100, 48000, 32000];

// The size of an ID3v2 tag at the start (0 without one), and its version.
export function id3Size(b) {
  if (b.length < 10 || b[0] !== 0x49 || b[1] !== 0x44 || b[2] !== 0x33) return { size: 0, version: 0 };
  for (let i = 6; i < 10; i++) if (b[i] & 0x80) throw new Error('ID3 size is not synchsafe');
  const body = (b[6] << 21) | (b[7] << 14) | (b[8] << 7) | b[9];
  return { size: 10 + body + (b[5] & 0x10 ? 10 : 0), version: b[3] };
}

export function walkFrames(bytes) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const tag = id3Size(b);
  let at = tag.size;
  const frames = [];
  const kinds = new Set();
  while (at < b.length) {
    if (at + 4 > b.length) throw new Error(`trailing ${b.length - at} bytes at ${at}`);
    if (b[at] !== 0xff || (b[at + 1] & 0xe0) !== 0xe0) throw new Error(`no frame sync at byte ${at}`);
    const version = (b[at + 1] >> 3) & 3; // 3 = MPEG-1
    const layer = (b[at + 1] >> 1) & 3; // 1 = Layer III
    if (version !== 3 || layer !== 1) throw new Error(`frame at ${at} is not MPEG-1 Layer III`);
    const kbps = BITRATES[b[at + 2] >> 4];
    const rate = RATES[(b[at + 2] >> 2) & 3];
    if (!kbps || !rate) throw new Error(`bad bit rate or sample rate at ${at}`);
    const padding = (b[at + 2] >> 1) & 1;
    const mode = b[at + 3] >> 6; // 3 = mono
    const size = Math.floor((144 * kbps * 1000) / rate) + padding;
    if (at + size > b.length) throw new Error(`frame at ${at} runs past the end`);
    frames.push({ at, size, kbps, rate, mode });
    kinds.add(`${kbps}/${rate}/${mode}`);
    at += size;
  }
  return { tagSize: tag.size, tagVersion: tag.version, frames, kinds: [...kinds] };
}
