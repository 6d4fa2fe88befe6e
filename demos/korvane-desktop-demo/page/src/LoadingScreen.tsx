import Button from "@mui/material/Button";
import CircularProgress from "@mui/material/CircularProgress";

const HEADING_STYLE = { fontSize: "1.25rem", lineHeight: "1.75rem", fontWeight: "normal", margin: "1rem" };

/**
 * The screen before the search screen: a spinner over `message` while the
 * start-up goes on, or, given `onChooseFolder`, the word that no folder was
 * chosen and a button that asks for one again.
 */
export function LoadingScreen({ message, onChooseFolder }: { message: string; onChooseFolder?: () => void }) {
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
      {onChooseFolder ? (
        <>
          <h1 style={HEADING_STYLE}>No folder was chosen</h1>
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
