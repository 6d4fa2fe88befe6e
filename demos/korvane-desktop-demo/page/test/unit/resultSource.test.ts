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
function setup(
  count: number,
  answer: (index: number) => SearchResultDetail | null = detail,
  firstLimit?: number,
) {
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
    firstLimit,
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

  describe("with the first request's limit known", () => {
    it("fetches the first rows before the grid asks, and that request takes them", async () => {
      const s = setup(3, detail, 50);
      await vi.waitFor(() => expect(s.asked).toEqual([0, 1, 2]));
      const page = await s.source({ skip: 0, limit: 50, sortInfo: null });
      expect(paths(page.data)).toEqual(["/d/f0", "/d/f1", "/d/f2"]);
      expect(s.asked).toEqual([0, 1, 2]);
      expect(s.pageDone).toEqual([false, true]);

      // A sort asks again, from index 0.
      await s.source({ skip: 0, limit: 50, sortInfo: { name: "path", dir: 1 } });
      expect(s.asked).toEqual([0, 1, 2, 0, 1, 2]);
      expect(s.maxInFlight()).toBe(1);
    });

    it("keeps one request in flight when the grid asks for other rows first", async () => {
      const s = setup(5, detail, 2);
      const page = await s.source({ skip: 0, limit: 3, sortInfo: null });
      expect(paths(page.data)).toEqual(["/d/f0", "/d/f1", "/d/f2"]);
      expect(s.asked).toEqual([0, 1, 0, 1, 2]);
      expect(s.maxInFlight()).toBe(1);
    });

    it("asks for nothing while the count is 0", async () => {
      const s = setup(0, detail, 50);
      expect(await s.source({ skip: 0, limit: 50, sortInfo: null })).toEqual({ count: 0, data: [] });
      expect(s.asked).toEqual([]);
    });

    it("gives no rows when the list is replaced or a detail is gone meanwhile", async () => {
      for (const [stop, pageDone] of [
        ["replaced", [false]],
        ["gone", [false, true]],
      ] as const) {
        const s = setup(
          3,
          (index) => {
            if (index !== 1) return detail(index);
            if (stop === "replaced") s.list.replaced = true;
            return stop === "gone" ? null : detail(index);
          },
          50,
        );
        const page = await s.source({ skip: 0, limit: 50, sortInfo: null });
        expect(page.data).toEqual([]);
        expect(s.asked).toEqual([0, 1]);
        expect(s.published).toEqual([]);
        expect(s.pageDone).toEqual(pageDone);
      }
    });
  });
});
