// The Android application's host object. Every method is looked up just before use, and a
// missing method or one that throws counts as no host: the page then does without the feature.

function androidHost() {
  try {
    const h = window.ZuvraNative;
    return h && (typeof h === 'object' || typeof h === 'function') ? h : null;
  } catch (e) {
    return null;
  }
}

function androidHas(method) {
  const h = androidHost();
  try {
    return !!h && typeof h[method] === 'function';
  } catch (e) {
    return false;
  }
}

// The method's result, or undefined when it is missing or fails.
function androidCall(method, ...args) {
  const h = androidHost();
  if (!h) return undefined;
  try {
    return typeof h[method] === 'function' ? h[method](...args) : undefined;
  } catch (e) {
    return undefined;
  }
}
