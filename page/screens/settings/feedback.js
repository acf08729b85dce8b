// The feedback screen: a kind, a message of at most 1000 characters, and the report handed to the
// back-end client (or kept in its queue while that client is not part of the page).
const FB_MAX = 1000;
let fbKind = 'bug';

function fbPlatform() {
  try {
    if (window.ZuvraNative && typeof window.ZuvraNative.appReady === 'function') return 'android';
    if (typeof IN_APP !== 'undefined' && IN_APP) return 'android';
  } catch (e) { /* web */ }
  return 'web';
}

function fbScreen() {
  const dpr = Math.round((window.devicePixelRatio || 1) * 10) / 10;
  return `${window.screen ? window.screen.width : 0}x${window.screen ? window.screen.height : 0}@${dpr}`;
}

function fbLine(text, ok) {
  const e = $('fbMsg');
  if (!e) return;
  e.textContent = text || '';
  e.classList.toggle('ok', !!ok);
  e.classList.toggle('err', !!text && !ok);
}

function fbCounter() {
  const t = $('fbText');
  const c = $('fbCount');
  if (c) c.textContent = `${t ? t.value.length : 0} / ${FB_MAX}`;
}

function fbMarkKind() {
  document.querySelectorAll('#fbKind [data-fbk]').forEach((b) => {
    const on = b.dataset.fbk === fbKind;
    b.classList.toggle('on', on);
    b.setAttribute('aria-pressed', on ? 'true' : 'false');
  });
}

function openFeedback() {
  fbLine('');
  fbMarkKind();
  fbCounter();
  uiKit.go('feedbackPanel');
  uiKit.snd('open');
}

// Without the back-end client the report waits in its queue, in the client's own format.
function fbQueue(rec) {
  if (!onlineOn()) return Promise.reject(new Error('Çevrim içi özellikler bu sürümde ayarlanmadı.'));
  let q = store.json('zuvra.__fbq');
  if (!Array.isArray(q)) q = [];
  const entry = Object.assign({}, rec);
  const dev = store.local.get('zuvralog.dev');
  if (dev) entry.device_id = dev;
  entry.id = `f${Date.now().toString(36)}${Math.random().toString(36).slice(2, 6).padEnd(4, '0')}`;
  q.push(entry);
  store.setJson('zuvra.__fbq', q.slice(-10));
  return Promise.resolve('queued');
}

function fbSend() {
  const ta = $('fbText');
  const btn = $('fbSend');
  const msg = (ta ? ta.value : '').trim();
  if (msg.length < 5) {
    fbLine(uiKit.t('Biraz daha ayrıntı yaz (en az 5 karakter).'));
    return Promise.resolve(null);
  }
  const rec = {
    kind: fbKind,
    message: msg.slice(0, FB_MAX),
    app_version: typeof APP_VERSION !== 'undefined' ? APP_VERSION : '%ZUVRA:version%',
    platform: fbPlatform(),
    lang: uiKit.lang(),
    screen: fbScreen(),
  };
  if (btn) btn.disabled = true;
  let p;
  try {
    p = typeof Bridge !== 'undefined' && Bridge && typeof Bridge.sendFeedback === 'function'
      ? Promise.resolve(Bridge.sendFeedback(rec))
      : fbQueue(rec);
  } catch (e) {
    p = Promise.reject(e);
  }
  return p.then((ans) => {
    if (ans === 'limit') {
      fbLine(uiKit.t('Bugün çok fazla geri bildirim gönderdin. Yarın tekrar dene.'));
    } else {
      if (ta) ta.value = '';
      fbCounter();
      fbLine(uiKit.t(ans === 'queued'
        ? 'İnternet yok: geri bildirimin kaydedildi, bağlanınca gönderilecek.'
        : 'Teşekkürler! Geri bildirimin gönderildi.'), true);
    }
    return ans;
  }, (err) => {
    fbLine(uiKit.t(String(err && err.message ? err.message : err)));
    return null;
  }).finally(() => {
    if (btn) btn.disabled = false;
  });
}

function feedbackWire() {
  uiKit.on('fbBack', 'click', () => { uiKit.snd('close'); uiKit.back(); });
  const ta = uiKit.on('fbText', 'input', () => { fbCounter(); fbLine(''); });
  if (ta) ta.maxLength = FB_MAX;
  uiKit.on('fbSend', 'click', () => { fbSend(); });
  const kinds = $('fbKind');
  if (kinds) {
    kinds.addEventListener('click', (ev) => {
      const b = ev.target.closest('[data-fbk]');
      if (!b) return;
      fbKind = b.dataset.fbk;
      fbMarkKind();
    });
  }
}
