// Start-up of the login calendar, the win streak and the daily missions, in that order, at step 9
// after the wallet has loaded (so the grants they make see it).

function habitsStart() {
  callOut(() => Login.load());
  callOut(() => WinStreak.load());
  callOut(() => Daily.load());
  try {
    if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.on === 'function') Bridge.on(() => Login.serverSync());
  } catch (e) { console.error('habitsStart failed:', e); /* the next visit reports instead */ }
  if (typeof document !== 'undefined' && document && typeof document.addEventListener === 'function') {
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') callOut(() => Login.touch());
    });
  }
}

if (typeof onBoot === 'function') onBoot(9, habitsStart);
