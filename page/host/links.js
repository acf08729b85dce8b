// Desktop shell only: web links go to the system browser, never into the game's own view.

// Resolves an address against the page's; only https is handed on. Anything else opens nothing.
function routeLink(addr) {
  if (!DESK) return;
  let url;
  try {
    url = new URL(String(addr), document.baseURI);
  } catch (e) {
    return;
  }
  if (url.protocol !== 'https:') return;
  DESK('open_url', { url: url.href }).catch(() => {});
}

function linkClick(e) {
  const t = e.target;
  const a = t && t.closest ? t.closest('a[href]') : null;
  if (!a) return;
  const href = a.getAttribute('href');
  if (!/^\s*https?:/i.test(href)) return;
  e.preventDefault();
  routeLink(href.trim());
}

function installLinkRouting() {
  if (!DESK) return;
  document.documentElement.classList.add('desk');
  document.addEventListener('click', linkClick, true);
  window.open = function open(url) {
    if (url !== undefined) routeLink(url);
    return null;
  };
}
