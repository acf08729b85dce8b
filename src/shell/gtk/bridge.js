// Injected at document start in the top frame of every page of the local origin. The page
// sees one frozen object; calls go to the program as JSON text, answers come back as JSON
// text, and a refusal reaches the page as the plain error string, never an Error object.
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.zuvraDesk;
  if (!handler || Object.prototype.hasOwnProperty.call(window, '__ZUVRA_DESK__')) return;
  var post = handler.postMessage.bind(handler);
  var stringify = JSON.stringify, parse = JSON.parse;
  function invoke(cmd, args) {
    var text;
    try {
      text = stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject('arguments are not JSON');
    }
    return post(text).then(
      function (r) { return typeof r === 'string' ? parse(r) : null; },
      function (e) { throw e && typeof e.message === 'string' ? e.message : String(e); });
  }
  Object.defineProperty(window, '__ZUVRA_DESK__', {
    value: Object.freeze({ invoke: invoke }), enumerable: false, configurable: false, writable: false
  });
})();
