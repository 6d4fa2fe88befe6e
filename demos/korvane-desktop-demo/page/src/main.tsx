import "@inovua/reactdatagrid-community/index.css";
import "./index.css";
import { createTheme, ThemeProvider } from "@mui/material/styles";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { PageContext } from "./context";
import { createHotkeys } from "./hotkey";
import { nativeShell } from "./native";

const page = { shell: nativeShell, hotkeys: createHotkeys(nativeShell) };

// No animation runs for good: the focus ripple would pulse as long as a
// button keeps the keyboard focus (index.css draws the focus instead).
const theme = createTheme({
  components: {
    MuiButton: { defaultProps: { disableFocusRipple: true } },
    MuiIconButton: { defaultProps: { disableFocusRipple: true } },
  },
});

// A file or link dropped on the window opens nothing, and dropped on the
// search input it does not put its URL into the query.
window.addEventListener("dragover", (event) => {
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = "none";
});
window.addEventListener("drop", (event) => event.preventDefault());

createRoot(document.getElementById("root")!).render(
  <ThemeProvider theme={theme}>
    <PageContext.Provider value={page}>
      <App />
    </PageContext.Provider>
  </ThemeProvider>,
);
