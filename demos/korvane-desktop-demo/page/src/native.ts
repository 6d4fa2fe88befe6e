// The one module that talks to the native side. The window shell injects
// `window.__KORVANE__` before the page's scripts run; every other module goes
// through the `Shell` interface below, so tests can hand in a fake one.

export interface KorvaneBridge {
  invoke(cmd: string, args: unknown): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<void>;
  window: {
    hide(): Promise<void>;
    show(): Promise<void>;
    unminimize(): Promise<void>;
    setFocus(): Promise<void>;
    label: string;
  };
  globalShortcut: {
    register(accelerator: string, handler: () => void): Promise<void>;
    unregister(accelerator: string): Promise<void>;
  };
  path: { documentDir(): Promise<string>; dirname(path: string): Promise<string> };
  dialog: {
    open(options: {
      title: string;
      directory: true;
      multiple: false;
      defaultPath: string;
    }): Promise<string | null>;
  };
  opener: { open(path: string): Promise<void> };
  store: {
    get(file: string, key: string): Promise<unknown>;
    set(file: string, key: string, value: unknown): Promise<void>;
    save(file: string): Promise<void>;
  };
}

declare global {
  interface Window {
    __KORVANE__?: KorvaneBridge;
  }
}

/** {count, query}: the reply of `load_db` and `search_db`. */
export interface SearchResultSummary {
  count: number;
  query: string;
}

/** The reply of `get_result_detail` for one stored result. */
export interface SearchResultDetail {
  file_name: string;
  file_name_matches: boolean[];
  is_folder: boolean;
  path: string;
  path_matches: boolean[];
}

/** What the page needs of the native side. */
export interface Shell {
  loadDb(root: string | null): Promise<SearchResultSummary>;
  searchDb(query: string): Promise<SearchResultSummary>;
  getResultDetail(index: number): Promise<SearchResultDetail | null>;
  /** Listens on the page's own window; the listener stays for the page's life. */
  listen(
    event: "close-requested" | "focus" | "loading-message",
    handler: (payload: unknown) => void,
  ): Promise<void>;
  hideWindow(): Promise<void>;
  showWindow(): Promise<void>;
  unminimizeWindow(): Promise<void>;
  focusWindow(): Promise<void>;
  windowLabel(): string;
  registerShortcut(accelerator: string, handler: () => void): Promise<void>;
  unregisterShortcut(accelerator: string): Promise<void>;
  documentDir(): Promise<string>;
  dirname(path: string): Promise<string>;
  chooseFolder(title: string, defaultPath: string): Promise<string | null>;
  openPath(path: string): Promise<void>;
  storeGet(file: string, key: string): Promise<unknown>;
  storeSet(file: string, key: string, value: unknown): Promise<void>;
  storeSave(file: string): Promise<void>;
}

// The shell's register error is a text that begins with the kind of refusal.
const INVALID_ACCELERATOR = "invalid accelerator: ";
const SHORTCUT_UNAVAILABLE = "shortcut unavailable: ";

/** Why the shell refused a global shortcut, read from its register error. */
export interface ShortcutRefusal {
  /** "invalid": the text is no accelerator; "unavailable": the combination cannot be taken. */
  kind: "invalid" | "unavailable";
  why: string;
}

export function shortcutRefusal(error: unknown): ShortcutRefusal {
  const text = String(error);
  if (text.startsWith(INVALID_ACCELERATOR)) {
    return { kind: "invalid", why: text.slice(INVALID_ACCELERATOR.length) };
  }
  if (text.startsWith(SHORTCUT_UNAVAILABLE)) {
    return { kind: "unavailable", why: text.slice(SHORTCUT_UNAVAILABLE.length) };
  }
  return { kind: "unavailable", why: text };
}

function bridge(): KorvaneBridge {
  const found = window.__KORVANE__;
  if (!found) throw new Error("the window shell's bridge window.__KORVANE__ is missing");
  return found;
}

/** The real native side, reached through the bridge on each call. */
export const nativeShell: Shell = {
  loadDb: (root) => bridge().invoke("load_db", { root }) as Promise<SearchResultSummary>,
  searchDb: (query) => bridge().invoke("search_db", { query }) as Promise<SearchResultSummary>,
  getResultDetail: (index) =>
    bridge().invoke("get_result_detail", { index }) as Promise<SearchResultDetail | null>,
  listen: (event, handler) => bridge().listen(event, handler),
  hideWindow: () => bridge().window.hide(),
  showWindow: () => bridge().window.show(),
  unminimizeWindow: () => bridge().window.unminimize(),
  focusWindow: () => bridge().window.setFocus(),
  windowLabel: () => bridge().window.label,
  registerShortcut: (accelerator, handler) => bridge().globalShortcut.register(accelerator, handler),
  unregisterShortcut: (accelerator) => bridge().globalShortcut.unregister(accelerator),
  documentDir: () => bridge().path.documentDir(),
  dirname: (path) => bridge().path.dirname(path),
  chooseFolder: (title, defaultPath) =>
    bridge().dialog.open({ title, directory: true, multiple: false, defaultPath }),
  openPath: (path) => bridge().opener.open(path),
  storeGet: (file, key) => bridge().store.get(file, key),
  storeSet: (file, key, value) => bridge().store.set(file, key, value),
  storeSave: (file) => bridge().store.save(file),
};
