// A test page: drives the bridge through every operation that needs no user,
// then reports what it saw by saving it in the settings store under "probe",
// where the test reads it back from the settings file.
const FILE = "korvane-demo-settings.json";
const bridge = window.__KORVANE__;
const settle = (promise) =>
  promise.then((value) => ({ ok: value === undefined ? null : value }), (error) => ({ error }));

// A frame asked to leave the app's scheme must stay on its empty document,
// which this page may still read; a frame that left would be out of reach.
async function frameNavigation() {
  const frame = document.createElement("iframe");
  document.body.appendChild(frame);
  frame.src = "data:text/html,<p>elsewhere</p>";
  await new Promise((resolve) => setTimeout(resolve, 1500));
  try {
    return frame.contentWindow.location.href;
  } catch (e) {
    return "left the app";
  }
}

async function probe() {
  const report = {};
  report.globals = Object.getOwnPropertyNames(window).filter((name) => name.includes("KORVANE"));
  report.label = bridge.window.label;
  report.listen = await settle(bridge.listen("close-requested", () => bridge.window.hide()));
  report.invoke = await settle(bridge.invoke("open_db", {}));
  report.documentDir = await settle(bridge.path.documentDir());
  report.dirname = await settle(bridge.path.dirname("/a/b/c.txt"));
  report.storeDefault = await settle(bridge.store.get(FILE, "mainHotkey"));
  report.storeOther = await settle(bridge.store.get("other.json", "mainHotkey"));
  report.badShortcut = await settle(bridge.globalShortcut.register("Ctrl+Nope", () => {}));
  report.shortcut = await settle(bridge.globalShortcut.register("Ctrl+Alt+F7", () => {}));
  report.shortcutAgain = await settle(bridge.globalShortcut.register("ctrl+alt+f7", () => {}));
  report.unregister = await settle(bridge.globalShortcut.unregister("Ctrl+Alt+F7"));
  report.unregisterUnknown = await settle(bridge.globalShortcut.unregister("Ctrl+Nope"));
  report.frozen = Object.isFrozen(bridge) && Object.isFrozen(bridge.store);
  report.frameNavigation = await frameNavigation();
  await bridge.store.set(FILE, "probe", report);
  await bridge.store.save(FILE);
}

probe();
