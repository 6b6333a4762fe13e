// The page's door to the host: commands over fetch to the ipc scheme, events
// delivered by the host calling the dispatcher defined below.
(() => {
  "use strict";

  const listeners = new Map();

  function requestBody(args) {
    if (args instanceof ArrayBuffer) return { body: args, type: "application/octet-stream" };
    if (ArrayBuffer.isView(args)) {
      const copy = args.buffer.slice(args.byteOffset, args.byteOffset + args.byteLength);
      return { body: copy, type: "application/octet-stream" };
    }
    // Always an ArrayBuffer: other body kinds do not reach the host intact.
    const json = new TextEncoder().encode(JSON.stringify(args === undefined ? {} : args));
    return { body: json.buffer, type: "application/json" };
  }

  // Options (headers) are accepted for compatibility; the body type decides.
  async function invoke(command, args = {}, _options = {}) {
    const { body, type } = requestBody(args);
    const response = await fetch("ipc://localhost/" + encodeURIComponent(command), {
      method: "POST",
      headers: { "Content-Type": type },
      body,
    });
    if (!response.ok) throw await response.text();
    const answerType = response.headers.get("Content-Type") || "";
    if (answerType.startsWith("application/octet-stream")) return response.arrayBuffer();
    return JSON.parse(await response.text());
  }

  async function listen(event, handler) {
    if (typeof handler !== "function") throw new TypeError("listen needs a handler function");
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    const entry = (message) => handler(message);
    listeners.get(name).add(entry);
    return () => {
      listeners.get(name)?.delete(entry);
    };
  }

  function dispatch(event, payload) {
    for (const handler of [...(listeners.get(event) ?? [])]) {
      try {
        handler({ event, payload });
      } catch (error) {
        setTimeout(() => {
          throw error;
        });
      }
    }
  }

  Object.defineProperty(window, "__vessaHostDispatch", { value: dispatch });
  Object.defineProperty(window, "VessaHost", {
    value: Object.freeze({ invoke, listen }),
    enumerable: true,
  });
  document.documentElement.dataset.desktop = "linux";
})();
