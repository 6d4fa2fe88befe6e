import { describe, expect, it } from "vitest";
import { shownOrder, wantsNextRows } from "../../src/resultOrder";
import type { ResultRow } from "../../src/resultSource";

function row(folder: string, name: string): ResultRow {
  const path = `${folder}/${name}`;
  return {
    path: { text: path, highlight: [] },
    fileName: { isFolder: false, name: { text: name, highlight: [] } },
  };
}

// Best first as the native side ranked them; "b.txt" twice, so that equal
// names show which order ties keep.
const BEST_FIRST = [row("/z", "b.txt"), row("/a", "c.txt"), row("/m", "b.txt"), row("/b", "a.txt")];
const paths = (rows: ResultRow[]) => rows.map((r) => r.path.text);

describe("the order the list shows", () => {
  it.each([
    ["no wish", undefined, ["/z/b.txt", "/a/c.txt", "/m/b.txt", "/b/a.txt"]],
    ["a wish taken back", { field: "path", sort: null }, ["/z/b.txt", "/a/c.txt", "/m/b.txt", "/b/a.txt"]],
    [
      "names up, ties best first",
      { field: "fileName", sort: "asc" },
      ["/b/a.txt", "/z/b.txt", "/m/b.txt", "/a/c.txt"],
    ],
    [
      "names down, ties best first",
      { field: "fileName", sort: "desc" },
      ["/a/c.txt", "/z/b.txt", "/m/b.txt", "/b/a.txt"],
    ],
    ["paths up", { field: "path", sort: "asc" }, ["/a/c.txt", "/b/a.txt", "/m/b.txt", "/z/b.txt"]],
    ["paths down", { field: "path", sort: "desc" }, ["/z/b.txt", "/m/b.txt", "/b/a.txt", "/a/c.txt"]],
    [
      "a column it does not know",
      { field: "size", sort: "asc" },
      ["/z/b.txt", "/a/c.txt", "/m/b.txt", "/b/a.txt"],
    ],
  ] as const)("%s", (_, wish, expected) => {
    const rows = [...BEST_FIRST];
    expect(paths(shownOrder(rows, wish))).toEqual(expected);
    // The loaded rows keep the native side's order.
    expect(rows).toEqual(BEST_FIRST);
  });

  it("sorts by the text a reader sees, not by code units", () => {
    const rows = [row("/d", "Zebra"), row("/d", "éclair"), row("/d", "apple"), row("/d", "Eagle")];
    expect(shownOrder(rows, { field: "fileName", sort: "asc" }).map((r) => r.fileName.name.text)).toEqual([
      "apple",
      "Eagle",
      "éclair",
      "Zebra",
    ]);
  });
});

describe("when the list asks for its next rows", () => {
  // 50 rows of 40 px in a viewport of 400 px: a scroll range of 1,600 px.
  const at = (top: number, loaded = 50, count = 120) =>
    wantsNextRows({ top, viewportHeight: 400, contentHeight: 2000, loaded, count });

  it.each([
    ["at the top", at(0), false],
    ["just short of 70% of the range", at(1119), false],
    ["at 70% of the range", at(1120), true],
    ["at the end", at(1600), true],
    ["every row loaded", at(1600, 120, 120), false],
    [
      "a list that does not scroll",
      wantsNextRows({ top: 0, viewportHeight: 400, contentHeight: 400, loaded: 10, count: 20 }),
      false,
    ],
  ])("%s", (_, wanted, expected) => {
    expect(wanted).toBe(expected);
  });
});
