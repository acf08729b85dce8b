// Versus op stream: the own ops queued and sent one at a time, the opponent's ops applied to the
// mirror board, and the estimate of the server's clock. No DOM here: `io` brings the back-end call,
// the wait, the own board and the notice, so the same code runs in the page and in Node tests.

const VS_NONE_RTT = 1e9;
// The opponent's ops taken from one answer: the rest come with the next poll, which asks for the
// ops after the last one applied. The own ops of a resumed match: a match of 3 minutes at over 50
// ops a second.
const VS_POLL_OPS_MAX = 1000;
const VS_OWN_OPS_MAX = 10000;
// Refusals that sending again cannot fix: the op is dropped and the next one goes.
const VS_DROP = ['time_up', 'not_playing', 'left', 'bad_seq', 'bad_move', 'not_in_room'];

// io: { call(name, args) → Promise, wait(ms) → Promise, room() → id or '', board() → own board,
//       net() after every change of `fails` }
function vsStreamMake(io, seed, board) {
  const g = board || null;
  return {
    io,
    seed: Number(seed) >>> 0,
    opp: null,
    oppSeq: 0,
    mySeq: 0,
    outbox: [],
    sentOffs: g && Array.isArray(g.offs) ? g.offs.slice(0, 3) : [0, 0, 0],
    sending: false,
    loop: null,
    fails: 0,
    off: 0,
    rttBest: VS_NONE_RTT,
  };
}

function vsQueue(st, o) {
  st.mySeq += 1;
  st.outbox.push({ s: st.mySeq, o });
}

// Queues one own op. Rings that moved since they were last sent are sent first, so the mirror
// stands exactly where the sender's board stood when the op was made.
function vsQueueOp(st, g, op) {
  if (!op || typeof op !== 'object') return;
  const offs = g && Array.isArray(g.offs) ? g.offs : null;
  if (op.t !== 'x' && offs) {
    for (let r = 0; r < 3; r++) {
      if (op.t === 'r' && op.r === r) continue;
      if (offs[r] !== st.sentOffs[r]) {
        vsQueue(st, { t: 'r', r, k: offs[r] });
        st.sentOffs[r] = offs[r];
      }
    }
  }
  if (op.t === 'r') st.sentOffs[op.r] = op.k;
  vsQueue(st, op);
  return vsFlush(st);
}

function vsFailText(e) {
  return e && e.message !== undefined ? String(e.message) : String(e);
}

function vsDropped(e) {
  const m = vsFailText(e);
  return VS_DROP.some((c) => m.indexOf(c) >= 0);
}

// The send loop: oldest op first, one call at a time; the same op again after a failure, with
// waits of 600 ms more per failure up to 4 s, until the room is left.
function vsFlush(st) {
  if (st.sending) return st.loop;
  if (!st.io.room()) return Promise.resolve();
  st.loop = vsSendLoop(st);
  return st.loop;
}

async function vsSendLoop(st) {
  st.sending = true;
  try {
    while (st.outbox.length && st.io.room()) {
      const room = st.io.room();
      const head = st.outbox[0];
      const g = st.io.board();
      const score = g && Number.isFinite(g.score) ? g.score : 0;
      try {
        await st.io.call('vs_move', { p_room: room, p_seq: head.s, p_op: head.o, p_score: score });
        if (st.outbox[0] === head) st.outbox.shift();
        st.fails = 0;
        st.io.net();
      } catch (e) {
        if (vsDropped(e)) {
          if (st.outbox[0] === head) st.outbox.shift();
          continue;
        }
        st.fails += 1;
        st.io.net();
        await st.io.wait(Math.min(4000, 600 * st.fails));
      }
    }
  } finally {
    st.sending = false;
  }
}

// An op as the back-end hands it over: an object, or the JSON text of one.
function vsOpOf(o) {
  if (typeof o !== 'string') return o;
  try {
    return JSON.parse(o);
  } catch (e) {
    return null;
  }
}

// Applies the opponent's sent ops of one answer: only the next number in line, in answer order;
// the rest come again with a later poll. `gapStops` (resume) ends at the first one out of line.
// Answers how many were applied. A refused op leaves the mirror as it was: the verified result
// decides, not the mirror.
function vsApplyMoves(st, moves, gapStops) {
  if (!Array.isArray(moves) || !st.opp) return 0;
  let n = 0;
  for (const m of moves.length > VS_POLL_OPS_MAX ? moves.slice(0, VS_POLL_OPS_MAX) : moves) {
    if (!m || typeof m !== 'object' || m.s !== st.oppSeq + 1) {
      if (gapStops) break;
      continue;
    }
    st.oppSeq += 1;
    n += 1;
    vsStep(VS_E, st.opp, vsOpOf(m.o));
  }
  return n;
}

function vsNowMs(room) {
  const t = room && typeof room === 'object' ? room.now_ms : undefined;
  const n = typeof cloudNum === 'function' ? cloudNum(t) : Number(t);
  return Number.isFinite(n) ? n : NaN;
}

// The room answer of entering or of the ready call: it sets the offset only while no timed sample
// exists.
function vsClockFirst(st, room, at) {
  const now = vsNowMs(room);
  if (Number.isNaN(now) || st.rttBest < VS_NONE_RTT) return false;
  st.off = now - at;
  return true;
}

// A timed sample (a poll from t0 to t1): taken when its round trip is within 40 ms of the best,
// since a slow trip says little about when the server answered. `first` (resume) takes it whatever
// the trip.
function vsClockSample(st, room, t0, t1, first) {
  const now = vsNowMs(room);
  if (Number.isNaN(now)) return false;
  const rtt = t1 - t0;
  if (first) st.rttBest = rtt;
  else if (rtt > st.rttBest + 40) return false;
  st.rttBest = Math.min(st.rttBest, rtt);
  st.off = now - (t0 + t1) / 2;
  return true;
}
