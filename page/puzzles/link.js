// A puzzle link (?puz=CODE): read once at start-up and taken off the address at once, so a reload
// or a shared address does not open it again; opened when the player first stands on the menu.

const PUZ_LINK_POLL_MS = 500;
const PUZ_LINK_POLLS = 120;

function puzQueryName(part) {
  const eq = part.indexOf('=');
  const name = (eq < 0 ? part : part.slice(0, eq)).replace(/\+/g, ' ');
  try {
    return decodeURIComponent(name);
  } catch (e) {
    return name;
  }
}

// The "puz" value of the address (null when there is none); every "puz" parameter is removed
// from the address, the other parameters and the fragment stay as they were.
function puzLinkTake() {
  let search;
  try {
    search = String(HOST_LOC.search || '');
  } catch (e) {
    return null;
  }
  if (search.length < 2) return null;
  const parts = search.slice(1).split('&');
  const keep = parts.filter((part) => puzQueryName(part) !== 'puz');
  if (keep.length === parts.length) return null;
  let code = '';
  try {
    code = new URLSearchParams(search).get('puz') || '';
  } catch (e) { /* an unreadable value counts as an invalid code */ }
  try {
    const rest = keep.filter((part) => part !== '');
    HOST_HIST.replaceState(HOST_HIST.state, '', HOST_LOC.pathname + (rest.length ? '?' + rest.join('&') : '') + HOST_LOC.hash);
  } catch (e) { /* the address keeps the link; it is still opened only once */ }
  return code;
}

// A profile is active, the menu is the current screen, the splash is gone and no tour runs.
function puzLinkReady() {
  if (typeof Profiles !== 'undefined' && Profiles && typeof Profiles.active === 'function' && !Profiles.active()) return false;
  if (typeof curLayer !== 'function' || curLayer() !== 'intro') return false;
  if ($('splash')) return false;
  return !(typeof tourRunning === 'function' && tourRunning());
}

function puzLinkInit() {
  const code = puzLinkTake();
  if (code === null) return;
  let polls = 0;
  const timer = setInterval(() => {
    polls += 1;
    let ready = false;
    try { ready = puzLinkReady(); } catch (e) { ready = false; }
    if (ready) {
      clearInterval(timer);
      let ok = false;
      try { ok = Puz.openCode(code); } catch (e) { ok = false; }
      if (!ok) note(puzBadCodeText());
    } else if (polls >= PUZ_LINK_POLLS) {
      clearInterval(timer); // not reachable for a minute: the link is dropped quietly
    }
  }, PUZ_LINK_POLL_MS);
}

onBoot(10, puzLinkInit);
