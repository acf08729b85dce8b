// The celebration of a completed set: shown straight over whatever layer is current, one queued
// set at a time; the next follows a moment after the player closes this one.

const SET_DONE_GAP_MS = 250;
let setDoneWired = false;

function setDoneEl(id) {
  return typeof document === 'undefined' ? null : document.getElementById(id);
}

function setDoneShowing() {
  const el = setDoneEl('setDone');
  return !!el && !el.hidden;
}

function setDoneWire() {
  const ok = setDoneEl('sdOk');
  if (!ok || setDoneWired) return;
  setDoneWired = true;
  ok.addEventListener('click', () => {
    const el = setDoneEl('setDone');
    if (el) el.hidden = true;
    setTimeout(setDoneNext, SET_DONE_GAP_MS);
  });
}

// Shows the first queued set unless one is showing now.
function setDoneNext() {
  const el = setDoneEl('setDone');
  if (!el || setDoneShowing() || !SET_DONE_QUEUE.length) return false;
  setDoneWire();
  const { set, result } = SET_DONE_QUEUE.shift();
  const cov = setDoneEl('sdCover');
  if (cov) {
    cov.textContent = '';
    const img = setCover(set, 120);
    if (img) cov.appendChild(img);
  }
  const name = setDoneEl('sdName');
  if (name) name.textContent = __t(set.name);
  const gold = setDoneEl('sdGold');
  const g = result && result.gold > 0 ? result.gold : 0;
  if (gold) gold.textContent = g ? `+${typeof progNum === 'function' ? progNum(g) : g} ${__t('altın')}` : '';
  el.hidden = false;
  try {
    if (typeof sfx !== 'undefined' && sfx && typeof sfx.record === 'function') sfx.record();
  } catch (e) {
    /* silent celebration */
  }
  lookCall('celebrate');
  return true;
}
