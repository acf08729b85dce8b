// Economy costs, with the trophy script and the economy's DOM-free files run in this process's
// own realm, as a browser runs them.
import vm from 'node:vm';
import { pageScripts, sourceFile } from '../../test/lib/page-vm.mjs';

const map = new Map();
globalThis.localStorage = { getItem: (k) => (map.has(k) ? map.get(k) : null), setItem: (k, v) => map.set(k, String(v)), removeItem: (k) => map.delete(k) };
globalThis.__t = (s, a) => (a ? String(s).replace(/\{(\d+)\}/g, (m, k) => (a[k] === undefined ? m : String(a[k]))) : s);
globalThis.window = globalThis;
const files = ['page/host/hooks.js', 'page/progress/econ.js', 'page/progress/wallet.js',
  'page/progress/economy.js', 'page/progress/admin.js', 'page/progress/reward-text.js'];
vm.runInThisContext([sourceFile('page/store/store.js'), pageScripts().trophies, ...files.map(sourceFile)].join('\n;\n'), { filename: 'progress' });
const run = (code) => vm.runInThisContext(code);

const rars = ['common', 'rare', 'epic', 'legend'];
const entries = [];
for (let s = 0; s < 300; s++) {
  for (const k of ['pal', 'bg', 'ring', 'pop', 'burst', 'aura', 'sfx', 'menu']) {
    entries.push({ id: k === 'pal' ? `pal:t_set${s}` : `${k}_set${s}`, rar: rars[s % 4], keep: k === 'pal', pool: s !== 299 });
  }
}
const time = (fn) => { const t0 = performance.now(); fn(); return performance.now() - t0; };

run('Wallet.load(); Economy.booting = false;');
globalThis.__entries = entries;
const one = time(() => run('Economy.register(__entries)'));
run('econRegs.length = 0; econBuildPools();');
const each = time(() => run('for (const e of __entries.slice(0, 600)) Economy.register(e)'));
run('econRegs.length = 0;');
run('Economy.register(__entries)');
console.log(`pools: ${run('BOX_POOL.length')} items; one registration call of 2,400 parts ${one.toFixed(1)} ms;`
  + ` one call per part ${(each / 600).toFixed(3)} ms per call (2,400 calls ≈ ${((each / 600) * 2400 / 1000).toFixed(1)} s)`);

const N = 20000;
const rolls = time(() => run(`for (let i = 0; i < ${N}; i++) Economy.roll(i % 2 ? 'legend' : 'gold')`));
console.log(`box rolls: ${Math.round(N / (rolls / 1000)).toLocaleString('en-US')} per second over full pools`);

run("tro = trophyValidate({ v: 1, total: 1e300 });");
const walk = time(() => run('Economy.syncRoad()'));
const next = time(() => run('for (let i = 0; i < 10000; i++) nextReward(1e300 - i * 1e290)'));
console.log(`road: paying 500 rewards at once ${walk.toFixed(0)} ms; nextReward of a huge total ${(next / 10).toFixed(2)} µs`);
