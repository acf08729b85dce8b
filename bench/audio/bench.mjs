// The engine runs on a context whose clock the benchmark moves: nodes are real Web Audio nodes
// of an offline context that never renders, so only the page's own work (pump, scheduling,
// voice building) is timed, as the page's 120-ms timer would run it.
import { launchBrowser, openPage } from '../../test/lib/browser.mjs';

const SECONDS = Number(process.env.AUDIO_SECONDS || 60);

async function main() {
  const browser = await launchBrowser();
  try {
    const t = await openPage(browser, { storage: { 'zuvrad.piano31': '1', 'zuvrad.lang': 'en' } });
    const rows = await t.page.evaluate(async (seconds) => {
      const out = [];
      const cases = [
        ['piano', 'menu', { state: 'intro' }],
        ['piano', 'groove', { state: 'play', fill: 0.4, streak: 3, moves: 50 }],
        ['ambient', 'menu', { state: 'intro' }],
        ['ambient', 'play', { state: 'play', fill: 0.4, streak: 3, moves: 50 }],
      ];
      for (const [style, label, game] of cases) {
        ZuvraAudio.setPref('style', style);
        const off = new OfflineAudioContext(2, 44100, 44100);
        let now = 0;
        const ctx = new Proxy(off, {
          get(o, k) {
            if (k === 'currentTime') return now;
            if (k === 'state') return 'running';
            const v = o[k];
            return typeof v === 'function' ? v.bind(o) : v;
          },
        });
        const eng = ZuvraAudio.build(ctx, { later: () => {} });
        eng.setGame(game);
        let ms = 0;
        for (now = 0; now < seconds; now += 0.12) {
          const a = performance.now();
          eng.pump();
          ms += performance.now() - a;
        }
        out.push({ style, label, msPerSecond: ms / seconds });
      }
      const text = document.getElementById('zuvraTrack').textContent.trim();
      const a = performance.now();
      const bin = atob(text);
      const bytes = new Uint8Array(bin.length);
      for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
      const b64 = performance.now() - a;
      const d0 = performance.now();
      const buf = await new OfflineAudioContext(1, 1, 44100).decodeAudioData(bytes.buffer);
      const decode = performance.now() - d0;
      return { out, b64, decode, duration: buf.duration };
    }, SECONDS);
    for (const r of rows.out) console.log(`${r.style.padEnd(8)} ${r.label.padEnd(7)} ${r.msPerSecond.toFixed(3)} ms CPU per second of music`);
    console.log(`track: base64 to bytes ${rows.b64.toFixed(1)} ms, decode ${rows.decode.toFixed(1)} ms, ${rows.duration.toFixed(3)} s of audio`);
    await t.close();
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
