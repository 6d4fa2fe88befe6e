import Button from "@mui/material/Button";
import Dialog from "@mui/material/Dialog";
import DialogActions from "@mui/material/DialogActions";
import DialogTitle from "@mui/material/DialogTitle";
import TextField from "@mui/material/TextField";
import { useEffect, useState } from "react";
import { usePage } from "./context";
import type { HotkeyOutcome } from "./hotkey";

const REFUSALS = {
  invalid: "Not a valid hotkey",
  unavailable: "Cannot be taken",
  unsaved: "Cannot be saved",
} as const;

/** The lines under the field after an "Update": why it was refused, if it was, and what is in use. */
function outcomeLines(outcome: HotkeyOutcome): string[] {
  const inUse = outcome.inUse === null ? "No hotkey in use" : `Hotkey in use: ${outcome.inUse}`;
  return outcome.refused === null ? [inUse] : [`${REFUSALS[outcome.refused]}: ${outcome.why}`, inUse];
}

export function SettingsDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { hotkeys } = usePage();
  const [hotkeyText, setHotkeyText] = useState("");
  const [outcome, setOutcome] = useState<HotkeyOutcome | null>(null);

  // Read once when the dialog is created at page start, not at each opening,
  // so a reopened dialog shows what was last typed.
  useEffect(() => {
    void hotkeys.getMainHotkey().then((value) => {
      if (typeof value === "string") setHotkeyText(value);
    });
  }, [hotkeys]);

  const update = async () => {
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
          onChange={(event) => {
            setHotkeyText(event.target.value);
            setOutcome(null);
          }}
          error={outcome !== null && outcome.refused !== null}
          helperText={
            outcome &&
            outcomeLines(outcome).map((line) => (
              <span key={line} style={{ display: "block" }}>
                {line}
              </span>
            ))
          }
          // The text wraps within the field's width instead of widening it.
          slotProps={{ formHelperText: { sx: { width: 0, minWidth: "100%", overflowWrap: "anywhere" } } }}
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
