import SettingsIcon from "@mui/icons-material/Settings";
import IconButton from "@mui/material/IconButton";
import Snackbar from "@mui/material/Snackbar";
import { useState } from "react";
import type { MouseEvent, MutableRefObject, Ref } from "react";
import { ResultList } from "./ResultList";
import type { ResultListHandle } from "./ResultList";
import "./search.css";

/** How long the word that a path could not be opened stays, unless clicked away. */
const OPEN_FAILURE_MS = 6000;

export interface SearchScreenProps {
  /** The settled search text; each new value makes a new result list. */
  query: string;
  /** Called with the input's text on every change (the caller debounces). */
  onInput: (text: string) => void;
  searchInput: MutableRefObject<HTMLInputElement | null>;
  resultList: Ref<ResultListHandle>;
  onOpenSettings: () => void;
}

export function SearchScreen({ query, onInput, searchInput, resultList, onOpenSettings }: SearchScreenProps) {
  const [openFailure, setOpenFailure] = useState<string | null>(null);
  const typeOn = () => searchInput.current?.focus();
  // As in a desktop program, a press on the screen's rows, headers, footer or
  // buttons does not take the focus from the search input: typing goes on
  // there. The click itself still reaches what was pressed.
  const keepFocus = (event: MouseEvent) => {
    if (event.target === searchInput.current) return;
    event.preventDefault();
    typeOn();
  };

  return (
    <div className="search-screen" onMouseDown={keepFocus}>
      <div className="search-bar">
        <div className="search-icon">
          <svg
            viewBox="0 0 24 24"
            fill="none"
            stroke="currentColor"
            strokeWidth={2}
            strokeLinecap="round"
            strokeLinejoin="round"
          >
            <path d="M21 21l-6-6m2-5a7 7 0 11-14 0 7 7 0 0114 0z" />
          </svg>
        </div>
        <input
          ref={searchInput}
          className="search-input"
          type="search"
          placeholder="Search files..."
          spellCheck={false}
          autoFocus
          onChange={(event) => onInput(event.target.value)}
        />
        <IconButton style={{ marginLeft: "0.25rem" }} aria-label="Settings" onClick={onOpenSettings}>
          <SettingsIcon />
        </IconButton>
      </div>
      <ResultList
        key={query}
        query={query}
        ref={resultList}
        onOpenFailed={(path, reason) => setOpenFailure(`Cannot open ${path}: ${reason}`)}
        onRowClick={typeOn}
      />
      <div className="search-footer">
        <span className="key-hint">
          <code className="key-chip">Enter</code>: Open
        </span>
        <span className="key-hint">
          <code className="key-chip">Cmd/Ctrl</code>+<code className="key-chip">Enter</code>: Open containing
          folder
        </span>
      </div>
      <Snackbar
        open={openFailure !== null}
        message={openFailure}
        autoHideDuration={OPEN_FAILURE_MS}
        onClose={() => setOpenFailure(null)}
        // A click on the message takes it away; the press, as any on this
        // screen, leaves the focus in the search input.
        slotProps={{ content: { onClick: () => setOpenFailure(null) } }}
      />
    </div>
  );
}
