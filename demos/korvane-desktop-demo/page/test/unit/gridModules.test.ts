import stockDefineProperty from "@babel/runtime/helpers/esm/defineProperty";
import { afterEach, describe, expect, it, vi } from "vitest";
import defineProperty from "../../src/grid/defineProperty";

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
