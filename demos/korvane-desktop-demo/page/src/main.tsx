import "./index.css";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { PageContext } from "./context";
import { createHotkeys } from "./hotkey";
import { nativeShell } from "./native";

const page = { shell: nativeShell, hotkeys: createHotkeys(nativeShell) };

createRoot(document.getElementById("root")!).render(
  <PageContext.Provider value={page}>
    <App />
  </PageContext.Provider>,
);
