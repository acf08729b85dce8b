// Ad rules and the ad controller. Ads exist only inside the Android host; everywhere else every
// path answers "no ad" at once.

const ADS_DEFAULTS = { interstitialEvery: 3, revive: true, rewardedProtect: false };
const ADS_CFG = Object.assign({}, ADS_DEFAULTS,
  typeof window !== 'undefined' && window.ZUVRA_ADS && typeof window.ZUVRA_ADS === 'object' ? window.ZUVRA_ADS : {});
const AD_TIMEOUT_MS = 120000;

// At most one interstitial every N counted rounds, N never below 3. A missing or non-numeric
// setting reads as 3, not as "every round".
function adEvery() {
  const v = Math.floor(Number(ADS_CFG.interstitialEvery));
  return Number.isFinite(v) ? Math.max(3, v) : 3;
}

function adHost() {
  return typeof window !== 'undefined' && window.ZuvraNative ? window.ZuvraNative : null;
}

const Ads = {
  pending: null,
  usedThisMatch: false,

  status() {
    const off = { mode: 'off' };
    const host = adHost();
    if (!host || typeof host.adsStatus !== 'function') return off;
    try {
      const raw = host.adsStatus();
      const s = typeof raw === 'string' ? JSON.parse(raw) : raw;
      if (!s || typeof s !== 'object' || typeof s.mode !== 'string' || !s.mode) return off;
      return s;
    } catch {
      return off;
    }
  },

  show(type, id, cb) {
    const done = typeof cb === 'function' ? cb : () => {};
    const s = Ads.status();
    if (s.mode === 'off' || !s[type] || Ads.pending) {
      done(false);
      return;
    }
    const req = { type, matchId: String(id || ''), cb: done, timer: 0 };
    Ads.pending = req;
    req.timer = setTimeout(() => Ads.answer({ type, ok: false, matchId: req.matchId }), AD_TIMEOUT_MS);
    const host = adHost();
    try {
      if (type === 'rewarded') host.showRewarded(req.matchId);
      else host.showInterstitial();
    } catch {
      Ads.answer({ type, ok: false, matchId: req.matchId });
    }
  },

  // Taken only for the pending type; a rewarded ad counts only for its own match.
  answer(res) {
    const req = Ads.pending;
    if (!req || !res || res.type !== req.type) return;
    clearTimeout(req.timer);
    Ads.pending = null;
    const ok = res.ok === true && (req.type !== 'rewarded' || String(res.matchId) === req.matchId);
    callOut(req.cb, ok);
  },

  countMatch() {
    const n = parseInt(store.local.get('zuvrad.adMatches') || '0', 10);
    store.local.set('zuvrad.adMatches', String((Number.isFinite(n) && n > 0 ? n : 0) + 1));
  },

  afterMatch(next) {
    const go = typeof next === 'function' ? next : () => {};
    const s = Ads.status();
    const n = parseInt(store.local.get('zuvrad.adMatches') || '0', 10) || 0;
    if (s.mode === 'off' || Ads.usedThisMatch || n < adEvery() || !s.interstitial) {
      go();
      return;
    }
    store.local.set('zuvrad.adMatches', '0');
    Ads.show('interstitial', '', () => go());
  },
};

function adsInstall() {
  if (typeof window === 'undefined') return;
  window.zuvraAdResult = (res) => Ads.answer(res);
}
