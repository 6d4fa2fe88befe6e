import Button from "@mui/material/Button";
import Dialog from "@mui/material/Dialog";
import DialogActions from "@mui/material/DialogActions";
import DialogTitle from "@mui/material/DialogTitle";
import TextField from "@mui/material/TextField";
import { useEffect, useState } from "react";
import { usePage } from "./context";

export function SettingsDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { hotkeys } = usePage();
  const [hotkeyText, setHotkeyText] = useState("");

  // Read once when the dialog is created at page start, not at each opening,
  // so a reopened dialog shows what was last typed.
  useEffect(() => {
    void hotkeys.getMainHotkey().then((value) => {
      if (typeof value === "string") setHotkeyText(value);
    });
  }, [hotkeys]);

  const update = async () => {
    await hotkeys.setMainHotkey(hotkeyText);
    await hotkeys.registerMainHotkey();
  };

  // No onClose on the dialog: neither Escape nor a click outside closes it,
  // only "Close".
  return (
    <Dialog open={open}>
      <DialogTitle>Settings</DialogTitle>
      <div style={{ display: "flex", alignItems: "center", padding: "0.75rem" }}>
        <TextField
          size="small"
          variant="outlined"
          label="Hotkey"
          value={hotkeyText}
          onChange={(event) => setHotkeyText(event.target.value)}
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
