import { readFileSync } from "node:fs";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The desktop program embeds exactly four files under fixed names, so the
// build must emit one script, one stylesheet and the icon, never a hashed or
// split chunk. The names are the keys of the program's table (a "/" in front),
// written once in asset-names.json, which the program's build reads too.
const ASSET_NAMES: Record<"page" | "script" | "stylesheet" | "icon", string> = JSON.parse(
  readFileSync(new URL("asset-names.json", import.meta.url), "utf8"),
);
const outputName = (key: string) => key.replace(/^\//, "");
const FIXED_NAMES: Record<string, string> = {
  css: outputName(ASSET_NAMES.stylesheet),
  svg: outputName(ASSET_NAMES.icon),
};

export default defineConfig({
  plugins: [react()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
    // The one script holds the whole page, grid and component kit included.
    chunkSizeWarningLimit: 2000,
    rolldownOptions: {
      output: {
        entryFileNames: outputName(ASSET_NAMES.script),
        chunkFileNames: outputName(ASSET_NAMES.script),
        codeSplitting: false,
        assetFileNames: (asset) => {
          const name = asset.names[0] ?? "";
          const ext = name.slice(name.lastIndexOf(".") + 1);
          const fixed = FIXED_NAMES[ext];
          if (!fixed) throw new Error(`unexpected page asset ${name}`);
          return fixed;
        },
      },
    },
  },
  test: {
    include: ["test/unit/**/*.test.{ts,tsx}"],
    environment: "node",
  },
});
