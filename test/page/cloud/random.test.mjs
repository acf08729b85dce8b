// The cloud copy under a seeded storm, against the loopback back-end: a device with two tabs on one
// storage (storage events and locks between them, as a browser gives them), a second device whose
// clock runs ahead, and a third that writes the cloud copy straight in (stamps a day ahead, slow,
// or no stamp at all). Steps: changes, rounds saved and finished, reloads, tabs closed and opened
// again, sign-out and sign-in, answers slow, lost after the work was done, or refused, storage
// filled and freed. After every step:
//   - no change any device made is lost: it is in the cloud copy, in a copy kept on a device, in a
//     guest's progress set aside, or still in a device's progress;
//   - the cloud copy never goes back to a copy that another one it held holds whole, and more;
//   - a notice of changes kept names changes the copy it replaced lacks;
//   - uploads stay bounded: no more than a few a step, and none at all once nothing changes;
//   - a page does not start again over and over.
// At the end, with the network and room back and every tab open and signed in, every change is
// in the cloud copy or in a copy the player can bring back.
//
// A failing seed prints the steps that reproduce it. `make test` runs the seeds below; more:
//   CLOUD_RANDOM_SEEDS=40 CLOUD_RANDOM_STEPS=600 node --test test/page/cloud/random.test.mjs
// (SEEDS: a count, from 1, or a list such as 7,19,23; CLOUD_RANDOM_SEED=19 runs that one seed;
// CLOUD_RANDOM_TRACE=1 prints every seed's steps).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startFakeCloud } from '../../lib/cloud.mjs';
import { makeStorage } from '../../lib/page-vm.mjs';
import { fakeClock } from './client-kit.mjs';
import { makeLocks, tabClient } from './device-kit.mjs';

const SEEDS = (() => {
  if (process.env.CLOUD_RANDOM_SEED) return [Number(process.env.CLOUD_RANDOM_SEED)];
  const v = process.env.CLOUD_RANDOM_SEEDS;
  if (!v) return [1, 2, 3, 4];
  if (/^\d+$/.test(v)) return Array.from({ length: Number(v) }, (_, i) => i + 1);
  return v.split(',').map(Number).filter((n) => Number.isInteger(n));
})();
const STEPS = Number(process.env.CLOUD_RANDOM_STEPS) || 250;

const DAY = 86400000;
const SLICE_MS = 400;
const KEPT_CLOUD = 'Başka bir cihazdaki ilerlemen yüklendi ve bu cihazdaki gönderilmemiş değişikliklerinin yerine geçti.';
const KEPT_ACCOUNT = 'Başka bir hesapla giriş yapıldı. Önceki hesabın gönderilmemiş değişiklikleri bu cihazda saklanıyor.';

let cloud;
before(async () => { cloud = await startFakeCloud(); });
after(() => cloud.close());

// A small seeded generator (mulberry32).
function rng(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6D2B79F5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int: (n) => Math.floor(next() * n),
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (p) => next() < p,
  };
}

const facts = (data) => new Set(Object.keys(data || {}).filter((k) => k.startsWith('zuvra.f') && data[k] === '1'));
const progressOf = (dump) => Object.fromEntries(Object.entries(dump).filter(([k]) => k.startsWith('zuvra.') && !k.startsWith('zuvra.__')));
const keptOf = (dump) => {
  let r = null;
  try {
    r = JSON.parse(dump['zuvra.__kept']);
  } catch (e) {
    return [];
  }
  if (!r || typeof r !== 'object') return [];
  return [r, ...(Array.isArray(r.older) ? r.older : [])].filter((x) => x && x.data && typeof x.data === 'object');
};
const guestOf = (dump) => {
  try {
    const g = JSON.parse(dump['zuvra.__guest']);
    return g && typeof g === 'object' ? g : {};
  } catch (e) {
    return {};
  }
};
const roundOf = (data) => {
  try {
    const m = JSON.parse(data['zuvra.match'] || '');
    return m && m.moves >= 1 ? `${m.id}:${m.moves}` : '';
  } catch (e) {
    return '';
  }
};
const within = (a, b) => [...a].every((x) => b.has(x));

async function storm(seed) {
  const r = rng(seed);
  const steps = [];
  const say = (s) => steps.push(s);
  cloud.reset();
  cloud.seed([{ username: 'deniz', password: 'secret1', name: 'Deniz', snapshot: { 'zuvra.fx0': '1', 'zuvra.__at': String(Date.now()) } }]);
  const player = cloud.account('deniz').player;

  // Every copy the cloud held, in order: a save, or the third device's write.
  const held = [];
  let snap = player.snapshot;
  Object.defineProperty(player, 'snapshot', {
    get: () => snap,
    set: (v) => {
      snap = v;
      held.push(facts(v));
    },
    configurable: true,
  });
  held.push(facts(snap));

  const made = new Map(); // fact -> what made it
  let factN = 0;
  const problems = [];
  const fail = (text) => problems.push(text);

  // ---- devices and tabs ----
  const devices = [];
  const device = (name, ahead) => {
    const dev = { name, storage: makeStorage({ 'zuvra.audio': '{"master":0.5}', 'zuvrad.lang': 'tr', 'zuvra.__sess': JSON.stringify(cloud.session('deniz').record) }),
      clock: fakeClock(Date.now() + ahead), locks: makeLocks(), tabs: [] };
    devices.push(dev);
    return dev;
  };
  const all = () => devices.flatMap((d) => d.tabs);
  const live = () => all().filter((t) => t.c && !t.c.dead);

  // A notice of kept changes names changes the copy it replaced lacks (checked as it is shown).
  const heard = (dev, tab, text) => {
    tab.notes.push(text);
    if (text !== KEPT_CLOUD && text !== KEPT_ACCOUNT) return;
    const dump = dev.storage.dump();
    const k = keptOf(dump)[0];
    const here = progressOf(dump);
    if (!k) fail(`${tab.name}: "${text}" with no copy kept`);
    else if (within(facts(k.data), facts(here)) && roundOf(k.data) === roundOf(here)) fail(`${tab.name}: "${text}" but the copy kept holds nothing the progress lacks`);
  };

  const open = (dev, tab) => {
    tab.notes = [];
    tab.seen = 0;
    tabClient(cloud, dev, tab, { acctNotice: (text) => heard(dev, tab, text) });
  };
  const tab = (dev, name) => {
    const t = { name, dev, session: makeStorage(), c: null, closed: false };
    dev.tabs.push(t);
    open(dev, t);
    return t;
  };
  // The page goes: its way out runs, then nothing of it runs again; its last requests go on.
  const gone = (t) => {
    if (!t.c || t.c.dead) return;
    for (const fn of t.listeners.pagehide || []) {
      try {
        fn({});
      } catch (e) { /* the page's own */ }
    }
    t.c.kill();
    t.dev.locks.drop(t);
  };

  const d1 = device('D1', 0);
  const d2 = device('D2', 20 * 60000);
  const a = tab(d1, 'A');
  const b = tab(d1, 'B');
  const c = tab(d2, 'C');

  // ---- time ----
  const netQuiet = async (ms = 2000) => {
    const end = Date.now() + ms;
    for (let calm = 0; calm < 3;) {
      await new Promise((ok) => setImmediate(ok));
      if (all().some((t) => t.c && t.c.inflight() > 0)) {
        calm = 0;
        if (Date.now() > end) return;
        await new Promise((ok) => setTimeout(ok, 2));
      } else calm++;
    }
  };
  let chain = 0;
  // Pages that asked to start again do; a page that keeps asking is a fault.
  const restarts = async () => {
    for (const t of all()) {
      if (!t.c || t.c.dead || t.c.reloads.length <= t.seen) continue;
      chain++;
      const why = t.session.getItem('zuvra.follow');
      say(`  ${t.name} starts again${why ? ` (another tab: ${JSON.parse(why).why})` : ''}`);
      gone(t);
      await netQuiet();
      open(t.dev, t);
    }
  };
  const advance = async (ms) => {
    for (let done = 0; done < ms; done += SLICE_MS) {
      const step = Math.min(SLICE_MS, ms - done);
      for (const dev of devices) {
        await dev.clock.advance(step, () => netQuiet());
        await netQuiet();
        await restarts();
      }
      // The back-end's clock goes along with the first device's (sessions stay as long there).
      cloud.clock.skew = d1.clock.now() - Date.now();
    }
    await netQuiet();
    await restarts();
  };

  // ---- checks ----
  let heldSeen = 0;
  const check = (when, strict = false) => {
    const places = [facts(snap)];
    for (const dev of devices) {
      const dump = dev.storage.dump();
      for (const k of keptOf(dump)) places.push(facts(k.data));
      places.push(facts(guestOf(dump)));
      if (!strict) places.push(facts(progressOf(dump)));
    }
    for (const [f, by] of made) if (!places.some((p) => p.has(f))) fail(`${when}: ${f} (made by ${by}) is nowhere${strict ? ' the player can reach' : ''}`);
    for (let i = heldSeen; i < held.length; i++) {
      for (let j = 0; j < i; j++) {
        if (held[i].size < held[j].size && within(held[i], held[j])) {
          fail(`${when}: the cloud copy went back to ${[...held[i]].join(' ')}, held whole in an earlier copy`);
          break;
        }
      }
    }
    heldSeen = held.length;
  };

  // ---- what a step does ----
  const saves = () => cloud.requests('zuvra_save').length;
  const signed = (t) => !!(t.c && !t.c.dead && t.c.api.signed);
  const change = (t) => {
    const key = `zuvra.f${++factN}${t.name}`;
    if (t.c.page.run(`store.set(${JSON.stringify(key)}, '1')`) === true) made.set(key, t.name);
    say(`${t.name} changes ${key}`);
  };
  const roundText = (id, moves, activeS) => JSON.stringify({ id, score: moves * 10, activeS, moves, st: { v: 1, mode: 'normal', g: {} } });
  const round = (t) => {
    const now = t.c.page.run("store.get('zuvra.match')") || '';
    let m = null;
    try {
      m = JSON.parse(now);
    } catch (e) { /* none */ }
    const kind = !m ? 'new' : r.pick(['again', 'move', 'end']);
    if (kind === 'new') t.c.page.run(`store.set('zuvra.match', ${JSON.stringify(roundText(`r${++factN}`, 1, 2))})`);
    // Saved again with more time played: the page's own write, no change.
    if (kind === 'again') t.c.page.run(`store.set('zuvra.match', ${JSON.stringify(roundText(m.id, m.moves, m.activeS + 3))})`);
    if (kind === 'move') t.c.page.run(`store.set('zuvra.match', ${JSON.stringify(roundText(m.id, m.moves + 1, m.activeS + 1))})`);
    if (kind === 'end') {
      t.c.page.run("store.set('zuvra.match', '')");
      if (signed(t)) t.c.api.submitMatch({ id: m.id, score: m.score, moves: m.moves, seconds: 30 }).catch(() => {});
    }
    say(`${t.name} round ${kind}`);
  };
  let xN = 0;
  // It sends when no page has just read or written the cloud copy: a save has no condition on
  // what it replaces, so two within that moment are the last one's (see README).
  const thirdDevice = async () => {
    await advance(2100);
    const key = `zuvra.fx${++xN}`;
    const at = r.pick([
      () => String(d1.clock.now()),
      () => String(d1.clock.now() + DAY),
      () => String(d1.clock.now() - 3600000),
      () => '9'.repeat(400),
      () => 'soon',
    ])();
    player.snapshot = { ...snap, [key]: '1', 'zuvra.__at': at };
    made.set(key, 'the third device');
    say(`the third device sends ${key} stamped ${at.length > 20 ? `${at.slice(0, 6)}… (${at.length} digits)` : at}`);
  };
  const FAULTS = [
    { drop: true }, { after: true, drop: true }, { status: 503, message: 'busy' }, { delay: 200 }, { after: true, delay: 150 },
  ];
  const fault = () => {
    const target = r.pick(['zuvra_save', 'zuvra_save', 'zuvra_link', '*', 'auth:refresh_token']);
    const f = { target, times: 1 + r.int(3), ...r.pick(FAULTS) };
    cloud.fault(f);
    say(`fault ${JSON.stringify(f)}`);
  };
  let pending = [];
  let state = [];
  const act = async () => {
    const tabs = all();
    const t = r.pick(tabs);
    const dev = t.dev;
    const x = r.next();
    if (t.closed || !t.c || t.c.dead) {
      if (x < 0.5) {
        t.closed = false;
        open(dev, t);
        say(`${t.name} opens again`);
      } else say('time passes');
      return;
    }
    if (x < 0.34) change(t);
    else if (x < 0.44) round(t);
    else if (x < 0.52) await thirdDevice();
    else if (x < 0.6) fault();
    else if (x < 0.66) {
      say(`${t.name} reloads`);
      gone(t);
      await netQuiet();
      open(dev, t);
    } else if (x < 0.69) {
      say(`${t.name} closes`);
      gone(t);
      t.closed = true;
    } else if (x < 0.72) {
      if (signed(t)) {
        say(`${t.name} signs out`);
        pending.push(t.c.api.signOut().catch(() => {}));
      } else say(`${t.name} is signed out already`);
    } else if (x < 0.78) {
      if (!signed(t) && !t.c.api.busy) {
        say(`${t.name} signs in`);
        pending.push(t.c.api.login('deniz', 'secret1').catch(() => {}));
      } else say(`${t.name} is signed in already`);
    } else if (x < 0.82) {
      const room = r.int(400);
      dev.storage.quota = dev.storage.used() + room;
      say(`${dev.name} storage full (${room} left)`);
    } else if (x < 0.87) {
      dev.storage.quota = null;
      say(`${dev.name} storage freed`);
    } else if (x < 0.89 && dev === d2 && d2.clock.now() - d1.clock.now() < 30 * 60000) {
      say(`${dev.name}'s clock jumps 20 minutes ahead`);
      await dev.clock.advance(20 * 60000, () => netQuiet());
      await netQuiet();
      await restarts();
    } else say('time passes');
  };

  // Time passes until what was asked (a sign-in, a sign-out) has its answer, or ms have.
  const answered = async (promises, ms) => {
    let done = false;
    Promise.all(promises).then(() => { done = true; });
    for (let t = 0; t < ms && !done; t += SLICE_MS) {
      await advance(SLICE_MS);
      await new Promise((ok) => setImmediate(ok));
    }
  };

  // Nothing changes: uploads end.
  const calm = async (when) => {
    cloud.clearFaults();
    await advance(45000);
    const n = saves();
    await advance(45000);
    if (saves() !== n) fail(`${when}: ${saves() - n} uploads while nothing changed`);
  };

  try {
    await advance(3000);
    if (process.env.DBG) console.log(all().map((t) => [t.name, t.c.api.signed, t.c.reloads.length, t.c.sent.map((x) => x.url.slice(-30))]), cloud.requests().map((e) => `${e.path} ${e.status}`));
    check('start');
    for (let i = 1; i <= STEPS && !problems.length; i++) {
      say(`step ${i}:`);
      const before = saves();
      chain = 0;
      await act();
      await advance(r.pick([0, 400, 1200, 1600, 3000, 6000, 12000]));
      if (pending.length) {
        await answered(pending, 25000);
        pending = [];
      }
      const ups = saves() - before;
      if (ups > 8) fail(`step ${i}: ${ups} uploads`);
      if (chain > 4) fail(`step ${i}: pages started again ${chain} times`);
      check(`step ${i}`);
      if (i % 40 === 0 && !problems.length) {
        say(`step ${i}: all quiet`);
        await calm(`step ${i}`);
        check(`step ${i}, quiet`);
      }
    }
    // The end: network and room back, every tab open and signed in.
    if (!problems.length) {
      say('the end: every fault gone, room on every device, every tab open');
      cloud.clearFaults();
      for (const dev of devices) dev.storage.quota = null;
      for (const t of all()) {
        if (t.c && !t.c.dead) gone(t);
        await netQuiet();
        t.closed = false;
        open(t.dev, t);
      }
      await advance(5000);
      for (const t of all()) {
        if (!signed(t) && t.c && !t.c.dead && !t.c.api.busy) {
          say(`${t.name} signs in`);
          await answered([t.c.api.login('deniz', 'secret1').catch(() => {})], 25000);
          await advance(3000);
        }
      }
      await calm('the end');
      check('the end', true);
    }
  } finally {
    if (process.env.DBG) {
      for (const t of all()) {
        if (t.c && !t.c.dead && !t.c.br.decided()) {
          try {
            await t.c.br.link();
            console.log(t.name, 'linked', t.c.br.decided());
          } catch (e) {
            console.log(t.name, 'link failed', e);
          }
        }
      }
    }
    // Where things stand, for a failing seed.
    state = [`cloud: ${[...facts(snap)].join(' ')} (stamp ${String(snap['zuvra.__at']).slice(0, 16)})`];
    for (const dev of devices) {
      const dump = dev.storage.dump();
      state.push(`${dev.name}: bound ${dump['zuvra.__uid'] ? 'yes' : 'no'}, progress ${[...facts(progressOf(dump))].join(' ')}; base ${dump['zuvra.__base'] || '-'}`);
      for (const k of keptOf(dump)) state.push(`  kept (${k.why}): ${[...facts(k.data)].join(' ')}`);
      for (const t of dev.tabs) {
        if (t.c && !t.c.dead) state.push(`  tab ${t.name}: signed ${t.c.api.signed}, decided ${t.c.br.decided()}, says "${t.c.api.msg}", link ${!!t.c.br.st.linkRun}, uploading ${t.c.br.uploading()}, leaving ${t.c.br.st.leaving}, asked ${t.c.sent.slice(-6).map((x) => x.url.replace(/^.*\//, "")).join(" ")}`);
      }
    }
    for (const t of all()) if (t.c && !t.c.dead) t.c.kill();
  }
  return { problems, steps, state, made: made.size, saves: saves(), held: held.length };
}

test('the cloud copy under a seeded storm of two devices, three tabs, a third device, faults and full storage', async (t) => {
  for (const seed of SEEDS) {
    await t.test(`seed ${seed}`, async () => {
      const out = await storm(seed);
      if (process.env.CLOUD_RANDOM_TRACE) console.log(`seed ${seed}: ${out.made} changes, ${out.saves} uploads, ${out.held} copies held\n${out.steps.join('\n')}`);
      if (out.problems.length) {
        assert.fail(`seed ${seed}: ${out.problems.join('\n')}\nsteps:\n${out.steps.join('\n')}\nat the end:\n${out.state.join('\n')}`);
      }
      assert.ok(out.made > 10, 'the storm made changes');
    });
  }
});
