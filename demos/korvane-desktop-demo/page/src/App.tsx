import { useEffect, useRef, useState } from "react";
import { LoadingScreen } from "./LoadingScreen";
import { SearchScreen } from "./SearchScreen";
import { SettingsDialog } from "./SettingsDialog";
import { usePage } from "./context";

interface MessagePayload {
  message: string;
}

export function App() {
  const { shell, hotkeys } = usePage();
  const [dbLoaded, setDbLoaded] = useState(false);
  const [loadingMessage, setLoadingMessage] = useState("Loading...");
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [query, setQuery] = useState("");
  const searchInput = useRef<HTMLInputElement | null>(null);
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    // Requested before the chain below so that the scan's progress events
    // reach the page; never waited for and never removed.
    void shell.listen("close-requested", () => void shell.hideWindow());
    void shell.listen("focus", () => {
      searchInput.current?.focus();
      searchInput.current?.select();
    });
    void shell.listen("loading-message", (payload) =>
      setLoadingMessage((payload as MessagePayload).message),
    );
    // A failure from the Documents folder on (a cancelled chooser makes
    // load_db reject its null root) ends the chain and leaves the loading
    // screen up; the rejection reaches the console as an unhandled error.
    void (async () => {
      try {
        await hotkeys.registerMainHotkey();
      } catch (error) {
        console.error(error);
      }
      const documents = await shell.documentDir();
      const folderToIndex = await shell.chooseFolder("Choose folder to index", documents);
      console.log("folderToIndex: " + folderToIndex);
      await shell.loadDb(folderToIndex);
      setDbLoaded(true);
    })();
  }, [shell, hotkeys]);

  return (
    <div style={{ display: "flex", flexDirection: "column", height: "100vh" }}>
      <SettingsDialog open={settingsOpen} onClose={() => setSettingsOpen(false)} />
      {dbLoaded ? (
        <SearchScreen
          query={query}
          onQuery={setQuery}
          searchInput={searchInput}
          onOpenSettings={() => setSettingsOpen(true)}
        />
      ) : (
        <LoadingScreen message={loadingMessage} />
      )}
    </div>
  );
}
