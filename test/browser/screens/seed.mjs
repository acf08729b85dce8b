// Storage of a returning player: one active profile, tutorial and tours seen.
export function seed(lang = 'tr', extra = {}) {
  const s = {
    'zuvrap.list': [{ id: 'p1', name: 'Deniz', av: 2, created: 1 }],
    'zuvrap.active': 'p1',
    'zuvra.tutDone': '1',
    'zuvrad.menuTour': '1',
    ...extra,
  };
  if (lang !== null) s['zuvrad.lang'] = lang;
  return s;
}

export const TEST = { noTour: true };

// Runs the page's clock on by ms (timers due meanwhile fire).
export async function tick(t, ms) {
  await t.page.clock.runFor(ms);
}
