import { readFileSync } from "node:fs";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import type { Plugin } from "vite";

// The grid's release that the modules and lines below were replaced and
// mended for, each read against its code. Another release may import them by
// other names or hold other lines: read each again, then change this.
const GRID_PACKAGE = "@inovua/reactdatagrid-community";
const GRID_VERSION = "5.10.2";

// Modules of the grid's packages that the page replaces by its own, faster
// ones with the same behaviour (each says why): a word that the import names,
// the module the resolved path ends with, and the page's file in its place.
const REPLACED_MODULES = [
  {
    named: "getScrollbarWidth",
    module: `/${GRID_PACKAGE}/packages/getScrollbarWidth/index.js`,
    file: "src/grid/scrollbarWidth.ts",
  },
  {
    named: "defineProperty",
    module: "/@babel/runtime/helpers/defineProperty.js",
    file: "src/grid/defineProperty.ts",
  },
];
const pageFile = (file: string) => decodeURIComponent(new URL(file, import.meta.url).pathname);

// Lines of the grid's modules that the page mends where they are, each with
// the reason: the module the path ends with, the lines, and what replaces
// them. A grid whose code differs fails the build rather than going unmended.
const MENDED_LINES = [
  {
    // A row of the virtual list, once mounted, is moved to its index: made
    // visible and offset in the DOM. The stock code first forgets the index
    // it has just drawn, so that the move always renders the row again, and
    // that render, once committed, makes it render a third time: every new
    // row with all its cells drawn three times over in one task, a quarter of
    // the wait for the rows of a new list. The row was drawn for this very
    // index, so the move takes the list's own way for a row already at its
    // index, which only moves it in the DOM; a row moved to another index by
    // a scroll still renders again, as before.
    module: `/${GRID_PACKAGE}/packages/react-virtual-list-pro/src/Row.js`,
    lines: `var index = _this.getIndex();
        delete _this.index;
        _this.setIndex(index, undefined, false);`,
    mended: `var index = _this.getIndex();
        _this.index = index;
        _this._appliedIndex = index;
        _this.doSetIndex(index, undefined, false);`,
  },
  {
    // With scroll bars that take no room (the page's case), the rows' box is
    // as wide as the grid plus the room a scroll bar would take, and the
    // scroller reaches that far past the grid's edge. While a horizontal
    // scroll bar shows, the stock code pulls the scroller back to the edge,
    // so that the last column can be scrolled fully into view; but then the
    // rows are wider than the scroller even when the columns fit, and the
    // scroll bar is needed because it is shown. Once the columns were wider
    // than the grid for one moment (the window shrank, and the grid narrows
    // them only after the scroller has measured), the bar stayed over the
    // last row, flickering from frame to frame, until a pointer move. The
    // scroller is pulled back only while the columns really are wider than
    // the grid.
    module: "/@inovua/reactdatagrid-community/Layout/ColumnLayout/Content/List.js",
    lines: `if (!(0, _src.getScrollbarWidth)() && !nativeScroll && hasHorizontalScrollbar) {`,
    mended: `if (!(0, _src.getScrollbarWidth)() && !nativeScroll && hasHorizontalScrollbar && minRowWidth > availableWidth) {`,
  },
];

// The file of a module's id: forward slashes, no query (a served module's id
// carries its version).
const filePath = (id: string) => id.replaceAll("\\", "/").replace(/\?.*$/, "");

// Puts the page's modules in place of the replaced ones and mends the lines.
// Every way for a mend to go missing fails the build: a grid of another
// release, an import of a replaced module by the grid that resolves to some
// other file (the stock code would be bundled in its place), lines that are
// not there, and a replaced module or mended file that the build never
// reached. `gridFolder` is where the grid's package is installed.
export function replaceGridModules(gridFolder = pageFile(`node_modules/${GRID_PACKAGE}`)): Plugin {
  let building = false;
  const reached = new Set<string>();
  return {
    name: "korvane-replace-grid-modules",
    enforce: "pre",
    configResolved(config) {
      // The unit tests load only some of the grid's modules.
      building = config.command === "build";
    },
    buildStart() {
      const { version } = JSON.parse(readFileSync(`${gridFolder}/package.json`, "utf8"));
      if (version !== GRID_VERSION) {
        throw new Error(
          `the grid is ${version}, but its modules were replaced and mended for ${GRID_VERSION}`,
        );
      }
    },
    async resolveId(source, importer, options) {
      const candidates = REPLACED_MODULES.filter(({ named }) => source.includes(named));
      if (candidates.length === 0) return null;
      const resolved = await this.resolve(source, importer, { ...options, skipSelf: true });
      const id = resolved && filePath(resolved.id);
      const replaced = id && candidates.find(({ module }) => id.endsWith(module));
      if (replaced) {
        reached.add(replaced.module);
        return pageFile(replaced.file);
      }
      if (importer && filePath(importer).includes(`/${GRID_PACKAGE}/`)) {
        throw new Error(
          `the grid's import of ${source} in ${importer} resolves to ${id ?? "nothing"}, ` +
            `not to the module that the page replaces (${candidates.map(({ module }) => module).join(", ")})`,
        );
      }
      return resolved;
    },
    transform(code, id) {
      const path = filePath(id);
      const mends = MENDED_LINES.filter(({ module }) => path.endsWith(module));
      for (const { module, lines, mended } of mends) {
        if (!code.includes(lines)) throw new Error(`the grid's ${module} no longer holds the lines to mend`);
        // A function, so that a `$` in the mended code is taken as it stands.
        code = code.replace(lines, () => mended);
        reached.add(module);
      }
      return mends.length > 0 ? code : null;
    },
    buildEnd(error) {
      if (!building || error) return;
      const missed = [...REPLACED_MODULES, ...MENDED_LINES]
        .map(({ module }) => module)
        .filter((module) => !reached.has(module));
      if (missed.length > 0) {
        throw new Error(
          `the build never reached the grid's ${missed.join(", ")}, which the page replaces or mends`,
        );
      }
    },
  };
}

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
