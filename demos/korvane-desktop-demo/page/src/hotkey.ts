import type { Shell } from "./native";

/** The settings store the desktop program declares; it accepts no other file. */
export const STORE_FILE = "korvane-demo-settings.json";
export const MAIN_HOTKEY_KEY = "mainHotkey";

export interface Hotkeys {
  /** The stored JSON value under `mainHotkey`: normally a text, null when absent. */
  getMainHotkey(): Promise<unknown>;
  /** Sets the stored value, then saves the file; finishes after the save. */
  setMainHotkey(text: string): Promise<void>;
  /** (Re)registers the global hotkey from the stored value. */
  registerMainHotkey(): Promise<void>;
  /** The accelerator registered now, or null for none. */
  currentHotkey(): unknown;
}

function isNonEmptyText(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

/** One set of hotkey operations for the page's life; it owns `currentHotkey`. */
export function createHotkeys(shell: Shell): Hotkeys {
  let currentHotkey: unknown = null;

  const onHotkey = async () => {
    console.log("Shortcut triggered!");
    console.log(shell.windowLabel());
    await shell.showWindow();
    await shell.unminimizeWindow();
    await shell.focusWindow();
  };

  const getMainHotkey = () => shell.storeGet(STORE_FILE, MAIN_HOTKEY_KEY);

  return {
    getMainHotkey,
    async setMainHotkey(text) {
      await shell.storeSet(STORE_FILE, MAIN_HOTKEY_KEY, text);
      await shell.storeSave(STORE_FILE);
    },
    async registerMainHotkey() {
      const stored = await getMainHotkey();
      if (stored === currentHotkey) return;
      // A failure below leaves currentHotkey as it was, so the next call asks
      // to unregister that text again before it registers a new one.
      if (isNonEmptyText(currentHotkey)) await shell.unregisterShortcut(currentHotkey);
      if (isNonEmptyText(stored)) await shell.registerShortcut(stored, () => void onHotkey());
      currentHotkey = stored;
    },
    currentHotkey: () => currentHotkey,
  };
}
