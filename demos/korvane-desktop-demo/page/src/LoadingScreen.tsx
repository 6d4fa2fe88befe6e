import Button from "@mui/material/Button";
import CircularProgress from "@mui/material/CircularProgress";

const HEADING_STYLE = { fontSize: "1.25rem", lineHeight: "1.75rem", fontWeight: "normal", margin: "1rem" };

export interface LoadingScreenProps {
  /** The start-up's progress text, under the spinner. */
  message: string;
  /** Why the start-up stopped (a cancelled chooser, a failed step), or null while it goes on. */
  failure: string | null;
  /** Asks for a folder again, offered once the start-up has stopped. */
  onChooseFolder: () => void;
}

/**
 * The screen before the search screen: a spinner over `message` while the
 * start-up goes on, or, once it has stopped, what stopped it and a button
 * that asks for a folder again.
 */
export function LoadingScreen({ message, failure, onChooseFolder }: LoadingScreenProps) {
  return (
    <div
      style={{
        flex: 1,
        display: "flex",
        flexDirection: "column",
        alignItems: "center",
        justifyContent: "center",
      }}
    >
      {failure !== null ? (
        <>
          <h1 style={{ ...HEADING_STYLE, textAlign: "center", overflowWrap: "anywhere" }}>{failure}</h1>
          <Button
            variant="contained"
            autoFocus
            onClick={onChooseFolder}
            // The page's own Enter key cancels the key's default action, the
            // button's click among them; so the button takes Enter itself.
            onKeyDown={(event) => {
              if (event.key !== "Enter") return;
              event.preventDefault();
              if (!event.repeat) onChooseFolder();
            }}
          >
            Choose folder to index
          </Button>
        </>
      ) : (
        <>
          <CircularProgress size={64} />
          <h1 style={HEADING_STYLE}>{message}</h1>
        </>
      )}
    </div>
  );
}
