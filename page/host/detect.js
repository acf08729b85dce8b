// Which host the page runs in: the desktop shell (its injected command bridge), the Android
// application (its user agent and host object) or a plain browser. Decided once, at load; any
// failure while looking makes the page behave as in a plain browser.

const APP_VERSION = '%ZUVRA:version%';

const IN_APP = (() => {
  try {
    return String(navigator.userAgent || '').indexOf('ZUVRAApp/') >= 0;
  } catch (e) {
    return false;
  }
})();

// Inside an about:srcdoc frame the address that matters is the top window's (sign-in returns,
// hand-offs, puzzle links), as long as the parent lets us read it.
const IN_SRCDOC = (() => {
  try {
    if (window.top === window || String(window.location.href) !== 'about:srcdoc') return false;
    return typeof window.top.location.href === 'string';
  } catch (e) {
    return false;
  }
})();

const HOST_LOC = IN_SRCDOC ? window.top.location : window.location;
const HOST_HIST = IN_SRCDOC ? window.top.history : window.history;

// The shell's bridge resolves with the command's JSON result and rejects with its error text;
// DESK keeps that contract even when invoke throws or rejects with something else.
function deskErrorText(e) {
  if (typeof e === 'string') return e;
  if (e && typeof e.message === 'string') return e.message;
  return String(e);
}

const DESK = (() => {
  try {
    const bridge = window.__ZUVRA_DESK__;
    if (!bridge || typeof bridge.invoke !== 'function') return null;
    return (cmd, args) => {
      try {
        return Promise.resolve(bridge.invoke(cmd, args === undefined ? {} : args)).catch((e) => Promise.reject(deskErrorText(e)));
      } catch (e) {
        return Promise.reject(deskErrorText(e));
      }
    };
  } catch (e) {
    return null;
  }
})();

const PC_PTR = (() => {
  if (DESK) return true;
  try {
    return !!(window.matchMedia && window.matchMedia('(hover: hover) and (pointer: fine)').matches);
  } catch (e) {
    return false;
  }
})();
