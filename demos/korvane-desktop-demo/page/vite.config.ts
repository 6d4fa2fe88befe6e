import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import type { Plugin } from "vite";

// Modules of the grid's packages that the page replaces by its own, faster
// ones with the same behaviour (each says why): a word that the import names,
// the module the resolved path ends with, and the page's file in its place.
const REPLACED_MODULES = [
  {
    named: "getScrollbarWidth",
    module: "/@inovua/reactdatagrid-community/packages/getScrollbarWidth/index.js",
    file: "src/grid/scrollbarWidth.ts",
  },
  {
    named: "defineProperty",
    module: "/@babel/runtime/helpers/defineProperty.js",
    file: "src/grid/defineProperty.ts",
  },
];
const pageFile = (file: string) => decodeURIComponent(new URL(file, import.meta.url).pathname);

function replaceGridModules(): Plugin {
  return {
    name: "korvane-replace-grid-modules",
    enforce: "pre",
    async resolveId(source, importer, options) {
      const candidates = REPLACED_MODULES.filter(({ named }) => source.includes(named));
      if (candidates.length === 0) return null;
      const resolved = await this.resolve(source, importer, { ...options, skipSelf: true });
      const id = resolved?.id.replaceAll("\\", "/");
      const replaced = id && candidates.find(({ module }) => id.endsWith(module));
      return replaced ? pageFile(replaced.file) : resolved;
    },
  };
}

// The desktop program embeds exactly four files under fixed names, so the
// build must emit one script, one stylesheet and the icon, never a hashed or
// split chunk.
const FIXED_NAMES: Record<string, string> = {
  css: "assets/index.a7572b7d.css",
  svg: "assets/favicon.63a26457.svg",
};

export default defineConfig({
  plugins: [replaceGridModules(), react()],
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
