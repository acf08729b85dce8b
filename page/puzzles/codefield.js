// The puzzle panel's code field: "Kodla aç" shows or hides it, "Aç" or Enter opens the code.

function puzCodeOpen() {
  const input = $('puzCode');
  const msg = $('puzCodeMsg');
  if (!input) return;
  let ok = false;
  try { ok = Puz.openCode(input.value); } catch (e) { ok = false; }
  if (ok) input.value = '';
  if (msg) msg.textContent = ok ? '' : puzBadCodeText();
}

function puzCodeInit() {
  const btn = $('puzCodeBtn');
  const box = $('puzCodeBox');
  const input = $('puzCode');
  const go = $('puzCodeGo');
  const msg = $('puzCodeMsg');
  if (!btn || !box || !input || !go) return;
  btn.addEventListener('click', () => {
    box.hidden = !box.hidden;
    btn.setAttribute('aria-expanded', box.hidden ? 'false' : 'true');
    if (!box.hidden) input.focus();
    navSound('ui');
  });
  go.addEventListener('click', puzCodeOpen);
  input.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.isComposing) return;
    e.preventDefault();
    puzCodeOpen();
  });
  // A new attempt starts without the old complaint.
  input.addEventListener('input', () => { if (msg) msg.textContent = ''; });
}

onBoot(10, puzCodeInit);
