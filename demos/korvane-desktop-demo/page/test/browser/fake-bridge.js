// The bridge a window shell would inject, for a page served by the harness:
// commands go to the real command layer through the harness's WebSocket,
// which brings its events back too; the shell's own operations (window,
// shortcuts, chooser, opener, store) are recorded in window.__shell so that
// tests can read and drive them.
(() => {
  const config = window.__SHELL_CONFIG__ ?? {};
  const shell = {
    calls: [],
    listeners: {},
    shortcuts: {},
    store: { ...(config.store ?? { mainHotkey: "CmdOrCtrl+Shift+Space" }) },
    headings: [],
    invokes: [],
    // Register errors by accelerator, and the error of every save while set;
    // tests change both as they go.
    shortcutErrors: {},
    saveError: null,
  };
  window.__shell = shell;
  const record = (op, ...args) => shell.calls.push({ op, args, at: performance.now() });

  const emit = (event, payload) => {
    for (const handler of shell.listeners[event] ?? []) handler(payload);
  };
  shell.emit = emit;
  shell.fireShortcut = (accelerator) => shell.shortcuts[accelerator]?.();

  const socket = new WebSocket(`ws://${location.host}/__harness`);
  const socketOpen = new Promise((resolve) => socket.addEventListener("open", resolve, { once: true }));
  const answers = new Map();
  let nextId = 0;
  socket.onmessage = (message) => {
    const data = JSON.parse(message.data);
    if ("event" in data) return emit(data.event, data.payload);
    answers.get(data.id)(data);
    answers.delete(data.id);
  };

  window.__KORVANE__ = {
    async invoke(cmd, args) {
      record("invoke", cmd, args);
      // `invokeErrors`: by command, the errors of its next calls, in turn.
      const refused = config.invokeErrors?.[cmd]?.shift();
      if (refused !== undefined) throw refused;
      const timing = { cmd, args, start: performance.now() };
      await socketOpen;
      const id = nextId++;
      const answer = await new Promise((resolve) => {
        answers.set(id, resolve);
        socket.send(JSON.stringify({ id, cmd, args }));
      });
      timing.end = performance.now();
      timing.reply = answer.ok;
      shell.invokes.push(timing);
      if ("err" in answer) throw answer.err;
      return answer.ok;
    },
    async listen(event, handler) {
      record("listen", event);
      (shell.listeners[event] ??= []).push(handler);
    },
    window: {
      label: "main",
      hide: async () => record("hide"),
      show: async () => record("show"),
      unminimize: async () => record("unminimize"),
      setFocus: async () => record("setFocus"),
    },
    globalShortcut: {
      async register(accelerator, handler) {
        record("register", accelerator);
        if ((config.refuseShortcuts ?? []).includes(accelerator)) throw `cannot register ${accelerator}`;
        if (accelerator in shell.shortcutErrors) throw shell.shortcutErrors[accelerator];
        shell.shortcuts[accelerator] = handler;
      },
      async unregister(accelerator) {
        record("unregister", accelerator);
        delete shell.shortcuts[accelerator];
      },
    },
    path: {
      documentDir: async () => {
        const refused = config.documentsErrors?.shift();
        if (refused !== undefined) throw refused;
        return config.documents ?? "/root/Documents";
      },
      dirname: async (p) => {
        record("dirname", p);
        const cut = p.lastIndexOf("/");
        return cut <= 0 ? "/" : p.slice(0, cut);
      },
    },
    dialog: {
      async open(options) {
        record("dialog", options);
        const refused = config.chooserErrors?.shift();
        if (refused !== undefined) throw refused;
        // `chooserAnswers`: one answer per opening, in turn; {hold: true}
        // keeps the chooser open until the test calls answerChooser.
        if (Array.isArray(config.chooserAnswers)) {
          const answer = config.chooserAnswers.shift() ?? null;
          if (answer?.hold !== true) return answer;
          return new Promise((resolve) => (shell.answerChooser = resolve));
        }
        return config.chooserAnswer ?? null;
      },
    },
    opener: {
      async open(p) {
        record("open", p);
        if (config.openErrors && p in config.openErrors) throw config.openErrors[p];
      },
    },
    store: {
      async get(file, key) {
        record("storeGet", file, key);
        return key in shell.store ? shell.store[key] : null;
      },
      async set(file, key, value) {
        record("storeSet", file, key, value);
        shell.store[key] = value;
      },
      async save(file) {
        record("storeSave", file);
        if (shell.saveError) throw shell.saveError;
      },
    },
  };

  // Every text the loading screen's heading has shown, in order. Several
  // changes can land in one task, so earlier texts come from the records.
  const noteHeading = (text) => {
    if (text != null && shell.headings.at(-1) !== text) shell.headings.push(text);
  };
  new MutationObserver((records) => {
    for (const record of records) {
      if (!record.target.parentElement?.closest?.("h1") && record.target.nodeName !== "H1") continue;
      if (record.type === "characterData") noteHeading(record.oldValue);
      for (const node of record.removedNodes) noteHeading(node.textContent);
    }
    noteHeading(document.querySelector("h1")?.textContent);
  }).observe(document, { subtree: true, childList: true, characterData: true, characterDataOldValue: true });
})();
