import { describe, expect, it, vi } from "vitest";
import type { SearchResultDetail } from "../../src/native";
import { makeDataSource } from "../../src/resultSource";
import type { ListRecord, ResultRow } from "../../src/resultSource";

function detail(index: number): SearchResultDetail {
  return {
    file_name: `f${index}`,
    file_name_matches: [true, false],
    is_folder: index % 2 === 0,
    path: `/d/f${index}`,
    path_matches: [false, false, false, true, false],
  };
}

/** A data source over `count` stored results whose details answer one at a time. */
function setup(count: number, answer: (index: number) => SearchResultDetail | null = detail) {
  const list: ListRecord = { replaced: false, rows: [] };
  const asked: number[] = [];
  let inFlight = 0;
  let maxInFlight = 0;
  const published: ResultRow[][] = [];
  const pageDone: boolean[] = [];
  const source = makeDataSource({
    count,
    list,
    getResultDetail: async (index) => {
      asked.push(index);
      maxInFlight = Math.max(maxInFlight, ++inFlight);
      await new Promise((r) => setTimeout(r, 0));
      inFlight--;
      return answer(index);
    },
    onRows: (rows) => published.push(rows),
    onPageDone: (done) => pageDone.push(done),
  });
  return { list, source, asked, published, pageDone, maxInFlight: () => maxInFlight };
}

const paths = (rows: ResultRow[]) => rows.map((r) => r.path.text);

describe("the result data source", () => {
  it("builds rows from the details, one request at a time, up to the count", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const s = setup(3);
    const page = await s.source({ skip: 0, limit: 50, sortInfo: null });
    expect(s.asked).toEqual([0, 1, 2]);
    expect(s.maxInFlight()).toBe(1);
    expect(page.count).toBe(3);
    expect(page.data[0]).toEqual({
      path: { text: "/d/f0", highlight: [false, false, false, true, false] },
      fileName: { isFolder: true, name: { text: "f0", highlight: [true, false] } },
    });
    expect(s.pageDone).toEqual([false, true]);
  });

  it("asks for nothing while the count is 0", async () => {
    const s = setup(0);
    expect(await s.source({ skip: 0, limit: 50, sortInfo: null })).toEqual({ count: 0, data: [] });
    expect(s.asked).toEqual([]);
  });

  it("appends a later page and replaces the list on a request from index 0", async () => {
    const s = setup(5);
    await s.source({ skip: 0, limit: 2, sortInfo: null });
    const next = await s.source({ skip: 2, limit: 2, sortInfo: null });
    expect(paths(next.data)).toEqual(["/d/f2", "/d/f3"]);
    expect(paths(s.list.rows)).toEqual(["/d/f0", "/d/f1", "/d/f2", "/d/f3"]);

    // A sort reloads from index 0: the same rows in the same order, each once.
    await s.source({ skip: 0, limit: 2, sortInfo: { name: "path", dir: 1 } });
    expect(paths(s.list.rows)).toEqual(["/d/f0", "/d/f1"]);
    expect(s.published.map(paths)).toEqual([
      ["/d/f0", "/d/f1"],
      ["/d/f0", "/d/f1", "/d/f2", "/d/f3"],
      ["/d/f0", "/d/f1"],
    ]);
  });

  it("drops the rows of a list replaced while they were coming", async () => {
    const s = setup(3, (index) => {
      if (index === 1) s.list.replaced = true;
      return detail(index);
    });
    const page = await s.source({ skip: 0, limit: 50, sortInfo: null });
    expect(page.data).toEqual([]);
    expect(s.asked).toEqual([0, 1]);
    expect(s.published).toEqual([]);
    expect(s.list.rows).toEqual([]);
  });

  it("ends without rows when a detail answers null", async () => {
    const s = setup(3, (index) => (index === 1 ? null : detail(index)));
    const page = await s.source({ skip: 0, limit: 50, sortInfo: null });
    expect(page.data).toEqual([]);
    expect(s.asked).toEqual([0, 1]);
    expect(s.published).toEqual([]);
    expect(s.pageDone).toEqual([false, true]);
  });
});
