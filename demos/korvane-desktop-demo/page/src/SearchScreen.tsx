import SettingsIcon from "@mui/icons-material/Settings";
import IconButton from "@mui/material/IconButton";
import type { MutableRefObject, Ref } from "react";
import { ResultList } from "./ResultList";
import type { ResultListHandle } from "./ResultList";
import "./search.css";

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
  return (
    <div className="search-screen">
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
      <ResultList query={query} ref={resultList} />
      <div className="search-footer">
        <span>
          <code className="key-chip">Enter</code>: Open
        </span>
        <span>
          <code className="key-chip">Cmd/Ctrl</code>+<code className="key-chip">Enter</code>: Open containing
          folder
        </span>
      </div>
    </div>
  );
}
