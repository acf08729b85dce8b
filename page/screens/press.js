// Feedback on every button press, and the ripple on the main buttons.

// Buttons that play their own sound and vibration.
const OWN_FEEDBACK = new Set(['vibTog', 'pauseBtn', 'resume']);

function pressFeedback(e) {
  const b = e.target && e.target.closest ? e.target.closest('button') : null;
  if (!b || b.disabled || OWN_FEEDBACK.has(b.id)) return;
  navSound('ui');
  navBuzz();
}

function rippleHost(t) {
  if (!t || !t.closest) return null;
  return t.closest('.btn.primary, #dock button, #curwrap, #pause button');
}

function addRipple(e) {
  if (document.body.classList.contains('reduced')) return;
  const el = rippleHost(e.target);
  if (!el) return;
  const r = el.getBoundingClientRect();
  const d = 2 * Math.max(r.width, r.height);
  const s = mkEl('span', 'ripple');
  s.style.width = s.style.height = `${d}px`;
  s.style.left = `${e.clientX - r.left - d / 2}px`;
  s.style.top = `${e.clientY - r.top - d / 2}px`;
  el.appendChild(s);
  setTimeout(() => s.remove(), 620);
}

function pressInit() {
  document.addEventListener('click', pressFeedback, true);
  document.addEventListener('pointerdown', addRipple, true);
}
