// An outside checker of what assistive technology is told: axe-core run in the page as it stands.
//
//   const faults = await axeFaults(page);          // [] when nothing critical or serious is found
//   await axeFaults(page, { rules: ['color-contrast'] })   // those rules alone (much quicker)
//
// One line per fault: "rule (impact): target · what is wrong". Only what is rendered is checked
// (hidden layers are not). The checker's source is put into the tab once and stays until the tab
// loads another document. It keeps time on the browser's own timers: a tab on Playwright's fake
// clock, paused, would never let it finish, and moving that clock would move the game.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from './paths.mjs';

const SOURCE = readFileSync(join(ROOT, 'node_modules/axe-core/axe.min.js'), 'utf8');
const GRAVE = ['critical', 'serious'];
// Without noHtml axe copies the markup of every node it reports on, passes included: for the
// document's root that is the whole page with its embedded fonts, 2 MB, on every run (about a
// third of a run's script time on the menu). The reports name nodes by selector, which stays.
const REAL_TIMERS = `(function (setTimeout, clearTimeout, setInterval, clearInterval) {\n${SOURCE}\n}).apply(window, (function (b) {
  return [b.setTimeout, b.clearTimeout, b.setInterval, b.clearInterval].map(function (f) { return f.bind(window); });
})(window.__pwClock ? window.__pwClock.builtins : window));
window.axe.configure({ noHtml: true });`;

export async function axeFaults(page, { include = 'html', rules = null } = {}) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(REAL_TIMERS);
  const violations = await page.evaluate(async ([sel, only]) => {
    const opts = { resultTypes: ['violations'] };
    if (only) opts.runOnly = { type: 'rule', values: only };
    const res = await window.axe.run({ include: [sel] }, opts);
    return res.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      nodes: v.nodes.map((n) => ({ target: n.target.join(' '), summary: (n.failureSummary || '').replace(/\s+/g, ' ').trim() })),
    }));
  }, [include, rules]);
  return violations.filter((v) => GRAVE.includes(v.impact))
    .flatMap((v) => v.nodes.map((n) => `${v.id} (${v.impact}): ${n.target} · ${n.summary.slice(0, 220)}`));
}
