import { describe, expect, it } from "vitest";
import { createHotkeys, MAIN_HOTKEY_KEY, STORE_FILE } from "../../src/hotkey";
import type { Shell } from "../../src/native";

/** A shell with a store of one value and a shortcut table that can refuse texts. */
function fakeShell(stored: unknown, refuse: string[] = []) {
  const calls: string[] = [];
  const registered = new Set<string>();
  const store = { value: stored };
  const shell = {
    storeGet: async (file: string, key: string) => {
      calls.push(`get ${file} ${key}`);
      return store.value;
    },
    storeSet: async (_file: string, _key: string, value: unknown) => {
      calls.push(`set ${JSON.stringify(value)}`);
      store.value = value;
    },
    storeSave: async () => {
      calls.push("save");
    },
    registerShortcut: async (accelerator: string) => {
      calls.push(`register ${accelerator}`);
      if (refuse.includes(accelerator)) throw `cannot register ${accelerator}`;
      registered.add(accelerator);
    },
    unregisterShortcut: async (accelerator: string) => {
      calls.push(`unregister ${accelerator}`);
      registered.delete(accelerator);
    },
  } as unknown as Shell;
  return { shell, calls, registered, store };
}

describe("registerMainHotkey", () => {
  it("registers the stored text once and does nothing while it is unchanged", async () => {
    const { shell, calls, registered } = fakeShell("CmdOrCtrl+Shift+Space");
    const hotkeys = createHotkeys(shell);
    await hotkeys.registerMainHotkey();
    await hotkeys.registerMainHotkey();
    expect(calls).toEqual([
      `get ${STORE_FILE} ${MAIN_HOTKEY_KEY}`,
      "register CmdOrCtrl+Shift+Space",
      `get ${STORE_FILE} ${MAIN_HOTKEY_KEY}`,
    ]);
    expect([...registered]).toEqual(["CmdOrCtrl+Shift+Space"]);
    expect(hotkeys.currentHotkey()).toBe("CmdOrCtrl+Shift+Space");
  });

  it("registers nothing for an absent value and unregisters for an empty one", async () => {
    const { shell, calls, registered, store } = fakeShell(null);
    const hotkeys = createHotkeys(shell);
    await hotkeys.registerMainHotkey();
    expect(calls.filter((c) => !c.startsWith("get"))).toEqual([]);

    store.value = "Alt+K";
    await hotkeys.registerMainHotkey();
    store.value = "";
    await hotkeys.registerMainHotkey();
    expect(calls.filter((c) => !c.startsWith("get"))).toEqual(["register Alt+K", "unregister Alt+K"]);
    expect(registered.size).toBe(0);
    expect(hotkeys.currentHotkey()).toBe("");
  });

  it("keeps the previous text after a failed register, and unregisters it again before the next one", async () => {
    const { shell, calls, registered, store } = fakeShell("Alt+K", ["Nonsense+Key"]);
    const hotkeys = createHotkeys(shell);
    await hotkeys.registerMainHotkey();

    store.value = "Nonsense+Key";
    await expect(hotkeys.registerMainHotkey()).rejects.toBe("cannot register Nonsense+Key");
    expect(hotkeys.currentHotkey()).toBe("Alt+K");
    expect(registered.size).toBe(0);

    store.value = "Alt+J";
    await hotkeys.registerMainHotkey();
    expect(calls.filter((c) => !c.startsWith("get"))).toEqual([
      "register Alt+K",
      "unregister Alt+K",
      "register Nonsense+Key",
      "unregister Alt+K",
      "register Alt+J",
    ]);
    expect([...registered]).toEqual(["Alt+J"]);
    expect(hotkeys.currentHotkey()).toBe("Alt+J");
  });
});

describe("setMainHotkey", () => {
  it("sets, then saves, and finishes only after the save", async () => {
    const { shell, calls } = fakeShell("Alt+K");
    let finishSave = () => {};
    shell.storeSave = () => {
      calls.push("save");
      return new Promise<void>((resolve) => (finishSave = resolve));
    };
    let done = false;
    const setting = createHotkeys(shell)
      .setMainHotkey("Alt+J")
      .then(() => (done = true));
    await new Promise((r) => setTimeout(r, 0));
    expect(calls).toEqual(['set "Alt+J"', "save"]);
    expect(done).toBe(false);
    finishSave();
    await setting;
    expect(done).toBe(true);
  });
});
