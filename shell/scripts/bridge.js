(function () {
  'use strict';
  if (window.__LUMORA_IPC__ || location.host !== 'localhost') return;
  var listeners = new Map();
  var channels = new Map();
  var nextId = 1;
  // The back end's key for this page, taken before any of the page's own scripts can read it.
  var key = window.__LUMORA_IPC_KEY__;
  delete window.__LUMORA_IPC_KEY__;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var messages = typeof key === 'string' && handlers && handlers.lumora ? handlers.lumora : null;

  // "J" and the value's JSON, "E" and the error's, or "B" and the id of bytes held for the page.
  function answered(reply) {
    var kind = reply.charAt(0);
    if (kind === 'J') return JSON.parse(reply.slice(1));
    if (kind === 'E') throw JSON.parse(reply.slice(1));
    return fetch('ipc://localhost/held/' + reply.slice(1), { method: 'POST' }).then(function (r) {
      if (r.ok) return r.arrayBuffer();
      return r.json().then(function (message) {
        throw message;
      });
    });
  }

  // A JSON call goes as a script message, which answers in about half the time a request to the
  // scheme takes; bytes sent, and a byte payload's other arguments (as JSON in the Lumora-Args
  // header), keep to the scheme.
  function invoke(cmd, args, extra) {
    var raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    if (messages && !raw && extra === undefined) {
      var text = JSON.stringify(args === undefined ? {} : args);
      return messages.postMessage([key, String(cmd), text === undefined ? '' : text]).then(answered);
    }
    var body = raw ? args : JSON.stringify(args === undefined ? {} : args);
    var headers = { 'Content-Type': raw ? 'application/octet-stream' : 'application/json' };
    if (extra !== undefined) headers['Lumora-Args'] = encodeURIComponent(JSON.stringify(extra));
    return fetch('ipc://localhost/' + encodeURIComponent(cmd), {
      method: 'POST',
      body: body,
      headers: headers,
    }).then(function (r) {
      var type = r.headers.get('Content-Type') || '';
      if (!r.ok) {
        return r.text().then(function (t) {
          var message = t;
          try {
            message = JSON.parse(t);
          } catch {
            // not JSON: the text is the message
          }
          throw message;
        });
      }
      if (type.indexOf('application/octet-stream') === 0) return r.arrayBuffer();
      return r.text().then(function (t) {
        return t === '' ? null : JSON.parse(t);
      });
    });
  }

  function registerChannel(handler) {
    var id = nextId++;
    channels.set(id, handler);
    return id;
  }

  function dropChannel(id) {
    channels.delete(id);
  }

  function channel(id, message) {
    var handler = channels.get(id);
    if (handler) handler(message);
  }

  function listen(event, handler) {
    var id = nextId++;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handler);
    return id;
  }

  function unlisten(event, id) {
    var set = listeners.get(event);
    if (set) set.delete(id);
  }

  function event(name, payload) {
    var set = listeners.get(name);
    if (!set) return;
    Array.from(set.values()).forEach(function (handler) {
      try {
        handler({ event: name, payload: payload });
      } catch (e) {
        console.error(e);
      }
    });
  }

  Object.defineProperty(window, '__LUMORA_IPC__', {
    value: Object.freeze({
      invoke: invoke,
      registerChannel: registerChannel,
      dropChannel: dropChannel,
      channel: channel,
      listen: listen,
      unlisten: unlisten,
      event: event,
    }),
    writable: false,
    configurable: false,
  });
})();
