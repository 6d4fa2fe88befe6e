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

// A call that has not settled after `ms` reports so instead of hanging.
const within = (promise, ms) =>
  Promise.race([settle(promise), new Promise((resolve) => setTimeout(() => resolve("no answer"), ms))]);

// Nested frames get the message handler but not the bridge script. This
// page loads itself into a frame, where it posts a store request by hand, as
// a hostile frame would, and reports what it saw through window messages. A
// frame that never runs (a policy may forbid frames) reports nothing, which
// is fine as long as nothing is stored.
function frameProbe() {
  const key = location.hash.slice(1);
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.korvane;
  const report = (value) => parent.postMessage(value, "*");
  const seen = { bridge: typeof window.__KORVANE__, handler: !!handler };
  if (!handler) return report(seen);
  const message = { cmd: "plugin:store|set", callback: 1, error: 2, args: { path: FILE, key, value: true } };
  Promise.resolve(handler.postMessage(JSON.stringify(message))).then(
    (reply) => report({ ...seen, reply: reply === undefined ? null : reply }),
    (error) => report({ ...seen, rejected: String(error) }),
  );
}
// The same request posted by hand from the top frame, without the bridge
// script: what a frame would send if it ever ran despite the policy.
function unsignedMessage() {
  const handler = window.webkit.messageHandlers.korvane;
  const message = { cmd: "plugin:store|set", callback: 1, error: 2, args: { path: FILE, key: "unsigned", value: true } };
  return Promise.resolve(handler.postMessage(JSON.stringify(message))).then(
    (reply) => (reply === undefined ? null : reply),
    (error) => "rejected: " + String(error),
  );
}
async function frameBridge(sandbox, key) {
  const frame = document.createElement("iframe");
  if (sandbox !== null) frame.setAttribute("sandbox", sandbox);
  // The page's policy forbids framing any address, so the frame is written
  // in place and loads this script from the app's own origin.
  frame.src = "/index.html#" + key;
  const seen = new Promise((resolve) => {
    window.addEventListener("message", (event) => {
      if (event.source === frame.contentWindow) resolve(event.data);
    });
    setTimeout(() => resolve("no report"), 3000);
  });
  document.body.appendChild(frame);
  return seen;
}

// The policy each app-scheme response carries, and what it stops: a fetch to
// another origin and an inline script (besides the frame above).
const violations = [];
document.addEventListener("securitypolicyviolation", (e) => violations.push(e.effectiveDirective));

async function policies() {
  const headers = {};
  for (const path of ["/", "/index.html", "/assets/index.f98bf8f0.js", "/assets/index.a7572b7d.css",
                      "/assets/favicon.63a26457.svg", "/no-such-asset"]) {
    const response = await fetch(path);
    headers[path] = response.headers.get("Content-Security-Policy");
  }
  return headers;
}

async function blocked() {
  const outside = await fetch("http://127.0.0.1:9/").then(() => "fetched", () => "refused");
  const script = document.createElement("script");
  script.textContent = "window.inlineRan = true;";
  document.body.appendChild(script);
  await new Promise((resolve) => setTimeout(resolve, 200));
  return { outside, inline: window.inlineRan === true ? "ran" : "refused" };
}

// Messages the shell must survive: nesting no copy of a value could take, and
// a number no double holds. Posted raw, as a page script could.
function hostileMessages() {
  const handler = window.webkit.messageHandlers.korvane;
  const deep = "[".repeat(100000) + "]".repeat(100000);
  handler.postMessage(`{"cmd":"plugin:store|set","args":{"path":"${FILE}","key":"deep","value":${deep}},"callback":1,"error":2}`);
  handler.postMessage(`{"cmd":"get_result_detail","args":${deep},"callback":3,"error":4}`);
  handler.postMessage(`{"cmd":"get_result_detail","args":{"index":1e400},"callback":5,"error":6}`);
}

// A link over the whole page. The test right-clicks it: no item of a link's
// menu is offered, so no menu shows. The page notes that the click arrived.
const link = document.createElement("a");
link.href = "/assets/favicon.63a26457.svg";
link.style.cssText = "position:fixed;top:0;left:0;right:0;bottom:0";
document.body.appendChild(link);
document.addEventListener("contextmenu", () => {
  bridge.store.set(FILE, "contextMenu", true).then(() => bridge.store.save(FILE));
});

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
  report.unreadable = await within(bridge.store.set(FILE, "unreadable", "\ud800"), 3000);
  report.sandboxedFrame = await frameBridge("allow-scripts", "fromSandboxedFrame");
  report.sameOriginFrame = await frameBridge(null, "fromSameOriginFrame");
  report.unsigned = await unsignedMessage();
  report.policies = await policies();
  report.blocked = await blocked();
  report.violations = [...new Set(violations)].sort();
  hostileMessages();
  await bridge.store.set(FILE, "probe", report);
  await bridge.store.save(FILE);
  // A shortcut this page leaves registered when it is loaded again.
  await bridge.globalShortcut.register("Ctrl+Shift+F8", () => {});
  // And a call it leaves waiting: a folder chooser that the test closes later.
  bridge.dialog.open({ title: "Left waiting", directory: true });
  location.reload();
}

// The page loaded a second time listens again, as the app's page does, and
// registers the same shortcut: it must be taken (the earlier page's is
// dropped) and call this page when pressed.
async function reloaded() {
  bridge.listen("close-requested", () => bridge.window.hide());
  const pressed = () => bridge.store.set(FILE, "pressedAfterReload", true).then(() => bridge.store.save(FILE));
  const registered = await settle(bridge.globalShortcut.register("Ctrl+Shift+F8", pressed));
  // This page's call ids start at 1 again, while the earlier page's chooser
  // still waits under one of them: more calls than the earlier page made,
  // each of which must get its own answer.
  const wrong = [];
  for (let i = 0; i < 60; ++i) {
    const answer = await settle(bridge.path.dirname(`/page/${i}/x`));
    if (answer.ok !== `/page/${i}`) wrong.push(answer);
  }
  await bridge.store.set(FILE, "callsAfterReload", wrong.length === 0 ? "each answered" : wrong);
  await bridge.store.set(FILE, "afterReload", registered);
  await bridge.store.save(FILE);
}

if (window.top !== window) frameProbe();
else bridge.store.get(FILE, "probe").then((done) => (done ? reloaded() : probe()));
