import debounce from "lodash.debounce";
import { useEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { useHotkeys } from "react-hotkeys-hook";
import type { HotkeyOutcome } from "./hotkey";
import { shortcutRefusal } from "./native";
import type { ResultListHandle } from "./ResultList";
import { LoadingScreen } from "./LoadingScreen";
import { SearchScreen } from "./SearchScreen";
import { SettingsDialog } from "./SettingsDialog";
import { usePage } from "./context";

interface MessagePayload {
  message: string;
}

const QUERY_DEBOUNCE_MS = 250;

// The page's keys act on key-down wherever the focus is, text inputs
// included, and never do their default action (no caret move, no submit).
const KEY_OPTIONS = { enableOnFormTags: true, preventDefault: true } as const;

export function App() {
  const { shell, hotkeys } = usePage();
  const [dbLoaded, setDbLoaded] = useState(false);
  // Why the start-up stopped short of a loaded folder, shown on the loading
  // screen with the offer to choose one again; null while it goes on.
  const [startFailure, setStartFailure] = useState<string | null>(null);
  // What came of registering the stored hotkey at start-up, when it failed:
  // the settings dialog says so as it opens.
  const [startHotkey, setStartHotkey] = useState<HotkeyOutcome | null>(null);
  const [loadingMessage, setLoadingMessage] = useState("Loading...");
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [query, setQuery] = useState("");
  const searchInput = useRef<HTMLInputElement | null>(null);
  const started = useRef(false);
  const resultList = useRef<ResultListHandle | null>(null);

  // One trailing-edge debounce for the page's whole life: the query settles
  // 250 ms after the last change of the input.
  const settleQuery = useMemo(() => debounce((text: string) => setQuery(text), QUERY_DEBOUNCE_MS), []);

  // While the settings dialog is open its field keeps the keys: Enter there
  // must not open the hit behind the dialog.
  const keyOptions = { ...KEY_OPTIONS, enabled: !settingsOpen };
  // Enter acts on the text in the search input, not on the list of an older
  // text that the debounce has not replaced yet: the pending settle runs now,
  // and the new list opens its selected row once that row is in.
  const openSelected = (mode: "open" | "openFolder") => {
    flushSync(() => settleQuery.flush());
    resultList.current?.open(mode);
  };
  useHotkeys("enter", () => openSelected("open"), keyOptions);
  // Cmd is the Meta key (the Windows key on a PC keyboard).
  useHotkeys("ctrl+enter, meta+enter", () => openSelected("openFolder"), keyOptions);
  useHotkeys("up", () => resultList.current?.selectPrevious(), keyOptions);
  useHotkeys("down", () => resultList.current?.selectNext(), keyOptions);

  // The window's focus event leaves the focus in an open dialog; once the
  // dialog closes, typing goes on in the search input.
  const settingsOpenNow = useRef(settingsOpen);
  useEffect(() => {
    const wasOpen = settingsOpenNow.current;
    settingsOpenNow.current = settingsOpen;
    if (wasOpen && !settingsOpen) searchInput.current?.focus();
  }, [settingsOpen]);

  // Asks for the folder to index and indexes it. A step that fails, or a
  // cancelled chooser, ends the attempt: the loading screen says why and
  // offers the chooser again.
  const chooseAndLoad = async () => {
    setStartFailure(null);
    const step = async <T,>(what: string, work: () => Promise<T>): Promise<T> => {
      try {
        return await work();
      } catch (error) {
        console.error(error);
        throw `${what}: ${String(error)}`;
      }
    };
    try {
      const documents = await step("Cannot find the Documents folder", () => shell.documentDir());
      const folderToIndex = await step("Cannot open the folder chooser", () =>
        shell.chooseFolder("Choose folder to index", documents),
      );
      console.log("folderToIndex: " + folderToIndex);
      if (folderToIndex === null) throw "No folder was chosen";
      await step(`Cannot index ${folderToIndex}`, () => shell.loadDb(folderToIndex));
    } catch (failure) {
      setLoadingMessage("Loading...");
      setStartFailure(String(failure));
      return;
    }
    setDbLoaded(true);
  };

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    // Requested before the chain below so that the scan's progress events
    // reach the page; never waited for and never removed.
    void shell.listen("close-requested", () => void shell.hideWindow());
    void shell.listen("focus", () => {
      if (settingsOpenNow.current) return;
      searchInput.current?.focus();
      searchInput.current?.select();
    });
    // Each progress text is drawn as its event arrives, even when two arrive
    // before React would render.
    void shell.listen("loading-message", (payload) =>
      flushSync(() => setLoadingMessage((payload as MessagePayload).message)),
    );
    void (async () => {
      try {
        await hotkeys.registerMainHotkey();
      } catch (error) {
        console.error(error);
        const { kind, why } = shortcutRefusal(error);
        const inUse = hotkeys.currentHotkey();
        setStartHotkey({
          refused: kind,
          why,
          inUse: typeof inUse === "string" && inUse !== "" ? inUse : null,
        });
      }
      await chooseAndLoad();
    })();
  }, [shell, hotkeys]);

  return (
    <div style={{ display: "flex", flexDirection: "column", height: "100vh" }}>
      <SettingsDialog open={settingsOpen} onClose={() => setSettingsOpen(false)} startOutcome={startHotkey} />
      {dbLoaded ? (
        <SearchScreen
          query={query}
          onInput={settleQuery}
          searchInput={searchInput}
          resultList={resultList}
          onOpenSettings={() => setSettingsOpen(true)}
        />
      ) : (
        <LoadingScreen
          message={loadingMessage}
          failure={startFailure}
          onChooseFolder={() => void chooseAndLoad()}
        />
      )}
    </div>
  );
}
