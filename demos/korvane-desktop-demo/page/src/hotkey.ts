import { shortcutRefusal } from "./native";
import type { Shell } from "./native";

/** The settings store the desktop program declares; it accepts no other file. */
export const STORE_FILE = "korvane-demo-settings.json";
export const MAIN_HOTKEY_KEY = "mainHotkey";

/**
 * What an update of the hotkey came to: `refused` is null when the text is
 * registered and stored, else why it is neither ("invalid": no accelerator;
 * "unavailable": the combination cannot be taken; "unsaved": the file cannot
 * be written), with the shell's or the store's text in `why`. `inUse` is the
 * accelerator registered afterwards, null for none.
 */
export type HotkeyOutcome =
  | { refused: null; inUse: string | null }
  | { refused: "invalid" | "unavailable" | "unsaved"; why: string; inUse: string | null };

export interface Hotkeys {
  /** The stored JSON value under `mainHotkey`: normally a text, null when absent. */
  getMainHotkey(): Promise<unknown>;
  /** Sets the stored value, then saves the file; finishes after the save. */
  setMainHotkey(text: string): Promise<void>;
  /** (Re)registers the global hotkey from the stored value. */
  registerMainHotkey(): Promise<void>;
  /**
   * Registers `text` in place of the hotkey in use, then stores and saves it.
   * Either both happen, or neither: a text that cannot be registered or saved
   * leaves the previous hotkey registered and the stored value as it was.
   */
  updateMainHotkey(text: string): Promise<HotkeyOutcome>;
  /** The accelerator registered now, or null (or "") for none. */
  currentHotkey(): unknown;
}

function isNonEmptyText(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

/** One set of hotkey operations for the page's life; it owns `currentHotkey`. */
export function createHotkeys(shell: Shell): Hotkeys {
  let currentHotkey: unknown = null;

  // One change at a time: two quick updates must not interleave their
  // unregister and register requests.
  let queue: Promise<unknown> = Promise.resolve();
  const serial = <T>(work: () => Promise<T>): Promise<T> => {
    const run = queue.then(work, work);
    queue = run.catch(() => undefined);
    return run;
  };

  const onHotkey = async () => {
    console.log("Shortcut triggered!");
    console.log(shell.windowLabel());
    await shell.showWindow();
    await shell.unminimizeWindow();
    await shell.focusWindow();
  };
  const register = (text: string) => shell.registerShortcut(text, () => void onHotkey());

  // Registers `next` (nothing for an empty or absent value) in place of the
  // hotkey in use. The old one goes first, since the new text may name the
  // same combination; when the new one then fails, the old one is registered
  // again before the error goes to the caller, so that currentHotkey always
  // names what is registered.
  const replace = async (next: unknown) => {
    const previous = currentHotkey;
    if (isNonEmptyText(previous)) {
      await shell.unregisterShortcut(previous);
      currentHotkey = null;
    }
    if (isNonEmptyText(next)) {
      try {
        await register(next);
      } catch (error) {
        if (isNonEmptyText(previous)) {
          await register(previous).then(
            () => (currentHotkey = previous),
            (again: unknown) => console.error(again),
          );
        }
        throw error;
      }
    }
    currentHotkey = next;
  };

  const getMainHotkey = () => shell.storeGet(STORE_FILE, MAIN_HOTKEY_KEY);
  const setMainHotkey = async (text: string) => {
    await shell.storeSet(STORE_FILE, MAIN_HOTKEY_KEY, text);
    await shell.storeSave(STORE_FILE);
  };
  const inUse = () => (isNonEmptyText(currentHotkey) ? currentHotkey : null);

  return {
    getMainHotkey,
    setMainHotkey,
    registerMainHotkey: () =>
      serial(async () => {
        const stored = await getMainHotkey();
        if (stored !== currentHotkey) await replace(stored);
      }),
    updateMainHotkey: (text) =>
      serial(async (): Promise<HotkeyOutcome> => {
        // Registered first and stored after: a text the shell refuses never
        // reaches the file.
        let before: unknown;
        try {
          before = await getMainHotkey();
        } catch (error) {
          return { refused: "unsaved", why: String(error), inUse: inUse() };
        }
        const previous = currentHotkey;
        if (text !== previous) {
          try {
            await replace(text);
          } catch (error) {
            const { kind, why } = shortcutRefusal(error);
            return { refused: kind, why, inUse: inUse() };
          }
        }
        try {
          await setMainHotkey(text);
        } catch (error) {
          // The store's current values go back too, or the save at the
          // program's exit would still write the text; so does the hotkey.
          await shell.storeSet(STORE_FILE, MAIN_HOTKEY_KEY, before).catch(console.error);
          if (text !== previous) await replace(previous).catch(console.error);
          return { refused: "unsaved", why: String(error), inUse: inUse() };
        }
        return { refused: null, inUse: inUse() };
      }),
    currentHotkey: () => currentHotkey,
  };
}
