import { returningPlayer } from '../../lib/seed.mjs';

// Storage of a returning player: one active profile, tutorial and tours seen.
export const seed = returningPlayer;

export const TEST = { noTour: true };

// Runs the page's clock on by ms (timers due meanwhile fire).
export async function tick(t, ms) {
  await t.page.clock.runFor(ms);
}
