// Local storage of a returning player: one active profile, the tutorial and the menu tour seen,
// the language chosen (null leaves it to the browser), and the light interface theme that the
// page's pictures and pixels were measured under.
export function returningPlayer(lang = 'tr', extra = {}) {
  const s = {
    'zuvrap.list': [{ id: 'p1', name: 'Deniz', av: 2, created: 1 }],
    'zuvrap.active': 'p1',
    'zuvra.tutDone': '1',
    'zuvrad.menuTour': '1',
    'zuvra.ui': 'light',
    'zuvrad.glass41': '1',
    ...extra,
  };
  if (lang !== null) s['zuvrad.lang'] = lang;
  return s;
}
