import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The desktop program embeds exactly four files under fixed names, so the
// build must emit one script, one stylesheet and the icon, never a hashed or
// split chunk.
const FIXED_NAMES: Record<string, string> = {
  css: "assets/index.a7572b7d.css",
  svg: "assets/favicon.63a26457.svg",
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
        entryFileNames: "assets/index.f98bf8f0.js",
        chunkFileNames: "assets/index.f98bf8f0.js",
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
