(function () {
  'use strict';
  if (window.__LUMORA_IPC__ || location.host !== 'localhost') return;
  var listeners = new Map();
  var channels = new Map();
  var nextId = 1;

  // A byte payload's other arguments travel as JSON in the Lumora-Args header.
  function invoke(cmd, args, extra) {
    var raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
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
