// Small Web Audio helpers shared by every voice of one engine: node makers, envelopes, panning,
// the clean-up that disconnects a voice's nodes when its source ends, and the strips that let
// the next voice of a kind reuse them instead.
function mtof(n) {
  return 440 * Math.pow(2, (n - 69) / 12);
}

function auClamp(v, lo, hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

// Strips kept per kind and destination; more than this many free ones are let go.
const AU_STRIPS_KEPT = 24;

function auKit(ctx) {
  const canPan = typeof ctx.createStereoPanner === 'function';
  const strips = new Map();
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
    // A voice's nodes but its sources (a strip), wired once to dest, panned where pan is not 0,
    // as make() builds them: {head (the node that leads out), nodes, params: [[param, value of a
    // new node], ...] (what the voice sets or automates)}. Once every source of the voice before
    // has ended, its strip goes to the next voice of the same kind and destination, its params
    // back at a new node's values: building a node costs a hundred times more than that.
    strip(kind, dest, pan, make) {
      const panned = canPan && !!pan;
      let byKind = strips.get(dest);
      if (!byKind) strips.set(dest, (byKind = new Map()));
      const key = panned ? `${kind}~` : kind;
      let free = byKind.get(key);
      if (!free) byKind.set(key, (free = []));
      let s = free.pop();
      if (s) {
        for (const [param, v] of s.params) {
          param.cancelScheduledValues(0);
          param.value = v;
        }
      } else {
        s = make();
        s.free = free;
        if (panned) {
          s.panner = ctx.createStereoPanner();
          s.head.connect(s.panner);
          s.panner.connect(dest);
          s.nodes.push(s.panner);
        } else {
          s.head.connect(dest);
        }
      }
      if (panned) s.panner.pan.value = auClamp(pan, -1, 1);
      return s;
    },
    // Starts the sources of a strip's voice at t, stops them at end; when the first has ended
    // (all end together) they are let go and the strip waits for the next voice.
    playStrip(s, sources, t, end) {
      for (const src of sources) {
        src.start(t);
        src.stop(end);
      }
      k.lend(s, sources);
    },
    lend(s, sources) {
      if (!sources.length) {
        k.giveBack(s, sources);
        return;
      }
      sources[0].onended = () => k.giveBack(s, sources);
    },
    giveBack(s, sources) {
      for (const src of sources) {
        try { src.disconnect(); } catch (e) { /* already gone */ }
      }
      if (s.free.length < AU_STRIPS_KEPT) {
        s.free.push(s);
        return;
      }
      for (const n of s.nodes) {
        try { n.disconnect(); } catch (e) { /* already gone */ }
      }
    },
  };
  return k;
}
