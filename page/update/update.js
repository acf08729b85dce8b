// The update dialog, the settings rows and the one input for everything the hosts report,
// window.zuvraUpdate. The desktop shell answers through its commands, the Android host through
// its own calls; a plain browser has no updater.

function updNative() {
  if (typeof DESK !== 'undefined' && DESK) return true;
  return typeof androidHas === 'function' && androidHas('updateCheck');
}

function updDeskHost() {
  return typeof DESK !== 'undefined' && !!DESK;
}

// The Android host's call, throwing when it is missing or fails, so the caller can say so.
function updAndroid(method, ...args) {
  const h = typeof androidHost === 'function' ? androidHost() : null;
  if (!h || typeof h[method] !== 'function') throw new Error(`no ${method}`);
  return h[method](...args);
}

// The desktop commands, their answers and refusals turned into update events.
const updDesk = {
  check() {
    DESK('update_check').then(
      (a) => {
        if (a && typeof a === 'object') window.zuvraUpdate({ type: 'manifest', ok: true, data: a.manifest, code: a.code });
        else window.zuvraUpdate({ type: 'manifest', ok: false });
      },
      (e) => window.zuvraUpdate({ type: 'manifest', ok: false, why: String(e) }),
    );
  },
  download(url, sha256, size) {
    const n = typeof size === 'number' && Number.isFinite(size) ? size : 0;
    DESK('update_download', { url, sha256, size: n }).catch((e) => {
      window.zuvraUpdate({ type: 'error', code: String(e).split(':')[0] });
    });
  },
  install() {
    DESK('update_install').catch(() => window.zuvraUpdate({ type: 'error', code: 'install' }));
  },
};

function updStatus(text, kind) {
  const el = $('updStat');
  if (!el) return;
  el.textContent = text;
  el.className = 'updstat' + (kind ? ' ' + kind : '');
  el.hidden = false;
}

function updRenderSettings() {
  const st = UPD.st;
  const ver = $('updVer');
  if (ver) ver.textContent = APP_VERSION + (UPD.code ? ` (${UPD.code})` : '');
  const last = $('updLast');
  if (last) last.textContent = updFmtDate(st.lastCheck);
  const up = $('updLastUp');
  if (up) up.textContent = updFmtDate(st.lastUpdate);
  const sw = $('updNotify');
  if (sw) sw.setAttribute('aria-pressed', st.notify ? 'true' : 'false');
}

function updCheck(manual) {
  if (!updNative()) {
    if (manual) updStatus(updTr('Web sürümü her açılışta sunucudaki en son sürümü yükler; ayrıca güncelleme gerekmez.'), 'ok');
    return;
  }
  if (UPD.phase === 'checking' || UPD.phase === 'downloading') return;
  UPD.phase = 'checking';
  UPD.manual = !!manual;
  if (manual) updStatus(updTr('Kontrol ediliyor…'));
  try {
    if (updDeskHost()) updDesk.check();
    else updAndroid('updateCheck');
  } catch (e) {
    UPD.phase = 'idle';
    updStatus(updTr('Kontrol edilemedi'), 'err');
  }
}

function updShown() {
  const ov = $('updOv');
  return !!ov && !ov.hidden;
}

function updShow() {
  if (!UPD.man) return;
  UPD.notesOpen = false;
  if (UPD.phase === 'error') UPD.phase = 'idle';
  updPaint();
  const ov = $('updOv');
  if (!ov) return;
  ov.hidden = false;
  if (typeof navToTop === 'function') navToTop(ov);
  emit('dialog', true);
  // The dialog takes the keyboard: Return updates, Escape postpones where that is allowed.
  try {
    const now = $('updNow');
    if (now && !now.disabled) now.focus({ preventScroll: true });
  } catch (e) { /* focus is a convenience */ }
}

function updHide() {
  const ov = $('updOv');
  const was = !!ov && !ov.hidden;
  if (ov) ov.hidden = true;
  if (was) emit('dialog', false);
}

const UPD_BUSY = ['downloading', 'verifying', 'ready', 'installing'];

function updNotesHtml(l) {
  let h = '';
  if (l.notes && l.title) h += `<p style="margin:0 0 6px">${esc(String(l.notes).slice(0, 600))}</p>`;
  for (const [key, head] of [['added', 'Eklenen özellikler'], ['fixed', 'Düzeltilen hatalar']]) {
    const list = l[key];
    if (!Array.isArray(list) || !list.length) continue;
    h += `<h4>${esc(updTr(head))}</h4><ul>`;
    for (const item of list.slice(0, 30)) h += `<li>${esc(String(item).slice(0, 200))}</li>`;
    h += '</ul>';
  }
  return h;
}

function updPaint() {
  const l = updLatest();
  if (!l) return;
  const mand = updMandatory();
  const phase = UPD.phase;
  const busy = UPD_BUSY.includes(phase);
  const set = (id, fn) => {
    const el = $(id);
    if (el) fn(el);
  };
  set('updCur', (el) => { el.textContent = APP_VERSION; });
  set('updNew', (el) => { el.textContent = String(l.version); });
  set('updDesc', (el) => {
    el.textContent = l.title ? String(l.title) : l.notes ? String(l.notes) : '';
    el.hidden = !el.textContent;
  });
  set('updWhy', (el) => {
    el.hidden = !mand;
    el.textContent = mand ? (l.reason ? String(l.reason) : updTr('Bu güncelleme zorunlu: eski sürüm sunucuyla uyumlu değil ya da bir güvenlik düzeltmesi içeriyor.')) : '';
  });
  set('updBody', (el) => {
    el.innerHTML = UPD.notesOpen ? updNotesHtml(l) : '';
    el.hidden = !UPD.notesOpen || !el.innerHTML;
  });
  set('updSize', (el) => {
    el.textContent = Number(l.size) ? updTr('Güncelleme boyutu: {0}', [updFmtSize(l.size)]) : '';
    el.hidden = !el.textContent;
  });
  set('updProg', (el) => { el.hidden = !busy; });
  set('updBar', (el) => { el.style.width = (phase === 'downloading' ? UPD.pct : 100) + '%'; });
  set('updPct', (el) => {
    if (phase === 'downloading') el.textContent = updTr('İndiriliyor… %{0}', [Math.round(UPD.pct)]);
    else if (phase === 'verifying') el.textContent = updTr('Doğrulanıyor…');
    else if (phase === 'ready' || phase === 'installing') {
      el.textContent = updDeskHost()
        ? updTr('Kurulum açılıyor… ZÜVRA kısa süre kapanıp yeni sürümle açılacak.')
        : updTr('Android kurulum onayı bekleniyor…');
    }
  });
  set('updErr', (el) => {
    el.hidden = phase !== 'error' && phase !== 'perm';
    if (phase === 'perm') {
      el.textContent = updTr('Android ayarlarında ZÜVRA için ') + '"' + updTr('Bilinmeyen uygulamaları yükle') + '"' +
        updTr(' iznini aç, sonra geri dönüp tekrar dene.');
    } else if (phase === 'error') {
      el.textContent = updTr(Object.prototype.hasOwnProperty.call(UPD_ERR, UPD.err) ? UPD_ERR[UPD.err] : UPD_ERR.net);
    } else el.textContent = '';
  });
  set('updNow', (el) => {
    el.textContent = updTr(phase === 'error' || phase === 'perm' ? 'Tekrar dene' : 'Şimdi Güncelle');
    el.disabled = busy;
  });
  set('updLater', (el) => {
    el.hidden = mand;
    el.disabled = busy && phase !== 'installing';
  });
  set('updNotes', (el) => {
    el.textContent = updTr(UPD.notesOpen ? 'Yenilikleri gizle' : 'Yenilikleri Gör');
  });
}

function updStart() {
  const l = updLatest();
  if (!l || !updNative()) return;
  updBackup();  // the download goes on without one
  UPD.phase = 'downloading';
  UPD.pct = 0;
  UPD.err = null;
  updPaint();
  try {
    if (updDeskHost()) updDesk.download(l.url, l.sha256, l.size);
    else updAndroid('updateDownload', l.url, l.sha256, l.size, l.code);
  } catch (e) {
    UPD.phase = 'error';
    UPD.err = 'net';
    updPaint();
  }
}

function updInstall() {
  try {
    if (updDeskHost()) updDesk.install();
    else updAndroid('updateInstall');
  } catch (e) {
    UPD.phase = 'error';
    UPD.err = 'install';
    updPaint();
  }
}

function updOnManifest(e) {
  const st = UPD.st;
  UPD.phase = 'idle';
  UPD.code = Number(e.code) || 0;
  st.lastCheck = Date.now();
  updSave();
  if (!e.ok) {
    updStatus(updTr(e.why === UPD_NO_HOST ? 'Bu sürümde güncelleme sunucusu tanımlı değil.' : 'Sunucuya ulaşılamadı. İnternet bağlantını kontrol et.'), 'err');
    updRenderSettings();
    return;
  }
  if (!updValid(e.data)) {
    updStatus(updTr('Sürüm bilgisi geçersiz'), 'err');
    updRenderSettings();
    return;
  }
  UPD.man = e.data;
  updRenderSettings();
  if (!updNewer()) {
    updStatus(updTr('Oyunun güncel'), 'ok');
    if (updShown()) updPaint();
    return;
  }
  const v = String(UPD.man.latest.version);
  updStatus(updTr('Yeni sürüm var: {0}', [v]), 'ok');
  const snoozed = (Number(st.later[v]) || 0) > Date.now();
  if (UPD.manual || updMandatory() || (st.notify && !snoozed)) updShow();
  else if (updShown()) updPaint();
}

// The single input: update events from the hosts and from the command wrappers above.
function updEvent(e) {
  if (!e || typeof e !== 'object') return;
  switch (e.type) {
    case 'manifest': updOnManifest(e); return;
    case 'progress': {
      const p = Number(e.pct);
      UPD.phase = 'downloading';
      UPD.pct = Number.isFinite(p) ? Math.min(100, Math.max(0, p)) : 0;
      break;
    }
    case 'verifying': UPD.phase = 'verifying'; break;
    case 'ready':
      UPD.phase = 'ready';
      updPaint();
      updInstall();
      return;
    case 'perm': UPD.phase = 'perm'; break;
    case 'installing': UPD.phase = 'installing'; break;
    case 'error':
      UPD.phase = 'error';
      UPD.err = e.code || 'net';
      break;
    case 'install':
      if (e.ok) UPD.phase = 'installing';
      else {
        UPD.phase = 'error';
        UPD.err = e.code || 'install';
      }
      break;
    default: return;
  }
  updPaint();
}

function updPrimary() {
  if (UPD.phase === 'perm' || (UPD.phase === 'error' && (UPD.err === 'cancel' || UPD.err === 'install'))) {
    updBackup();
    UPD.phase = 'ready';
    updPaint();
    updInstall();
  } else updStart();
}

function updLaterPress() {
  const l = updLatest();
  if (UPD.phase !== 'installing' && l) {
    UPD.st.later[String(l.version)] = Date.now() + UPD_SNOOZE_MS;
    updSave();
  }
  updHide();
}

function updWire() {
  const on = (id, fn) => {
    const el = $(id);
    if (el) el.addEventListener('click', fn);
  };
  on('updNow', updPrimary);
  on('updNotes', () => {
    UPD.notesOpen = !UPD.notesOpen;
    updPaint();
  });
  on('updLater', updLaterPress);
  on('updNotify', () => {
    UPD.st.notify = !UPD.st.notify;
    updSave();
    updRenderSettings();
  });
  on('updCheck', () => updCheck(true));
}

// Start-up step 12: the stored state (the restore after a version change ran with the first
// script), the page's input.
onBoot(12, () => {
  UPD.st = updLoad();
  window.zuvraUpdate = updEvent;
  updWire();
  updRenderSettings();
});
