// The page's one rule for a failure in code it runs on another's behalf (a look's painter, a
// listener, a hook, a neighbour's screen): it is reported as an error, and the caller carries
// on. Loaded in the first script, so that every folder can call it.

// Calls fn, or the page's function of that name when there is one (nothing when there is none),
// with the arguments, and answers what it answers; a throw is reported and answers undefined.
function callOut(fn, ...args) {
  const f = typeof fn === 'string' ? globalThis[fn] : fn;
  if (typeof f !== 'function') return undefined;
  try {
    return f(...args);
  } catch (e) {
    console.error(`${typeof fn === 'string' ? fn : f.name || 'a call'} failed:`, e);
    return undefined;
  }
}
