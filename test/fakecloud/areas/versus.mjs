// Versus: ratings, friend rooms by code, the quick and ranked queue, ready flags and the match
// window on the fake's clock, op storage with its refusals, rematches, and the verification that
// replays both stored streams with the built page's own engine script in node:vm.
import vm from 'node:vm';
import { pageScripts } from '../../lib/page-vm.mjs';

const CODE_CHARS = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
const SIDES = ['host', 'guest'];

// The engine as the page ships it, loaded once per process.
let engineCtx = null;
function engine() {
  if (!engineCtx) {
    engineCtx = vm.createContext({});
    vm.runInContext(pageScripts().engine, engineCtx, { filename: 'index.html#engine' });
    vm.runInContext('var VSE = VS_E;', engineCtx);
  }
  return engineCtx;
}

function replay(seed, ops) {
  const ctx = engine();
  ctx.tArgs = JSON.stringify({ seed, ops });
  return JSON.parse(vm.runInContext(`(() => { const a = JSON.parse(tArgs); const x = vsReplay(VSE, a.seed, a.ops); return JSON.stringify({ score: x.score, valid: x.valid, reason: x.reason, ops: x.ops }); })()`, ctx));
}

// One op stepped on a side's running board: its status, as the page would get it.
function stepOn(room, side, op) {
  const ctx = engine();
  const key = `b_${room.id.replace(/-/g, '')}_${side}`;
  ctx.tOp = JSON.stringify(op);
  return vm.runInContext(`(() => { if (!globalThis.${key}) globalThis.${key} = vsNew(VSE, ${room.seed}); return vsStep(VSE, globalThis.${key}, JSON.parse(tOp)); })()`, ctx);
}

export default function versus(cloud) {
  const { refuse } = cloud;
  // Emptied by reset(): always reached through D().
  const D = () => cloud.areaData('vs', () => ({
    rooms: new Map(), // id -> room
    tickets: new Map(), // user id -> {kind, since, room}
    ratings: new Map(), // user id -> record
    conf: { countdownMs: 5000, durationS: 180, awayMs: 6000, verify: 'replay', pending: 0, checkMoves: true, seeds: [], names: {} },
  }));

  const rating = (id) => {
    if (!D().ratings.has(id)) D().ratings.set(id, { rating: 1000, games: 0, wins: 0, losses: 0, draws: 0 });
    return D().ratings.get(id);
  };
  const seat = (id, kind) => {
    if (!id) return null;
    const a = cloud.account(id);
    const p = a && a.player;
    const shown = a && a.username && Object.prototype.hasOwnProperty.call(D().conf.names, a.username) ? D().conf.names[a.username] : null;
    return { name: shown !== null ? shown : p ? p.name : a ? a.username : 'Oyuncu', avatar: p ? p.avatar : 0, thumb: null, rating: kind === 'ranked' ? rating(id).rating : null };
  };
  const sideOf = (room, user) => (room.host === user.id ? 'host' : room.guest === user.id ? 'guest' : null);
  const newCode = () => {
    for (;;) {
      let c = '';
      for (let k = 0; k < 6; k++) c += CODE_CHARS[Math.floor(Math.random() * CODE_CHARS.length)];
      if (![...D().rooms.values()].some((r) => r.code === c && r.status === 'waiting')) return c;
    }
  };
  const newRoom = (kind, host, guest) => {
    const room = {
      id: cloud.newId(), code: kind === 'friend' ? newCode() : null, kind, status: 'waiting',
      seed: D().conf.seeds.length ? D().conf.seeds.shift() : Math.floor(Math.random() * 2 ** 32),
      host, guest: guest || null, start_ms: null, end_ms: null, duration: D().conf.durationS,
      moves: { host: [], guest: [] }, seen: { host: cloud.now(), guest: cloud.now() }, result: null, rematch_id: null,
      verifyAsks: 0,
    };
    for (const s of SIDES) for (const f of ['ready', 'left', 'rematch']) room[`${s}_${f}`] = false;
    D().rooms.set(room.id, room);
    return room;
  };
  const start = (room) => {
    room.status = 'playing';
    room.start_ms = cloud.now() + D().conf.countdownMs;
    room.end_ms = room.start_ms + room.duration * 1000;
  };
  const view = (room, side) => {
    const v = {
      id: room.id, code: room.code, kind: room.kind, status: room.status, me: side, seed: room.seed,
      start_ms: room.start_ms, end_ms: room.end_ms, duration: room.duration, now_ms: cloud.now(),
      host: seat(room.host, room.kind), guest: seat(room.guest, room.kind), rematch_id: room.rematch_id, result: room.result,
    };
    for (const s of SIDES) {
      for (const f of ['ready', 'left', 'rematch']) v[`${s}_${f}`] = room[`${s}_${f}`];
      v[`${s}_away`] = room.status === 'playing' && !room[`${s}_left`] && cloud.now() - room.seen[s] > D().conf.awayMs;
    }
    return v;
  };
  const roomFor = (id, user) => {
    const room = D().rooms.get(String(id));
    if (!room) throw refuse('room_not_found');
    const side = sideOf(room, user);
    if (!side) throw refuse('not_in_room');
    room.seen[side] = cloud.now();
    return { room, side };
  };
  const over = (room) => room.status === 'playing' && (cloud.now() >= room.end_ms || room.host_left || room.guest_left);

  // The result, once the match is over: both streams replayed from the seed.
  const settle = (room) => {
    if (room.result || !over(room)) return room.result;
    const x = {};
    for (const s of SIDES) x[s] = replay(room.seed, room.moves[s].map((m) => m.o));
    const score = (s) => (x[s].valid && !room[`${s}_left`] ? x[s].score : 0);
    let winner;
    const lost = SIDES.filter((s) => room[`${s}_left`] || !x[s].valid);
    if (lost.length === 1) winner = lost[0] === 'host' ? 'guest' : 'host';
    else winner = score('host') > score('guest') ? 'host' : score('guest') > score('host') ? 'guest' : 'draw';
    const r = { host_score: x.host.score, guest_score: x.guest.score, winner, host_delta: 0, guest_delta: 0, at: Math.min(cloud.now(), room.end_ms) };
    for (const s of SIDES) {
      r[`${s}_left`] = room[`${s}_left`];
      r[`${s}_valid`] = x[s].valid;
    }
    if (room.kind === 'ranked' && winner !== 'draw') {
      r[`${winner}_delta`] = 16;
      r[`${winner === 'host' ? 'guest' : 'host'}_delta`] = -16;
    }
    for (const s of SIDES) {
      const rec = rating(room[s]);
      rec.games += 1;
      if (winner === 'draw') rec.draws += 1;
      else if (winner === s) rec.wins += 1;
      else rec.losses += 1;
      rec.rating += r[`${s}_delta`];
    }
    room.result = r;
    return r;
  };

  cloud.rpc('vs_my_rating', {}, (a, { user }) => {
    const r = rating(user.id);
    const rank = 1 + [...D().ratings.entries()].filter(([id, o]) => id !== user.id && o.games > 0 && o.rating > r.rating).length;
    return { ...r, rank };
  });

  cloud.rpc('vs_create', { args: ['p_kind'] }, (a, { user }) => {
    if (a.p_kind !== 'friend') throw refuse('bad_kind');
    return view(newRoom('friend', user.id), 'host');
  });

  cloud.rpc('vs_join', { args: ['p_code'] }, (a, { user }) => {
    const code = String(a.p_code);
    const all = [...D().rooms.values()].filter((r) => r.code === code);
    const room = all.find((r) => r.status === 'waiting') || all[all.length - 1];
    if (!room) throw refuse('room_not_found');
    if (room.host === user.id || room.guest === user.id) return view(room, sideOf(room, user));
    if (room.status !== 'waiting') throw refuse('room_closed');
    if (room.guest) throw refuse('room_full');
    room.guest = user.id;
    room.seen.guest = cloud.now();
    return view(room, 'guest');
  });

  cloud.rpc('vs_ready', { args: ['p_room', 'p_ready'] }, (a, { user }) => {
    const { room, side } = roomFor(a.p_room, user);
    if (room.status !== 'waiting') throw refuse('not_waiting');
    room[`${side}_ready`] = a.p_ready === true;
    if (room.guest && room.host_ready && room.guest_ready) start(room);
    return view(room, side);
  });

  cloud.rpc('vs_leave', { args: ['p_room'] }, (a, { user }) => {
    const { room, side } = roomFor(a.p_room, user);
    if (room.status === 'waiting') {
      if (side === 'host') room.status = 'closed';
      else {
        room.guest = null;
        room.guest_ready = false;
      }
    } else if (room.status === 'playing' && !room.result) {
      room[`${side}_left`] = true;
    }
    return undefined;
  });

  // The queue: a second searcher of the same kind is paired with the oldest one at once.
  const join = (user, kind) => {
    const other = [...D().tickets.entries()].find(([id, t]) => id !== user.id && t.kind === kind && !t.room);
    if (other) {
      const room = newRoom(kind, other[0], user.id);
      start(room);
      other[1].room = room.id;
      D().tickets.delete(user.id);
      return { status: 'matched', room: view(room, 'guest') };
    }
    D().tickets.set(user.id, { kind, since: cloud.now(), room: null });
    return { status: 'searching', room: null };
  };
  cloud.rpc('vs_queue_join', { args: ['p_kind'] }, (a, { user }) => {
    if (a.p_kind !== 'quick' && a.p_kind !== 'ranked') throw refuse('bad_kind');
    return join(user, a.p_kind);
  });
  cloud.rpc('vs_queue_poll', {}, (a, { user }) => {
    const t = D().tickets.get(user.id);
    if (!t) return { status: 'none', room: null };
    if (!t.room) return { status: 'searching', room: null };
    D().tickets.delete(user.id);
    const room = D().rooms.get(t.room);
    return { status: 'matched', room: view(room, sideOf(room, user)) };
  });
  cloud.rpc('vs_queue_leave', {}, (a, { user }) => {
    D().tickets.delete(user.id);
    return undefined;
  });

  cloud.rpc('vs_move', { args: ['p_room', 'p_seq', 'p_op', 'p_score'] }, (a, { user }) => {
    const { room, side } = roomFor(a.p_room, user);
    if (room.status !== 'playing' || cloud.now() < room.start_ms - 1000) throw refuse('not_playing');
    if (room[`${side}_left`]) throw refuse('left');
    if (cloud.now() > room.end_ms + 2000) throw refuse('time_up');
    const list = room.moves[side];
    if (a.p_seq !== list.length + 1) throw refuse('bad_seq');
    if (D().conf.checkMoves) {
      const status = stepOn(room, side, a.p_op);
      if (status !== 'ok' && status !== 'end') throw refuse('bad_move');
    }
    list.push({ s: a.p_seq, o: a.p_op, score: a.p_score });
    return undefined;
  });

  // The room carries a result once verification has made it.
  const stateAnswer = (room, side, since, mine) => {
    const opp = side === 'host' ? 'guest' : 'host';
    const s = Number(since) || 0;
    const out = { room: view(room, side), moves: room.moves[opp].filter((m) => m.s > s).map((m) => ({ s: m.s, o: m.o })) };
    if (mine) out.mine = room.moves[side].map((m) => ({ s: m.s, o: m.o }));
    return out;
  };
  cloud.rpc('vs_state', { args: ['p_room', 'p_since', 'p_mine'] }, (a, { user }) => {
    const { room, side } = roomFor(a.p_room, user);
    return stateAnswer(room, side, a.p_since, a.p_mine === true);
  });

  cloud.rpc('vs_rematch', { args: ['p_room'] }, (a, { user }) => {
    const { room, side } = roomFor(a.p_room, user);
    if (room.kind !== 'friend' || !room.result) throw refuse('not_over');
    room[`${side}_rematch`] = true;
    if (room.host_rematch && room.guest_rematch && !room.rematch_id) room.rematch_id = newRoom('friend', room.host, room.guest).id;
    return stateAnswer(room, side, 0, false);
  });

  cloud.route('POST', '/functions/v1/vs-verify', ({ user, body }) => {
    if (!user) throw refuse('not_authenticated', 401);
    if (D().conf.verify === 'missing') throw refuse('Requested function was not found', 404);
    const room = D().rooms.get(String(body && body.room));
    if (!room) throw refuse('room_not_found');
    if (!sideOf(room, user)) throw refuse('not_in_room', 403);
    room.verifyAsks += 1;
    if (D().conf.pending > 0) {
      D().conf.pending -= 1;
      return { pending: true, wait_ms: 0 };
    }
    const r = settle(room);
    if (!r) return { pending: true, wait_ms: Math.max(0, room.end_ms - cloud.now()) };
    return { result: r };
  });

  // Test controls: settings, a look at the rooms, and ops stored past the move checks (a hostile
  // client of a server that trusted it).
  cloud.control('POST', 'vs/config', (b) => Object.assign(D().conf, b));
  cloud.control('GET', 'vs/rooms', () => [...D().rooms.values()].map((r) => ({ ...r })));
  cloud.control('POST', 'vs/inject', (b) => {
    const room = D().rooms.get(b.room);
    if (!room) throw refuse('room_not_found', 404);
    for (const m of b.moves || []) room.moves[b.side].push(m);
    return room.moves[b.side].length;
  });
  cloud.versus = { get conf() { return D().conf; }, get rooms() { return D().rooms; }, get tickets() { return D().tickets; }, replay, settle };
}
