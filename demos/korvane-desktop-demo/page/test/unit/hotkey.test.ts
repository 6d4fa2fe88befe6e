import { describe, expect, it } from "vitest";
import { createHotkeys, MAIN_HOTKEY_KEY, STORE_FILE } from "../../src/hotkey";
import type { Shell } from "../../src/native";

/**
 * A shell with a store of one value and a shortcut table that refuses the
 * texts of `refuse` with the given error, as the window shell does, and one
 * that is held: nothing registers it twice.
 */
function fakeShell(stored: unknown, refuse: Record<string, string> = {}) {
  const calls: string[] = [];
  const registered = new Set<string>();
  const store = { value: stored, saved: stored, saveError: null as string | null };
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
      if (store.saveError !== null) throw store.saveError;
      store.saved = store.value;
    },
    registerShortcut: async (accelerator: string) => {
      calls.push(`register ${accelerator}`);
      if (accelerator in refuse) throw refuse[accelerator];
      if (registered.has(accelerator)) throw `shortcut unavailable: "${accelerator}" is registered already`;
      registered.add(accelerator);
    },
    unregisterShortcut: async (accelerator: string) => {
      calls.push(`unregister ${accelerator}`);
      registered.delete(accelerator);
    },
  } as unknown as Shell;
  return { shell, calls, registered, store };
}

const changes = (calls: string[]) => calls.filter((c) => !c.startsWith("get"));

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

  it("registers the previous text again after a failed register, so currentHotkey stays true", async () => {
    const { shell, calls, registered, store } = fakeShell("Alt+K", {
      "Nonsense+Key": 'invalid accelerator: unknown modifier "Nonsense"',
    });
    const hotkeys = createHotkeys(shell);
    await hotkeys.registerMainHotkey();

    store.value = "Nonsense+Key";
    await expect(hotkeys.registerMainHotkey()).rejects.toBe(
      'invalid accelerator: unknown modifier "Nonsense"',
    );
    expect(hotkeys.currentHotkey()).toBe("Alt+K");
    expect([...registered]).toEqual(["Alt+K"]);

    store.value = "Alt+J";
    await hotkeys.registerMainHotkey();
    expect(changes(calls)).toEqual([
      "register Alt+K",
      "unregister Alt+K",
      "register Nonsense+Key",
      "register Alt+K",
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

describe("updateMainHotkey", () => {
  const OLD = "CmdOrCtrl+Shift+Space";

  async function started(refuse: Record<string, string> = {}) {
    const fake = fakeShell(OLD, refuse);
    const hotkeys = createHotkeys(fake.shell);
    await hotkeys.registerMainHotkey();
    fake.calls.length = 0;
    return { ...fake, hotkeys };
  }

  it("registers the new text, then stores and saves it", async () => {
    const { hotkeys, calls, registered, store } = await started();
    expect(await hotkeys.updateMainHotkey("Alt+K")).toEqual({ refused: null, inUse: "Alt+K" });
    expect(changes(calls)).toEqual([`unregister ${OLD}`, "register Alt+K", 'set "Alt+K"', "save"]);
    expect([...registered]).toEqual(["Alt+K"]);
    expect(store.saved).toBe("Alt+K");
    expect(hotkeys.currentHotkey()).toBe("Alt+K");

    // An empty text leaves no hotkey, and is stored.
    expect(await hotkeys.updateMainHotkey("")).toEqual({ refused: null, inUse: null });
    expect(registered.size).toBe(0);
    expect(store.saved).toBe("");
  });

  it("keeps the old hotkey registered and the file unchanged for a text the shell refuses", async () => {
    const cases = [
      {
        text: "Foo+Bar",
        error: 'invalid accelerator: unknown modifier "Foo"',
        refused: "invalid",
        why: 'unknown modifier "Foo"',
      },
      {
        text: "Ctrl+F8",
        error: 'shortcut unavailable: another program holds "Ctrl+F8"',
        refused: "unavailable",
        why: 'another program holds "Ctrl+F8"',
      },
      // A text of another form is shown whole.
      {
        text: "Ctrl+F9",
        error: "the window main is closed",
        refused: "unavailable",
        why: "the window main is closed",
      },
    ] as const;
    for (const { text, error, refused, why } of cases) {
      const { hotkeys, calls, registered, store } = await started({ [text]: error });
      expect(await hotkeys.updateMainHotkey(text)).toEqual({ refused, why, inUse: OLD });
      expect(changes(calls)).toEqual([`unregister ${OLD}`, `register ${text}`, `register ${OLD}`]);
      expect([...registered]).toEqual([OLD]);
      expect(hotkeys.currentHotkey()).toBe(OLD);
      expect([store.value, store.saved]).toEqual([OLD, OLD]);

      // Going back to the old text works: it is still registered, and saved again.
      calls.length = 0;
      expect(await hotkeys.updateMainHotkey(OLD)).toEqual({ refused: null, inUse: OLD });
      expect(changes(calls)).toEqual([`set "${OLD}"`, "save"]);
      expect([...registered]).toEqual([OLD]);
    }
  });

  it("takes everything back when the file cannot be saved", async () => {
    const { hotkeys, calls, registered, store } = await started();
    store.saveError = "cannot write /x/korvane-demo-settings.json: Is a directory";
    expect(await hotkeys.updateMainHotkey("Alt+K")).toEqual({
      refused: "unsaved",
      why: "cannot write /x/korvane-demo-settings.json: Is a directory",
      inUse: OLD,
    });
    expect(changes(calls)).toEqual([
      `unregister ${OLD}`,
      "register Alt+K",
      'set "Alt+K"',
      "save",
      `set "${OLD}"`,
      "unregister Alt+K",
      `register ${OLD}`,
    ]);
    expect([...registered]).toEqual([OLD]);
    // The current values hold the old text again, so no later save writes the new one.
    expect([store.value, store.saved]).toEqual([OLD, OLD]);
  });

  it("says that no hotkey is in use when the old one cannot be registered again", async () => {
    const { hotkeys, registered, shell } = await started({
      "Foo+Bar": "invalid accelerator: unknown modifier",
    });
    const register = shell.registerShortcut;
    shell.registerShortcut = async (accelerator, handler) => {
      if (accelerator === OLD) throw "shortcut unavailable: another program holds it";
      return register(accelerator, handler);
    };
    const outcome = await hotkeys.updateMainHotkey("Foo+Bar");
    expect(outcome).toEqual({ refused: "invalid", why: "unknown modifier", inUse: null });
    expect(registered.size).toBe(0);
    expect(hotkeys.currentHotkey()).toBe(null);
  });

  it("runs one update at a time", async () => {
    const { hotkeys, calls, registered } = await started();
    await Promise.all([hotkeys.updateMainHotkey("Alt+K"), hotkeys.updateMainHotkey("Alt+J")]);
    expect(changes(calls)).toEqual([
      `unregister ${OLD}`,
      "register Alt+K",
      'set "Alt+K"',
      "save",
      "unregister Alt+K",
      "register Alt+J",
      'set "Alt+J"',
      "save",
    ]);
    expect([...registered]).toEqual(["Alt+J"]);
  });
});
