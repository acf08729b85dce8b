// Versus, shared by its files: the one record of the current search, room or match, the one
// place its phase changes, and the small helpers every versus screen uses.

const VS_POLL_MS = 550;
const VS_QUEUE_POLL_MS = 1500;
const VS_TICK_MS = 200;
const VS_SAVED = 'zuvra.__vs';
const VS_LOBBY_NUDGE_MS = 180000;

// Phases: idle, queue, lobby, count, play, done (the own board is full), finish (waiting for the
// verified result), result.
const vsCur = {
  phase: 'idle',
  room: null,
  roomId: '',
  kind: '',
  side: 'host',
  S: null,
  result: null,
  resumeOps: null,
  quitting: false,
  finished: false,
  endSent: false,
  unverified: false,
  verifyFails: 0,
  verifyT: 0,
  pollT: 0,
  pollBusy: false,
  tickT: 0,
  countHideT: 0,
  qStart: 0,
  lobbyAt: 0,
  countSec: -1,
  lastSec: -1,
  rematchBusy: false,
  match: 0, // counts matches and rooms: late answers of an older one are dropped
  panelStatus: '',
  elsewhere: false, // the saved match is played in another tab of this browser
};

// One tab of a player plays a room: the one that holds the room's lock, which the browser lets go
// when that tab closes. Another tab of the same storage says where the match is played. Without
// locks (an old browser) every tab may play.
const vsLock = { room: '', free: null, ask: 0 };

function vsHoldRoom(room) {
  if (vsLock.room === room) return Promise.resolve(true);
  vsFreeRoom();
  const locks = typeof navigator !== 'undefined' && navigator ? navigator.locks : null;
  if (!locks || typeof locks.request !== 'function') return Promise.resolve(true);
  const ask = ++vsLock.ask;
  return new Promise((ok) => {
    locks.request(`zuvra-vs:${room}`, { ifAvailable: true }, (lock) => {
      // Asked for another room meanwhile: this one is not kept.
      if (!lock || ask !== vsLock.ask) {
        ok(!!lock);
        return null;
      }
      vsLock.room = room;
      ok(true);
      return new Promise((free) => {
        vsLock.free = free;
      });
    }).catch(() => ok(true));
  });
}

// Lets the room go (only that room's, when named).
function vsFreeRoom(room) {
  if (room !== undefined && vsLock.room !== room) return;
  const free = vsLock.free;
  vsLock.room = '';
  vsLock.free = null;
  vsLock.ask += 1;
  if (free) free();
}

const vsClock = { off: 0, rttBest: VS_NONE_RTT };

function vsPhase(p) {
  vsCur.phase = p;
}

// The round's phase changes through its owner.
function vsPhaseOfRound(to) {
  if (typeof setPhase === 'function') setPhase(to);
}

const vsNow = () => Date.now() + vsClock.off;
const vsRpc = (name, args) => (typeof Bridge !== 'undefined' && Bridge ? Bridge.vs(name, args) : Promise.reject(new Error('signed_out')));
const vsInMode = () => typeof MODE !== 'undefined' && MODE === 'vs';
const vsActive = () => vsInMode() && ['count', 'play', 'done', 'finish', 'result'].includes(vsCur.phase);
const vsRunning = () => ['count', 'play', 'done'].includes(vsCur.phase);

const vsSfx = (name, ...a) => {
  try { if (typeof sfx !== 'undefined' && sfx && typeof sfx[name] === 'function') sfx[name](...a); } catch (e) { console.error('vsSfx failed:', e); /* sound is decoration */ }
};

const vsVib = (p) => {
  callOut('buzz', p);
};

const vsShow = (id, on) => {
  const e = $(id);
  if (e) e.hidden = !on;
  return e;
};

const vsText = (id, text) => {
  const e = $(id);
  if (e) e.textContent = text;
  return e;
};

const vsBody = (id) => {
  const s = $(id);
  return s ? s.querySelector('.scr-b') : null;
};

const vsTitle = (id, text) => {
  const s = $(id);
  const h = s && s.querySelector('.scr-h h2');
  if (h) h.textContent = text;
};

const vsScreen = () => (typeof curLayer === 'function' ? curLayer() : null);

const vsSaveRoom = () => store.setJson(VS_SAVED, { room: vsCur.roomId, kind: vsCur.kind });

// Dropping the room marks nothing for the cloud copy: the record is this device's.
const vsDropSaved = () => store.local.remove(VS_SAVED);

const vsReadSaved = () => {
  const v = store.json(VS_SAVED);
  return v && typeof v === 'object' && typeof v.room === 'string' && v.room ? v : null;
};

const vsMyName = () => {
  try {
    const p = typeof Profiles !== 'undefined' && Profiles && typeof Profiles.active === 'function' ? Profiles.active() : null;
    if (p && p.name) return String(p.name);
  } catch (e) { console.error('vsMyName failed:', e); }
  return __t('Sen');
};

const vsOppSide = () => (vsCur.side === 'host' ? 'guest' : 'host');
const vsOppSeat = () => (vsCur.room && vsCur.room[vsOppSide()] && typeof vsCur.room[vsOppSide()] === 'object' ? vsCur.room[vsOppSide()] : null);

// A seat's name as the back-end sends it, cut to a player name's length.
const vsSeatName = (s) => {
  const n = s && typeof s.name === 'string' ? s.name.trim() : '';
  return typeof cloudName === 'function' ? cloudName(n) : n;
};

const vsOppName = () => vsSeatName(vsOppSeat()) || __t('Rakip');
const vsOwnScore = () => (typeof G !== 'undefined' && G && Number.isFinite(G.score) ? G.score : 0);
const vsMirrorScore = () => (vsCur.S && vsCur.S.opp && Number.isFinite(vsCur.S.opp.score) ? vsCur.S.opp.score : 0);

function vsStreamFor(seed) {
  return vsStreamMake({
    call: vsRpc,
    wait: (ms) => new Promise((ok) => setTimeout(ok, ms)),
    room: () => vsCur.roomId,
    board: () => (vsActive() && typeof G !== 'undefined' ? G : null),
    net: vsNetNotice,
  }, seed, null);
}

function vsNetNotice() {
  vsShow('vsNet', !!vsCur.S && vsCur.S.fails >= 2 && vsRunning());
}
