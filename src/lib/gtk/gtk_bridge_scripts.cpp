// The scripts of the host-call bridge. The page's
// `window.webkit.messageHandlers.brindlet.postMessage` is a stand-in that
// hands each call to the bridge script, in a script world of its own, as a
// DOM event; the bridge script alone reaches the message handler.
#include "gtk_bridge.h"

namespace brindlet::gtk {

// Detail texts are "<id>:<call>" and "<id>:v:<answer JSON>" or
// "<id>:e:<error text>". An answer the host holds comes as the error
// "brindlet-held-answer:<number>" and is fetched with the call
// "collect <number>", which the page itself may not send.
const char* const bridgeScript = R"js((() => {
  const handler = window.webkit.messageHandlers.brindlet;
  const held = /brindlet-held-answer:(\d+)$/;
  const collect = 'collect ';
  const answer = (detail) => document.dispatchEvent(new CustomEvent('brindlet-host-answer', { detail }));
  const textOf = (error) => (error instanceof Error ? error.message : String(error));
  document.addEventListener('brindlet-host-call', (event) => {
    const text = typeof event.detail === 'string' ? event.detail : '';
    const colon = text.indexOf(':');
    if (colon < 1) return;
    const id = text.slice(0, colon);
    const call = text.slice(colon + 1);
    const value = (reply) => answer(`${id}:v:${String(reply)}`);
    const failed = (error) => answer(`${id}:e:${textOf(error)}`);
    if (call.startsWith(collect)) return failed('malformed host call: not a JSON object');
    handler.postMessage(call).then(value, (error) => {
      const mark = held.exec(textOf(error));
      if (!mark) return failed(error);
      handler.postMessage(collect + mark[1]).then(value, failed);
    });
  });
})();)js";

const char* const pageScript = R"js((() => {
  const pending = new Map();
  let next = 0;
  document.addEventListener('brindlet-host-answer', (event) => {
    const text = typeof event.detail === 'string' ? event.detail : '';
    const first = text.indexOf(':');
    const call = pending.get(text.slice(0, first));
    if (!call) return;
    pending.delete(text.slice(0, first));
    const body = text.slice(first + 3);
    if (text.slice(first + 1, first + 3) === 'v:') call.resolve(body);
    else call.reject(new Error(body));
  });
  const brindlet = Object.freeze({
    postMessage(message) {
      return new Promise((resolve, reject) => {
        const id = String(++next);
        pending.set(id, { resolve, reject });
        document.dispatchEvent(new CustomEvent('brindlet-host-call', { detail: `${id}:${String(message)}` }));
      });
    },
  });
  Object.defineProperty(window, 'webkit', {
    value: Object.freeze({ messageHandlers: Object.freeze({ brindlet }) }),
  });
})();)js";

}  // namespace brindlet::gtk
