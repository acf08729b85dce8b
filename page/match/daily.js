// The daily round (same start for everyone on an Istanbul calendar day) and the timed round.

const DAILY_LEVEL = 4;
const BLITZ_SECONDS = 60;
const BLITZ_TICK_MS = 200;

let BLITZ = false;
let blitzNext = false;
let blitzLeft = BLITZ_SECONDS;
let blitzLastT = 0;
let blitzTimer = 0;

function dayKeyUTC(d) {
  return d.getUTCFullYear() + '-' + String(d.getUTCMonth() + 1).padStart(2, '0') + '-' + String(d.getUTCDate()).padStart(2, '0');
}

let dayKeyFmt = null;

// The Europe/Istanbul date of a moment (default now) as YYYY-MM-DD; the UTC date where the
// platform cannot format in that zone.
function dayKey(at) {
  const d = at === undefined ? new Date() : new Date(at);
  if (isNaN(d.getTime())) return dayKeyUTC(new Date());
  try {
    // Building a formatter costs far more than formatting: one serves every call.
    if (!dayKeyFmt) {
      dayKeyFmt = new Intl.DateTimeFormat('en-US', {
        timeZone: 'Europe/Istanbul', year: 'numeric', month: '2-digit', day: '2-digit',
      });
    }
    const parts = dayKeyFmt.formatToParts(d);
    const get = (type) => (parts.find((p) => p.type === type) || {}).value;
    const y = get('year');
    const m = get('month');
    const day = get('day');
    if (/^\d{4}$/.test(y) && /^\d{2}$/.test(m) && /^\d{2}$/.test(day)) return y + '-' + m + '-' + day;
  } catch { /* no time-zone data: UTC below */ }
  return dayKeyUTC(d);
}

function daySeed(key) {
  return Number(String(key === undefined ? dayKey() : key).replace(/-/g, ''));
}

// The "cross" preset at difficulty level 4, whatever the player's own level.
function dailyCfg() {
  const cfg = presetFor('cross');
  const lv = levelParams(DAILY_LEVEL);
  for (const k of Object.keys(lv)) cfg[k] = lv[k];
  return cfg;
}

function startDaily() {
  callOut('audioInit');
  newGame('daily');
  note(__t('Günün turu: bugün herkes aynı başlangıçla oynar'));
}

// The daily buttons: a paused normal round is quit first.
function dailyButton() {
  if (hasMatch()) endMatch();
  startDaily();
}

function blitzBegin(on) {
  BLITZ = !!on;
  if (blitzTimer) clearInterval(blitzTimer);
  blitzTimer = 0;
  blitzLeft = BLITZ_SECONDS;
  blitzLastT = Date.now();
  if (typeof document !== 'undefined' && document.body) document.body.classList.toggle('blitz', BLITZ);
  if (BLITZ) blitzTimer = setInterval(blitzTick, BLITZ_TICK_MS);
  blitzDraw();
}

// Wall-clock tick: the time since the previous tick counts only in play; the mark moves on
// every tick so that paused, ending and revive time never counts later.
function blitzTick() {
  const now = Date.now();
  const gap = Math.max(0, (now - blitzLastT) / 1000);
  blitzLastT = now;
  if (!BLITZ || matchEnded) {
    if (blitzTimer) clearInterval(blitzTimer);
    blitzTimer = 0;
    return;
  }
  if (state === 'play' && G && !G.over) {
    blitzLeft = Math.max(0, blitzLeft - gap);
    if (blitzLeft <= 0) {
      G.over = true;
      endReason = 'time';
      mHap('ui', 8);
      blitzDraw();
      endCheck();
      return;
    }
  }
  blitzDraw();
}

function blitzDraw() {
  callOut('hudClock', BLITZ ? blitzLeft : null, BLITZ_SECONDS);
}
