// The recorded track: Base64 MP3 text in the page's last element (or ZUVRA_TRACK), decoded once
// and looped on the track bus while the style is "zuvra". Any failure leaves it silent.
function auTrackText() {
  try {
    if (typeof window !== 'undefined' && typeof window.ZUVRA_TRACK === 'string') return window.ZUVRA_TRACK;
    const el = $('zuvraTrack');
    return el ? String(el.textContent || '').trim() : '';
  } catch (e) {
    return '';
  }
}

// Base64 text to bytes in one pass.
function auBase64Bytes(text) {
  const bin = atob(text);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

function auTrack(E) {
  const tr = { buffer: null, source: null, loading: false, failed: false, waiting: false, level: -1 };

  function glide(level, tc) {
    if (tr.level === level) return;
    tr.level = level;
    E.N.track.gain.setTargetAtTime(level, E.ctx.currentTime, tc);
  }

  function trackSync() {
    const on = E.st.style === 'zuvra';
    glide(on ? 0.9 : 0, on ? 0.4 : 0.8);
    if (on) {
      if (!tr.buffer) loadTrack();
      else if (!tr.source) {
        const src = E.ctx.createBufferSource();
        src.buffer = tr.buffer;
        src.loop = true;
        src.connect(E.N.track);
        src.start(E.ctx.currentTime + 0.05);
        tr.source = src;
        src.onended = () => {
          try { src.disconnect(); } catch (e) { /* gone */ }
        };
      }
    } else if (tr.source) {
      try { tr.source.stop(E.ctx.currentTime + 2.5); } catch (e) { /* already stopped */ }
      tr.source = null;
    }
  }

  function loadTrack() {
    if (tr.buffer || tr.loading || tr.failed || tr.waiting) return;
    const text = auTrackText();
    if (text.length < 100) {
      if (typeof document !== 'undefined' && document.readyState === 'loading') {
        tr.waiting = true;
        document.addEventListener('DOMContentLoaded', () => {
          tr.waiting = false;
          if (E.st.style === 'zuvra') trackSync();
        }, { once: true });
      } else {
        tr.failed = true;
      }
      return;
    }
    tr.loading = true;
    const fail = () => {
      tr.loading = false;
      tr.failed = true;
    };
    try {
      const bytes = auBase64Bytes(text);
      const ok = (b) => {
        tr.loading = false;
        if (!b) { fail(); return; }
        tr.buffer = b;
        trackSync();
      };
      const p = E.ctx.decodeAudioData(bytes.buffer, ok, fail);
      if (p && typeof p.catch === 'function') p.catch(fail);
    } catch (e) {
      fail();
    }
  }

  const state = () => ({ on: E.st.style === 'zuvra', loaded: !!tr.buffer, playing: !!tr.source, failed: tr.failed });
  return { trackSync, loadTrack, state };
}
