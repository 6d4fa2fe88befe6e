import stockDefineProperty from "@babel/runtime/helpers/esm/defineProperty";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { build, type Plugin, type Rolldown } from "vite";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import defineProperty from "../../src/grid/defineProperty";
import { replaceGridModules } from "../../vite.config";

const pagePath = (path: string) => fileURLToPath(new URL(`../../${path}`, import.meta.url));
const gridPath = (path: string) => pagePath(`node_modules/@inovua/reactdatagrid-community/${path}`);

describe("the grid's own modules", () => {
  // The whole grid bundled by the page's build: the modules that went in.
  let bundled: string[];
  beforeAll(async () => {
    const output = await build({
      configFile: pagePath("vite.config.ts"),
      logLevel: "silent",
      build: { write: false, rolldownOptions: { input: gridPath("index.js") } },
    });
    bundled = (output as Rolldown.RolldownOutput).output.flatMap((file) =>
      file.type === "chunk" ? file.moduleIds : [],
    );
  }, 60_000);

  it.each([
    ["defineProperty", "src/grid/defineProperty.ts", "/@babel/runtime/helpers/defineProperty.js"],
    [
      "getScrollbarWidth",
      "src/grid/scrollbarWidth.ts",
      "/@inovua/reactdatagrid-community/packages/getScrollbarWidth/index.js",
    ],
  ])("get the page's %s in place of the stock one", (_, page, stock) => {
    expect(bundled).toContain(pagePath(page));
    expect(bundled.filter((id) => id.endsWith(stock))).toEqual([]);
  });
});

describe("the build's replacement of the grid's modules", () => {
  // The plugin's hook `name`, called as the bundler would, over `resolve`.
  function hook(plugin: Plugin, name: "buildStart" | "resolveId", resolve?: (source: string) => string) {
    const context = { resolve: async (source: string) => ({ id: resolve!(source) }) };
    return (...args: unknown[]) =>
      (plugin[name] as (this: unknown, ...args: unknown[]) => unknown).call(context, ...args);
  }

  it("fails when the grid's import of a replaced module resolves to another file", async () => {
    const elsewhere = "/page/node_modules/@babel/runtime/helpers/esm/defineProperty.js";
    const resolveId = hook(replaceGridModules(), "resolveId", () => elsewhere);
    const gridModule = "/page/node_modules/@inovua/reactdatagrid-community/core/Foo.js";
    await expect(resolveId("@babel/runtime/helpers/defineProperty", gridModule, {})).rejects.toThrow(
      `resolves to ${elsewhere}, not to the module that the page replaces`,
    );
    // Any other importer gets the module it asked for.
    await expect(
      resolveId("@babel/runtime/helpers/esm/defineProperty", "/page/test.ts", {}),
    ).resolves.toEqual({
      id: elsewhere,
    });
  });

  it("fails on a grid of another release than the one mended", () => {
    const folder = mkdtempSync(join(tmpdir(), "korvane-grid-"));
    try {
      writeFileSync(join(folder, "package.json"), JSON.stringify({ version: "5.11.0" }));
      expect(hook(replaceGridModules(folder), "buildStart")).toThrow(
        "the grid is 5.11.0, but its modules were replaced and mended for 5.10.2",
      );
      expect(hook(replaceGridModules(), "buildStart")).not.toThrow();
    } finally {
      rmSync(folder, { recursive: true });
    }
  });
});

describe("the grid's defineProperty helper", () => {
  const keyed = { toString: () => "fromObject" };
  const cases: [string, unknown][] = [
    ["a string key", "name"],
    ["a symbol key", Symbol.for("korvane")],
    ["a number key", 7],
    ["an object key", keyed],
    ["a boolean key", true],
  ];
  it.each(cases)("defines %s as the stock helper does", (_, key) => {
    const ours = defineProperty({ other: 1 }, key, "value");
    const stock = stockDefineProperty({ other: 1 }, key as string, "value");
    expect(Reflect.ownKeys(ours)).toEqual(Reflect.ownKeys(stock));
    for (const name of Reflect.ownKeys(stock)) {
      expect(Object.getOwnPropertyDescriptor(ours, name)).toEqual(
        Object.getOwnPropertyDescriptor(stock, name),
      );
    }
  });

  it("replaces an inherited setter or an own accessor by a plain value, as the stock helper does", () => {
    const setter = vi.fn();
    const make = () => {
      const target = Object.create({
        set inherited(v: unknown) {
          setter(v);
        },
      });
      Object.defineProperty(target, "own", { get: () => 1, configurable: true, enumerable: false });
      return target;
    };
    const ours = defineProperty(defineProperty(make(), "inherited", 2), "own", 3);
    const stock = stockDefineProperty(stockDefineProperty(make(), "inherited", 2), "own", 3);
    expect(setter).not.toHaveBeenCalled();
    for (const name of ["inherited", "own"]) {
      expect(Object.getOwnPropertyDescriptor(ours, name)).toEqual(
        Object.getOwnPropertyDescriptor(stock, name),
      );
    }
  });
});

describe("the grid's scroll bar width", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  // A document whose probe element reports `width` as its scroll bar; counts
  // the probes laid out.
  function fakePage(width: () => number) {
    const probes: { className: string }[] = [];
    const listeners: (() => void)[] = [];
    const element = () => {
      const node = {
        className: "",
        style: {},
        children: [] as unknown[],
        appendChild(child: unknown) {
          node.children.push(child);
        },
        get offsetWidth() {
          return node.children.length > 0 ? 100 : 100 - width();
        },
      };
      return node;
    };
    vi.stubGlobal("window", {
      addEventListener: (_: string, listener: () => void) => listeners.push(listener),
    });
    vi.stubGlobal("document", {
      createElement: element,
      body: {
        appendChild: (probe: { className: string }) => probes.push(probe),
        removeChild: () => undefined,
      },
    });
    return { probes, resize: () => listeners.forEach((listener) => listener()) };
  }

  it("is what every module of the grid gets", async () => {
    const page = await import("../../src/grid/scrollbarWidth");
    const asTheGridImportsIt = await import("@inovua/reactdatagrid-community/packages/getScrollbarWidth");
    expect(asTheGridImportsIt.default).toBe(page.default);
  });

  it("measures once for each kind of scroll bar, and again after a resize", async () => {
    let width = 15;
    const page = fakePage(() => width);
    const { default: getScrollbarWidth } = await import("../../src/grid/scrollbarWidth");
    expect([
      getScrollbarWidth(),
      getScrollbarWidth(),
      getScrollbarWidth(true),
      getScrollbarWidth(true),
    ]).toEqual([15, 15, 15, 15]);
    expect(page.probes.map((probe) => probe.className)).toEqual([
      "",
      "inovua--hide-native-scroll-if-possible",
    ]);
    width = 20;
    expect(getScrollbarWidth()).toBe(15);
    page.resize();
    expect(getScrollbarWidth()).toBe(20);
    expect(page.probes).toHaveLength(3);
  });
});
