// The puzzle panel's code field: "Kodla aç" shows or hides it, "Aç" or Enter opens the code.

function puzCodeOpen() {
  const input = document.getElementById('puzCode');
  const msg = document.getElementById('puzCodeMsg');
  if (!input) return;
  let ok = false;
  try { ok = Puz.openCode(input.value); } catch (e) { ok = false; }
  if (ok) input.value = '';
  if (msg) msg.textContent = ok ? '' : puzBadCodeText();
}

function puzCodeInit() {
  const btn = document.getElementById('puzCodeBtn');
  const box = document.getElementById('puzCodeBox');
  const input = document.getElementById('puzCode');
  const go = document.getElementById('puzCodeGo');
  const msg = document.getElementById('puzCodeMsg');
  if (!btn || !box || !input || !go) return;
  btn.addEventListener('click', () => {
    box.hidden = !box.hidden;
    btn.setAttribute('aria-expanded', box.hidden ? 'false' : 'true');
    if (!box.hidden) input.focus();
    if (typeof navSound === 'function') navSound('ui');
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
