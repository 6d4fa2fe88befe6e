import debounce from "lodash.debounce";
import { useEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { useHotkeys } from "react-hotkeys-hook";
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
  const [noFolderChosen, setNoFolderChosen] = useState(false);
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
  useHotkeys("enter", () => resultList.current?.open("open"), keyOptions);
  // Cmd is the Meta key (the Windows key on a PC keyboard).
  useHotkeys("ctrl+enter, meta+enter", () => resultList.current?.open("openFolder"), keyOptions);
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

  // Asks for the folder to index and indexes it. A cancelled chooser asks for
  // nothing more: the loading screen says so and offers the chooser again.
  const chooseAndLoad = async () => {
    setNoFolderChosen(false);
    const documents = await shell.documentDir();
    const folderToIndex = await shell.chooseFolder("Choose folder to index", documents);
    console.log("folderToIndex: " + folderToIndex);
    if (folderToIndex === null) {
      setNoFolderChosen(true);
      return;
    }
    await shell.loadDb(folderToIndex);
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
    // A failure from the Documents folder on ends the chain and leaves the
    // loading screen up; the rejection reaches the console as an unhandled
    // error.
    void (async () => {
      try {
        await hotkeys.registerMainHotkey();
      } catch (error) {
        console.error(error);
      }
      await chooseAndLoad();
    })();
  }, [shell, hotkeys]);

  return (
    <div style={{ display: "flex", flexDirection: "column", height: "100vh" }}>
      <SettingsDialog open={settingsOpen} onClose={() => setSettingsOpen(false)} />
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
          onChooseFolder={noFolderChosen ? () => void chooseAndLoad() : undefined}
        />
      )}
    </div>
  );
}
