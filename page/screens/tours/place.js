// Where a tour step's highlight and card go, from the target's box, the window height and the
// card's height. The highlight frames the whole target with its margin; the card goes below it,
// else above it. Only a target too tall to leave the card room on either side is cut, at the
// height that keeps the card in the window.
const TOUR_PAD = 6;
const TOUR_EDGE = 4;
const TOUR_GAP = 18;
const TOUR_MIN = 30;

function tourPlace(r, vh, cardH) {
  let top = Math.max(TOUR_EDGE, r.top - TOUR_PAD);
  let bottom = Math.min(vh - TOUR_EDGE, r.bottom + TOUR_PAD);
  if (bottom - top < TOUR_MIN) bottom = top + TOUR_MIN;
  let cardY;
  if (bottom + TOUR_GAP + cardH <= vh - 8) {
    cardY = bottom + TOUR_GAP;
  } else if (top - TOUR_GAP - cardH >= 8) {
    cardY = top - TOUR_GAP - cardH;
  } else {
    bottom = Math.max(top + TOUR_MIN, Math.min(bottom, vh - cardH - 30));
    cardY = Math.max(8, Math.min(bottom + TOUR_GAP, vh - 8 - cardH));
  }
  return { left: r.left - TOUR_PAD, top, width: r.width + 2 * TOUR_PAD, height: bottom - top, cardY };
}
