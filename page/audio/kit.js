// Small Web Audio helpers shared by every voice of one engine: node makers, envelopes, panning
// and the clean-up that disconnects a voice's nodes when its source ends.
function mtof(n) {
  return 440 * Math.pow(2, (n - 69) / 12);
}

function auClamp(v, lo, hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

function auKit(ctx) {
  const canPan = typeof ctx.createStereoPanner === 'function';
  const k = {
    ctx,
    gain(v = 1) {
      const g = ctx.createGain();
      g.gain.value = v;
      return g;
    },
    filter(type, f, q) {
      const b = ctx.createBiquadFilter();
      b.type = type;
      b.frequency.value = f;
      if (q !== undefined) b.Q.value = q;
      return b;
    },
    osc(type, f, detune) {
      const o = ctx.createOscillator();
      if (typeof type === 'string') o.type = type;
      else o.setPeriodicWave(type);
      o.frequency.value = f;
      if (detune) o.detune.value = detune;
      return o;
    },
    // Connects a chain of nodes in order; answers the first.
    chain(...nodes) {
      for (let i = 0; i + 1 < nodes.length; i++) nodes[i].connect(nodes[i + 1]);
      return nodes[0];
    },
    // node → a stereo panner → dest where the platform pans; otherwise centred.
    out(node, pan, dest, nodes) {
      if (canPan && pan) {
        const p = ctx.createStereoPanner();
        p.pan.value = auClamp(pan, -1, 1);
        node.connect(p);
        p.connect(dest);
        if (nodes) nodes.push(p);
      } else {
        node.connect(dest);
      }
    },
    // A level that rises exponentially from silence in `rise` seconds and is gone at `end`.
    perc(param, t, level, rise, end) {
      const peak = Math.max(0.0002, level);
      param.setValueAtTime(0.0001, t);
      param.exponentialRampToValueAtTime(peak, t + rise);
      param.exponentialRampToValueAtTime(0.0001, t + Math.max(end, rise + 0.001));
    },
    // A frequency that glides exponentially from `from` to `to` within `dur`.
    glide(param, t, from, to, dur) {
      param.setValueAtTime(from, t);
      param.exponentialRampToValueAtTime(to, t + dur);
    },
    // Disconnects every node of a voice once its (last) source has ended.
    done(src, nodes) {
      src.onended = () => {
        for (const n of nodes) {
          try { n.disconnect(); } catch (e) { /* already gone */ }
        }
      };
    },
    // Starts the sources at t, stops them at end, and cleans up after the first of them.
    play(sources, t, end, nodes) {
      for (const s of sources) {
        s.start(t);
        s.stop(end);
      }
      k.done(sources[0], nodes);
    },
  };
  return k;
}
