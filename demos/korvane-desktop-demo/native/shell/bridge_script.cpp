/*
 * Builds the script that installs window.__KORVANE__ in the page. The script text is one arrow
 * function that takes the window label, and it stops at the opening of its call, "})(", so
 * bridge_script only appends the label and the closing ");". The script returns early when the
 * global already exists or the korvane message handler is missing. Each call takes two consecutive
 * ids from one counter and keeps its promise under the first. __settle resolves or rejects a call
 * only when both ids match a pending call, and a post that throws rejects at once. listen adds the
 * listener locally before it asks the native side. A shortcut listener is stored only after its
 * registration succeeds.
 */
#include "shell/bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace korvane::shell {
namespace {

// Every call posts {cmd, args, callback, error} as JSON text to the native
// side, which settles it later through __settle with the two ids. Events and
// shortcut presses come back through __emit and __shortcut. Those three are
// hidden, read-only members of the one global, so the page sees nothing else.
constexpr std::string_view SCRIPT = R"js(
((LABEL) => {
  if (window.__KORVANE__ || !window.webkit || !window.webkit.messageHandlers.korvane) return;
  const handler = window.webkit.messageHandlers.korvane;
  const pending = new Map();
  const listeners = new Map();
  const shortcuts = new Map();
  let nextId = 1;

  const call = (cmd, args) => new Promise((resolve, reject) => {
    const callback = nextId++;
    const error = nextId++;
    pending.set(callback, { error, resolve, reject });
    try {
      handler.postMessage(JSON.stringify({ cmd, args: args === undefined ? {} : args, callback, error }));
    } catch (e) {
      pending.delete(callback);
      reject(String(e));
    }
  });
  const done = () => undefined;

  const settle = (callback, error, ok, value) => {
    const entry = pending.get(callback);
    if (!entry || entry.error !== error) return;
    pending.delete(callback);
    (ok ? entry.resolve : entry.reject)(value);
  };
  const emit = (event, payload) => {
    for (const listener of (listeners.get(event) || []).slice()) {
      try { listener(payload); } catch (e) { console.error(e); }
    }
  };
  const shortcut = (accelerator) => {
    const listener = shortcuts.get(accelerator);
    if (listener) listener();
  };

  const bridge = {
    invoke: (cmd, args) => call(cmd, args),
    listen: (event, listener) => {
      if (!listeners.has(event)) listeners.set(event, []);
      listeners.get(event).push(listener);
      return call("shell:listen", { event: String(event) }).then(done);
    },
    window: {
      label: LABEL,
      hide: () => call("shell:window.hide").then(done),
      show: () => call("shell:window.show").then(done),
      unminimize: () => call("shell:window.unminimize").then(done),
      setFocus: () => call("shell:window.setFocus").then(done),
    },
    globalShortcut: {
      register: (accelerator, listener) =>
        call("shell:shortcut.register", { accelerator }).then(() => { shortcuts.set(accelerator, listener); }),
      unregister: (accelerator) =>
        call("shell:shortcut.unregister", { accelerator }).then(() => { shortcuts.delete(accelerator); }),
    },
    path: {
      documentDir: () => call("shell:path.documentDir"),
      dirname: (path) => call("shell:path.dirname", { path }),
    },
    dialog: { open: (options) => call("shell:dialog.open", options || {}) },
    opener: { open: (path) => call("shell:opener.open", { path }).then(done) },
    store: {
      get: (file, key) => call("plugin:store|get", { path: file, key }),
      set: (file, key, value) => call("plugin:store|set", { path: file, key, value }).then(done),
      save: (file) => call("plugin:store|save", { path: file }).then(done),
    },
  };
  for (const [name, value] of [["__settle", settle], ["__emit", emit], ["__shortcut", shortcut]]) {
    Object.defineProperty(bridge, name, { value });
  }
  for (const group of Object.values(bridge)) {
    if (typeof group === "object") Object.freeze(group);
  }
  Object.defineProperty(window, "__KORVANE__", { value: Object.freeze(bridge) });
})(
)js";

}  // namespace

// The label is written as a JSON string literal, which is also a valid JavaScript string literal.
std::string bridge_script(std::string_view label) {
  // nlohmann::json dumps the label with its quotes, backslashes and control characters escaped, so
  // the label stays one string argument. The label main gives the ending `})("main");` and a
  // newline.
  return std::string(SCRIPT) + nlohmann::json(label).dump() + ");\n";
}

}  // namespace korvane::shell
