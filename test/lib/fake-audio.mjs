// A recording stand-in for a Web Audio context: every node, connection, parameter automation
// and source start/stop is kept for the test to read. It is strict where the platform is:
// exponential ramps to 0, non-finite values or times, and a source started twice all throw.
//
//   const ctx = new FakeAudioContext({ sampleRate: 8000 });
//   ctx.currentTime = 1.5; ctx.finish(3);   // fire onended of sources stopped by t = 3
//   ctx.sources({ from: 1, to: 2 })         // started sources in a time window
//   reaches(node, target)                   // is there a path of connections from node to target?

let nextId = 1;

function finite(v, what) {
  if (typeof v !== 'number' || !Number.isFinite(v)) throw new TypeError(`${what}: not a finite number (${v})`);
}

export class FakeParam {
  constructor(owner, name, value) {
    this.owner = owner;
    this.name = name;
    this.value = value;
    this.events = [];
    this.inputs = [];
  }
  #time(t) {
    finite(t, `${this.name} time`);
    if (t < 0) throw new RangeError(`${this.name}: negative time ${t}`);
  }
  setValueAtTime(v, t) { finite(v, this.name); this.#time(t); this.events.push({ type: 'set', v, t }); return this; }
  linearRampToValueAtTime(v, t) { finite(v, this.name); this.#time(t); this.events.push({ type: 'linear', v, t }); return this; }
  exponentialRampToValueAtTime(v, t) {
    finite(v, this.name);
    this.#time(t);
    if (v === 0) throw new RangeError(`${this.name}: exponential ramp to 0`);
    this.events.push({ type: 'exp', v, t });
    return this;
  }
  setTargetAtTime(v, t, tc) {
    finite(v, this.name);
    this.#time(t);
    finite(tc, `${this.name} time constant`);
    if (tc < 0) throw new RangeError(`${this.name}: negative time constant`);
    this.events.push({ type: 'target', v, t, tc });
    return this;
  }
  cancelScheduledValues(t) { this.#time(t); this.events.push({ type: 'cancel', t }); return this; }
  // The value the last setTargetAtTime aims at (or the plain value).
  get target() {
    for (let i = this.events.length - 1; i >= 0; i--) if (this.events[i].type === 'target') return this.events[i].v;
    return this.value;
  }
  targets() { return this.events.filter((e) => e.type === 'target'); }
}

export class FakeNode {
  constructor(ctx, kind, params = {}) {
    this.id = nextId++;
    this.ctx = ctx;
    this.kind = kind;
    this.outputs = [];
    this.inputs = [];
    this.disconnected = false;
    for (const [k, v] of Object.entries(params)) this[k] = new FakeParam(this, `${kind}.${k}`, v);
    if (ctx.keep) ctx.nodes.push(this);
    ctx.created[kind] = (ctx.created[kind] || 0) + 1;
  }
  connect(dest, output = 0, input = 0) {
    if (!(dest instanceof FakeNode || dest instanceof FakeParam)) throw new TypeError(`${this.kind}.connect: not a node or parameter`);
    if (dest instanceof FakeNode && dest.ctx !== this.ctx) throw new Error('connect: nodes of another context');
    this.outputs.push({ dest, output, input });
    dest.inputs.push(this);
    return dest;
  }
  disconnect(dest) {
    if (dest === undefined) {
      for (const o of this.outputs) o.dest.inputs = o.dest.inputs.filter((n) => n !== this);
      this.outputs = [];
      this.disconnected = true;
      return;
    }
    const before = this.outputs.length;
    this.outputs = this.outputs.filter((o) => o.dest !== dest);
    if (this.outputs.length === before) throw new Error(`${this.kind}.disconnect: not connected to that destination`);
    dest.inputs = dest.inputs.filter((n) => n !== this);
  }
}

class FakeSource extends FakeNode {
  constructor(ctx, kind, params) {
    super(ctx, kind, params);
    this.startAt = null;
    this.stopAt = null;
    this.offset = 0;
    this.onended = null;
    this.ended = false;
  }
  start(t = 0, offset = 0) {
    finite(t, `${this.kind}.start`);
    if (this.startAt !== null) throw new Error(`${this.kind}: started twice`);
    if (t < 0) throw new RangeError('start: negative time');
    this.startAt = t;
    this.offset = offset;
    this.ctx.started.push(this);
  }
  stop(t = 0) {
    finite(t, `${this.kind}.stop`);
    if (this.startAt === null) throw new Error(`${this.kind}: stopped before it started`);
    this.stopAt = t;
  }
}

export class FakeBuffer {
  constructor(channels, length, sampleRate) {
    if (!(length > 0) || !(channels > 0)) throw new RangeError('createBuffer: empty');
    this.numberOfChannels = channels;
    this.length = length;
    this.sampleRate = sampleRate;
    this.duration = length / sampleRate;
    this.data = Array.from({ length: channels }, () => new Float32Array(length));
  }
  getChannelData(c) { return this.data[c]; }
}

export class FakeAudioContext {
  constructor({ sampleRate = 44100, state = 'running', keep = true, stereo = true } = {}) {
    this.sampleRate = sampleRate;
    this.currentTime = 0;
    this.state = state;
    this.keep = keep;
    this.nodes = [];
    this.started = [];
    this.created = {};
    this.decodes = [];
    this.decodeWith = null; // (bytes) => buffer, or throw to refuse
    this.calls = [];
    this.destination = new FakeNode(this, 'destination');
    if (!stereo) this.createStereoPanner = undefined;
  }
  createGain() { return new FakeNode(this, 'gain', { gain: 1 }); }
  createBiquadFilter() {
    const n = new FakeNode(this, 'biquad', { frequency: 350, Q: 1, gain: 0, detune: 0 });
    n.type = 'lowpass';
    return n;
  }
  createDynamicsCompressor() {
    return new FakeNode(this, 'compressor', { threshold: -24, knee: 30, ratio: 12, attack: 0.003, release: 0.25 });
  }
  createConvolver() { const n = new FakeNode(this, 'convolver'); n.buffer = null; return n; }
  createDelay(max = 1) { const n = new FakeNode(this, 'delay', { delayTime: 0 }); n.maxDelayTime = max; return n; }
  createChannelMerger(n = 6) { const m = new FakeNode(this, 'merger'); m.numberOfInputs = n; return m; }
  createStereoPanner() { return new FakeNode(this, 'panner', { pan: 0 }); }
  createAnalyser() { return new FakeNode(this, 'analyser'); }
  createOscillator() {
    const o = new FakeSource(this, 'oscillator', { frequency: 440, detune: 0 });
    o.type = 'sine';
    o.setPeriodicWave = (w) => { o.type = 'custom'; o.wave = w; };
    return o;
  }
  createBufferSource() {
    const s = new FakeSource(this, 'buffer', { playbackRate: 1, detune: 0 });
    s.buffer = null;
    s.loop = false;
    return s;
  }
  createBuffer(channels, length, sampleRate) { return new FakeBuffer(channels, length, sampleRate); }
  createPeriodicWave(real, imag) { return { real: Array.from(real), imag: Array.from(imag) }; }
  decodeAudioData(data, ok, fail) {
    this.decodes.push(data);
    return new Promise((resolve, reject) => {
      queueMicrotask(() => {
        try {
          if (!this.decodeWith) throw new Error('EncodingError');
          const b = this.decodeWith(new Uint8Array(data));
          if (ok) ok(b);
          resolve(b);
        } catch (e) {
          if (fail) fail(e);
          reject(e);
        }
      });
    });
  }
  resume() { this.calls.push('resume'); this.state = 'running'; return Promise.resolve(); }
  suspend() { this.calls.push('suspend'); this.state = 'suspended'; return Promise.resolve(); }
  close() { this.state = 'closed'; return Promise.resolve(); }

  // Moves the clock to t and ends every source whose stop time has passed.
  finish(t) {
    this.currentTime = Math.max(this.currentTime, t);
    for (const s of this.started) {
      if (!s.ended && s.stopAt !== null && s.stopAt <= t) {
        s.ended = true;
        if (typeof s.onended === 'function') s.onended();
      }
    }
  }
  sources({ from = -Infinity, to = Infinity } = {}) {
    return this.started.filter((s) => s.startAt >= from && s.startAt < to);
  }
}

// Is there a path of connections from one node to another?
export function reaches(node, target, seen = new Set()) {
  if (node === target) return true;
  if (!(node instanceof FakeNode) || seen.has(node)) return false;
  seen.add(node);
  return node.outputs.some((o) => reaches(o.dest, target, seen));
}

// The seeded source the tests hand the engine (xorshift32, uniform in [0, 1)).
export function seeded(seed = 1) {
  let x = seed >>> 0 || 1;
  return () => {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    return x / 4294967296;
  };
}

// Timers the test moves by hand.
export function makeTimers() {
  let now = 0;
  let seq = 0;
  const queue = new Map();
  const add = (fn, ms, every) => {
    const id = ++seq;
    queue.set(id, { fn, at: now + Math.max(0, Number(ms) || 0), every });
    return id;
  };
  const t = {
    setTimeout: (fn, ms) => add(fn, ms, 0),
    clearTimeout: (id) => { queue.delete(id); },
    setInterval: (fn, ms) => add(fn, ms, Math.max(1, Number(ms) || 0)),
    clearInterval: (id) => { queue.delete(id); },
    get now() { return now; },
    pending: () => queue.size,
    // Runs every timer due within the next ms, in time order.
    advance(ms) {
      const end = now + ms;
      for (;;) {
        let id = null;
        let best = null;
        for (const [k, v] of queue) if (v.at <= end && (!best || v.at < best.at)) { id = k; best = v; }
        if (!best) break;
        now = best.at;
        if (best.every) best.at += best.every;
        else queue.delete(id);
        best.fn();
      }
      now = end;
    },
  };
  return t;
}
