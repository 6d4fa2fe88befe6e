#include "shell/gtk/bridge_script.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace korvane::shell {
namespace {

// Every call posts {cmd, args, callback, error, token} as JSON text to the
// native side; the message's own reply, the JSON text [ok, value], settles
// the call. TOKEN is the window's secret: the native side refuses a message
// without it, so a nested frame, which has the message handler but not this
// script, cannot reach the native side. Events and shortcut presses come back
// through __emit and __shortcut, hidden, read-only members of the one global,
// so the page sees nothing else.
constexpr std::string_view SCRIPT = R"js(
((LABEL, TOKEN, HANDLER, GLOBAL) => {
  if (window[GLOBAL] || !window.webkit || !window.webkit.messageHandlers[HANDLER]) return;
  const handler = window.webkit.messageHandlers[HANDLER];
  const post = handler.postMessage.bind(handler);
  const { parse, stringify } = JSON;
  const listeners = new Map();
  const shortcuts = new Map();
  let nextId = 1;

  const call = (cmd, args) => {
    const callback = nextId++;
    const error = nextId++;
    let sent;
    try {
      sent = post(stringify({ cmd, args: args === undefined ? {} : args, callback, error, token: TOKEN }));
    } catch (e) {
      return Promise.reject(String(e));
    }
    return sent.then(
      (text) => {
        const [ok, value] = parse(text);
        if (!ok) throw value;
        return value;
      },
      (e) => {
        throw String(e && e.message !== undefined ? e.message : e);
      },
    );
  };
  const done = () => undefined;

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
  for (const [name, value] of [["__emit", emit], ["__shortcut", shortcut]]) {
    Object.defineProperty(bridge, name, { value });
  }
  for (const group of Object.values(bridge)) {
    if (typeof group === "object") Object.freeze(group);
  }
  Object.defineProperty(window, GLOBAL, { value: Object.freeze(bridge) });
})(
)js";

}  // namespace

std::string bridge_script(std::string_view label, std::string_view token) {
  return fmt::format("{}{}, {}, {}, {});\n", SCRIPT, nlohmann::json(label).dump(),
                     nlohmann::json(token).dump(), nlohmann::json(BRIDGE_HANDLER).dump(),
                     nlohmann::json(BRIDGE_GLOBAL).dump());
}

std::string bridge_call(std::string_view member, std::string_view arguments) {
  return fmt::format("window.{0} && window.{0}.{1}({2});", BRIDGE_GLOBAL, member, arguments);
}

}  // namespace korvane::shell
