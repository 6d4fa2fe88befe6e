import Button from "@mui/material/Button";
import Dialog from "@mui/material/Dialog";
import DialogActions from "@mui/material/DialogActions";
import DialogTitle from "@mui/material/DialogTitle";
import TextField from "@mui/material/TextField";
import { useEffect, useRef, useState } from "react";
import { usePage } from "./context";
import type { HotkeyOutcome } from "./hotkey";

const REFUSALS = {
  invalid: "Not a valid hotkey",
  unavailable: "Cannot be taken",
  unsaved: "Cannot be saved",
} as const;

/**
 * The lines under the field after an "Update": why it was refused, if it was,
 * drawn in the error colour, then what is in use, in the helper text's own.
 */
function outcomeLines(outcome: HotkeyOutcome) {
  const inUse = outcome.inUse === null ? "No hotkey in use" : `Hotkey in use: ${outcome.inUse}`;
  const lines = [{ text: inUse, refusal: false }];
  if (outcome.refused !== null)
    lines.unshift({ text: `${REFUSALS[outcome.refused]}: ${outcome.why}`, refusal: true });
  return lines.map(({ text, refusal }) => (
    <span key={text} style={{ display: "block" }} className={refusal ? "hotkey-refusal" : "hotkey-in-use"}>
      {text}
    </span>
  ));
}

export interface SettingsDialogProps {
  open: boolean;
  onClose: () => void;
  /** What came of registering the stored hotkey at start-up, shown until the next "Update". */
  startOutcome?: HotkeyOutcome | null;
}

export function SettingsDialog({ open, onClose, startOutcome = null }: SettingsDialogProps) {
  const { hotkeys } = usePage();
  const [hotkeyText, setHotkeyText] = useState("");
  const [outcome, setOutcome] = useState<HotkeyOutcome | null>(startOutcome);
  const field = useRef<HTMLInputElement | null>(null);

  // The start-up's registration ends after the dialog is made.
  useEffect(() => {
    if (startOutcome !== null) setOutcome(startOutcome);
  }, [startOutcome]);

  // Read once when the dialog is created at page start, not at each opening,
  // so a reopened dialog shows what was last typed.
  useEffect(() => {
    void hotkeys.getMainHotkey().then((value) => {
      if (typeof value === "string") setHotkeyText(value);
    });
  }, [hotkeys]);

  // The focus goes back to the field, so that a refused text can be put
  // right at once.
  const update = async () => {
    field.current?.focus();
    setOutcome(await hotkeys.updateMainHotkey(hotkeyText));
  };

  // No onClose on the dialog: neither Escape nor a click outside closes it,
  // only "Close". The focus does not go back to the gear button: the page
  // gives it to the search input.
  return (
    <Dialog open={open} disableRestoreFocus>
      <DialogTitle>Settings</DialogTitle>
      <div style={{ display: "flex", alignItems: "center", padding: "0.75rem" }}>
        <TextField
          size="small"
          variant="outlined"
          label="Hotkey"
          value={hotkeyText}
          inputRef={field}
          // Enter in the field is "Update", as in a form.
          onKeyDown={(event) => {
            if (event.key !== "Enter" || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey)
              return;
            event.preventDefault();
            if (!event.repeat) void update();
          }}
          onChange={(event) => {
            setHotkeyText(event.target.value);
            setOutcome(null);
          }}
          error={outcome !== null && outcome.refused !== null}
          helperText={outcome && outcomeLines(outcome)}
          // The text wraps within the field's width instead of widening it.
          // After a refusal the kit draws the whole helper text in the error
          // colour; the line of what is in use keeps the plain one.
          slotProps={{
            formHelperText: {
              sx: {
                width: 0,
                minWidth: "100%",
                overflowWrap: "anywhere",
                "& .hotkey-in-use": { color: "text.secondary" },
              },
            },
          }}
        />
        <div style={{ paddingLeft: "1rem" }}>
          <Button variant="outlined" onClick={() => void update()}>
            Update
          </Button>
        </div>
      </div>
      <DialogActions>
        <Button autoFocus onClick={onClose}>
          Close
        </Button>
      </DialogActions>
    </Dialog>
  );
}
