import { createContext, useContext } from "react";
import type { Hotkeys } from "./hotkey";
import type { Shell } from "./native";

export interface Page {
  shell: Shell;
  hotkeys: Hotkeys;
}

export const PageContext = createContext<Page | null>(null);

export function usePage(): Page {
  const page = useContext(PageContext);
  if (!page) throw new Error("usePage outside of the page's provider");
  return page;
}
