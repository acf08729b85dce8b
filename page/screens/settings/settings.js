// The settings screen: switches, choices, sliders, section jumps and the rows that open other screens.
const LOOK_KINDS = ['bg', 'pal', 'ring', 'pop', 'burst', 'aura', 'sfx'];

function audioPrefs() {
  try {
    if (ZuvraAudio && ZuvraAudio.prefs) return ZuvraAudio.prefs;
  } catch (e) { /* no audio engine */ }
  return null;
}

function audioSet(name, value) {
  try {
    if (ZuvraAudio && typeof ZuvraAudio.setPref === 'function') ZuvraAudio.setPref(name, value);
  } catch (e) { console.error('audioSet failed:', e); /* no audio engine */ }
}

function onlineOn() {
  try {
    if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.enabled === 'boolean') return Bridge.enabled;
    const c = window.ZUVRA_CLOUD;
    return !!(c && c.url && c.key);
  } catch (e) { return false; }
}

function ddaMax() {
  return DDA_MAX;
}

function ddaProfile() {
  return dda ? dda : null;
}

function syncToggles() {
  const p = audioPrefs();
  const musicOn = !p || p.musicOn !== false;
  const sfxOn = !p || p.sfxOn !== false;
  document.querySelectorAll('[data-toggle]').forEach((b) => {
    const k = b.dataset.toggle;
    if (k === 'music') uiKit.pressed(b, musicOn);
    else if (k === 'sfx') uiKit.pressed(b, sfxOn);
    else if (k === 'vib') uiKit.pressed(b, vibOn);
    else if (k === 'motion') uiKit.pressed(b, motionReduced);
  });
  const vm = $('volMusicRow');
  if (vm) vm.classList.toggle('off', !musicOn);
  const vs = $('volSfxRow');
  if (vs) vs.classList.toggle('off', !sfxOn);
}

// The pause card shows the switches as they stand.
subscribe('layer', (id) => { if (id === 'pause') syncToggles(); });
// The ball designer closed: the settings, when they show, list the balls as they are now.
subscribe('looks', () => { if (isShown('settingsPanel')) paintSetCur(); });

// Marks the chosen button of each segmented choice.
function settingsMarks() {
  const f = prefFont();
  const p = audioPrefs();
  const mark = (sel, attr, val) => {
    document.querySelectorAll(sel).forEach((b) => b.classList.toggle('on', b.getAttribute(attr) === String(val)));
  };
  mark('#fontSeg [data-f]', 'data-f', f.f);
  mark('#sizeSeg [data-z]', 'data-z', f.z);
  mark('#fpsSeg [data-fps]', 'data-fps', fpsCap);
  mark('#langSeg [data-lang]', 'data-lang', uiKit.lang());
  mark('#styleSeg [data-style]', 'data-style', p && p.style ? p.style : 'piano');
}

function ddaLine(afterChange) {
  const d = ddaProfile();
  const sub = $('ddaSub');
  const tog = $('ddaTog');
  const on = !d || d.enabled !== false;
  uiKit.pressed(tog, on);
  if (!sub) return;
  const lvl = d && Number.isFinite(d.level) ? d.level : 5;
  if (afterChange) {
    sub.textContent = on
      ? uiKit.t('Açık. Seviye {0} / {1}, yeni turdan itibaren geçerli.', [lvl, ddaMax()])
      : uiKit.t('Kapalı: yeni turdan itibaren sabit zorluk.');
  } else {
    sub.textContent = on
      ? uiKit.t('Seviye {0} / {1}. Turlar arasında oyununa göre ayarlanır.', [lvl, ddaMax()])
      : uiKit.t('Kapalı: sabit zorluk.');
  }
}

function logsShared() {
  try {
    if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.logsOn === 'function') return !!Bridge.logsOn();
  } catch (e) { console.error('logsShared failed:', e); /* fall back to the flag */ }
  return store.local.get('zuvralog.off') !== '1';
}

function setLogShare(on) {
  try {
    if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.setLogs === 'function') { Bridge.setLogs(on); return; }
  } catch (e) { console.error('setLogShare failed:', e); /* fall back to the flag */ }
  if (on) store.local.remove('zuvralog.off');
  else { store.local.set('zuvralog.off', '1'); store.local.remove('zuvralog.q'); }
}

// Names of the equipped looks, the ball colours and the rows other screens paint.
function paintSetCur() {
  const dflt = uiKit.t('Varsayılan');
  const nameOf = (id) => {
    try {
      if (typeof rewardName === 'function') return rewardName(id);
      if (typeof partName === 'function') return uiKit.t(partName(id));
    } catch (e) { console.error('nameOf failed:', e); /* fall through */ }
    return String(id);
  };
  LOOK_KINDS.forEach((k) => {
    const e = document.querySelector(`#settingsPanel [data-cur="${k}"]`);
    if (!e) return;
    let txt = dflt;
    try {
      if (k === 'pal') {
        if (typeof palName === 'function') txt = uiKit.t(palName());
      } else {
        const id = eq(k);
        if (id) txt = nameOf(id);
      }
    } catch (e) { txt = dflt; }
    e.textContent = txt;
  });
  // Ball colours: the source's colours, else the colours in play.
  const sw = $('ballSw');
  const src = $('ballSrc');
  let s = null;
  try { if (typeof ballSource === 'function') s = ballSource(); } catch (e) { s = null; }
  let cols = s && Array.isArray(s.colors) ? s.colors : null;
  try { if (!cols && typeof COLORS !== 'undefined' && Array.isArray(COLORS)) cols = COLORS; } catch (e) { cols = null; }
  try { if (!cols && typeof BD_DEFAULT_COLORS !== 'undefined') cols = BD_DEFAULT_COLORS; } catch (e) { cols = null; }
  if (sw) {
    sw.textContent = '';
    (cols || []).slice(0, 6).forEach((c) => {
      const i = mkEl('i', 'orb');
      i.style.setProperty('--c', String(c));
      sw.appendChild(i);
    });
  }
  if (src) src.textContent = s ? (s.custom ? String(s.label) : uiKit.t(String(s.label))) : uiKit.t('Küre görünümünün renkleri');
  let marks = true;
  try { if (typeof BALLS !== 'undefined' && BALLS) marks = BALLS.marks !== 'off'; } catch (e) { marks = true; }
  uiKit.pressed($('marksTog'), marks);
  callOut('paintUICur');
  callOut('updRenderSettings');
}

// Ad diagnostics and the privacy row, from the Android host's ad status.
function adRows() {
  let st = null;
  try {
    const n = window.ZuvraNative;
    if (n && typeof n.adsStatus === 'function') st = JSON.parse(n.adsStatus());
  } catch (e) { st = null; }
  const diagRow = $('adDiagRow');
  const privRow = $('adPrivRow');
  if (privRow) privRow.hidden = !(st && st.privacy);
  if (!diagRow) return;
  diagRow.hidden = !(st && st.mode === 'test');
  if (diagRow.hidden) return;
  const ready = (v) => uiKit.t(v ? 'hazır' : 'yükleniyor');
  let line = `${uiKit.t('Geçiş')}: ${ready(st.interstitial)} · ${uiKit.t('Ödüllü')}: ${ready(st.rewarded)}`;
  if (st.started === false) line += ` · ${uiKit.t('reklam sistemi başlamadı')}`;
  if (st.err) line += ` · ${uiKit.t('son hata')}: ${st.err}`;
  $('adDiag').textContent = line;
}

function setSliders() {
  const p = audioPrefs();
  const set = (id, v, dflt) => {
    const e = $(id);
    if (!e) return;
    e.value = String(Math.round((typeof v === 'number' ? v : dflt) * 100));
    sliderFill(e);
  };
  set('vol_master', p && p.master, 0.85);
  set('vol_music', p && p.music, 0.6);
  set('vol_sfx', p && p.sfx, 0.9);
}

function sliderFill(e) {
  e.style.setProperty('--v', `${e.value}%`);
}

function openSettings() {
  syncToggles();
  settingsMarks();
  ddaLine(false);
  const logRow = $('logRow');
  if (logRow) logRow.hidden = !onlineOn();
  uiKit.pressed($('logTog'), logsShared());
  setSliders();
  fpsNote();
  // The account box shows the delete row itself, while signed in.
  const delRow = $('delRow');
  if (delRow) delRow.hidden = true;
  try {
    if (typeof Bridge !== 'undefined' && Bridge && typeof Bridge.render === 'function') Bridge.render();
  } catch (e) { console.error('openSettings failed:', e); /* account rows stay as they are */ }
  instRowPaint();
  adRows();
  paintSetCur();
  try {
    if (typeof MsgPrefs !== 'undefined' && MsgPrefs && typeof MsgPrefs.load === 'function') MsgPrefs.load();
  } catch (e) { console.error('openSettings failed:', e); /* messages stay hidden */ }
  uiKit.go('settingsPanel');
}

// Scrolls the screen so that the section heading lands just under the sticky bar. The bar is a
// list of places on one page, not tabs (every section stays shown): the chosen entry is the
// current one.
function setJump(btn) {
  const scr = $('settingsPanel');
  const h = $(btn.dataset.sec);
  const bar = $('setNav');
  if (!scr || !h || !bar) return;
  const head = scr.querySelector('.scr-h');
  const target = h.getBoundingClientRect().top - scr.getBoundingClientRect().top + scr.scrollTop
    - bar.offsetHeight - (head ? head.offsetHeight : 0) - 12;
  const top = Math.max(0, target);
  try { scr.scrollTo({ top, behavior: REDUCED ? 'auto' : 'smooth' }); } catch (e) { scr.scrollTop = top; }
  bar.querySelectorAll('[data-sec]').forEach((b) => {
    b.classList.toggle('on', b === btn);
    if (b === btn) b.setAttribute('aria-current', 'true');
    else b.removeAttribute('aria-current');
  });
}

// One handler for every switch with a data-toggle key, in the settings and in the pause overlay.
function toggleKey(k) {
  const p = audioPrefs();
  if (k === 'music') {
    audioSet('musicOn', !(p && p.musicOn !== false));
    uiKit.audioStart();
  } else if (k === 'sfx') {
    const on = !(p && p.sfxOn !== false);
    audioSet('sfxOn', on);
    if (on) {
      uiKit.audioStart();
      setTimeout(() => uiKit.snd('toggle', true), 60);
    }
  } else if (k === 'vib') {
    setVib(!vibOn);
  } else if (k === 'motion') {
    setMotion(!motionReduced);
  }
  syncToggles();
}

// The two ball-colour shortcuts: change the setting, store it and apply it at once. A change the
// device did not keep is undone and said, after the device's own word (which would take the toast).
function ballsChange(fn) {
  try {
    if (typeof BALLS === 'undefined' || !BALLS || typeof bwKeep !== 'function') return false;
    if (!bwKeep(fn)) {
      setTimeout(() => uiKit.toast(uiKit.t('Top renkleri uygulanamadı: bu cihaz kaydı kabul etmedi. Oyundaki renkler olduğu gibi kaldı.')), 0);
      return false;
    }
    if (typeof ballApplyNow === 'function') ballApplyNow();
    return true;
  } catch (e) { return false; }
}

function openKind(kind) {
  try {
    if (typeof collOpenKind === 'function') { collOpenKind(kind); return; }
    if (typeof openColl === 'function') openColl();
  } catch (e) { console.error('openKind failed:', e); /* the collection is not here yet */ }
}

function restartTours() {
  const ids = Object.keys(typeof SCREEN_TOURS !== 'undefined' ? SCREEN_TOURS : {});
  ids.forEach((id) => store.local.remove(`zuvrad.tour.${id}`));
  store.local.remove('zuvrad.menuTour');
  uiKit.reset('intro');
  setTimeout(() => { if (typeof startTour === 'function') startTour(); }, 250);
}

function settingsWire() {
  const root = $('settingsPanel');
  document.addEventListener('click', (ev) => {
    const b = ev.target && ev.target.closest ? ev.target.closest('[data-toggle]') : null;
    if (b) toggleKey(b.dataset.toggle);
  });
  uiKit.on('setClose', 'click', () => uiKit.back());
  if (!root) return;
  root.addEventListener('click', (ev) => {
    const t = ev.target && ev.target.closest ? ev.target.closest('button') : null;
    if (!t) return;
    if (t.dataset.sec) setJump(t);
    else if (t.dataset.f) setFont('f', t.dataset.f);
    else if (t.dataset.z) setFont('z', t.dataset.z);
    else if (t.dataset.fps) setFps(t.dataset.fps);
    else if (t.dataset.lang) setLang(t.dataset.lang);
    else if (t.dataset.kind) openKind(t.dataset.kind);
    else if (t.dataset.style) {
      audioSet('style', t.dataset.style);
      uiKit.audioStart();
      settingsMarks();
    }
  });
  uiKit.on('ddaTog', 'click', () => {
    const d = ddaProfile();
    if (!d) return;
    d.enabled = d.enabled === false;
    saveDda();
    uiKit.snd('toggle', d.enabled);
    uiKit.hapName('ui');
    ddaLine(true);
  });
  uiKit.on('logTog', 'click', () => {
    const on = !logsShared();
    setLogShare(on);
    uiKit.pressed($('logTog'), on);
    uiKit.snd('toggle', on);
    uiKit.hapName('ui');
  });
  uiKit.on('marksTog', 'click', () => {
    ballsChange((b) => { b.marks = b.marks === 'off' ? 'on' : 'off'; });
    paintSetCur();
  });
  uiKit.on('cvdBtn', 'click', () => {
    if (ballsChange((b) => { b.mode = 'preset'; b.id = 'cvd'; b.marks = 'on'; })) {
      uiKit.toast(uiKit.t('Renk körü dostu renkler uygulandı'));
    }
    paintSetCur();
  });
  uiKit.on('uiSetBtn', 'click', () => callOut('openUIThemes'));
  uiKit.on('ballBtn', 'click', () => callOut('openBalls'));
  uiKit.on('shareBtn', 'click', () => openShare());
  uiKit.on('instBtn', 'click', () => openInstall());
  uiKit.on('profMgrBtn', 'click', () => callOut('openProfiles'));
  uiKit.on('adPrivBtn', 'click', () => {
    try { if (window.ZuvraNative && typeof window.ZuvraNative.showAdsPrivacy === 'function') window.ZuvraNative.showAdsPrivacy(); } catch (e) { /* ignored */ }
  });
  uiKit.on('howBtn', 'click', () => {
    if (typeof renderRules === 'function') renderRules();
    uiKit.go('howPanel');
  });
  uiKit.on('tutBtn', 'click', () => { if (typeof tutStart === 'function') tutStart(); });
  uiKit.on('tourBtn', 'click', () => restartTours());
  uiKit.on('tuneBtn', 'click', () => { if (typeof openTuneEntry === 'function') openTuneEntry(); });
  ['vol_master', 'vol_music', 'vol_sfx'].forEach((id) => {
    const e = $(id);
    if (!e) return;
    const key = id.slice(4);
    e.addEventListener('input', () => {
      audioSet(key, Number(e.value) / 100);
      sliderFill(e);
    });
    e.addEventListener('change', () => {
      if (key !== 'music') uiKit.snd('ui');
    });
  });
  settingsMarks();
  setSliders();
}
