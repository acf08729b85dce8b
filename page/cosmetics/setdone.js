// The celebration of a completed set: a layer over whatever is current (its close goes back
// there), one queued set at a time; the next follows a moment after the player closes this one.

const SET_DONE_GAP_MS = 250;
let setDoneWired = false;
// True from a close until the gap has passed: a menu drawn by that close must not skip the gap.
let setDoneWait = false;

function setDoneShowing() {
  return isShown('setDone');
}

// Checks run while a screen is being drawn (the menu's, for one): the overlay waits until that
// drawing has finished, so it is not hidden again by the layer being shown.
function setDoneSoon() {
  if (typeof setTimeout === 'function') setTimeout(setDoneNext, 0);
  else setDoneNext();
}

function setDoneWire() {
  const ok = $('sdOk');
  if (!ok || setDoneWired) return;
  setDoneWired = true;
  ok.addEventListener('click', () => {
    setDoneWait = true;
    if (typeof back === 'function' && typeof curLayer === 'function' && curLayer() === 'setDone') back();
    const el = $('setDone');
    if (el) el.hidden = true;
    setTimeout(() => {
      setDoneWait = false;
      setDoneNext();
    }, SET_DONE_GAP_MS);
  });
}

// Shows the first queued set unless one is showing now.
function setDoneNext() {
  const el = $('setDone');
  if (!el || setDoneWait || setDoneShowing() || !SET_DONE_QUEUE.length) return false;
  setDoneWire();
  const { set, result } = SET_DONE_QUEUE.shift();
  const cov = $('sdCover');
  if (cov) {
    cov.textContent = '';
    const img = setCover(set, 120);
    if (img) cov.appendChild(img);
  }
  const name = $('sdName');
  if (name) name.textContent = __t(set.name);
  const gold = $('sdGold');
  const g = result && result.gold > 0 ? result.gold : 0;
  if (gold) gold.textContent = g ? `+${i18nInt(g)} ${__t('altın')}` : '';
  if (typeof go === 'function') go('setDone');
  else el.hidden = false;
  try {
    if (typeof sfx !== 'undefined' && sfx && typeof sfx.record === 'function') sfx.record();
  } catch (e) {
    // silent celebration
    console.error('setDoneNext failed:', e);
  }
  callOut('celebrate');
  return true;
}
