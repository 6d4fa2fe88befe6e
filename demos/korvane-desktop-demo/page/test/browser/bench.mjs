// Measures, on a large folder, the time from a settled query to all 50 rows
// drawn, with the search_db round trip and the 50 get_result_detail round
// trips apart. Not a test: run it by hand.
//   KORVANE_INVOKE=build/bin/korvane-invoke node test/browser/bench.mjs /work/corpus [query...]
import path from "node:path";
import { fileURLToPath } from "node:url";
import { openPage } from "./browser.mjs";
import { assetsFromFolder, assetsFromTool, startHarness } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [root, ...queries] = process.argv.slice(2);
if (!root || !process.env.KORVANE_INVOKE) {
  console.error("usage: KORVANE_INVOKE=<tool> node bench.mjs <folder> [query...]");
  process.exit(2);
}
const assets = process.env.KORVANE_PAGE_ASSET
  ? assetsFromTool(process.env.KORVANE_PAGE_ASSET)
  : assetsFromFolder(path.join(here, "../../dist"));
const DEBOUNCE_MS = 250;

const harness = await startHarness({ invokeTool: process.env.KORVANE_INVOKE, assets });
const browser = await openPage(harness, { chooserAnswer: root });
const { page } = browser;
try {
  const loadStart = Date.now();
  await page.locator("input[type=search]").waitFor({ timeout: 600_000 });
  console.log(`load_db: ${((Date.now() - loadStart) / 1000).toFixed(1)} s`);
  await page.evaluate(() =>
    document.addEventListener("input", () => (window.__lastInput = performance.now()), true),
  );
  const rounds = [];
  for (const query of queries.length ? queries : ["lib", "usr share doc", "pyth", "zz", "conf"]) {
    const mark = await page.evaluate(() => window.__shell.invokes.length);
    await page.locator("input[type=search]").fill(query);
    // Drawn: every row of this query answered, the grid's first row showing
    // the first answer, and the next frame begun.
    const r = await page.evaluate(
      ({ mark, debounce }) =>
        new Promise((resolve) => {
          const check = () => {
            const mine = window.__shell.invokes.slice(mark);
            const search = mine.find((c) => c.cmd === "search_db");
            const details = mine.filter((c) => c.cmd === "get_result_detail");
            if (!search || details.length < search.reply.count) return;
            const first = document.querySelector(".MuiDataGrid-row [data-field=path]");
            if (details.length > 0 && first?.textContent !== details[0].reply.path) return;
            observer.disconnect();
            const settled = window.__lastInput + debounce;
            requestAnimationFrame(() =>
              resolve({
                // The page's own shares: the new list up to its search, the
                // grid's reload up to the first row request, the last reply
                // up to the frame.
                page: [
                  search.start - settled,
                  details.length ? details[0].start - search.end : 0,
                  performance.now() - (details.length ? details.at(-1).end : search.end),
                ],
                count: search.reply.count,
                settledToDrawn: performance.now() - settled,
                searchDb: search.end - search.start,
                details: details.length ? details.at(-1).end - details[0].start : 0,
                detailsSum: details.reduce((sum, c) => sum + (c.end - c.start), 0),
              }),
            );
          };
          const observer = new MutationObserver(check);
          observer.observe(document.body, { subtree: true, childList: true, characterData: true });
        }),
      { mark, debounce: DEBOUNCE_MS },
    );
    rounds.push({ query, ...r });
    console.log(
      `${JSON.stringify(query).padEnd(18)} count ${String(r.count).padStart(2)}  settled->drawn ${r.settledToDrawn.toFixed(1)} ms` +
        `  search_db ${r.searchDb.toFixed(1)} ms  ${r.count} details ${r.details.toFixed(1)} ms (sum ${r.detailsSum.toFixed(1)})` +
        `  page ${r.page.map((ms) => ms.toFixed(1)).join(" + ")} ms`,
    );
  }
} finally {
  await browser.close();
  await harness.close();
}
